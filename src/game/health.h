#pragma once
// The player's health, with the cvar player_health 1 (0: nothing hurts and
// the player never dies, as before). The player has 1000 hit points and
// 1800 frames of air (frames of 30 a second). Each frame of character
// control:
//   - under water (movetype 5) the air falls by 1 a frame; at 0 the player
//     loses 5 hit points a frame; at the surface or out of the water it
//     refills by 10 a frame;
//   - landing on a floor (movetype 4 to 1) at a fall speed over
//     fall_hurt_speed (140 units a frame) costs (speed - 140)² × 1000 /
//     (fall_death_speed - 140)², so at fall_death_speed (154) the fall
//     kills; a landing in water, or hands catching an edge, costs nothing.
//     The fall speed, in units a frame at 30 frames a second, is the one
//     the fall that drives the body reaches over the height fallen, from
//     where the player last stood or the top of its jump to where it lands:
//     the original's (game/character_fall.h) or the physics world's
//     gravity. So it does not depend on the length of the frames.
// At 0 hit points the player dies (game/death.h). Whatever hurts the
// player (traps, creatures) calls player_hurt.
#include <cstdint>

#include "math/vector.h"

struct entity;
struct world;

constexpr float player_health_max = 1000.0f;
constexpr float player_air_max = 1800.0f;  // frames
constexpr float health_frames_per_second = 30.0f;

// What the player's entity keeps of its health (entity::vitals).
struct player_vitals {
    float health = player_health_max;  // 0 dead
    float air = player_air_max;        // frames
    float bar_time = 0.0f;   // seconds the health bar still shows after a change
    float fall_top = -3.0e38f;  // body height where it last stood (or higher in the air since), none yet
    uint8_t airborne = 0;    // in the air (movetype 4) at the last step
    float dead_time = -1.0f;  // seconds since dying; below 0 alive
    vector3 push = {0, 0, 0};  // a stagger's horizontal velocity, units a second
    float push_time = 0.0f;   // seconds it still lasts
};

// The cvar player_health is 1.
bool health_on();

// Hit points off the player of w (nothing without one, with health off or
// once it is dead); at 0 it dies. The health bar shows for a while.
void player_hurt(world& w, float hit_points);
// The same, and the player staggers: its body is pushed along `away`
// (horizontal, any length; none for zero) for a moment.
void player_hurt_pushed(world& w, float hit_points, const vector3& away);
// Hit points back, up to the full 1000 (nothing while dead or with health
// off); false when there was nothing to heal.
bool player_heal(world& w, float hit_points);

// The vitals of a fresh player: full health and air, alive.
void vitals_reset(entity& player);
// Hit points or air as a whole number, a part of one counting as one (so
// only a dead player shows 0).
int whole_points(float value);
// What landing at this fall speed (units a frame) costs, from the cvars.
float fall_damage(float fall_speed);
// The fall speed (units a frame) after falling the height from rest, by
// the fall that drives the player's body now (char_jump_arcs).
float fall_speed_after_height(float height);

// One frame of dt seconds after the character's step: air, the landing of
// a fall, a stagger's push, the bar's time, the time since dying. Nothing
// with health off.
void health_step(entity& player, float dt);

// Whether the HUD shows the health bar (below full, or for a few seconds
// after a change) and the air bar (under water, or while it refills).
bool health_bar_shown(const entity& player);
bool air_bar_shown(const entity& player);
// How long the health bar stays after a change.
constexpr float health_bar_seconds = 3.0f;
