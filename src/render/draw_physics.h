#pragma once
// The physics world's debug shapes, drawn every frame with the scene: the
// balls (a sphere each, when in no room or in a room seen this frame, and
// any moving body without a reference: wire with r_debug, else solid and
// lit; every ball one draw from one shared sphere, with GL's vertex, normal
// and texture coordinate arrays on only during it) and the player's capsule.
// Both leave the matrix stack as they found it and the colour white.
//
// With r_ball_lod a ball is drawn only when its sphere can be seen through
// the frustums of its room (or the camera's), and with as many triangles as
// its size on screen needs: one close to the camera on its own as before,
// the others placed on the CPU into one shared batch of coarser spheres,
// drawn in one call (ball_detail_triangles gives the counts).
#include <cstdint>

struct matrix4;

void draw_physics_bodies();

// What the last draw_physics_bodies drew: the balls it looked at (in no
// room or in a visible one), those drawn, and their triangles.
struct ball_counts {
    uint32_t visited = 0, drawn = 0, triangles = 0;
};
const ball_counts& draw_physics_counts();

// With r_ball_lod: the triangles of a ball whose radius spans `pixels` on
// screen, and the index of its sphere from the finest (0) to the coarsest.
uint32_t ball_detail_triangles(float pixels);
int ball_detail_level(float pixels);

// A wire capsule of radius r whose cylinder reaches h above and below the
// centre, placed by t.
void draw_capsule(float r, float h, const matrix4& t);

// Frees the GLU quadrics and the balls' spheres and batch (made at first use).
void draw_physics_release();
