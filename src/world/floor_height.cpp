/*
 * Finds the floor and ceiling over a point by walking from cell to cell. floor_ceiling_at first
 * passes through wall portals to the cell that owns the point, then walks down and up from that
 * same cell separately, and finally applies the tilts of the two cells where the walks ended. Each
 * hop looks the cell up again through room_in_place, so the answer follows the current flip state.
 */
#include "world/floor_height.h"

#include <algorithm>

#include "world/flipmap.h"
#include "world/world.h"

namespace {

constexpr float cell_size = 1024.0f;
constexpr float click = 256.0f;
constexpr int link_limit = 16;  // rooms passed through at most: a corrupt level may link in circles

// The drop below the high edge for one axis, f across the cell from -.
float tilt_drop(int8_t t, float f) { return t > 0 ? t * click * (1.0f - f) : -t * click * f; }

// The cell of room r at (x, y), through the room in place of it.
sector* cell_at(world& w, room* r, float x, float y) {
    r = room_in_place(w, r);
    return r ? room_find_sector(*r, {x, y, 0.0f}) : nullptr;
}

bool is_water(const room* r) { return r && (r->flags & 1); }

// The clamp keeps a point outside the cell at its edge height instead of extending the slope.
void fractions(const sector& s, float x, float y, float& fx, float& fy) {
    fx = std::clamp((x - (s.center_x - cell_size / 2)) / cell_size, 0.0f, 1.0f);
    fy = std::clamp((y - (s.center_y - cell_size / 2)) / cell_size, 0.0f, 1.0f);
}

}  // namespace

// With height 1024, tilt_x 2 and no y tilt, fx 0.25 drops 2 * 256 * 0.75 = 384, giving 640; at fx
// 1 the full 1024 remains.
float slanted_floor(float height, int8_t tilt_x, int8_t tilt_y, float fx, float fy) {
    return height - tilt_drop(tilt_x, fx) - tilt_drop(tilt_y, fy);
}

// The x tilt is negated because tilt_drop is zero at the high edge for a positive tilt, while a
// ceiling's own height is its low edge: tilt_x 2 adds 0 at fx 0 and 512 at fx 1.
float slanted_ceiling(float height, int8_t tilt_x, int8_t tilt_y, float fx, float fy) {
    return height + tilt_drop(static_cast<int8_t>(-tilt_x), fx) + tilt_drop(tilt_y, fy);
}

floor_ceiling floor_ceiling_at(world& w, room& r, float x, float y) {
    floor_ceiling h;
    sector* s = cell_at(w, &r, x, y);
    // A wall cell with a portal is the neighbour's.
    for (int i = 0; s && s->portal_room >= 0 && i < link_limit; ++i) {
        room* beyond = world_find_room_by_index(w, s->portal_room);
        sector* next = beyond ? cell_at(w, beyond, x, y) : nullptr;
        if (!next || next == s) break;
        s = next;
    }
    // Leaving here returns the defaults, so the heights mean nothing unless open is set.
    if (!s || sector_is_solid(*s) || s->floor == sector_solid || s->ceiling == sector_solid) return h;
    h.open = true;

    const sector* f = s;
    for (int i = 0; f->below && i < link_limit; ++i) {
        const sector* next = cell_at(w, f->below->room, x, y);
        if (!next || next == f || next->floor == sector_solid) break;
        // Only the first crossing counts; the surface is the floor height of the last dry cell.
        if (!h.water_below && !is_water(f->room) && is_water(next->room)) {
            h.water_below = true;
            h.water_below_surface = static_cast<float>(f->floor);
        }
        f = next;
    }
    const sector* c = s;
    for (int i = 0; c->above && i < link_limit; ++i) {
        const sector* next = cell_at(w, c->above->room, x, y);
        if (!next || next == c || next->ceiling == sector_solid) break;
        // The null test matters because is_water calls a missing room dry.
        if (!h.water_above && is_water(c->room) && next->room && !is_water(next->room)) {
            h.water_above = true;
            h.water_above_surface = static_cast<float>(c->ceiling);
        }
        c = next;
    }

    float fx, fy;
    fractions(*f, x, y, fx, fy);
    // The fractions and tilts come from the cell where the descent ended, not the starting one;
    // thing_height then lifts the whole slope evenly.
    h.floor = slanted_floor(static_cast<float>(f->floor), f->floor_tilt_x, f->floor_tilt_y, fx, fy) + f->thing_height;
    h.floor_tilt_x = f->floor_tilt_x;
    h.floor_tilt_y = f->floor_tilt_y;
    h.floor_room = f->room;
    h.floor_sector = f;
    fractions(*c, x, y, fx, fy);
    h.ceiling = slanted_ceiling(static_cast<float>(c->ceiling), c->ceiling_tilt_x, c->ceiling_tilt_y, fx, fy);
    h.ceiling_room = c->room;
    h.ceiling_sector = c;
    return h;
}
