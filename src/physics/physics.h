#pragma once
// The physics world: collision and rigid-body motion from the Bullet
// library, which nothing outside this folder sees. There is one world,
// created once at start-up (physics_init) and deleted once on the exit path
// (physics_shutdown); every level's bodies live in it.
//
// Bodies: one static triangle-mesh body per room and per colliding static
// mesh (physics_build_world, kept here until physics_release_world), one per
// bone of a colliding entity and a dynamic capsule for the player (made and
// owned by the game's entities), and dynamic spheres thrown from the camera
// (spawn_ball, kept here until physics_release_world). Every body's user
// reference is an object_ref or none; its room decides which pairs may
// collide: objects in rooms that no portal joins never touch, not even in
// the continuous-collision sweeps of fast bodies.
//
// Frame: the world's, Z up, gravity physics_gravity along -Z. Only origins are
// read back from bodies. Without physics_init every operation does nothing
// and makes nothing (physics_ready() is false). Positions, directions and
// transforms that are not finite make no body and leave a body unchanged.
//
// The user references point into the world and the entities: the game
// deletes its entities' bodies and calls physics_release_world before
// world_release, and steps nothing in between.
#include <cstdint>

#include "math/matrix.h"
#include "math/vector.h"

struct object_ref;
struct render_mesh;
struct room;
struct sector;
struct world;

// A rigid body in the physics world, with its motion state and its shape
// (and the shape's triangle mesh); owned by whoever made it.
constexpr float physics_gravity = 4096.0f;  // units/s²

struct physics_body;
// A collision shape not yet given to a body.
struct physics_shape;

void physics_init();
// Deletes the world, its solver, broadphase, dispatcher and configuration.
// The bodies are gone before (physics_release_world, the entities); any
// still held by their makers are taken out of the world first, so deleting
// them afterwards is safe. A second physics_init after it starts afresh.
void physics_shutdown();
bool physics_ready();

// The bodies of a built world: its rooms and its colliding static meshes.
// Remembers w for the rooms of the free bodies. Releases the bodies of an
// earlier build first.
void physics_build_world(world& w);
// The bodies of the rooms in place (and of their static meshes) are in the
// physics world, those of the rooms out of place (world/flipmap.h) are not.
// The build calls it; a flip calls it again.
void physics_sync_rooms();
// Removes and deletes those and every free body (with its object_ref), and
// forgets the world. The entities' bodies are released before, by the game.
void physics_release_world();

// A triangle mesh of every face with transparency <= transparency_limit,
// collides set and not degenerate, as fan triangles (V0, Vi, Vi+1); none
// (nullptr) when no face qualifies or without a physics world. Triangles with
// a corner that is not finite or lies far past any level (beyond 1e12) are
// left out. The caller owns the shape until a body takes it over.
physics_shape* mesh_collision_shape(const render_mesh& mesh, uint16_t transparency_limit = 1);
void physics_shape_delete(physics_shape* shape);
// Triangles of a mesh shape (0 for none), for the tests.
int physics_shape_triangle_count(const physics_shape* shape);
// Distinct vertices of a mesh shape (0 for none): exactly equal positions
// share one. For the tests.
int physics_shape_vertex_count(const physics_shape* shape);

// A body of mass 0 at m that takes over the shape, added to the world with
// the given user reference; the caller owns the body. Nothing (nullptr)
// without a shape; when no body is made the shape is deleted.
physics_body* static_body_new(const matrix4& m, physics_shape* shape, object_ref* ref);
// The player's capsule (radius 128, cylinder 464, so 360 from its centre to
// its bottom), mass 65, upright (angular factor 0), frictionless, never
// sleeping, with continuous collision; its centre 360 above the position of
// transform. Added to the world. With the cvar ball_sleep_near_player 1 the
// bodies it touches sleep as if it were not there (it keeps them awake
// otherwise), and wake when it moves into them faster than 128 units/s.
constexpr float player_capsule_radius = 128.0f;
constexpr float player_capsule_half_height = 360.0f;
physics_body* player_body_new(const matrix4& transform, object_ref* ref);
// A ball of radius 128 and mass 12 from pos along dir (unit) at 6000
// units/s, with its own object_ref of kind free body whose room is in_room;
// kept in the physics world's list of free bodies, which owns it. After every
// substep its ref's room follows it (none while it is in no room) while it is
// awake, and it is kept in the level. With the cvar max_balls at N >= 1 the oldest free bodies are deleted
// first so that at most N remain; with ball_sleep 1 the ball's spin fades
// (angular damping) and it sleeps below speeds fitting the world's units;
// with ball_sleep_alone 1 it sleeps on its own once still for two seconds
// (slow, or staying in one place), whatever it touches, and then holds the
// bodies that lie on it as the level does until one moves into it fast.
physics_body* spawn_ball(const vector3& pos, const vector3& dir, room* in_room);
// User reference cleared, removed from the world, motion state, shape (with
// its triangle mesh) and body deleted. Nothing for none. A free body may be
// deleted early this way: it leaves the list and its object_ref goes too.
void physics_body_delete(physics_body* body);

// The body's own origin, as the last step left it.
vector3 physics_body_origin(const physics_body* body);
// The world transform: rotation and origin (the motion state's too), seen
// by sweeps at once. A kinematic body keeps where it came from, so the next
// step gives it the velocity of the move.
void physics_body_set_transform(physics_body* body, const matrix4& m);
// The same, with the rotation kept.
void physics_body_set_origin(physics_body* body, const vector3& origin);
vector3 physics_body_velocity(const physics_body* body);
void physics_body_set_velocity(physics_body* body, const vector3& v);
// Whether the world's gravity pulls the body (a swimmer floats).
void physics_body_set_gravity(physics_body* body, bool on);
// A zero-mass body that the game moves (entity bones) from now on.
void physics_body_make_kinematic(physics_body* body);
// The world transform from its motion state, in the engine's layout.
matrix4 physics_body_transform(const physics_body* body);
const object_ref* physics_body_ref(const physics_body* body);
// Whether the library has put the body to sleep (false for none).
bool physics_body_sleeping(const physics_body* body);
// Whether the body's origin lies in the open space of the built world: in a
// room (its own first), in a cell that sector_is_solid does not mark, no
// lower than the cell's floor and no higher than its ceiling. A body in the
// rock above a low cell's ceiling is in its room's box, and kept there, but
// not in the open space. False for none and without a built world.
bool physics_body_in_open_space(const physics_body* body);

// Steps the world by dt seconds in fixed substeps of 1/60 s, at most 8 of
// them, so a long frame loses time instead of letting bodies tunnel. A
// negative or NaN dt counts as 0, one longer than a second as a second.
void physics_step(float dt);

// The longest frame physics_step steps whole: 8 substeps of 1/60 s.
float physics_longest_step();

// The fraction along from -> to at which a sphere of the radius first
// touches a static or kinematic object (1 when nothing): the player's
// capsule and the free bodies are never hit. Rooms do not filter it. 1 as
// well for from == to, a radius that is not above 0, or input not finite.
float sweep_sphere(float radius, const vector3& from, const vector3& to);

// The same sweep for the body's own shape (a capsule, a sphere) at its
// rotation, from origin `from` to origin `to`, seeing only the objects the
// body's room may touch (as the pair filter decides); 1 as well without a
// body or for a shape that cannot be swept.
float physics_body_sweep(const physics_body* body, const vector3& from, const vector3& to);
// A sphere of the radius swept with the body's room filter.
float physics_body_sweep_sphere(const physics_body* body, float radius, const vector3& from, const vector3& to);

// Bodies kept in the level (the player's capsule and the balls from their
// making on): after every substep one whose origin lies in no room, or in a
// cell of its room that sector_is_solid marks, goes back at rest to the last
// origin it had inside a room (none before the first). Switched off (noclip
// flight carries the player anywhere) the body is not followed, so when it
// is switched on again outside it goes back to where it last was inside.
void physics_body_keep_in_level(physics_body* body, bool keep);
// A body placed anew (a loaded save) has no last place inside until it is
// in a room again.
void physics_body_forget_inside(physics_body* body);
// Whether the origin of a body kept in the level lies in the cell, as the
// keeping finds it: a cell made solid under a body would hold it there.
bool physics_kept_body_in_cell(const sector& cell);

// Collision objects in the world.
int physics_object_count();

// Calls visit for every body that moves (not static), last added first,
// with its world transform and its user reference (none for none).
using physics_body_visitor = void (*)(const matrix4& transform, const object_ref* ref, void* user);
void physics_visit_moving_bodies(physics_body_visitor visit, void* user);
