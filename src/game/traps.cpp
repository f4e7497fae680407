#include "game/traps.h"

#include <algorithm>
#include <cmath>

#include "console/cvar.h"
#include "game/entity.h"
#include "game/health.h"
#include "physics/physics.h"
#include "world/floor_height.h"
#include "world/model.h"
#include "world/world.h"

namespace {

cvar_cached traps_cvar{"traps"};

// Feet this close above a killing floor stand on it.
constexpr float on_floor = 64.0f;
constexpr int search_steps = 24;

// The player's capsule: its axis from its centre half an axis down and up.
struct capsule {
    vector3 centre;
    float half_axis, radius;
};

bool player_capsule(const world& w, capsule& c) {
    const entity* p = w.player;
    if (!p || !p->body) return false;
    c = {physics_body_origin(p->body), player_capsule_half_height - player_capsule_radius, player_capsule_radius};
    return true;
}

// The distance from p to the capsule's axis (an upright segment).
float axis_distance(const capsule& c, const vector3& p) {
    const float dx = p.x - c.centre.x, dy = p.y - c.centre.y;
    const float dz = std::max(0.0f, std::fabs(p.z - c.centre.z) - c.half_axis);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

bool traps_on() { return traps_cvar.value() != 0.0f; }

void kill_floor_step(world& w, entity& player) {
    if (!traps_on() || !player.ref || !player.ref->room || player.movetype != movetype_floor) return;
    const vector3 feet = entity_position(player);
    const floor_ceiling h = floor_ceiling_at(w, *player.ref->room, feet.x, feet.y);
    if (h.open && h.floor_sector && h.floor_sector->kills && feet.z - h.floor < on_floor)
        player_hurt(w, player_health_max);
}

float trap_path_meets_player(const world& w, const vector3& from, const vector3& to, float radius) {
    capsule c;
    if (!player_capsule(w, c)) return 2.0f;
    const float reach = c.radius + radius;
    auto at = [&](float s) { return axis_distance(c, from + (to - from) * s); };
    // The distance along a line to a convex body falls, then rises: its
    // nearest point first, then the first point within reach before it.
    float lo = 0.0f, hi = 1.0f;
    for (int i = 0; i < search_steps; ++i) {
        const float a = lo + (hi - lo) / 3.0f, b = hi - (hi - lo) / 3.0f;
        if (at(a) <= at(b))
            hi = b;
        else
            lo = a;
    }
    const float nearest = 0.5f * (lo + hi);
    if (at(nearest) > reach) return 2.0f;
    if (at(0.0f) <= reach) return 0.0f;
    lo = 0.0f;
    hi = nearest;
    for (int i = 0; i < search_steps; ++i) {
        const float m = 0.5f * (lo + hi);
        if (at(m) <= reach)
            hi = m;
        else
            lo = m;
    }
    return hi;
}

bool trap_box_meets_player(const world& w, const entity& trap, const key_frame& frame) {
    capsule c;
    if (!player_capsule(w, c)) return false;
    vector3 p;
    inverse_transform_point(p, trap.transform, c.centre);
    auto gap = [](float v, float lo, float hi) { return std::max({lo - v, 0.0f, v - hi}); };
    const float gx = gap(p.x, frame.box_min.x, frame.box_max.x);
    const float gy = gap(p.y, frame.box_min.y, frame.box_max.y);
    const float gz = std::max({frame.box_min.z - (p.z + c.half_axis), 0.0f, (p.z - c.half_axis) - frame.box_max.z});
    return gx * gx + gy * gy + gz * gz <= c.radius * c.radius;
}
