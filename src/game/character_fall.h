#pragma once
// The original's fall, with char_jump_arcs 1: a jump flies the arc its
// jump-velocity command gives (game/entity_commands.h) and every fall of
// the player, off a ledge as out of a jump, falls under the original's
// gravity instead of the physics world's: fall_gravity (6) units per frame
// per frame at 30 frames a second, and fall_gravity_fast (1) once the fall
// speed passes fall_speed_fast (128) units per frame.
// The fall speed is the player's fall_speed (units per frame at 30 a second,
// down positive), so whatever measures a fall (a landing's hurt) reads it
// there. It needs the floor test of player_ground 1 to land. With 0 the
// body falls under the physics world's gravity and a jump is the state
// machine's fixed upward impulse.
struct entity;

// Whether the original's jumps and falls are on (char_jump_arcs).
bool jump_arcs_on();

// The fall speed (units per frame at 30 frames a second, down positive)
// after dt seconds of the original's gravity.
float fall_speed_after(float fall_speed, float dt);
constexpr float fall_frames_per_second = 30.0f;

// The original's gravity as the cvars give it now; a value that is no
// number, or out of its range (gravities 0..4096 without 0, the speed
// 0..4096), counts as its default.
struct fall_rates {
    float gravity = 6.0f;       // units per frame per frame
    float gravity_fast = 1.0f;  // once the fall speed passes speed_fast
    float speed_fast = 128.0f;  // units per frame
};
fall_rates fall_rates_now();

// Each frame of character control, after the state machine: a player in
// the air (movetype 4) falls, flying its jump's arc when it has one; one on
// the floor again ends the arc. A ceiling met while rising ends the rise.
// Nothing with char_jump_arcs or player_ground 0, or without a body.
void fall_step(entity& player, float dt);

// Whether the player is still rising in a jump's arc: not yet on the floor
// it left.
bool fall_rising(const entity& player);
