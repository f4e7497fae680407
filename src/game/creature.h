#pragma once
// Creatures: the level's wolves, bears and bats as controllers of the items
// layer (game/items.h), while the cvar "creatures" is 1 when the level
// starts (0: they stand playing their first animation, as every item
// without a kind). Each is driven by its own model: its controller only
// picks the state it heads for, and the model's state changes, found by
// state id, play the way there (through the states between, where no
// change leads there at once).
//
//   waits  until a trigger activates its item (a trigger's object action).
//          It plays its first animation where that loops on itself, else
//          holds that animation's first key frame (a bat hanging);
//   awake  once the player comes within creature_sense_range it hunts it:
//          over its path through the boxes (world/box_path.h) toward the
//          player's box, in the zone of its kind, then straight at the
//          player; close by it attacks. An attack lands once each time its
//          animation passes its middle key frame, if the player is still in
//          reach before it, and costs the player the kind's bite in hit
//          points (game/health.h); a dead player is no prey. Ground creatures keep to the floors of the boxes their
//          zone joins; flyers rise and sink toward the player's chest;
//   dead   at 0 hit points (shots, creature_hit): it plays its death
//          animation (a flyer falls to the floor first) and stays there as
//          a body.
//
// The creatures' paths share one budget of boxes a frame
// (creature_path_budget), taken in turns, so that many creatures never
// stall a frame; a creature whose search is not done yet heads on as
// before. A kind (item_wolf.cpp, item_bear.cpp, item_bat.cpp) is a table of
// its states and numbers and one function that picks the state from what
// the creature sees.
#include <cstdint>

#include "level/level.h"

struct animated_model;
struct creature_record;
struct world;
enum class creature_mode : uint8_t;

// What a hunting creature sees of the player this frame.
struct creature_view {
    float distance = 0.0f;  // horizontal, to the player's feet
    float bearing = 0.0f;   // degrees from its heading to the player, -180..180, positive to its left
    float target_bearing = 0.0f;  // the same to the point its path heads for
    float height = 0.0f;    // the player's feet above its own position
    bool in_reach = false;  // within its reach and before it: an attack would land
    bool way = false;       // its path leads to the player (or it stands in the player's box)
};

struct creature_kind {
    const char* hit_points_cvar;  // its hit points at the start
    const char* bite_cvar;        // the player's hit points an attack of it costs
    zone_kind zone;
    bool flies;
    float reach;       // an attack lands within this distance of the player's feet
    float radius;      // it keeps this far from the walls
    float stand_off;   // and its origin this far from the player's
    float turn_rate;   // degrees a second
    uint32_t attack_states;  // a bit per state id (below 32) whose animation attacks
    uint16_t rest_state;     // awake, before it has sensed the player or without a way to it
    uint16_t death_state;
    int16_t fall_state;      // a flyer falls dead in this state; -1 for ground creatures
    // The state to head for while it hunts, from its current state.
    uint16_t (*choose)(const creature_view& view, uint32_t state);
};

// The cvar "creatures" is 1.
bool creatures_enabled();

// The item's record, its hit points from the kind's cvar, and waiting
// (nothing while creatures are off).
void creature_start(world& w, uint32_t index, const creature_kind& kind);
// One frame of dt seconds of the creature, as above.
void creature_update(world& w, uint32_t index, float dt, const creature_kind& kind);
// Before the creatures' updates of a frame: the player's box, and the paths
// of the hunting creatures under the frame's budget, each frame another
// creature first.
void creatures_frame(world& w);

// A hit of the player's weapons: hit points (rounded to a whole number)
// off the creature of item index; at 0 it dies. A hit wakes a waiting creature and makes it hunt. False when
// the item is no live creature.
bool creature_hit(world& w, uint32_t index, float hit_points);
// A creature as a save left it (game/save_items.h), its entity at its
// item's position: its mode, hit points, whether it hunts and its heading.
// Nothing for an item without a record.
void creature_restore(world& w, uint32_t index, creature_mode mode, int hit_points, bool hunting, float heading);
// The creature's record, none for an item that has none.
creature_record* creature_of(world& w, uint32_t index);
const creature_record* creature_of(const world& w, uint32_t index);

// The state after `from` on the shortest way to `to` through the model's
// state changes (those with a dispatch); `to` itself when a change leads
// there at once; -1 when no way leads there, or for states from 64 on.
int creature_state_toward(const animated_model& m, uint32_t from, uint32_t to);
