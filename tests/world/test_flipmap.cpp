// Flipmaps by generation: the first three flip every pair at once, whatever
// the flip number; the fourth and fifth flip only the pairs of the group
// named. Two pairs in groups 0 and 1, flipped by number; and the links of
// damaged levels.
#include <gtest/gtest.h>

#include <vector>

#include "world/flipmap.h"
#include "world/world.h"

namespace {

// Rooms 0 and 2 with their alternates 1 and 3, in groups 0 and 1.
void two_pairs(world& w, int32_t game_version) {
    world_init(w);
    w.game_version = game_version;
    w.rooms = std::vector<room>(4);
    w.room_count = 4;
    for (uint32_t i = 0; i < 4; ++i) w.rooms[i].index = i;
    w.rooms[0].alternate_room = 1;
    w.rooms[0].alternate_group = 0;
    w.rooms[2].alternate_room = 3;
    w.rooms[2].alternate_group = 1;
    world_pair_alternates(w);
    world_flips_reset(w);
}

// Which of the two pairs stand flipped (their alternate in place).
std::vector<bool> flipped_pairs(const world& w) {
    return {w.rooms[1].in_place != 0 && w.rooms[0].in_place == 0, w.rooms[3].in_place != 0 && w.rooms[2].in_place == 0};
}

}  // namespace

TEST(Flipmap, TheFirstThreeGenerationsFlipEveryPairAndTheLaterOnesTheGroupNamed) {
    const struct {
        const char* label;
        int32_t game_version;
        std::vector<bool> after_flip_1;
    } cases[] = {
        {"first generation", 0, {true, true}},
        {"second generation", 3, {true, true}},
        {"third generation", 5, {true, true}},
        {"fourth generation", 6, {false, true}},
        {"fifth generation", 8, {false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        world w;
        two_pairs(w, c.game_version);
        EXPECT_EQ(flipped_pairs(w), (std::vector<bool>{false, false}));
        EXPECT_TRUE(world_flip(w, 1));
        EXPECT_EQ(flipped_pairs(w), c.after_flip_1);
        EXPECT_TRUE(world_is_flipped(w, 1));
        EXPECT_EQ(world_is_flipped(w, 0), c.after_flip_1[0]) << "flip 0 is the same flip in the first three";
        EXPECT_TRUE(world_flip(w, 1));
        EXPECT_EQ(flipped_pairs(w), (std::vector<bool>{false, false}));
        world_release(w);
    }
}

// Damaged alternate links: a room that is its own alternate, a cycle, a
// chain, two rooms with one alternate. The links that would leave a room
// in place in no flip state are dropped, in room order; every room stands
// in place before the flip or after it.
TEST(Flipmap, LinksThatPutARoomInTwoPairsOrInOneWithItselfAreDropped) {
    const struct {
        const char* label;
        std::vector<int32_t> links;  // alternate_room of rooms 0 to 3 as read
        std::vector<int32_t> kept;   // after pairing
    } cases[] = {
        {"two pairs", {1, -1, 3, -1}, {1, -1, 3, -1}},
        {"its own alternate", {0, -1, -1, -1}, {-1, -1, -1, -1}},
        {"a cycle", {1, 0, -1, -1}, {-1, 0, -1, -1}},
        {"a chain", {1, 2, -1, -1}, {-1, 2, -1, -1}},
        {"two rooms with one alternate", {2, 2, -1, -1}, {2, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        world w;
        world_init(w);
        w.game_version = 0;
        w.rooms = std::vector<room>(4);
        w.room_count = 4;
        for (uint32_t i = 0; i < 4; ++i) {
            w.rooms[i].index = i;
            w.rooms[i].alternate_room = c.links[i];
        }
        world_pair_alternates(w);
        world_flips_reset(w);
        std::vector<int32_t> kept;
        for (const room& r : w.rooms) kept.push_back(r.alternate_room);
        EXPECT_EQ(kept, c.kept);
        std::vector<bool> in_place_once(4, false);
        for (int flip = 0; flip < 2; ++flip) {
            for (uint32_t i = 0; i < 4; ++i) in_place_once[i] = in_place_once[i] || w.rooms[i].in_place;
            world_flip(w, 0);
        }
        EXPECT_EQ(in_place_once, std::vector<bool>(4, true));
        world_release(w);
    }
}
