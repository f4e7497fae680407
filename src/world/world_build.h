#pragma once
// Loading a level and building the world from it.
//
// load_level reads the file into a level record, prints its summary, throws
// the old world away and builds the new one, uploads the texture pages and
// hands the world to the renderer; the record lives only inside the call.
// world_build is the part without GL: it fills an empty world from a record
// in a fixed order of steps (meshes, sprites, rooms, cell links, near-room
// lists, skeletal models, entities and the player, the sky), asking the two
// scripts of world/scripts.h on the way, and frees the record's frame data.
#include <cstdint>

struct tr_level;
struct world;

// False, with nothing changed, when the file is not recognised as a level.
// A recognised file with errors ends the program (fatal_error).
bool load_level(const char* path);

void world_build(world& w, tr_level& level);

// The sprite table: one sprite per level sprite texture; the first sprite of
// each sequence carries the sequence's object id.
void sprites_build(world& w, const tr_level& level);

// The model drawn around the camera as the sky, by generation, or none.
void world_choose_sky(world& w, int32_t game_version);
