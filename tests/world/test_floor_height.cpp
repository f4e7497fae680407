// The floor and ceiling query on written levels: slanted cells of every
// tilt with their heights at the corners and the centre, a cell over a
// water room below (the floor is the water's bottom, the surface marked),
// the way up from there, solid cells; on the real LEVEL1.PHD the query
// against the level's own floor and ceiling faces, and the places the moves
// are tried at.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/test_levels.h"
#include "world/floor_height.h"
#include "world_fixtures.h"

namespace {

using namespace world_test;

// Room 0: inner cells (1..5, 1..2) of 1024, floor at world -512 and
// ceiling at 1536 unless a case says otherwise. Room 1 lies under it, a
// water room with its floor at -3072 and its ceiling at room 0's floor.
constexpr int16_t floor_byte = 2;     // file y 512: world -512
constexpr int16_t ceiling_byte = -6;  // file y -1536: world 1536

struct slant_case {
    const char* what;
    int ix, iy;
    uint8_t function;  // 2 floor, 3 ceiling
    int8_t tilt_x, tilt_y;
    // Heights at (-x, -y), (+x, -y), (-x, +y), (+x, +y) and the centre.
    float corners[4];
    float centre;
};

const slant_case slant_cases[] = {
    {"flat floor", 1, 1, 2, 0, 0, {-512, -512, -512, -512}, -512},
    {"floor rising 2 clicks towards +x", 2, 1, 2, 2, 0, {-1024, -512, -1024, -512}, -768},
    {"floor rising 3 clicks towards -x", 3, 1, 2, -3, 0, {-512, -1280, -512, -1280}, -896},
    {"floor rising 1 click towards +y", 4, 1, 2, 0, 1, {-768, -768, -512, -512}, -640},
    {"floor tilted 2 and 2, as a real cave's", 5, 1, 2, 2, 2, {-1536, -1024, -1024, -512}, -1024},
    {"ceiling rising 2 clicks towards +x", 1, 2, 3, 2, 0, {1536, 2048, 1536, 2048}, 1792},
    {"ceiling rising 2 clicks towards -y", 2, 2, 3, 0, 2, {2048, 2048, 1536, 1536}, 1792},
    {"ceiling rising 1 click towards -x and +y", 3, 2, 3, -1, -1, {1792, 1536, 2048, 1792}, 1792},
};

constexpr int below_ix = 4, below_iy = 2;  // room 0's cell over room 1
constexpr int solid_ix = 5, solid_iy = 2;

size_t cell_index(const lw::room& r, int ix, int iz) { return static_cast<size_t>(ix) * r.num_z_sectors + iz; }

lw::level slanted_level() {
    lw::level l = lw::minimal_level(lw::tr1);
    l.rooms.clear();
    lw::box_room_spec top;
    top.num_x = 7;
    top.num_z = 4;
    top.floor_y = 512;
    top.ceiling_y = -1536;
    l.rooms.push_back(lw::box_room(l, top));
    lw::box_room_spec bottom = top;
    bottom.floor_y = 3072;
    bottom.ceiling_y = 512;
    l.rooms.push_back(lw::box_room(l, bottom));
    l.rooms[1].flags = 1;  // water

    l.floor_data = {0};  // index 0 means no floor data
    lw::room& r = l.rooms[0];
    for (const slant_case& c : slant_cases) {
        lw::sector& s = r.sectors[cell_index(r, c.ix, c.iy)];
        s.fd_index = static_cast<uint16_t>(l.floor_data.size());
        l.floor_data.push_back(static_cast<uint16_t>(0x8000 | c.function));
        l.floor_data.push_back(static_cast<uint16_t>(static_cast<uint8_t>(c.tilt_x) | (static_cast<uint8_t>(c.tilt_y) << 8)));
    }
    r.sectors[cell_index(r, below_ix, below_iy)].room_below = 1;
    l.rooms[1].sectors[cell_index(l.rooms[1], below_ix, below_iy)].room_above = 0;
    // The water's bottom there tilts 1 click towards +x.
    lw::sector& bottom_cell = l.rooms[1].sectors[cell_index(l.rooms[1], below_ix, below_iy)];
    bottom_cell.fd_index = static_cast<uint16_t>(l.floor_data.size());
    l.floor_data.push_back(0x8002);
    l.floor_data.push_back(1);
    lw::sector& solid = r.sectors[cell_index(r, solid_ix, solid_iy)];
    solid.floor = solid.ceiling = -127;
    return l;
}

// World (x, y) at fractions (fx, fy) of room 0's cell (ix, iy).
float at_x(int ix, float fx) { return 1024.0f * ix + 1024.0f * fx; }
float at_y(int iy, float fy) { return 1024.0f * iy + 1024.0f * fy; }

class floor_height_test : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(b_.build(slanted_level()), ""); }
    floor_ceiling at(int room, int ix, int iy, float fx, float fy) {
        return floor_ceiling_at(b_.w, b_.w.rooms[room], at_x(ix, fx), at_y(iy, fy));
    }
    built_world b_;
};

TEST_F(floor_height_test, slanted_cells_at_their_corners_and_centres) {
    ASSERT_EQ(floor_byte * -256, -512);
    ASSERT_EQ(ceiling_byte * -256, 1536);
    const float corner_f[4][2] = {{0.001f, 0.001f}, {0.999f, 0.001f}, {0.001f, 0.999f}, {0.999f, 0.999f}};
    for (const slant_case& c : slant_cases) {
        SCOPED_TRACE(c.what);
        for (int k = 0; k < 5; ++k) {
            const float fx = k < 4 ? corner_f[k][0] : 0.5f;
            const float fy = k < 4 ? corner_f[k][1] : 0.5f;
            const floor_ceiling h = at(0, c.ix, c.iy, fx, fy);
            ASSERT_TRUE(h.open);
            const float want = k < 4 ? c.corners[k] : c.centre;
            EXPECT_NEAR(c.function == 2 ? h.floor : h.ceiling, want, 1.5f) << "point " << k;
            EXPECT_NEAR(c.function == 2 ? h.ceiling : h.floor, c.function == 2 ? 1536.0f : -512.0f, 1e-3f);
            EXPECT_EQ(h.floor_room, &b_.w.rooms[0]);
        }
        if (c.function == 2) {
            const floor_ceiling h = at(0, c.ix, c.iy, 0.5f, 0.5f);
            EXPECT_EQ(h.floor_tilt_x, c.tilt_x);
            EXPECT_EQ(h.floor_tilt_y, c.tilt_y);
        }
    }
}

TEST_F(floor_height_test, over_a_room_below_the_floor_is_its_bottom_and_the_water_surface_is_marked) {
    const floor_ceiling h = at(0, below_ix, below_iy, 0.25f, 0.5f);
    ASSERT_TRUE(h.open);
    EXPECT_EQ(h.floor_room, &b_.w.rooms[1]);
    EXPECT_NEAR(h.floor, -3072.0f - 0.75f * 256.0f, 1e-2f);  // the bottom's own slant
    EXPECT_EQ(h.floor_tilt_x, 1);
    EXPECT_TRUE(h.water_below);
    EXPECT_FLOAT_EQ(h.water_below_surface, -512.0f);
    EXPECT_FALSE(h.water_above);
    EXPECT_FLOAT_EQ(h.ceiling, 1536.0f);

    // From the water up: the dry room's ceiling, through the surface.
    const floor_ceiling up = at(1, below_ix, below_iy, 0.25f, 0.5f);
    EXPECT_EQ(up.ceiling_room, &b_.w.rooms[0]);
    EXPECT_FLOAT_EQ(up.ceiling, 1536.0f);
    EXPECT_TRUE(up.water_above);
    EXPECT_FLOAT_EQ(up.water_above_surface, -512.0f);
    EXPECT_FALSE(up.water_below);

    // Beside it the water room's own ceiling holds.
    EXPECT_FLOAT_EQ(at(1, below_ix - 1, below_iy, 0.5f, 0.5f).ceiling, -512.0f);
}

TEST_F(floor_height_test, solid_cells_walls_and_points_outside_are_not_open) {
    EXPECT_FALSE(at(0, solid_ix, solid_iy, 0.5f, 0.5f).open);
    EXPECT_FALSE(at(0, 0, 1, 0.5f, 0.5f).open);  // the wall ring
    EXPECT_FALSE(floor_ceiling_at(b_.w, b_.w.rooms[0], -5000.0f, 0.0f).open);
}

// The height of a face's plane at (x, y) of its room's mesh.
float face_z(const polygon& p, const room& r, float x, float y) {
    const vector3 n = p.plane.normal;
    const float lx = x - r.transform.m[12], ly = y - r.transform.m[13];
    return -(n.x * lx + n.y * ly + p.plane.d) / n.z + r.transform.m[14];
}

bool on_a_face(const std::vector<polygon*>& faces, const room& r, float x, float y, float z) {
    for (const polygon* p : faces)
        if (std::fabs(face_z(*p, r, x, y) - z) < 2.0f) return true;
    return false;
}

TEST(floor_height_real, the_query_lies_on_the_real_levels_slanted_faces_and_at_the_moves_places) {
    std::string why_not, path;
    for (const std::string& f : test_level_files(&why_not))
        if (f.size() >= 10 && f.compare(f.size() - 10, 10, "LEVEL1.PHD") == 0) path = f;
    if (path.empty()) GTEST_SKIP() << "LEVEL1.PHD is not among the test levels (ENGINE_TEST_LEVELS)";
    built_world b(path, detect_level_version(path.c_str()));

    // Every slanted cell with faces of its own: the heights near its four
    // corners lie on one of them.
    int floors = 0, ceilings = 0;
    for (room& r : b.w.rooms)
        for (sector& s : r.sectors) {
            if (s.floor == sector_solid) continue;
            const bool floor = (s.floor_tilt_x || s.floor_tilt_y) && !s.below && !s.floor_polygons.empty();
            const bool ceiling = (s.ceiling_tilt_x || s.ceiling_tilt_y) && !s.above && !s.ceiling_polygons.empty();
            floors += floor;
            ceilings += ceiling;
            for (float fx : {-400.0f, 400.0f})
                for (float fy : {-400.0f, 400.0f}) {
                    const float x = s.center_x + fx, y = s.center_y + fy;
                    const floor_ceiling h = floor_ceiling_at(b.w, r, x, y);
                    ASSERT_TRUE(h.open);
                    if (floor) EXPECT_TRUE(on_a_face(s.floor_polygons, r, x, y, h.floor))
                        << "room " << r.index << " cell " << s.index_x << "," << s.index_y << " floor " << h.floor;
                    if (ceiling) EXPECT_TRUE(on_a_face(s.ceiling_polygons, r, x, y, h.ceiling))
                        << "room " << r.index << " cell " << s.index_x << "," << s.index_y << " ceiling " << h.ceiling;
                }
        }
    EXPECT_GT(floors, 500);
    EXPECT_GT(ceilings, 500);

    // Room 4's 3-click climb: the slanted foot (2 and 2 clicks) lies 2304
    // down at the wall, the top beyond at -1536.
    room& r4 = b.w.rooms[4];
    EXPECT_FLOAT_EQ(floor_ceiling_at(b.w, r4, 79360, 34304).floor, -2560.0f);
    EXPECT_NEAR(floor_ceiling_at(b.w, r4, 79360, 34815).floor, -2304.0f, 1.0f);
    EXPECT_NEAR(floor_ceiling_at(b.w, r4, 79360, 34816).floor, -1536.0f, 1.0f);
    // Room 8's slope, 3 clicks up towards +y.
    const floor_ceiling slope = floor_ceiling_at(b.w, b.w.rooms[8], 60928, 64000);
    EXPECT_EQ(slope.floor_tilt_x, 0);
    EXPECT_EQ(slope.floor_tilt_y, 3);
    // Room 30's gap: two cells whose floor is room 24's, far below.
    room& r30 = b.w.rooms[30];
    EXPECT_FLOAT_EQ(floor_ceiling_at(b.w, r30, 41472, 62976).floor, -4352.0f);
    for (float x : {42496.0f, 43520.0f}) {
        const floor_ceiling gap = floor_ceiling_at(b.w, r30, x, 62976);
        EXPECT_EQ(gap.floor_room, &b.w.rooms[24]);
        EXPECT_LT(gap.floor, -6000.0f);
    }
    EXPECT_FLOAT_EQ(floor_ceiling_at(b.w, r30, 44544, 62976).floor, -4352.0f);
}

}  // namespace
