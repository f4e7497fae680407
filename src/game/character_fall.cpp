#include "game/character_fall.h"

#include <cmath>

#include "console/cvar.h"
#include "game/entity.h"
#include "physics/physics.h"

namespace {

cvar_cached arcs_cvar{"char_jump_arcs"};
cvar_cached ground_cvar{"player_ground"};
cvar_cached gravity_cvar{"fall_gravity"};
cvar_cached gravity_fast_cvar{"fall_gravity_fast"};
cvar_cached speed_fast_cvar{"fall_speed_fast"};

constexpr float fall_rate_limit = 4096.0f;

// x when it lies in (0, fall_rate_limit] ([0, ...] with zero_allowed), else
// the fallback.
float rate_or(float x, float fallback, bool zero_allowed) {
    const bool above = zero_allowed ? x >= 0.0f : x > 0.0f;
    return above && x <= fall_rate_limit ? x : fallback;
}

// The direction of the jump: along the heading, or back or to a side as
// move_dir says (a back jump faces forward and flies backwards).
vector3 jump_direction(const entity& player) {
    const float* m = player.transform.m;
    const vector3 forward = {m[4], m[5], 0.0f}, right = {m[0], m[1], 0.0f};
    if (player.move_dir & 2) return forward * -1.0f;
    if (player.move_dir & 4) return right * -1.0f;
    if (player.move_dir & 8) return right;
    return forward;
}

}  // namespace

bool jump_arcs_on() { return arcs_cvar.value() != 0.0f; }

fall_rates fall_rates_now() {
    const fall_rates d;
    fall_rates r;
    r.gravity = rate_or(gravity_cvar.value(d.gravity), d.gravity, false);
    r.gravity_fast = rate_or(gravity_fast_cvar.value(d.gravity_fast), d.gravity_fast, false);
    r.speed_fast = rate_or(speed_fast_cvar.value(d.speed_fast), d.speed_fast, true);
    return r;
}

float fall_speed_after(float fall_speed, float dt) {
    float frames = dt * fall_frames_per_second;
    if (!(frames > 0.0f)) return fall_speed;
    const fall_rates r = fall_rates_now();
    if (fall_speed < r.speed_fast) {
        const float to_fast = (r.speed_fast - fall_speed) / r.gravity;
        if (frames <= to_fast) return fall_speed + r.gravity * frames;
        frames -= to_fast;
        fall_speed = r.speed_fast;
    }
    return fall_speed + r.gravity_fast * frames;
}

bool fall_rising(const entity& player) { return player.in_arc && player.fall_speed < 0.0f; }

void fall_step(entity& player, float dt) {
    if (!jump_arcs_on() || !player.body || ground_cvar.value() == 0.0f) return;
    physics_body* body = player.body;
    if (player.in_arc && !player.falling) {
        // The jump begins: off the floor at once, so the movement step no
        // longer drives the body.
        player.movetype = movetype_freefall;
        player.air_time = 0.0f;
    }
    if (player.movetype != movetype_freefall) {
        if (player.falling) physics_body_set_gravity(body, true);
        player.in_arc = 0;
        player.falling = 0;
        player.fall_speed = 0.0f;
        return;
    }
    vector3 v = physics_body_velocity(body);
    if (!player.falling) {
        // Off a ledge: the fall starts at the body's own speed.
        if (!player.in_arc) player.fall_speed = -v.z / fall_frames_per_second;
        player.falling = 1;
        physics_body_set_gravity(body, false);
    } else if (player.fall_set_z > 0.0f && v.z < 0.5f * player.fall_set_z) {
        // The head met a ceiling: the rise ends there.
        if (player.fall_speed < 0.0f) player.fall_speed = 0.0f;
    }
    const float before = player.fall_speed;
    player.fall_speed = fall_speed_after(player.fall_speed, dt);
    // The mean speed over the frame, so the arc does not depend on dt.
    v.z = -0.5f * (before + player.fall_speed) * fall_frames_per_second;
    player.fall_set_z = v.z;
    if (player.in_arc) {
        const vector3 d = jump_direction(player) * (player.jump_speed * fall_frames_per_second);
        v.x = d.x;
        v.y = d.y;
    }
    physics_body_set_velocity(body, v);
}
