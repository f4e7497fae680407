#pragma once
// The player's skin: for the later generations the player model's meshes
// are replaced by the level's separate skin models, and the joint meshes
// that cover the gaps between bones are linked to the bone meshes. The item
// builder applies it once per level, to the model of the first player item.
#include <cstdint>

struct animated_model;
struct render_mesh;
struct vector3;
struct world;

// The substitution of the generation (none for the first three).
void player_skin_apply(world& w, animated_model& player, int32_t game_version);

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
