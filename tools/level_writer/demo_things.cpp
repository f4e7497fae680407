// The demo's things, north of the shrine: a corridor to a hall of blocks,
// one of which opens the hall's door once it is pushed onto its trigger
// plate (the others stand where a wall, a step and a second block refuse
// them), a key and a gem on the floor; beyond the door a room whose keyhole
// opens the next door and whose niche takes the gem; then a hall with a collapsing floor over a pit, a medipack
// beyond it, a bridge over a second pit and the end of the level.
#include <cmath>
#include <stdexcept>
#include <vector>

#include "level_writer/demo_level.h"
#include "level_writer/demo_model_plan.h"
#include "level_writer/demo_parts.h"
#include "level_writer/demo_room_plan.h"

namespace lw {
namespace demo_parts {
namespace {

using namespace demo::things;

// The centre of plan cell (gx, gy) at a height above the ground.
vec3 cell_at(int gx, int gy, double height = 0) {
    return world_at(gx * cell_size + cell_size / 2, gy * cell_size + cell_size / 2, height);
}

// A model of one mesh with one still animation.
void add_still_model(level& l, uint32_t id, uint16_t mesh, vec3 lo, vec3 hi) {
    animation_plan still;
    still.at = [](double) {
        pose p;
        p.angles = {vec3{}};
        return p;
    };
    add_model(l, id, 1, mesh, l.mesh_trees.size(), {still}, lo, hi);
}

// A slab flush with the floor: it rests (state 0), shakes (1), falls (2)
// and lies where it landed (3), as the first generation's do; the fall's
// way down is the game's.
void build_collapsing_floor(level& l, texture_set& t) {
    mesh_maker m(l, t);
    m.box({-512, -512, -48}, {512, 512, 0}, wall_dark, floor_dark);
    const uint16_t slab = m.finish();
    auto tilted = [](double x, double y) {
        pose p;
        p.angles = {vec3{x, y, 0}};
        return p;
    };
    animation_plan rest, shake, fall, landed;
    rest.at = [=](double) { return tilted(0, 0); };
    rest.changes = {{1, {{1, 0, 0, 0}}}};
    shake.frames = 30;
    shake.state_id = 1;
    shake.next = 2;
    shake.at = [=](double t) { return tilted(1.5 * std::sin(40 * t), 1.5 * std::cos(33 * t)); };
    fall.state_id = 2;
    fall.at = [=](double) { return tilted(2, -1); };
    fall.changes = {{3, {{3, 0, 0, 0}}}};
    landed.state_id = 3;
    landed.at = [=](double) { return tilted(3, -2); };
    add_model(l, collapsing_floor_id, 1, slab, l.mesh_trees.size(), {rest, shake, fall, landed}, {-512, -512, -48},
              {512, 512, 0});
}

void build_block(level& l, texture_set& t) {
    mesh_maker m(l, t);
    m.box({-512, -512, 0}, {512, 512, 1024}, crate_side, crate_top);
    add_still_model(l, block_id, m.finish(), {-512, -512, 0}, {512, 512, 1024});
}

void build_bridge(level& l, texture_set& t) {
    mesh_maker m(l, t);
    m.box({-512, -512, -40}, {512, 512, 0}, door_planks, door_planks);
    add_still_model(l, bridge_id, m.finish(), {-512, -512, -40}, {512, 512, 0});
}

// The medipack and the key, on the floor and as the inventory shows them.
// The first generation's levels draw pickups on the floor as sprites; the
// demo's have models, which the engine takes as well.
void medipack_mesh(mesh_maker& m) {
    m.box({-150, -100, 0}, {150, 100, 120}, banner, trim);
    m.box({-30, -101, 30}, {30, 101, 90}, gold, gold);
}

void key_mesh(mesh_maker& m) {
    m.box({-20, -140, 0}, {20, 60, 30}, gold, gold);
    m.box({-60, 60, 0}, {60, 160, 30}, gold, gold);
    m.box({20, -140, 0}, {70, -110, 30}, gold, gold);
}

void build_medipack(level& l, texture_set& t) {
    mesh_maker m(l, t);
    medipack_mesh(m);
    add_still_model(l, static_cast<uint32_t>(medipack_id), m.finish(), {-150, -100, 0}, {150, 100, 120});
}

void build_medipack_look(level& l, texture_set& t) {
    mesh_maker m(l, t);
    medipack_mesh(m);
    add_still_model(l, medipack_look_id, m.finish(), {-150, -100, 0}, {150, 100, 120});
}

void build_key(level& l, texture_set& t) {
    mesh_maker m(l, t);
    key_mesh(m);
    add_still_model(l, static_cast<uint32_t>(key_id), m.finish(), {-60, -140, 0}, {70, 160, 30});
}

void build_key_look(level& l, texture_set& t) {
    mesh_maker m(l, t);
    key_mesh(m);
    add_still_model(l, key_look_id, m.finish(), {-60, -140, 0}, {70, 160, 30});
}

// A gem, on the floor and in the inventory.
void puzzle_mesh(mesh_maker& m) {
    m.prism(0, 0, 0, 160, 90, 90, 20, 20, 6, gold, lantern_glow);
}

void build_puzzle(level& l, texture_set& t) {
    mesh_maker m(l, t);
    puzzle_mesh(m);
    add_still_model(l, static_cast<uint32_t>(puzzle_id), m.finish(), {-90, -90, 0}, {90, 90, 160});
}

void build_puzzle_look(level& l, texture_set& t) {
    mesh_maker m(l, t);
    puzzle_mesh(m);
    add_still_model(l, puzzle_look_id, m.finish(), {-90, -90, 0}, {90, 90, 160});
}

// A niche on the east wall of its cell, empty, and with the gem set in it.
void puzzle_hole_mesh(mesh_maker& m, bool done) {
    m.box({470, -200, 800}, {512, 200, 1200}, trim, trim);
    if (done) m.prism(440, 0, 920, 1080, 60, 60, 15, 15, 6, gold, lantern_glow);
}

void build_puzzle_hole(level& l, texture_set& t) {
    mesh_maker m(l, t);
    puzzle_hole_mesh(m, false);
    add_still_model(l, puzzle_hole_id, m.finish(), {470, -200, 800}, {512, 200, 1200});
}

void build_puzzle_done(level& l, texture_set& t) {
    mesh_maker m(l, t);
    puzzle_hole_mesh(m, true);
    add_still_model(l, puzzle_done_id, m.finish(), {380, -200, 800}, {512, 200, 1200});
}

// A plate on the north wall of its cell at hand height. The level's last
// model: its one animation has one key frame.
void build_keyhole(level& l, texture_set& t) {
    mesh_maker m(l, t);
    m.box({-160, 470, 860}, {160, 512, 1180}, metal, metal);
    m.box({-30, 455, 960}, {30, 470, 1080}, trim, trim);
    add_still_model(l, keyhole_id, m.finish(), {-160, 455, 860}, {160, 512, 1180});
}

}  // namespace

std::vector<model_builder> thing_model_builders() {
    return {{collapsing_floor_id, build_collapsing_floor}, {block_id, build_block},
            {bridge_id, build_bridge},                     {static_cast<uint32_t>(medipack_id), build_medipack},
            {medipack_look_id, build_medipack_look},       {static_cast<uint32_t>(key_id), build_key},
            {key_look_id, build_key_look},                 {keyhole_id, build_keyhole},
            {static_cast<uint32_t>(puzzle_id), build_puzzle}, {puzzle_look_id, build_puzzle_look},
            {puzzle_hole_id, build_puzzle_hole},           {puzzle_done_id, build_puzzle_done}};
}

void plan_thing_rooms(std::vector<room_plan>& rooms) {
    using namespace demo;
    rooms[things_corridor] = make_room(2, 18, 2, 2, 0, 2560, floor_dark, wall_dark, wall_dark, 0x1A00);
    rooms[block_hall] = make_room(-3, 20, 12, 5, 0, 3072, floor_lit, wall_lit, ceiling_planks, 0x1000);
    rooms[key_room] = make_room(-1, 25, 5, 2, 0, 2560, mosaic, wall_lit, ceiling_planks, 0x1000);
    rooms[far_hall] = make_room(-6, 27, 15, 3, 0, 3072, paving, wall_lit, ceiling_planks, 0x1000);

    // A step of one click in the way of block B.
    each_cell(rooms[block_hall], 5, 22, 5, 22, [](cell_plan& k, int, int) { set_floor(k, 256); });
    // The collapsing floor's pit, with a step out of it; the bridge's pit,
    // across the hall, with a step out at its north end.
    room_plan& far = rooms[far_hall];
    each_cell(far, -3, 28, -3, 28, [](cell_plan& k, int, int) {
        set_floor(k, pit_floor);
        k.floor_tile = floor_dark;
    });
    each_cell(far, -3, 29, -3, 29, [](cell_plan& k, int, int) { set_floor(k, pit_floor / 2); });
    each_cell(far, 4, 27, 4, 28, [](cell_plan& k, int, int) {
        set_floor(k, pit_floor);
        k.floor_tile = floor_dark;
    });
    each_cell(far, 4, 29, 4, 29, [](cell_plan& k, int, int) { set_floor(k, pit_floor / 2); });

    join_y(rooms, shrine, things_corridor, 18, 2, 3, 0, 2048);
    join_y(rooms, things_corridor, block_hall, 20, 2, 3, 0, 2048);
    join_y(rooms, block_hall, key_room, 25, door_gx, door_gx, 0, 2048);
    join_y(rooms, key_room, far_hall, 27, door_gx, door_gx, 0, 2048);

    rooms[things_corridor].stand = stand(things_corridor, rooms[things_corridor], 3072, 18944, 0);
    rooms[block_hall].stand = stand(block_hall, rooms[block_hall], 2560, 20992, 0);
    rooms[key_room].stand = stand(key_room, rooms[key_room], 2560, 26112, 0);
    far.stand = stand(far_hall, far, 1536, 28160, 0);
}

void build_thing_items(level& l, texture_set& t) {
    using namespace demo;
    if (l.entities.size() != static_cast<size_t>(first_block_item))
        throw std::logic_error("the demo's things have the wrong item numbers");
    for (auto [gx, gy] : block_cells) add_item(l, block_id, block_hall, cell_at(gx, gy), 0);
    add_item(l, vault_door_id, block_hall, cell_at(door_gx, 24), 90);
    add_item(l, key_id, block_hall, cell_at(key_cell[0], key_cell[1]), 0);
    add_item(l, keyhole_id, key_room, cell_at(keyhole_cell[0], keyhole_cell[1]), 0);
    add_item(l, vault_door_id, key_room, cell_at(door_gx, 26), 90);
    add_item(l, collapsing_floor_id, far_hall, cell_at(collapse_cell[0], collapse_cell[1]), 0);
    add_item(l, medipack_id, far_hall, cell_at(medipack_cell[0], medipack_cell[1]), 0);
    add_item(l, bridge_id, far_hall, cell_at(bridge_cell[0], bridge_cell[1]), 0);
    add_item(l, static_cast<int16_t>(puzzle_id), block_hall, cell_at(puzzle_cell[0], puzzle_cell[1]), 0);
    add_item(l, puzzle_hole_id, key_room, cell_at(puzzle_hole_cell[0], puzzle_hole_cell[1]), 0);
}

void build_thing_floor_data(level& l) {
    using namespace demo;
    constexpr uint16_t last = 0x8000, portal = 1, trigger = 4, full_mask = 0x1F << 9;
    constexpr uint16_t key_type = 3 << 8, heavy_type = 5 << 8, end_level = 7 << 10;
    std::vector<uint16_t>& fd = l.floor_data;
    auto entry = [&](int room_index, int gx, int gy, std::vector<uint16_t> words) {
        planned_sector(l, room_index, gx, gy).fd_index = static_cast<uint16_t>(fd.size());
        fd.insert(fd.end(), words.begin(), words.end());
    };
    auto item = [](int index) { return static_cast<uint16_t>(index); };
    entry(block_hall, plate_cell[0], plate_cell[1],
          {last | heavy_type | trigger, full_mask, static_cast<uint16_t>(last | item(block_door_item))});
    entry(key_room, keyhole_cell[0], keyhole_cell[1],
          {last | key_type | trigger, full_mask, item(keyhole_item), static_cast<uint16_t>(last | item(key_door_item))});
    entry(far_hall, end_cell[0], end_cell[1], {last | trigger, full_mask, static_cast<uint16_t>(last | end_level)});
    entry(key_room, puzzle_hole_cell[0], puzzle_hole_cell[1],
          {last | key_type | trigger, full_mask, static_cast<uint16_t>(last | item(puzzle_hole_item))});
    // The doorways lead through their wall portals.
    entry(block_hall, door_gx, 25, {last | portal, static_cast<uint16_t>(key_room)});
    entry(key_room, door_gx, 24, {last | portal, static_cast<uint16_t>(block_hall)});
    entry(key_room, door_gx, 27, {last | portal, static_cast<uint16_t>(far_hall)});
    entry(far_hall, door_gx, 26, {last | portal, static_cast<uint16_t>(key_room)});
}

}  // namespace demo_parts
}  // namespace lw
