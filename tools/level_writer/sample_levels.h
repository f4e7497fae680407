#pragma once
// Ready-made level descriptions for tests, sample files and fuzz seeds.
//
// minimal_level: a small valid file of a generation: the colour page
//   (level_builders.h) and one 3 x 3 room whose inner cell has a floor, a
//   ceiling and four walls; no models.
// sample_level: three rooms in a row along +x joined by portals, with solid
//   colour floors, walls and ceilings (room r: floor block 3r, walls 3r + 1,
//   ceiling 3r + 2), floor data, a placed static mesh, room sprites, a
//   player model (object 0: three cube meshes, a mesh tree, 104 animations
//   with state changes and dispatches), a creature model, two sprite
//   textures with their sequences, boxes, and entities: the player in room
//   0, the creature in room 1 and a sprite item in room 2.
//   Everything positional is placed relative to sample::origin_x/origin_z,
//   which put the rooms a few thousand units ahead of the engine's start
//   camera, so the level is in view at start (seen from outside).
#include <cstdint>

#include "level_writer/level_desc.h"

namespace lw {

level minimal_level(int32_t game_version);
level sample_level(int32_t game_version);
// light_rooms_level: three first-generation box rooms alike except for their
//   light, far apart along the world's diagonal (so that a light along the
//   camera's position vector falls alike in all) and not joined: room 0's
//   vertices at file light 4096 (shows a texture as it is), room 1's at 7168
//   (a quarter of that), room 2's at 8191 (black); all with ambient 4096 and the same two static
//   meshes, intensity 4096 at the lower x and 7168 at the higher; a lamp of
//   brightness 8191 and fade 1024 just above the player's start in room 0,
//   none in the others. With `with_player` false the level has no entities.
level light_rooms_level(bool with_player);

// Ids and indices sample_level uses.
namespace sample {
// File units of the sample's origin: every room, light, entity, static mesh
// placement and first-generation box is shifted by it. World (x, y) of a
// sample point is file (x, z), so world = (origin_x + x, origin_z + z).
// Multiples of 1024 keep rooms on the sector grid; origin_x keeps the start
// camera (world x 300) on room 0's side of both portals.
const int32_t origin_x = -3072;
const int32_t origin_z = -7168;
const int32_t player_id = 0;
const int32_t creature_id = 35;
const int32_t static_id = 10;
const int32_t sprite_item_id = 180;
const int32_t second_sprite_id = 181;
const int room_count = 3;
const int player_meshes = 3;
const int player_animations = 104;
const int creature_animations = 2;
const int static_block = 9;    // colour block of the static mesh
const int player_block = 10;   // blocks 10 to 12: player meshes
const int sprite_blocks[2] = {13, 14};
}  // namespace sample

// Places light_rooms_level uses, in file units: room r's origin is
// (origin + r * step) along both x and z; offsets count from a room's origin.
namespace light_rooms {
const int32_t origin = 61440;
const int32_t step = 8192;
const uint16_t cells = 6;  // per side, the wall ring included
const int16_t bright = 4096;
const int16_t dark = 7168;
const int16_t black = 8191;
const int32_t player_x = 3072, player_z = 2048;  // the player faces +z
const int32_t static_x[2] = {2048, 4096};
const int32_t static_z = 4096;
const int floor_block = 0, wall_block = 1, ceiling_block = 14;
}  // namespace light_rooms

}  // namespace lw
