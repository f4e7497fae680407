#pragma once
// The level's own triggers at work, while the cvar "triggers" is 1 (0 keeps
// every item as the level placed it). The world keeps each cell's decoded
// triggers and each item's activation state (world/world.h); this unit
// fires them and applies what they change.
//
// Each frame the sector under the player fires its plain triggers, its pads
// and antipads when the player is on its floor, and its antitriggers; the
// sector under each moving free body fires its heavy triggers. A switch
// trigger fires from its switch (game/items.h). A trigger ORs its mask into
// each item it names (an antipad or antitrigger clears it instead, a switch
// XORs it); an item whose mask is full is active, or inactive when it
// started active (reversed). A timer deactivates the item after that many
// seconds; an item a "once" trigger reached stays as it is. What an item
// then does is its controller's (game/items.h); items invisible at the
// start are hidden until activated.
//
// Flipmap actions take the trigger's mask into their flip's mask and flip
// the rooms while it is full; flip on and flip off flip them one way.
// Camera and look-at actions cut the view (game/camera_cut.h) while the
// cvar "cam_cuts" is 1. With sound on (sound/sound.h) the soundtrack action
// plays its track (sound/music.h). End level, music without sound and the
// other actions are logged once each.
#include <cstdint>

#include "math/vector.h"

struct room;
struct sector;
struct world;
struct world_trigger;

// How a trigger changes the masks of the items it names.
enum class trigger_mask_op : uint8_t { set, toggle, clear };

// The cvar "triggers" is 1.
bool triggers_enabled();
// One frame of dt seconds: timers, the player's sector, heavy bodies.
void triggers_update(world& w, float dt);

// The sector whose floor lies under p, from p's cell in r through wall
// portals and the rooms below; none when p is in no cell of r.
sector* trigger_floor_sector(world& w, room* r, const vector3& p);
// Fires with op the sector's triggers of the type whose first action names
// item index (a switch's, a pickup's, a hole's); true when one fired.
bool trigger_fire_for_item(world& w, const sector& s, uint8_t type, uint32_t index, trigger_mask_op op);
// Fires the sector's heavy triggers, as for an item come to rest on it.
void triggers_fire_heavy(world& w, const sector& s);
// Fires one trigger: its item actions with op, its other actions logged.
void trigger_fire(world& w, world_trigger& t, trigger_mask_op op);
// Changes the mask of item index as a trigger with this mask, timer and
// once bit does, then its state.
void item_trigger(world& w, uint32_t index, uint8_t mask, uint8_t timer, uint8_t once, trigger_mask_op op);
// Sets the item active or not; an activated item is shown.
void item_set_active(world& w, uint32_t index, bool active);
// Toggles flip n (world/flipmap.h), every flip for n < 0, and puts the
// physics world's room bodies in step; false when no room changed.
bool trigger_flip(world& w, int n);
