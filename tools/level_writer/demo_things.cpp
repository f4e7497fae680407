// The demo's things, north of the shrine: a corridor to a hall of blocks,
// one of which opens the hall's door once it is pushed onto its trigger
// plate (the others stand where a wall, a step and a second block refuse
// them), a key and a gem on the floor; beyond the door a room whose keyhole
// opens the next door and whose niche takes the gem; then a hall with a collapsing floor over a pit, a medipack
// beyond it (taking it finds a secret, as the slab landing does), a bridge over a second pit and the end of the level.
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

// A thing of one still mesh: what `shape` makes, in the box lo..hi.
model_builder still_thing(uint32_t id, void (*shape)(mesh_maker& m), vec3 lo, vec3 hi) {
    return {id, [=](level& l, texture_set& t) {
                mesh_maker m(l, t);
                shape(m);
                add_still_model(l, id, m.finish(), lo, hi);
            }};
}

void block_mesh(mesh_maker& m) { m.box({-512, -512, 0}, {512, 512, 1024}, crate_side, crate_top); }

void bridge_mesh(mesh_maker& m) { m.box({-512, -512, -40}, {512, 512, 0}, door_planks, door_planks); }

// The medipack, the key and the gem, on the floor and as the inventory
// shows them. The first generation's levels draw pickups on the floor as
// sprites; the demo's have models, which the engine takes as well.
void medipack_mesh(mesh_maker& m) {
    m.box({-150, -100, 0}, {150, 100, 120}, banner, trim);
    m.box({-30, -101, 30}, {30, 101, 90}, gold, gold);
}

void key_mesh(mesh_maker& m) {
    m.box({-20, -140, 0}, {20, 60, 30}, gold, gold);
    m.box({-60, 60, 0}, {60, 160, 30}, gold, gold);
    m.box({20, -140, 0}, {70, -110, 30}, gold, gold);
}

void gem_mesh(mesh_maker& m) { m.prism(0, 0, 0, 160, 90, 90, 20, 20, 6, gold, lantern_glow); }

// A niche on the east wall of its cell, empty, and with the gem set in it.
void niche_mesh(mesh_maker& m) { m.box({470, -200, 800}, {512, 200, 1200}, trim, trim); }

void niche_done_mesh(mesh_maker& m) {
    niche_mesh(m);
    m.prism(440, 0, 920, 1080, 60, 60, 15, 15, 6, gold, lantern_glow);
}

// A plate on the north wall of its cell at hand height. The level's last
// model: its one animation has one key frame.
void keyhole_mesh(mesh_maker& m) {
    m.box({-160, 470, 860}, {160, 512, 1180}, metal, metal);
    m.box({-30, 455, 960}, {30, 470, 1080}, trim, trim);
}

}  // namespace

std::vector<model_builder> thing_model_builders() {
    const uint32_t medipack = static_cast<uint32_t>(medipack_id), key = static_cast<uint32_t>(key_id),
                   gem = static_cast<uint32_t>(puzzle_id);
    return {{collapsing_floor_id, build_collapsing_floor},
            still_thing(block_id, block_mesh, {-512, -512, 0}, {512, 512, 1024}),
            still_thing(bridge_id, bridge_mesh, {-512, -512, -40}, {512, 512, 0}),
            still_thing(medipack, medipack_mesh, {-150, -100, 0}, {150, 100, 120}),
            still_thing(medipack_look_id, medipack_mesh, {-150, -100, 0}, {150, 100, 120}),
            still_thing(key, key_mesh, {-60, -140, 0}, {70, 160, 30}),
            still_thing(key_look_id, key_mesh, {-60, -140, 0}, {70, 160, 30}),
            still_thing(gem, gem_mesh, {-90, -90, 0}, {90, 90, 160}),
            still_thing(puzzle_look_id, gem_mesh, {-90, -90, 0}, {90, 90, 160}),
            still_thing(puzzle_hole_id, niche_mesh, {470, -200, 800}, {512, 200, 1200}),
            still_thing(puzzle_done_id, niche_done_mesh, {380, -200, 800}, {512, 200, 1200}),
            still_thing(keyhole_id, keyhole_mesh, {-160, 455, 860}, {160, 512, 1180})};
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
    constexpr uint16_t key_type = 3 << 8, pickup_type = 4 << 8, heavy_type = 5 << 8, end_level = 7 << 10,
                       secret = 10 << 10;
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
    // Taking the medipack finds the level's first secret, the fallen slab
    // landing in its pit the second.
    entry(far_hall, medipack_cell[0], medipack_cell[1],
          {last | pickup_type | trigger, full_mask, item(medipack_item), static_cast<uint16_t>(last | secret)});
    entry(far_hall, collapse_cell[0], collapse_cell[1],
          {last | heavy_type | trigger, full_mask, static_cast<uint16_t>(last | secret | 1)});
    entry(key_room, puzzle_hole_cell[0], puzzle_hole_cell[1],
          {last | key_type | trigger, full_mask, static_cast<uint16_t>(last | item(puzzle_hole_item))});
    // The doorways lead through their wall portals.
    entry(block_hall, door_gx, 25, {last | portal, static_cast<uint16_t>(key_room)});
    entry(key_room, door_gx, 24, {last | portal, static_cast<uint16_t>(block_hall)});
    entry(key_room, door_gx, 27, {last | portal, static_cast<uint16_t>(far_hall)});
    entry(far_hall, door_gx, 26, {last | portal, static_cast<uint16_t>(key_room)});
}

void open_thing_doors(level& l) {
    constexpr uint16_t full_mask = 0x1F << 9;
    for (int index : {demo::things::block_door_item, demo::things::key_door_item})
        l.entities.at(static_cast<size_t>(index)).flags |= full_mask;
}

}  // namespace demo_parts
}  // namespace lw
