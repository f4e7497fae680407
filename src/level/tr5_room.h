#pragma once
// Fifth-generation rooms: self-contained blocks tagged 'XELA', each a
// 208-byte header of counts, separators and offsets (relative to the end of
// the header) followed by lights, sectors, portals, static meshes, geometry
// layers, polygons and vertices. Polygons and vertices are stored per layer;
// the reader joins them into the room's lists, turning each layer's vertex
// indices into room-wide ones.
#include <SDL.h>

#include "level/level.h"

// From the level stream: tag, size, then the room block itself.
void read_tr5_room(SDL_RWops* src, tr_room& room);

void read_tr5_room_light(SDL_RWops* src, tr_room_light& light);
void read_tr5_room_layer(SDL_RWops* src, tr5_room_layer& layer);
