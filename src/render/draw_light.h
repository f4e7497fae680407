#pragma once
// The world drawn in the level's own light (r_vertex_light): every textured
// face is texture × colour × 2 (one GL_COMBINE setup, RGB scale 2, for all
// of them), so a light of 0.5 shows a texture as it is. Room faces take their
// vertices' light as with GL lighting off; static meshes, entities and the
// player keep GL lighting, light 0 at the camera coloured by what the level
// gives them; sprites take their room's ambient light.
//
// level_light_begin and level_light_end bracket the world's drawing and
// restore the plain state (GL_MODULATE, light 0 white, the default ambient).
// The calls in between do nothing unless renderer.level_light is set.
#include "level/level_light.h"

struct entity;
struct room;
struct static_mesh;

void level_light_begin();
void level_light_end();
// Untextured drawing outside the world in the state of the world's faces
// without a page: the pass-everything alpha test and, in the level's light,
// the half texel set up as the world's textures are. The same pixels, with
// the GL program of those faces; the end puts the state back.
void untextured_begin();
void untextured_end();
// Room faces: their vertices' colours as they are while they draw, then the
// light as it was.
void room_faces_begin();
void room_faces_end();
// Light 0 for a static mesh, or for an entity at its place in its room.
void light_static_mesh(const static_mesh& s);
void light_entity(const entity& e);
// The colour a room's sprites are drawn in: white in the plain picture.
light_rgb room_sprite_colour(const room& r);
