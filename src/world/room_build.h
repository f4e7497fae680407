#pragma once
// Rooms from the level: placement, faces, placed static meshes and sprites,
// the grid of floor cells with the faces over each cell, and the portals.
// room_build runs for every room once the world's room table is sized (a
// portal refers to its destination room); room_link_sectors runs as a second
// pass once all rooms are built, since a cell links to the rooms above and
// below it.
#include <cstdint>

#include "math/vector.h"

struct level_scripts;
struct portal;
struct room;
struct tr_level;
struct world;

void room_build(uint32_t index, room& r, world& w, const tr_level& level, const level_scripts& scripts);
void room_link_sectors(world& w, const tr_level& level, uint32_t index);

// Plane from the first three vertices; its front faces into the owner.
void portal_find_plane(portal& p);
void portal_move(portal& p, const vector3& v);
