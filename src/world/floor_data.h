#pragma once
// The floor data of a level: a list of 16-bit words that cells point into.
// A cell's data is a chain of entries. An entry word names its function in
// bits 0-4 and its sub-function in bits 8-14; bit 15 marks the cell's last
// entry. Every function but one carries at most one more word; a trigger
// carries a setup word and a list of action words instead.
//
// floor_data_decode turns one cell's chain into plain records without
// allocating or printing, so the world build, the game's triggers and the
// console's listings read the same entries. Every read stays inside the
// words given; a chain that runs past them is an error, never a guess.
#include <cstdint>

enum floor_function : uint8_t {
    floor_none = 0,
    floor_portal = 1,        // the word that follows names the room beyond
    floor_slant = 2,         // one word
    ceiling_slant = 3,       // one word
    floor_trigger = 4,       // setup word, then actions
    floor_death = 5,
    floor_climb = 6,         // climbable walls, from the second generation on
    floor_triangle_first = 7,   // triangulated floors and ceilings, one word each
    floor_triangle_last = 18,
    floor_monkey = 19,
};

// The sub-function of a trigger entry.
enum trigger_type : uint8_t {
    trigger_plain = 0,    // the player anywhere on the sector
    trigger_pad = 1,      // the player on the sector's floor
    trigger_switch = 2,   // the first action names the switch
    trigger_key = 3,      // the first action names the keyhole
    trigger_pickup = 4,   // the first action names the pickup
    trigger_heavy = 5,    // an item on the sector
    trigger_antipad = 6,  // the player on the floor; deactivates
    trigger_combat = 7,
    trigger_dummy = 8,    // only marks the floor of a bridge
    trigger_antitrigger = 9,  // deactivates
};

enum trigger_action : uint8_t {
    action_item = 0,      // parameter: the item index
    action_camera = 1,    // one more word follows
    action_current = 2,
    action_flipmap = 3,   // parameter: the flip number
    action_flip_on = 4,
    action_flip_off = 5,
    action_look_at = 6,
    action_end_level = 7,
    action_music = 8,
    action_effect = 9,
    action_secret = 10,
    action_clear_bodies = 11,
    action_flyby = 12,
    action_cutscene = 13,
};

struct floor_action {
    uint8_t action = 0;      // bits 10-14 of the action word
    uint16_t parameter = 0;  // bits 0-9
    uint16_t extra = 0;      // the camera action's second word, else 0
};

struct floor_entry {
    uint8_t function = 0;      // bits 0-4
    uint8_t sub_function = 0;  // bits 8-14; a trigger's type
    uint16_t data = 0;         // the word after a one-word function, else 0
    // Triggers only, from the setup word.
    uint8_t timer = 0;  // seconds; 0 none
    uint8_t once = 0;
    uint8_t mask = 0;   // five bits
    uint16_t first_action = 0;  // into floor_cell_data::actions
    uint16_t action_count = 0;
};

constexpr uint16_t floor_entry_capacity = 32;
constexpr uint16_t floor_action_capacity = 128;

struct floor_cell_data {
    uint16_t entry_count = 0;
    floor_entry entries[floor_entry_capacity];
    uint16_t action_count = 0;
    floor_action actions[floor_action_capacity];
};

enum class floor_data_status : uint8_t {
    ok,
    past_end,           // an entry or its words run past the last word
    too_many_entries,   // more than floor_entry_capacity
    too_many_actions,   // more than floor_action_capacity
};

// Decodes the chain that starts at word index start into out (emptied
// first). Index 0 means the cell has no floor data: ok with no entries. On
// an error out keeps the entries decoded whole before it.
floor_data_status floor_data_decode(const uint16_t* words, uint32_t size, uint32_t start, floor_cell_data& out);
const char* floor_data_status_text(floor_data_status status);

// 1 when one of the decoded triggers has an end-level action, else 0.
int16_t floor_data_ends_level(const floor_cell_data& cell);

// Names for listings ("portal", "pad", "end level", ...); none (nullptr)
// for a value without a name, which a listing shows as its number.
const char* floor_function_name(uint8_t function);
const char* trigger_type_name(uint8_t type);
const char* trigger_action_name(uint8_t action);
