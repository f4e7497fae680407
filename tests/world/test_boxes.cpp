// The boxes in the world: each generation's boxes become half-open world
// rectangles at their floor heights with their neighbours, zones and flags,
// every cell knows its box, a point finds the box under it, the way into a
// neighbour crosses where the two meet; damaged overlaps give bounded
// neighbour runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "level_writer/box_builders.h"
#include "support/test_levels.h"
#include "world/boxes.h"
#include "world_fixtures.h"

using world_test::built_world;

namespace {

const std::array<int32_t, 5> real_steps = {256, 512, 768, 1024, 1 << 30};

// The world position of grid cell (column, row) of box_grid_level, at
// height z.
vector3 cell_point(int column, int row, float z = 0.0f) {
    return {(column + 1) * 1024.0f + 512.0f, (row + 1) * 1024.0f + 512.0f, z};
}

std::vector<uint32_t> neighbours_of(const world& w, uint32_t box) {
    const world_box& b = w.boxes[box];
    return std::vector<uint32_t>(w.overlaps.begin() + b.first_overlap,
                                 w.overlaps.begin() + b.first_overlap + b.overlap_count);
}

world_box rectangle(int32_t x_min, int32_t x_max, int32_t y_min, int32_t y_max, int32_t floor = 0) {
    world_box b;
    b.x_min = x_min;
    b.x_max = x_max;
    b.y_min = y_min;
    b.y_max = y_max;
    b.floor = floor;
    return b;
}

}  // namespace

TEST(Boxes, EveryGenerationCarriesItsBoxesIntoTheWorld) {
    const std::vector<std::string> rows = {
        ".#",
        ".1",
    };
    for (int32_t code : {lw::tr1, lw::tr2, lw::tr3, lw::tr4, lw::tr5}) {
        SCOPED_TRACE(code);
        lw::level d = lw::box_grid_level(code, rows, real_steps);
        d.boxes[2].overlap_index = static_cast<int16_t>(static_cast<uint16_t>(d.boxes[2].overlap_index) | 0xC000);
        d.boxes[1].zones[zone_fly] = 7;
        d.boxes[1].flipped_zones[zone_fly] = 8;
        built_world b(d);
        const world& w = b.w;

        ASSERT_EQ(w.boxes.size(), 3u);
        // Cell (0, 0), (0, 1) and (1, 1), each one cell wide.
        const int32_t corners[3][2] = {{1024, 1024}, {1024, 2048}, {2048, 2048}};
        for (uint32_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(w.boxes[i].x_min, corners[i][0]);
            EXPECT_EQ(w.boxes[i].x_max, corners[i][0] + 1024);
            EXPECT_EQ(w.boxes[i].y_min, corners[i][1]);
            EXPECT_EQ(w.boxes[i].y_max, corners[i][1] + 1024);
        }
        EXPECT_EQ(w.boxes[0].floor, 0);
        EXPECT_EQ(w.boxes[2].floor, 256);

        EXPECT_EQ(neighbours_of(w, 0), (std::vector<uint32_t>{1}));
        EXPECT_EQ(neighbours_of(w, 1), (std::vector<uint32_t>{2, 0}));
        EXPECT_EQ(neighbours_of(w, 2), (std::vector<uint32_t>{1}));
        EXPECT_EQ(w.boxes[2].blockable, 1);
        EXPECT_EQ(w.boxes[2].blocked, 1);
        EXPECT_EQ(w.boxes[1].blocked, 0);

        // Ground 1 joins the 256 step, so every box has one zone.
        EXPECT_EQ(w.boxes[2].zones[zone_ground1], w.boxes[0].zones[zone_ground1]);
        EXPECT_EQ(world_box_zone(w, 1, zone_fly), 7);
        EXPECT_EQ(w.boxes[1].flipped_zones[zone_fly], 8);
        const bool later = code != lw::tr1;
        EXPECT_EQ(world_has_zone_kind(w, zone_ground3), later);
        EXPECT_EQ(world_has_zone_kind(w, zone_ground4), later);
        EXPECT_TRUE(world_has_zone_kind(w, zone_ground2));
        EXPECT_TRUE(world_has_zone_kind(w, zone_fly));
        EXPECT_EQ(w.boxes[0].zones[zone_ground4], later ? 1 : 0);

        // Each cell names its box, the wall none; a point finds the box under it.
        world& ww = b.w;
        room& r = ww.rooms[0];
        EXPECT_EQ(room_find_sector(r, cell_point(0, 0))->box, 0);
        EXPECT_EQ(room_find_sector(r, cell_point(1, 0))->box, box_none);
        EXPECT_EQ(room_find_sector(r, {512, 512, 0})->box, box_none);  // the outer ring
        EXPECT_EQ(world_box_at(ww, cell_point(0, 1), nullptr), 1);
        EXPECT_EQ(world_box_at(ww, cell_point(1, 1, 300.0f), &r), 2);
        EXPECT_EQ(world_box_at(ww, {-5000, 0, 0}, nullptr), box_none);
    }
}

TEST(Boxes, CellsOfTheThirdGenerationOnKeepTheBoxAboveTheirMaterial) {
    struct cell_case {
        uint16_t value;
        int32_t code;
        int32_t box;
    };
    const cell_case cases[] = {
        {5, lw::tr1, 5},         {0xFFFF, lw::tr1, box_none}, {5, lw::tr2, 5},
        {40, lw::tr2, box_none},  // past the boxes
        {0x0056, lw::tr3, 5},    {0x0056, lw::tr4, 5},       {0x0056, lw::tr5, 5},
        {0x7FF6, lw::tr4, box_none},  {0xFFFF, lw::tr4, box_none}, {0x8056, lw::tr4, 5},
    };
    for (const cell_case& c : cases)
        EXPECT_EQ(cell_box_index(c.value, c.code, 10), c.box) << c.value << " in " << c.code;
}

// Overlaps made in code: a first index past the list, entries naming no box,
// a run without its end mark and one longer than any real box has.
TEST(Boxes, DamagedOverlapsGiveBoundedRuns) {
    tr_level level;
    level.game_version = lw::tr1;
    array_resize(level.boxes, 4);
    array_resize(level.overlaps, 600);
    for (uint32_t i = 0; i < 600; ++i) level.overlaps[i] = static_cast<uint16_t>(i % 3);
    level.overlaps[1] = 0x8000 | 9;  // ends box 0's run, naming no box
    level.boxes[0].overlap_index = 0;
    level.boxes[1].overlap_index = 0x3FFF;  // none
    level.boxes[2].overlap_index = 2;       // no end mark before 600
    level.boxes[3].overlap_index = 598;     // runs off the end
    world w;
    world_init(w);
    boxes_build(w, level);
    EXPECT_EQ(w.boxes[0].overlap_count, 2);
    EXPECT_EQ(w.overlaps[w.boxes[0].first_overlap + 1], 9);
    EXPECT_EQ(w.boxes[1].overlap_count, 0);
    EXPECT_EQ(w.boxes[2].overlap_count, 256);
    EXPECT_EQ(w.boxes[3].first_overlap, 598u);
    EXPECT_EQ(w.boxes[3].overlap_count, 2);
    world_release(w);
    release_level(level);
}

TEST(Boxes, TheNearestPointStaysInsideTheBox) {
    world_box b;
    b.x_min = 1024;
    b.x_max = 3072;
    b.y_min = 0;
    b.y_max = 200;
    b.floor = -512;
    struct point_case {
        vector3 from;
        vector3 nearest;
    };
    const point_case cases[] = {
        {{2000, 100, 7}, {2000, 100, -512}},   // inside: the point itself
        {{0, 100, 0}, {1024 + 100, 100, -512}},  // west; the margin is half the box's 200 along y
        {{9000, -50, 0}, {3072 - 100, 100, -512}},
        {{1500, 5000, 0}, {1500, 100, -512}},
    };
    for (const point_case& c : cases) {
        vector3 p = box_nearest_point(b, c.from, 100.0f);
        EXPECT_FLOAT_EQ(p.x, c.nearest.x);
        EXPECT_FLOAT_EQ(p.y, c.nearest.y);
        EXPECT_FLOAT_EQ(p.z, c.nearest.z);
    }
}

TEST(Boxes, APointLiesOverABoxsHalfOpenRectangle) {
    const world_box b = rectangle(0, 1024, -2048, 0);
    EXPECT_TRUE(box_holds(b, {0, -2048, 0}));
    EXPECT_TRUE(box_holds(b, {1023.5f, -1, 9999}));  // whatever the height
    EXPECT_FALSE(box_holds(b, {1024, -1024, 0}));
    EXPECT_FALSE(box_holds(b, {512, 0, 0}));
    EXPECT_FALSE(box_holds(b, {-1, -1024, 0}));
}

// The way into the next box crosses where the two boxes meet: into their
// common part, or over the border where they touch, a margin in; boxes
// apart give the next box's nearest point.
TEST(Boxes, TheStepPointLiesWhereTheBoxesMeet) {
    const world_box from = rectangle(0, 4096, 0, 2048, -256);
    struct step_case {
        const char* what;
        world_box to;
        vector3 p;
        vector3 aim;
    };
    const step_case cases[] = {
        {"overlapping: the common part's nearest point", rectangle(3072, 8192, -1024, 1024), {1000, 1800, 0}, {3072 + 100, 1024 - 100, 0}},
        {"inside the common part: the point itself", rectangle(3072, 8192, -1024, 1024), {3500, 500, 0}, {3500, 500, 0}},
        {"touching east: over the border", rectangle(4096, 8192, 1024, 1536), {1000, 100, 0}, {4096 + 100, 1024 + 100, 0}},
        {"touching west", rectangle(-2048, 0, -4096, 4096), {1000, 100, 0}, {-100, 100, 0}},
        {"touching at a corner", rectangle(4096, 5120, 2048, 3072), {1000, 100, 0}, {4096 + 100, 2048 + 100, 0}},
        {"a narrow common part: its middle", rectangle(4096, 5120, 1000, 1050), {1000, 100, 0}, {4096 + 100, 1025, 0}},
        {"a narrow box beyond: its middle", rectangle(4096, 4146, 0, 2048), {1000, 100, 0}, {4121, 100, 0}},
        {"apart: the nearest point", rectangle(5120, 6144, 0, 2048), {1000, 500, 0}, {5120 + 100, 500, 0}},
    };
    for (const step_case& c : cases) {
        SCOPED_TRACE(c.what);
        const vector3 aim = box_step_point(from, c.to, c.p, 100.0f);
        EXPECT_FLOAT_EQ(aim.x, c.aim.x);
        EXPECT_FLOAT_EQ(aim.y, c.aim.y);
        EXPECT_FLOAT_EQ(aim.z, static_cast<float>(c.to.floor));
    }
}

// The first generation's level: its counts, a few boxes as the file holds
// them (the last unit inclusive), neighbours that all name boxes and name
// each other back, and zones that keep together the boxes joined by steps
// of 256 (ground 1) and 512 (ground 2), with one fly zone.
TEST(Boxes, TheRealFirstGenerationLevel) {
    REQUIRE_TEST_LEVEL(path, "LEVEL1.PHD");
    built_world b(path, 0);
    const world& w = b.w;
    ASSERT_EQ(w.boxes.size(), 619u);
    EXPECT_EQ(w.overlaps.size(), 3528u);
    EXPECT_EQ(w.boxes[0].x_min, 72704);
    EXPECT_EQ(w.boxes[0].x_max, 73728);
    EXPECT_EQ(w.boxes[0].y_min, 3072);
    EXPECT_EQ(w.boxes[0].y_max, 5120);
    EXPECT_EQ(w.boxes[0].floor, -2560);
    EXPECT_EQ(neighbours_of(w, 1), (std::vector<uint32_t>{0, 2, 11, 12}));
    EXPECT_EQ(w.boxes[320].floor, -6656);

    uint32_t blockable = 0;
    std::set<uint16_t> ground1, ground2, fly;
    for (uint32_t i = 0; i < w.boxes.size(); ++i) {
        const world_box& x = w.boxes[i];
        blockable += x.blockable;
        EXPECT_EQ(x.blocked, 0);
        ground1.insert(x.zones[zone_ground1]);
        ground2.insert(x.zones[zone_ground2]);
        fly.insert(x.zones[zone_fly]);
        for (uint32_t n : neighbours_of(w, i)) {
            ASSERT_LT(n, w.boxes.size());
            std::vector<uint32_t> back = neighbours_of(w, n);
            EXPECT_NE(std::find(back.begin(), back.end(), i), back.end()) << i << " and " << n;
            const int32_t dh = std::abs(x.floor - w.boxes[n].floor);
            EXPECT_TRUE(x.zones[zone_ground1] == w.boxes[n].zones[zone_ground1] || dh > 256);
            EXPECT_TRUE(x.zones[zone_ground2] == w.boxes[n].zones[zone_ground2] || dh > 512);
        }
    }
    EXPECT_EQ(blockable, 1u);
    EXPECT_EQ(ground1.size(), 89u);
    EXPECT_EQ(ground2.size(), 45u);
    EXPECT_EQ(fly.size(), 1u);
}

// The fourth generation's title level: two boxes of whole cells that join
// no other (their first index is the none value 0x3FFF).
TEST(Boxes, TheRealFourthGenerationTitle) {
    REQUIRE_TEST_LEVEL(path, "tr4/title_v1.tr4");
    built_world b(path, detect_level_version(path.c_str()));
    const world& w = b.w;
    ASSERT_EQ(w.boxes.size(), 2u);
    EXPECT_EQ(w.overlaps.size(), 0u);
    EXPECT_EQ(w.boxes[0].x_min, 33792);
    EXPECT_EQ(w.boxes[0].x_max, 40960);
    EXPECT_EQ(w.boxes[0].y_min, 68608);
    EXPECT_EQ(w.boxes[0].y_max, 74752);
    EXPECT_EQ(w.boxes[0].overlap_count, 0);
    EXPECT_EQ(w.boxes[1].overlap_count, 0);
    EXPECT_NE(w.boxes[0].zones[zone_ground4], w.boxes[1].zones[zone_ground4]);
    uint32_t cells = 0;
    for (const room& r : w.rooms)
        for (const sector& s : r.sectors) cells += s.box != box_none;
    EXPECT_EQ(cells, 366u);
}
