#pragma once
// The player character's game logic: once per frame, from the current
// animation (the only state there is) and the frame's control_record, which
// of the animation's state changes to ask for, and the movement direction,
// animation mode and turning the movement step then uses. The level's own
// animation data says which animations may follow and at which key frames;
// this only chooses.
//
// A rule names the state its change leads to, and where the first
// generation's player keeps that change in the current animation's list.
// With the cvar char_state_ids 1 the change is found by its state, so the
// player models of every generation, whose lists are ordered differently,
// follow the same rules; with 0 the first generation's position is taken.
//
// character_decide is the table itself (written in the notation of
// game/state_rules.h), without side effects;
// character_state_machine applies its decision to the player.
#include <cstdint>

#include "game/control.h"

struct entity;

// The player's states as every generation numbers them (the state id of an
// animation and of a state change).
namespace player_state {
enum : uint16_t {
    walk = 0, run = 1, stop = 2, forward_jump = 3, back_hop = 5, turn_right = 6, turn_left = 7,
    death = 8, fall = 9, hang = 10, reach = 11, tread = 13, jump_prepare = 15, walk_back = 16,
    swim = 17, glide = 18, climb_up = 19, fast_turn = 20, step_right = 21, step_left = 22,
    back_jump = 25, right_jump = 26, left_jump = 27, up_jump = 28, hang_left = 30, hang_right = 31,
    surface_tread = 33, surface_swim = 34, push = 36, pull = 37, push_ready = 38, pickup = 39,
    switch_on = 40, surface_back = 47, surface_left = 48, surface_right = 49, swan_dive = 52,
    fast_dive = 53, handstand = 54,
    none = 0xFFFF,  // a change the first generation's list does not hold: never found
};
}

enum class state_outcome : uint8_t {
    none,    // entity_advance(player, -1, dt): the animation plays on
    change,  // entity_advance(player, value, dt): state change `value` if a dispatch covers the frame
    take,    // entity_take_change(player, value): at once, whatever the frame; no advance
    set,     // entity_set_animation(player, value, 0)
    hold,    // nothing at all: the animation does not advance
};

struct state_decision {
    state_outcome outcome = state_outcome::none;
    int16_t value = 0;        // the first generation's state change for change and take, the animation for set
    uint16_t state = player_state::none;  // for change and take: the state the change leads to
    int16_t move_dir = -1;    // the new move_dir, or -1 to leave it
    int16_t anim_mode = -1;   // the new anim_mode, or -1 to leave it
    bool sets_turn = false;   // turn replaces the frame's turn
    float turn = 0.0f;
    bool jump_impulse = false;  // when the animation switched: 3000 up on the body
    bool turn_round = false;    // when the animation switched: move_dir 2, heading + 180
};

// The decision for animation anim of a player with the given movetype.
state_decision character_decide(int anim, uint16_t movetype, const control_record& c);

// The first of the current animation's state changes that leads to state,
// or -1 when it has none (or the animation lies outside the model).
int character_find_change(const entity& player, uint16_t state);

// The decision applied to the player: its settings (move_dir, anim_mode, and
// c.turn when the row sets it), the outcome with dt seconds, then the extras
// that follow a switch of animation. A change or take whose state the
// current animation cannot reach plays on or does nothing, as an index past
// the list does.
void character_state_machine(entity& player, control_record& c, float dt);

// 3000 added to the z of the body's velocity, when the player has a body and
// stands: not falling (movetype 4) and not off the floor at all (air_time).
// With char_jump_arcs 1 a player whose model has jump-velocity commands
// gets its jump from them instead (game/character_fall.h).
void jump_impulse(entity& player);
