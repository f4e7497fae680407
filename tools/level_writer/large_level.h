#pragma once
// A first-generation level the size of a real one of many rooms, for
// measuring what grows with a level: box rooms of 1024-unit cells on a
// snake through rows, each room joined to the next by a doorway one cell
// wide (a portal pair), every open cell with a floor and a ceiling and walls
// in 1024-high bands, a few floor cells cut into two triangles, two static
// meshes and now and then a plant sprite per room, the demo's figure
// (demo_level.h) as the player in the first room with the demo's sounds
// (its footsteps and the door's, no ambient sources), and the demo's pages
// repainted in other colours up to large::page_count pages.
//
// large_level(large::room_count) has the counts of a real level of 94
// rooms: its rooms, 13 pages and 169 sprite textures, and per room the faces
// of LEVEL1.PHD's rooms (196 on average, one in 16 a triangle). Its flat
// cells share their corners, so a room has 196 vertices against LEVEL1's
// 220. Smaller and larger ones (bench_level's 16, 64 and 256 rooms) repeat
// the same rooms.
#include <cstdint>

#include "level_writer/level_desc.h"

namespace lw {

level large_level(int room_count);

namespace large {

const int room_count = 94;
const int page_count = 13;
const int sprite_texture_count = 169;
// The faces and vertices of large_level(room_count); it checks itself
// against them.
const int rectangle_count = 17228;
const int triangle_count = 1128;
const int vertex_count = 18400;
// Where the player stands: room 0, feet at file (x, y, z), facing +x.
const int32_t player_x = 1536, player_y = 0, player_z = 2560;

}  // namespace large
}  // namespace lw
