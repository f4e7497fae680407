#pragma once
// The world's meshes in GL buffer objects (r_buffers, OpenGL 1.5): when a
// world is attached with r_buffers on, every level mesh and room mesh is
// copied once into the buffers, so that drawing hands the driver offsets
// instead of client arrays. Each mesh keeps its face vertices there once
// per distinct vertex (position, normal, colours, texture corner), in blocks
// of one attribute each, with its triangle lists (face order and page
// order, entry for entry the mesh's own) as indices of those vertices.
// A block is stored in the smallest GL type that gives the driver the very
// same values: positions as 16-bit integers when every one is a whole number
// of that range, colours as bytes when every component is one of the 256
// values a byte gives, texture corners as 16-bit integers in 1/512ths of a
// page (drawn through a texture matrix of 1/512) when every one is such a
// half pixel; otherwise as floats. One choice holds for the whole world, and
// each attribute has a buffer of its own, so that every mesh is fetched the
// same way.
//
// Room meshes are then drawn from the buffers alone: their faces keep only
// their positions (mesh_keep_positions), and the buffers hold both their
// colours (lit, and the level's light) and each face's corners in order,
// for the wireframe. The level meshes share one set of buffers and keep
// their arrays (the player's joints bend theirs per frame); each room has a
// set of its own, made as the room lets go of its arrays, so that the
// buffers take the memory the rooms before them gave back.
//
// mesh_buffers_build runs from renderer_attach_world, so r_buffers takes
// effect at a level load; mesh_buffers_release from renderer_detach_world
// and renderer_release.
#include <cstddef>
#include <cstdint>
#include <vector>

struct world;
struct render_mesh;

// The GL buffers of one or more meshes: one per attribute and the indices.
struct mesh_buffer_set {
    uint32_t vertex_buffers[5] = {};  // positions, normals, lit colours, the level's light, texture corners
    uint32_t index_buffer = 0;
};

struct mesh_buffer {
    const render_mesh* mesh = nullptr;
    const mesh_buffer_set* set = nullptr;  // the buffers that hold it
        // Byte offsets of the blocks in their buffers; light_colors only for
    // faces with the level's light.
    size_t positions = 0, normals = 0, lit_colors = 0, light_colors = 0, tex_coords = 0;
    bool has_light = false;
    // Byte offsets in the index buffer of the face-order and page-order
    // triangle lists and, for a mesh drawn from the buffers alone, of every
    // face's corners in order (face i's from corner_starts[i] on).
    size_t fan_indices = 0, page_indices = 0, corners = 0;
    std::vector<uint32_t> corner_starts;  // empty: the mesh keeps its arrays
};

// The GL type of each block, the same for every mesh.
struct mesh_buffer_formats {
    uint32_t position_type = 0;  // GL_SHORT or GL_FLOAT
    uint32_t color_type = 0;     // GL_UNSIGNED_BYTE or GL_FLOAT
    uint32_t tex_coord_type = 0; // GL_SHORT (1/512ths) or GL_FLOAT
    uint32_t index_type = 0;     // GL_UNSIGNED_SHORT or GL_UNSIGNED_INT
};

// The buffers of w's meshes, its room meshes then keeping only their
// positions; nothing when GL has no buffer objects.
void mesh_buffers_build(world& w);
void mesh_buffers_release();
// The mesh's record while the renderer's world has buffers, else none.
const mesh_buffer* mesh_buffers_find(const render_mesh& m);
const mesh_buffer_formats& mesh_buffers_formats();
// Binds the buffers and points the four face arrays at the mesh's blocks
// (the level's light instead of the lit colours when asked and the mesh has
// it), with the texture matrix the texture corners need.
void mesh_buffer_point(const mesh_buffer& b, bool level_light);
// Back to client arrays: no buffer bound, the texture matrix as it was.
void mesh_buffer_unbind();
// Bytes the buffers hold (vertices, indices).
size_t mesh_buffers_bytes();
