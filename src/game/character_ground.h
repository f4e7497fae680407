#pragma once
// The player's contact with the floor, with player_ground 1: each frame
// before the movement step a short sweep of the capsule downwards decides
// whether it stands. Off the floor for more than a moment it falls
// (movetype 4, the free-fall animation when it was not already in the air);
// on a floor again it stands (movetype 1) and the state machine plays the
// landing. On the floor, with step_height above 0, a step up of at most
// that height in front is climbed, a step down of at most that height is
// followed instead of launching the body, and walking stops before a drop
// deeper than one click.
struct control_record;
struct entity;

constexpr float click_height = 256.0f;  // one step of the original levels
constexpr float air_moment = 0.1f;      // seconds off the floor that still count as standing
constexpr int free_fall_animation = 23;  // the first generation's, of state 9
constexpr int free_fall_state = 9;

// Sets movetype (and air_time) from the floor under the body; nothing
// without a body.
void ground_update(entity& player, float dt);

// After the movement step on the floor: stops a walk before a deep drop and
// climbs a step in front; nothing without a body.
void ground_steps(entity& player, const control_record& c, float dt);

// The step-up alone, for a swimmer pushing against a step at the edge of
// the water; nothing without a body or with step_height 0.
void climb_step_ahead(entity& player, float dt);

// Whether the animation's state is one of the first generation's states in
// the air (jumps, falls, reaching).
bool state_in_air(unsigned state);
