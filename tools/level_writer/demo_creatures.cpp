// The demo's den, north of the climbing yard: a hall of pillars with a pit,
// a runner asleep at its far end and a flyer hanging from its ceiling, both
// with the first generation's wolf's and bat's states (creature_plans.h),
// woken by a pad inside the doorway from the yard. Every open cell of the
// den is a box of its own, joined to the cells beside it and zoned as the
// real levels are, so that the runner finds its way round the pillars and
// the pit, and the flyer over it. Also the player's pistols: the arms model
// (object 1) with its four animations and the hands and holstered thighs
// it gives the figure, and the muzzle flash (object 166).
#include <cmath>
#include <stdexcept>
#include <vector>

#include "level_writer/box_builders.h"
#include "level_writer/creature_plans.h"
#include "level_writer/demo_level.h"
#include "level_writer/demo_model_plan.h"
#include "level_writer/demo_parts.h"
#include "level_writer/demo_room_plan.h"

namespace lw {
namespace demo_parts {
namespace {

using namespace demo::den;

constexpr double pi = 3.14159265358979;

vec3 cell_middle(int gx, int gy, double height = 0) {
    return world_at(gx * cell_size + cell_size / 2, gy * cell_size + cell_size / 2, height);
}

// --- the runner: a body, a head, a tail and four legs ---------------------

enum runner_bone : int { body, head, tail, front_left, front_right, back_left, back_right, runner_bones };
const double runner_height = 260;  // the body above the feet, standing

void build_runner_meshes(level& l, texture_set& t, uint16_t& first) {
    mesh_maker m(l, t);
    m.box({-110, -300, -110}, {110, 300, 110}, hair, hair);
    first = m.finish();
    m.box({-80, 0, -60}, {80, 180, 90}, hair, hair, face);
    m.box({-40, 180, -50}, {40, 280, 20}, hair, boots);
    m.finish();
    m.box({-25, -240, -25}, {25, 0, 25}, hair, hair);
    m.finish();
    for (int leg = 0; leg < 4; ++leg) {
        m.box({-32, -32, -170}, {32, 32, 0}, hair, boots);
        m.finish();
    }
}

void build_runner_tree(level& l) {
    const struct {
        vec3 offset;
        uint32_t flags;
    } tree[runner_bones - 1] = {
        {{0, 300, 60}, 2},     // head, from the body (saved)
        {{0, -300, 60}, 3},    // tail: back to the body, saved again
        {{-80, 240, -90}, 3},  // the legs, each from the body
        {{80, 240, -90}, 3},
        {{-80, -240, -90}, 3},
        {{80, -240, -90}, 1},
    };
    for (const auto& b : tree) {
        mesh_tree r;
        r.flags = b.flags;
        r.offset = file_position(b.offset);
        l.mesh_trees.push_back(r);
    }
}

pose runner_pose(double root_z, double swing, double head_x, double tail_x) {
    pose p;
    p.root = {0, 0, root_z};
    p.angles.assign(runner_bones, vec3{});
    p.angles[head].x = head_x;
    p.angles[tail].x = tail_x;
    p.angles[front_left].x = p.angles[back_right].x = swing;
    p.angles[front_right].x = p.angles[back_left].x = -swing;
    return p;
}

pose runner_at(int animation, double t) {
    using namespace runner;
    switch (animation) {
    case sleep: {
        pose p = runner_pose(110, 0, -15 + 3 * std::sin(2 * pi * t), -20);
        p.angles[front_left].x = p.angles[front_right].x = 80;
        p.angles[back_left].x = p.angles[back_right].x = -80;
        return p;
    }
    case run: return runner_pose(runner_height + 20 * std::sin(4 * pi * t), 40 * std::sin(2 * pi * t), 5, 20);
    case leap: {
        pose p = runner_pose(runner_height + 160 * std::sin(pi * t), 0, 10, 30);
        p.angles[body].x = 15 - 30 * t;
        p.angles[front_left].x = p.angles[front_right].x = -55;
        p.angles[back_left].x = p.angles[back_right].x = 55;
        return p;
    }
    case stalk: return runner_pose(runner_height - 40, 15 * std::sin(2 * pi * t), -20, -10);
    case crouch: {
        pose p = runner_pose(runner_height - 70, 0, -10, 0);
        p.angles[back_left].x = p.angles[back_right].x = 35;
        return p;
    }
    case bite: {
        const double lunge = std::sin(pi * t);
        pose p = runner_pose(runner_height - 70 + 30 * lunge, 0, -10 - 25 * lunge, 10);
        p.root.y = 80 * lunge;
        return p;
    }
    case death: {
        pose p = runner_pose(runner_height - (runner_height - 110) * t, 20 * t, -30 * t, 0);
        p.angles[body].y = 90 * t;  // over onto its side
        return p;
    }
    default: return runner_pose(runner_height, 0, 0, 10);
    }
}

void build_runner(level& l, texture_set& t) {
    uint16_t first = 0;
    build_runner_meshes(l, t, first);
    const size_t tree = l.mesh_trees.size();
    build_runner_tree(l);
    add_model(l, demo::runner_id, runner_bones, first, tree, runner_plans(runner_at), {-150, -350, 0},
              {150, 580, 420});
}

// --- the flyer: a body and two wings ----------------------------------------

enum flyer_bone : int { flyer_body, right_wing, left_wing, flyer_bones };

void build_flyer(level& l, texture_set& t) {
    mesh_maker m(l, t);
    m.box({-40, -60, -35}, {40, 60, 35}, boots, boots, face);
    const uint16_t first = m.finish();
    m.box({0, -45, -6}, {230, 45, 6}, shorts, shorts);
    m.finish();
    m.box({-230, -45, -6}, {0, 45, 6}, shorts, shorts);
    m.finish();
    const size_t tree = l.mesh_trees.size();
    for (const auto& b : {std::make_pair(vec3{40, 0, 0}, 2u), std::make_pair(vec3{-40, 0, 0}, 1u)}) {
        mesh_tree r;
        r.flags = b.second;
        r.offset = file_position(b.first);
        l.mesh_trees.push_back(r);
    }
    auto wings = [](double lift, double body_x, double spin) {
        pose p;
        p.angles.assign(flyer_bones, vec3{});
        p.angles[flyer_body] = {body_x, 0, spin};
        p.angles[right_wing].y = -lift;
        p.angles[left_wing].y = lift;
        return p;
    };
    const creature_pose at = [wings](int animation, double t) {
        using namespace flyer;
        switch (animation) {
        case drop: return wings(-80 * (1 - t) + 30 * t, 180 * (1 - t), 0);  // hanging head down, then opening
        case fly: return wings(45 * std::sin(2 * pi * t), 0, 0);
        case bite: return wings(60 * std::sin(4 * pi * t), -25, 0);
        case fall: return wings(-70, 30, 360 * t);
        default: {
            pose p = wings(5, 0, 0);
            p.root.z = 35;
            return p;
        }
        }
    };
    add_model(l, demo::flyer_id, flyer_bones, first, tree, flyer_plans(at), {-230, -60, -40}, {230, 60, 40});
}

// --- the pistols --------------------------------------------------------------

enum figure_bone : int {
    hips, l_thigh, l_shin, l_foot, r_thigh, r_shin, r_foot, torso,
    r_upper, r_fore, r_hand, l_upper, l_fore, l_hand, figure_head, figure_bones
};

// The arms model's meshes: the thighs wearing the holsters with the guns
// and the hands holding them (the guns point down the hand, along -z, their
// muzzles lowest) as the figure's own shapes; the other bones' meshes are
// never drawn (only the thighs and hands are taken) and stay small.
void build_arms_meshes(level& l, texture_set& t, uint16_t& first) {
    mesh_maker m(l, t);
    for (int b = 0; b < figure_bones; ++b) {
        const double side = b == l_thigh || b == l_hand ? -1 : 1;
        if (b == l_thigh || b == r_thigh) {
            m.prism(0, 0, 10, -160, 46, 48, 34, 36, 8, skin, skin);
            m.box({side * 44 - 14, -22, -110}, {side * 44 + 14, 22, -20}, trim, trim);  // the holster
            m.box({side * 44 - 10, -12, -30}, {side * 44 + 10, 12, 10}, metal, metal);   // the gun's grip in it
        } else if (b == l_hand || b == r_hand) {
            m.box({-16, -26, -65}, {16, 26, 0}, skin, skin);
            m.box({-9, -14, -150}, {9, 14, -45}, metal, metal);  // the barrel
            m.box({-8, 14, -75}, {8, 40, -50}, metal, metal);    // the grip in the palm
        } else {
            m.box({-1, -1, -1}, {1, 1, 1}, skin, skin);
        }
        const uint16_t index = m.finish();
        if (b == 0) first = index;
    }
}

pose arms_pose(double upper_x, double spread, double fore_x) {
    pose p;
    p.root = {0, 0, 375};
    p.angles.assign(figure_bones, vec3{});
    p.angles[r_upper] = {upper_x, -spread, 0};
    p.angles[l_upper] = {upper_x, spread, 0};
    p.angles[r_fore].x = p.angles[l_fore].x = fore_x;
    return p;
}

pose blend_poses(const pose& a, const pose& b, double t) {
    pose p = a;
    for (size_t k = 0; k < p.angles.size(); ++k) p.angles[k] = a.angles[k] + (b.angles[k] - a.angles[k]) * t;
    return p;
}

void build_arms(level& l, texture_set& t) {
    uint16_t first = 0;
    build_arms_meshes(l, t, first);
    // The figure's bone tree is the player's, the model built first.
    const size_t tree = l.moveables.at(0).mesh_tree_offset / 4;
    const pose rest = arms_pose(2, 7, 10), ready = arms_pose(40, 4, 35), aimed = arms_pose(90, 4, 0),
               holster = arms_pose(-12, 16, 25);
    animation_plan aim, reach, up, recoil;
    aim.frames = 5;
    aim.at = [=](double s) { return blend_poses(ready, aimed, s); };
    reach.frames = 8;
    reach.at = [=](double s) { return blend_poses(rest, holster, s); };
    up.frames = 11;
    up.at = [=](double s) { return blend_poses(holster, ready, s); };
    recoil.frames = 9;
    recoil.at = [=](double s) {
        pose p = aimed;
        const double kick = std::sin(pi * s);
        p.angles[r_upper].x += 12 * kick;
        p.angles[l_upper].x += 12 * kick;
        p.angles[r_fore].x = p.angles[l_fore].x = -20 * kick;
        return p;
    };
    for (animation_plan* a : {&aim, &reach, &up, &recoil}) a->rate = 1;
    add_model(l, demo::arms_id, figure_bones, first, tree, {aim, reach, up, recoil}, {-256, -256, 0}, {256, 256, 720});
}

void build_flash(level& l, texture_set& t) {
    mesh_maker m(l, t);
    m.box({-35, -70, -35}, {35, 70, 35}, lantern_glow, lantern_glow);
    m.box({-60, -20, -10}, {60, 20, 10}, lantern_glow, lantern_glow);
    animation_plan still;
    still.at = [](double) {
        pose p;
        p.angles = {vec3{}};
        return p;
    };
    add_model(l, demo::flash_id, 1, m.finish(), l.mesh_trees.size(), {still}, {-60, -70, -35}, {60, 70, 35});
}

// The den's cells: its box of each open cell, -1 for none.
std::vector<int> den_boxes(level& l) {
    const room_plan& p = planned().at(demo::creature_den);
    std::vector<int> box_of(static_cast<size_t>(p.w * p.h), -1);
    for (int gy = p.gy0; gy < p.gy0 + p.h; ++gy)
        for (int gx = p.gx0; gx < p.gx0 + p.w; ++gx) {
            const cell_plan& k = p.cells[static_cast<size_t>((gy - p.gy0) * p.w + (gx - p.gx0))];
            if (!k.open) continue;
            box b;
            b.z_first = static_cast<int32_t>(gy * cell_size + demo::plan_y);
            b.z_second = b.z_first + static_cast<int32_t>(cell_size) - 1;
            b.x_min = static_cast<int32_t>(gx * cell_size);
            b.x_max = b.x_min + static_cast<int32_t>(cell_size) - 1;
            b.floor = static_cast<int16_t>(-(demo::ground + k.corner[0]));
            const int index = static_cast<int>(l.boxes.size());
            box_of[static_cast<size_t>((gy - p.gy0) * p.w + (gx - p.gx0))] = index;
            planned_sector(l, demo::creature_den, gx, gy).box_index = static_cast<uint16_t>(index);
            l.boxes.push_back(b);
        }
    return box_of;
}

}  // namespace

std::vector<model_builder> creature_model_builders() {
    return {{demo::arms_id, build_arms},
            {demo::runner_id, build_runner},
            {demo::flyer_id, build_flyer},
            {demo::flash_id, build_flash}};
}

void plan_den(std::vector<room_plan>& rooms) {
    using namespace demo;
    room_plan& d = rooms[creature_den] =
        make_room(first_cell_x, first_cell_y, cells_x, cells_y, 0, ceiling, paving, wall_dark, rock, 0x1300);
    for (auto [gx, gy] : pillar_cells) each_cell(d, gx, gy, gx, gy, [](cell_plan& k, int, int) { k.open = false; });
    each_cell(d, pit_cells[0][0], pit_cells[0][1], pit_cells[1][0], pit_cells[1][1], [](cell_plan& k, int, int) {
        set_floor(k, pit_floor);
        k.floor_tile = rock;
    });
    join_y(rooms, climbing_yard, creature_den, first_cell_y, doorway_x[0], doorway_x[1], 0, 2048);
    d.stand = stand(creature_den, d, 12.5 * cell_size, 9.5 * cell_size, 0);
}

void build_den_items(level& l) {
    if (l.entities.size() != static_cast<size_t>(runner_item))
        throw std::logic_error("the demo's den has the wrong item numbers");
    add_item(l, static_cast<int16_t>(demo::runner_id), demo::creature_den, cell_middle(runner_cell[0], runner_cell[1]),
             180);
    add_item(l, static_cast<int16_t>(demo::flyer_id), demo::creature_den,
             cell_middle(flyer_cell[0], flyer_cell[1], ceiling - 256), 180);
}

void build_den_floor_data(level& l) {
    constexpr uint16_t last = 0x8000, trigger = 4, pad_type = 1 << 8, full_mask = 0x1F << 9;
    std::vector<uint16_t>& fd = l.floor_data;
    const uint16_t at = static_cast<uint16_t>(fd.size());
    for (uint16_t w : {static_cast<uint16_t>(last | pad_type | trigger), full_mask, static_cast<uint16_t>(runner_item),
                       static_cast<uint16_t>(last | flyer_item)})
        fd.push_back(w);
    for (int gx = doorway_x[0]; gx <= doorway_x[1]; ++gx) planned_sector(l, demo::creature_den, gx, pad_y).fd_index = at;
}

void build_den_boxes(level& l) {
    const room_plan& p = planned().at(demo::creature_den);
    const std::vector<int> box_of = den_boxes(l);
    std::vector<std::vector<uint16_t>> neighbours(l.boxes.size());
    auto at = [&](int gx, int gy) {
        if (gx < p.gx0 || gy < p.gy0 || gx >= p.gx0 + p.w || gy >= p.gy0 + p.h) return -1;
        return box_of[static_cast<size_t>((gy - p.gy0) * p.w + (gx - p.gx0))];
    };
    for (int gy = p.gy0; gy < p.gy0 + p.h; ++gy)
        for (int gx = p.gx0; gx < p.gx0 + p.w; ++gx) {
            const int b = at(gx, gy);
            if (b < 0) continue;
            const int around[4] = {at(gx - 1, gy), at(gx + 1, gy), at(gx, gy - 1), at(gx, gy + 1)};
            for (int other : around)
                if (other >= 0) neighbours[static_cast<size_t>(b)].push_back(static_cast<uint16_t>(other));
        }
    // The doorway's cells join the yard's box, which spans the whole yard.
    for (int gx = doorway_x[0]; gx <= doorway_x[1]; ++gx) {
        const int b = at(gx, first_cell_y);
        neighbours[static_cast<size_t>(b)].push_back(static_cast<uint16_t>(demo::climbing_yard));
        neighbours[static_cast<size_t>(demo::climbing_yard)].push_back(static_cast<uint16_t>(b));
    }
    join_boxes(l, neighbours);
    number_zones(l, {256, 512, 768, 1024, 1 << 20});
}

}  // namespace demo_parts
}  // namespace lw
