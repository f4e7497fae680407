#pragma once
// Paths over the boxes (world/boxes.h): the box a creature walks into next
// on its way to a goal box, over the overlaps, inside its zone, keeping to
// the step and drop its zone kind joins (zone_kind_limits) and through no
// blocked box.
//
// A box_path is one creature's search, sized for the level's boxes once at
// the load (box_path_init), so that searching never allocates. It runs
// breadth first from the goal outward, each box it reaches learning its
// next box toward the goal, and pauses as soon as it has reached the
// creature's box; when the creature stands in a box not reached yet, it
// goes on. Each call expands no more boxes than the budget it is given, so
// the creatures of a frame share one budget and none stalls the frame (give
// them turns at the front of the line, or the last ones wait longest);
// until the search reaches the creature's box the answer is `searching`. A
// new goal, zone kind or flip state, or any box blocked or opened
// (world_box_set_blocked), starts the search over.
//
// The creature walks toward box_step_point (world/boxes.h) of the boxes
// its path leads through; in the goal box itself, toward the goal.
#include <cstdint>
#include <vector>

#include "world/boxes.h"

struct world;

enum class path_state : uint8_t {
    searching,  // not reached the creature's box yet: ask again next frame
    found,      // next_box leads on toward the goal
    none,       // no path: another zone, or every reachable box expanded
};

struct path_step {
    path_state state = path_state::none;
    int32_t next_box = box_none;  // the goal box itself once the creature stands in it
};

struct box_path {
    std::vector<int32_t> next;       // per box: its next box toward the goal
    std::vector<uint32_t> reached;   // per box: the search that reached it
    std::vector<int32_t> queue;      // boxes reached, expanded in order
    uint32_t head = 0;
    uint32_t tail = 0;
    uint32_t search = 0;             // this search's number; 0 none yet
    int32_t goal = box_none;
    zone_kind kind = zone_ground1;
    bool flipped = false;
    uint32_t block_changes = 0;      // world.box_block_changes when it started
    uint16_t zone = 0;               // the goal box's zone number
};

// Sizes the search for the world's boxes, with no search running.
void box_path_init(box_path& p, const world& w);
void box_path_release(box_path& p);

// The next box from `from` toward `goal` for a creature of the zone kind.
// Expands at most `budget` boxes and takes what it expanded off it. Boxes
// outside the world's, or a world whose boxes p was not sized for, give
// none.
path_step box_path_update(box_path& p, const world& w, int32_t from, int32_t goal, zone_kind kind,
                          uint32_t& budget);

// The box after `box` on the way the search has found to its goal (the
// goal after the goal), or box_none where the search has not reached it.
int32_t box_path_after(const box_path& p, int32_t box);
