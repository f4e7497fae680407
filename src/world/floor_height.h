#pragma once
// The floor and the ceiling at any point of the level, from its cells: the
// cell's heights, its floor data's slants, and the rooms it leads into. One
// query serves whoever needs to know where the ground is without asking the
// physics world: the player's climbs, ledges and slides, items on the
// floor, creatures' paths, the views.
//
//   room* r = world_find_room_near(w, p, hint);
//   const floor_ceiling h = floor_ceiling_at(w, *r, p.x, p.y);
//   if (h.open && p.z - h.floor < 16.0f) ...  // standing on it
//   if (h.open && h.ceiling - h.floor >= 762.0f) ...  // head room
//
// A slant word holds a tilt in each axis: the low byte along x, the high
// byte along the file's z (the world's y), signed. A tilt of t is t clicks
// (256 units) of height across the 1024-unit cell. A floor rises towards +x
// (+y) for t > 0 and towards -x (-y) for t < 0; a ceiling rises towards +x
// for an x tilt above 0, but towards -y for a y tilt above 0 (as the real
// levels' faces are built). The cell's own height is that of the floor's
// high edge, from which the tilt lowers it, and that of the ceiling's low
// edge, from which the tilt raises it. A cell with a room
// below (above) has no floor (ceiling) of its own: the query goes on down
// (up) into the cell of the room in place there at the same point; a wall
// cell with a portal belongs to the room beyond. Where the way down or up
// passes between a dry room and water, the surface is marked. A thing at
// rest on a cell (a pushable block) raises its floor by its height.
#include <cstdint>

struct room;
struct sector;
struct world;

struct floor_ceiling {
    bool open = false;  // false: the point lies in a wall, a solid cell, or no cell at all
    float floor = 0.0f;    // world z
    float ceiling = 0.0f;  // world z
    room* floor_room = nullptr;    // whose cells hold them, after the links
    room* ceiling_room = nullptr;
    const sector* floor_sector = nullptr;
    const sector* ceiling_sector = nullptr;
    // The floor's tilt, in clicks across the cell, rising towards +x and +y.
    int8_t floor_tilt_x = 0;
    int8_t floor_tilt_y = 0;
    // The way down passed from a dry room into water (the floor is the
    // water room's bottom), or the way up from water into a dry room, at
    // the surface's height.
    bool water_below = false;
    float water_below_surface = 0.0f;
    bool water_above = false;
    float water_above_surface = 0.0f;
};

// At world (x, y) of room r's cells (or the rooms they lead to).
floor_ceiling floor_ceiling_at(world& w, room& r, float x, float y);

// The height of a slanted cell's floor or ceiling at a point: the cell's
// own height (its high floor edge, its low ceiling edge) and its tilts;
// fx, fy in [0, 1] across the cell from its -x, -y edges.
float slanted_floor(float height, int8_t tilt_x, int8_t tilt_y, float fx, float fy);
float slanted_ceiling(float height, int8_t tilt_x, int8_t tilt_y, float fx, float fy);
