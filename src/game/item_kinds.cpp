/*
 * Static tables turn a level's object ids into item kinds, display names and pickup details, and a
 * few small functions search them. A lookup needs the game version code as well as the id, since
 * each row holds only for a run of codes. The hole functions first classify the id through the
 * kind table, then reach the related object by a fixed id offset. Nothing here keeps state or
 * changes after start, so the functions can be called in any order.
 */
#include "game/item_kinds.h"

#include <iterator>

namespace {

// One row per run of object ids of a run of generation codes.
struct kind_row {
    // Both runs include their ends: a row with ids 48 to 51 covers four objects.
    int32_t first_code, last_code;
    uint32_t first_id, last_id;
    item_kind kind;
};

constexpr int32_t tr1_first = 0, tr1_last = 2;

// The id runs don't overlap, so row order doesn't affect the result; a new row that overlapped
// would lose to the one above it. Ids in the gaps, such as 39 or 92, come out as item_kind::none.
const kind_row kind_table[] = {
    {tr1_first, tr1_last, 7, 7, item_kind::wolf},
    {tr1_first, tr1_last, 8, 8, item_kind::bear},
    {tr1_first, tr1_last, 9, 9, item_kind::bat},
    {tr1_first, tr1_last, 35, 35, item_kind::collapsing_floor},
    {tr1_first, tr1_last, 36, 36, item_kind::swinging_blade},
    {tr1_first, tr1_last, 40, 40, item_kind::dart_emitter},  // its darts are 39
    {tr1_first, tr1_last, 48, 51, item_kind::block},
    {tr1_first, tr1_last, 55, 56, item_kind::switch_lever},  // 56 under water
    {tr1_first, tr1_last, 57, 64, item_kind::door},
    {tr1_first, tr1_last, 65, 66, item_kind::trapdoor},
    {tr1_first, tr1_last, 68, 70, item_kind::bridge},  // flat, tilted once, tilted twice
    {tr1_first, tr1_last, 84, 91, item_kind::pickup},  // weapons, then their ammunition
    {tr1_first, tr1_last, 93, 94, item_kind::pickup},  // medipacks
    {tr1_first, tr1_last, 110, 113, item_kind::pickup},  // puzzle items
    {tr1_first, tr1_last, 118, 121, item_kind::puzzle_hole},
    {tr1_first, tr1_last, 129, 132, item_kind::pickup},  // keys
    {tr1_first, tr1_last, 137, 140, item_kind::key_hole},
    {tr1_first, tr1_last, 169, 169, item_kind::camera_target},
};

struct kind_name_row {
    item_kind kind;
    const char* name;
};

// In the enum's order, one row per kind.
constexpr kind_name_row kind_names[] = {
    {item_kind::none, "item"},
    {item_kind::door, "door"},
    {item_kind::trapdoor, "trapdoor"},
    {item_kind::switch_lever, "switch"},
    {item_kind::bridge, "bridge"},
    {item_kind::camera_target, "camera target"},
    {item_kind::collapsing_floor, "collapsing floor"},
    {item_kind::block, "block"},
    {item_kind::pickup, "pickup"},
    {item_kind::puzzle_hole, "puzzle hole"},
    {item_kind::key_hole, "key hole"},
    {item_kind::wolf, "wolf"},
    {item_kind::bear, "bear"},
    {item_kind::bat, "bat"},
    {item_kind::dart_emitter, "dart emitter"},
    {item_kind::swinging_blade, "swinging blade"},
};

// Evaluated at compile time, so a misplaced name row stops the build. item_kind_name depends on
// this, because it uses the kind's value as the index.
constexpr bool names_in_order() {
    for (size_t k = 0; k < std::size(kind_names); ++k)
        if (kind_names[k].kind != static_cast<item_kind>(k)) return false;
    // The loop alone would pass a table that lacks its last rows; comparing the size with count
    // catches that.
    return std::size(kind_names) == static_cast<size_t>(item_kind::count);
}
static_assert(names_in_order(), "every item kind has its row in kind_names, in the enum's order");

struct pickup_row {
    int32_t first_code, last_code;
    uint32_t id;
    pickup_info info;
};

// These ids are the same ones kind_table marks as pickup. Keep the two in step: an id added only
// there would be a pickup with empty details.
const pickup_row pickup_table[] = {
    {tr1_first, tr1_last, 84, {pickup_class::weapon, "Pistols", 99}},
    {tr1_first, tr1_last, 85, {pickup_class::weapon, "Shotgun", 100}},
    {tr1_first, tr1_last, 86, {pickup_class::weapon, "Magnums", 101}},
    {tr1_first, tr1_last, 87, {pickup_class::weapon, "Uzis", 102}},
    {tr1_first, tr1_last, 88, {pickup_class::ammunition, "Pistol clips", 103}},
    {tr1_first, tr1_last, 89, {pickup_class::ammunition, "Shotgun shells", 104}},
    {tr1_first, tr1_last, 90, {pickup_class::ammunition, "Magnum clips", 105}},
    {tr1_first, tr1_last, 91, {pickup_class::ammunition, "Uzi clips", 106}},
    {tr1_first, tr1_last, 93, {pickup_class::medipack, "Small medipack", 108, 500}},
    {tr1_first, tr1_last, 94, {pickup_class::medipack, "Large medipack", 109, 1000}},
    {tr1_first, tr1_last, 110, {pickup_class::puzzle, "Puzzle 1", 114}},
    {tr1_first, tr1_last, 111, {pickup_class::puzzle, "Puzzle 2", 115}},
    {tr1_first, tr1_last, 112, {pickup_class::puzzle, "Puzzle 3", 116}},
    {tr1_first, tr1_last, 113, {pickup_class::puzzle, "Puzzle 4", 117}},
    {tr1_first, tr1_last, 129, {pickup_class::key, "Key 1", 133}},
    {tr1_first, tr1_last, 130, {pickup_class::key, "Key 2", 134}},
    {tr1_first, tr1_last, 131, {pickup_class::key, "Key 3", 135}},
    {tr1_first, tr1_last, 132, {pickup_class::key, "Key 4", 136}},
};

// The first generation's holes: the item that fits is 8 below, a puzzle
// hole's done model 4 above.
constexpr uint32_t tr1_hole_to_item = 8, tr1_hole_to_done = 4;

}  // namespace

item_kind item_kind_of_id(int32_t game_version, uint32_t object_id) {
    for (const kind_row& row : kind_table)
        if (game_version >= row.first_code && game_version <= row.last_code && object_id >= row.first_id &&
            object_id <= row.last_id)
            return row.kind;
    return item_kind::none;
}

const char* item_kind_name(item_kind kind) {
    const size_t k = static_cast<size_t>(kind);
    // A value past the table, count included, gets the first row's name, "item".
    return k < std::size(kind_names) ? kind_names[k].name : kind_names[0].name;
}

pickup_info pickup_info_of(int32_t game_version, uint32_t object_id) {
    for (const pickup_row& row : pickup_table)
        if (game_version >= row.first_code && game_version <= row.last_code && row.id == object_id) return row.info;
    // An id without a row yields a value-initialised pickup_info, not an error.
    return {};
}

uint32_t hole_fitting_pickup(int32_t game_version, uint32_t hole_id) {
    const item_kind kind = item_kind_of_id(game_version, hole_id);
    // Zero means no fitting item, for ids that aren't holes.
    if (kind != item_kind::puzzle_hole && kind != item_kind::key_hole) return 0;
    // Both hole runs lie the same distance above their items: puzzle hole 118 takes 110, key hole
    // 137 takes 129.
    return hole_id - tr1_hole_to_item;
}

uint32_t hole_done_model(int32_t game_version, uint32_t hole_id) {
    // Puzzle hole 118 becomes 122. Key holes give 0, which show_done_model in the hole controller
    // takes as no model to swap in.
    return item_kind_of_id(game_version, hole_id) == item_kind::puzzle_hole ? hole_id + tr1_hole_to_done : 0;
}

// True for codes 0 to 2, the span every row above uses; rows added for other codes don't widen it
// by themselves.
bool item_table_is_whole(int32_t game_version) { return game_version >= tr1_first && game_version <= tr1_last; }

bool item_kind_takes_triggers(item_kind kind) { return kind != item_kind::bridge; }
