// The demo's rooms: a grid of 1024-unit cells per room, each open cell with
// a floor (flat, sloped, or with 256-unit ramps at its edges, which is how
// the steps are made walkable for a capsule), a ceiling and walls wherever
// it meets a solid cell, a higher neighbour or the parts of a portal
// opening that the neighbouring room does not share. Everything is laid out
// on one plan grid in world axes, which world_at places at demo::plan_y and
// demo::ground.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "level_writer/demo_level.h"
#include "level_writer/demo_parts.h"
#include "level_writer/demo_room_plan.h"
#include "level_writer/level_builders.h"

namespace lw {
namespace demo_parts {
namespace {

const double ramp_run = 256;  // the run of a step's ramp
const double band = 1024;     // wall texture repeats every 1024 up

const int dx[4] = {0, 1, 0, -1};
const int dy[4] = {-1, 0, 1, 0};

// --- the floor of a cell -------------------------------------------------

// Floor height at (u, v), 0..1024 from the cell's south-west corner:
// between the corners (straight along every edge), plus the ramps.
double floor_at(const cell_plan& k, double u, double v) {
    double a = u / cell_size, b = v / cell_size;
    double h = k.corner[0] * (1 - a) * (1 - b) + k.corner[1] * a * (1 - b) + k.corner[2] * a * b +
               k.corner[3] * (1 - a) * b;
    auto fade = [](double d) { return std::max(0.0, 1.0 - d / ramp_run); };
    h += k.ramp[south] * fade(v) + k.ramp[north] * fade(cell_size - v) + k.ramp[west] * fade(u) +
         k.ramp[east] * fade(cell_size - u);
    return h;
}

std::vector<double> breaks(double low_ramp, double high_ramp) {
    std::vector<double> b = {0};
    if (low_ramp != 0) b.push_back(ramp_run);
    if (high_ramp != 0) b.push_back(cell_size - ramp_run);
    b.push_back(cell_size);
    return b;
}

// --- storing faces -------------------------------------------------------

class room_writer {
public:
    room_writer(level& l, texture_set& t, room& out, const room_plan& p) : l_(l), t_(t), out_(out), p_(p) {}

    uint16_t vertex(vec3 w) {
        vertex16 f = file_vertex({w.x - p_.origin_x(), w.y - p_.origin_y(), demo::ground + w.z});
        auto key = std::make_tuple(f.x, f.y, f.z);
        auto found = index_.find(key);
        if (found != index_.end()) return found->second;
        room_vertex v;
        v.position = f;
        v.lighting = p_.lighting;
        out_.vertices.push_back(v);
        if (out_.vertices.size() > 0xFFFF) throw std::invalid_argument("too many room vertices");
        uint16_t i = static_cast<uint16_t>(out_.vertices.size() - 1);
        index_[key] = i;
        return i;
    }

    // A convex face counter-clockwise as seen from the room, uv per corner;
    // more than four corners are split into a fan.
    void face(const std::vector<vec3>& c, const std::vector<std::array<double, 2>>& uv, tile t) {
        if (c.size() < 3) return;
        if (c.size() > 4) {
            for (size_t k = 1; k + 1 < c.size(); k += 2) {
                size_t last = std::min(k + 2, c.size() - 1);
                std::vector<vec3> part = {c[0]};
                std::vector<std::array<double, 2>> part_uv = {uv[0]};
                for (size_t j = k; j <= last; ++j) part.push_back(c[j]), part_uv.push_back(uv[j]);
                face(part, part_uv, t);
            }
            return;
        }
        // The builder reverses the file order and takes the normal from it,
        // so the file holds the corners clockwise as seen from the front.
        std::array<double, 8> tex{};
        const size_t n = c.size();
        std::vector<uint16_t> v(n);
        for (size_t k = 0; k < n; ++k) {
            v[k] = vertex(c[n - 1 - k]);
            tex[2 * k] = uv[n - 1 - k][0];
            tex[2 * k + 1] = uv[n - 1 - k][1];
        }
        push_face(v, t_.face_texture(l_, t, tex, static_cast<int>(n)), out_.rectangles, out_.triangles);
    }

private:
    level& l_;
    texture_set& t_;
    room& out_;
    const room_plan& p_;
    std::map<std::tuple<int16_t, int16_t, int16_t>, uint16_t> index_;
};

// Points along an edge, as seen from inside the cell: a at the viewer's
// left, b at the right.
struct edge_line {
    vec3 a, b;  // z unused
};

edge_line edge_of(int gx, int gy, int side) {
    double x0 = gx * cell_size, y0 = gy * cell_size, x1 = x0 + cell_size, y1 = y0 + cell_size;
    switch (side) {
    case south: return {{x1, y0, 0}, {x0, y0, 0}};
    case east: return {{x1, y1, 0}, {x1, y0, 0}};
    case north: return {{x0, y1, 0}, {x1, y1, 0}};
    default: return {{x0, y0, 0}, {x0, y1, 0}};
    }
}

// Floor of cell (gx, gy) at a world point on or in it.
double floor_of(const cell_plan& k, int gx, int gy, vec3 p) {
    return floor_at(k, p.x - gx * cell_size, p.y - gy * cell_size);
}

// Clips a polygon in (t, z) to lo <= z <= hi.
std::vector<std::array<double, 2>> clip_band(std::vector<std::array<double, 2>> poly, double lo, double hi) {
    auto clip = [](const std::vector<std::array<double, 2>>& in, double limit, bool keep_above) {
        std::vector<std::array<double, 2>> out;
        for (size_t i = 0; i < in.size(); ++i) {
            const auto& p = in[i];
            const auto& q = in[(i + 1) % in.size()];
            bool pin = keep_above ? p[1] >= limit : p[1] <= limit;
            bool qin = keep_above ? q[1] >= limit : q[1] <= limit;
            if (pin) out.push_back(p);
            if (pin != qin) {
                double s = (limit - p[1]) / (q[1] - p[1]);
                out.push_back({p[0] + (q[0] - p[0]) * s, limit});
            }
        }
        return out;
    };
    poly = clip(poly, lo, true);
    if (poly.size() >= 3) poly = clip(poly, hi, false);
    // Drop corners that repeat.
    std::vector<std::array<double, 2>> out;
    for (const auto& p : poly)
        if (out.empty() || std::fabs(out.back()[0] - p[0]) > 1e-6 || std::fabs(out.back()[1] - p[1]) > 1e-6)
            out.push_back(p);
    while (out.size() > 1 && std::fabs(out.front()[0] - out.back()[0]) < 1e-6 &&
           std::fabs(out.front()[1] - out.back()[1]) < 1e-6)
        out.pop_back();
    return out;
}

// A vertical face over an edge between bottom(t) and top(t), sampled at
// the quarters (every ramp break lies on one), cut into texture bands.
template <typename Bottom, typename Top>
void vertical_face(room_writer& w, const edge_line& e, Bottom bottom, Top top, tile t) {
    const double ts[5] = {0, 0.25, 0.5, 0.75, 1};
    auto point = [&](double s) { return e.a + (e.b - e.a) * s; };
    // Merge quarters whose bottom and top continue in a straight line.
    std::vector<double> keep = {0};
    for (int i = 1; i < 4; ++i) {
        double a = keep.back(), m = ts[i], b = ts[i + 1];
        auto straight = [&](auto f) {
            double fa = f(point(a)), fm = f(point(m)), fb = f(point(b));
            return std::fabs(fa + (fb - fa) * (m - a) / (b - a) - fm) < 0.01;
        };
        if (!(straight(bottom) && straight(top))) keep.push_back(m);
    }
    keep.push_back(1);
    for (size_t i = 0; i + 1 < keep.size(); ++i) {
        double s0 = keep[i], s1 = keep[i + 1];
        double b0 = bottom(point(s0)), b1 = bottom(point(s1));
        double c0 = top(point(s0)), c1 = top(point(s1));
        if (c0 - b0 < 0.5 && c1 - b1 < 0.5) continue;
        std::vector<std::array<double, 2>> quad = {{s0, b0}, {s1, b1}, {s1, std::max(c1, b1)}, {s0, std::max(c0, b0)}};
        double lo = std::min(b0, b1), hi = std::max(c0, c1);
        // The texture repeats every 1024 up.
        std::vector<std::pair<double, double>> bands;
        for (double z = std::floor(lo / band) * band; z < hi; z += band) bands.push_back({z, z + band});
        for (const auto& bd : bands) {
            auto piece = clip_band(quad, bd.first, bd.second);
            if (piece.size() < 3) continue;
            std::vector<vec3> corners;
            std::vector<std::array<double, 2>> uv;
            for (const auto& q : piece) {
                vec3 at = point(q[0]);
                at.z = q[1];
                corners.push_back(at);
                uv.push_back({q[0], (bd.second - q[1]) / (bd.second - bd.first)});
            }
            w.face(corners, uv, t);
        }
    }
}

void build_cell(room_writer& w, room_plan& p, int gx, int gy) {
    cell_plan& k = *p.at(gx, gy);
    double x0 = gx * cell_size, y0 = gy * cell_size;
    if (!k.floor_open && k.terrain) {
        const double x1 = x0 + cell_size, y1 = y0 + cell_size;
        vec3 sw{x0, y0, k.corner[0]}, se{x1, y0, k.corner[1]}, ne{x1, y1, k.corner[2]}, nw{x0, y1, k.corner[3]};
        w.face({sw, se, ne}, {{0, 1}, {1, 1}, {1, 0}}, k.floor_tile);
        w.face({sw, ne, nw}, {{0, 1}, {1, 0}, {0, 0}}, k.floor_tile);
    } else if (!k.floor_open) {
        std::vector<double> us = breaks(k.ramp[west], k.ramp[east]);
        std::vector<double> vs = breaks(k.ramp[south], k.ramp[north]);
        for (size_t i = 0; i + 1 < us.size(); ++i)
            for (size_t j = 0; j + 1 < vs.size(); ++j) {
                double u0 = us[i], u1 = us[i + 1], v0 = vs[j], v1 = vs[j + 1];
                // Counter-clockwise seen from above; the tile's top is north.
                std::vector<vec3> c = {{x0 + u0, y0 + v0, floor_at(k, u0, v0)},
                                       {x0 + u1, y0 + v0, floor_at(k, u1, v0)},
                                       {x0 + u1, y0 + v1, floor_at(k, u1, v1)},
                                       {x0 + u0, y0 + v1, floor_at(k, u0, v1)}};
                std::vector<std::array<double, 2>> uv = {{u0 / cell_size, 1 - v0 / cell_size},
                                                         {u1 / cell_size, 1 - v0 / cell_size},
                                                         {u1 / cell_size, 1 - v1 / cell_size},
                                                         {u0 / cell_size, 1 - v1 / cell_size}};
                w.face(c, uv, k.floor_tile);
            }
    }
    if (!k.ceiling_open) {
        double z = k.ceiling;
        // Counter-clockwise seen from below.
        std::vector<vec3> c = {{x0, y0, z}, {x0, y0 + cell_size, z}, {x0 + cell_size, y0 + cell_size, z},
                               {x0 + cell_size, y0, z}};
        w.face(c, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, k.ceiling_tile);
    }
    auto my_floor = [&](vec3 q) { return floor_of(k, gx, gy, q); };
    auto my_ceiling = [&](vec3) { return k.ceiling; };
    for (int s = 0; s < 4; ++s) {
        edge_line e = edge_of(gx, gy, s);
        cell_plan* n = p.at(gx + dx[s], gy + dy[s]);
        portal_span* span = k.edge[s];
        if (!n || !n->open) {
            if (span) {
                double lo = span->lo, hi = span->hi;
                vertical_face(w, e, my_floor, [&](vec3) { return lo; }, k.wall_tile);
                vertical_face(w, e, [&](vec3 q) { return std::max(hi, my_floor(q)); }, my_ceiling, k.wall_tile);
            } else {
                vertical_face(w, e, my_floor, my_ceiling, k.wall_tile);
            }
            continue;
        }
        int nx = gx + dx[s], ny = gy + dy[s];
        if (!k.floor_open && !n->floor_open) {
            auto their_floor = [&](vec3 q) { return std::max(my_floor(q), floor_of(*n, nx, ny, q)); };
            vertical_face(w, e, my_floor, their_floor, k.wall_tile);
        }
        if (!k.ceiling_open && n->ceiling < k.ceiling) {
            double from = n->ceiling;
            vertical_face(w, e, [&](vec3) { return from; }, my_ceiling, k.wall_tile);
        }
    }
}

vertex16 file_facing(vec3 world) {
    return {static_cast<int16_t>(world.x), static_cast<int16_t>(-world.z), static_cast<int16_t>(world.y)};
}

// A portal quad of room r towards room other, corners in world axes
// (heights relative to the ground), facing into r.
void add_portal(room_plan& r, int other, const std::vector<vec3>& corners, vec3 facing) {
    portal q;
    q.adjoining_room = static_cast<uint16_t>(other);
    q.normal = file_facing(facing);
    vertex16 c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = file_vertex({corners[k].x - r.origin_x(), corners[k].y - r.origin_y(), demo::ground + corners[k].z});
    order_corners(c, q.normal);
    for (int k = 0; k < 4; ++k) q.vertices[k] = c[k];
    r.portals.push_back(q);
}

// A repeatable number in 0..1 for a grid corner.
double random_unit(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65536.0;
}

int8_t height_byte(double world_height) {
    double y = -(demo::ground + world_height);
    int v = static_cast<int>(std::floor(y / 256));
    return static_cast<int8_t>(std::max(-126, std::min(126, v)));
}

room write_room(level& l, texture_set& t, room_plan& p, uint16_t box_index) {
    room r;
    r.x = static_cast<int32_t>(p.origin_x());
    r.z = static_cast<int32_t>(p.origin_y() + demo::plan_y);
    r.num_x_sectors = static_cast<uint16_t>(p.w + 2);
    r.num_z_sectors = static_cast<uint16_t>(p.h + 2);
    double lowest = 1e9, highest = -1e9;
    room_writer w(l, t, r, p);
    for (int gy = p.gy0; gy < p.gy0 + p.h; ++gy)
        for (int gx = p.gx0; gx < p.gx0 + p.w; ++gx) {
            cell_plan& k = *p.at(gx, gy);
            if (!k.open) continue;
            for (double u : {0.0, ramp_run, cell_size - ramp_run, cell_size})
                for (double v : {0.0, ramp_run, cell_size - ramp_run, cell_size})
                    lowest = std::min(lowest, floor_at(k, u, v));
            highest = std::max(highest, k.ceiling);
            build_cell(w, p, gx, gy);
        }
    if (p.water_surface)
        for (int gy = p.gy0; gy < p.gy0 + p.h; ++gy)
            for (int gx = p.gx0; gx < p.gx0 + p.w; ++gx) {
                if (!p.at(gx, gy)->ceiling_open) continue;  // under rock
                double x0 = gx * cell_size, y0 = gy * cell_size, z = p.at(gx, gy)->ceiling;
                w.face({{x0, y0, z}, {x0 + cell_size, y0, z}, {x0 + cell_size, y0 + cell_size, z}, {x0, y0 + cell_size, z}},
                       {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, water);
            }
    for (const std::vector<vec3>& c : p.ivy) w.face(c, {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, leaves);
    r.y_bottom = static_cast<int32_t>(-(demo::ground + lowest));
    r.y_top = static_cast<int32_t>(-(demo::ground + highest));

    // Sectors, x-major, with the outer ring solid.
    for (int ix = 0; ix < p.w + 2; ++ix)
        for (int iz = 0; iz < p.h + 2; ++iz) {
            sector s;
            cell_plan* k = p.at(p.gx0 + ix - 1, p.gy0 + iz - 1);
            if (k && k->open) {
                // A slope's cell stands at its high edge, from which its
                // slant (build_floor_data) lowers it; a hill's at its lowest.
                double f = k->terrain ? *std::min_element(k->corner, k->corner + 4)
                                      : *std::max_element(k->corner, k->corner + 4);
                s.floor = height_byte(f);
                s.ceiling = height_byte(k->ceiling);
                s.room_below = k->below;
                s.room_above = k->above;
                s.box_index = box_index;
            }
            r.sectors.push_back(s);
        }
    r.portals = p.portals;

    r.ambient_intensity1 = static_cast<int16_t>(p.lighting + 0x0400);
    room_light light;
    light.position = file_position(world_at((p.gx0 + p.w / 2.0) * cell_size, (p.gy0 + p.h / 2.0) * cell_size,
                                            std::min(highest - 256, lowest + 1536)));
    light.intensity1 = static_cast<uint16_t>(p.lighting < 0x1000 ? 0x0C00 : 0x0600);
    light.fade1 = 8192;
    r.lights.push_back(light);

    for (const auto& s : p.statics) {
        room_static_mesh m;
        m.position = file_position(world_at(s.first.x, s.first.y, s.first.z));
        m.rotation = 0;
        m.intensity1 = static_cast<uint16_t>(p.lighting);
        m.object_id = static_cast<uint16_t>(s.second);
        r.static_meshes.push_back(m);
    }
    for (const auto& plant : p.plants) {
        room_sprite s;
        s.vertex = static_cast<int16_t>(w.vertex(plant.first));
        s.texture = t.plant_sprite(l, plant.second, static_cast<int16_t>(plant.second * 2 + 96));
        r.sprites.push_back(s);
    }
    r.flags = p.flags;
    return r;
}

// The hills around the courtyard, at a corner of the grid: the tops of its
// walls next to it, then rising with the distance (in cells) from it.
double hill_height(int cx, int cy) {
    int off_x = std::max({0, -17 - cx, cx + 11}), off_y = std::max({0, -cy, cy - 7});
    int d = std::max(off_x, off_y);
    if (d <= 1) return 3584;
    const double rise[] = {0, 0, 420, 1300, 2500};
    double jitter = d >= 3 ? (random_unit(cx, cy) - 0.5) * 700 : 0;
    return 3584 + rise[std::min(d, 4)] + jitter;
}

// The whole map, rooms in the order of demo::room_index.
std::vector<room_plan> plan_rooms() {
    using namespace demo;
    std::vector<room_plan> rooms(room_count);

    // Entrance hall: lit, pillars and plants, a turning ornament on a pedestal.
    rooms[entrance_hall] = make_room(0, 0, 6, 5, 0, 3072, floor_lit, wall_lit, ceiling_planks, 0x0F00);
    // North corridor: dark.
    rooms[north_corridor] = make_room(2, 5, 2, 4, 0, 2048, floor_dark, wall_dark, wall_dark, 0x1A00);
    // Pool hall, the pool a water room below it.
    rooms[pool_hall] = make_room(-2, 9, 10, 7, 0, 3072, floor_lit, wall_lit, ceiling_planks, 0x1100);
    // Stair hall: four steps of 256 up to a landing.
    rooms[stair_hall] = make_room(8, 8, 3, 8, 1024, 3584, floor_lit, wall_lit, ceiling_planks, 0x1100);
    // Slope corridor: down from the landing to the ground, dark.
    rooms[slope_corridor] = make_room(9, 3, 2, 5, 0, 3072, floor_dark, wall_dark, wall_dark, 0x1900);
    // East corridor back to the entrance: dark.
    rooms[east_corridor] = make_room(6, 1, 5, 2, 0, 2048, floor_dark, wall_dark, wall_dark, 0x1A00);
    // Chasm hall: a pit with stairs out of it, and the ledge beyond.
    rooms[chasm_hall] = make_room(-11, -5, 7, 12, 0, 3072, floor_lit, wall_lit, wall_dark, 0x1300);
    // West corridor: dark.
    rooms[west_corridor] = make_room(-4, 2, 4, 2, 0, 2048, floor_dark, wall_dark, wall_dark, 0x1A00);
    // Courtyard: open to the sky, walls 3584 high (above the chasm hall's
    // ceiling behind them) and hills beyond.
    rooms[courtyard] = make_room(-21, -4, 10, 15, 3584, 3584, moss, yard_wall, moss, 0x0C00);
    // Cistern: the pool below the pool hall, a water room.
    rooms[cistern] = make_room(0, 11, 6, 3, -1024, 0, mosaic, mosaic, mosaic, 0x1600);
    // Shrine behind the swinging door.
    rooms[shrine] = make_room(2, 16, 2, 2, 0, 2560, floor_lit, wall_lit, ceiling_planks, 0x1000);
    // Vault beyond the shrine's east door, which the shrine's switch opens.
    rooms[vault] = make_room(4, 16, 2, 2, 0, 2560, mosaic, wall_lit, ceiling_planks, 0x0E00);

    // The stair hall's steps climb south from the pool hall's door.
    room_plan& st = rooms[stair_hall];
    each_cell(st, 8, 14, 10, 15, [](cell_plan& k, int, int) { set_floor(k, 0); });
    for (int step = 1; step <= 4; ++step)
        each_cell(st, 8, 14 - step, 10, 14 - step, [&](cell_plan& k, int, int) { set_floor(k, 256.0 * step); });

    // The slope corridor falls 1024 over four cells towards the south.
    room_plan& sl = rooms[slope_corridor];
    each_cell(sl, 9, 4, 10, 7, [](cell_plan& k, int, int gy) {
        double south_h = 256.0 * (gy - 4), north_h = south_h + 256;
        k.corner[0] = k.corner[1] = south_h;
        k.corner[2] = k.corner[3] = north_h;
    });

    // Chasm hall: near floor in the east, the gap in two columns with a pit
    // and stairs rising south, the far ledge in the west.
    room_plan& ch = rooms[chasm_hall];
    each_cell(ch, -11, -5, -10, 6, [](cell_plan& k, int, int gy) { k.open = gy >= 2 && gy <= 4; });
    each_cell(ch, -9, -5, -8, 6, [](cell_plan& k, int, int gy) {
        k.floor_tile = floor_dark;
        if (gy >= 1) {
            set_floor(k, -1536);
        } else {
            set_floor(k, -1536 + 256.0 * (1 - gy));
            k.ramp[north] = -256;
            k.floor_tile = floor_lit;
        }
    });

    // Courtyard: the yard in its middle, the rest the tops of its walls.
    room_plan& cy = rooms[courtyard];
    each_cell(cy, -21, -4, -12, 10, [](cell_plan& k, int gx, int gy) {
        k.ceiling_open = true;
        const int corner_x[4] = {gx, gx + 1, gx + 1, gx}, corner_y[4] = {gy, gy, gy + 1, gy + 1};
        for (int c = 0; c < 4; ++c) k.corner[c] = hill_height(corner_x[c], corner_y[c]);
        k.terrain = *std::max_element(k.corner, k.corner + 4) > 3584;
        if (k.terrain) k.floor_tile = grass;
    });
    each_cell(cy, -17, 0, -12, 6, [](cell_plan& k, int, int) {
        set_floor(k, 0);
        k.floor_tile = paving;
    });

    // Cistern: steps up to the west, the last one out onto the hall's floor.
    room_plan& cs = rooms[cistern];
    cs.flags = 1;
    cs.water_surface = true;
    for (int gx = 0; gx <= 2; ++gx)
        each_cell(cs, gx, 11, gx, 13, [&](cell_plan& k, int, int) { set_floor(k, -256.0 * (gx + 1)); });

    // Portals.
    join_y(rooms, entrance_hall, north_corridor, 5, 2, 3, 0, 2048);
    join_y(rooms, north_corridor, pool_hall, 9, 2, 3, 0, 2048);
    join_x(rooms, pool_hall, stair_hall, 8, 14, 15, 0, 3072);
    join_y(rooms, slope_corridor, stair_hall, 8, 9, 10, 1024, 3072);
    join_y(rooms, east_corridor, slope_corridor, 3, 9, 10, 0, 2048);
    join_x(rooms, entrance_hall, east_corridor, 6, 1, 2, 0, 2048);
    join_x(rooms, west_corridor, entrance_hall, 0, 2, 3, 0, 2048);
    join_x(rooms, chasm_hall, west_corridor, -4, 2, 3, 0, 2048);
    join_x(rooms, courtyard, chasm_hall, -11, 2, 4, 0, 2048);
    join_y(rooms, pool_hall, shrine, 16, 2, 2, 0, 2048);
    join_x(rooms, shrine, vault, 4, 16, 16, 0, 2048);
    join_z(rooms, pool_hall, cistern, 0, 11, 5, 13, 0);
    plan_thing_rooms(rooms);
    plan_climbing_yard(rooms);
    plan_danger_rooms(rooms);
    plan_den(rooms);

    // Scenery.
    room_plan& en = rooms[entrance_hall];
    for (vec3 p : {vec3{1024, 1024, 0}, vec3{5120, 1024, 0}, vec3{1024, 4096, 0}, vec3{5120, 4096, 0}})
        en.statics.push_back({p, pillar_id});
    en.statics.push_back({{4096, 4096, 0}, pedestal_id});
    en.statics.push_back({{5632, 512, 0}, crate_id});
    for (vec3 p : {vec3{1536, 4800, 0}, vec3{4608, 4800, 0}, vec3{384, 4736, 0}, vec3{384, 384, 0}})
        en.plants.push_back({p, 300});
    room_plan& po = rooms[pool_hall];
    for (vec3 p : {vec3{-1024, 10240, 0}, vec3{7168, 10240, 0}, vec3{-1024, 15360, 0}, vec3{7168, 15360, 0}})
        po.statics.push_back({p, pillar_id});
    for (vec3 p : {vec3{-1664, 9728, 0}, vec3{7680, 9728, 0}, vec3{-1664, 15872, 0}})
        po.plants.push_back({p, 420});
    rooms[east_corridor].statics.push_back({{8192, 2560, 0}, crate_id});
    for (vec3 p : {vec3{-16896, 512, 0}, vec3{-16896, 6144, 0}, vec3{-12800, 6400, 0}, vec3{-12800, 256, 0},
                   vec3{-15360, 6400, 0}, vec3{-14080, 512, 0}})
        cy.plants.push_back({p, 420});
    // Ivy hanging from the tops of the yard's walls, a hand's width off them.
    // Corners from the viewer's left to right.
    auto ivy = [&](vec3 left, vec3 right, vec3 out) {
        vec3 a = left + out * 12, b = right + out * 12;
        a.z = b.z = 2048;
        vec3 c = b, d = a;
        c.z = d.z = 3584;
        cy.ivy.push_back({a, b, c, d});
    };
    ivy({-16384, 7168, 0}, {-15360, 7168, 0}, {0, -1, 0});
    ivy({-14336, 7168, 0}, {-13312, 7168, 0}, {0, -1, 0});
    ivy({-14336, 0, 0}, {-15360, 0, 0}, {0, 1, 0});
    ivy({-17408, 3072, 0}, {-17408, 4096, 0}, {1, 0, 0});
    cy.statics.push_back({{-16384, 3584, 0}, crate_id});
    cy.statics.push_back({{-16384, 2560, 0}, crate_id});
    cy.statics.push_back({{-13824, 5632, 0}, pedestal_id});
    rooms[shrine].plants.push_back({{3584, 18048, 0}, 300});
    rooms[chasm_hall].plants.push_back({{-4480, -4608, 0}, 300});

    // A floor spot in every room.
    en.stand = stand(entrance_hall, en, 3072, 3072, 0);
    rooms[north_corridor].stand = stand(north_corridor, rooms[north_corridor], 3072, 7168, 0);
    po.stand = stand(pool_hall, po, 3072, 10240, 0);
    st.stand = stand(stair_hall, st, 9728, 9216, 0);
    sl.stand = stand(slope_corridor, sl, 10240, 3584, 0);
    rooms[east_corridor].stand = stand(east_corridor, rooms[east_corridor], 7168, 2048, 0);
    ch.stand = stand(chasm_hall, ch, -5632, 1536, 0);
    rooms[west_corridor].stand = stand(west_corridor, rooms[west_corridor], -2048, 2560, 0);
    cy.stand = stand(courtyard, cy, -14336, 3584, 0);
    cs.stand = stand(cistern, cs, 4608, 12800, 0);
    rooms[shrine].stand = stand(shrine, rooms[shrine], 2560, 17920, 0);
    rooms[vault].stand = stand(vault, rooms[vault], 5120, 17920, 0);
    return rooms;
}

}  // namespace

room_plan make_room(int gx0, int gy0, int w, int h, double floor, double ceiling, tile f, tile wl, tile c,
                    int16_t lighting) {
    room_plan r;
    r.gx0 = gx0, r.gy0 = gy0, r.w = w, r.h = h;
    r.cells.resize(w * h);
    for (cell_plan& k : r.cells) {
        k.open = true;
        for (double& v : k.corner) v = floor;
        k.ceiling = ceiling;
        k.floor_tile = f, k.wall_tile = wl, k.ceiling_tile = c;
    }
    r.lighting = lighting;
    return r;
}

void set_floor(cell_plan& k, double h) {
    for (double& v : k.corner) v = h;
}

void join_x(std::vector<room_plan>& rooms, int a, int b, int gx, int gy0, int gy1, double lo, double hi) {
    room_plan& ra = rooms[a];
    room_plan& rb = rooms[b];
    auto* sa = ra.spans.emplace_back(new portal_span{lo, hi}).get();
    auto* sb = rb.spans.emplace_back(new portal_span{lo, hi}).get();
    each_cell(ra, gx - 1, gy0, gx - 1, gy1, [&](cell_plan& k, int, int) { k.edge[east] = sa; });
    each_cell(rb, gx, gy0, gx, gy1, [&](cell_plan& k, int, int) { k.edge[west] = sb; });
    double x = gx * cell_size, y0 = gy0 * cell_size, y1 = (gy1 + 1) * cell_size;
    std::vector<vec3> c = {{x, y0, lo}, {x, y1, lo}, {x, y1, hi}, {x, y0, hi}};
    add_portal(ra, b, c, {-1, 0, 0});
    add_portal(rb, a, c, {1, 0, 0});
}

void join_y(std::vector<room_plan>& rooms, int a, int b, int gy, int gx0, int gx1, double lo, double hi) {
    room_plan& ra = rooms[a];
    room_plan& rb = rooms[b];
    auto* sa = ra.spans.emplace_back(new portal_span{lo, hi}).get();
    auto* sb = rb.spans.emplace_back(new portal_span{lo, hi}).get();
    each_cell(ra, gx0, gy - 1, gx1, gy - 1, [&](cell_plan& k, int, int) { k.edge[north] = sa; });
    each_cell(rb, gx0, gy, gx1, gy, [&](cell_plan& k, int, int) { k.edge[south] = sb; });
    double y = gy * cell_size, x0 = gx0 * cell_size, x1 = (gx1 + 1) * cell_size;
    std::vector<vec3> c = {{x0, y, lo}, {x1, y, lo}, {x1, y, hi}, {x0, y, hi}};
    add_portal(ra, b, c, {0, -1, 0});
    add_portal(rb, a, c, {0, 1, 0});
}

void join_z(std::vector<room_plan>& rooms, int up, int down, int gx0, int gy0, int gx1, int gy1, double z) {
    room_plan& ru = rooms[up];
    room_plan& rd = rooms[down];
    each_cell(ru, gx0, gy0, gx1, gy1, [&](cell_plan& k, int, int) {
        k.floor_open = true;
        k.below = static_cast<uint8_t>(down);
    });
    each_cell(rd, gx0, gy0, gx1, gy1, [&](cell_plan& k, int, int) {
        k.ceiling_open = true;
        k.above = static_cast<uint8_t>(up);
    });
    double x0 = gx0 * cell_size, y0 = gy0 * cell_size, x1 = (gx1 + 1) * cell_size, y1 = (gy1 + 1) * cell_size;
    std::vector<vec3> c = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    add_portal(ru, down, c, {0, 0, 1});
    add_portal(rd, up, c, {0, 0, -1});
}

demo::place stand(int room, room_plan& p, double x, double y, double heading) {
    int gx = static_cast<int>(std::floor(x / cell_size)), gy = static_cast<int>(std::floor(y / cell_size));
    cell_plan* k = p.at(gx, gy);
    if (!k || !k->open || k->floor_open) throw std::invalid_argument("a place off every floor");
    vec3 at = world_at(x, y, floor_of(*k, gx, gy, {x, y, 0}));
    return {room, at.x, at.y, at.z, heading};
}

const std::vector<room_plan>& planned() {
    static const std::vector<room_plan> rooms = plan_rooms();
    return rooms;
}

vec3 world_at(double x, double y, double height) { return {x, y + demo::plan_y, demo::ground + height}; }

vertex16 file_vertex(vec3 w) {
    auto fit = [](double v) {
        long r = std::lround(v);
        if (r < -32768 || r > 32767) throw std::invalid_argument("a demo coordinate does not fit 16 bits");
        return static_cast<int16_t>(r);
    };
    return {fit(w.x), fit(-w.z), fit(w.y)};
}

vertex32 file_position(vec3 w) {
    return {static_cast<int32_t>(std::lround(w.x)), static_cast<int32_t>(std::lround(-w.z)),
            static_cast<int32_t>(std::lround(w.y))};
}

void build_rooms(level& l, texture_set& t) {
    std::vector<room_plan> rooms = plan_rooms();
    for (size_t i = 0; i < rooms.size(); ++i) {
        l.rooms.push_back(write_room(l, t, rooms[i], static_cast<uint16_t>(i)));
        const room_plan& p = rooms[i];
        box b;
        b.z_first = static_cast<int32_t>(p.gy0 * cell_size + demo::plan_y);
        b.z_second = static_cast<int32_t>((p.gy0 + p.h) * cell_size + demo::plan_y);
        b.x_min = static_cast<int32_t>(p.gx0 * cell_size);
        b.x_max = static_cast<int32_t>((p.gx0 + p.w) * cell_size);
        b.floor = static_cast<int16_t>(l.rooms.back().y_bottom);
        l.boxes.push_back(b);
    }
    build_den_boxes(l);
}

sector& planned_sector(level& l, int room_index, int gx, int gy) {
    const room_plan& p = planned().at(room_index);
    return l.rooms.at(room_index).sectors.at((gx - p.gx0 + 1) * (p.h + 2) + (gy - p.gy0 + 1));
}

void build_floor_data(level& l) {
    auto cell = [&](int room_index, int gx, int gy) -> sector& { return planned_sector(l, room_index, gx, gy); };
    constexpr uint16_t last = 0x8000, portal = 1, trigger = 4, switch_type = 2 << 8, full_mask = 0x1F << 9;
    // Word 0 is the "none" every cell without floor data names.
    l.floor_data = {0};
    std::vector<uint16_t>& fd = l.floor_data;
    // The switch's cell, where the player stands to work it: the switch,
    // then the vault's door.
    cell(demo::shrine, 2, 17).fd_index = static_cast<uint16_t>(fd.size());
    for (uint16_t w : {static_cast<uint16_t>(last | switch_type | trigger), full_mask,
                       static_cast<uint16_t>(demo::switch_item), static_cast<uint16_t>(last | demo::vault_door_item)})
        fd.push_back(w);
    // The doorway's cells lead through the wall portal to the other room.
    cell(demo::shrine, 4, 16).fd_index = static_cast<uint16_t>(fd.size());
    fd.push_back(last | portal);
    fd.push_back(demo::vault);
    cell(demo::vault, 3, 16).fd_index = static_cast<uint16_t>(fd.size());
    fd.push_back(last | portal);
    fd.push_back(demo::shrine);
    build_thing_floor_data(l);
    build_danger_floor_data(l);
    build_den_floor_data(l);
    // Every planar slope's slant: clicks of rise across the cell towards +x
    // (low byte) and +y (high byte).
    constexpr uint16_t slant = 2;
    const std::vector<room_plan>& plans = planned();
    for (size_t r = 0; r < plans.size(); ++r) {
        const room_plan& p = plans[r];
        for (int gy = p.gy0; gy < p.gy0 + p.h; ++gy)
            for (int gx = p.gx0; gx < p.gx0 + p.w; ++gx) {
                const cell_plan& k = p.cells[(gy - p.gy0) * p.w + (gx - p.gx0)];
                if (!k.open || k.floor_open || k.terrain || k.ramp[0] || k.ramp[1] || k.ramp[2] || k.ramp[3]) continue;
                const double along_x = k.corner[1] - k.corner[0], along_y = k.corner[3] - k.corner[0];
                if (k.corner[2] - k.corner[3] != along_x || k.corner[2] - k.corner[1] != along_y) continue;
                const int tx = static_cast<int>(along_x / 256), ty = static_cast<int>(along_y / 256);
                if ((tx == 0 && ty == 0) || tx * 256 != along_x || ty * 256 != along_y) continue;
                sector& c = cell(static_cast<int>(r), gx, gy);
                if (c.fd_index != 0) continue;  // a thing's cell keeps its own
                c.fd_index = static_cast<uint16_t>(fd.size());
                fd.push_back(last | slant);
                fd.push_back(static_cast<uint16_t>(static_cast<uint8_t>(tx) | (static_cast<uint8_t>(ty) << 8)));
            }
    }
}

}  // namespace demo_parts

namespace demo {

const char* const room_names[room_count] = {
    "entrance_hall", "north_corridor", "pool_hall", "stair_hall", "slope_corridor", "east_corridor",
    "chasm_hall", "west_corridor", "courtyard", "cistern", "shrine", "vault",
    "things_corridor", "block_hall", "key_room", "far_hall", "climbing_yard",
    "trap_hall", "kill_shaft", "lower_hall", "tunnel", "shaft", "pool_room", "creature_den",
};

std::vector<place> room_places() {
    std::vector<place> out;
    for (const auto& r : demo_parts::planned()) out.push_back(r.stand);
    return out;
}

place start_place() { return demo_parts::planned()[entrance_hall].stand; }

place jump_start() {
    demo_parts::vec3 at = demo_parts::world_at(-5120, 3584, 0);
    return {chasm_hall, at.x, at.y, at.z, 90};
}

chasm_plan chasm() { return {-7168, -9216, double(ground), double(ground) - 1536}; }

}  // namespace demo
}  // namespace lw
