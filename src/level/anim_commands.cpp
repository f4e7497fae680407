/*
 * Decodes a list of animation commands by reading a kind word, looking up how many operands follow
 * it, and stepping past them to the next kind.
 */
#include "level/anim_commands.h"

namespace {

uint32_t operand_count(uint16_t kind) {
    switch (kind) {
    case anim_set_position: return 3;
    case anim_jump_velocity: case anim_play_sound: case anim_effect: return 2;
    default: return 0;
    }
}

}  // namespace

bool anim_commands_decode(const int16_t* words, uint32_t size, uint32_t first, uint32_t count, bool marked_ids,
                          std::vector<anim_command>& out) {
    out.clear();
    // 64 bits wide, so that adding operands to a large first can't wrap.
    uint64_t p = first;
    for (uint32_t i = 0; i < count; ++i) {
        if (p >= size) return false;
        anim_command c;
        c.kind = static_cast<uint16_t>(words[p]);
        const uint32_t n = operand_count(c.kind);
        // The last operand sits at p + n: with size 4, a set position at word 0 just fits and one
        // at word 1 fails.
        if (p + n >= size) return false;
        const int16_t* o = words + p + 1;
        switch (c.kind) {
        case anim_set_position:
            c.x = o[0], c.y = o[1], c.z = o[2];
            break;
        case anim_jump_velocity:
            c.vertical = o[0], c.horizontal = o[1];
            break;
        case anim_play_sound:
        case anim_effect: {
            const uint16_t id = static_cast<uint16_t>(o[1]);
            c.frame = static_cast<uint16_t>(o[0]);
            // 0x8005 gives id 5 and where 2.
            c.id = id & 0x3FFF;
            c.where = marked_ids ? static_cast<uint8_t>(id >> 14) : 0;
            break;
        }
        default:
            break;
        }
        out.push_back(c);
        p += 1 + n;
    }
    return true;
}
