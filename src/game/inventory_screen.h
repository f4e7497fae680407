#pragma once
// The inventory screen, while the cvar "inventory" is 1: the inventory key
// (I) opens it over the paused game, with the carried items in a ring
// (game/inventory.h), each drawn with its inventory model where the level
// has one, and below it every carried item's name and count, the selected
// one in brackets. A and D turn the ring, Return uses the selected item,
// the inventory key closes it again.
// Using a medipack restores its hit points (a small one 500, a large one
// 1000, up to the full 1000: game/health.h), is used up and closes the
// screen; at full health, or while the game keeps no health, it says so
// and the medipack is kept. Using a key or puzzle item closes the screen
// and tries the hole the player faces, as Ctrl does (game/items.h); other
// things have no use yet. The screen opens only over a level with a player
// and pauses everything but itself.
//
// The screen's record lives here; the game update asks it first each frame
// (inventory_screen_update) and stops there while it is open.
#include <cstdint>
#include <string>
#include <vector>

struct world;

// One frame of the keys (control_state); true while the screen is open.
bool inventory_screen_update(world& w, float dt);
bool inventory_screen_open();
// The selected entry of the inventory, and the ring's turn, in entries
// (eased toward the selected one).
int inventory_screen_selected();
float inventory_screen_turn();
// One line per carried item, in the ring's order: "Name  x Count", the
// selected one "[ Name  x Count ]"; made when the screen opens, turns or
// uses an item.
const std::vector<std::string>& inventory_screen_lines();
// Closed, the keys forgotten: at every level start.
void inventory_screen_reset();
