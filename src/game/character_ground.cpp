#include "game/character_ground.h"

#include <cmath>

#include "console/cvar.h"
#include "game/character_fall.h"
#include "game/control.h"
#include "game/entity.h"
#include "physics/physics.h"
#include "world/model.h"

namespace {

constexpr float ground_slack = 16.0f;  // a drop this small still counts as standing
constexpr float foot_inset = 16.0f;    // in the air the floor test's sphere is this much narrower than the capsule
constexpr float lift = 8.0f;           // sweeps start this high above a resting capsule
constexpr float step_probe = 32.0f;    // at least this far ahead for a step
constexpr float edge_probe_radius = 16.0f;
constexpr float rising_speed = 200.0f;  // faster up than this the body is not held to a step down

cvar_cached step_cvar{"step_height"};

float step_height() {
    const float s = step_cvar.value();
    return std::isfinite(s) && s > 0.0f ? s : 0.0f;
}

vector3 up(float z) { return {0.0f, 0.0f, z}; }

// The drop from the capsule at o to what its sweep downwards first meets,
// depth when nothing is within depth. In the air the sweep is of a sphere a
// little narrower than the capsule's foot, so that a wall the capsule leans
// on, at an edge it reaches past, is no floor to land on; on the floor the
// capsule's own, which rests on the edge of a step it climbs.
float drop_below(const physics_body* body, const vector3& o, float depth, bool in_air) {
    if (!in_air) return physics_body_sweep(body, o + up(lift), o - up(depth)) * (depth + lift) - lift;
    const vector3 foot = o - up(player_capsule_half_height - player_capsule_radius);
    const float f = physics_body_sweep_sphere(body, player_capsule_radius - foot_inset, foot + up(lift - foot_inset),
                                              foot - up(depth + foot_inset));
    return f * (depth + lift) - lift;
}

void start_falling(entity& player) {
    player.movetype = movetype_freefall;
    const model_animation* a = entity_animation(player);
    if (a && state_in_air(a->state_id)) return;
    const animated_model* m = player.model;
    if (m && m->animation_count > free_fall_animation &&
        m->animations[free_fall_animation].state_id == free_fall_state)
        entity_set_animation(player, free_fall_animation, 0);
}

// Walking stops where the floor a little beyond the capsule's edge lies more
// than a click below its feet, as the original's walk does.
void stop_walk_at_drop(entity& player, vector3 v) {
    const float speed = std::sqrt(v.x * v.x + v.y * v.y);
    if (speed <= 0.0f) return;
    const vector3 dir = {v.x / speed, v.y / speed, 0.0f};
    const vector3 feet = physics_body_origin(player.body) - up(player_capsule_half_height);
    const vector3 ahead = feet + dir * (player_capsule_radius + edge_probe_radius);
    const vector3 from = ahead + up(click_height + edge_probe_radius + lift);
    const vector3 to = ahead - up(click_height + ground_slack);
    const float f = physics_body_sweep_sphere(player.body, edge_probe_radius, from, to);
    if (f < 1.0f) return;
    v.x = v.y = 0.0f;
    physics_body_set_velocity(player.body, v);
}

// A blocked capsule rises onto what lies ahead when it is no higher than
// the step and the space above and ahead of it is free.
void climb_step(entity& player, const vector3& v, float dt, float step) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y) * dt;
    if (!(len > 0.0f)) return;
    const float reach = len > step_probe ? len : step_probe;
    const vector3 probe = vector3{v.x, v.y, 0.0f} * (reach / len * dt);
    const physics_body* body = player.body;
    const vector3 o = physics_body_origin(body);
    const vector3 base = o + up(lift);
    if (physics_body_sweep(body, base, base + probe) >= 1.0f) return;
    const vector3 top = o + up(step + lift);
    if (physics_body_sweep(body, base, top) < 1.0f) return;
    if (physics_body_sweep(body, top, top + probe) < 1.0f) return;
    const float f = physics_body_sweep(body, top + probe, o + probe + up(lift));
    if (f >= 1.0f) return;
    // Where the sweep touched, above o: the sweep ran from step + lift down
    // to lift, so the capsule rests on the step there.
    const float rise = step + lift - f * step;
    physics_body_set_origin(player.body, o + up(rise));
    vector3 w = physics_body_velocity(body);
    if (w.z < 0.0f) w.z = 0.0f;
    physics_body_set_velocity(player.body, w);
}

}  // namespace

bool state_in_air(unsigned state) {
    switch (state) {
    case 3: case 9: case 10: case 11: case 19: case 25: case 26: case 27: case 28: case 29: case 52: case 53:
        return true;
    default:
        return false;
    }
}

void ground_update(entity& player, float dt) {
    physics_body* body = player.body;
    if (!body) return;
    const float step = step_height();
    const float depth = step + ground_slack;
    const vector3 o = physics_body_origin(body);
    const float drop = drop_below(body, o, depth, player.movetype == movetype_freefall);
    // A jump's arc leaves the floor while it still touches it. Nothing met
    // within depth is no floor, even when depth is only the slack.
    bool on_floor = drop <= ground_slack && drop < depth && !fall_rising(player);
    vector3 v = physics_body_velocity(body);
    // Running down a step the body is held to the floor instead of leaving it.
    if (!on_floor && step > 0.0f && player.movetype == movetype_floor && !player.in_arc && drop < depth &&
        v.z <= rising_speed) {
        physics_body_set_origin(body, o - up(drop));
        v.z = 0.0f;
        physics_body_set_velocity(body, v);
        on_floor = true;
    }
    if (on_floor) {
        player.air_time = 0.0f;
        player.movetype = movetype_floor;
        return;
    }
    player.air_time += dt;
    if (player.air_time > air_moment && player.movetype != movetype_freefall) start_falling(player);
}

void climb_step_ahead(entity& player, float dt) {
    const float step = step_height();
    if (player.body && step > 0.0f) climb_step(player, physics_body_velocity(player.body), dt, step);
}

void ground_steps(entity& player, const control_record& c, float dt) {
    if (!player.body || player.movetype != movetype_floor) return;
    if (c.walk) stop_walk_at_drop(player, physics_body_velocity(player.body));
    climb_step_ahead(player, dt);
}
