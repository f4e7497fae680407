/*
 * Turns drawn cells or neighbour lists into the box data that creatures find their way by.
 * box_grid_level makes one box per open cell, gathers the side neighbours of each and hands them
 * to join_boxes, which writes the overlaps; number_zones then floods through those overlaps. The
 * level carries the state between steps, so the boxes must be complete before joining, and joined
 * before zoning.
 */
#include "level_writer/box_builders.h"

#include <cstdlib>
#include <stdexcept>

#include "level_writer/level_builders.h"

namespace lw {

void join_boxes(level& l, const std::vector<std::vector<uint16_t>>& neighbours) {
    if (neighbours.size() != l.boxes.size()) throw std::invalid_argument("one neighbour list per box");
    l.overlaps.clear();
    for (size_t i = 0; i < l.boxes.size(); ++i) {
        uint16_t flags = static_cast<uint16_t>(l.boxes[i].overlap_index) & 0xC000;
        uint16_t first = neighbours[i].empty() ? 0x3FFF : static_cast<uint16_t>(l.overlaps.size());
        if (first > 0x3FFF) throw std::invalid_argument("too many overlaps");
        l.boxes[i].overlap_index = static_cast<int16_t>(flags | first);
        // The last entry of a run carries 0x8000, since no length is stored. The lists {1}, {0,
        // 2}, {1} become 0x8001, 0x0000, 0x8002, 0x8001, with runs starting at 0, 1 and 3.
        for (size_t k = 0; k < neighbours[i].size(); ++k)
            l.overlaps.push_back(
                static_cast<uint16_t>(neighbours[i][k] | (k + 1 == neighbours[i].size() ? 0x8000 : 0)));
    }
}

void number_zones(level& l, const std::array<int32_t, 5>& step) {
    const size_t n = l.boxes.size();
    for (int kind = 0; kind < 5; ++kind) {
        std::vector<uint16_t> zone(n, 0);
        uint16_t next = 1;
        // Overlaps are followed one way only, so both boxes of a pair must list each other;
        // otherwise the numbers would depend on which box is reached first.
        for (size_t start = 0; start < n; ++start) {
            if (zone[start]) continue;
            zone[start] = next;
            std::vector<size_t> open{start};
            while (!open.empty()) {
                size_t b = open.back();
                open.pop_back();
                uint32_t i = static_cast<uint16_t>(l.boxes[b].overlap_index) & 0x3FFF;
                for (; i < l.overlaps.size(); ++i) {
                    size_t other = l.overlaps[i] & 0x7FFF;
                    // The step is measured between two joined boxes, not from where the flood
                    // began. With a step of 256, floors 0, -256 and -512 in a row share a zone,
                    // but a direct step from 0 to -512 is refused.
                    if (other < n && !zone[other] && std::abs(l.boxes[other].floor - l.boxes[b].floor) <= step[kind]) {
                        zone[other] = next;
                        open.push_back(other);
                    }
                    if (l.overlaps[i] & 0x8000) break;
                }
            }
            ++next;
        }
        for (size_t b = 0; b < n; ++b) l.boxes[b].zones[kind] = l.boxes[b].flipped_zones[kind] = zone[b];
    }
}

level box_grid_level(int32_t code, const std::vector<std::string>& rows, const std::array<int32_t, 5>& step) {
    level l;
    l.game_version = code;
    add_colour_page(l);
    const int nz = static_cast<int>(rows.size());
    const int nx = nz ? static_cast<int>(rows[0].size()) : 0;
    box_room_spec spec;
    spec.num_x = static_cast<uint16_t>(nx + 2);
    spec.num_z = static_cast<uint16_t>(nz + 2);
    spec.floor_y = 4096;
    l.rooms.push_back(box_room(l, spec));
    room& r = l.rooms[0];

    const bool cells = !is_tr1(code);
    std::vector<int> box_of(static_cast<size_t>(nx * nz), -1);
    for (int iz = 0; iz < nz; ++iz)
        for (int ix = 0; ix < nx; ++ix) {
            // The first row sets the width: at() throws on a shorter row, and extra characters in
            // a longer one are ignored.
            const char c = rows[static_cast<size_t>(iz)].at(static_cast<size_t>(ix));
            sector& s = r.sectors[static_cast<size_t>((ix + 1) * spec.num_z + iz + 1)];
            if (c == '#') {
                s = sector{};
                continue;
            }
            const int32_t y = c == 'v' ? 4096 : c == '.' ? 0 : -256 * (c - '0');
            const int32_t x0 = (ix + 1) * 1024, z0 = (iz + 1) * 1024;
            box b;
            b.z_first = cells ? z0 / 1024 : z0;
            // The first generation takes world units with the last one included, later ones take
            // whole cells with the end one past: iz = 0 gives 1024 to 2047, or 1 to 2.
            b.z_second = cells ? z0 / 1024 + 1 : z0 + 1023;
            b.x_min = cells ? x0 / 1024 : x0;
            b.x_max = cells ? x0 / 1024 + 1 : x0 + 1023;
            b.floor = static_cast<int16_t>(y);
            const uint16_t index = static_cast<uint16_t>(l.boxes.size());
            box_of[static_cast<size_t>(iz * nx + ix)] = index;
            l.boxes.push_back(b);
            s.floor = static_cast<int8_t>(y / 256);
            // From tr3 on the index sits above the low four bits, so box 5 is stored as 0x50.
            s.box_index = code >= tr3 ? static_cast<uint16_t>(index << 4) : index;
        }

    // Neighbours need a second pass, since later cells have no box index until the whole grid has
    // been read.
    std::vector<std::vector<uint16_t>> neighbours(l.boxes.size());
    for (int iz = 0; iz < nz; ++iz)
        for (int ix = 0; ix < nx; ++ix) {
            const int b = box_of[static_cast<size_t>(iz * nx + ix)];
            if (b < 0) continue;
            const int around[4][2] = {{ix - 1, iz}, {ix + 1, iz}, {ix, iz - 1}, {ix, iz + 1}};
            for (const auto& a : around) {
                if (a[0] < 0 || a[0] >= nx || a[1] < 0 || a[1] >= nz) continue;
                const int other = box_of[static_cast<size_t>(a[1] * nx + a[0])];
                if (other >= 0) neighbours[static_cast<size_t>(b)].push_back(static_cast<uint16_t>(other));
            }
        }
    join_boxes(l, neighbours);
    number_zones(l, step);
    return l;
}

}  // namespace lw
