#pragma once
// The engine's drawable set of faces. Every level mesh becomes one (the
// world's mesh table: static meshes, model bones, the sky) and every room
// with faces gets one of its own.
//
// Each face copies the positions it needs into its own arrays, ready for GL
// vertex arrays. Faces that are not blended come first (opaque_count of
// them), the blended ones last, so drawing is two plain ranges of the array.
// The built faces' arrays lie side by side in the mesh's face storage, one
// block per kind, and the mesh lists each face's triangles as indices into
// those blocks, so a run of faces draws in one call straight from the faces'
// own arrays (what changes a face's colours changes its triangles too).
// A mesh is built once per level load and released by its owner with
// mesh_release.
#include <cstdint>
#include <vector>

#include "level/array.h"
#include "math/polygon.h"
#include "math/vector.h"

struct tr_level;
struct room;

// Every field of a mesh. The mesh's move takes them as one record, so a
// field added here is moved with the rest.
struct render_mesh_fields {
    uint32_t id = 0;                  // level mesh index, or room index
    uint32_t transparency_class = 0;  // 0 no blended face, 1 only blended faces, 2 both
    uint32_t opaque_count = 0;        // faces with transparency 0 or 1, first in the array
    uint32_t vertex_count = 0;
    uint32_t polygon_count = 0;
    polygon* polygons = nullptr;      // owned
    std::vector<float> positions;     // 3 per vertex, the mesh's own frame, world axes
    std::vector<float> normals;       // 3 per vertex, unit vertex normals
    vector3 center = {0, 0, 0};       // centre of the vertex box (level meshes)
    vector3 box_min = {0, 0, 0};      // level meshes only
    vector3 box_max = {0, 0, 0};
    float radius = 0.0f;              // the level mesh's collision size; 0 for rooms
    std::vector<uint8_t> vertex_links;  // one per face vertex; player joint meshes only
    // The arrays of the faces mesh_build and room_mesh_build make, instead
    // of five allocations per face: all positions, then all normals, colours,
    // lit colours, texture coordinates and (room faces) the level's light,
    // face after face in build order. Such faces have exactly their vertex
    // count of room and must not grow. Faces added otherwise keep arrays of
    // their own.
    std::vector<float, default_init_allocator<float>> face_storage;
    uint32_t storage_vertices = 0;  // face vertices the storage holds
    // Face i's triangles: fan_indices[fan_starts[i] .. fan_starts[i + 1]),
    // vertices (k + 1, k + 2, 0) for k = 0 .. n - 3 as GL splits a polygon,
    // numbered in the storage blocks. Empty until mesh_build_fans.
    std::vector<uint32_t> fan_indices;
    std::vector<uint32_t> fan_starts;
    // The first opaque_count faces again, in page order: page_faces lists
    // them by page, cut-outs after the rest of their page, in face order
    // otherwise, and the triangles of page_faces[j] (the face's own) are
    // page_indices[page_starts[j] .. page_starts[j + 1]), so that a mesh
    // changes page once per page it uses.
    std::vector<uint32_t> page_faces;
    std::vector<uint32_t> page_indices;
    std::vector<uint32_t> page_starts;
};

// The mesh owns its faces' array: it is moved, never copied, and the mesh
// it was moved from is left empty.
struct render_mesh : render_mesh_fields {
    render_mesh() = default;
    render_mesh(const render_mesh&) = delete;
    render_mesh& operator=(const render_mesh&) = delete;
    render_mesh(render_mesh&& other) noexcept;
    render_mesh& operator=(render_mesh&& other) noexcept;
    ~render_mesh();
};

// The face storage's blocks (light_colors null without the level's light).
struct mesh_face_arrays {
    const float* positions;
    const float* normals;
    const float* lit_colors;
    const float* tex_coords;
    const float* light_colors;
};

// Level position (x, y, z) -> world position (x, -z, y).
inline vector3 world_position_from_level(const vector3& p) { return {p.x, -p.z, p.y}; }

// World mesh index from level mesh index.
void mesh_build(uint32_t index, render_mesh& mesh, const tr_level& level);
// The room's own faces; leaves r.mesh empty when the level room has none.
void room_mesh_build(uint32_t room_index, room& r, const tr_level& level);
// Blended faces last, the first of them at the very end; only for class 2.
void mesh_sort_blended(render_mesh& mesh);
void mesh_compute_box(render_mesh& mesh);
// Lists the triangles of the faces in their current order and of the
// unblended ones in page order; the builders call it last.
void mesh_build_fans(render_mesh& mesh);
// The blocks of the face storage; after mesh_keep_positions only the
// positions (the others none).
mesh_face_arrays mesh_storage_arrays(const render_mesh& mesh);
// For a mesh drawn from a copy of its faces elsewhere (the renderer's GL
// buffers): the faces in the face storage keep their positions and planes
// (collision, the cells' floors and ceilings), their other arrays become
// none, and the page order's triangle list is let go; the face order's
// stays to tell where each face lies.
void mesh_keep_positions(render_mesh& mesh);
bool mesh_positions_only(const render_mesh& mesh);
// Whether face i is drawn right by its listed triangles: it still lies where
// they point, with the vertex count they were made for.
bool mesh_face_in_fans(const render_mesh& mesh, const mesh_face_arrays& arrays, uint32_t i);
// lit_colors = colors × rgba for every face vertex; a room face's light
// colours are multiplied by rgba as well.
void mesh_tint(render_mesh& mesh, const float rgba[4]);
// Frees faces, positions, normals and links; the record stays with its owner.
void mesh_release(render_mesh& mesh);
