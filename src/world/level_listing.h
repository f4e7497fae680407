#pragma once
// The listings of a built level for players and level authors, one line at
// a time to a line sink: the console's commands print them on the console,
// tools/level_info on standard output, so the two read alike line for line
// and a level author can diff two versions of a level.
//
// Heights are world z (up positive, the units of "pos") of the floor and
// the ceiling at a cell's centre, as world/floor_height.h finds them (past
// a room below or above, on a slant at its middle); slants are the floor
// data's two signed bytes, x and z, in clicks (256 units) across a cell.
// Nothing here allocates per line or changes the world.
#include <cstdint>

struct room;
struct sector;
struct world;

using listing_line = void (*)(const char* text);

// Every room: index, box, water, alternate room, portal count.
void list_rooms(const world& w, listing_line out);
// One room: its line, then every open cell's floor and ceiling height, its
// slants, its portal and the rooms below and above, and its other floor
// data decoded; the solid cells counted; ambient light, lamps, static
// meshes, neighbours.
void list_room(world& w, room& r, listing_line out);
// The level's items (or those of one room): index, object id, model or
// sprite, room, position, angle, state.
void list_items(const world& w, const room* only, listing_line out);
// Every cell whose triggers act on item index: room, cell, type, mask,
// timer, once, and the switch, keyhole or pickup of its first action.
void list_item_triggers(const world& w, uint32_t index, listing_line out);
// The cell's triggers, one line each with their actions, and whether it
// ends the level.
void list_sector_triggers(const world& w, const sector& s, listing_line out);
