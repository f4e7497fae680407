// The level of a real level's size (tools/level_writer/large_level.h),
// written and read back through the engine's reader and built into a world:
// its counts are the ones it declares, with LEVEL1.PHD's faces per room; its
// portals lead from the first room to every other; the player stands in the
// first room on a floor; and the smaller and larger ones bench_level writes
// read and build too.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "level_writer/large_level.h"
#include "world/world_fixtures.h"

namespace {

using namespace world_test;
namespace large = lw::large;

class large_level_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { built_ = new built_world(lw::large_level(large::room_count)); }
    static void TearDownTestSuite() {
        delete built_;
        built_ = nullptr;
    }
    static built_world* built_;
};
built_world* large_level_test::built_ = nullptr;

uint32_t sum_over_rooms(const tr_level& l, uint32_t (*of)(const tr_room&)) {
    uint32_t n = 0;
    for (const tr_room& r : l.rooms) n += of(r);
    return n;
}

}  // namespace

TEST_F(large_level_test, counts_are_those_of_a_real_level_of_94_rooms) {
    const tr_level& l = built_->level;
    struct count_case {
        const char* what;
        uint32_t read, declared;
    } cases[] = {
        {"rooms", l.rooms.count(), 94},
        {"pages", l.textiles8.count(), 13},
        {"sprite textures", l.sprite_textures.count(), 169},
        {"rectangles", sum_over_rooms(l, [](const tr_room& r) { return r.rectangles.count(); }),
         static_cast<uint32_t>(large::rectangle_count)},
        {"triangles", sum_over_rooms(l, [](const tr_room& r) { return r.triangles.count(); }),
         static_cast<uint32_t>(large::triangle_count)},
        {"room vertices", sum_over_rooms(l, [](const tr_room& r) { return r.vertices.count(); }),
         static_cast<uint32_t>(large::vertex_count)},
    };
    for (const count_case& c : cases) EXPECT_EQ(c.read, c.declared) << c.what;
    EXPECT_EQ(static_cast<int>(l.rooms.count()), large::room_count);
    EXPECT_EQ(static_cast<int>(l.textiles8.count()), large::page_count);
    EXPECT_EQ(static_cast<int>(l.sprite_textures.count()), large::sprite_texture_count);
    // LEVEL1.PHD: 7459 faces in 38 rooms, one in 16 a triangle.
    const double faces_per_room = static_cast<double>(large::rectangle_count + large::triangle_count) / 94;
    EXPECT_NEAR(faces_per_room, 7459.0 / 38, 5.0);
    EXPECT_NEAR(static_cast<double>(large::triangle_count) / (large::rectangle_count + large::triangle_count),
                466.0 / 7459, 0.01);

    // Every page is drawn by some room face.
    std::set<uint32_t> pages;
    for (const room& r : built_->w.rooms)
        if (r.mesh)
            for (uint32_t i = 0; i < r.mesh->polygon_count; ++i) pages.insert(r.mesh->polygons[i].texture);
    EXPECT_EQ(pages.size(), 13u);
    EXPECT_EQ(built_->w.sprites.size(), 169u);
}

TEST_F(large_level_test, the_portals_lead_from_the_first_room_to_every_room) {
    const world& w = built_->w;
    ASSERT_EQ(w.rooms.size(), 94u);
    std::vector<bool> reached(w.rooms.size(), false);
    std::vector<uint32_t> todo = {0};
    reached[0] = true;
    size_t portals = 0;
    while (!todo.empty()) {
        const room& r = w.rooms[todo.back()];
        todo.pop_back();
        for (const portal& p : r.portals) {
            ++portals;
            ASSERT_NE(p.destination, nullptr);
            if (!reached[p.destination->index]) {
                reached[p.destination->index] = true;
                todo.push_back(p.destination->index);
            }
        }
    }
    for (size_t i = 0; i < reached.size(); ++i) EXPECT_TRUE(reached[i]) << "room " << i;
    EXPECT_EQ(portals, 2u * 93u);  // a pair per doorway on the snake
}

TEST_F(large_level_test, the_player_stands_on_the_first_rooms_floor) {
    world& w = built_->w;
    ASSERT_FALSE(w.rooms.empty());
    const vector3 feet = world_of_file(large::player_x, large::player_y, large::player_z);
    room* in = world_find_room_near(w, feet + vector3{0, 0, 100}, nullptr);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->index, 0u);
    const sector* s = room_find_sector(*in, feet);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->floor, 0);
}

TEST(large_level_sizes, the_smaller_and_larger_ones_build_with_rooms_alike) {
    for (int rooms : {16, 64, 256}) {
        built_world b(lw::large_level(rooms));
        ASSERT_EQ(b.w.rooms.size(), static_cast<size_t>(rooms));
        size_t faces = 0;
        for (const room& r : b.w.rooms) faces += r.mesh ? r.mesh->polygon_count : 0;
        // The rooms repeat: about the same faces per room at every size.
        EXPECT_NEAR(static_cast<double>(faces) / rooms, 196.0, 20.0) << rooms << " rooms";
    }
}
