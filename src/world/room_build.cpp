#include "world/room_build.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "console/console.h"
#include "console/cvar.h"
#include "console/log.h"
#include "level/array.h"
#include "level/level.h"
#include "world/floor_data.h"
#include "world/scripts.h"
#include "world/world.h"

namespace {

constexpr float cell_size = 1024.0f;
// Cell face lists keep their counts in 16 signed bits.
constexpr size_t cell_list_limit = 32767;

vector3 portal_vertex(const portal& p, int k) {
    return {p.vertices[3 * k], p.vertices[3 * k + 1], p.vertices[3 * k + 2]};
}

// Truncated toward zero, is the value odd? Works for any magnitude.
bool truncates_to_odd(float v) {
    // fmod of an infinity or a NaN gives NaN, which compares unequal to 0 and would pass as odd.
    if (!std::isfinite(v)) return false;
    // The remainder keeps its sign, hence the test against 0 and not 1: -3.7 truncates to -3,
    // leaves -1 and is odd, while 2.9 truncates to 2 and is even.
    return std::fmod(std::trunc(static_cast<double>(v)), 2.0) != 0.0;
}

// Keeps the count equal to the list's length. A full list silently drops further faces, so the
// cast to 16 bits cannot turn negative.
void add_to_cell_list(std::vector<polygon*>& list, int16_t& count, polygon* p) {
    if (list.size() >= cell_list_limit) return;
    list.push_back(p);
    count = static_cast<int16_t>(list.size());
}

void build_static_meshes(room& r, world& w, const tr_level& level, const tr_room& src,
                         const level_scripts& scripts, const static_mesh_index& statics) {
    // A placement whose object has no definition in the level has no mesh
    // to show, so it is left out.
    uint32_t placed = 0;
    for (const tr_room_static_mesh& s : src.static_meshes)
        if (static_mesh_index_find(statics, s.object_id)) ++placed;
    // Made at its final size at once: each element below stores pointers to itself and to its own
    // transform, which a growing vector would leave dangling.
    r.static_meshes = std::vector<static_mesh>(placed);
    r.static_count = placed;

    uint32_t next = 0;
    for (const tr_room_static_mesh& s : src.static_meshes) {
        const tr_static_mesh* definition = static_mesh_index_find(statics, s.object_id);
        if (!definition) continue;
        static_mesh& out = r.static_meshes[next++];
        out.ref.kind = object_static_mesh;
        out.ref.object = &out;
        out.ref.room = &r;
        out.object_id = s.object_id;
        uint32_t mesh_number = level.mesh_indices[definition->mesh];
        if (mesh_number >= w.meshes.size()) array_out_of_bounds("meshes", mesh_number, w.meshes.size());
        out.mesh = &w.meshes[mesh_number];
        // The placement is already in world coordinates, so no room origin is added, unlike for
        // the sprites.
        out.position = world_position_from_level(s.position);
        out.rotation = s.rotation;
        out.volume.matrix = &out.transform;
        // The volume reads this matrix through the pointer set above, so translation and rotation
        // must be complete before volume_transform runs.
        matrix_identity(out.transform);
        matrix_translate(out.transform, out.position);
        matrix_rotate_z(out.transform, out.rotation);
        out.drawn = 0;
        volume_make_box(out.volume, &out.mesh->box_min, &out.mesh->box_max);
        volume_transform(out.volume);
        out.light = static_mesh_light(s, level.game_version);
        out.collide = static_cast<int16_t>(
            script_static_mesh_collide_flag(scripts, level.game_version, static_cast<int32_t>(s.object_id)));
    }
}

void build_sprites(room& r, const world& w, const tr_room& src, const vector3& origin) {
    r.sprites.assign(src.sprites.count(), room_sprite{});
    r.sprite_count = src.sprites.count();
    for (uint32_t i = 0; i < r.sprite_count; ++i) {
        const tr_room_sprite& s = src.sprites[i];
        room_sprite& out = r.sprites[i];
        // An unknown texture number leaves the sprite unset but keeps the record, so sprite i
        // still matches the level's sprite i.
        if (s.texture >= 0 && static_cast<uint32_t>(s.texture) < w.sprite_count) out.sprite = &w.sprites[s.texture];
        // Caught while still signed, so that the report shows the negative number and not the huge
        // index the cast below would make of it.
        if (s.vertex < 0) array_out_of_bounds(src.vertices.name(), s.vertex, src.vertices.count());
        out.position = world_position_from_level(src.vertices[static_cast<uint32_t>(s.vertex)].position) + origin;
        out.drawn = 0;
    }
}

cvar_cached dark_room_ambient_cvar{"r_dark_room_ambient"};

// The mean light of the room's vertices.
light_rgb mean_vertex_light(const tr_room& src, int32_t game_version) {
    light_rgb sum;
    for (const tr_room_vertex& v : src.vertices) {
        const light_rgb l = room_vertex_light(v, game_version);
        sum.r += l.r;
        sum.g += l.g;
        sum.b += l.b;
    }
    const float n = static_cast<float>(src.vertices.count());
    return {sum.r / n, sum.g / n, sum.b / n};
}

void build_lamps(room& r, const tr_level& level, const tr_room& src) {
    r.ambient = room_ambient_light(src, level.game_version);
    r.lamps.clear();
    for (const tr_room_light& l : src.lights) {
        level_lamp lamp;
        if (!room_lamp(l, level.game_version, lamp)) continue;
        lamp.position = world_position_from_level(lamp.position);
        r.lamps.push_back(lamp);
    }
    // A room that has neither ambient light nor lamps is lit by its vertex
    // colours alone; what moves in it takes their mean rather than black.
    const bool black = r.ambient.r == 0.0f && r.ambient.g == 0.0f && r.ambient.b == 0.0f;
    if (dark_room_ambient_cvar.value() != 0.0f && black && r.lamps.empty() && src.vertices.count() > 0)
        r.ambient = mean_vertex_light(src, level.game_version);
}

// Which of a cell's face lists a face goes to.
enum cell_list : uint8_t { cell_floor, cell_ceiling, cell_wall };

// One face against one cell: counted when every vertex lies in the cell's
// square in room coordinates (borders included). False when it is not.
bool face_list_for_cell(const sector& cell, const polygon& p, cell_list& list) {
    // Room coordinates, without the origin, because the faces keep the room's own frame: index 2
    // covers 2048 to 3072.
    float min[2] = {cell.index_x * cell_size, cell.index_y * cell_size};
    float max[2] = {min[0] + cell_size, min[1] + cell_size};
    if (!polygon_in_rect(p, min, max)) return false;
    vector3 centre = {min[0] + cell_size / 2, min[1] + cell_size / 2, 0.0f};
    float nz = p.plane.normal.z;
    if (std::fabs(nz) <= 0.001f) {
        // A wall on the border of two cells fits both squares, so it goes to the one it faces.
        // With the wall at x = 1024 and normal (1, 0, 0), the centre of cell 0 at 512 lies 512
        // behind and is refused, and that of cell 1 at 1536 lies 512 in front. The centre's height
        // of 0 hardly matters as the normal is nearly level.
        if (plane_distance(p.plane, centre) < 0.0f) return false;
        list = cell_wall;
    } else if (nz > 0.001f) {
        list = cell_floor;
    } else {
        list = cell_ceiling;
    }
    return true;
}

// A face found for a cell's list, in the order the faces were tested.
struct cell_face {
    size_t cell;
    cell_list list;
    polygon* face;
};

// Stored cell indices along one axis whose square may hold the extent
// lo..hi: at most four, widened by one each way so that rounding never
// loses a cell (face_list_for_cell makes the exact test). Indices are kept in
// 16 signed bits, so a negative index p belongs to grid position p + 65536.
struct cell_span {
    int32_t first;
    int32_t last;
};

// A cell holds the extent if it starts at or before lo and ends at or after hi, which gives the
// last and the first candidate. For 1024..2048 the result is 0..2, of which the exact test keeps
// 1. For a wall with lo = hi = 1024 it is -1..2, and cells 0 and 1 both pass the square test.
cell_span candidate_cells(float lo, float hi) {
    double first = std::floor((static_cast<double>(hi) - cell_size) / cell_size) - 1;
    double last = std::floor(static_cast<double>(lo) / cell_size) + 1;
    // Clamped while still double, since converting a value outside the range of int32_t is
    // undefined.
    first = std::max(first, -32768.0);
    last = std::min(last, 32767.0);
    // An extent wider than a cell can end with first above last, as 0..4096 does with 2 and 1. The
    // pair 1, 0 makes the caller's loop run zero times.
    if (!(first <= last)) return {1, 0};
    return {static_cast<int32_t>(first), static_cast<int32_t>(last)};
}

// Undoes the narrowing in build_sectors: column 40000 is stored as -25536 and comes back as 40000.
// A candidate of -1 becomes 65535, which the caller's check against the grid size then judges.
uint32_t grid_position(int32_t stored_index) {
    return static_cast<uint32_t>(stored_index < 0 ? stored_index + 65536 : stored_index);
}

// Every face goes to the few cells whose square may hold it, in face order,
// so that the work grows with faces plus cells, not their product. The
// finds are gathered first, so that each list is sized once.
void collect_cell_faces(room& r) {
    // Without a mesh there are no faces to sort, and the cells keep their empty lists.
    if (!r.mesh || r.sector_count == 0) return;
    render_mesh& m = *r.mesh;
    std::vector<cell_face> found;
    for (uint32_t i = 0; i < m.polygon_count; ++i) {
        polygon& p = m.polygons[i];
        // The extent starts from the first vertex, so a face without vertices must not get that
        // far.
        if (p.vertex_count == 0) continue;
        float x0 = p.positions[0], x1 = x0, y0 = p.positions[1], y1 = y0;
        bool finite = true;
        for (uint32_t k = 0; k < p.vertex_count; ++k) {
            float x = p.positions[3 * k], y = p.positions[3 * k + 1];
            finite = finite && std::isfinite(x) && std::isfinite(y);
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
        // A face without a place in the room lies over no cell.
        if (!finite) continue;
        cell_span xs = candidate_cells(x0, x1), ys = candidate_cells(y0, y1);
        for (int32_t kx = xs.first; kx <= xs.last; ++kx) {
            uint32_t ix = grid_position(kx);
            if (ix >= r.sectors_x) continue;
            for (int32_t ky = ys.first; ky <= ys.last; ++ky) {
                uint32_t iy = grid_position(ky);
                if (iy >= r.sectors_y) continue;
                // Cells are stored with y running fastest, the same layout build_sectors divides
                // back: with 5 cells in y, column 2 and row 3 give 13, and 13 / 5 = 2, 13 % 5 = 3.
                const size_t c = iy + static_cast<size_t>(ix) * r.sectors_y;
                const sector& cell = r.sectors[c];
                // Solid cells get no faces. The test needs the scaled heights, so build_sectors
                // calls this only after filling the cells.
                if (cell.floor == sector_solid || cell.ceiling == sector_solid) continue;
                cell_list list;
                // The lists keep this pointer into the mesh's face array, so replacing or
                // reordering that array later would change what the cells refer to.
                if (face_list_for_cell(cell, p, list)) found.push_back({c, list, &p});
            }
        }
    }
    // Sized to what each list receives, at most the limit of its count.
    std::vector<std::array<uint32_t, 3>> sizes(r.sector_count, std::array<uint32_t, 3>{0, 0, 0});
    for (const cell_face& f : found) ++sizes[f.cell][f.list];
    auto list_of = [&r](const cell_face& f) -> std::vector<polygon*>& {
        sector& cell = r.sectors[f.cell];
        return f.list == cell_floor ? cell.floor_polygons
                                    : f.list == cell_ceiling ? cell.ceiling_polygons : cell.wall_polygons;
    };
    for (size_t c = 0; c < r.sector_count; ++c) {
        sector& cell = r.sectors[c];
        // Capped like add_to_cell_list, which would never fill the room beyond the limit.
        if (sizes[c][cell_floor]) cell.floor_polygons.reserve(std::min<size_t>(sizes[c][cell_floor], cell_list_limit));
        if (sizes[c][cell_ceiling])
            cell.ceiling_polygons.reserve(std::min<size_t>(sizes[c][cell_ceiling], cell_list_limit));
        if (sizes[c][cell_wall]) cell.wall_polygons.reserve(std::min<size_t>(sizes[c][cell_wall], cell_list_limit));
    }
    // The finds are still in mesh order, so each list is too, and when a list overflows it is the
    // later faces that are lost.
    for (const cell_face& f : found) {
        sector& cell = r.sectors[f.cell];
        int16_t& count = f.list == cell_floor ? cell.floor_polygon_count
                         : f.list == cell_ceiling ? cell.ceiling_polygon_count : cell.wall_polygon_count;
        add_to_cell_list(list_of(f), count, f.face);
    }
}

void build_sectors(room& r, const tr_room& src, const vector3& origin) {
    r.sectors_x = src.num_x_sectors;
    // The level's z axis becomes the world's y axis, so its z count is the grid's y size.
    r.sectors_y = src.num_z_sectors;
    r.sector_count = static_cast<uint32_t>(r.sectors_x) * r.sectors_y;
    // Each cell is read through the checked list before anything is made,
    // so a grid larger than the level's cell list fails before allocating.
    if (r.sector_count != 0) (void)src.sectors[r.sector_count - 1];
    r.sectors = std::vector<sector>(r.sector_count);
    for (uint32_t i = 0; i < r.sector_count; ++i) {
        const tr_room_sector& s = src.sectors[i];
        sector& cell = r.sectors[i];
        // A grid with no cells in y has a sector count of 0, so this loop never divides by zero.
        cell.index_x = static_cast<int16_t>(i / r.sectors_y);
        cell.index_y = static_cast<int16_t>(i % r.sectors_y);
        // Unlike the indices, the centre is in world coordinates, ready for lookups in other
        // rooms: origin 10240 and index 2 give 10240 + 2048 + 512 = 12800.
        cell.center_x = origin.x + cell.index_x * cell_size + cell_size / 2;
        cell.center_y = origin.y + cell.index_y * cell_size + cell_size / 2;
        cell.room = &r;
        cell.fd_index = s.fd_index;
        // Level heights count steps of 256 downward, so the sign flips: -4 becomes 1024.
        // Comparisons with sector_solid use this scaled value.
        cell.floor = s.floor * -256;
        cell.ceiling = s.ceiling * -256;
    }
    collect_cell_faces(r);
}

void build_portals(room& r, world& w, const tr_room& src, const vector3& origin) {
    uint32_t count = src.portals.count();
    r.portals.assign(count, portal{});
    r.portal_count = static_cast<uint16_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        const tr_room_portal& s = src.portals[i];
        portal& p = r.portals[i];
        p.vertex_count = 4;
        vector3 sum = {0, 0, 0};
        for (int k = 0; k < 4; ++k) {
            // The axis change is a pure rotation and keeps the winding, so reading the corners
            // backwards is what turns the normal found by portal_find_plane to the opposite side.
            vector3 v = world_position_from_level(s.vertices[3 - k]) + origin;
            p.vertices[3 * k] = v.x;
            p.vertices[3 * k + 1] = v.y;
            p.vertices[3 * k + 2] = v.z;
            sum += v;
        }
        p.center = sum * 0.25f;
        if (s.adjoining_room >= w.rooms.size()) array_out_of_bounds("rooms", s.adjoining_room, w.rooms.size());
        // Only the address is taken, so the destination room need not be built yet.
        p.destination = &w.rooms[s.adjoining_room];
        p.owner = &r;
        // Must come before the adjustments below, which test the normal and move the plane with
        // the corners.
        portal_find_plane(p);
        // Portals on odd coordinates sit one unit off their room's wall.
        if (p.plane.normal.x > 0.999f && truncates_to_odd(p.center.x)) portal_move(p, {1, 0, 0});
        // The shift follows the portal's own normal: facing +y, a centre at 5119 moves to 5120. A
        // portal facing -y stays where it is.
        if (p.plane.normal.y > 0.999f && truncates_to_odd(p.center.y)) portal_move(p, {0, 1, 0});
        // For z it is the downward facing portal that moves, again along its normal, so 1025
        // becomes 1024.
        if (p.plane.normal.z < -0.999f && truncates_to_odd(p.center.z)) portal_move(p, {0, 0, -1});
    }
}

// The cell's entries that the world keeps: its wall portal, its slants,
// its triggers, whether it kills and whether it ends the level. A chain
// that does not decode keeps what decoded whole before the fault; the
// first such cell is reported.
void link_floor_data(world& w, sector& cell, floor_cell_data& data) {
    const floor_data_status status = floor_data_decode(w.floor_data.data(), w.floor_data_size, cell.fd_index, data);
    if (status != floor_data_status::ok) {
        if (w.floor_data_errors == 0)
            console_printf("Floor data of room %u cell (%d, %d): %s", cell.room ? cell.room->index : 0,
                           cell.index_x, cell.index_y, floor_data_status_text(status));
        w.floor_data_errors++;
    }
    cell.end_level_trigger = floor_data_ends_level(data);
    cell.kills = 0;
    cell.portal_room = -1;
    cell.first_trigger = static_cast<uint32_t>(w.triggers.size());
    cell.trigger_count = 0;
    for (uint16_t i = 0; i < data.entry_count; ++i) {
        const floor_entry& e = data.entries[i];
        if (e.function == floor_portal && e.data < w.room_count) cell.portal_room = e.data;
        if (e.function == floor_death) cell.kills = 1;
        if (e.function == floor_slant) {
            cell.floor_tilt_x = static_cast<int8_t>(e.data & 0xFF);
            cell.floor_tilt_y = static_cast<int8_t>(e.data >> 8);
        }
        if (e.function == ceiling_slant) {
            cell.ceiling_tilt_x = static_cast<int8_t>(e.data & 0xFF);
            cell.ceiling_tilt_y = static_cast<int8_t>(e.data >> 8);
        }
        if (e.function != floor_trigger) continue;
        world_trigger t;
        t.type = e.sub_function;
        t.timer = e.timer;
        t.once = e.once;
        t.mask = e.mask;
        t.first_action = static_cast<uint32_t>(w.trigger_actions.size());
        t.action_count = e.action_count;
        w.trigger_actions.insert(w.trigger_actions.end(), data.actions + e.first_action,
                                 data.actions + e.first_action + e.action_count);
        w.triggers.push_back(t);
        cell.trigger_count++;
    }
}

}  // namespace

// Uses the first three corners only, so the fourth is taken to lie in their plane. The distance is
// chosen so that normal · v0 + d = 0.
void portal_find_plane(portal& p) {
    vector3 v0 = portal_vertex(p, 0), v1 = portal_vertex(p, 1), v2 = portal_vertex(p, 2);
    vector3 n = vector_normalize(vector_cross(v1 - v0, v2 - v1));
    p.plane = {n, -vector_dot(n, v0)};
}

void portal_move(portal& p, const vector3& v) {
    for (int k = 0; k < 4; ++k) {
        p.vertices[3 * k] += v.x;
        p.vertices[3 * k + 1] += v.y;
        p.vertices[3 * k + 2] += v.z;
    }
    p.center += v;
    // A shift leaves the normal alone, so only the distance is renewed: with normal (1, 0, 0),
    // moving from x = 5119 to 5120 changes d from -5119 to -5120.
    p.plane.d = -vector_dot(p.plane.normal, portal_vertex(p, 0));
}

static_mesh_index static_mesh_index_build(const tr_level& level) {
    static_mesh_index index;
    index.reserve(level.static_meshes.count());
    // The index points into the level's own records, so it is usable only while the level is
    // loaded.
    for (const tr_static_mesh& s : level.static_meshes) index.emplace_back(s.object_id, &s);
    // The stable sort keeps duplicate ids in level order, and the lower bound search in
    // static_mesh_index_find then returns the level's first definition.
    std::stable_sort(index.begin(), index.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return index;
}

// Binary search, so the index must be sorted by id. An id without a definition gives null, which
// build_static_meshes uses to skip the placement.
const tr_static_mesh* static_mesh_index_find(const static_mesh_index& index, uint32_t object_id) {
    auto it = std::lower_bound(index.begin(), index.end(), object_id,
                               [](const auto& entry, uint32_t id) { return entry.first < id; });
    return it != index.end() && it->first == object_id ? it->second : nullptr;
}

void room_build(uint32_t index, room& r, world& w, const tr_level& level, const level_scripts& scripts,
                const static_mesh_index& statics) {
    const tr_room& src = level.rooms[index];
    r.index = index;
    r.flags = src.flags;
    const uint32_t room_count = level.rooms.count();
    // A number outside the level's rooms is treated as no alternate, so later users only need to
    // test for -1.
    r.alternate_room = src.alternate_room >= 0 && static_cast<uint32_t>(src.alternate_room) < room_count
                           ? src.alternate_room
                           : -1;
    r.alternate_of = -1;
    r.alternate_group = src.alternate_group;
    r.in_visible_list = 0;
    r.objects = nullptr;
    r.near_count = 0;
    vector3 origin = world_position_from_level({src.x, src.y, src.z});
    matrix_identity(r.transform);
    // Elements 12 to 14 are the translation of a column-major matrix, so the transform only moves
    // the room and does not turn it.
    r.transform.m[12] = origin.x;
    r.transform.m[13] = origin.y;
    r.transform.m[14] = origin.z;
    r.self_ref = object_ref{object_room, nullptr, &r, nullptr};

    room_mesh_build(index, r, level);
    // The tint multiplies the lit colours, so it belongs here once per build; repeating it would
    // darken red from 0.7 to 0.49.
    if ((r.flags & 1) && r.mesh) {
        static const float water_tint[4] = {0.7f, 0.75f, 1.0f, 1.0f};
        mesh_tint(*r.mesh, water_tint);
    }

    build_static_meshes(r, w, level, src, scripts, statics);
    build_lamps(r, level, src);
    build_sprites(r, w, src, origin);
    build_sectors(r, src, origin);
    build_portals(r, w, src, origin);

    // One cell is cut from each side: at origin 0, six cells in x span 1024 to 5120. The level's
    // bottom and top are taken as they come, without the sign change the cell heights get.
    r.box_min = {origin.x + cell_size, origin.y + cell_size, src.y_bottom};
    r.box_max = {origin.x + r.sectors_x * cell_size - cell_size, origin.y + r.sectors_y * cell_size - cell_size,
                 src.y_top};
}

void room_link_sectors(world& w, const tr_level& level, uint32_t index) {
    // One buffer serves the whole room; what must outlast a cell is copied out by link_floor_data.
    floor_cell_data cell_data;
    room& r = w.rooms[index];
    const tr_room& src = level.rooms[index];
    for (uint32_t i = 0; i < r.sector_count; ++i) {
        sector& cell = r.sectors[i];
        const tr_room_sector& s = src.sectors[i];
        // World coordinates, since the rooms above and below have origins of their own.
        vector3 centre = {cell.center_x, cell.center_y, 0.0f};
        cell.below = nullptr;
        // 255 means no room, and is excluded by itself because a world with more than 255 rooms
        // would pass the range test.
        if (s.room_below != 255 && s.room_below < w.room_count)
            cell.below = room_find_sector(w.rooms[s.room_below], centre);
        cell.above = nullptr;
        if (s.room_above != 255 && s.room_above < w.room_count)
            cell.above = room_find_sector(w.rooms[s.room_above], centre);
        // Has to run before the solid flag is set, because it fills the portal_room that the flag
        // depends on.
        link_floor_data(w, cell, cell_data);
        // A border cell with a portal belongs to the room it names.
        cell.solid = cell.floor == sector_solid && cell.portal_room < 0;
    }
}
