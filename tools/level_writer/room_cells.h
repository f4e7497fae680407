#pragma once
// Cells of a box room (level_builders.h) set to a floor of their own.
#include <cstdint>

#include "level_writer/level_desc.h"

namespace lw {

// Inner cell (ix, iz) of a box room gets its floor at file y floor_y: its
// floor face moves there, and four faces with `texture` join it to the
// floor it had, which the cells around it keep, facing the lower side: a
// pit when it is lower (a larger y; the room reaches down into it), a step
// when higher. Throws when the cell is not an inner cell with a floor face.
void set_cell_floor(level& l, room& r, int ix, int iz, int32_t floor_y, uint16_t texture);

}  // namespace lw
