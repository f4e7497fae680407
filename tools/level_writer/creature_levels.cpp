/*
 * Builds the creature test level by passing one level through small steps: room, boxes, trigger,
 * models, entities. add_boxes skips the pillars that add_room has marked, so the room must come
 * first. The trigger names the creatures by item number, which ties it to the order in which
 * creature_level adds the entities. The models are single cubes whose poses differ only in height,
 * fed into the shared animation plans.
 */
#include "level_writer/creature_levels.h"

#include <vector>

#include "level_writer/box_builders.h"
#include "level_writer/creature_plans.h"
#include "level_writer/demo_model_plan.h"
#include "level_writer/level_builders.h"
#include "level_writer/room_cells.h"

namespace lw {
namespace {

using namespace creature_sample;
using demo_parts::pose;
using demo_parts::vec3;

constexpr uint16_t wall_texture = 1, pillar_texture = 4;

sector& cell_at(room& r, int ix, int iz) { return r.sectors.at(static_cast<size_t>(ix) * r.num_z_sectors + iz); }

void add_room(level& l) {
    box_room_spec s;
    s.num_x = cells_x + 2;
    s.num_z = cells_z + 2;
    s.floor_y = 0;
    s.ceiling_y = -static_cast<int32_t>(ceiling_z);
    l.rooms.push_back(box_room(l, s));
    room& r = l.rooms.back();
    for (int iz = 1; iz <= wall_last_z; ++iz) {
        set_cell_floor(l, r, wall_x, iz, s.ceiling_y, pillar_texture);
        // A floor of -127 marks a solid cell, and add_boxes tests for exactly this value. Cells
        // (6, 7) and (6, 8) are not touched and form the way round.
        cell_at(r, wall_x, iz).floor = cell_at(r, wall_x, iz).ceiling = -127;
    }
}

// A box per open cell, joined to its open neighbours.
void add_boxes(level& l) {
    room& r = l.rooms[0];
    const bool cells = !is_tr1(l.game_version);
    std::vector<int> box_of(static_cast<size_t>(r.num_x_sectors) * r.num_z_sectors, -1);
    for (int ix = 1; ix <= cells_x; ++ix)
        for (int iz = 1; iz <= cells_z; ++iz) {
            sector& s = cell_at(r, ix, iz);
            if (s.floor == -127) continue;
            box b;
            b.x_min = cells ? ix : ix * 1024;
            b.x_max = cells ? ix + 1 : ix * 1024 + 1023;
            b.z_first = cells ? iz : iz * 1024;
            b.z_second = cells ? iz + 1 : iz * 1024 + 1023;
            b.floor = static_cast<int16_t>(s.floor * 256);
            const uint16_t index = static_cast<uint16_t>(l.boxes.size());
            box_of[static_cast<size_t>(ix) * r.num_z_sectors + iz] = index;
            s.box_index = l.game_version >= tr3 ? static_cast<uint16_t>(index << 4) : index;
            l.boxes.push_back(b);
        }
    std::vector<std::vector<uint16_t>> neighbours(l.boxes.size());
    for (int ix = 1; ix <= cells_x; ++ix)
        for (int iz = 1; iz <= cells_z; ++iz) {
            const int b = box_of[static_cast<size_t>(ix) * r.num_z_sectors + iz];
            if (b < 0) continue;
            // No bounds check is needed: the inner cells start at 1 and the room has a border cell
            // on every side, whose entries in box_of stay -1.
            const int around[4][2] = {{ix - 1, iz}, {ix + 1, iz}, {ix, iz - 1}, {ix, iz + 1}};
            for (const auto& a : around) {
                const int other = box_of[static_cast<size_t>(a[0]) * r.num_z_sectors + a[1]];
                if (other >= 0) neighbours[static_cast<size_t>(b)].push_back(static_cast<uint16_t>(other));
            }
        }
    join_boxes(l, neighbours);
    // Four ground steps, then the flying one. Floors are 16-bit, so two of them differ by at most
    // 65535, and 1 << 20 never parts joined boxes.
    number_zones(l, {256, 512, 768, 1024, 1 << 20});
}

void add_trigger(level& l) {
    // Replaces all the floor data. Word 0 stays 0 and the trigger starts at word 1, hence the
    // fd_index below: the trigger itself, the full mask, item 1, then item 2 with 0x8000 to close
    // the list.
    l.floor_data = {0, 0x8004, 0x1F << 9, static_cast<uint16_t>(runner_item),
                    static_cast<uint16_t>(0x8000 | flyer_item)};
    cell_at(l.rooms[0], trigger_cell[0], trigger_cell[1]).fd_index = 1;
}

void add_mesh_model(level& l, uint32_t id, int16_t half, uint16_t texture, const std::vector<demo_parts::animation_plan>& plans,
                    vec3 lo, vec3 hi) {
    l.meshes.push_back(cube_mesh(half, texture));
    l.mesh_pointers.push_back(static_cast<uint32_t>(l.meshes.size() - 1));
    demo_parts::add_model(l, id, 1, static_cast<uint16_t>(l.mesh_pointers.size() - 1), l.mesh_trees.size(), plans,
                          lo, hi);
}

// One bone: a cube lifted onto the floor, lower when it lies.
creature_pose lifted(double standing, double lying, int lying_animation) {
    // The heights are captured by value because the function outlives this call. The time is
    // ignored, so each animation holds one still pose.
    return [=](int animation, double) {
        pose p;
        p.root = {0, 0, animation == lying_animation ? lying : standing};
        p.angles = {{0, 0, 0}};
        return p;
    };
}

void add_models(level& l) {
    demo_parts::animation_plan stand;
    stand.at = [](double) {
        pose p;
        p.root = {0, 0, 360};
        p.angles = {{0, 0, 0}};
        return p;
    };
    add_mesh_model(l, 0, 128, 10, {stand}, {-128, -128, 0}, {128, 128, 720});
    // Standing at 160, a cube of half-size 160 spans 0 to 320, as the bounds say; in death its
    // root drops to 100.
    add_mesh_model(l, runner_id, 160, 11, runner_plans(lifted(160, 100, runner::death)), {-160, -160, 0},
                   {160, 160, 320});
    add_mesh_model(l, flyer_id, 64, 12, flyer_plans(lifted(0, 64, flyer::death)), {-64, -64, -64}, {64, 64, 64});
}

void add_entity(level& l, int32_t id, const int (&cell)[2], float z, uint16_t angle) {
    entity e;
    e.object_id = static_cast<int16_t>(id);
    e.room = 0;
    // World y points down, so the height is negated: the flyer in cell (3, 6) at 2816 is placed at
    // (3584, -2816, 6656).
    e.position = {static_cast<int32_t>(cell_centre(cell[0])), -static_cast<int32_t>(z),
                  static_cast<int32_t>(cell_centre(cell[1]))};
    e.angle = angle;
    e.intensity1 = e.intensity2 = 0x1000;
    l.entities.push_back(e);
}

}  // namespace

level creature_level(int32_t game_version) {
    level l;
    l.game_version = game_version;
    add_colour_page(l);
    add_room(l);
    add_boxes(l);
    add_trigger(l);
    add_models(l);
    // The order of these calls gives the item numbers 0, 1 and 2 that creature_sample lists and
    // the trigger uses.
    add_entity(l, 0, player_cell, 0, 0);
    add_entity(l, static_cast<int32_t>(runner_id), runner_cell, 0, 0);
    add_entity(l, static_cast<int32_t>(flyer_id), flyer_cell, flyer_z, 0);
    return l;
}

}  // namespace lw
