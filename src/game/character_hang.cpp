// Hanging (char_hang). Ctrl held in the air grabs an edge in reach ahead:
// from the jump up (28) through the grab (29) into the hang (96), from a
// forward jump's reach (state 11: 94, 95, 100) straight into the hang. An
// edge is in reach when the floor beyond the wall ahead (the heading
// rounded to the wall's axis) is at the hands' height, or they pass it; a
// fast fall (state 9) cannot grab. On grabbing, the body is put against the wall facing it
// squarely, its hands on the edge, and held there. Hanging, A and D shimmy
// (states 30 and 31, animations 136 and 137) along the edge until it ends,
// W pulls up (state 19: 97, then 102 to standing) where the top has head
// room, and letting go of Ctrl drops the player into a fall (30).
//
// The hands hang below the edge by as much as the pull-up lifts the body
// (its set-position command; 735 for the first generation's player), and
// the grab's own lift (29's) is added on the way in.
#include <cmath>

#include "console/cvar.h"
#include "game/character.h"
#include "game/character_edges.h"
#include "game/character_moves.h"
#include "game/character_state_machine.h"
#include "game/control.h"
#include "game/entity.h"
#include "physics/physics.h"
#include "world/floor_height.h"
#include "world/model.h"
#include "world/world.h"

namespace {

cvar_cached hang_cvar{"char_hang"};

constexpr int grab = 29, let_go = 30, pull_up = 97, pull_up_end = 102;
constexpr float edge_reach = player_capsule_radius + 96.0f;  // from the body's centre to the wall
constexpr float against_wall = player_capsule_radius + 4.0f;
constexpr float default_hang_depth = 735.0f;
constexpr float grab_slack = 32.0f;        // the hands this close under the edge still grab it
constexpr float grab_above = 192.0f;       // and this far above it, reaching down
constexpr float pull_up_head_room = 762.0f;
constexpr float edge_level = 64.0f;         // a shimmy goes on while the edge stays this level
constexpr float lateral_probe = player_capsule_radius + 32.0f;

bool in_air_for_grab(const entity& player) {
    const uint16_t s = move_current_state(player);
    return (s == player_state::up_jump || s == player_state::reach) && player.movetype == movetype_freefall;
}

bool pulling_up(const entity& player) { return player.anim == pull_up || player.anim == pull_up_end; }

bool hanging(const entity& player) {
    const uint16_t s = move_current_state(player);
    return s == player_state::hang || s == player_state::hang_left || s == player_state::hang_right ||
           pulling_up(player);
}

// The rise the animation's set-position commands give (the pull-up's, the grab's).
float lift_of(const entity& player, int anim) {
    const animated_model* m = player.model;
    if (!m || anim < 0 || static_cast<size_t>(anim) >= m->animations.size()) return 0.0f;
    float up = 0.0f;
    for (const anim_command& c : m->animations[anim].commands)
        if (c.kind == anim_set_position) up -= c.y;
    return up;
}

float hang_depth(const entity& player) {
    const float up = lift_of(player, pull_up);
    return up > 0.0f ? up : default_hang_depth;
}

vector3 feet(const entity& player) {
    return physics_body_origin(player.body) - vector3{0.0f, 0.0f, player_capsule_half_height};
}

// The hands (from the feet) at the edge now, or passing it since a frame
// ago.
bool hands_at(const entity& player, float edge, float dt) {
    const float now = feet(player).z + hang_depth(player);
    const float before = now - physics_body_velocity(player.body).z * dt;
    const float lo = std::fmin(now, before) - grab_above, hi = std::fmax(now, before) + grab_slack;
    return edge >= lo && edge <= hi;
}

bool try_grab(entity& player, float dt) {
    const wall_ahead wall = find_wall_ahead(engine_world, player, edge_reach);
    if (!wall.found || wall.top <= feet(player).z || !hands_at(player, wall.top, dt)) return false;
    const int from = player.anim;
    if (!move_take_state(player, player_state::hang)) return false;
    if (move_current_state(player) != player_state::hang) {
        entity_set_animation(player, from, 0);
        return false;
    }
    // Against the wall, squarely, the hands on the edge (below it by the
    // grab's own lift when it has one).
    const vector3 o = physics_body_origin(player.body);
    const float s = o.x * wall.dir.x + o.y * wall.dir.y;
    vector3 centre = o + wall.dir * (wall.plane - against_wall - s);
    centre.z = wall.top - hang_depth(player) - lift_of(player, player.anim) + player_capsule_half_height;
    move_place_body(player, centre);
    player.rot.x = wall.heading;
    entity_update_transform(player);
    player.in_arc = 0;
    player.falling = 0;
    player.fall_speed = 0.0f;
    player.movetype = movetype_floor;
    player.anim_mode = 0;
    move_hold_body(player);
    return true;
}

// The edge still there at the side the shimmy goes to.
bool edge_goes_on(const entity& player, const vector3& dir, const vector3& side, float edge) {
    const vector3 o = physics_body_origin(player.body) + side * lateral_probe;
    const wall_ahead w = find_wall_along(engine_world, player, o, dir, edge_reach);
    return w.found && std::fabs(w.top - edge) <= edge_level;
}

void drop(entity& player) {
    move_release_body(player);
    player.movetype = movetype_freefall;
    player.air_time = 0.0f;
    if (move_animation_fits(player, let_go, player_state::fall)) entity_set_animation(player, let_go, 0);
}

move_frame while_hanging(entity& player, control_record& c, float dt) {
    const uint16_t state = move_current_state(player);
    const vector3 dir = heading_axis(player.rot.x);
    c.turn = 0.0f;
    if (pulling_up(player)) {
        // Pulling up: the animations lift it; once standing it is set down
        // clear of the edge.
        move_hold_body(player);
        entity_advance(player, -1, dt);
        if (pulling_up(player)) return move_frame::holds;
        move_release_body(player);
        stand_clear_of_edge(engine_world, player, dir);
        player.movetype = movetype_floor;
        return move_frame::drives;
    }
    if (!c.action) {
        drop(player);
        return move_frame::drives;
    }
    const wall_ahead wall = find_wall_ahead(engine_world, player, edge_reach);
    const float edge = wall.found ? wall.top : feet(player).z + hang_depth(player);
    const vector3 right = {dir.y, -dir.x, 0.0f};
    move_hold_body(player);
    if (player.anim == grab) {
        entity_advance(player, -1, dt);
        return move_frame::holds;
    }
    if (state == player_state::hang) {
        if (c.forward > 0 && wall.found && wall.head_room >= pull_up_head_room &&
            move_animation_fits(player, pull_up, player_state::climb_up)) {
            move_take_state(player, player_state::climb_up);
        } else if (c.side != 0 && edge_goes_on(player, dir, right * static_cast<float>(c.side), edge)) {
            player.move_dir = c.side > 0 ? 8 : 4;
            move_take_state(player, c.side > 0 ? player_state::hang_right : player_state::hang_left);
        } else {
            entity_advance(player, -1, dt);
        }
        return move_frame::holds;
    }
    // Shimmying: on along the edge while the key is held and the edge goes on.
    const float side = state == player_state::hang_right ? 1.0f : -1.0f;
    if (c.side * side <= 0.0f || !edge_goes_on(player, dir, right * side, edge)) {
        move_take_state(player, player_state::hang);
        return move_frame::holds;
    }
    entity_advance(player, -1, dt);
    const vector3 v = right * (side * player.speed * movement_units_per_speed);
    physics_body_set_velocity(player.body, v);
    return move_frame::holds;
}

}  // namespace

move_frame hang_step(entity& player, control_record& c, float dt) {
    c.edge_in_reach = hang_cvar.value() == 0.0f;
    if (hang_cvar.value() == 0.0f || !player.body) return move_frame::none;
    if (hanging(player) && player.movetype != movetype_freefall) return while_hanging(player, c, dt);
    if (c.action && in_air_for_grab(player) && try_grab(player, dt)) return move_frame::holds;
    return move_frame::none;
}
