// The one physics world: its creation and deletion, the room pair filter,
// the room tracking of free bodies, whether a body is in the open space,
// stepping and the camera's sphere sweep.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "console/cvar.h"
#include "physics/physics.h"
#include "physics/physics_internal.h"
#include "world/world.h"

physics_state physics;

bool refs_may_collide(const object_ref* ref0, const object_ref* ref1) {
    if (ref1 && ref1 == ref0) return false;  // bodies of one object, e.g. an entity's bones
    const room* r0 = ref0 ? ref0->room : nullptr;
    const room* r1 = ref1 ? ref1->room : nullptr;
    if (!r0 && !r1) return true;
    if (!r0 || !r1) return false;
    return r0->index == r1->index || rooms_are_neighbours(*r0, *r1);
}

namespace {

constexpr int max_substeps = 8;
constexpr float fixed_substep = 1.0f / 60.0f;
// Bullet turns dt / substep into an int; past the 8 substeps the rest of a
// long frame is dropped anyway, so nothing longer than this is handed over.
constexpr float longest_frame = 1.0f;

// The sweep is a body of the default group that sees only the groups plain
// addRigidBody gives zero-mass bodies (static) and kinematic ones.
constexpr int sweep_group = btBroadphaseProxy::DefaultFilter;
constexpr int sweep_mask = btBroadphaseProxy::StaticFilter | btBroadphaseProxy::KinematicFilter;

cvar_cached lone_islands_cvar{"ball_sleep_near_player"};
cvar_cached still_balls_cvar{"ball_sleep_alone"};

// A body moving into a sleeping one faster than this wakes it: above the
// jitter of a ball in a pile, below any walk.
constexpr float push_wake_speed = 128.0f;  // units/s
// A ball that stays this close to one place for still_time is still, even
// while the solver leaves it a jittering speed above the sleep threshold.
constexpr float still_distance = 16.0f;  // units
constexpr float still_time = 2.0f;       // seconds, the library's own wait

// A moving body that never sleeps: the player's capsule. Bullet puts the
// bodies that touch, directly or through others, into one island that
// sleeps only as a whole, so such a body would keep a pile of balls beside
// it awake for good. With ball_sleep_near_player 1 it stands in an island
// of its own, as a kinematic body does, and what it touches sleeps apart.
bool stands_alone(const btCollisionObject* o) {
    return o->getActivationState() == DISABLE_DEACTIVATION && !o->isStaticOrKinematicObject();
}

bool is_moving_body(const btCollisionObject* o) { return !o->isStaticOrKinematicObject() && o->isActive(); }

// The speed at which `mover` closes on the other body of the manifold.
float closing_speed(const btPersistentManifold& m, const btCollisionObject* mover) {
    const auto* body = btRigidBody::upcast(mover);
    if (!body) return 0.0f;
    const btVector3& v = body->getLinearVelocity();
    // The normal points from body 1 towards body 0.
    const float sign = m.getBody0() == mover ? -1.0f : 1.0f;
    float fastest = 0.0f;
    for (int i = 0; i < m.getNumContacts(); ++i)
        fastest = std::max(fastest, sign * v.dot(m.getContactPoint(i).m_normalWorldOnB));
    return fastest;
}

// Islands as Bullet finds them, with two changes that each have a switch.
// ball_sleep_near_player: the player's capsule stands alone (stands_alone).
// ball_sleep_alone: a ball that has been still for the library's two
// seconds sleeps on its own, whatever it touches; deep piles never come to
// rest all at once, for the solver leaves a little motion somewhere in them.
// A ball asleep that way stands in no island and weighs nothing to the
// solver, so the bodies that still move lie on it as on the level.
class level_world : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    bool lone() const { return lone_; }

protected:
    void internalSingleStepSimulation(btScalar dt) override {
        const bool lone = lone_islands_cvar.value() == 1.0f;
        if (lone != lone_) {
            lone_ = lone;
            forget_lone_pairs();
        }
        alone_ = still_balls_cvar.value() == 1.0f;
        if (alone_) follow_still_balls(dt);
        btDiscreteDynamicsWorld::internalSingleStepSimulation(dt);
    }

    // Bullet merges islands only over bodies with a contact response; the
    // bodies that stand alone lose theirs while the islands are found, and
    // only then. What moves into a sleeping body fast wakes it first, as
    // Bullet wakes what a kinematic body touches.
    void calculateSimulationIslands() override {
        still_.clear();
        if (!lone_ && !alone_) {
            btDiscreteDynamicsWorld::calculateSimulationIslands();
            return;
        }
        wake_pushed();
        if (alone_) find_still_balls();
        set_alone_response(false);
        btDiscreteDynamicsWorld::calculateSimulationIslands();
        set_alone_response(true);
        // In no island (tag -1), each contact goes to the other body's.
        for (btRigidBody* b : still_) {
            b->setIslandTag(-1);
            b->setActivationState(ISLAND_SLEEPING);
            b->setLinearVelocity(btVector3(0, 0, 0));
            b->setAngularVelocity(btVector3(0, 0, 0));
        }
    }

    void solveConstraints(btContactSolverInfo& info) override {
        held_.clear();
        for (btRigidBody* b : still_) {
            const btVector3& inv = b->getInvInertiaDiagLocal();
            held_.push_back({b, b->getInvMass(), inv});
            b->setMassProps(0, btVector3(0, 0, 0));
            b->updateInertiaTensor();
        }
        btDiscreteDynamicsWorld::solveConstraints(info);
        for (const held& h : held_) {
            const btVector3& inv = h.inv_inertia;
            h.body->setMassProps(1 / h.inv_mass, btVector3(inv.x() != 0 ? 1 / inv.x() : 0, inv.y() != 0 ? 1 / inv.y() : 0,
                                                           inv.z() != 0 ? 1 / inv.z() : 0));
            h.body->updateInertiaTensor();
        }
    }

private:
    struct held {
        btRigidBody* body;
        btScalar inv_mass;
        btVector3 inv_inertia;
    };

    void set_alone_response(bool on) {
        auto set = [on](btCollisionObject* body) {
            const int flags = body->getCollisionFlags();
            body->setCollisionFlags(on ? flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE
                                       : flags | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        };
        if (lone_)
            for (physics_body* b : physics.kept_bodies)
                if (stands_alone(b->body)) set(b->body);
        for (btRigidBody* b : still_) set(b);
    }

    static void follow_still_balls(btScalar dt) {
        for (physics_body* b : physics.free_bodies) {
            const btVector3& o = b->body->getWorldTransform().getOrigin();
            // Asleep the count starts again, so that one woken moves first.
            if (!b->body->isActive() || (o - b->still_at).length2() > still_distance * still_distance) {
                b->still_at = o;
                b->still_for = 0.0f;
            } else {
                b->still_for += dt;
            }
        }
    }

    // The balls still for two seconds (by Bullet's own count or by staying
    // in place) or asleep, but none that an awake static or kinematic body
    // touches: Bullet wakes that one itself, and its contact needs an island.
    void find_still_balls() {
        for (physics_body* b : physics.free_bodies) {
            const int state = b->body->getActivationState();
            const bool still = state == WANTS_DEACTIVATION || state == ISLAND_SLEEPING || b->still_for >= still_time;
            b->body->setUserIndex2(still);
        }
        btDispatcher* dispatcher = getDispatcher();
        for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
            const btPersistentManifold& m = *dispatcher->getManifoldByIndexInternal(i);
            if (m.getNumContacts() == 0) continue;
            btCollisionObject* a = const_cast<btCollisionObject*>(m.getBody0());
            btCollisionObject* b = const_cast<btCollisionObject*>(m.getBody1());
            if (a->isStaticOrKinematicObject() && a->getActivationState() != ISLAND_SLEEPING) b->setUserIndex2(0);
            if (b->isStaticOrKinematicObject() && b->getActivationState() != ISLAND_SLEEPING) a->setUserIndex2(0);
        }
        for (physics_body* b : physics.free_bodies) {
            if (b->body->getUserIndex2() == 1) still_.push_back(b->body);
            b->body->setUserIndex2(0);
        }
    }

    // The pairs of the lone bodies made in the other order are made anew,
    // so that each contact lands in the island the switch calls for.
    void forget_lone_pairs() {
        for (physics_body* b : physics.kept_bodies)
            if (stands_alone(b->body) && b->body->getBroadphaseHandle())
                getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(b->body->getBroadphaseHandle(),
                                                                               getDispatcher());
    }

    // With ball_sleep_near_player the capsule, with ball_sleep_alone any
    // moving body, wakes a sleeping one it closes on fast.
    void wake_pushed() {
        btDispatcher* dispatcher = getDispatcher();
        for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
            const btPersistentManifold& m = *dispatcher->getManifoldByIndexInternal(i);
            const btCollisionObject* a = m.getBody0();
            const btCollisionObject* b = m.getBody1();
            auto mover = [this](const btCollisionObject* o) { return alone_ ? is_moving_body(o) : stands_alone(o); };
            const btCollisionObject* moving = mover(a) ? a : (mover(b) ? b : nullptr);
            btCollisionObject* other = const_cast<btCollisionObject*>(moving == a ? b : a);
            if (!moving || other->isStaticOrKinematicObject() || other->getActivationState() != ISLAND_SLEEPING) continue;
            if (closing_speed(m, moving) > push_wake_speed) other->activate();
        }
    }

    bool lone_ = false;
    bool alone_ = false;
    std::vector<btRigidBody*> still_;  // the balls that sleep on their own this step
    std::vector<held> held_;
};

bool lone_islands() { return physics.world && static_cast<const level_world*>(physics.world)->lone(); }

bool objects_may_collide(const btCollisionObject* a, const btCollisionObject* b) {
    return refs_may_collide(static_cast<const object_ref*>(a->getUserPointer()),
                            static_cast<const object_ref*>(b->getUserPointer()));
}

// The continuous-collision sweep of fast bodies asks the dispatcher, not the
// near callback, whether two objects may touch; without this a fast ball
// would stop at the floor of a room that no portal joins to its own.
class room_dispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        return btCollisionDispatcher::needsCollision(a, b) && objects_may_collide(a, b);
    }
};

void room_pair_filter(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!a->isActive() && !b->isActive()) return;  // asleep, or asleep against the level: keeps its contacts
    if (objects_may_collide(a, b)) {
        if (lone_islands() && stands_alone(b) && !stands_alone(a) && !a->isStaticOrKinematicObject()) {
            // The lone body first: its contacts are solved in its own island,
            // which is always awake, even against a body asleep in another.
            btBroadphasePair swapped = pair;
            swapped.m_pProxy0 = pair.m_pProxy1;
            swapped.m_pProxy1 = pair.m_pProxy0;
            btCollisionDispatcher::defaultNearCallback(swapped, dispatcher, info);
            pair.m_algorithm = swapped.m_algorithm;
            return;
        }
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        return;
    }
    // A pair that touched while its rooms were neighbours must not keep
    // pushing with the contacts of that step.
    if (pair.m_algorithm) {
        btManifoldArray manifolds;
        pair.m_algorithm->getAllContactManifolds(manifolds);
        for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
    }
}

// The room the body's origin is in (its own first), none outside every
// room, and in `cell` that room's cell there (none off its cells).
const room* room_at_origin(const physics_body& b, const vector3& o, const sector*& cell) {
    const auto* ref = static_cast<const object_ref*>(b.body->getUserPointer());
    room* r = world_find_room_near(*physics.level, o, ref ? ref->room : nullptr);
    cell = r ? room_find_sector(*r, o) : nullptr;
    return r;
}

// A body whose origin has left every room, or entered a solid cell, goes
// back to where it last was inside, at rest: a hole in a room's faces or a
// missing room behind an opening cannot let it fall out of the level.
void keep_in_level(physics_body& b) {
    btRigidBody* body = b.body;
    const btVector3 o = body->getWorldTransform().getOrigin();
    const sector* s = nullptr;
    const room* r = room_at_origin(b, vector_from_bullet(o), s);
    if (r && !(s && sector_is_solid(*s))) {
        b.last_inside = o;
        b.inside_known = true;
        return;
    }
    if (!b.inside_known) return;
    btTransform t = body->getWorldTransform();
    t.setOrigin(b.last_inside);
    body_place(&b, t);
    body->setLinearVelocity(btVector3(0, 0, 0));
}

void track_free_bodies(btDynamicsWorld* dynamics, btScalar) {
    if (!physics.level) return;
    for (physics_body* b : physics.kept_bodies)
        if (b->body->isActive()) keep_in_level(*b);
    btCollisionObjectArray& objects = dynamics->getCollisionObjectArray();
    for (int i = objects.size() - 1; i >= 0; --i) {
        btRigidBody* body = btRigidBody::upcast(objects[i]);
        if (!body || !body->isActive() || body->isStaticObject() || !body->getMotionState()) continue;
        auto* ref = static_cast<object_ref*>(body->getUserPointer());
        if (!ref || ref->kind != object_free_body) continue;
        btTransform t;
        body->getMotionState()->getWorldTransform(t);
        ref->room = world_find_room_near(*physics.level, vector_from_bullet(t.getOrigin()), ref->room);
    }
}

}  // namespace

bool physics_body_in_open_space(const physics_body* body) {
    if (!body || !physics.level) return false;
    const vector3 o = vector_from_bullet(body->body->getWorldTransform().getOrigin());
    const sector* s = nullptr;
    room_at_origin(*body, o, s);
    return s && !sector_is_solid(*s) && o.z >= static_cast<float>(s->floor) && o.z <= static_cast<float>(s->ceiling);
}

bool physics_kept_body_in_cell(const sector& cell) {
    if (!physics.level) return false;
    for (const physics_body* b : physics.kept_bodies) {
        const sector* s = nullptr;
        room_at_origin(*b, vector_from_bullet(b->body->getWorldTransform().getOrigin()), s);
        if (s == &cell) return true;
    }
    return false;
}

void physics_init() {
    if (physics.world) return;
    // Bullet writes through its pools as it makes them, 4096 contact
    // manifolds (about 3.5 MB) by default, at start; past a pool it takes
    // from the heap, so smaller ones change nothing but that.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 256;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    physics.configuration = new btDefaultCollisionConfiguration(pools);
    physics.dispatcher = new room_dispatcher(physics.configuration);
    physics.dispatcher->setNearCallback(room_pair_filter);
    physics.broadphase = new btDbvtBroadphase();
    physics.solver = new btSequentialImpulseConstraintSolver();
    physics.world =
        new level_world(physics.dispatcher, physics.broadphase, physics.solver, physics.configuration);
    physics.world->setGravity(btVector3(0, 0, -physics_gravity));
    physics.world->setInternalTickCallback(track_free_bodies, nullptr, false);
    // Only moving bodies get new bounds each step; whatever moves a static
    // or sleeping body updates its bounds itself.
    physics.world->setForceUpdateAllAabbs(false);
}

void physics_shutdown() {
    physics_release_world();
    if (physics.world) {
        // Bodies still held by their makers leave the world now, so deleting
        // them later does not reach into a broadphase that is gone.
        btCollisionObjectArray& objects = physics.world->getCollisionObjectArray();
        while (objects.size() > 0) {
            btCollisionObject* o = objects[objects.size() - 1];
            if (btRigidBody* body = btRigidBody::upcast(o))
                physics.world->removeRigidBody(body);
            else
                physics.world->removeCollisionObject(o);
        }
    }
    delete physics.world;
    physics.world = nullptr;
    delete physics.solver;
    physics.solver = nullptr;
    delete physics.broadphase;
    physics.broadphase = nullptr;
    delete physics.dispatcher;
    physics.dispatcher = nullptr;
    delete physics.configuration;
    physics.configuration = nullptr;
}

bool physics_ready() { return physics.world != nullptr; }

float physics_longest_step() { return max_substeps * fixed_substep; }

void physics_step(float dt) {
    if (!physics.world) return;
    if (!(dt > 0.0f)) dt = 0.0f;  // negative and NaN
    if (dt > longest_frame) dt = longest_frame;
    physics.world->stepSimulation(dt, max_substeps, fixed_substep);
}

namespace {

// The closest hit of a sweep; with a body, only objects its room may touch.
class sweep_result : public btCollisionWorld::ClosestConvexResultCallback {
public:
    sweep_result(const btVector3& from, const btVector3& to, const object_ref* ref, bool filtered)
        : ClosestConvexResultCallback(from, to), ref_(ref), filtered_(filtered) {
        m_collisionFilterGroup = sweep_group;
        m_collisionFilterMask = sweep_mask;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ClosestConvexResultCallback::needsCollision(proxy)) return false;
        if (!filtered_) return true;
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return refs_may_collide(ref_, static_cast<const object_ref*>(o->getUserPointer()));
    }

private:
    const object_ref* ref_;
    bool filtered_;
};

float sweep_shape(const btConvexShape& shape, const btMatrix3x3& basis, const vector3& from, const vector3& to,
                  const physics_body* body) {
    if (!vector_is_finite(from) || !vector_is_finite(to)) return 1.0f;
    if (from.x == to.x && from.y == to.y && from.z == to.z) return 1.0f;
    btTransform start(basis, vector_to_bullet(from));
    btTransform end(basis, vector_to_bullet(to));
    const object_ref* ref = body ? static_cast<const object_ref*>(body->body->getUserPointer()) : nullptr;
    sweep_result result(start.getOrigin(), end.getOrigin(), ref, body != nullptr);
    physics.world->convexSweepTest(&shape, start, end, result, 0.0f);
    if (!result.hasHit()) return 1.0f;
    float f = result.m_closestHitFraction;
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}

}  // namespace

float sweep_sphere(float radius, const vector3& from, const vector3& to) {
    if (!physics.world || !std::isfinite(radius) || !(radius > 0.0f)) return 1.0f;
    return sweep_shape(btSphereShape(radius), btMatrix3x3::getIdentity(), from, to, nullptr);
}

float physics_body_sweep(const physics_body* body, const vector3& from, const vector3& to) {
    if (!physics.world || !body) return 1.0f;
    const btCollisionShape* shape = body->body->getCollisionShape();
    if (!shape || !shape->isConvex()) return 1.0f;
    return sweep_shape(*static_cast<const btConvexShape*>(shape), body->body->getWorldTransform().getBasis(), from, to, body);
}

float physics_body_sweep_sphere(const physics_body* body, float radius, const vector3& from, const vector3& to) {
    if (!physics.world || !body || !std::isfinite(radius) || !(radius > 0.0f)) return 1.0f;
    return sweep_shape(btSphereShape(radius), btMatrix3x3::getIdentity(), from, to, body);
}

int physics_object_count() { return physics.world ? physics.world->getNumCollisionObjects() : 0; }

void physics_visit_moving_bodies(physics_body_visitor visit, void* user) {
    if (!physics.world || !visit) return;
    btCollisionObjectArray& objects = physics.world->getCollisionObjectArray();
    for (int i = objects.size() - 1; i >= 0; --i) {
        btRigidBody* body = btRigidBody::upcast(objects[i]);
        if (!body || body->isStaticObject() || !body->getMotionState()) continue;
        btTransform t;
        body->getMotionState()->getWorldTransform(t);
        visit(transform_from_bullet(t), static_cast<const object_ref*>(body->getUserPointer()), user);
    }
}
