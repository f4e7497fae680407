#pragma once
// A level for the creature tests: one box room of 12 x 8 inner cells with a
// box per open cell (joined to the cells beside it, zoned as the real levels
// are), a wall of pillars across it from its south wall that leaves a way
// round at its north end, a trigger that wakes the creatures, and:
//   the player (object 0, one animation) east of the wall;
//   a runner (object 7, the wolf's states: creature_plans.h) west of it,
//     facing north, asleep;
//   a flyer (object 9, the bat's states) hanging from the ceiling in the
//     north-west, waiting at its first key frame;
// The trigger (plain, full mask) is cell (10, 4); it names the runner and
// the flyer. Cell (ix, iz) of the room has its centre at world
// ((ix + 0.5) * 1024, (iz + 0.5) * 1024), floor at world z 0.
#include <cstdint>

#include "level_writer/level_desc.h"

namespace lw {

level creature_level(int32_t game_version);

namespace creature_sample {
const int cells_x = 12, cells_z = 8;
const int wall_x = 6, wall_last_z = 6;  // pillars at cells (6, 1) .. (6, 6)
const int player_item = 0, runner_item = 1, flyer_item = 2;
const uint32_t runner_id = 7, flyer_id = 9;
const int player_cell[2] = {9, 2}, runner_cell[2] = {3, 2}, flyer_cell[2] = {3, 6}, trigger_cell[2] = {10, 4};
const float ceiling_z = 3072;
const float flyer_z = 2816;  // hanging 256 under the ceiling
inline float cell_centre(int i) { return (static_cast<float>(i) + 0.5f) * 1024.0f; }
}  // namespace creature_sample

}  // namespace lw
