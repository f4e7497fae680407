#pragma once
// Animation commands: what an animation does besides moving its bones. The
// level keeps them in one block of 16-bit words; each animation names the
// word its list starts at (anim_command_offset) and how many commands the
// list holds (num_anim_commands). A command is a kind word, then the kind's
// operands:
//   1 set position    x, y, z              (three words)
//   2 jump velocity   vertical, horizontal (two)
//   3 empty hands     -
//   4 kill            -
//   5 play sound      frame, sound id      (two)
//   6 effect          frame, effect id     (two)
// A kind the engine does not know carries no operands and does nothing.
//
// The level reader checks every animation's list against the block
// (read_tr_anim_commands); the world keeps each animation's commands
// decoded (world/model.h).
#include <cstdint>
#include <vector>

enum anim_command_kind : uint16_t {
    anim_set_position = 1,
    anim_jump_velocity = 2,
    anim_empty_hands = 3,
    anim_kill = 4,
    anim_play_sound = 5,
    anim_effect = 6,
};

// One command, its operands as the file gives them.
struct anim_command {
    uint16_t kind = 0;  // anim_command_kind
    // Set position: the move of the entity's origin in its own axes, in the
    // file's sense: x to the side, y down (negative is up), z forward.
    int16_t x = 0, y = 0, z = 0;
    // Jump velocity, in units per frame at 30 frames a second: vertical
    // (negative is up) and horizontal (along the heading).
    int16_t vertical = 0, horizontal = 0;
    // Play sound and effect: the frame it acts at, absolute (between the
    // animation's frame_start and frame_end), and the id with bits 14 and
    // 15 masked off.
    uint16_t frame = 0;
    uint16_t id = 0;
    // Play sound and effect, from the second generation on: bits 14 and 15
    // of the file's id (1 on land only, 2 in water only); 0 plays anywhere.
    uint8_t where = 0;
};

// Decodes the count commands that start at word `first` of words[0 .. size)
// into out (emptied first). marked_ids: the file's sound and effect ids
// carry the land and water bits (second generation on). False when a
// command or one of its operands lies past the last word; out then holds
// the commands decoded whole before it.
bool anim_commands_decode(const int16_t* words, uint32_t size, uint32_t first, uint32_t count, bool marked_ids,
                          std::vector<anim_command>& out);
