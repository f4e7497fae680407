#pragma once
// The player character's game logic: once per frame, from the current
// animation (the only state there is) and the frame's control_record, which
// of the animation's state changes to ask for, and the movement direction,
// animation mode and turning the movement step then uses. The level's own
// animation data says which animations may follow and at which key frames;
// this only chooses.
//
// character_decide is the table itself, without side effects;
// character_state_machine applies its decision to the player.
#include <cstdint>

#include "game/control.h"

struct entity;

enum class state_outcome : uint8_t {
    none,    // entity_advance(player, -1, dt): the animation plays on
    change,  // entity_advance(player, value, dt): state change `value` if a dispatch covers the frame
    take,    // entity_take_change(player, value): at once, whatever the frame; no advance
    set,     // entity_set_animation(player, value, 0)
    hold,    // nothing at all: the animation does not advance
};

struct state_decision {
    state_outcome outcome = state_outcome::none;
    int16_t value = 0;        // the state change for change and take, the animation for set
    int16_t move_dir = -1;    // the new move_dir, or -1 to leave it
    int16_t anim_mode = -1;   // the new anim_mode, or -1 to leave it
    bool sets_turn = false;   // turn replaces the frame's turn
    float turn = 0.0f;
    bool jump_impulse = false;  // when the animation switched: 3000 up on the body
    bool turn_round = false;    // when the animation switched: move_dir 2, heading + 180
};

// The decision for animation anim of a player with the given movetype.
state_decision character_decide(int anim, uint16_t movetype, const control_record& c);

// The decision applied to the player: its settings (move_dir, anim_mode, and
// c.turn when the row sets it), the outcome with dt seconds, then the extras
// that follow a switch of animation.
void character_state_machine(entity& player, control_record& c, float dt);

// 3000 added to the z of the body's velocity, when the player has a body and
// is not falling (movetype 4).
void jump_impulse(entity& player);
