/*
 * Carries out the commands attached to an animation when entity_advance runs past its end. A
 * position command moves the entity and its body at once, while jump and kill only set fields that
 * other code acts on later.
 */
#include "game/entity_commands.h"

#include "console/cvar.h"
#include "game/entity.h"
#include "physics/physics.h"
#include "world/model.h"

namespace {

cvar_cached commands_cvar{"char_anim_commands"};

// The file's (x, y, z) in the entity's axes (x right, y forward, z up),
// then turned by its transform.
vector3 world_move(const entity& e, const anim_command& c) {
    // The file's y points down, hence the sign: (100, -256, 0) becomes (100, 0, 256), a move up.
    const vector3 local = {static_cast<float>(c.x), static_cast<float>(c.z), static_cast<float>(-c.y)};
    const float* m = e.transform.m;
    // The translation in m[12] to m[14] is left out, because this is an offset and not a point.
    return {m[0] * local.x + m[4] * local.y + m[8] * local.z, m[1] * local.x + m[5] * local.y + m[9] * local.z,
            m[2] * local.x + m[6] * local.y + m[10] * local.z};
}

void set_position(entity& e, const anim_command& c) {
    const vector3 move = world_move(e, c);
    entity_set_position(e, entity_position(e) + move);
    // Shifted by the same offset, so the body keeps its distance from the entity's origin.
    if (e.body) physics_body_set_origin(e.body, physics_body_origin(e.body) + move);
}

}  // namespace

void entity_end_commands(entity& e, const model_animation& a) {
    if (commands_cvar.value() == 0.0f) return;
    for (const anim_command& c : a.commands) {
        switch (c.kind) {
        case anim_set_position:
            set_position(e, c);
            break;
        case anim_jump_velocity:
            e.fall_speed = c.vertical;
            e.jump_speed = c.horizontal;
            e.in_arc = 1;
            break;
        case anim_kill:
            // entity_advance tests this right after the commands and then holds the last frame.
            e.killed = 1;
            break;
        default:
            break;
        }
    }
}
