#pragma once
// The Bullet side of the physics world, shared by the files of this folder
// only: the records behind the opaque physics_body and physics_shape, the
// one global state, and the conversions between the engine's matrices and
// Bullet's transforms.
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <vector>

#include "math/matrix.h"
#include "math/vector.h"
#include "physics/physics.h"

struct world;

struct physics_shape {
    btCollisionShape* shape = nullptr;
    btTriangleMesh* mesh = nullptr;  // owned with the shape; none for primitive shapes
    btOptimizedBvh* bvh = nullptr;   // the mesh's tree, likewise
    int triangles = 0;
    int vertices = 0;
};

// Deletes the Bullet objects of a shape record: the shape before the tree
// and the mesh it reads.
inline void shape_parts_delete(physics_shape& shape) {
    delete shape.shape;
    delete shape.bvh;
    delete shape.mesh;
    shape = physics_shape();
}

// Who deletes a body: its maker, physics_release_world (rooms, static
// meshes) or physics_release_world with its own ref (free bodies).
enum class body_owner { caller, level, free };

struct physics_body {
    btRigidBody* body = nullptr;
    btDefaultMotionState* motion = nullptr;
    physics_shape shape;
    object_ref* own_ref = nullptr;  // free bodies only
    body_owner owner = body_owner::caller;
    bool keep_in_level = false;  // in physics.kept_bodies exactly while set
    bool inside_known = false;   // last_inside holds an origin inside a room
    btVector3 last_inside = btVector3(0, 0, 0);
    // Where a free body has stayed within a few units of, and for
    // how long (ball_sleep_alone).
    btVector3 still_at = btVector3(0, 0, 0);
    float still_for = 0.0f;
};

struct physics_state {
    btDefaultCollisionConfiguration* configuration = nullptr;
    btCollisionDispatcher* dispatcher = nullptr;
    btBroadphaseInterface* broadphase = nullptr;
    btSequentialImpulseConstraintSolver* solver = nullptr;
    btDiscreteDynamicsWorld* world = nullptr;
    ::world* level = nullptr;  // the built world, for the rooms of the free bodies
    std::vector<physics_body*> level_bodies;
    std::vector<physics_body*> free_bodies;
    std::vector<physics_body*> kept_bodies;  // the player's and the balls, kept in the level
};

extern physics_state physics;

// Rows of Bullet's basis are the rows of the matrix's 3x3 part.
inline btTransform transform_to_bullet(const matrix4& m) {
    const float* e = m.m;
    btMatrix3x3 basis(e[0], e[4], e[8], e[1], e[5], e[9], e[2], e[6], e[10]);
    return btTransform(basis, btVector3(e[12], e[13], e[14]));
}

inline matrix4 transform_from_bullet(const btTransform& t) {
    const btMatrix3x3& b = t.getBasis();
    const btVector3& o = t.getOrigin();
    matrix4 m;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) m.m[col * 4 + row] = b[row][col];
    m.m[3] = m.m[7] = m.m[11] = 0.0f;
    m.m[12] = o.x();
    m.m[13] = o.y();
    m.m[14] = o.z();
    m.m[15] = 1.0f;
    return m;
}

inline btVector3 vector_to_bullet(const vector3& v) { return btVector3(v.x, v.y, v.z); }
inline vector3 vector_from_bullet(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

inline bool vector_is_finite(const vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline bool matrix_is_finite(const matrix4& m) {
    for (float e : m.m)
        if (!std::isfinite(e)) return false;
    return true;
}

// A body around a shape record that it takes over, not yet in the world.
physics_body* body_make(const btTransform& start, const physics_shape& shape, float mass,
                        const btVector3& inertia);
// Deletes the Bullet objects and the record; the caller has taken it out of
// the world and out of every list.
void body_destroy(physics_body* body);
// Clears the user pointer and takes the body out of the world.
void body_remove(physics_body* body);
// Whether objects with these user references may touch: not two bodies of
// one object, and only within one room or two that a portal joins.
bool refs_may_collide(const object_ref* ref0, const object_ref* ref1);
// Moves a body at once, also for the sweeps before the next step.
void body_place(physics_body* body, const btTransform& t);
// Starts or stops keeping the body in the level (physics.kept_bodies).
void body_keep_in_level(physics_body* body, bool keep);
