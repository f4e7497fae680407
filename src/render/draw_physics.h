#pragma once
// The physics world's debug shapes, drawn every frame with the scene: the
// balls (a sphere each, when in no room or in a room seen this frame, and
// any moving body without a reference: wire with r_debug, else solid and
// lit; every ball one draw from one shared sphere, with GL's vertex, normal
// and texture coordinate arrays on only during it) and the player's capsule.
// Both leave the matrix stack as they found it and the colour white.
struct matrix4;

void draw_physics_bodies();

// A wire capsule of radius r whose cylinder reaches h above and below the
// centre, placed by t.
void draw_capsule(float r, float h, const matrix4& t);

// Frees the GLU quadrics the shapes are drawn with (made at first use).
void draw_physics_release();
