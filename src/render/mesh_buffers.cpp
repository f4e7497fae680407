#define GL_GLEXT_PROTOTYPES
#include "render/mesh_buffers.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/renderer.h"
#include "world/render_mesh.h"
#include "world/world.h"

namespace {

// Texture corners are kept in units of half a pixel of a 256-pixel page.
constexpr float tex_coord_units = 512.0f;

// One GL buffer per attribute, so that the driver never takes the blocks of
// two attributes for one interleaved array (its layout would then differ
// from mesh to mesh, and every layout is a GL program of its own).
enum block_kind { position_block, normal_block, lit_block, light_block, tex_block, block_count };

struct buffers_state {
    std::vector<mesh_buffer_set> sets;  // the level meshes' one, then one per room
    std::vector<mesh_buffer> meshes;    // by mesh address, for mesh_buffers_find
    mesh_buffer_formats formats;
    size_t bytes = 0;
    const world* built_for = nullptr;   // the world the buffers hold
};
buffers_state buffers;

bool gl_has_buffers() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version) return false;
    int major = 0, minor = 0;
    char* end = nullptr;
    major = static_cast<int>(std::strtol(version, &end, 10));
    if (end && *end == '.') minor = static_cast<int>(std::strtol(end + 1, nullptr, 10));
    return major > 1 || (major == 1 && minor >= 5);
}

// What the builder knows of one mesh: where its face arrays are, and each
// face vertex's number among the mesh's distinct vertices.
struct mesh_source {
    const render_mesh* mesh;
    mesh_face_arrays arrays;
    size_t first_remap;   // its storage vertices' numbers in the builder's remap list
    size_t first_unique;  // its distinct vertices (a storage vertex each) in the unique list
    uint32_t unique_count;
};

// Whether storage vertices a and b of a mesh draw alike in every attribute.
bool same_vertex(const mesh_face_arrays& m, uint32_t a, uint32_t b) {
    auto same = [](const float* block, int n, uint32_t x, uint32_t y) {
        return std::memcmp(block + n * static_cast<size_t>(x), block + n * static_cast<size_t>(y), 4 * n) == 0;
    };
    return same(m.positions, 3, a, b) && same(m.normals, 3, a, b) && same(m.lit_colors, 4, a, b) &&
           same(m.tex_coords, 2, a, b) && (!m.light_colors || same(m.light_colors, 4, a, b));
}

size_t vertex_hash(const mesh_face_arrays& m, uint32_t v) {
    size_t h = 1469598103934665603ull;
    auto mix = [&h, v](const float* block, int n) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(block + n * static_cast<size_t>(v));
        for (int i = 0; i < 4 * n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    mix(m.positions, 3);
    mix(m.normals, 3);
    mix(m.lit_colors, 4);
    mix(m.tex_coords, 2);
    if (m.light_colors) mix(m.light_colors, 4);
    return h;
}

// Numbers every storage vertex of the mesh by its first equal one, with an
// open-addressed table of storage vertices (grown to the largest mesh, then
// reused); appends the numbers to remap and the first ones to unique.
uint32_t number_vertices(const render_mesh& mesh, const mesh_face_arrays& a, std::vector<uint32_t>& table,
                         std::vector<uint32_t>& remap, std::vector<uint32_t>& unique) {
    const uint32_t n = mesh.storage_vertices;
    size_t size = 16;
    while (size < 2 * static_cast<size_t>(n)) size *= 2;
    if (table.size() < size) table.resize(size);
    std::fill(table.begin(), table.begin() + static_cast<long>(size), UINT32_MAX);
    const size_t first_unique = unique.size();
    for (uint32_t v = 0; v < n; ++v) {
        size_t slot = vertex_hash(a, v) & (size - 1);
        uint32_t number = UINT32_MAX;
        while (table[slot] != UINT32_MAX) {
            const uint32_t u = table[slot];
            if (same_vertex(a, unique[first_unique + u], v)) {
                number = u;
                break;
            }
            slot = (slot + 1) & (size - 1);
        }
        if (number == UINT32_MAX) {
            number = static_cast<uint32_t>(unique.size() - first_unique);
            table[slot] = number;
            unique.push_back(v);
        }
        remap.push_back(number);
    }
    return static_cast<uint32_t>(unique.size() - first_unique);
}

bool whole_short(float v) { return v == std::nearbyint(v) && v >= -32768.0f && v <= 32767.0f; }
bool colour_byte(float v) {
    const long k = std::lround(v * 255.0f);
    return k >= 0 && k <= 255 && static_cast<float>(k) / 255.0f == v;
}
bool half_pixel(float v) { return whole_short(v * tex_coord_units); }

template <typename Test>
bool all_of_block(const float* block, size_t count, Test test) {
    for (size_t i = 0; i < count; ++i)
        if (!test(block[i])) return false;
    return true;
}

// The smallest types that keep every value of every mesh.
mesh_buffer_formats choose_formats(const std::vector<mesh_source>& meshes) {
    bool positions = true, colours = true, tex = true;
    uint32_t largest = 0;
    for (const mesh_source& s : meshes) {
        const size_t n = s.mesh->storage_vertices;
        largest = std::max(largest, s.mesh->storage_vertices);
        positions = positions && all_of_block(s.arrays.positions, 3 * n, whole_short);
        colours = colours && all_of_block(s.arrays.lit_colors, 4 * n, colour_byte) &&
                  (!s.arrays.light_colors || all_of_block(s.arrays.light_colors, 4 * n, colour_byte));
        tex = tex && all_of_block(s.arrays.tex_coords, 2 * n, half_pixel);
    }
    mesh_buffer_formats f;
    f.position_type = positions ? GL_SHORT : GL_FLOAT;
    f.color_type = colours ? GL_UNSIGNED_BYTE : GL_FLOAT;
    f.tex_coord_type = tex ? GL_SHORT : GL_FLOAT;
    f.index_type = largest <= 65536 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    return f;
}

size_t type_size(GLenum type) { return type == GL_FLOAT || type == GL_UNSIGNED_INT ? 4 : type == GL_UNSIGNED_BYTE ? 1 : 2; }
size_t aligned(size_t at) { return (at + 3) & ~static_cast<size_t>(3); }

// Writes the listed storage vertices' components of one block in type.
void write_block(uint8_t* out, const float* block, int count, const uint32_t* vertices, uint32_t n, GLenum type,
                 float scale = 1.0f) {
    for (uint32_t i = 0; i < n; ++i) {
        const float* v = block + count * static_cast<size_t>(vertices[i]);
        for (int c = 0; c < count; ++c) {
            const float x = v[c] * scale;
            if (type == GL_FLOAT) {
                std::memcpy(out, &x, 4);
                out += 4;
            } else if (type == GL_SHORT) {
                const int16_t s = static_cast<int16_t>(std::lround(x));
                std::memcpy(out, &s, 2);
                out += 2;
            } else {
                *out++ = static_cast<uint8_t>(std::lround(x * 255.0f));
            }
        }
    }
}

void write_indices(uint8_t* out, const std::vector<uint32_t>& list, const uint32_t* remap, uint32_t storage,
                   GLenum type) {
    for (uint32_t v : list) {
        const uint32_t u = v < storage ? remap[v] : 0;
        if (type == GL_UNSIGNED_SHORT) {
            const uint16_t s = static_cast<uint16_t>(u);
            std::memcpy(out, &s, 2);
            out += 2;
        } else {
            std::memcpy(out, &u, 4);
            out += 4;
        }
    }
}

// Every face's corners in order, numbered as the distinct vertices: its
// storage vertices one after the other (face i's from starts[i] on).
std::vector<uint32_t> face_corners(const render_mesh& m, const mesh_face_arrays& a, std::vector<uint32_t>& starts) {
    std::vector<uint32_t> corners;
    starts.assign(m.polygon_count, 0);
    for (uint32_t i = 0; i < m.polygon_count; ++i) {
        starts[i] = static_cast<uint32_t>(corners.size());
        if (!mesh_face_in_fans(m, a, i)) continue;
        const polygon& p = m.polygons[i];
        const uint32_t first = static_cast<uint32_t>((p.positions - a.positions) / 3);
        for (uint32_t k = 0; k < p.vertex_count; ++k) corners.push_back(first + k);
    }
    return corners;
}

// A buffer of `size` bytes filled by fill(pointer) in the driver's own
// memory; 0 when GL refuses it.
template <typename Fill>
GLuint make_buffer(GLenum target, size_t size, Fill fill) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(target, name);
    glBufferData(target, static_cast<GLsizeiptr>(size), nullptr, GL_STATIC_DRAW);
    void* at = size > 0 ? glMapBuffer(target, GL_WRITE_ONLY) : nullptr;
    bool ok = at != nullptr;
    if (ok) {
        fill(static_cast<uint8_t*>(at));
        ok = glUnmapBuffer(target) == GL_TRUE;
    }
    glBindBuffer(target, 0);
    if (!ok) {
        glDeleteBuffers(1, &name);
        name = 0;
    }
    return name;
}

const void* at_offset(size_t offset) { return reinterpret_cast<const void*>(offset); }

}  // namespace

namespace {

// The buffers of one set of meshes (their face arrays numbered in sources),
// a record per mesh appended to records; false when GL refused a buffer.
// With `corners`, every face's corners go to the index buffer too.
bool make_set(const std::vector<mesh_source>& sources, const std::vector<uint32_t>& remap,
              const std::vector<uint32_t>& unique, const mesh_buffer_formats& f, bool corners,
              mesh_buffer_set& set, std::vector<mesh_buffer>& records, size_t& bytes) {
    size_t sizes[block_count] = {};
    size_t index_size = 0;
    const size_t index_bytes = type_size(f.index_type);
    std::vector<std::vector<uint32_t>> corner_lists(sources.size());
    const size_t first_record = records.size();
    for (size_t i = 0; i < sources.size(); ++i) {
        const mesh_source& s = sources[i];
        mesh_buffer b;
        b.mesh = s.mesh;
        b.set = &set;
        b.has_light = s.arrays.light_colors != nullptr;
        auto block = [&](block_kind k, int count, GLenum type) {
            const size_t at = aligned(sizes[k]);
            sizes[k] = at + static_cast<size_t>(count) * type_size(type) * s.unique_count;
            return at;
        };
        b.positions = block(position_block, 3, f.position_type);
        b.normals = block(normal_block, 3, GL_FLOAT);
        b.lit_colors = block(lit_block, 4, f.color_type);
        if (b.has_light) b.light_colors = block(light_block, 4, f.color_type);
        b.tex_coords = block(tex_block, 2, f.tex_coord_type);
        b.fan_indices = aligned(index_size);
        b.page_indices = aligned(b.fan_indices + index_bytes * s.mesh->fan_indices.size());
        index_size = b.page_indices + index_bytes * s.mesh->page_indices.size();
        if (corners) {
            corner_lists[i] = face_corners(*s.mesh, s.arrays, b.corner_starts);
            b.corners = aligned(index_size);
            index_size = b.corners + index_bytes * corner_lists[i].size();
        }
        records.push_back(std::move(b));
    }
    const float tex_scale = f.tex_coord_type == GL_SHORT ? tex_coord_units : 1.0f;
    auto write_blocks = [&](block_kind k, auto write) {
        if (sizes[k] == 0) return;
        set.vertex_buffers[k] = make_buffer(GL_ARRAY_BUFFER, sizes[k], [&](uint8_t* out) {
            for (size_t i = 0; i < sources.size(); ++i)
                write(out, sources[i], records[first_record + i], unique.data() + sources[i].first_unique);
        });
    };
    write_blocks(position_block, [&](uint8_t* out, const mesh_source& s, const mesh_buffer& b, const uint32_t* u) {
        write_block(out + b.positions, s.arrays.positions, 3, u, s.unique_count, f.position_type);
    });
    write_blocks(normal_block, [&](uint8_t* out, const mesh_source& s, const mesh_buffer& b, const uint32_t* u) {
        write_block(out + b.normals, s.arrays.normals, 3, u, s.unique_count, GL_FLOAT);
    });
    write_blocks(lit_block, [&](uint8_t* out, const mesh_source& s, const mesh_buffer& b, const uint32_t* u) {
        write_block(out + b.lit_colors, s.arrays.lit_colors, 4, u, s.unique_count, f.color_type);
    });
    write_blocks(light_block, [&](uint8_t* out, const mesh_source& s, const mesh_buffer& b, const uint32_t* u) {
        if (b.has_light) write_block(out + b.light_colors, s.arrays.light_colors, 4, u, s.unique_count, f.color_type);
    });
    write_blocks(tex_block, [&](uint8_t* out, const mesh_source& s, const mesh_buffer& b, const uint32_t* u) {
        write_block(out + b.tex_coords, s.arrays.tex_coords, 2, u, s.unique_count, f.tex_coord_type, tex_scale);
    });
    set.index_buffer = make_buffer(GL_ELEMENT_ARRAY_BUFFER, index_size, [&](uint8_t* out) {
        for (size_t i = 0; i < sources.size(); ++i) {
            const mesh_source& s = sources[i];
            const mesh_buffer& b = records[first_record + i];
            const uint32_t* r = remap.data() + s.first_remap;
            const uint32_t n = s.mesh->storage_vertices;
            write_indices(out + b.fan_indices, s.mesh->fan_indices, r, n, f.index_type);
            write_indices(out + b.page_indices, s.mesh->page_indices, r, n, f.index_type);
            write_indices(out + b.corners, corner_lists[i], r, n, f.index_type);
        }
    });
    bytes += index_size;
    for (size_t size : sizes) bytes += size;
    bool complete = set.index_buffer != 0;
    for (int k = 0; k < block_count; ++k) complete = complete && (set.vertex_buffers[k] != 0 || sizes[k] == 0);
    return complete;
}

void delete_set(mesh_buffer_set& set) {
    for (GLuint& name : set.vertex_buffers) {
        if (name) glDeleteBuffers(1, &name);
        name = 0;
    }
    if (set.index_buffer) glDeleteBuffers(1, &set.index_buffer);
    set.index_buffer = 0;
}

}  // namespace

void mesh_buffers_build(world& w) {
    mesh_buffers_release();
    buffers.built_for = &w;
    if (!gl_has_buffers()) return;
    auto usable = [](const render_mesh& m) {
        return !m.face_storage.empty() && !m.fan_indices.empty() && !mesh_positions_only(m);
    };
    // One choice of types for every mesh, from every value.
    std::vector<mesh_source> all;
    for (const render_mesh& m : w.meshes)
        if (usable(m)) all.push_back({&m, mesh_storage_arrays(m), 0, 0, 0});
    for (const room& r : w.rooms)
        if (r.mesh && usable(*r.mesh)) all.push_back({r.mesh.get(), mesh_storage_arrays(*r.mesh), 0, 0, 0});
    if (all.empty()) return;
    const mesh_buffer_formats f = choose_formats(all);
    std::vector<mesh_source>().swap(all);
    size_t rooms = 0;
    for (const room& r : w.rooms) rooms += r.mesh && usable(*r.mesh) ? 1 : 0;
    // The sets never move: the records point at them.
    buffers.sets.reserve(1 + rooms);

    std::vector<uint32_t> table, remap, unique;
    std::vector<mesh_source> sources;
    auto number = [&](const render_mesh& m) {
        mesh_source s{&m, mesh_storage_arrays(m), remap.size(), unique.size(), 0};
        s.unique_count = number_vertices(m, s.arrays, table, remap, unique);
        sources.push_back(s);
    };
    for (const render_mesh& m : w.meshes)
        if (usable(m)) number(m);
    bool complete = true;
    if (!sources.empty()) {
        buffers.sets.emplace_back();
        complete = make_set(sources, remap, unique, f, false, buffers.sets.back(), buffers.meshes, buffers.bytes);
    }
    // Each room in buffers of its own, made as its faces let go of their
    // arrays, so that the buffers take the memory the rooms before gave back.
    for (room& r : w.rooms) {
        if (!complete) break;
        if (!r.mesh || !usable(*r.mesh)) continue;
        sources.clear();
        remap.clear();
        unique.clear();
        number(*r.mesh);
        buffers.sets.emplace_back();
        complete = make_set(sources, remap, unique, f, true, buffers.sets.back(), buffers.meshes, buffers.bytes);
        if (complete) mesh_keep_positions(*r.mesh);
    }
    if (!complete) {
        // The rooms already given to the buffers are drawn from them; the
        // others keep their arrays and are drawn from those.
        delete_set(buffers.sets.back());
        buffers.meshes.erase(std::remove_if(buffers.meshes.begin(), buffers.meshes.end(),
                                            [](const mesh_buffer& b) { return b.set->index_buffer == 0; }),
                             buffers.meshes.end());
    }
    std::sort(buffers.meshes.begin(), buffers.meshes.end(),
              [](const mesh_buffer& a, const mesh_buffer& b) { return std::less<const render_mesh*>()(a.mesh, b.mesh); });
    buffers.meshes.shrink_to_fit();
    buffers.formats = f;
}

void mesh_buffers_release() {
    for (mesh_buffer_set& set : buffers.sets) delete_set(set);
    std::vector<mesh_buffer_set>().swap(buffers.sets);
    std::vector<mesh_buffer>().swap(buffers.meshes);
    buffers.bytes = 0;
    buffers.built_for = nullptr;
}

const mesh_buffer* mesh_buffers_find(const render_mesh& m) {
    if (buffers.meshes.empty() || buffers.built_for != renderer.world) return nullptr;
    auto at = std::lower_bound(buffers.meshes.begin(), buffers.meshes.end(), &m,
                               [](const mesh_buffer& b, const render_mesh* p) {
                                   return std::less<const render_mesh*>()(b.mesh, p);
                               });
    return at != buffers.meshes.end() && at->mesh == &m ? &*at : nullptr;
}

const mesh_buffer_formats& mesh_buffers_formats() { return buffers.formats; }

void mesh_buffer_point(const mesh_buffer& b, bool level_light) {
    const mesh_buffer_formats& f = buffers.formats;
    const GLuint* v = b.set->vertex_buffers;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.set->index_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, v[position_block]);
    glVertexPointer(3, f.position_type, 0, at_offset(b.positions));
    const bool light = level_light && b.has_light;
    glBindBuffer(GL_ARRAY_BUFFER, v[light ? light_block : lit_block]);
    glColorPointer(4, f.color_type, 0, at_offset(light ? b.light_colors : b.lit_colors));
    glBindBuffer(GL_ARRAY_BUFFER, v[normal_block]);
    glNormalPointer(GL_FLOAT, 0, at_offset(b.normals));
    glBindBuffer(GL_ARRAY_BUFFER, v[tex_block]);
    glTexCoordPointer(2, f.tex_coord_type, 0, at_offset(b.tex_coords));
    if (f.tex_coord_type == GL_SHORT) {
        glMatrixMode(GL_TEXTURE);
        glPushMatrix();
        glScalef(1.0f / tex_coord_units, 1.0f / tex_coord_units, 1.0f);
        glMatrixMode(GL_MODELVIEW);
    }
}

void mesh_buffer_unbind() {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (buffers.formats.tex_coord_type == GL_SHORT) {
        glMatrixMode(GL_TEXTURE);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
}

size_t mesh_buffers_bytes() { return buffers.bytes; }
