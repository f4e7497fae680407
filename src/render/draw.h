#pragma once
// Drawing the world with OpenGL 1.x once the visible rooms are known: the
// sky, each visible room with its static meshes and sprites, then the
// blended faces of the visible rooms back to front. Faces go to GL straight
// from their polygon arrays (client-side vertex arrays): in fill mode a run
// of a built mesh's faces that share page and alpha test is one call of the
// triangles the mesh lists for them, any other face one call of its own;
// nothing is converted or copied at draw time.
//
// Expected on entry: model-view = the camera's view, depth test and lighting
// with colour material on, GL_CULL_FACE and GL_TEXTURE_2D off. Every call
// leaves those, the matrix stack depth and the line width as it found them;
// the current colour is not restored. The debug views follow
// renderer.render_flags.
#include <cstdint>

#include "level/level_light.h"
#include "math/bounding_volume.h"
#include "math/polygon.h"
#include "math/vector.h"

struct render_mesh;
struct room;
struct sector;
struct portal;
struct sprite;

// Everything visible this frame, in order; nothing without a world.
void draw_world();
// One visible room with its contents.
void draw_room(room& r);
// First pass: the faces that are not blended (alpha-tested ones with the test).
void draw_mesh(const render_mesh& m);
// Second pass: the blended faces.
void draw_mesh_blended(const render_mesh& m);
// The face's arrays through GL vertex arrays, as renderer.polygon_mode.
void draw_face(const polygon& p);
// The same with other positions and normals in place of the face's own (joint
// meshes bend theirs toward the bones they link).
void draw_face_arrays(const polygon& p, const float* positions, const float* normals);
// Textured with the face's page, alpha-tested when asked (texture state restored).
void draw_textured_face_arrays(const polygon& p, bool alpha_test, const float* positions, const float* normals);
// GL name of world texture index; an index outside the table gives 0 (no texture).
uint32_t world_texture_name(uint32_t index);
// With the normals view: a line from every mesh vertex along its normal.
void draw_mesh_normals(const render_mesh& m);
// A camera-facing quad at the current origin, in the colour given (white in
// the plain picture).
void draw_sprite(const sprite& s, const light_rgb& colour = {1.0f, 1.0f, 1.0f});
// Red, green and blue lines of length L along the local axes.
void draw_axes(float length);
// Each world face of the volume as a line loop.
void draw_volume_outline(const bounding_volume& v);
// The twelve edges of a box.
void draw_box_outline(const vector3& min, const vector3& max);
// A floor cell from floor to ceiling (nothing for a solid cell).
void draw_cell_box(const sector& s);
// The portal's outline, line width 3 (the previous width restored).
void portal_draw(const portal& p);
