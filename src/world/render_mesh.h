#pragma once
// The engine's drawable set of faces. Every level mesh becomes one (the
// world's mesh table: static meshes, model bones, the sky) and every room
// with faces gets one of its own.
//
// Each face copies the positions it needs into its own arrays, ready for GL
// vertex arrays. Faces that are not blended come first (opaque_count of
// them), the blended ones last, so drawing is two plain ranges of the array.
// A mesh is built once per level load and released by its owner with
// mesh_release.
#include <cstdint>
#include <vector>

#include "level/array.h"
#include "math/polygon.h"
#include "math/vector.h"

struct tr_level;
struct room;

struct render_mesh {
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
    // The arrays of the faces mesh_build and room_mesh_build make, in one
    // block instead of five allocations per face; such faces have exactly
    // their vertex count of room and must not grow. Faces added otherwise
    // keep arrays of their own.
    std::vector<float, default_init_allocator<float>> face_storage;

    render_mesh() = default;
    render_mesh(const render_mesh&) = delete;
    render_mesh& operator=(const render_mesh&) = delete;
    render_mesh(render_mesh&& other) noexcept;
    render_mesh& operator=(render_mesh&& other) noexcept;
    ~render_mesh();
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
// lit_colors = colors × rgba for every face vertex; a room face's light
// colours are multiplied by rgba as well.
void mesh_tint(render_mesh& mesh, const float rgba[4]);
// Frees faces, positions, normals and links; the record stays with its owner.
void mesh_release(render_mesh& mesh);
