/*
 * Gives one inner cell of a box room a new floor height by editing the room's geometry in place.
 * The old floor face is found by its corners and erased, the sector height is changed, and a new
 * floor face and four risers go in through add_room_quad. The range checks and the face search
 * come before the first change, so a throw from them leaves the room as it was.
 */
#include "level_writer/room_cells.h"

#include <stdexcept>

#include "level_writer/level_builders.h"

namespace lw {

void set_cell_floor(level& l, room& r, int ix, int iz, int32_t floor_y, uint16_t texture) {
    if (ix < 1 || iz < 1 || ix > r.num_x_sectors - 2 || iz > r.num_z_sectors - 2)
        throw std::invalid_argument("not an inner cell");
    if (floor_y % 256 || floor_y < -32768 || floor_y > 32767 || floor_y / 256 < -127 || floor_y / 256 > 127)
        throw std::invalid_argument("a cell floor must be a multiple of 256 within a byte");
    // Vertex x and z count from the room's corner: cell (3, 2) spans x 3072 to 4096 and z 2048 to
    // 3072.
    const int16_t x0 = static_cast<int16_t>(ix * 1024), x1 = static_cast<int16_t>(ix * 1024 + 1024);
    const int16_t z0 = static_cast<int16_t>(iz * 1024), z1 = static_cast<int16_t>(iz * 1024 + 1024);
    sector& cell = r.sectors.at(static_cast<size_t>(ix) * r.num_z_sectors + iz);
    const int16_t base = static_cast<int16_t>(cell.floor * 256), y = static_cast<int16_t>(floor_y);
    auto on_cell_floor = [&](const face4& f) {
        for (uint16_t v : f.vertices) {
            const vertex16& p = r.vertices.at(v).position;
            if (p.y != base || (p.x != x0 && p.x != x1) || (p.z != z0 && p.z != z1)) return false;
        }
        return true;
    };
    bool found = false;
    for (size_t i = 0; i < r.rectangles.size() && !found; ++i)
        if (on_cell_floor(r.rectangles[i])) {
            r.rectangles.erase(r.rectangles.begin() + static_cast<std::ptrdiff_t>(i));
            found = true;
        }
    if (!found) throw std::invalid_argument("the cell has no floor face at its floor");
    cell.floor = static_cast<int8_t>(floor_y / 256);
    // The room's box reaches down into a pit.
    if (floor_y > r.y_bottom) r.y_bottom = floor_y;
    // The new floor face takes `texture` too, even when the height stays the same and no riser
    // follows.
    add_room_quad(l, r, {{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}}, {0, -1, 0}, texture);
    if (y == base) return;
    // Risers face into a pit, out of a step.
    const int16_t in = y > base ? 1 : -1;
    const int16_t minus_in = static_cast<int16_t>(-in);
    // The riser at the low x side points to +x in a pit, into the cell, and to -x on a step, away
    // from it.
    add_room_quad(l, r, {{x0, base, z0}, {x0, base, z1}, {x0, y, z1}, {x0, y, z0}}, {in, 0, 0}, texture);
    add_room_quad(l, r, {{x1, base, z0}, {x1, base, z1}, {x1, y, z1}, {x1, y, z0}}, {minus_in, 0, 0}, texture);
    add_room_quad(l, r, {{x0, base, z0}, {x1, base, z0}, {x1, y, z0}, {x0, y, z0}}, {0, 0, in}, texture);
    add_room_quad(l, r, {{x0, base, z1}, {x1, base, z1}, {x1, y, z1}, {x0, y, z1}}, {0, 0, minus_in}, texture);
}

}  // namespace lw
