// Lookups of the world on rooms, models and sprites made in code.
#include <gtest/gtest.h>

#include "render/frustum.h"
#include "support/code_rooms.h"
#include "world/world.h"

namespace {

// n rooms with boxes set by the test, and the list heads a built world has.
struct lookup_world : code_world {
    explicit lookup_world(size_t n) : code_world(n) {
        // Each room gets its own frustum list head here, and the destructor frees it again.
        for (room& r : w.rooms) r.frustums = frustum_new();
    }
    ~lookup_world() {
        // The frustum lists are the renderer's: gone before the world is.
        for (room& r : w.rooms) {
            frustum_free_list(r.frustums);
            // world_release still goes over this world afterwards, so no pointer to the freed list
            // is left in the room.
            r.frustums = nullptr;
        }
        world_release(w);
    }
    // Adds one direction only. A pair of rooms that lead to each other takes two calls, and the
    // tests below use single portals on purpose.
    void add_portal(size_t from, size_t to) { code_portal(w, from, to); }
};

// A box holds its minimum but not its maximum. The two boxes touch at x = 100, and that point
// belongs to room 1 alone, so adjoining rooms never both claim a point on their shared side.
TEST(world_find_room, box_is_closed_below_and_open_above) {
    lookup_world cw(2);
    cw.set_box(0, {0, 0, 0}, {100, 100, 100});
    cw.set_box(1, {100, 0, 0}, {200, 100, 100});
    struct {
        vector3 p;
        int room;  // -1: none
    } cases[] = {
        {{0, 0, 0}, 0},          {{50, 50, 50}, 0},    {{99.9f, 0, 0}, 0},
        {{100, 50, 50}, 1},      {{199, 99, 99}, 1},   {{200, 50, 50}, -1},
        {{50, 100, 50}, -1},     {{50, 50, 100}, -1},  {{-0.01f, 50, 50}, -1},
    };
    for (const auto& c : cases) {
        room* r = world_find_room(cw.w, c.p);
        if (c.room < 0)
            EXPECT_EQ(r, nullptr) << c.p.x << " " << c.p.y << " " << c.p.z;
        else
            EXPECT_EQ(r, &cw[c.room]) << c.p.x << " " << c.p.y << " " << c.p.z;
    }
}

// Both boxes are identical, so only the order in the array can decide between them.
TEST(world_find_room, first_room_in_array_order_wins) {
    lookup_world cw(2);
    cw.set_box(0, {0, 0, 0}, {100, 100, 100});
    cw.set_box(1, {0, 0, 0}, {100, 100, 100});
    EXPECT_EQ(world_find_room(cw.w, {1, 1, 1}), &cw[0]);
}

TEST(world_find_room_near, hint_then_near_rooms_then_all) {
    lookup_world cw(3);
    cw.set_box(0, {0, 0, 0}, {100, 100, 100});
    cw.set_box(1, {0, 0, 0}, {100, 100, 100});
    cw.set_box(2, {0, 0, 0}, {300, 100, 100});
    cw.add_portal(1, 2);
    // The near list is gathered from the portals that exist at the time of the call, so the portal
    // has to be added first.
    room_build_near_list(cw[1]);

    // The hint holds the point: it wins over the earlier room 0.
    EXPECT_EQ(world_find_room_near(cw.w, {50, 50, 50}, &cw[1]), &cw[1]);
    // Outside the hint: its near room 2 before the array walk.
    EXPECT_EQ(world_find_room_near(cw.w, {250, 50, 50}, &cw[1]), &cw[2]);
    // No hint: array order.
    EXPECT_EQ(world_find_room_near(cw.w, {50, 50, 50}, nullptr), &cw[0]);
    // Nowhere.
    EXPECT_EQ(world_find_room_near(cw.w, {500, 50, 50}, &cw[1]), nullptr);
}

// An initialised world has no rooms, models or sprites; each lookup has to return null without
// touching a first element.
TEST(world_find_room, empty_world_finds_nothing) {
    world w;
    world_init(w);
    EXPECT_EQ(world_find_room(w, {0, 0, 0}), nullptr);
    EXPECT_EQ(world_find_room_near(w, {0, 0, 0}, nullptr), nullptr);
    EXPECT_EQ(world_find_room_by_index(w, 0), nullptr);
    EXPECT_EQ(world_find_model(w, 0), nullptr);
    EXPECT_EQ(world_find_sprite(0, w), nullptr);
}

TEST(room_find_sector, columns_rows_and_the_unit_before_the_origin) {
    lookup_world cw(1);
    room& r = cw[0];
    // Elements 12 and 13 of the matrix are the room's x and y origin. The cells are counted from
    // there, 1024 units to a side.
    r.transform.m[12] = 2048;
    r.transform.m[13] = -1024;
    r.sectors_x = 3;
    r.sectors_y = 2;
    // 3 columns of 2 cells each. The tests set the count and the vector separately, so the two
    // have to agree.
    r.sector_count = 6;
    r.sectors = std::vector<sector>(6);
    struct {
        float x, y;
        int cell;  // iy + ix * sectors_y, -1: none
    } cases[] = {
        {2048, -1024, 0},      {2048 + 1023.9f, -1024, 0}, {2048 + 1024, -1024, 2},
        {2048 - 1, -1024, 0},  {2048 - 1023, -1024, 0},    {2048 - 1023.5f, -1024, 0},
        {2048 - 1024, -1024, -1}, {2048 - 5000, -1024, -1},
        {2048 + 3 * 1024 - 1, -1024, 4}, {2048 + 3 * 1024, -1024, -1},
        {2048, -1024 + 1024, 1}, {2048 + 2048, -1024 + 1500, 5}, {2048, -1024 + 2048, -1},
        {2048, -1024 - 1023, 0}, {2048, -1024 - 1024, -1},
        {1e30f, 0, -1},          {-1e30f, 0, -1},
    };
    // Worked case: x is 2048 past the origin, so ix = 2, and y is 1500 past it, so iy = 1, which
    // gives cell 1 + 2 * 2 = 5. Offsets above -1024 and below 0 still count as the first cell, as
    // a division that truncates towards zero gives; -1024 itself is outside. The values of 1e30
    // don't fit an integer, so they must be turned away before any conversion to one.
    for (const auto& c : cases) {
        sector* s = room_find_sector(r, {c.x, c.y, 0});
        if (c.cell < 0)
            EXPECT_EQ(s, nullptr) << c.x << " " << c.y;
        else
            EXPECT_EQ(s, &r.sectors[c.cell]) << c.x << " " << c.y;
    }
    // Every ordered comparison with NaN is false, so a range test that only looks for values
    // outside would let it through.
    EXPECT_EQ(room_find_sector(r, {NAN, 0, 0}), nullptr);
}

TEST(room_find_sector, room_without_cells_has_none) {
    lookup_world cw(1);
    EXPECT_EQ(room_find_sector(cw[0], {0, 0, 0}), nullptr);
}

// Makes one model per id, in the order given, with nothing but the id filled in. The calls below
// all pass ascending ids.
std::vector<animated_model> models_with_ids(std::initializer_list<uint32_t> ids) {
    std::vector<animated_model> models(ids.size());
    size_t i = 0;
    for (uint32_t id : ids) models[i++].id = id;
    return models;
}

TEST(world_find_model, zero_one_and_many_models) {
    world w;
    world_init(w);
    EXPECT_EQ(world_find_model(w, 0), nullptr);

    // With a single model, the id itself, one below it and one above it are asked for.
    w.models = models_with_ids({7});
    EXPECT_EQ(world_find_model(w, 7), &w.models[0]);
    EXPECT_EQ(world_find_model(w, 0), nullptr);
    EXPECT_EQ(world_find_model(w, 8), nullptr);

    // The last id has its top bit set: it sorts after 255 as an unsigned number but would be
    // negative as a signed one. The loop covers each position, the first and the last included.
    w.models = models_with_ids({0, 1, 5, 9, 10, 11, 30, 254, 255, 0x80000000u});
    for (size_t i = 0; i < w.models.size(); ++i)
        EXPECT_EQ(world_find_model(w, w.models[i].id), &w.models[i]) << w.models[i].id;
    // These ids fall into gaps between neighbouring entries, such as 2 between 1 and 5, or lie
    // just below and above the largest one.
    for (uint32_t missing : {2u, 6u, 12u, 253u, 256u, 0x7FFFFFFFu, 0xFFFFFFFFu})
        EXPECT_EQ(world_find_model(w, missing), nullptr) << missing;

    w.models = models_with_ids({3, 4});
    EXPECT_EQ(world_find_model(w, 3), &w.models[0]);
    EXPECT_EQ(world_find_model(w, 4), &w.models[1]);
    EXPECT_EQ(world_find_model(w, 5), nullptr);
}

TEST(world_find_sprite, first_sprite_with_the_id) {
    world w;
    world_init(w);
    w.sprites.resize(4);
    w.sprites[1].id = 180;
    w.sprites[3].id = 180;
    // The count is a field apart from the vector, so a test that fills the vector by hand has to
    // set it too.
    w.sprite_count = 4;
    // Sprites 1 and 3 share the id 180, and the lower index is returned.
    EXPECT_EQ(world_find_sprite(180, w), &w.sprites[1]);
    EXPECT_EQ(world_find_sprite(0, w), &w.sprites[0]);
    EXPECT_EQ(world_find_sprite(181, w), nullptr);
}

TEST(world_find_room_by_index, finds_by_index_field) {
    lookup_world cw(3);
    EXPECT_EQ(world_find_room_by_index(cw.w, 2), &cw[2]);
    EXPECT_EQ(world_find_room_by_index(cw.w, 3), nullptr);
    EXPECT_EQ(world_find_room_by_index(cw.w, -1), nullptr);
}

TEST(room_build_near_list, two_rings_without_duplicates_or_itself) {
    // 0 - 1 - 2 - 3, 0 - 2 as well; 2 leads back to 0.
    lookup_world cw(5);
    // The order of these calls sets the order expected in the list. Rooms 1 and 2 form the first
    // ring; from them the second ring meets 2, 0, 3 and 0 again, of which only 3 is new.
    cw.add_portal(0, 1);
    cw.add_portal(0, 2);
    cw.add_portal(1, 2);
    cw.add_portal(1, 0);
    cw.add_portal(2, 3);
    cw.add_portal(2, 0);
    cw.add_portal(3, 4);
    room_build_near_list(cw[0]);
    ASSERT_EQ(cw[0].near_count, 3);
    EXPECT_EQ(cw[0].near_rooms[0], &cw[1]);
    EXPECT_EQ(cw[0].near_rooms[1], &cw[2]);
    EXPECT_EQ(cw[0].near_rooms[2], &cw[3]);  // room 4 is three portals away
    for (int i = 0; i < cw[0].near_count; ++i) EXPECT_NE(cw[0].near_rooms[i], &cw[0]);
    // A room counts as near to itself although its list leaves it out.
    EXPECT_TRUE(room_is_near(cw[0], &cw[0]));
    EXPECT_TRUE(room_is_near(cw[0], &cw[3]));
    EXPECT_FALSE(room_is_near(cw[0], &cw[4]));
}

// Room 0 leads to 69 others and the list stops at 64, so its last entry, index 63, is room 64.
TEST(room_build_near_list, holds_64_rooms_at_most) {
    lookup_world cw(70);
    for (size_t i = 1; i < 70; ++i) cw.add_portal(0, i);
    room_build_near_list(cw[0]);
    EXPECT_EQ(cw[0].near_count, 64);
    EXPECT_EQ(cw[0].near_rooms[63], &cw[64]);
    // Room 69 isn't in the list yet, but the list is full: the call has to leave it as it is and
    // not write past the end.
    room_add_near(cw[0], &cw[69]);
    EXPECT_EQ(cw[0].near_count, 64);
    room_add_near(cw[0], nullptr);
    EXPECT_EQ(cw[0].near_count, 64);
}

TEST(rooms_are_neighbours, searches_the_room_with_fewer_portals) {
    // Level portals come in pairs; room 3 has a one-way portal to test which
    // side is searched.
    lookup_world cw(4);
    cw.add_portal(0, 1);
    cw.add_portal(1, 0);
    cw.add_portal(0, 2);
    cw.add_portal(2, 0);
    cw.add_portal(3, 0);
    EXPECT_TRUE(rooms_are_neighbours(cw[0], cw[1]));
    EXPECT_TRUE(rooms_are_neighbours(cw[1], cw[0]));
    EXPECT_TRUE(rooms_are_neighbours(cw[2], cw[0]));
    // Rooms 1 and 2 both lead to room 0, but sharing a neighbour doesn't make them neighbours.
    EXPECT_FALSE(rooms_are_neighbours(cw[1], cw[2]));
    // Room 3 has fewer portals than room 0, so its own list decides.
    EXPECT_TRUE(rooms_are_neighbours(cw[0], cw[3]));
    // Equal counts: a's list is searched, and neither leads to the other.
    EXPECT_FALSE(rooms_are_neighbours(cw[1], cw[3]));
}

TEST(room_remove_object, unlinks_the_first_match_only) {
    lookup_world cw(1);
    // Only the addresses matter: they tell the objects apart when the list is searched.
    int a = 0, b = 0;
    object_ref ra{object_entity, &a, &cw[0], nullptr};
    object_ref rb{object_entity, &b, &cw[0], nullptr};
    object_ref ra2{object_entity, &a, &cw[0], nullptr};
    // List: ra, rb, ra2.
    rb.next = &ra2;
    // ra and ra2 refer to the same object, with rb between them, so the first removal takes the
    // head and the second takes the tail.
    ra.next = &rb;
    cw[0].objects = &ra;
    EXPECT_TRUE(room_remove_object(cw[0], &a));
    EXPECT_EQ(cw[0].objects, &rb);
    // The removed link is cleared as well, so ra no longer leads into the list it has left.
    EXPECT_EQ(ra.next, nullptr);
    EXPECT_TRUE(room_remove_object(cw[0], &a));
    EXPECT_EQ(rb.next, nullptr);
    // Both references to a are gone by now, and the call reports that with false while rb stays in
    // the list.
    EXPECT_FALSE(room_remove_object(cw[0], &a));
    EXPECT_TRUE(room_remove_object(cw[0], &b));
    EXPECT_EQ(cw[0].objects, nullptr);
}

// Releasing a world that never held a level must work, and so must initialising it again
// afterwards.
TEST(world_release, empty_world_stays_empty) {
    world w;
    world_init(w);
    world_release(w);
    world_init(w);
    EXPECT_EQ(w.room_count, 0u);
    EXPECT_TRUE(w.items.empty());
    EXPECT_TRUE(w.rooms.empty());
    EXPECT_EQ(w.sky_model, nullptr);
}

}  // namespace
