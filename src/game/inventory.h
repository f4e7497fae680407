#pragma once
// What the player carries: each kind of pickup it has taken, by the
// pickup's object id, with a count, in the order first taken. One record,
// inventory_items, for the whole run: a level's end keeps the weapons,
// ammunition and medipacks for the next level and drops its keys and
// puzzle items (inventory_keep_for_next_level); any other load of a level
// starts empty, and a save keeps it (game/save_state.h).
#include <cstdint>
#include <vector>

struct inventory_entry {
    uint32_t object_id = 0;  // the pickup's
    int32_t count = 0;       // always above 0
};

struct inventory_record {
    int32_t game_version = -1;  // whose object ids these are
    std::vector<inventory_entry> entries;
};

extern inventory_record inventory_items;

// Empty, for a level of the generation.
void inventory_clear(int32_t game_version);
void inventory_add(uint32_t object_id, int32_t count = 1);
// One fewer; false (and nothing changes) when none is carried.
bool inventory_take(uint32_t object_id);
int32_t inventory_count(uint32_t object_id);
// Drops the keys and puzzle items, keeps the rest.
void inventory_keep_for_next_level();
// The pickup's name for the player, "Object N" for one the tables do not
// name.
const char* inventory_name(int32_t game_version, uint32_t object_id, char (&scratch)[32]);

// Registers "inventory" (game_register_commands calls it).
void inventory_register_command();
