#include "level_writer/large_level.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "level_writer/demo_level.h"
#include "level_writer/demo_parts.h"
#include "level_writer/level_builders.h"

namespace lw {
namespace {

using namespace demo_parts;

const int32_t cell = 1024;
const int rooms_per_row = 9;
// Inner cells across: every row a turn of the same widths, so that the rows
// end together; the depth of a row; the height of a room, in cells.
const int widths[rooms_per_row] = {6, 7, 8, 9, 8, 7, 6, 9, 8};
const int depths[] = {7, 8, 7, 9, 8, 7};
const int split_cells = 6;  // floor cells per room cut into two triangles

int row_width() {
    int w = 0;
    for (int v : widths) w += v;
    return w;
}

enum side_index { west_side, east_side, south_side, north_side };

struct doorway {
    int side;
    int along;  // the cell along the side, in grid cells
    int top;    // cells of height the opening has
    int other;  // the room it leads into
};

struct room_plan {
    int gx0 = 1, gz0 = 1, w = 0, d = 0, h = 2;  // inner cells on the grid (x, file z), height
    std::vector<doorway> doors;
    int32_t origin_x() const { return (gx0 - 1) * cell; }
    int32_t origin_z() const { return (gz0 - 1) * cell; }
    const doorway* door(int side, int along) const {
        for (const doorway& d : doors)
            if (d.side == side && d.along == along) return &d;
        return nullptr;
    }
};

// The rooms on a snake: row r runs east when r is even, west when odd, and
// the last room of a row opens north into the first of the next.
std::vector<room_plan> plan_rooms(int count) {
    std::vector<room_plan> rooms(count);
    const int total = row_width();
    int z = 1;
    for (int k = 0; k < count; ++k) {
        const int row = k / rooms_per_row, slot = k % rooms_per_row;
        const bool east = row % 2 == 0;
        if (slot == 0 && row > 0) z += depths[(row - 1) % 6];
        room_plan& p = rooms[k];
        p.d = depths[row % 6];
        p.gz0 = z;
        p.h = k % 2 == 0 ? 3 : 2;
        // Widths turn by one per row; a row going west lays them from the east end.
        int x = 1;
        for (int s = 0; s < slot; ++s) x += widths[(s + row) % rooms_per_row];
        p.w = widths[(slot + row) % rooms_per_row];
        p.gx0 = east ? x : 1 + total - (x - 1) - p.w;
    }
    for (int k = 0; k + 1 < count; ++k) {
        room_plan &a = rooms[k], &b = rooms[k + 1];
        const int top = std::min(a.h, b.h);
        if ((k + 1) % rooms_per_row != 0) {
            const bool east = (k / rooms_per_row) % 2 == 0;
            const int along = a.gz0 + (3 * k + 1) % a.d;
            a.doors.push_back({east ? east_side : west_side, along, top, k + 1});
            b.doors.push_back({east ? west_side : east_side, along, top, k});
        } else {
            // Both rooms lie at the east end of their rows after an eastward row, else at the west end.
            const bool east_end = (k / rooms_per_row) % 2 == 0;
            const int along = east_end ? total - 1 : 2;
            a.doors.push_back({north_side, along, top, k + 1});
            b.doors.push_back({south_side, along, top, k});
        }
    }
    return rooms;
}

// Pages 4 and on repaint the demo's four in other ramps of its palette.
void add_repainted_pages(level& l) {
    const int first = static_cast<int>(l.textiles8.size());
    const int ramp_total = ramp_count;
    for (int p = first; p < large::page_count; ++p) {
        page8 page = l.textiles8[p % first];
        const int turn = 4 * (p / first);
        for (uint8_t& v : page) {
            if (v == 0 || v > ramp_total * 16) continue;
            const int r = (v - 1) / 16, s = (v - 1) % 16;
            v = static_cast<uint8_t>(1 + ((r + turn) % ramp_total) * 16 + s);
        }
        l.textiles8.push_back(page);
    }
}

// Object textures of one tile moved to the pages that repaint its page.
class page_variants {
public:
    page_variants(level& l, texture_set& t) : level_(l), textures_(t) {}
    // The tile's whole square (or a triangle of it), on the variant-th page
    // of those that show its page.
    uint16_t texture(tile t, int variant, int corners = 4) {
        static const std::array<double, 8> whole = {0, 1, 1, 1, 1, 0, 0, 0};
        const uint16_t base = textures_.face_texture(level_, t, whole, corners);
        const int page = level_.object_textures[base].tile;
        std::vector<int> pages;
        for (int p = page; p < large::page_count; p += 4) pages.push_back(p);
        const int chosen = pages[variant % pages.size()];
        if (chosen == page) return base;
        const auto key = std::make_pair(static_cast<int>(base), chosen);
        auto found = made_.find(key);
        if (found != made_.end()) return found->second;
        object_texture o = level_.object_textures[base];
        o.tile = static_cast<uint8_t>(chosen);
        level_.object_textures.push_back(o);
        const uint16_t index = static_cast<uint16_t>(level_.object_textures.size() - 1);
        made_[key] = index;
        return index;
    }

private:
    level& level_;
    texture_set& textures_;
    std::map<std::pair<int, int>, uint16_t> made_;
};

int16_t i16(int32_t v) {
    if (v < -32768 || v > 32767) throw std::invalid_argument("a room too large for 16-bit vertices");
    return static_cast<int16_t>(v);
}

void add_room_triangle(level& l, room& r, vertex16 a, vertex16 b, vertex16 c, uint16_t texture) {
    // The world builder's normal of the reversed corners must point up (file -y).
    const int64_t ux = b.x - a.x, uz = b.z - a.z, vx = c.x - b.x, vz = c.z - b.z;
    const int64_t ny = uz * vx - ux * vz;
    if (ny < 0) std::swap(b, c);
    face3 f;
    f.vertices[0] = room_vertex_at(l, r, a);
    f.vertices[1] = room_vertex_at(l, r, b);
    f.vertices[2] = room_vertex_at(l, r, c);
    f.texture = texture;
    r.triangles.push_back(f);
}

struct room_textures {
    uint16_t floor, floor_half, ceiling, wall, band;
};

room_textures textures_of(page_variants& v, int k) {
    const tile floors[] = {floor_lit, paving, mosaic, floor_dark, rock, grass};
    const tile walls[] = {wall_lit, wall_dark, yard_wall};
    const tile ceilings[] = {ceiling_planks, rock};
    const tile f = floors[k % 6];
    return {v.texture(f, k), v.texture(f, k, 3), v.texture(ceilings[k % 2], k), v.texture(walls[k % 3], k),
            v.texture(k % 2 ? pillar_stone : walls[k % 3], k)};
}

// The light word of a vertex: brighter towards the room's lamp.
int16_t vertex_light(int k, const vertex16& p, const room_plan& plan) {
    const int32_t cx = (plan.w + 2) * cell / 2, cz = (plan.d + 2) * cell / 2;
    const int32_t off = std::abs(p.x - cx) + std::abs(p.z - cz);
    const int32_t base = 2048 + (k * 977) % 2500;
    return static_cast<int16_t>(std::min(8000, base + off / 4));
}

room write_room(level& l, page_variants& variants, const room_plan& p, int k) {
    room r;
    r.x = p.origin_x();
    r.z = p.origin_z();
    r.num_x_sectors = static_cast<uint16_t>(p.w + 2);
    r.num_z_sectors = static_cast<uint16_t>(p.d + 2);
    r.y_bottom = 0;
    r.y_top = -p.h * cell;
    const room_textures tx = textures_of(variants, k);
    const int16_t ceiling_y = i16(-p.h * cell);
    int split = 0;
    for (int ix = 1; ix <= p.w; ++ix)
        for (int iz = 1; iz <= p.d; ++iz) {
            const int16_t x0 = i16(ix * cell), x1 = i16(ix * cell + cell);
            const int16_t z0 = i16(iz * cell), z1 = i16(iz * cell + cell);
            if (iz == 1 && split < split_cells) {
                ++split;
                add_room_triangle(l, r, {x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, tx.floor_half);
                add_room_triangle(l, r, {x0, 0, z0}, {x1, 0, z1}, {x0, 0, z1}, tx.floor_half);
            } else {
                add_room_quad(l, r, {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}}, {0, -1, 0}, tx.floor);
            }
            add_room_quad(l, r, {{x0, ceiling_y, z0}, {x1, ceiling_y, z0}, {x1, ceiling_y, z1}, {x0, ceiling_y, z1}},
                          {0, 1, 0}, tx.ceiling);
            // The walls where the cell meets the ring, band by band, but for a doorway's opening.
            struct edge {
                bool on;
                int side, along;
                int16_t ax, az, bx, bz;
                vertex16 facing;
            } edges[4] = {
                {ix == 1, west_side, p.gz0 + iz - 1, x0, z0, x0, z1, {1, 0, 0}},
                {ix == p.w, east_side, p.gz0 + iz - 1, x1, z0, x1, z1, {-1, 0, 0}},
                {iz == 1, south_side, p.gx0 + ix - 1, x0, z0, x1, z0, {0, 0, 1}},
                {iz == p.d, north_side, p.gx0 + ix - 1, x0, z1, x1, z1, {0, 0, -1}},
            };
            for (const edge& e : edges) {
                if (!e.on) continue;
                const doorway* door = p.door(e.side, e.along);
                for (int band = door ? door->top : 0; band < p.h; ++band) {
                    const int16_t lo = i16(-band * cell), hi = i16(-(band + 1) * cell);
                    add_room_quad(l, r, {{e.ax, lo, e.az}, {e.bx, lo, e.bz}, {e.bx, hi, e.bz}, {e.ax, hi, e.az}},
                                  e.facing, band == 0 ? tx.band : tx.wall);
                }
            }
        }
    for (room_vertex& v : r.vertices) v.lighting = vertex_light(k, v.position, p);

    for (int ix = 0; ix < p.w + 2; ++ix)
        for (int iz = 0; iz < p.d + 2; ++iz) {
            sector s;
            if (ix >= 1 && ix <= p.w && iz >= 1 && iz <= p.d) {
                s.floor = 0;
                s.ceiling = static_cast<int8_t>(-p.h * cell / 256);
                s.box_index = static_cast<uint16_t>(k);
            }
            r.sectors.push_back(s);
        }

    for (const doorway& d : p.doors) {
        portal q;
        q.adjoining_room = static_cast<uint16_t>(d.other);
        const int16_t y0 = 0, y1 = i16(-d.top * cell);
        vertex16 c[4];
        if (d.side == west_side || d.side == east_side) {
            const int16_t x = i16(d.side == west_side ? cell : (p.w + 1) * cell);
            const int16_t z0 = i16((d.along - p.gz0 + 1) * cell), z1 = i16(z0 + cell);
            q.normal = {static_cast<int16_t>(d.side == west_side ? 1 : -1), 0, 0};
            c[0] = {x, y0, z0}, c[1] = {x, y0, z1}, c[2] = {x, y1, z1}, c[3] = {x, y1, z0};
        } else {
            const int16_t z = i16(d.side == south_side ? cell : (p.d + 1) * cell);
            const int16_t x0 = i16((d.along - p.gx0 + 1) * cell), x1 = i16(x0 + cell);
            q.normal = {0, 0, static_cast<int16_t>(d.side == south_side ? 1 : -1)};
            c[0] = {x0, y0, z}, c[1] = {x1, y0, z}, c[2] = {x1, y1, z}, c[3] = {x0, y1, z};
        }
        order_corners(c, q.normal);
        for (int i = 0; i < 4; ++i) q.vertices[i] = c[i];
        r.portals.push_back(q);
    }

    const int32_t base = 2048 + (k * 977) % 2500;
    r.ambient_intensity1 = static_cast<int16_t>(base + 0x400);
    room_light light;
    light.position = {r.x + (p.w + 2) * cell / 2, -cell, r.z + (p.d + 2) * cell / 2};
    light.intensity1 = 0x0C00;
    light.fade1 = 8192;
    r.lights.push_back(light);

    // A crate and a pedestal; a pillar in the rooms tall enough for it.
    auto place_static = [&](int ix, int iz, uint32_t id) {
        room_static_mesh m;
        m.position = {r.x + ix * cell + cell / 2, 0, r.z + iz * cell + cell / 2};
        m.intensity1 = static_cast<uint16_t>(base);
        m.object_id = static_cast<uint16_t>(id);
        r.static_meshes.push_back(m);
    };
    place_static(2, p.d - 1, demo::crate_id);
    place_static(p.w - 1, 2, p.h >= 3 ? demo::pillar_id : demo::pedestal_id);
    if (k % 4 == 0)
        for (int j = 0; j < 2; ++j) {
            room_sprite s;
            s.vertex = static_cast<int16_t>(
                room_vertex_at(l, r, {i16((2 + 2 * j) * cell + cell / 2), 0, i16(p.d * cell + cell / 2)}));
            s.texture = static_cast<int16_t>((2 * k + j) % large::sprite_texture_count);
            r.sprites.push_back(s);
        }
    return r;
}

}  // namespace

level large_level(int room_count) {
    if (room_count < 1) throw std::invalid_argument("a level needs a room");
    level l;
    l.game_version = tr1;
    texture_set t;
    t.paint(l);
    add_repainted_pages(l);
    build_models(l, t);
    // The demo's sounds (footsteps, the door), for the sound's budget; its
    // ambient sources stand in the demo's rooms, not here.
    build_sound(l);
    l.sound_sources.clear();
    build_static_meshes(l, t);
    for (int i = 0; i < large::sprite_texture_count; ++i)
        t.plant_sprite(l, static_cast<int16_t>(100 + 4 * i), static_cast<int16_t>(296 + 8 * i));

    page_variants variants(l, t);
    const std::vector<room_plan> plans = plan_rooms(room_count);
    for (int k = 0; k < room_count; ++k) {
        l.rooms.push_back(write_room(l, variants, plans[k], k));
        const room_plan& p = plans[k];
        box b;
        b.z_first = p.gz0 * cell;
        b.z_second = (p.gz0 + p.d) * cell;
        b.x_min = p.gx0 * cell;
        b.x_max = (p.gx0 + p.w) * cell;
        b.floor = 0;
        l.boxes.push_back(b);
    }
    l.floor_data = {0};

    entity player;
    player.object_id = static_cast<int16_t>(demo::player_id);
    player.room = 0;
    player.position = {large::player_x, large::player_y, large::player_z};
    player.angle = 16384;  // facing +x
    player.intensity1 = 0x0800;
    l.entities.push_back(player);

    if (room_count == large::room_count) {
        size_t rectangles = 0, triangles = 0, vertices = 0;
        for (const room& r : l.rooms) {
            rectangles += r.rectangles.size();
            triangles += r.triangles.size();
            vertices += r.vertices.size();
        }
        auto expect = [](size_t got, int want, const char* what) {
            if (got != static_cast<size_t>(want))
                throw std::logic_error(std::string("the large level has ") + std::to_string(got) + " " + what +
                                       ", not " + std::to_string(want));
        };
        expect(l.textiles8.size(), large::page_count, "pages");
        expect(l.sprite_textures.size(), large::sprite_texture_count, "sprite textures");
        expect(rectangles, large::rectangle_count, "rectangles");
        expect(triangles, large::triangle_count, "triangles");
        expect(vertices, large::vertex_count, "vertices");
    }
    return l;
}

}  // namespace lw
