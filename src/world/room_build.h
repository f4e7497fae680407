#pragma once
// Rooms from the level: placement, faces, placed static meshes and sprites,
// the grid of floor cells with the faces over each cell, and the portals.
// room_build runs for every room once the world's room table is sized (a
// portal refers to its destination room); room_link_sectors runs as a second
// pass once all rooms are built, since a cell links to the rooms above and
// below it.
#include <cstdint>
#include <utility>
#include <vector>

#include "math/vector.h"

struct level_scripts;
struct portal;
struct room;
struct tr_level;
struct tr_static_mesh;
struct world;

// The first static mesh definition of each object id (level order decides
// between equal ids), sorted by id, so that placing a static mesh does not
// scan every definition. Built once per level, before the rooms.
using static_mesh_index = std::vector<std::pair<uint32_t, const tr_static_mesh*>>;
static_mesh_index static_mesh_index_build(const tr_level& level);
const tr_static_mesh* static_mesh_index_find(const static_mesh_index& index, uint32_t object_id);

void room_build(uint32_t index, room& r, world& w, const tr_level& level, const level_scripts& scripts,
                const static_mesh_index& statics);
void room_link_sectors(world& w, const tr_level& level, uint32_t index);

// Plane from the first three vertices; its front faces into the owner.
void portal_find_plane(portal& p);
void portal_move(portal& p, const vector3& v);
