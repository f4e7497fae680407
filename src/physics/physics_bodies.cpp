// Rigid bodies: the static bodies of triangle meshes, the player's capsule,
// their deletion and what the game reads and writes on them.
#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "physics/physics.h"
#include "physics/physics_internal.h"
#include "world/world.h"

namespace {

constexpr float player_mass = 65.0f;
// Bullet's capsule height leaves out the two round caps: 2 * (360 - 128) = 464, and with the caps
// the capsule stands 720 tall.
constexpr float player_cylinder_height = 2.0f * (player_capsule_half_height - player_capsule_radius);
// Continuous collision for bodies that move more than their radius in one substep.
constexpr float player_ccd_radius = player_capsule_radius;

void forget(std::vector<physics_body*>& list, const physics_body* body) {
    list.erase(std::remove(list.begin(), list.end(), body), list.end());
}

}  // namespace

// Bullet derives a kinematic body's velocity from where it was to where its
// motion state now says, so only the other bodies jump outright.
void body_place(physics_body* body, const btTransform& t) {
    btRigidBody* b = body->body;
    b->setWorldTransform(t);
    if (!b->isKinematicObject()) b->setInterpolationWorldTransform(t);
    body->motion->setWorldTransform(t);
    // A sleeping body would otherwise stay frozen at its new place.
    b->activate();
    // Sweeps before the next step see the body where it now is.
    if (physics.world && b->getBroadphaseHandle()) physics.world->updateSingleAabb(b);
}

void body_keep_in_level(physics_body* body, bool keep) {
    // Keeps the flag and the list in step, so a body is listed at most once however often it is
    // switched on.
    if (body->keep_in_level == keep) return;
    body->keep_in_level = keep;
    if (keep)
        physics.kept_bodies.push_back(body);
    else
        forget(physics.kept_bodies, body);
}

// Makes the body but leaves it outside the world: the caller sets the user pointer and adds it.
// The Bullet body takes its first transform from the motion state, and the shape's parts now
// belong to the record.
physics_body* body_make(const btTransform& start, const physics_shape& shape, float mass,
                        const btVector3& inertia) {
    auto* body = new physics_body;
    body->shape = shape;
    body->motion = new btDefaultMotionState(start);
    btRigidBody::btRigidBodyConstructionInfo info(mass, body->motion, shape.shape, inertia);
    body->body = new btRigidBody(info);
    return body;
}

void body_remove(physics_body* body) {
    body->body->setUserPointer(nullptr);
    // A body has a broadphase handle only while it is in a world, so one already taken out is not
    // removed twice.
    if (physics.world && body->body->getBroadphaseHandle()) physics.world->removeRigidBody(body->body);
}

// Call body_remove first, or the world keeps a pointer to the deleted body. The shape goes after
// the body that refers to it.
void body_destroy(physics_body* body) {
    delete body->motion;
    delete body->body;
    shape_parts_delete(body->shape);
    delete body;
}

physics_body* static_body_new(const matrix4& m, physics_shape* shape, object_ref* ref) {
    if (!shape) return nullptr;
    if (!physics.world || !matrix_is_finite(m)) {
        // The shape is consumed on failure too, so the caller must not touch it after the call.
        physics_shape_delete(shape);
        return nullptr;
    }
    physics_body* body = body_make(transform_to_bullet(m), *shape, 0.0f, btVector3(0, 0, 0));
    delete shape;  // its Bullet objects now belong to the body
    // Set before the body is added, since adding can already form broadphase pairs and the
    // reference's room decides which are allowed.
    body->body->setUserPointer(ref);
    physics.world->addRigidBody(body->body);
    return body;
}

physics_body* player_body_new(const matrix4& transform, object_ref* ref) {
    if (!physics.world || !matrix_is_finite(transform)) return nullptr;
    btTransform start = transform_to_bullet(transform);
    // The transform marks the feet: at z = 100 the centre is at 460 and the capsule's bottom at
    // 100.
    start.getOrigin() += btVector3(0, 0, player_capsule_half_height);
    physics_shape shape;
    shape.shape = new btCapsuleShapeZ(player_capsule_radius, player_cylinder_height);
    // Bullet turns zero inertia into zero inverse inertia, so contacts cannot spin the capsule.
    physics_body* body = body_make(start, shape, player_mass, btVector3(0, 0, 0));
    btRigidBody* b = body->body;
    b->setAngularFactor(0.0f);
    b->setSleepingThresholds(0.0f, 0.0f);
    b->setActivationState(DISABLE_DEACTIVATION);
    b->setFriction(0.0f);
    b->setRollingFriction(0.0f);
    b->setCcdSweptSphereRadius(player_ccd_radius);
    // The sweep starts once a substep moves the body more than 128 units, which at 1/60 s means
    // above 7680 units/s.
    b->setCcdMotionThreshold(player_ccd_radius);
    b->setUserPointer(ref);
    physics.world->addRigidBody(b);
    body_keep_in_level(body, true);
    return body;
}

void physics_body_delete(physics_body* body) {
    if (!body) return;
    // The lists drop the pointer while the record still exists. The body then leaves the world
    // with its user pointer cleared before own_ref, which it may point to, is deleted.
    if (body->owner == body_owner::level) forget(physics.level_bodies, body);
    if (body->owner == body_owner::free) forget(physics.free_bodies, body);
    body_keep_in_level(body, false);
    body_remove(body);
    delete body->own_ref;
    body_destroy(body);
}

vector3 physics_body_origin(const physics_body* body) {
    if (!body) return {0, 0, 0};
    return vector_from_bullet(body->body->getWorldTransform().getOrigin());
}

void physics_body_set_transform(physics_body* body, const matrix4& m) {
    if (!body || !matrix_is_finite(m)) return;
    body_place(body, transform_to_bullet(m));
}

void physics_body_set_origin(physics_body* body, const vector3& origin) {
    if (!body || !vector_is_finite(origin)) return;
    btTransform t = body->body->getWorldTransform();
    t.setOrigin(vector_to_bullet(origin));
    body_place(body, t);
}

vector3 physics_body_velocity(const physics_body* body) {
    if (!body) return {0, 0, 0};
    return vector_from_bullet(body->body->getLinearVelocity());
}

void physics_body_set_velocity(physics_body* body, const vector3& v) {
    if (!body || !vector_is_finite(v)) return;
    body->body->setLinearVelocity(vector_to_bullet(v));
    // Setting a velocity does not wake a body in Bullet, so a sleeping one would not move.
    body->body->activate();
}

void physics_body_set_gravity(physics_body* body, bool on) {
    if (!body || !physics.world) return;
    // Adding a dynamic body to the world gives it the world's gravity again, so this has to be
    // called after the body is added.
    body->body->setGravity(on ? physics.world->getGravity() : btVector3(0, 0, 0));
    body->body->activate();
}

void physics_body_make_kinematic(physics_body* body) {
    if (!body) return;
    btRigidBody* b = body->body;
    b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    // Bullet skips sleeping kinematic bodies when it reads motion states, so the game's moves
    // would go unnoticed if this one slept.
    b->setActivationState(DISABLE_DEACTIVATION);
}

matrix4 physics_body_transform(const physics_body* body) {
    matrix4 m;
    if (!body) {
        matrix_identity(m);
        return m;
    }
    btTransform t;
    // After a step the motion state can hold a pose interpolated between substeps, so this may
    // differ slightly from physics_body_origin, which reads the body itself.
    body->motion->getWorldTransform(t);
    return transform_from_bullet(t);
}

void physics_body_keep_in_level(physics_body* body, bool keep) {
    if (body) body_keep_in_level(body, keep);
}

void physics_body_forget_inside(physics_body* body) {
    if (body) body->inside_known = false;
}

const object_ref* physics_body_ref(const physics_body* body) {
    return body ? static_cast<const object_ref*>(body->body->getUserPointer()) : nullptr;
}

bool physics_body_sleeping(const physics_body* body) {
    // Bodies set to DISABLE_DEACTIVATION, such as the player's and the kinematic ones, keep that
    // state and so give false.
    return body && body->body->getActivationState() == ISLAND_SLEEPING;
}
