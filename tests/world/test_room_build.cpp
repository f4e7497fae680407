// Rooms from written levels: placement and box, cells and their face lists,
// portals, near lists, static meshes, sprites, cell links and floor data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "level/level_light.h"
#include "support/cvar_setting.h"
#include "support/temp_workdir.h"
#include "world/room_build.h"
#include "world_fixtures.h"

namespace {

using namespace world_test;

TEST(room_build, placement_box_and_cells_of_a_small_room) {
    lw::level desc = lw::minimal_level(lw::tr1);
    desc.rooms[0].x = 2048;
    desc.rooms[0].z = 5120;
    built_world b(desc);
    ASSERT_EQ(b.w.room_count, 1u);
    room& r = b.w.rooms[0];
    // File origin (2048, 0, 5120): world (2048, 5120, 0).
    EXPECT_FLOAT_EQ(r.transform.m[12], 2048.0f);
    EXPECT_FLOAT_EQ(r.transform.m[13], 5120.0f);
    EXPECT_FLOAT_EQ(r.transform.m[14], 0.0f);
    EXPECT_EQ(r.index, 0u);
    EXPECT_EQ(r.self_ref.kind, object_room);
    EXPECT_EQ(r.self_ref.room, &r);
    EXPECT_EQ(r.frustums, nullptr);  // the renderer's, given when it takes the world
    // The outer ring of cells lies outside the box; floor 0 and ceiling 2048 up.
    EXPECT_VEC3_NEAR(r.box_min, vector3({2048 + 1024, 5120 + 1024, 0}), 1e-3);
    // With a 3 by 3 grid one inner cell is left, so the box is a single cell wide: x runs from
    // 3072 to 4096, y from 6144 to 7168.
    EXPECT_VEC3_NEAR(r.box_max, vector3({2048 + 2048, 5120 + 2048, 2048}), 1e-3);

    ASSERT_EQ(r.sectors_x, 3);
    ASSERT_EQ(r.sectors_y, 3);
    ASSERT_EQ(r.sector_count, 9u);
    // Cells are stored column by column, y running fastest: cell 5 is index_x 1, index_y 2, with
    // its centre at (3584, 7680). Cell 4, at (1, 1), is the one inner cell and is checked on its
    // own below.
    for (uint32_t i = 0; i < 9; ++i) {
        const sector& s = r.sectors[i];
        EXPECT_EQ(s.index_x, static_cast<int16_t>(i / 3));
        EXPECT_EQ(s.index_y, static_cast<int16_t>(i % 3));
        EXPECT_FLOAT_EQ(s.center_x, 2048 + (i / 3) * 1024 + 512.0f);
        EXPECT_FLOAT_EQ(s.center_y, 5120 + (i % 3) * 1024 + 512.0f);
        EXPECT_EQ(s.room, &r);
        if (i == 4) continue;
        // Outer cells are solid: floor byte -127.
        EXPECT_EQ(s.floor, sector_solid) << i;
        EXPECT_EQ(s.floor_polygon_count + s.ceiling_polygon_count + s.wall_polygon_count, 0) << i;
    }
    const sector& inner = r.sectors[4];
    EXPECT_EQ(inner.floor, 0);
    EXPECT_EQ(inner.ceiling, 2048);
    ASSERT_EQ(inner.floor_polygon_count, 1);
    ASSERT_EQ(inner.ceiling_polygon_count, 1);
    ASSERT_EQ(inner.wall_polygon_count, 4);
    EXPECT_GT(inner.floor_polygons[0]->plane.normal.z, 0.999f);
    EXPECT_LT(inner.ceiling_polygons[0]->plane.normal.z, -0.999f);
    for (const polygon* p : inner.wall_polygons) EXPECT_NEAR(p->plane.normal.z, 0.0f, 1e-6);
    // Room faces are shaded flat and hold positions relative to the origin.
    const polygon& floor = *inner.floor_polygons[0];
    // Corners are compared with 1024 and 2048, not 3072 and 4096, because the room's origin is
    // held in its transform and not in the mesh.
    for (uint32_t k = 0; k < floor.vertex_count; ++k) {
        EXPECT_VEC3_NEAR(polygon_normal(floor, k), vector3({0, 0, 1}), 1e-6);
        EXPECT_NEAR(position_of(floor, k).z, 0.0f, 1e-6);
        EXPECT_GE(position_of(floor, k).x, 1024.0f);
        EXPECT_LE(position_of(floor, k).x, 2048.0f);
    }
    // Every face points into the room: the room's centre is in front of it.
    vector3 centre = {1536, 1536, 1024};
    for (uint32_t i = 0; i < r.mesh->polygon_count; ++i)
        EXPECT_GT(plane_distance(r.mesh->polygons[i].plane, centre), 0.0f) << i;
}

// The inner cell spans 1024 to 2048 in room x. A face is listed by a cell only when it lies wholly
// in the cell's square, so the first quad, reaching 2049, is left out, while the last one, ending
// exactly on the border, is taken. The wall is on the border too but is dropped, as the cell's
// centre lies behind it.
TEST(room_build, cell_lists_take_whole_faces_and_walls_facing_the_centre) {
    lw::level desc = lw::minimal_level(lw::tr1);
    lw::room& room = desc.rooms[0];
    // A floor face one unit wider than the cell, and a wall on the cell's
    // east border that faces away from the cell.
    lw::add_room_quad(desc, room, {{1024, -100, 1024}, {2049, -100, 1024}, {2049, -100, 2048}, {1024, -100, 2048}},
                      {0, -1, 0}, 0);
    lw::add_room_quad(desc, room, {{2048, 0, 1024}, {2048, 0, 2048}, {2048, -2048, 2048}, {2048, -2048, 1024}},
                      {1, 0, 0}, 0);
    // A floor face exactly on the cell's square, higher up.
    lw::add_room_quad(desc, room, {{1024, -512, 1024}, {2048, -512, 1024}, {2048, -512, 2048}, {1024, -512, 2048}},
                      {0, -1, 0}, 0);
    built_world b(desc);
    const sector& inner = b.w.rooms[0].sectors[4];
    ASSERT_EQ(inner.floor_polygon_count, 2);
    // The lists keep face order, so the quad added last comes after the room's own floor. Its file
    // height of -512 is 512 up in the world, where z is the negated file y.
    EXPECT_NEAR(position_of(*inner.floor_polygons[1], 0).z, 512.0f, 1e-3);
    EXPECT_EQ(inner.wall_polygon_count, 4);
    for (const polygon* p : inner.wall_polygons)
        EXPECT_GT(plane_distance(p->plane, {1536, 1536, 0}), 0.0f);
}

// Every cell against every face, in face order, as the cell lists are
// defined; the builder must give exactly these lists.
TEST(room_build, cell_lists_match_the_test_of_every_face_against_every_cell) {
    lw::level desc = lw::minimal_level(lw::tr1);
    // This local name hides the world's room type, which is why the built room is declared as
    // ::room further down.
    lw::room& room = desc.rooms[0];
    room.rectangles.clear();
    room.triangles.clear();
    room.vertices.clear();
    room.num_x_sectors = 5;
    room.num_z_sectors = 4;
    room.sectors.assign(20, lw::sector{});
    for (lw::sector& s : room.sectors) s.floor = 0, s.ceiling = -8;
    room.sectors[7].floor = -127;  // solid: no lists
    // Floors, ceilings and walls of many sizes at and around the borders,
    // also reaching before the origin and past the grid.
    uint32_t seed = 12345;
    // A fixed generator gives the same faces on every run: unsigned arithmetic wraps by
    // definition, and the shift drops the low bits, which repeat soonest in a generator of this
    // kind. next(n) gives 0 to n - 1.
    auto next = [&](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
    };
    for (int i = 0; i < 800; ++i) {
        // Starts run from -1024 to 4864 in steps of 256, against a grid 5120 wide, and some are
        // nudged by up to 4 units. The steps put many corners exactly on cell borders; the nudge
        // puts others just past them.
        int16_t x = static_cast<int16_t>(256 * next(24) - 1024 + (next(3) == 0 ? next(5) : 0));
        int16_t z = static_cast<int16_t>(256 * next(20) - 1024 + (next(3) == 0 ? next(5) : 0));
        int16_t dx = static_cast<int16_t>(256 * next(5) + (next(4) == 0 ? 1 : 0));
        int16_t dz = static_cast<int16_t>(256 * next(5));
        lw::vertex16 v0{x, -100, z}, v1{static_cast<int16_t>(x + dx), -100, z};
        lw::vertex16 v2{x, -100, static_cast<int16_t>(z + dz)};
        // An untouched triangle lies flat at file y -100; the swap in case 2 reverses its corner
        // order and so turns its normal over, which gives both floors and ceilings. In case 1 the
        // third corner is moved to x + dx + 1 so that the wall keeps some width even when dx is 0.
        switch (next(3)) {
            case 1:  // a wall along x
                v1.y = -2000;
                v2 = {static_cast<int16_t>(x + dx + 1), -100, z};
                break;
            case 2: std::swap(v1, v2); break;  // facing the other way
            default: break;
        }
        lw::face3 f;
        f.vertices[0] = lw::room_vertex_at(desc, room, v0);
        f.vertices[1] = lw::room_vertex_at(desc, room, v1);
        f.vertices[2] = lw::room_vertex_at(desc, room, v2);
        room.triangles.push_back(f);
    }
    built_world b(desc);
    ::room& r = b.w.rooms[0];
    ASSERT_TRUE(r.mesh);
    size_t listed[3] = {0, 0, 0};
    for (const sector& cell : r.sectors) {
        std::vector<const polygon*> floors, ceilings, walls;
        float min[2] = {cell.index_x * 1024.0f, cell.index_y * 1024.0f};
        float max[2] = {min[0] + 1024, min[1] + 1024};
        vector3 centre = {min[0] + 512, min[1] + 512, 0};
        bool solid = cell.floor == sector_solid || cell.ceiling == sector_solid;
        // For a solid cell the loop body never runs, so its three lists are expected empty however
        // many faces lie in its square.
        for (uint32_t i = 0; i < r.mesh->polygon_count && !solid; ++i) {
            const polygon& p = r.mesh->polygons[i];
            if (!polygon_in_rect(p, min, max)) continue;
            float nz = p.plane.normal.z;
            // Normals within 0.001 of horizontal count as walls. A wall whose plane passes through
            // the cell's centre has distance 0 and is listed whichever way it faces; other walls
            // must have the centre in front.
            if (std::fabs(nz) <= 0.001f) {
                if (plane_distance(p.plane, centre) >= 0) walls.push_back(&p);
            } else {
                (nz > 0 ? floors : ceilings).push_back(&p);
            }
        }
        SCOPED_TRACE(testing::Message() << "cell " << cell.index_x << ", " << cell.index_y);
        EXPECT_EQ(std::vector<const polygon*>(cell.floor_polygons.begin(), cell.floor_polygons.end()), floors);
        EXPECT_EQ(std::vector<const polygon*>(cell.ceiling_polygons.begin(), cell.ceiling_polygons.end()), ceilings);
        EXPECT_EQ(std::vector<const polygon*>(cell.wall_polygons.begin(), cell.wall_polygons.end()), walls);
        EXPECT_EQ(cell.floor_polygon_count, static_cast<int16_t>(floors.size()));
        EXPECT_EQ(cell.ceiling_polygon_count, static_cast<int16_t>(ceilings.size()));
        EXPECT_EQ(cell.wall_polygon_count, static_cast<int16_t>(walls.size()));
        listed[0] += floors.size();
        listed[1] += ceilings.size();
        listed[2] += walls.size();
    }
    // The case set reaches every kind of list.
    for (size_t n : listed) EXPECT_GT(n, 20u);
}

TEST(room_build, room_without_faces_has_no_mesh_and_empty_cells) {
    lw::level desc = lw::minimal_level(lw::tr1);
    desc.rooms[0].rectangles.clear();
    built_world b(desc);
    const room& r = b.w.rooms[0];
    // No faces means a null mesh, not an empty one, so code that walks a room's mesh has to test
    // the pointer first. The cells are still made.
    EXPECT_EQ(r.mesh, nullptr);
    EXPECT_EQ(r.sectors[4].floor_polygon_count + r.sectors[4].ceiling_polygon_count +
                  r.sectors[4].wall_polygon_count,
              0);
}

TEST(room_build, water_rooms_are_tinted_blue_in_their_lit_colours) {
    lw::level desc = lw::minimal_level(lw::tr1);
    // The copy has the same geometry and differs only in its flags, so a difference between the
    // two first faces comes from the flag.
    desc.rooms.push_back(desc.rooms[0]);
    desc.rooms[1].flags = 1;
    built_world b(desc);
    const polygon& dry = b.w.rooms[0].mesh->polygons[0];
    const polygon& wet = b.w.rooms[1].mesh->polygons[0];
    const float tint[4] = {0.7f, 0.75f, 1.0f, 1.0f};
    // The tint goes into lit_colors only; colors keeps the untinted value. White vertices make the
    // product the tint itself, 1.0 times 0.7 for red.
    for (int c = 0; c < 4; ++c) {
        EXPECT_FLOAT_EQ(dry.lit_colors[c], 1.0f);
        EXPECT_FLOAT_EQ(wet.lit_colors[c], tint[c]);
        EXPECT_FLOAT_EQ(wet.colors[c], 1.0f);
    }
    EXPECT_EQ(b.w.rooms[1].flags, 1u);
}

// A fourth-generation room with a black room colour and no lamps is lit by
// its vertex colours alone: with r_dark_room_ambient 1 what moves in it
// takes their mean; a lamp, or a colour of its own, keeps the room's ambient.
TEST(room_build, a_room_without_ambient_and_lamps_takes_its_vertex_colours_mean) {
    const int16_t red = 31 << 10, blue = 31;  // 15-bit colours
    const struct {
        const char* setting;
        int16_t ambient1, ambient2;
        bool lamp;
        light_rgb expected;
    } cases[] = {
        {"1", 0, 0, false, {0.5f, 0.0f, 0.5f}},
        {"0", 0, 0, false, {0.0f, 0.0f, 0.0f}},
        {"1", 0, 0, true, {0.0f, 0.0f, 0.0f}},
        {"1", 0x0000, 0x0033, false, {0x33 / 255.0f, 0.0f, 0.0f}},  // red in the second word
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "r_dark_room_ambient " << c.setting << ", lamp " << c.lamp << ", ambient "
                                        << c.ambient1 << " " << c.ambient2);
        cvar_setting dark_rooms("r_dark_room_ambient", c.setting);
        lw::level desc = lw::minimal_level(lw::tr4);
        lw::room& r = desc.rooms[0];
        // Half the vertices are red and half blue, each at the full 31, so the mean is 0.5 in both
        // and 0 in green. An odd vertex count would tip the balance, hence the check that follows.
        for (size_t i = 0; i < r.vertices.size(); ++i) r.vertices[i].lighting2 = i % 2 ? red : blue;
        ASSERT_EQ(r.vertices.size() % 2, 0u);
        // In the last case the second word is 0x0033, 51 of 255 or 0.2 of red, and that is enough
        // to keep the vertex mean out.
        r.ambient_intensity1 = c.ambient1;
        r.ambient_intensity2 = c.ambient2;
        r.lights.clear();
        // The lamp is red, yet the expected ambient is black: its presence stops the mean from
        // being used, and its colour is not added to the ambient.
        if (c.lamp) {
            lw::room_light l;
            l.light_type = 1;
            l.colour[0] = 255;
            l.params[0] = 512;
            l.params[1] = 1024;
            r.lights.push_back(l);
        }
        built_world b(desc);
        const room& built = b.w.rooms[0];
        ASSERT_EQ(built.lamps.size(), c.lamp ? 1u : 0u);
        EXPECT_FLOAT_EQ(built.ambient.r, c.expected.r);
        EXPECT_FLOAT_EQ(built.ambient.g, c.expected.g);
        EXPECT_FLOAT_EQ(built.ambient.b, c.expected.b);
    }
}

TEST(room_build, portals_face_into_their_owner) {
    built_world b(lw::sample_level(lw::tr1));
    ASSERT_EQ(b.w.room_count, 3u);
    room& r0 = b.w.rooms[0];
    room& r1 = b.w.rooms[1];
    ASSERT_EQ(r0.portal_count, 1);
    ASSERT_EQ(r1.portal_count, 2);
    const portal& p = r0.portals[0];
    EXPECT_EQ(p.vertex_count, 4);
    EXPECT_EQ(p.owner, &r0);
    EXPECT_EQ(p.destination, &r1);
    const float ox = lw::sample::origin_x, oy = lw::sample::origin_z;
    // Room 1 lies on the +x side of room 0, so room 0's portal at x 4096 has its normal pointing
    // back along -x. A point at 2048 is in front of it and one at 5000 behind; the portal of room
    // 1 in the same place has the opposite normal.
    EXPECT_VEC3_NEAR(p.plane.normal, vector3({-1, 0, 0}), 1e-6);
    EXPECT_NEAR(p.center.x, ox + 4096.0f, 1e-3);
    EXPECT_GT(plane_distance(p.plane, {ox + 2048, oy + 2048, 1000}), 0.0f);
    EXPECT_LT(plane_distance(p.plane, {ox + 5000, oy + 2048, 1000}), 0.0f);
    const portal& back = r1.portals[0];
    EXPECT_EQ(back.destination, &r0);
    EXPECT_VEC3_NEAR(back.plane.normal, vector3({1, 0, 0}), 1e-6);
    EXPECT_NEAR(back.center.x, ox + 4096.0f, 1e-3);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(p.vertices[3 * k], ox + 4096.0f, 1e-3);
}

// Facings and corners are written as the file has them, with y pointing down, so a file facing of
// (0, 1, 0) is (0, 0, -1) in the world.
struct portal_case {
    const char* name;
    lw::vertex16 facing;     // file axes
    lw::vertex16 corners[4];  // file axes, relative to the room
    vector3 normal;          // world
    vector3 center;          // world, after the adjustment
};

// An odd coordinate moves one unit along the normal when the portal faces +x, +y or -z and stays
// put for -x and +z: 1025 becomes 1026, while file y 3, which is world z -3, becomes -4. The case
// at -3 matters because -3 % 2 is -1 in C++, so a test for a remainder of 1 would miss it.
TEST(room_build, portals_on_odd_coordinates_move_one_unit) {
    const portal_case cases[] = {
        {"plus_x_odd_moves", {1, 0, 0}, {{1025, 0, 1024}, {1025, 0, 2048}, {1025, -1024, 2048}, {1025, -1024, 1024}},
         {1, 0, 0}, {1026, 1536, 512}},
        {"plus_x_negative_odd_moves", {1, 0, 0}, {{-3, 0, 1024}, {-3, 0, 2048}, {-3, -1024, 2048}, {-3, -1024, 1024}},
         {1, 0, 0}, {-2, 1536, 512}},
        {"plus_x_even_stays", {1, 0, 0}, {{1026, 0, 1024}, {1026, 0, 2048}, {1026, -1024, 2048}, {1026, -1024, 1024}},
         {1, 0, 0}, {1026, 1536, 512}},
        {"minus_x_never_moves", {-1, 0, 0}, {{1025, 0, 1024}, {1025, 0, 2048}, {1025, -1024, 2048}, {1025, -1024, 1024}},
         {-1, 0, 0}, {1025, 1536, 512}},
        {"plus_y_odd_moves", {0, 0, 1}, {{1024, 0, 1025}, {2048, 0, 1025}, {2048, -1024, 1025}, {1024, -1024, 1025}},
         {0, 1, 0}, {1536, 1026, 512}},
        {"minus_z_odd_moves", {0, 1, 0}, {{1024, 3, 1024}, {2048, 3, 1024}, {2048, 3, 2048}, {1024, 3, 2048}},
         {0, 0, -1}, {1536, 1536, -4}},
        {"plus_z_never_moves", {0, -1, 0}, {{1024, -3, 1024}, {2048, -3, 1024}, {2048, -3, 2048}, {1024, -3, 2048}},
         {0, 0, 1}, {1536, 1536, 3}},
    };
    for (const portal_case& c : cases) {
        lw::level desc = lw::minimal_level(lw::tr1);
        lw::portal p;
        p.adjoining_room = 0;
        p.normal = c.facing;
        lw::vertex16 corners[4] = {c.corners[0], c.corners[1], c.corners[2], c.corners[3]};
        lw::order_corners(corners, c.facing);
        for (int k = 0; k < 4; ++k) p.vertices[k] = corners[k];
        desc.rooms[0].portals.push_back(p);
        built_world b(desc);
        const portal& out = b.w.rooms[0].portals[0];
        SCOPED_TRACE(c.name);
        EXPECT_VEC3_NEAR(out.plane.normal, c.normal, 1e-6);
        EXPECT_VEC3_NEAR(out.center, c.center, 1e-3);
        // The plane has to move along with the corners; if one were shifted without the other,
        // each corner would be 1 unit off the plane.
        for (int k = 0; k < 4; ++k) {
            vector3 v = {out.vertices[3 * k], out.vertices[3 * k + 1], out.vertices[3 * k + 2]};
            EXPECT_NEAR(plane_distance(out.plane, v), 0.0f, 1e-3) << c.name;
        }
    }
}

TEST(room_build, near_lists_of_three_rooms_in_a_row) {
    built_world b(lw::sample_level(lw::tr1));
    room* r = b.w.rooms.data();
    // Rooms reached through a room's own portals come first, then the rooms beyond them: room 2
    // lists room 1 before room 0. The order is part of what is checked.
    const std::vector<room*> expected[3] = {{&r[1], &r[2]}, {&r[0], &r[2]}, {&r[1], &r[0]}};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(r[i].near_count, expected[i].size()) << i;
        for (size_t k = 0; k < expected[i].size(); ++k) EXPECT_EQ(r[i].near_rooms[k], expected[i][k]) << i;
    }
    const float ox = lw::sample::origin_x, oy = lw::sample::origin_z;
    EXPECT_EQ(world_find_room(b.w, {ox + 5000, oy + 2048, 1000}), &r[1]);
    EXPECT_EQ(world_find_room_near(b.w, {ox + 7500, oy + 2048, 1000}, &r[0]), &r[2]);
}

TEST(room_build, placed_static_mesh) {
    lw::level desc = lw::sample_level(lw::tr1);
    lw::room_static_mesh unknown = desc.rooms[1].static_meshes[0];
    unknown.object_id = 99;  // no definition: left out
    // Put first, the unknown placement also shows that a skipped one leaves no gap: the known one
    // ends up at index 0.
    desc.rooms[1].static_meshes.insert(desc.rooms[1].static_meshes.begin(), unknown);
    built_world b(desc);
    room& r = b.w.rooms[1];
    ASSERT_EQ(r.static_count, 1u);
    static_mesh& s = r.static_meshes[0];
    EXPECT_EQ(s.object_id, 10u);
    EXPECT_EQ(s.mesh, &b.w.meshes[0]);
    // Absolute file position (6656, -256, 1536) from the sample origin; angle
    // 0x4000 is -90 degrees.
    const float ox = lw::sample::origin_x, oy = lw::sample::origin_z;
    EXPECT_VEC3_NEAR(s.position, vector3({ox + 6656, oy + 1536, 256}), 1e-3);
    EXPECT_FLOAT_EQ(s.rotation, -90.0f);
    EXPECT_NEAR(s.transform.m[0], 0.0f, 1e-6);
    EXPECT_NEAR(s.transform.m[1], -1.0f, 1e-6);
    EXPECT_FLOAT_EQ(s.transform.m[12], ox + 6656.0f);
    EXPECT_EQ(s.ref.kind, object_static_mesh);
    // The reference and the volume hold pointers into this same static_mesh, so its storage must
    // not move once they are set.
    EXPECT_EQ(s.ref.object, &s);
    EXPECT_EQ(s.ref.room, &r);
    EXPECT_EQ(s.collide, 0);  // no scripts in the test's working folder
    EXPECT_EQ(s.drawn, 0);
    EXPECT_EQ(s.volume.kind, volume_box);
    EXPECT_EQ(s.volume.matrix, &s.transform);
    EXPECT_VEC3_NEAR(s.volume.world_centre, s.position, 1e-3);
    // The cube of half size 256 placed at the position.
    for (uint16_t i = 0; i < s.volume.polygon_count; ++i)
        EXPECT_NEAR(plane_distance(s.volume.polygons[i].plane, s.position), -256.0f, 1e-2) << i;
}

// Definitions in any id order, some ids twice: a placement takes the first
// definition of its id in level order, and one without any is left out.
TEST(room_build, static_mesh_placements_take_the_first_definition_of_their_id) {
    lw::level desc = lw::sample_level(lw::tr1);
    desc.meshes.push_back(lw::cube_mesh(100, 0));
    desc.mesh_pointers.push_back(static_cast<uint32_t>(desc.meshes.size() - 1));
    // Static meshes name an entry of mesh_pointers, not of meshes, so the new cube is referred to
    // by the place of its pointer.
    const uint16_t other_mesh = static_cast<uint16_t>(desc.mesh_pointers.size() - 1);
    lw::static_mesh base = desc.static_meshes[0];
    struct {
        uint32_t id;
        uint16_t mesh;
    } definitions[] = {{40, other_mesh}, {7, 0}, {40, 0}, {3, other_mesh}, {7, other_mesh}};
    // Id 7 is defined first with mesh 0 and again with the other mesh, id 40 the other way round,
    // so taking the last definition would fail for both.
    desc.static_meshes.clear();
    for (const auto& d : definitions) {
        lw::static_mesh s = base;
        s.object_id = d.id;
        s.mesh = d.mesh;
        desc.static_meshes.push_back(s);
    }
    // Ids 5 and 41 have no definition: one falls between the defined ids 3 and 7, the other lies
    // above them all, so a search that settles for a neighbouring id fails.
    const struct {
        uint16_t id;
        bool placed;
        uint16_t mesh;
    } placements[] = {{7, true, 0}, {40, true, other_mesh}, {5, false, 0}, {3, true, other_mesh}, {41, false, 0}};
    lw::room_static_mesh placement = desc.rooms[1].static_meshes[0];
    desc.rooms[1].static_meshes.clear();
    for (const auto& p : placements) {
        placement.object_id = p.id;
        desc.rooms[1].static_meshes.push_back(placement);
    }
    built_world b(desc);
    const ::room& r = b.w.rooms[1];
    size_t next = 0;
    for (const auto& p : placements) {
        if (!p.placed) continue;
        ASSERT_LT(next, r.static_count);
        const static_mesh& s = r.static_meshes[next++];
        EXPECT_EQ(s.object_id, p.id);
        EXPECT_EQ(s.mesh, &b.w.meshes[b.level.mesh_indices[p.mesh]]) << p.id;
    }
    EXPECT_EQ(r.static_count, next);
}

TEST(room_build, room_sprites_with_good_and_bad_textures) {
    lw::level desc = lw::sample_level(lw::tr1);
    lw::room_sprite bad;
    bad.vertex = 1;
    bad.texture = 2;  // only two sprite textures
    desc.rooms[0].sprites.push_back(bad);
    built_world b(desc);
    room& r = b.w.rooms[0];
    // A texture past the list keeps its sprite with a null pointer, so the count stays 2. A bad
    // vertex, by contrast, is fatal, as a later test shows.
    ASSERT_EQ(r.sprite_count, 2u);
    EXPECT_EQ(r.sprites[0].sprite, &b.w.sprites[1]);
    EXPECT_EQ(r.sprites[1].sprite, nullptr);
    const lw::vertex16& v = desc.rooms[0].vertices[0].position;
    const lw::room& room0 = desc.rooms[0];
    // Room vertices are relative to the room in x and z only; their y is already absolute and gets
    // no offset.
    EXPECT_VEC3_NEAR(r.sprites[0].position, world_of_file(room0.x + v.x, v.y, room0.z + v.z), 1e-3);
}

TEST(room_link_sectors, cells_above_and_below) {
    lw::level desc = lw::minimal_level(lw::tr1);
    lw::room upper = desc.rooms[0];
    upper.y_bottom = -2048;
    upper.y_top = -4096;
    lw::room far = desc.rooms[0];
    far.x = 20480;
    desc.rooms.push_back(upper);
    desc.rooms.push_back(far);
    // The links are set after the copies were taken, so the other two rooms do not inherit them.
    desc.rooms[0].sectors[4].room_above = 1;
    desc.rooms[0].sectors[4].room_below = 2;  // its grid does not reach this cell
    desc.rooms[1].sectors[4].room_below = 0;
    desc.rooms[1].sectors[3].room_below = 7;  // no such room
    built_world b(desc);
    EXPECT_EQ(b.w.rooms[0].sectors[4].above, &b.w.rooms[1].sectors[4]);
    EXPECT_EQ(b.w.rooms[0].sectors[4].below, nullptr);
    EXPECT_EQ(b.w.rooms[1].sectors[4].below, &b.w.rooms[0].sectors[4]);
    EXPECT_EQ(b.w.rooms[1].sectors[3].below, nullptr);
    EXPECT_EQ(b.w.rooms[0].sectors[0].above, nullptr);
}

TEST(room_link_sectors, end_level_trigger_from_floor_data) {
    lw::level desc = lw::sample_level(lw::tr1);
    // A trigger with an object action and then an end-level action.
    uint16_t at = static_cast<uint16_t>(desc.floor_data.size());
    // 0x8004 opens a trigger, its top bit marking the last function of the cell; the next word is
    // the trigger's setup. 0x0002 is an object action with parameter 2. In 0x9C00 the top bit
    // closes the action list and bits 10 to 14 hold 7, the end-level action.
    for (uint16_t w : {0x8004, 0x0000, 0x0002, 0x9C00}) desc.floor_data.push_back(w);
    desc.floor_data.push_back(0);
    desc.rooms[2].sectors[1 * 4 + 2].fd_index = at;
    built_world b(desc);
    ASSERT_EQ(b.w.floor_data_size, desc.floor_data.size());
    EXPECT_EQ(b.w.floor_data[at], 0x8004);
    EXPECT_EQ(b.w.rooms[2].sectors[1 * 4 + 2].end_level_trigger, 1);
    // The decoded triggers stay with their cells.
    const sector& ending = b.w.rooms[2].sectors[1 * 4 + 2];
    ASSERT_EQ(ending.trigger_count, 1);
    // Triggers and actions lie in lists shared by the whole world; a cell keeps only a first index
    // and a count, and so does a trigger for its actions.
    const world_trigger& t = b.w.triggers[ending.first_trigger];
    EXPECT_EQ(t.type, trigger_plain);
    ASSERT_EQ(t.action_count, 2);
    EXPECT_EQ(b.w.trigger_actions[t.first_action].action, action_item);
    EXPECT_EQ(b.w.trigger_actions[t.first_action].parameter, 2);
    EXPECT_EQ(b.w.trigger_actions[t.first_action + 1].action, action_end_level);
    EXPECT_EQ(b.w.floor_data_errors, 0u);
    // The sample's own trigger has an object action only.
    EXPECT_EQ(b.w.rooms[1].sectors[2 * 4 + 1].fd_index, 3);
    EXPECT_EQ(b.w.rooms[1].sectors[2 * 4 + 1].end_level_trigger, 0);
    for (const room& r : b.w.rooms)
        for (const sector& s : r.sectors)
            if (&s != &b.w.rooms[2].sectors[1 * 4 + 2]) {
                EXPECT_EQ(s.end_level_trigger, 0);
            }
}

TEST(room_build, bad_level_indices_are_fatal) {
    // Each case breaks one index of a good level, mostly by one past the end, since 0 to 2 are the
    // valid rooms when there are 3. The negative vertex must be reported as -1, so it may not be
    // turned into a large unsigned number before the check. Lambdas without captures convert to
    // the plain function pointer.
    struct {
        const char* name;
        void (*spoil)(lw::level&);
        const char* message;
    } cases[] = {
        {"portal_to_a_missing_room", [](lw::level& l) { l.rooms[0].portals[0].adjoining_room = 3; },
         "array[] out of bounds (list rooms, index 3 of 3)"},
        {"sprite_on_a_missing_vertex",
         [](lw::level& l) { l.rooms[0].sprites[0].vertex = static_cast<int16_t>(l.rooms[0].vertices.size()); },
         "array[] out of bounds (list rooms[].vertices, index 24 of 24)"},
        {"sprite_on_a_negative_vertex", [](lw::level& l) { l.rooms[0].sprites[0].vertex = -1; },
         "array[] out of bounds (list rooms[].vertices, index -1 of 24)"},
        {"static_mesh_entry_past_the_mesh_list", [](lw::level& l) { l.static_meshes[0].mesh = 6; },
         "array[] out of bounds (list mesh_indices, index 6 of 6)"},
    };
    for (const auto& c : cases) {
        lw::level desc = lw::sample_level(lw::tr1);
        c.spoil(desc);
        built_world b;
        EXPECT_EQ(b.build(desc), c.message) << c.name;
    }
}

// The collide script is asked from the working folder's "scripts".
TEST(room_build, static_mesh_collide_flag_from_the_script) {
    temp_workdir dir("world_rooms");
    ASSERT_TRUE(std::filesystem::create_directory("scripts"));
    // The stream is a temporary and closes at the end of this statement, so the script is complete
    // on disk before the level is built.
    std::ofstream("scripts/collide_flags.lua")
        << "function GetStaticMeshCollideFlag(version, id) return 0x10000 + version * 100 + id end\n";
    built_world b(lw::sample_level(lw::tr2));
    // Kept to 16 bits: 0x10000 + 3 * 100 + 10.
    EXPECT_EQ(b.w.rooms[1].static_meshes[0].collide, 310);
}

}  // namespace

// A cell with the solid floor byte blocks unless it holds a wall portal,
// which makes it part of the room it names.
TEST(room_link_sectors, solid_cells_are_those_without_a_portal) {
    lw::level desc = lw::sample_level(lw::tr1);
    desc.rooms[0].sectors[4].floor = -127;  // an inner cell
    // A border cell, solid by its floor, with a wall portal into room 1.
    const uint16_t at = static_cast<uint16_t>(desc.floor_data.size());
    // 0x8001 is a wall portal entry and the last of its list; the word after it names room 1.
    for (uint16_t w : {0x8001, 0x0001}) desc.floor_data.push_back(w);
    desc.rooms[0].sectors[1].floor = -127;
    desc.rooms[0].sectors[1].fd_index = at;
    built_world b(desc);
    int solid = 0, portal_cells = 0;
    for (const room& r : b.w.rooms)
        for (const sector& s : r.sectors) {
            SCOPED_TRACE(testing::Message() << "room " << r.index << " cell " << s.index_x << ", " << s.index_y);
            // A portal cell keeps sector_solid as its floor, so the floor alone does not tell
            // whether a cell blocks; portal_room has to be looked at too.
            EXPECT_EQ(sector_is_solid(s), s.floor == sector_solid && s.portal_room < 0);
            solid += sector_is_solid(s);
            portal_cells += s.floor == sector_solid && s.portal_room >= 0;
        }
    // Both counts must be above zero, or the comparison in the loop could pass without ever
    // meeting one of the two kinds.
    EXPECT_GT(solid, 0);
    EXPECT_GT(portal_cells, 0) << "the sample's rooms are joined through border cells";
    EXPECT_TRUE(sector_is_solid(b.w.rooms[0].sectors[4]));
    EXPECT_FALSE(sector_is_solid(b.w.rooms[0].sectors[1]));
}
