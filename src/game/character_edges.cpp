/*
 * Finds the wall ahead of the player by arithmetic on a 1024-unit grid, and moves the capsule
 * clear of an edge. A heading snaps to one of four axes and positions are projected on it, so a
 * wall is one number along that axis. Floor samples on both sides then decide whether it counts.
 * Nothing is kept between calls.
 */
#include "game/character_edges.h"

#include <cmath>

#include "game/entity.h"
#include "physics/physics.h"
#include "world/floor_height.h"
#include "world/world.h"

namespace {

constexpr float cell = 1024.0f;
constexpr float just = 2.0f;           // past an edge, to read the cell beyond
constexpr float clear_margin = 8.0f;   // a capsule set down wholly on a top

float along(const vector3& p, const vector3& dir) { return p.x * dir.x + p.y * dir.y; }

room* player_room(world& w, const entity& player, const vector3& at) {
    return world_find_room_near(w, at, player.ref ? player.ref->room : nullptr);
}

}  // namespace

vector3 heading_axis(float heading) {
    // Adding 4 before the second remainder brings negative headings into 0..3: -90 rounds to -1
    // and becomes 3, the +x axis.
    const int k = ((static_cast<int>(std::lround(heading / 90.0f)) % 4) + 4) % 4;
    const vector3 axes[4] = {{0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {1, 0, 0}};
    return axes[k];
}

float axis_heading(const vector3& axis) {
    if (axis.y > 0.5f) return 0.0f;
    if (axis.x < -0.5f) return 90.0f;
    if (axis.y < -0.5f) return 180.0f;
    return 270.0f;
}

wall_ahead find_wall_along(world& w, const entity& player, const vector3& from, const vector3& dir, float reach) {
    wall_ahead a;
    room* r = player_room(w, player, from);
    if (!r) return a;
    // The next cell edge along dir: cell edges lie on multiples of 1024.
    const float s = along(from, dir);
    // Negative axes work too: facing -x at x = 1500, s is -1500 and the edge -1024, 476 ahead.
    // Exactly on an edge, the next one is taken.
    const float edge = (std::floor(s / cell) + 1.0f) * cell;
    if (edge - s > reach) return a;
    const vector3 side = {dir.y, -dir.x, 0.0f};
    const float lateral = along(from, side);
    auto point = [&](float d) { return dir * d + side * lateral; };
    const floor_ceiling foot = floor_ceiling_at(w, *r, point(edge - just).x, point(edge - just).y);
    const floor_ceiling top = floor_ceiling_at(w, *r, point(edge + just).x, point(edge + just).y);
    const vector3 deep_at = point(edge + 2.0f * player_capsule_radius + clear_margin);
    const floor_ceiling deep = floor_ceiling_at(w, *r, deep_at.x, deep_at.y);
    if (!foot.open || !top.open) return a;
    a.found = true;
    a.dir = dir;
    a.heading = axis_heading(dir);
    a.plane = edge;
    a.distance = edge - s;
    a.foot = foot.floor;
    a.top = top.floor;
    // Where the deeper point is not open, this reads 1024 below the top, so it cannot pass for
    // level ground.
    a.top_deep = deep.open ? deep.floor : top.floor - cell;
    a.head_room = top.ceiling - top.floor;
    return a;
}

wall_ahead find_wall_ahead(world& w, const entity& player, float reach) {
    if (!player.body) return {};
    return find_wall_along(w, player, physics_body_origin(player.body), heading_axis(player.rot.x), reach);
}

void stand_clear_of_edge(world& w, entity& player, const vector3& dir) {
    if (!player.body) return;
    vector3 o = physics_body_origin(player.body);
    const float s = along(o, dir);
    // The edge the capsule's centre is nearest to along dir.
    const float edge = std::round(s / cell) * cell;
    // The whole capsule must pass the edge, not just its centre. Starting more than 512 from the
    // edge would round to another one.
    const float want = edge + player_capsule_radius + clear_margin;
    if (s < want) o = o + dir * (want - s);
    // On the top, not in it.
    if (room* r = player_room(w, player, o)) {
        const floor_ceiling h = floor_ceiling_at(w, *r, o.x, o.y);
        // Only raises the capsule; one already above the floor keeps its height.
        if (h.open && o.z - player_capsule_half_height < h.floor) o.z = h.floor + player_capsule_half_height;
    }
    physics_body_set_origin(player.body, o);
    entity_set_position(player, o - vector3{0.0f, 0.0f, player_capsule_half_height});
}
