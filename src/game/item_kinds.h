#pragma once
// The kinds of the level's things, and the one table that maps each
// generation's object ids to them (item_kinds.cpp). An id that the table of
// its generation does not name has no kind here; game/items.h says what
// becomes of it.
#include <cstdint>

enum class item_kind : uint8_t {
    none,
    door,
    trapdoor,
    switch_lever,  // "switch" is a keyword
    bridge,
    camera_target,
    collapsing_floor,
    block,
    pickup,       // weapons, ammunition, medipacks, puzzle items and keys
    puzzle_hole,
    key_hole,
    wolf,
    bear,
    bat,
    dart_emitter,
    swinging_blade,
    count,  // not a kind: how many there are, so the table of names keeps up
};

// The kind's name in listings and labels: "collapsing floor", "key hole";
// "item" for none.
const char* item_kind_name(item_kind kind);

// The kind the generation's table gives the object id; none when it names
// none.
item_kind item_kind_of_id(int32_t game_version, uint32_t object_id);
// Whether the table names every kind of the generation's ids (the first
// generation's); in the others an id it does not name may still be a door,
// a trapdoor or a switch (game/items.h).
bool item_table_is_whole(int32_t game_version);
// What a pickup gives the inventory (game/inventory.h).
enum class pickup_class : uint8_t { none, weapon, ammunition, medipack, puzzle, key };
struct pickup_info {
    pickup_class type = pickup_class::none;
    const char* name = "";
    uint32_t look = 0;  // the model the inventory shows it with, 0 none
    float heals = 0.0f;  // a medipack's hit points (game/health.h)
};
// none for an id that is not a pickup of the generation.
pickup_info pickup_info_of(int32_t game_version, uint32_t object_id);
// The pickup that fits a hole, and the model a used puzzle hole shows
// instead of its own; 0 for none.
uint32_t hole_fitting_pickup(int32_t game_version, uint32_t hole_id);
uint32_t hole_done_model(int32_t game_version, uint32_t hole_id);

// Whether triggers change the masks of an item of the kind (bridges take
// none: the triggers that name them only mark their floors).
bool item_kind_takes_triggers(item_kind kind);
