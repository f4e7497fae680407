#pragma once
// Room records of the first to fourth generation, and the room sub-records
// the fifth generation's own room reader reuses (portals, sectors, static
// meshes).
//
// The generation code picks the variant of a record; tr_gen_of maps the
// game_version codes (0-2 TR1, 3-4 TR2, 5 TR3, 6-7 TR4, 8 TR5) onto it.
#include <SDL.h>

#include <cstdint>

#include "level/level.h"

enum class tr_gen : uint8_t { tr1, tr2, tr3, tr4, tr5 };

tr_gen tr_gen_of(int32_t game_version);

// Rooms block of TR1-TR4: a uint16 count, then that many read_tr_room.
void read_tr_rooms(tr_level& level, SDL_RWops* src, tr_gen gen);

// One TR1-TR4 room. The room's data block is taken at its declared size:
// reading always goes on at its declared end.
void read_tr_room(SDL_RWops* src, tr_room& room, tr_gen gen);

// Adjoining room, normal, four vertices (32 bytes); the normal must be a
// unit world axis, else fatal "read_tr_room_portal: normal not on world axis".
void read_tr_room_portal(SDL_RWops* src, tr_room_portal& portal);

// count portals into room.portals (room.num_portals set to count).
void read_tr_room_portals(SDL_RWops* src, tr_room& room, uint16_t count);

// room.num_z_sectors * room.num_x_sectors sectors into room.sectors.
void read_tr_room_sectors(SDL_RWops* src, tr_room& room);

// count static meshes of the generation's layout into room.static_meshes
// (room.num_static_meshes set to count). TR3, TR4 and TR5 share one layout.
void read_tr_room_static_meshes(SDL_RWops* src, tr_room& room, uint16_t count, tr_gen gen);
