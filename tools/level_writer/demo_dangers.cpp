// The demo's dangers, south of the chasm hall: a corridor south with two
// pads that wake dart emitters, whose darts cross it, and a swinging blade
// that a trigger before it starts; at its end a hall whose walkway runs
// round two pits, one 16 clicks deep, which hurts, and one 24 clicks deep
// onto a killing floor, which kills; below the first a hall whose east end
// opens into a flooded passage, a long swim east and north and up a shaft,
// which surfaces in a pool room whose corridor leads back to the walkway.
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

#include "level_writer/demo_level.h"
#include "level_writer/demo_model_plan.h"
#include "level_writer/demo_parts.h"
#include "level_writer/demo_room_plan.h"

namespace lw {
namespace demo_parts {
namespace {

using namespace demo::dangers;

vec3 cell_at(const int (&cell)[2], double height = 0) {
    return world_at(cell[0] * cell_size + cell_size / 2, cell[1] * cell_size + cell_size / 2, height);
}

void close_cells(room_plan& r, int gx0, int gy0, int gx1, int gy1) {
    each_cell(r, gx0, gy0, gx1, gy1, [](cell_plan& k, int, int) { k.open = false; });
}

// The emitter: a nozzle on the wall behind it. It rests (state 0) and,
// woken, fires (state 1) for a second and rests again, as the first
// generation's do.
void build_emitter(level& l, texture_set& t) {
    mesh_maker m(l, t);
    const vec3 lo{-110, -512, 380}, hi{110, -440, 620};
    m.box(lo, hi, metal, metal, trim);
    const uint16_t nozzle = m.finish();
    animation_plan rest, fire;
    rest.at = [](double) {
        pose p;
        p.angles = {vec3{}};
        return p;
    };
    rest.changes = {{1, {{1, 0, 0, 0}}}};
    fire.frames = 30;
    fire.state_id = 1;
    fire.at = [](double t) {
        pose p;
        p.root = {0, -12 * std::sin(3.14159265358979 * std::min(1.0, 4 * t)), 0};
        p.angles = {vec3{}};
        return p;
    };
    fire.changes = {{0, {{0, 28, 29, 0}}}};
    add_model(l, emitter_id, 1, nozzle, l.mesh_trees.size(), {rest, fire}, lo, hi);
}

// The dart: a thin shaft along its heading, flying at 130 units a frame.
void build_dart(level& l, texture_set& t) {
    mesh_maker m(l, t);
    const vec3 lo{-10, -70, -10}, hi{10, 70, 10};
    m.box(lo, hi, metal, metal, gold);
    const uint16_t shaft = m.finish();
    animation_plan fly;
    fly.speed = 130;
    fly.at = [](double) {
        pose p;
        p.angles = {vec3{}};
        return p;
    };
    add_model(l, dart_id, 1, shaft, l.mesh_trees.size(), {fly}, lo, hi);
}

// The blade hangs from a pivot under the ceiling and swings along the
// corridor, up to blade_swing degrees either way; at the bottom of its
// swing it sweeps the air up to 450 above the floor, at the top of it
// it clears a head by far. Its key frames' boxes follow the swing.
const double pivot = 2300, arm = 1500, blade_depth = 350, blade_half_width = 900;

// The arm and the blade, each a box about the pivot (lo, hi).
const vec3 arm_box[2] = {{-20, -20, -arm}, {20, 20, 0}};
const vec3 edge_box[2] = {{-blade_half_width, -40, -arm - blade_depth}, {blade_half_width, 40, -arm}};

std::pair<vec3, vec3> blade_box(double degrees) {
    const double a = degrees * 3.14159265358979 / 180, c = std::cos(a), s = std::sin(a);
    vec3 lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
    for (const vec3* b : {arm_box, edge_box})
        for (int k = 0; k < 8; ++k) {
            const double x = b[k & 1].x, y = b[(k >> 1) & 1].y, z = b[k >> 2].z;
            // Turned about x as the engine turns a bone: y c - z s, y s + z c.
            const vec3 p{x, y * c - z * s, pivot + y * s + z * c};
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
    return {lo, hi};
}

void build_blade(level& l, texture_set& t) {
    mesh_maker m(l, t);
    m.box(arm_box[0], arm_box[1], metal, metal);
    m.box(edge_box[0], edge_box[1], metal, trim);
    const uint16_t blade = m.finish();
    auto at = [](double degrees) {
        pose p;
        p.root = {0, 0, pivot};
        p.angles = {vec3{degrees, 0, 0}};
        return p;
    };
    auto swing = [](double t) { return blade_swing * std::sin(2 * 3.14159265358979 * t); };
    // Rest (state 0), settling from where a swing was left (state 0), the
    // swing (state 2), which loops; it stops through its change at mid-swing.
    animation_plan rest, settle, swinging;
    rest.at = [=](double) { return at(0); };
    rest.box = [](double) { return blade_box(0); };
    rest.changes = {{2, {{2, 0, 0, 0}}}};
    const double left_at = swing(27.0 / 69);
    settle.frames = 20;
    settle.next = 0;
    settle.at = [=](double t) { return at(left_at * (1 - smooth(t))); };
    settle.box = [=](double t) { return blade_box(left_at * (1 - smooth(t))); };
    swinging.frames = 70;
    swinging.state_id = 2;
    swinging.at = [=](double t) { return at(swing(t)); };
    swinging.box = [=](double t) { return blade_box(swing(t)); };
    swinging.changes = {{0, {{1, 27, 28, 0}}}};
    const std::pair<vec3, vec3> still = blade_box(0);
    add_model(l, blade_id, 1, blade, l.mesh_trees.size(), {rest, settle, swinging}, still.first, still.second);
}

}  // namespace

std::vector<model_builder> danger_model_builders() {
    return {{blade_id, build_blade}, {dart_id, build_dart}, {emitter_id, build_emitter}};
}

void plan_danger_rooms(std::vector<room_plan>& rooms) {
    using namespace demo;
    // The corridor (x -7..-6) and the hall (x -4..3) in one room, walled
    // apart but for the corridor's south end.
    room_plan& hall = rooms[trap_hall] = make_room(-7, -16, 11, 11, 0, 3072, paving, wall_dark, ceiling_planks, 0x1400);
    close_cells(hall, -5, -14, -5, -6);
    close_cells(hall, -4, -8, 3, -6);
    each_cell(hall, -7, -16, -6, -6, [](cell_plan& k, int, int) {
        k.ceiling = 2560;
        k.floor_tile = floor_dark;
    });
    rooms[kill_shaft] = make_room(-3, -14, 2, 4, -kill_drop, 0, rock, rock, rock, 0x1500);
    room_plan& lower = rooms[lower_hall] = make_room(0, -14, 7, 4, -hurt_drop, 0, rock, wall_dark, rock, 0x1200);
    close_cells(lower, 4, -14, 6, -14);
    close_cells(lower, 4, -11, 6, -11);
    each_cell(lower, 4, -13, 6, -12, [](cell_plan& k, int, int) { k.ceiling = -hurt_drop + 2048; });
    // The pool's west half a shelf to wade on, its east half deep: under
    // the rock beyond it the way on is swum.
    room_plan& flooded = rooms[tunnel] = make_room(5, -13, 7, 2, tunnel_floor, -hurt_drop, mosaic, mosaic, rock, 0x1300);
    each_cell(flooded, 5, -13, 5, -12, [](cell_plan& k, int, int) { set_floor(k, -hurt_drop - shelf); });
    room_plan& up = rooms[shaft] = make_room(10, -11, 2, 5, tunnel_floor, 0, mosaic, mosaic, rock, 0x1200);
    each_cell(up, 10, -7, 11, -7, [](cell_plan& k, int, int) { set_floor(k, -shelf); });
    for (room_plan* water : {&flooded, &up}) {
        water->flags = 1;
        water->water_surface = true;
    }
    room_plan& pool = rooms[pool_room] = make_room(4, -9, 8, 4, 0, 2560, mosaic, wall_lit, ceiling_planks, 0x1000);
    close_cells(pool, 4, -8, 7, -6);

    join_y(rooms, trap_hall, chasm_hall, -5, -7, -6, 0, 2048);
    join_z(rooms, trap_hall, kill_shaft, -3, -14, -2, -11, 0);
    join_z(rooms, trap_hall, lower_hall, 0, -14, 3, -11, 0);
    join_z(rooms, lower_hall, tunnel, 5, -13, 6, -12, -hurt_drop);
    // Only low in the passage's east end: the swim dives before it rises.
    join_y(rooms, tunnel, shaft, -11, 10, 11, tunnel_floor, tunnel_floor + 2048);
    join_z(rooms, pool_room, shaft, 10, -9, 11, -7, 0);
    join_x(rooms, trap_hall, pool_room, 4, -9, -9, 0, 2048);

    hall.stand = stand(trap_hall, hall, -6656, -6656, 180);
    rooms[kill_shaft].stand = stand(kill_shaft, rooms[kill_shaft], safe_cell[0] * 1024 + 512, safe_cell[1] * 1024 + 512, 0);
    lower.stand = stand(lower_hall, lower, 1536, -12800, 90);
    flooded.stand = stand(tunnel, flooded, 5632, -12800, 270);
    up.stand = stand(shaft, up, 11264, -6656, 0);
    pool.stand = stand(pool_room, pool, 6656, -8704, 90);
}

void build_danger_items(level& l, texture_set&) {
    using namespace demo;
    if (l.entities.size() != static_cast<size_t>(first_emitter_item))
        throw std::logic_error("the demo's dangers have the wrong item numbers");
    // Each emitter faces across the corridor from its wall: the first from
    // the west (facing east), the second from the east.
    add_item(l, static_cast<int16_t>(emitter_id), trap_hall, cell_at(emitter_cells[0]), 270);
    add_item(l, static_cast<int16_t>(emitter_id), trap_hall, cell_at(emitter_cells[1]), 90);
    // The blade hangs over the corridor's middle line.
    add_item(l, static_cast<int16_t>(blade_id), trap_hall, world_at(-6 * cell_size, blade_row * cell_size + 512, 0), 0);
    add_item(l, things::medipack_id, lower_hall, cell_at(medipack_cell), 0);
}

void build_danger_floor_data(level& l) {
    using namespace demo;
    constexpr uint16_t last = 0x8000, trigger = 4, pad = 1 << 8, kill = 5, full_mask = 0x1F << 9;
    std::vector<uint16_t>& fd = l.floor_data;
    auto entry = [&](int room_index, int gx, int gy, std::vector<uint16_t> words) {
        planned_sector(l, room_index, gx, gy).fd_index = static_cast<uint16_t>(fd.size());
        fd.insert(fd.end(), words.begin(), words.end());
    };
    // A pad row for each emitter, its darts' second lasting a second
    // after the player steps off.
    for (int e = 0; e < 2; ++e)
        for (int gx = -7; gx <= -6; ++gx)
            entry(trap_hall, gx, pad_rows[e],
                  {last | pad | trigger, full_mask | 1, static_cast<uint16_t>(last | (first_emitter_item + e))});
    for (int gx = -7; gx <= -6; ++gx)
        entry(trap_hall, gx, blade_row + 1, {last | trigger, full_mask, static_cast<uint16_t>(last | blade_item)});
    for (int gx = -3; gx <= -2; ++gx)
        for (int gy = -14; gy <= -11; ++gy)
            if (gx != safe_cell[0] || gy != safe_cell[1]) entry(kill_shaft, gx, gy, {last | kill});
}

}  // namespace demo_parts

namespace demo {
namespace dangers {

std::vector<std::pair<const char*, place>> named_places() {
    auto at = [](int room, double x, double y, double heading) {
        demo_parts::room_plan& p = const_cast<demo_parts::room_plan&>(demo_parts::planned()[room]);
        return demo_parts::stand(room, p, x, y, heading);
    };
    return {{"dart_pad", at(trap_hall, -6656, pad_rows[0] * 1024 + 512, 180)},
            {"before_blade", at(trap_hall, -6656, (blade_row + 2) * 1024 + 512, 180)},
            {"under_blade", at(trap_hall, -6144, blade_row * 1024 + 512, 180)},
            {"hurt_edge", at(trap_hall, -512, -12800, 270)},
            {"kill_edge", at(trap_hall, -3584, -12800, 270)},
            {"pool_edge", at(lower_hall, 4608, -12800, 270)},
            {"shaft_top", at(shaft, 11264, -6656, 180)}};
}

}  // namespace dangers
}  // namespace demo
}  // namespace lw
