#include "game/character_swim.h"

#include <algorithm>
#include <cmath>

#include "console/cvar.h"
#include "game/character_ground.h"
#include "game/character_state_machine.h"
#include "game/control.h"
#include "game/death.h"
#include "game/entity.h"
#include "physics/physics.h"
#include "world/model.h"
#include "world/world.h"

namespace {

constexpr float swim_speed = 1200.0f;      // units per second along the heading
constexpr float vertical_speed = 900.0f;   // up with Space, down with C
constexpr float buoyancy_speed = 120.0f;   // an idle swimmer drifts up at this
constexpr float drag_rate = 3.0f;          // per second the velocity closes on the wanted one
constexpr float hold_rate = 6.0f;          // per second the surface closes on a treading swimmer
constexpr float surface_slack = 24.0f;     // this close below the treading height counts as at the surface
constexpr float entry_damping = 0.3f;      // of the velocity kept on entering the water
constexpr float edge_probe_radius = 16.0f;
constexpr float edge_reach = 160.0f;       // beyond the capsule's side
// Water shallower than this under the body is waded: the feet of a
// treading swimmer would touch the floor.
constexpr float shallow_depth = tread_depth + player_capsule_half_height + 40.0f;

// The first generation's animations and their states.
struct state_anim {
    int anim;
    uint16_t state;
};
constexpr state_anim swimming{86, 17}, stopping{108, 13}, surfacing{114, 33}, treading{110, 33},
    surface_swimming{116, 34}, diving{112, 35}, climbing_out{111, 55}, standing{11, 2};

cvar_cached swim_cvar{"player_swim"};

uint32_t current_state(const entity& p) {
    const model_animation* a = entity_animation(p);
    return a ? a->state_id : 0xFFFFFFFFu;
}

// Starts the animation unless the player is in its state already; nothing
// when the model's animation of that number has another state.
void play(entity& p, state_anim s) {
    if (current_state(p) == s.state) return;
    const animated_model* m = p.model;
    if (m && s.anim < m->animation_count && m->animations[s.anim].state_id == s.state)
        entity_set_animation(p, s.anim, 0);
}

// The water room's ceiling, when a dry room lies above it there.
bool surface_above(world& w, room& water, const vector3& o, float& z) {
    z = water.box_max.z;
    const room* above = world_find_room_near(w, {o.x, o.y, z + 1.0f}, &water);
    return above && (above->flags & 1) == 0;
}

vector3 heading_dir(const entity& p) {
    const double h = p.rot.x * M_PI / 180.0;
    return {static_cast<float>(-std::sin(h)), static_cast<float>(std::cos(h)), 0.0f};
}

// Out onto an edge ahead no higher than a click above the surface.
bool climb_out(entity& p, float surface) {
    const vector3 o = physics_body_origin(p.body);
    const vector3 ahead = o + heading_dir(p) * (player_capsule_radius + edge_reach);
    const vector3 from = {ahead.x, ahead.y, surface + click_height + edge_probe_radius + 8.0f};
    const vector3 to = {ahead.x, ahead.y, surface - 64.0f};
    const float f = physics_body_sweep_sphere(p.body, edge_probe_radius, from, to);
    if (f >= 1.0f || f <= 0.0f) return false;
    const float edge = from.z + (to.z - from.z) * f - edge_probe_radius;
    if (edge > surface + click_height) return false;
    physics_body_set_gravity(p.body, true);
    physics_body_set_origin(p.body, {ahead.x, ahead.y, edge + player_capsule_half_height + 4.0f});
    physics_body_set_velocity(p.body, {0.0f, 0.0f, 0.0f});
    p.movetype = movetype_floor;
    p.air_time = 0.0f;
    play(p, climbing_out);
    return true;
}

// Where the swimmer is: its water room and the surface above it.
struct water_place {
    room* water = nullptr;
    bool has_surface = false;
    float surface = 0.0f;
};

// The mode: in water deep enough to swim it (true, with where), or out of
// it, walking or wading. Leaving the water the body falls or stands again;
// entering it, it floats and dives.
bool choose_mode(entity& player, water_place& at) {
    world& w = engine_world;
    physics_body* body = player.body;
    const vector3 o = physics_body_origin(body);
    room* r = world_find_room_near(w, o, player.ref ? player.ref->room : nullptr);
    const bool swimming_before = player.movetype == movetype_underwater || player.movetype == movetype_on_water;
    if (!r || (r->flags & 1) == 0) {
        // Out of the water (swum into a dry room): it falls and lands.
        if (swimming_before) {
            physics_body_set_gravity(body, true);
            player.movetype = movetype_freefall;
        }
        return false;
    }
    at.water = r;
    at.has_surface = surface_above(w, *r, o, at.surface);
    if (at.has_surface) {
        const float reach = shallow_depth + player_capsule_half_height;
        const float f = physics_body_sweep(body, o, o - vector3{0.0f, 0.0f, reach});
        const float floor_z = o.z - player_capsule_half_height - f * reach;
        if (f < 1.0f && at.surface - floor_z < shallow_depth) {
            // Shallow: it walks, as out of the water.
            if (swimming_before) {
                physics_body_set_gravity(body, true);
                player.movetype = movetype_floor;
                player.air_time = 0.0f;
                play(player, standing);
            }
            return false;
        }
    }
    if (!swimming_before) {
        // A jump's arc or a fall ends in the water.
        player.in_arc = 0;
        player.falling = 0;
        player.fall_speed = 0.0f;
        physics_body_set_gravity(body, false);
        physics_body_set_velocity(body, physics_body_velocity(body) * entry_damping);
        player.movetype = movetype_underwater;
        play(player, diving);
    }
    return true;
}

// The keys to the heading and the body's velocity: underwater, or treading
// at the surface, where Ctrl climbs out onto a low edge (true then).
bool steer(entity& player, const control_record& c, const water_place& at, float dt) {
    physics_body* body = player.body;
    const vector3 o = physics_body_origin(body);
    const float tread_z = at.surface - tread_depth;
    const uint8_t down = control_state.key_down;

    // The keys turn the heading; the state machine's rows do not run here.
    player.rot.x -= c.turn;
    const vector3 dir = heading_dir(player);
    vector3 want = {0.0f, 0.0f, buoyancy_speed};
    if (c.forward > 0) want = want + dir * swim_speed;
    if (c.forward < 0) want = want - dir * (swim_speed * 0.5f);
    want.z += (c.jump ? vertical_speed : 0.0f) - (down ? vertical_speed : 0.0f);

    // A dive plays out under the surface: a jump's entry carries the body down.
    const bool at_surface = at.has_surface && o.z >= tread_z - surface_slack && current_state(player) != diving.state;
    if (at_surface && !down) {
        if (player.movetype == movetype_underwater) play(player, surfacing);
        player.movetype = movetype_on_water;
        want.z = (tread_z - o.z) * hold_rate;
        if (c.action && climb_out(player, at.surface)) return true;
    } else {
        if (player.movetype == movetype_on_water) play(player, diving);
        player.movetype = movetype_underwater;
        if (at.has_surface) want.z = std::min(want.z, (tread_z - o.z) * hold_rate);
    }

    vector3 v = physics_body_velocity(body);
    const float k = std::min(1.0f, dt * drag_rate);
    v = v + (want - v) * k;
    if (player.movetype == movetype_on_water) v.z = want.z;
    physics_body_set_velocity(body, v);
    // A step out of the water is climbed as on land.
    if (c.forward > 0) climb_step_ahead(player, dt);
    return false;
}

// The animation for the mode and the keys; a surfacing, a dive or a pickup
// under water plays to its end.
void animate(entity& player, const control_record& c) {
    if (player.movetype == movetype_on_water)
        play(player, c.forward > 0 ? surface_swimming : treading);
    else if (current_state(player) != diving.state && current_state(player) != player_state::pickup)
        play(player, c.forward > 0 ? swimming : stopping);
}

// A dead swimmer floats where it is, slowing down.
void drift(entity& player, float dt) {
    const float k = std::min(1.0f, dt * drag_rate);
    physics_body_set_velocity(player.body, physics_body_velocity(player.body) * (1.0f - k));
}

}  // namespace

void swim_leave_animation(entity& player) {
    switch (current_state(player)) {
    case player_state::tread: case player_state::swim: case player_state::glide: case player_state::surface_tread:
    case player_state::surface_swim: case diving.state: case player_state::surface_back:
    case player_state::surface_left: case player_state::surface_right:
        break;
    default:
        return;
    }
    const vector3 at = player.body ? physics_body_origin(player.body) : entity_position(player);
    const room* r = world_find_room_near(engine_world, at, player.ref ? player.ref->room : nullptr);
    if (r && (r->flags & 1)) return;
    if (player.body) physics_body_set_gravity(player.body, true);
    if (player.movetype == movetype_underwater || player.movetype == movetype_on_water)
        player.movetype = movetype_freefall;
    player.anim_mode = 0;
    play(player, standing);
}

bool swim_step(entity& player, const control_record& c, float dt) {
    if (swim_cvar.value() == 0.0f || !player.body) return false;
    water_place at;
    if (!choose_mode(player, at)) return false;
    if (player_is_dead(player))
        drift(player, dt);
    else if (!steer(player, c, at, dt))
        animate(player, c);
    entity_advance(player, -1, dt);
    return true;
}
