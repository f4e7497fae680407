#pragma once
// A level for the trigger tests: the sample level (sample_levels.h) with a
// door in the doorway between rooms 0 and 1, a switch on room 0's west
// wall, and floor data that names them:
//   room 0 cell (1, 1): a trigger of the given type that opens the door;
//   room 0 cell (1, 2): the switch's trigger (the switch, then the door);
//   room 0 cells (4, 1) and (4, 2): the doorway, portals to room 1;
//   room 1 cell (2, 1): a trigger that flips room 2 with its alternate,
//     room 3 (the same place, its floor 1024 higher).
// The door (object 57) shuts the whole doorway (world x 1024) and swings
// open through its state changes as the first generation's doors do; the
// switch (object 55) starts in state 1 as theirs do.
#include <cstdint>

#include "level_writer/level_desc.h"

namespace lw {

level trigger_level(int32_t game_version, uint16_t pad_type = 0);
// The trigger level with a trapdoor (object 65) lying flush over a pit
// 1024 deep in room 1's cell (3, 2); it starts shut and, activated, turns
// aside about its cell's south-west corner. No trigger names it.
level trapdoor_level(int32_t game_version);

namespace trigger_sample {
const int door_item = 3;
const int switch_item = 4;
const int32_t door_id = 57;
const int32_t switch_id = 55;
const int flip_room = 2;
const int alternate_room = 3;
// World positions (x, y) of the cells, feet on the floor at world z 0.
const float pad_x = -1536, pad_y = -5632;
const float switch_x = -1536, switch_y = -4608;
const float flip_x = 2560, flip_y = -5632;
const float doorway_x = 1024;  // the door's plane
const float alternate_floor_z = 1024;
const int trapdoor_item = 5;
const int32_t trapdoor_id = 65;
const float trapdoor_x = 3584, trapdoor_y = -4608;
const float pit_floor_z = -1024;
}  // namespace trigger_sample

}  // namespace lw
