#pragma once
// The world's console commands for players and level authors: "rooms"
// lists every room (box, flags, portals), "rooms N" shows one room's cells
// (heights, slants, links, floor data), its ambient light and lamps, static
// meshes and neighbours, "items" lists the level's items (object id, model
// or sprite, room, position, angle, state) and "items ROOM" those of one
// room. The listings themselves are world/level_listing.h's.
void world_register_commands();
