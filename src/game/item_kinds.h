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
};

// The kind the generation's table gives the object id; none when it names
// none.
item_kind item_kind_of_id(int32_t game_version, uint32_t object_id);
// Whether the table names every kind of the generation's ids (the first
// generation's); in the others an id it does not name may still be a door,
// a trapdoor or a switch (game/items.h).
bool item_table_is_whole(int32_t game_version);
// Whether triggers change the masks of an item of the kind (bridges take
// none: the triggers that name them only mark their floors).
bool item_kind_takes_triggers(item_kind kind);
