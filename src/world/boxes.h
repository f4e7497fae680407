#pragma once
// The level's boxes as creatures move over them: floor rectangles with their
// heights, the boxes each one joins (its overlaps) and the zone numbers that
// group the boxes each kind of creature can reach (zone_kind, level/level.h).
//
// boxes_build fills world.boxes and world.overlaps from the level record and
// gives every floor cell its box; they live until world_release. Only a
// box's `blocked` changes while the level runs, through
// world_box_set_blocked, which the paths notice. A box's neighbours are
// world.overlaps[first_overlap .. first_overlap + overlap_count): the file's
// runs with the flags taken off and the entries that name no box dropped.
#include <cstdint>

#include "level/level.h"
#include "math/vector.h"

struct room;
struct world;

// A floor rectangle in world coordinates, x_min <= x < x_max and
// y_min <= y < y_max, at the height `floor` (world z).
struct world_box {
    int32_t x_min = 0;
    int32_t x_max = 0;
    int32_t y_min = 0;
    int32_t y_max = 0;
    int32_t floor = 0;
    uint32_t first_overlap = 0;
    uint16_t overlap_count = 0;
    uint8_t blockable = 0;  // something can come to stand in it
    uint8_t blocked = 0;    // something stands in it: no path leads through it
    uint16_t zones[zone_kind_count] = {};          // normal rooms
    uint16_t flipped_zones[zone_kind_count] = {};  // rooms flipped
};

constexpr int32_t box_none = -1;

// How high a step up and how deep a drop join the boxes of one zone kind.
// The real first-generation levels group their boxes so: ground 1 joins
// boxes whose floors differ by at most 256, ground 2 by 512; fly joins all.
struct zone_limits {
    int32_t step = 0;
    int32_t drop = 0;
};
zone_limits zone_kind_limits(zone_kind kind);

// Fills the world's boxes and overlaps and each cell's box (sector.box).
void boxes_build(world& w, const tr_level& level);

// Marks a box blocked (something came to stand in it) or open again; every
// change counts in world.box_block_changes. A box outside the world's is
// passed over.
void world_box_set_blocked(world& w, uint32_t box, bool blocked);

// The box a level cell names: the file's box index, which the third
// generation on keeps in bits 4 to 14 (all ones for none), or box_none.
int32_t cell_box_index(uint16_t file_value, int32_t game_version, uint32_t box_count);

// Whether the level has zones of the kind (the first generation has no
// ground 3 and 4).
bool world_has_zone_kind(const world& w, zone_kind kind);
// The zones in force: the flipped ones while any flip stands flipped.
bool world_zones_flipped(const world& w);
uint16_t world_box_zone(const world& w, uint32_t box, zone_kind kind);

// The box under p: the cell at p in its room (hint first, as
// world_find_room_near), followed down through openings in the floor; or
// box_none.
int32_t world_box_at(world& w, const vector3& p, room* hint);

// The point of the box nearest p at the box's floor, kept `margin` inside
// its edges (at most to its middle), for a creature to walk toward.
vector3 box_nearest_point(const world_box& b, const vector3& p, float margin);

// Whether p lies over the box's rectangle (the level's boxes may overlap:
// a point can lie over boxes other than its cell's).
bool box_holds(const world_box& b, const vector3& p);

// The point a creature at p, over box `from`, makes for to walk into box
// `to`: the point of their common part nearest p, kept `margin` from its
// edges (at most to its middle), or where they only touch, `margin` over
// the border into `to`; so the way there stays over `from` and crosses
// into `to` where the two meet. Boxes apart give box_nearest_point of `to`.
vector3 box_step_point(const world_box& from, const world_box& to, const vector3& p, float margin);
