#pragma once
// The level's things: what each item does. Every item of the level
// (world.level_items) has a kind (game/item_kinds.h), found once per level
// from its object id through the generation's table; an item whose id the
// table does not name is inert and stays as the level placed it. Each
// kind's controller lives in a file of its own (item_door.cpp,
// item_switch.cpp, ...), and the game update runs every controller the
// same way:
//
//   items_start   once, after the entities are built: bodies and the start
//                 state;
//   items_update  every frame, before the entities' animations: first a
//                 press of the action key (Ctrl) is offered to the items'
//                 `use` in level order until one takes it, then the
//                 creatures' paths of the frame (game/creature.h), then
//                 every item's `update` acts on its activation state.
//
// Triggers never act on an item themselves: they only change its mask and
// so its activation state (game/triggers.h), and its controller follows.
//
// A new kind (a trap, a creature) is a new file that defines its
// controller, declared below and listed in item_controller_of (items.cpp),
// and its value in item_kind with one row per generation in the id table
// (item_kinds.cpp). What a kind keeps per item beyond the activation state
// lives in the level item's fields (world/world.h).
#include <cstdint>

#include "game/item_kinds.h"
#include "math/vector.h"

struct entity;
struct level_item;
struct world;

struct item_controller {
    // Each may be none.
    void (*start)(world& w, uint32_t index);
    // Ctrl was pressed: true when this item took the press.
    bool (*use)(world& w, uint32_t index);
    void (*update)(world& w, uint32_t index, float dt);
};

extern const item_controller item_door;
extern const item_controller item_trapdoor;
extern const item_controller item_switch;
extern const item_controller item_camera_target;
extern const item_controller item_bridge;
extern const item_controller item_collapsing_floor;
extern const item_controller item_pickup;
extern const item_controller item_hole;
extern const item_controller item_block;
extern const item_controller item_wolf;  // creatures: game/creature.h
extern const item_controller item_bear;
extern const item_controller item_bat;
extern const item_controller item_dart_emitter;
extern const item_controller item_swinging_blade;

// The controller of a kind; none for a kind without one.
const item_controller* item_controller_of(item_kind kind);
// The kind of item index: the table's, or where a later generation's table
// names no kind, one told from its model (item_two_state.h); none for an
// index past the level's items.
item_kind item_kind_find(const world& w, uint32_t index);

// Where the player looks to work or take an item: its model's centre in the
// current key frame, else its position.
vector3 item_look_point(const level_item& item);
// How near the player works a switch or a hole or takes a pickup.
constexpr float item_reach = 640.0f;
// The player stands within item_reach of the item's position and faces its
// look point within 60 degrees (from nearer than a quarter of the reach it
// need not).
bool player_reaches(const entity& player, const level_item& item);
// Fires the triggers of the type (world/floor_data.h) whose first action
// names item index, under the player and under the item (a sector once),
// each setting its mask.
void items_fire_naming(world& w, uint32_t index, const entity& player, uint8_t type);

// Uses the carried object at a hole the player reaches that it fits, as
// Ctrl there does; false when there is none.
bool items_use_at_hole(world& w, uint32_t object_id);

// A taken item is gone from the level: not drawn (model or sprite), no
// bodies in anyone's way.
void item_remove_from_level(world& w, level_item& item);

// Gives every item its kind, then runs each kind's start.
void items_start(world& w);
// One frame of dt seconds, as above.
void items_update(world& w, float dt);
