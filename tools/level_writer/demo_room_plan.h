#pragma once
// The plan the demo's rooms are written from (demo_rooms.cpp): each room a
// grid of 1024-unit cells on one plan grid in world axes, each cell open or
// solid with its floor corners, ramps, ceiling and tiles, and the portals
// that join the rooms. The rooms of the demo's parts (demo_things.cpp, ...)
// are planned with the same pieces.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "level_writer/demo_level.h"
#include "level_writer/demo_parts.h"

namespace lw {
namespace demo_parts {

const double cell_size = 1024;

enum side_index : int { south, east, north, west };

// The heights a portal opening spans over a cell's edge.
struct portal_span {
    double lo, hi;
};

struct cell_plan {
    bool open = false;
    double corner[4] = {0, 0, 0, 0};  // floor at the south-west, south-east, north-east, north-west corners
    double ramp[4] = {0, 0, 0, 0};    // floor displacement at each edge, fading over ramp_run
    double ceiling = 2048;
    bool floor_open = false, ceiling_open = false;
    bool terrain = false;  // corners at any heights: the floor is two triangles
    uint8_t below = 255, above = 255;
    tile floor_tile = floor_lit, wall_tile = wall_lit, ceiling_tile = ceiling_planks;
    portal_span* edge[4] = {nullptr, nullptr, nullptr, nullptr};
};

struct room_plan {
    int gx0 = 0, gy0 = 0, w = 0, h = 0;  // inner cells on the global grid
    std::vector<cell_plan> cells;
    std::vector<std::unique_ptr<portal_span>> spans;
    std::vector<portal> portals;
    uint16_t flags = 0;
    int16_t lighting = 0x0800;      // first-generation vertex light: 0 bright .. 8191 dark, 4096 shows a texture as it is
    bool water_surface = false;
    std::vector<std::pair<vec3, uint32_t>> statics;  // position, object id
    std::vector<std::pair<vec3, int16_t>> plants;    // position, half width
    std::vector<std::vector<vec3>> ivy;              // alpha-tested leaves on the walls
    demo::place stand{};

    cell_plan* at(int gx, int gy) {
        int ix = gx - gx0, iy = gy - gy0;
        if (ix < 0 || iy < 0 || ix >= w || iy >= h) return nullptr;
        return &cells[iy * w + ix];
    }
    double origin_x() const { return (gx0 - 1) * cell_size; }
    double origin_y() const { return (gy0 - 1) * cell_size; }
};

// Inner cells gx0 .. gx0 + w - 1, gy0 .. gy0 + h - 1, all open, with one
// floor, ceiling, tiles and light.
room_plan make_room(int gx0, int gy0, int w, int h, double floor, double ceiling, tile f, tile wl, tile c,
                    int16_t lighting);

template <typename Fn>
void each_cell(room_plan& r, int gx0, int gy0, int gx1, int gy1, Fn fn) {
    for (int gy = gy0; gy <= gy1; ++gy)
        for (int gx = gx0; gx <= gx1; ++gx) {
            cell_plan* k = r.at(gx, gy);
            if (!k) throw std::invalid_argument("cell outside its room");
            fn(*k, gx, gy);
        }
}

void set_floor(cell_plan& k, double h);

// Rooms a and b meet across the line x = gx * 1024 (a to the west), over
// cells gy0..gy1, open from lo to hi.
void join_x(std::vector<room_plan>& rooms, int a, int b, int gx, int gy0, int gy1, double lo, double hi);
// Rooms a and b meet across the line y = gy * 1024 (a to the south).
void join_y(std::vector<room_plan>& rooms, int a, int b, int gy, int gx0, int gx1, double lo, double hi);
// Room up lies on room down over the cells, at height z: up has no floor
// there and down no ceiling.
void join_z(std::vector<room_plan>& rooms, int up, int down, int gx0, int gy0, int gx1, int gy1, double z);

// A floor spot of room p at plan (x, y), facing heading.
demo::place stand(int room, room_plan& p, double x, double y, double heading);

// The demo's whole plan, rooms in the order of demo::room_index.
const std::vector<room_plan>& planned();
// The level's sector of plan cell (gx, gy) in room index, once the rooms
// are written.
sector& planned_sector(level& l, int room_index, int gx, int gy);

// The rooms of the level's things (demo_things.cpp), added to the plan.
void plan_thing_rooms(std::vector<room_plan>& rooms);
// The climbing yard (demo_yard.cpp), east of the east corridor and joined
// to it, planned into rooms[demo::climbing_yard].
void plan_climbing_yard(std::vector<room_plan>& rooms);
// The dangers (demo_dangers.cpp), south of the chasm hall and joined to
// it, planned into their rooms (demo::trap_hall ...).
void plan_danger_rooms(std::vector<room_plan>& rooms);
// The den (demo_creatures.cpp), north of the climbing yard and joined to it,
// planned into rooms[demo::creature_den].
void plan_den(std::vector<room_plan>& rooms);

}  // namespace demo_parts
}  // namespace lw
