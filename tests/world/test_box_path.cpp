// Paths over the boxes of written levels: around a wall, refused across a
// step or drop the zone kind does not join, a flyer over a pit, through no
// blocked box, in the zones of the flip state; each call keeps to its
// budget. On the real first-generation level the wolves of room 14 reach
// the room of their trigger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level_writer/box_builders.h"
#include "support/test_levels.h"
#include "world/box_path.h"
#include "world/flipmap.h"
#include "world_fixtures.h"

using world_test::built_world;

namespace {

const std::array<int32_t, 5> real_steps = {256, 512, 768, 1024, 1 << 30};
const std::array<int32_t, 5> one_zone = {1 << 30, 1 << 30, 1 << 30, 1 << 30, 1 << 30};

constexpr uint32_t unlimited = 1u << 30;

// The box of grid cell (column, row) of box_grid_level.
int32_t cell_box(world& w, int column, int row) {
    return world_box_at(w, {(column + 1) * 1024.0f + 512.0f, (row + 1) * 1024.0f + 512.0f, 0.0f}, nullptr);
}

// The boxes a creature walks through from `from` to the goal, the first
// and the goal included; empty when the search gives no path.
std::vector<int32_t> walk(box_path& p, const world& w, int32_t from, int32_t goal, zone_kind kind) {
    std::vector<int32_t> boxes{from};
    for (size_t steps = 0; steps <= w.boxes.size(); ++steps) {
        uint32_t budget = unlimited;
        path_step s = box_path_update(p, w, boxes.back(), goal, kind, budget);
        if (s.state != path_state::found) return {};
        if (boxes.back() == goal) return boxes;
        boxes.push_back(s.next_box);
    }
    ADD_FAILURE() << "the path runs in a circle";
    return {};
}

// Whether each box of the walk joins the one before it.
bool joined(const world& w, const std::vector<int32_t>& boxes) {
    for (size_t i = 1; i < boxes.size(); ++i) {
        const world_box& b = w.boxes[boxes[i - 1]];
        bool found = false;
        for (uint32_t k = b.first_overlap; k < b.first_overlap + b.overlap_count; ++k)
            found = found || static_cast<int32_t>(w.overlaps[k]) == boxes[i];
        if (!found) return false;
    }
    return true;
}

struct grid {
    built_world b;
    box_path path;
    grid(int32_t code, const std::vector<std::string>& rows, const std::array<int32_t, 5>& steps)
        : b(lw::box_grid_level(code, rows, steps)) {
        box_path_init(path, b.w);
    }
    ~grid() { box_path_release(path); }
    int32_t box(int column, int row) { return cell_box(b.w, column, row); }
};

}  // namespace

TEST(BoxPath, GoesAroundAWall) {
    for (int32_t code : {lw::tr1, lw::tr4}) {
        SCOPED_TRACE(code);
        grid g(code,
               {
                   "..#..",
                   "..#..",
                   "..#..",
                   ".....",
               },
               real_steps);
        const int32_t from = g.box(0, 0), goal = g.box(4, 0);
        std::vector<int32_t> boxes = walk(g.path, g.b.w, from, goal, zone_ground1);
        ASSERT_FALSE(boxes.empty());
        EXPECT_TRUE(joined(g.b.w, boxes));
        EXPECT_EQ(boxes.size(), 11u);  // the shortest way: 3 down, 4 across, 3 up
        EXPECT_NE(std::find(boxes.begin(), boxes.end(), g.box(2, 3)), boxes.end());

        // Toward the next box's nearest point, from the first box's middle.
        uint32_t budget = unlimited;
        path_step s = box_path_update(g.path, g.b.w, from, goal, zone_ground1, budget);
        ASSERT_EQ(s.state, path_state::found);
        vector3 aim = box_nearest_point(g.b.w.boxes[s.next_box], {1536, 1536, 0}, 128.0f);
        EXPECT_FLOAT_EQ(aim.x, 1536.0f);
        EXPECT_FLOAT_EQ(aim.y, 2048.0f + 128.0f);  // just inside the box below

        // The boxes after the next one follow the same way to the goal,
        // and the goal's is the goal.
        std::vector<int32_t> after{from};
        while (after.back() != goal && after.size() <= boxes.size()) after.push_back(box_path_after(g.path, after.back()));
        EXPECT_EQ(after, boxes);
        EXPECT_EQ(box_path_after(g.path, goal), goal);
    }
}

// Only the boxes the search in force has reached have a box after: not
// those it has not reached yet, nor those an earlier goal's search reached.
TEST(BoxPath, TheBoxAfterIsOnlyThatOfTheSearchInForce) {
    grid g(lw::tr1, {"....."}, real_steps);
    world& w = g.b.w;
    int32_t b[5];
    for (int i = 0; i < 5; ++i) b[i] = g.box(i, 0);
    EXPECT_EQ(box_path_after(g.path, b[1]), box_none) << "no search yet";
    uint32_t budget = unlimited;
    ASSERT_EQ(box_path_update(g.path, w, b[1], b[0], zone_ground1, budget).state, path_state::found);
    EXPECT_EQ(box_path_after(g.path, b[1]), b[0]);
    EXPECT_EQ(box_path_after(g.path, b[4]), box_none) << "the search paused before it";
    ASSERT_EQ(box_path_update(g.path, w, b[3], b[4], zone_ground1, budget).state, path_state::found);
    EXPECT_EQ(box_path_after(g.path, b[3]), b[4]);
    EXPECT_EQ(box_path_after(g.path, b[1]), box_none) << "reached by the search before";
    EXPECT_EQ(box_path_after(g.path, -1), box_none);
    EXPECT_EQ(box_path_after(g.path, static_cast<int32_t>(w.boxes.size())), box_none);
}

// A floor 512 up in the middle of a corridor, a ledge 768 up and a drop of
// 768: each zone kind crosses what its step and drop join. Zones written as one for all
// boxes (a level editor that did not split them) still keep a creature to
// its step: the search itself refuses the step.
TEST(BoxPath, RefusesAStepOrDropItsZoneDoesNotJoin) {
    struct step_case {
        const char* label;
        std::vector<std::string> rows;
        const std::array<int32_t, 5>* zones;
        zone_kind kind;
        bool reaches;
    };
    const step_case cases[] = {
        {"ground 1 and a 512 step", {"..2.."}, &real_steps, zone_ground1, false},
        {"ground 2 and a 512 step", {"..2.."}, &real_steps, zone_ground2, true},
        {"ground 1, one zone for all", {"..2.."}, &one_zone, zone_ground1, false},
        {"ground 2 and a 256 stair", {".1234"}, &real_steps, zone_ground2, true},
        {"ground 1 up a 256 stair", {".1234"}, &real_steps, zone_ground1, true},
        {"ground 2 and a 768 ledge", {"..3.."}, &real_steps, zone_ground2, false},
        {"ground 2, one zone for all, 768 ledge", {"..3.."}, &one_zone, zone_ground2, false},
        {"ground 2, one zone for all, 768 drop", {"3...."}, &one_zone, zone_ground2, false},
        {"ground 4 and a 768 drop", {"3...."}, &real_steps, zone_ground4, true},
        {"ground 4 and a 768 ledge", {"..3.."}, &real_steps, zone_ground4, true},
        {"fly and a 768 ledge", {"..3.."}, &real_steps, zone_fly, true},
    };
    for (const step_case& c : cases) {
        SCOPED_TRACE(c.label);
        grid g(lw::tr2, c.rows, *c.zones);
        std::vector<int32_t> boxes = walk(g.path, g.b.w, g.box(0, 0), g.box(4, 0), c.kind);
        EXPECT_EQ(!boxes.empty(), c.reaches);
        if (c.reaches) EXPECT_EQ(boxes.size(), 5u);
        // Back the other way alike: the step down is the same drop.
        std::vector<int32_t> back = walk(g.path, g.b.w, g.box(4, 0), g.box(0, 0), c.kind);
        EXPECT_EQ(!back.empty(), c.reaches);
    }
}

TEST(BoxPath, AFlyerCrossesAPitThatGroundCreaturesCannot) {
    grid g(lw::tr1, {"..vvv.."}, real_steps);
    const int32_t from = g.box(0, 0), goal = g.box(6, 0);
    EXPECT_TRUE(walk(g.path, g.b.w, from, goal, zone_ground1).empty());
    EXPECT_TRUE(walk(g.path, g.b.w, from, goal, zone_ground2).empty());
    std::vector<int32_t> boxes = walk(g.path, g.b.w, from, goal, zone_fly);
    ASSERT_EQ(boxes.size(), 7u);
    EXPECT_EQ(boxes[3], g.box(3, 0));
    EXPECT_EQ(g.b.w.boxes[boxes[3]].floor, -4096);
    // The first generation has no ground 3 or 4.
    uint32_t budget = unlimited;
    EXPECT_EQ(box_path_update(g.path, g.b.w, from, goal, zone_ground3, budget).state, path_state::none);
}

// The gap in the wall blocked: no way through until it opens; a search
// found or given up before starts over.
TEST(BoxPath, NoPathLeadsThroughABlockedBox) {
    grid g(lw::tr1,
           {
               "..#..",
               ".....",
               "..#..",
           },
           real_steps);
    world& w = g.b.w;
    const int32_t from = g.box(0, 1), goal = g.box(4, 1), gap = g.box(2, 1);
    ASSERT_EQ(walk(g.path, w, from, goal, zone_ground1).size(), 5u);

    uint32_t budget = unlimited;
    path_step before = box_path_update(g.path, w, g.box(1, 1), goal, zone_ground1, budget);
    ASSERT_EQ(before.state, path_state::found);
    ASSERT_EQ(before.next_box, gap);
    world_box_set_blocked(w, static_cast<uint32_t>(gap), true);
    EXPECT_EQ(w.boxes[gap].blocked, 1);
    budget = unlimited;
    EXPECT_EQ(box_path_update(g.path, w, g.box(1, 1), goal, zone_ground1, budget).state, path_state::none);
    EXPECT_TRUE(walk(g.path, w, from, goal, zone_ground1).empty());

    world_box_set_blocked(w, static_cast<uint32_t>(gap), false);
    EXPECT_EQ(walk(g.path, w, from, goal, zone_ground1).size(), 5u);
    EXPECT_EQ(w.box_block_changes, 2u);
    world_box_set_blocked(w, static_cast<uint32_t>(gap), false);  // no change
    world_box_set_blocked(w, 99, true);                             // no such box
    EXPECT_EQ(w.box_block_changes, 2u);
}

// Zones that differ between the normal and the flipped rooms: with a flip
// standing flipped the flipped numbers hold.
TEST(BoxPath, TheFlippedZonesHoldWhileTheRoomsAreFlipped) {
    lw::level d = lw::box_grid_level(lw::tr1, {"..."}, real_steps);
    d.boxes[2].flipped_zones[zone_ground1] = 9;  // the last box cut off while flipped
    built_world b(d);
    world& w = b.w;
    box_path p;
    box_path_init(p, w);
    EXPECT_EQ(walk(p, w, 0, 2, zone_ground1).size(), 3u);
    world_flip(w, 0);
    EXPECT_TRUE(world_zones_flipped(w));
    EXPECT_TRUE(walk(p, w, 0, 2, zone_ground1).empty());
    EXPECT_EQ(walk(p, w, 0, 1, zone_ground1).size(), 2u);
    world_flip(w, 0);
    EXPECT_EQ(walk(p, w, 0, 2, zone_ground1).size(), 3u);
    box_path_release(p);
}

// A long corridor searched with a budget of two boxes per call: the answer
// waits until the search reaches the creature's box, no call expands more
// than its budget, and the search pauses there; a creature farther away
// goes on from where it paused.
TEST(BoxPath, EachCallKeepsToItsBudget) {
    grid g(lw::tr1, {"................"}, real_steps);
    world& w = g.b.w;
    const int32_t goal = g.box(15, 0);
    uint32_t calls = 0, expanded = 0;
    path_step s;
    do {
        uint32_t budget = 2;
        s = box_path_update(g.path, w, g.box(5, 0), goal, zone_ground1, budget);
        expanded += 2 - budget;
        ++calls;
        ASSERT_LE(calls, 100u);
    } while (s.state == path_state::searching);
    EXPECT_EQ(s.state, path_state::found);
    EXPECT_EQ(s.next_box, g.box(6, 0));
    EXPECT_EQ(calls, 5u);  // boxes 15 down to 6 expanded before box 5 is reached
    EXPECT_EQ(expanded, 10u);

    // Boxes reached already cost nothing.
    uint32_t budget = 0;
    EXPECT_EQ(box_path_update(g.path, w, g.box(9, 0), goal, zone_ground1, budget).state, path_state::found);
    // Box 0 lies five expansions farther.
    budget = 4;
    EXPECT_EQ(box_path_update(g.path, w, g.box(0, 0), goal, zone_ground1, budget).state, path_state::searching);
    EXPECT_EQ(budget, 0u);
    budget = 4;
    s = box_path_update(g.path, w, g.box(0, 0), goal, zone_ground1, budget);
    EXPECT_EQ(s.state, path_state::found);
    EXPECT_EQ(s.next_box, g.box(1, 0));
    EXPECT_EQ(budget, 3u);
    // A new goal starts over.
    budget = 0;
    EXPECT_EQ(box_path_update(g.path, w, g.box(0, 0), g.box(14, 0), zone_ground1, budget).state,
              path_state::searching);
}

TEST(BoxPath, BoxesOutsideTheLevelAndUnsizedSearchesGiveNone) {
    grid g(lw::tr1, {"..."}, real_steps);
    world& w = g.b.w;
    uint32_t budget = unlimited;
    EXPECT_EQ(box_path_update(g.path, w, -1, 0, zone_ground1, budget).state, path_state::none);
    EXPECT_EQ(box_path_update(g.path, w, 0, 3, zone_ground1, budget).state, path_state::none);
    EXPECT_EQ(box_path_update(g.path, w, 0, 1, static_cast<zone_kind>(9), budget).state, path_state::none);
    box_path unsized;
    EXPECT_EQ(box_path_update(unsized, w, 0, 1, zone_ground1, budget).state, path_state::none);
    EXPECT_EQ(budget, unlimited);
}

// The two wolves of room 14 stand in one box; the trigger that wakes them
// lies in room 13, the room above, on a ledge 2304 over their floor. No
// ground creature climbs it, a flyer does; the box below the ledge, beside
// the trigger's, the wolves reach along joined boxes within their steps.
TEST(BoxPath, TheWolvesOfTheRealFirstLevelReachTheRoomOfTheirTrigger) {
    REQUIRE_TEST_LEVEL(path, "LEVEL1.PHD");
    built_world b(path, 0);
    world& w = b.w;

    std::vector<int32_t> wolf_boxes;
    for (const level_item& item : w.level_items)
        if (item.object_id == 7 && item.room && item.room->index == 14)
            wolf_boxes.push_back(world_box_at(w, item.position, item.room));
    ASSERT_EQ(wolf_boxes.size(), 2u);
    ASSERT_NE(wolf_boxes[0], box_none);

    int32_t trigger_box = box_none;
    for (const sector& s : w.rooms[13].sectors)
        for (uint16_t t = 0; t < s.trigger_count; ++t) {
            const world_trigger& trigger = w.triggers[s.first_trigger + t];
            for (uint16_t a = 0; a < trigger.action_count; ++a) {
                const floor_action& act = w.trigger_actions[trigger.first_action + a];
                if (act.action == action_item && act.parameter < w.level_items.size() &&
                    w.level_items[act.parameter].object_id == 7)
                    trigger_box = s.box;
            }
        }
    ASSERT_NE(trigger_box, box_none);
    EXPECT_EQ(w.boxes[trigger_box].floor - w.boxes[wolf_boxes[0]].floor, 2304);

    // The trigger's neighbour in room 13 on the wolves' floor.
    int32_t below_ledge = box_none;
    const world_box& t = w.boxes[trigger_box];
    for (uint32_t k = t.first_overlap; k < t.first_overlap + t.overlap_count; ++k)
        for (const sector& s : w.rooms[13].sectors)
            if (s.box == w.overlaps[k] &&
                w.boxes[s.box].zones[zone_ground1] == w.boxes[wolf_boxes[0]].zones[zone_ground1])
                below_ledge = s.box;
    ASSERT_NE(below_ledge, box_none);

    box_path p;
    box_path_init(p, w);
    for (int32_t from : wolf_boxes) {
        for (zone_kind kind : {zone_ground1, zone_ground2}) {
            SCOPED_TRACE(std::to_string(from) + " kind " + std::to_string(kind));
            EXPECT_TRUE(walk(p, w, from, trigger_box, kind).empty());
            std::vector<int32_t> boxes = walk(p, w, from, below_ledge, kind);
            ASSERT_FALSE(boxes.empty());
            EXPECT_TRUE(joined(w, boxes));
            for (size_t i = 1; i < boxes.size(); ++i)
                EXPECT_LE(std::abs(w.boxes[boxes[i]].floor - w.boxes[boxes[i - 1]].floor),
                          zone_kind_limits(kind).step);
        }
        std::vector<int32_t> flown = walk(p, w, from, trigger_box, zone_fly);
        EXPECT_FALSE(flown.empty());
        EXPECT_TRUE(joined(w, flown));
    }
    box_path_release(p);
}
