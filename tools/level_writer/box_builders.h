#pragma once
// Boxes joined and grouped as a level editor leaves them: the overlaps from
// each box's neighbours, and the zone numbers of each kind of creature from
// the boxes it can reach.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "level_writer/level_desc.h"

namespace lw {

// Writes the overlaps: box i's run lists neighbours[i] in order; a box
// without neighbours gets the first index 0x3FFF and no run. The flag bits
// of each overlap_index are kept.
void join_boxes(level& l, const std::vector<std::vector<uint16_t>>& neighbours);

// Numbers the zones of each kind (ground 1 to 4, then fly) from 1: boxes
// joined through neighbours whose floors differ by at most step[kind] share
// a number. The flipped zones get the same numbers.
void number_zones(level& l, const std::array<int32_t, 5>& step);

// A level of one room at the origin whose inner cells are drawn by `rows`
// (row i along z, character j along x, from the first inner cell): '#' a
// wall, '.' a floor at height 0, a digit d a floor d * 256 higher, 'v' a pit
// 4096 deep. Every other cell is a box of its own, in row order, joined to
// its side neighbours; the zones are numbered by number_zones(step).
level box_grid_level(int32_t code, const std::vector<std::string>& rows, const std::array<int32_t, 5>& step);

}  // namespace lw
