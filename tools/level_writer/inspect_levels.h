#pragma once
// A level for the sector view's tests: one first room of 6 x 4 open cells
// (8 x 6 with its walls), floor at file y 0 and ceiling at -2048, origin at
// file (0, 0), whose cells carry one floor-data kind each, and a small room
// below one of them:
//   cells (1..6, 1) and (1..4, 2): a trigger of each type 0 to 9, in order;
//   (5, 2): a trigger of type 12, which has no name; (6, 2): a kill floor;
//   (1, 3): a floor slanting 3 clicks along x (slides), (2, 3): 2 along z
//   (does not); (3, 3): the room below lies under it; (4, 3): solid;
//   (5, 3): its +z wall climbable; (6, 3): a monkey-swing ceiling;
//   (1, 4): nothing.
// Every trigger names item 0, the level's one item (it has no model).
#include <cstdint>

#include "level_writer/level_desc.h"

namespace lw {

level sector_kinds_level(int32_t game_version);

namespace sector_kinds {
struct cell {
    int x, z;
};
const cell trigger_cells[10] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}};
const cell unnamed_trigger = {5, 2}, kill = {6, 2}, slide = {1, 3}, gentle = {2, 3}, above_room = {3, 3},
           solid = {4, 3}, climb = {5, 3}, monkey = {6, 3}, plain = {1, 4};
const int num_x = 8, num_z = 6;
const int32_t ceiling = 2048;  // world z of the first room's ceiling
}  // namespace sector_kinds

}  // namespace lw
