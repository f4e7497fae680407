#pragma once
// The level's items as the engine's objects: every item whose object id has
// a skeletal model becomes an entity in its room, the item with object id 0
// becomes the player, and an item without a model but with a sprite becomes
// a sprite placed in its room. Other items are dropped. Runs once per level
// load, after the rooms and the models; entities_release frees what it made
// when the world is released.
//
// For the player of the later generations the model's meshes are replaced
// by the level's separate skin models, and the joint meshes that cover the
// gaps between bones are linked to the bone meshes.
#include <cstdint>

struct animated_model;
struct level_scripts;
struct model_bone;
struct render_mesh;
struct tr_level;
struct vector3;
struct world;

void entities_build(world& w, const tr_level& level, const level_scripts& scripts);
// Every entity of the list and the player, released and freed.
void entities_release(world& w);

// dst[k].mesh = src[k].mesh (dst[k].joint_mesh = src[k].mesh) for k below n
// and below both bone counts.
void model_copy_meshes(animated_model& dst, const animated_model& src, uint32_t n);
void model_copy_joint_meshes(animated_model& dst, const animated_model& src, uint32_t n);
// Links every joint mesh of the model to the bone meshes: one byte per face
// vertex, 1 when the vertex was snapped onto its own bone's mesh, 2 onto
// another bone's mesh (kept in its bone's frame), 0 when no mesh was near.
// A model whose bones would link more than joint_link_limit faces and face
// vertices in all is a fatal error ("array[] not enough memory").
void model_link_joints(animated_model& m);
constexpr uint64_t joint_link_limit = uint64_t(1) << 21;
// The first vertex of m within 2 units of p, or -1.
int32_t mesh_find_vertex_near(const render_mesh& m, const vector3& p);
