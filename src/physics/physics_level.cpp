// The bodies the physics world keeps for a built world: one per room and
// per colliding static mesh, and the free bodies thrown from the camera.
#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "console/cvar.h"
#include "physics/physics.h"
#include "physics/physics_internal.h"
#include "world/world.h"

namespace {

constexpr float ball_radius = 128.0f;
constexpr float ball_mass = 12.0f;
constexpr float ball_speed = 6000.0f;
// With ball_sleep on, a ball's spin fades, so that a ball rolling on a floor
// comes to rest, and it sleeps below these speeds (the library's defaults
// are for metres, far below the jitter of a ball resting on a floor here).
constexpr float ball_angular_damping = 0.9f;
constexpr float ball_sleep_speed = 32.0f;  // units/s
constexpr float ball_sleep_spin = 0.25f;   // radians/s

cvar_cached ball_sleep_cvar{"ball_sleep"};
cvar_cached max_balls_cvar{"max_balls"};

bool balls_sleep() { return ball_sleep_cvar.value() == 1.0f; }

// The most balls kept at once (cvar max_balls); 0 or less keeps every one.
size_t ball_limit() {
    const float limit = max_balls_cvar.value();
    if (!(limit >= 1.0f)) return 0;
    return limit >= 1.0e6f ? 1000000 : static_cast<size_t>(std::trunc(limit));
}

void add_level_body(const render_mesh& mesh, const matrix4& transform, object_ref* ref) {
    physics_body* body = static_body_new(transform, mesh_collision_shape(mesh, 1), ref);
    if (!body) return;
    body->owner = body_owner::level;
    physics.level_bodies.push_back(body);
}

}  // namespace

void physics_build_world(world& w) {
    if (!physics.world) return;
    physics_release_world();
    for (room& r : w.rooms) {
        if (r.mesh) add_level_body(*r.mesh, r.transform, &r.self_ref);
        for (static_mesh& s : r.static_meshes)
            if (s.collide != 0 && s.mesh) add_level_body(*s.mesh, s.transform, &s.ref);
    }
    physics.level = &w;
    physics_sync_rooms();
}

void physics_sync_rooms() {
    if (!physics.world) return;
    for (physics_body* b : physics.level_bodies) {
        btRigidBody* body = b->body;
        const auto* ref = static_cast<const object_ref*>(body->getUserPointer());
        if (!ref || !ref->room) continue;
        const bool in_world = body->getBroadphaseHandle() != nullptr;
        if (ref->room->in_place && !in_world) physics.world->addRigidBody(body);
        if (!ref->room->in_place && in_world) physics.world->removeRigidBody(body);
    }
}

void physics_release_world() {
    // Last first: Bullet takes objects off the end of its array cheapest.
    for (auto it = physics.level_bodies.rbegin(); it != physics.level_bodies.rend(); ++it) {
        body_remove(*it);
        body_destroy(*it);
    }
    physics.level_bodies.clear();
    for (auto it = physics.free_bodies.rbegin(); it != physics.free_bodies.rend(); ++it) {
        body_keep_in_level(*it, false);
        body_remove(*it);
        delete (*it)->own_ref;
        body_destroy(*it);
    }
    physics.free_bodies.clear();
    physics.level = nullptr;
}

physics_body* spawn_ball(const vector3& pos, const vector3& dir, room* in_room) {
    if (!physics.world || !vector_is_finite(pos) || !vector_is_finite(dir)) return nullptr;
    const size_t limit = ball_limit();
    while (limit > 0 && physics.free_bodies.size() >= limit) physics_body_delete(physics.free_bodies.front());
    physics_shape shape;
    auto* sphere = new btSphereShape(ball_radius);
    shape.shape = sphere;
    btVector3 inertia(0, 0, 0);
    sphere->calculateLocalInertia(ball_mass, inertia);
    btTransform start(btQuaternion::getIdentity(), vector_to_bullet(pos));
    physics_body* body = body_make(start, shape, ball_mass, inertia);
    btRigidBody* b = body->body;
    b->setLinearVelocity(vector_to_bullet(dir) * ball_speed);
    b->setCcdSweptSphereRadius(ball_radius);
    b->setCcdMotionThreshold(ball_radius);
    if (balls_sleep()) {
        b->setDamping(0.0f, ball_angular_damping);
        b->setSleepingThresholds(ball_sleep_speed, ball_sleep_spin);
    }
    body->own_ref = new object_ref{object_free_body, nullptr, in_room, nullptr};
    body->owner = body_owner::free;
    b->setUserPointer(body->own_ref);
    physics.free_bodies.push_back(body);
    physics.world->addRigidBody(b);
    body_keep_in_level(body, true);
    return body;
}
