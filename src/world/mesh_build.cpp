/*
 * Builds drawable meshes from a level's meshes and rooms, and maintains them afterwards. Vertices
 * are converted first, then one block of floats is sized for all faces and each polygon receives
 * pointers into it while its plane normal is added to its vertices' sums. Only when all faces are
 * in can the normals be stored, the blended faces moved to the back and the triangle index lists
 * built, in that order, because the lists follow the final face order. The later operations for
 * stripping, tinting and releasing tell a face in the shared block from one with arrays of its own
 * by where its positions lie. Resizing the block while polygons point into it would leave them
 * dangling.
 */
#include <algorithm>
#include <functional>
#include <utility>

#include "console/cvar.h"
#include "console/log.h"
#include "level/array.h"
#include "level/level.h"
#include "level/level_light.h"
#include "level/room_records.h"
#include "world/render_mesh.h"
#include "world/world.h"

// Assignment releases the target first, so this relies on the default field values describing an
// empty mesh, with a null polygon pointer.
render_mesh::render_mesh(render_mesh&& other) noexcept { *this = std::move(other); }

render_mesh& render_mesh::operator=(render_mesh&& other) noexcept {
    if (this == &other) return *this;
    // What this mesh already owns has to go before the fields are overwritten, or its polygon
    // array would be lost.
    mesh_release(*this);
    // Going through the base type moves the plain fields; moving the render_mesh itself would call
    // this operator again. The polygons point into face_storage, so the move must hand over its
    // buffer rather than copy it.
    render_mesh_fields& fields = *this;
    render_mesh_fields& from = other;
    fields = std::move(from);
    // A moved raw pointer keeps its value. Without this reset both meshes would hold the same
    // polygon array and both destructors would free it.
    from = render_mesh_fields{};
    return *this;
}

// Fields of a mesh belong in render_mesh_fields, where the move sees them.
static_assert(sizeof(render_mesh) == sizeof(render_mesh_fields), "render_mesh has fields of its own");

render_mesh::~render_mesh() { mesh_release(*this); }

namespace {

cvar_cached corner_fraction_cvar{"tex_corner_fraction"};

// Floats of one face vertex in the face storage: position, normal, colour,
// lit colour, texture coordinates; room faces add the level's light.
constexpr size_t floats_per_face_vertex = 3 + 3 + 4 + 4 + 2;
// Twenty floats instead of sixteen. mesh_storage_arrays recognises a room mesh by this larger
// size, so the two counts must stay different.
constexpr size_t floats_per_room_face_vertex = floats_per_face_vertex + 4;

// The fourth and fifth generations' editors write each texture corner as a
// pixel and the byte before it as 256ths of a pixel; read by the older
// rule, half a pixel per unit of that byte, a corner lands up to 64 pixels
// away, in another picture of the page.
bool corner_fractions_of(const tr_level& level) {
    const tr_gen gen = tr_gen_of(level.game_version);
    // Setting the cvar to zero selects the older rule for these generations too. It is read while
    // a mesh is being built, so existing meshes keep the corners they have.
    return corner_fraction_cvar.value() != 0.0f && (gen == tr_gen::tr4 || gen == tr_gen::tr5);
}

// One texture coordinate of a corner.
float corner_coordinate(uint8_t pixel, int8_t fraction, bool fractions) {
    // The cast undoes the signed type of the field: pixel 10 with the byte 128 gives 10.5 pixels,
    // where the older rule sees -128 and gives -54.
    if (fractions) return (pixel + static_cast<uint8_t>(fraction) / 256.0f) / 256.0f;
    return (pixel + 0.5f * fraction) / 256.0f;
}

// What the face builder needs to know about the mesh it fills.
struct face_target {
    render_mesh& mesh;
    const tr_level& level;
    uint32_t page_count;         // index of the "no texture" entry
    std::vector<float>& normal_sums;  // 3 per mesh vertex
    size_t vertices_used = 0;    // face vertices of mesh.face_storage given out
    bool room_faces = false;     // faces with the level's light
    // Worked out once per mesh, so all its faces follow the same rule. `level` has to be declared
    // before this member, since the initialiser reads it.
    bool corner_fractions = corner_fractions_of(level);
};

// Room for n vertices in each block of the mesh's face storage, which was
// sized for all its faces.
void place_face(face_target& t, polygon& p, uint32_t n) {
    // Each attribute has one block covering all vertices, and the factors 3, 6, 10, 14 and 16 are
    // the floats per vertex in the blocks before it. With a triangle and then a quad, all is 7 and
    // the quad has at = 3: its positions start at float 9, its normals at 21 + 9 = 30, its colours
    // at 42 + 12 = 54.
    float* s = t.mesh.face_storage.data();
    const size_t all = t.mesh.storage_vertices, at = t.vertices_used;
    t.vertices_used += n;
    p.positions = s + 3 * at;
    p.normals = s + 3 * all + 3 * at;
    p.colors = s + 6 * all + 4 * at;
    p.lit_colors = s + 10 * all + 4 * at;
    p.tex_coords = s + 14 * all + 2 * at;
    // Null marks a face without the level's light. The sixth block exists only if the storage was
    // sized with floats_per_room_face_vertex, so room_faces must agree with that size.
    p.light_colors = t.room_faces ? s + 16 * all + 4 * at : nullptr;
    p.capacity = n;
    p.vertex_count = n;
}

// The face storage of `faces` faces of which `quads` have four vertices.
void size_face_storage(render_mesh& m, size_t faces, size_t quads, size_t per_vertex) {
    // Three vertices for each face and one more for each quad: two triangles and a quad give 3 * 3
    // + 1 = 10. This has to run before the first place_face, as a later resize could move the
    // buffer.
    m.storage_vertices = static_cast<uint32_t>(3 * faces + quads);
    m.face_storage.resize(per_vertex * m.storage_vertices);
}

// Whether the face's positions lie in the storage's position block.
bool in_position_block(const render_mesh& m, const polygon& p) {
    // std::less orders pointers even when they belong to different arrays, which the plain < does
    // not promise; a face may have its positions outside this storage.
    const std::less<const float*> before;
    const float* first = m.face_storage.data();
    return !m.face_storage.empty() && !before(p.positions, first) &&
           before(p.positions, first + 3 * static_cast<size_t>(m.storage_vertices));
}

// A quad gives 6 indices. Below three vertices the subtraction would wrap around, hence the
// separate zero.
uint32_t fan_length(uint32_t vertices) { return vertices >= 3 ? 3 * (vertices - 2) : 0; }

// The face's triangles onto the list, if its arrays are in the storage.
void append_fan(std::vector<uint32_t>& indices, const render_mesh& m, const polygon& p) {
    if (!in_position_block(m, p)) return;
    // The position block comes first with three floats per vertex, so the distance from the start
    // divided by 3 is the vertex number, valid for the other blocks as well.
    const uint32_t v0 = static_cast<uint32_t>((p.positions - m.face_storage.data()) / 3);
    // Written as k + 2 < count so that a face with fewer than two vertices does not wrap. A quad
    // starting at vertex 6 gives 7 8 6 and 8 9 6. The shared first corner comes last in each
    // triangle, and mesh_face_in_fans looks for it there.
    for (uint32_t k = 0; k + 2 < p.vertex_count; ++k) {
        indices.push_back(v0 + k + 1);
        indices.push_back(v0 + k + 2);
        indices.push_back(v0);
    }
}

// Does not check i; callers holding an index from the level must compare it with vertex_count
// first.
vector3 mesh_vertex(const render_mesh& m, uint32_t i) {
    return {m.positions[3 * i], m.positions[3 * i + 1], m.positions[3 * i + 2]};
}

// The lit colours start out equal to the plain ones, as if tinted with white, until mesh_tint
// recomputes them.
void set_vertex_colours(polygon& p, const float rgba[4]) {
    for (uint32_t k = 0; k < p.vertex_count; ++k)
        for (int c = 0; c < 4; ++c) p.colors[4 * k + c] = p.lit_colors[4 * k + c] = rgba[c];
}

// One level face into one polygon: vertices and texture corners in reversed
// order, so the plane faces the side the level shows.
void build_face(face_target& t, polygon& p, const uint16_t* vertices, uint32_t n, uint16_t texture,
                bool textured) {
    place_face(t, p, n);
    p.collides = 1;
    const tr_object_texture* object_texture = nullptr;
    if (textured) {
        // Only the low 12 bits select the texture: 0x8005 uses entry 5.
        object_texture = &t.level.object_textures[texture & 0x0FFF];
        // A page the level does not have would index past the texture table.
        p.texture = object_texture->tile < t.page_count ? object_texture->tile : t.page_count;
        p.transparency = object_texture->attribute;
    } else {
        p.texture = t.page_count;
        p.transparency = 0;
    }
    if (p.transparency < 2) ++t.mesh.opaque_count;

    for (uint32_t k = 0; k < n; ++k) {
        uint32_t v = vertices[n - 1 - k];
        // The index comes from the level data, so it is checked here, before it is used to read a
        // position and, further down, to add to normal_sums.
        if (v >= t.mesh.vertex_count) array_out_of_bounds("meshes[].vertices", v, t.mesh.vertex_count);
        polygon_set_position(p, k, mesh_vertex(t.mesh, v));
    }
    // Needs all positions in place; the sums below then take the plane's normal.
    polygon_find_plane(p);
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t v = vertices[n - 1 - k];
        // Each face adds its normal to all the vertices it uses, so a shared vertex ends up with a
        // direction between its faces once store_vertex_normals has scaled the sum.
        t.normal_sums[3 * v] += p.plane.normal.x;
        t.normal_sums[3 * v + 1] += p.plane.normal.y;
        t.normal_sums[3 * v + 2] += p.plane.normal.z;
    }

    if (textured) {
        static const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        set_vertex_colours(p, white);
        for (uint32_t k = 0; k < n; ++k) {
            // The same reversal as for the vertices; taking the corners in file order would pin
            // the picture to the wrong corners.
            const tr_object_texture_vertex& c = object_texture->vertices[n - 1 - k];
            p.tex_coords[2 * k] = corner_coordinate(c.x_pixel, c.x_coordinate, t.corner_fractions);
            p.tex_coords[2 * k + 1] = corner_coordinate(c.y_pixel, c.y_coordinate, t.corner_fractions);
        }
    } else {
        // For a coloured face the low byte of the texture word is a palette index, not a texture
        // number. The palette's fourth byte becomes alpha, and a component of 128 becomes 0.5.
        const tr_colour& c = t.level.palette[texture & 0xFF];
        const float rgba[4] = {c.r / 256.0f, c.g / 256.0f, c.b / 256.0f, c.pad / 256.0f};
        set_vertex_colours(p, rgba);
        std::fill(p.tex_coords, p.tex_coords + 2 * n, 0.0f);
    }
}

// Normalised sums into the mesh's vertex normals; a vertex no face uses
// keeps a zero normal.
void store_vertex_normals(render_mesh& m, const std::vector<float>& sums) {
    m.normals.assign(sums.size(), 0.0f);
    for (uint32_t i = 0; i < m.vertex_count; ++i) {
        vector3 n = vector_normalize({sums[3 * i], sums[3 * i + 1], sums[3 * i + 2]});
        m.normals[3 * i] = n.x;
        m.normals[3 * i + 1] = n.y;
        m.normals[3 * i + 2] = n.z;
    }
}

// 0 means no blended face, 1 only blended ones and 2 a mixture, the one case mesh_sort_blended has
// to reorder. A mesh without faces passes the first test and gets 0.
void set_transparency_class(render_mesh& m) {
    if (m.opaque_count == m.polygon_count)
        m.transparency_class = 0;
    else if (m.opaque_count == 0)
        m.transparency_class = 1;
    else
        m.transparency_class = 2;
}

uint32_t page_count(const tr_level& level) { return level.textiles32.count(); }

}  // namespace

void mesh_build(uint32_t index, render_mesh& m, const tr_level& level) {
    const tr_mesh& src = level.meshes[index];
    // The target may still hold an earlier mesh. Releasing it also sets opaque_count to zero, from
    // which build_face counts up.
    mesh_release(m);
    m.id = index;
    m.radius = static_cast<float>(src.collision_size);
    m.transparency_class = 0;
    m.opaque_count = 0;
    m.vertex_links.clear();

    m.vertex_count = src.vertices.count();
    m.positions.resize(3 * static_cast<size_t>(m.vertex_count));
    for (uint32_t i = 0; i < m.vertex_count; ++i) {
        vector3 p = world_position_from_level(src.vertices[i]);
        m.positions[3 * i] = p.x;
        m.positions[3 * i + 1] = p.y;
        m.positions[3 * i + 2] = p.z;
    }
    std::vector<float> sums(3 * static_cast<size_t>(m.vertex_count), 0.0f);

    uint32_t count = src.textured_triangles.count() + src.coloured_triangles.count() +
                     src.textured_rectangles.count() + src.coloured_rectangles.count();
    m.polygons = polygon_array_new(count);
    m.polygon_count = count;
    size_face_storage(m, count, src.textured_rectangles.count() + src.coloured_rectangles.count(),
                      floats_per_face_vertex);

    face_target t{m, level, page_count(level), sums};
    // Faces for which each polygon keeps the mesh vertex it came from.
    std::vector<uint16_t> sources;
    // Four entries per face is the upper limit, reached when all faces are quads.
    sources.reserve(4 * static_cast<size_t>(count));
    uint32_t next = 0;
    auto add = [&](const uint16_t* vertices, uint32_t n, uint16_t texture, bool textured) {
        build_face(t, m.polygons[next++], vertices, n, texture, textured);
        // Stored in the same reversed order in which build_face laid out the corners, so entry and
        // corner match one to one.
        for (uint32_t k = 0; k < n; ++k) sources.push_back(vertices[n - 1 - k]);
    };
    for (const tr_face3& f : src.textured_triangles) add(f.vertices, 3, f.texture, true);
    for (const tr_face3& f : src.coloured_triangles) add(f.vertices, 3, f.texture, false);
    for (const tr_face4& f : src.textured_rectangles) add(f.vertices, 4, f.texture, true);
    for (const tr_face4& f : src.coloured_rectangles) add(f.vertices, 4, f.texture, false);

    store_vertex_normals(m, sums);
    // One running index pairs `sources` with the corners of all polygons. That holds only while
    // the polygons are in the order they were added, so this loop must stay ahead of
    // mesh_sort_blended.
    size_t s = 0;
    for (uint32_t i = 0; i < m.polygon_count; ++i) {
        polygon& p = m.polygons[i];
        for (uint32_t k = 0; k < p.vertex_count; ++k, ++s) {
            uint16_t v = sources[s];
            polygon_set_normal(p, k, {m.normals[3 * v], m.normals[3 * v + 1], m.normals[3 * v + 2]});
        }
    }

    // The sort reads the class, and the fans record face positions after the sort; swapping these
    // steps would leave fan_starts describing the wrong faces.
    set_transparency_class(m);
    mesh_compute_box(m);
    mesh_sort_blended(m);
    mesh_build_fans(m);
}

void room_mesh_build(uint32_t room_index, room& r, const tr_level& level) {
    const tr_room& src = level.rooms[room_index];
    r.mesh.reset();
    // A room without faces keeps a null mesh, so users of r.mesh have to test it.
    if (src.rectangles.count() == 0 && src.triangles.count() == 0) return;
    r.mesh = std::make_unique<render_mesh>();
    render_mesh& m = *r.mesh;
    m.id = room_index;

    m.vertex_count = src.vertices.count();
    m.positions.resize(3 * static_cast<size_t>(m.vertex_count));
    for (uint32_t i = 0; i < m.vertex_count; ++i) {
        vector3 p = world_position_from_level(src.vertices[i].position);
        m.positions[3 * i] = p.x;
        m.positions[3 * i + 1] = p.y;
        m.positions[3 * i + 2] = p.z;
    }
    std::vector<float> sums(3 * static_cast<size_t>(m.vertex_count), 0.0f);

    uint32_t count = src.rectangles.count() + src.triangles.count();
    m.polygons = polygon_array_new(count);
    m.polygon_count = count;
    size_face_storage(m, count, src.rectangles.count(), floats_per_room_face_vertex);
    face_target t{m, level, page_count(level), sums};
    // Must be set before the first face is added, because place_face decides there whether a face
    // gets light colours.
    t.room_faces = true;
    uint32_t next = 0;
    auto add = [&](const uint16_t* vertices, uint32_t n, uint16_t texture) {
        polygon& p = m.polygons[next++];
        build_face(t, p, vertices, n, texture, true);
        for (uint32_t k = 0; k < n; ++k) {
            // Uses the reversed corner order again, so each light value lands on its own vertex.
            // build_face has already checked these indices.
            const light_rgb l = room_vertex_light(src.vertices[vertices[n - 1 - k]], level.game_version);
            const float rgba[4] = {l.r, l.g, l.b, 1.0f};
            std::copy(rgba, rgba + 4, p.light_colors + 4 * k);
        }
    };
    for (const tr_face3& f : src.triangles) add(f.vertices, 3, f.texture);
    for (const tr_face4& f : src.rectangles) add(f.vertices, 4, f.texture);
    // Room faces are shaded flat.
    for (uint32_t i = 0; i < m.polygon_count; ++i) {
        polygon& p = m.polygons[i];
        // All corners take the plane's normal. The averaged normals still go into m.normals below,
        // but the faces do not use them.
        for (uint32_t k = 0; k < p.vertex_count; ++k) polygon_set_normal(p, k, p.plane.normal);
    }
    store_vertex_normals(m, sums);
    set_transparency_class(m);
    mesh_sort_blended(m);
    mesh_build_fans(m);
}

void mesh_sort_blended(render_mesh& m) {
    if (m.transparency_class != 2) return;
    // Filled from both ends: unblended faces keep their order, blended ones come out reversed.
    // Faces O1 B1 O2 B2 become O1 O2 B2 B1. Only the polygon records move; the vertex data stays
    // put, so their pointers into the storage remain right.
    std::vector<polygon> order(m.polygon_count);
    uint32_t front = 0;
    uint32_t back = m.polygon_count;
    // The same test as opaque_count, so that the first opaque_count faces
    // are exactly the unblended ones also for attributes above 2.
    for (uint32_t i = 0; i < m.polygon_count; ++i) {
        const polygon& p = m.polygons[i];
        if (p.transparency < 2)
            polygon_move_record(order[front++], p);
        else
            polygon_move_record(order[--back], p);
    }
    for (uint32_t i = 0; i < m.polygon_count; ++i) polygon_move_record(m.polygons[i], order[i]);
}

void mesh_compute_box(render_mesh& m) {
    if (m.vertex_count == 0) {
        m.box_min = m.box_max = m.center = {0, 0, 0};
        return;
    }
    // Starting from a real vertex instead of zero keeps the origin out of the box when the mesh
    // lies away from it.
    m.box_min = m.box_max = mesh_vertex(m, 0);
    for (uint32_t i = 1; i < m.vertex_count; ++i) {
        vector3 v = mesh_vertex(m, i);
        m.box_min = {std::min(m.box_min.x, v.x), std::min(m.box_min.y, v.y), std::min(m.box_min.z, v.z)};
        m.box_max = {std::max(m.box_max.x, v.x), std::max(m.box_max.y, v.y), std::max(m.box_max.z, v.z)};
    }
    m.center = (m.box_min + m.box_max) * 0.5f;
}

void mesh_build_fans(render_mesh& m) {
    m.fan_indices.clear();
    // One entry more than there are faces, so face i owns the indices from fan_starts[i] up to
    // fan_starts[i + 1]. A face outside the storage gets an empty range, which keeps the numbering
    // aligned.
    m.fan_starts.assign(static_cast<size_t>(m.polygon_count) + 1, 0);
    // Counts on the unblended faces standing first, as mesh_sort_blended leaves them.
    const uint32_t unblended = std::min(m.opaque_count, m.polygon_count);
    size_t total = 0, unblended_total = 0;
    for (uint32_t i = 0; i < m.polygon_count; ++i)
        if (in_position_block(m, m.polygons[i])) {
            total += fan_length(m.polygons[i].vertex_count);
            if (i < unblended) unblended_total += fan_length(m.polygons[i].vertex_count);
        }
    m.fan_indices.reserve(total);
    for (uint32_t i = 0; i < m.polygon_count; ++i) {
        append_fan(m.fan_indices, m, m.polygons[i]);
        m.fan_starts[i + 1] = static_cast<uint32_t>(m.fan_indices.size());
    }

    m.page_faces.resize(unblended);
    for (uint32_t i = 0; i < unblended; ++i) m.page_faces[i] = i;
    // Groups the unblended faces by texture page, those with transparency 1 last within a page, so
    // that a page's faces form one run of indices. Pages 2, 1, 2 with equal transparency give the
    // order 1, 0, 2; the stable sort keeps ties in face order.
    std::stable_sort(m.page_faces.begin(), m.page_faces.end(), [&m](uint32_t a, uint32_t b) {
        const polygon &pa = m.polygons[a], &pb = m.polygons[b];
        if (pa.texture != pb.texture) return pa.texture < pb.texture;
        return (pa.transparency == 1) < (pb.transparency == 1);
    });
    m.page_indices.clear();
    m.page_indices.reserve(unblended_total);
    m.page_starts.assign(static_cast<size_t>(unblended) + 1, 0);
    for (uint32_t j = 0; j < unblended; ++j) {
        // Repeats the unblended fans in page order. page_starts counts places in page_faces, not
        // face numbers.
        append_fan(m.page_indices, m, m.polygons[m.page_faces[j]]);
        m.page_starts[j + 1] = static_cast<uint32_t>(m.page_indices.size());
    }
}

bool mesh_positions_only(const render_mesh& m) {
    // Full storage has 16 or 20 floats per vertex, so exactly 3 can only be what
    // mesh_keep_positions leaves. Empty storage answers false.
    return !m.face_storage.empty() && m.face_storage.size() == 3 * static_cast<size_t>(m.storage_vertices);
}

// Keeps just the positions and the plain fans of a finished mesh. Normals, colours and texture
// coordinates are gone afterwards, so mesh_tint, which writes colours, has to run before this.
void mesh_keep_positions(render_mesh& m) {
    if (m.face_storage.empty() || mesh_positions_only(m)) return;
    const float* old = m.face_storage.data();
    const size_t all = m.storage_vertices;
    // The position block is the front of the storage, so copying the first 3 * all floats is
    // enough.
    decltype(m.face_storage) positions(old, old + 3 * all);
    for (uint32_t i = 0; i < m.polygon_count; ++i) {
        polygon& p = m.polygons[i];
        if (!in_position_block(m, p)) continue;
        // The offset stays the same in the new buffer, so the vertex numbers in fan_indices remain
        // valid. It must be taken before the swap, while `old` is still the mesh's storage.
        p.positions = positions.data() + (p.positions - old);
        p.normals = p.colors = p.lit_colors = p.tex_coords = p.light_colors = nullptr;
    }
    m.face_storage.swap(positions);
    // Swapping with an empty vector gives the memory back, which clear() would not.
    std::vector<uint32_t>().swap(m.page_indices);
}

mesh_face_arrays mesh_storage_arrays(const render_mesh& m) {
    if (m.face_storage.empty()) return {nullptr, nullptr, nullptr, nullptr, nullptr};
    const float* s = m.face_storage.data();
    const size_t all = m.storage_vertices;
    if (mesh_positions_only(m)) return {s, nullptr, nullptr, nullptr, nullptr};
    const bool room_faces = m.face_storage.size() >= floats_per_room_face_vertex * all;
    // The start of each block, by the same factors as in place_face. The colours handed out are
    // the lit ones at 10 * all; the untinted ones at 6 * all are left out.
    return {s, s + 3 * all, s + 10 * all, s + 14 * all, room_faces ? s + 16 * all : nullptr};
}

bool mesh_face_in_fans(const render_mesh& m, const mesh_face_arrays& arrays, uint32_t i) {
    // Fans that were never built, or were built for another number of faces, have the wrong length
    // here and are refused before fan_starts is indexed.
    if (i >= m.polygon_count || m.fan_starts.size() != static_cast<size_t>(m.polygon_count) + 1) return false;
    const polygon& p = m.polygons[i];
    const uint32_t start = m.fan_starts[i];
    if (m.fan_starts[i + 1] - start != fan_length(p.vertex_count)) return false;
    // The third index of a fan is the face's first vertex, so this tells whether the face still
    // points where it did when the fans were built. Below three vertices the fan is empty and
    // there is no such index to read.
    return p.vertex_count < 3 || p.positions == arrays.positions + 3 * static_cast<size_t>(m.fan_indices[start + 2]);
}

void mesh_tint(render_mesh& m, const float rgba[4]) {
    for (uint32_t i = 0; i < m.polygon_count; ++i) {
        polygon& p = m.polygons[i];
        // Computed from the untouched colours, so a new tint replaces the last one. light_colors
        // below is scaled in place instead: two tints of 0.5 leave the lit colours at a half and
        // the light at a quarter.
        for (uint32_t k = 0; k < p.vertex_count; ++k)
            for (int c = 0; c < 4; ++c) p.lit_colors[4 * k + c] = p.colors[4 * k + c] * rgba[c];
        // The level's light takes the tint on top (its colours are built once).
        if (p.light_colors)
            for (uint32_t k = 0; k < p.vertex_count; ++k)
                for (int c = 0; c < 4; ++c) p.light_colors[4 * k + c] *= rgba[c];
    }
}

// Frees all the mesh owns and leaves it empty. With the polygon pointer null and the vectors
// empty, a second call, such as the destructor's, finds nothing left to free.
void mesh_release(render_mesh& m) {
    if (m.polygons) {
        // Faces in the face storage have no arrays of their own to free.
        const std::less<const float*> before;
        // The range test needs the storage alive, so the polygons are dealt with before
        // face_storage is given up.
        const float* first = m.face_storage.data();
        const float* end = first + m.face_storage.size();
        for (uint32_t i = 0; i < m.polygon_count; ++i) {
            polygon& p = m.polygons[i];
            // Only faces whose positions lie outside the block are cleared one by one; the others
            // borrow memory that goes with the storage.
            if (m.face_storage.empty() || before(p.positions, first) || !before(p.positions, end)) polygon_clear(p);
        }
        polygon_array_free(m.polygons, 0);
    }
    decltype(m.face_storage)().swap(m.face_storage);
    m.storage_vertices = 0;
    std::vector<uint32_t>().swap(m.fan_indices);
    std::vector<uint32_t>().swap(m.fan_starts);
    std::vector<uint32_t>().swap(m.page_faces);
    std::vector<uint32_t>().swap(m.page_indices);
    std::vector<uint32_t>().swap(m.page_starts);
    m.polygons = nullptr;
    m.polygon_count = 0;
    m.opaque_count = 0;
    std::vector<float>().swap(m.positions);
    std::vector<float>().swap(m.normals);
    std::vector<uint8_t>().swap(m.vertex_links);
    m.vertex_count = 0;
}
