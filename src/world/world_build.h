#pragma once
// Building the world from a level record: world_build fills an empty world
// in a fixed order of steps (meshes, sprites, rooms, cell links, near-room
// lists, skeletal models, the items and the player's skin, the sky), asking
// the two scripts of world/scripts.h on the way. The level loading of the
// application shell (app/level_load.h) runs it between reading the file and
// making the entities.
#include <cstdint>

struct tr_level;
struct world;

// A fatal error found while building names the file (path, which may be
// null) and where the build stood (world/build_place.h).
void world_build(world& w, tr_level& level, const char* path = nullptr);

// The sprite table: one sprite per level sprite texture; the first sprite of
// each sequence carries the sequence's object id.
void sprites_build(world& w, const tr_level& level);

// The model drawn around the camera as the sky, by generation, or none.
void world_choose_sky(world& w, int32_t game_version);
