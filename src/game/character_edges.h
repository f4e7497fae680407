#pragma once
// The walls and edges the player climbs and hangs from, read from the
// level's cells (world/floor_height.h), not from the physics world. Walls
// stand on the cells' edges, so the wall ahead of the player is the next
// cell edge along its heading rounded to the nearest axis, and the top of
// the wall is the floor of the cell beyond.
#include "math/vector.h"

struct entity;
struct world;

struct wall_ahead {
    bool found = false;  // a cell edge within reach, with open cells on both sides
    vector3 dir = {0, 0, 0};  // unit axis towards the wall
    float heading = 0.0f;     // degrees: facing the wall squarely
    float plane = 0.0f;       // the wall's coordinate along its axis
    float distance = 0.0f;    // from the body's centre to the wall, along dir
    float foot = 0.0f;        // the floor at the wall's foot, on the player's side
    float top = 0.0f;         // the floor just beyond the wall
    float top_deep = 0.0f;    // the floor a capsule's width beyond the wall
    float head_room = 0.0f;   // from the top to the ceiling above it
};

// The wall the player faces, its edge at most `reach` from the body's
// centre; not found without a body or a room, or where the cells beyond or
// at its foot are walls themselves.
wall_ahead find_wall_ahead(world& w, const entity& player, float reach);

// The same along a given axis from a given point (the body's centre).
wall_ahead find_wall_along(world& w, const entity& player, const vector3& from, const vector3& dir, float reach);

// The unit axis nearest to a heading (degrees; 0 faces +y, 90 faces -x),
// and the heading of an axis.
vector3 heading_axis(float heading);
float axis_heading(const vector3& axis);

// The player's capsule moved so that it stands wholly on the floor beyond
// the cell edge it overhangs along dir, and not below that floor (after a
// climb or a pull-up has set it down on the edge).
void stand_clear_of_edge(world& w, entity& player, const vector3& dir);
