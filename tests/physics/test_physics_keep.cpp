// Bodies kept in the level: a ball that would leave every room stays at its
// last place inside; a ball that starts outside every room is tracked from
// the moment it enters one; a solid cell counts as outside; a ball in the
// rock of a room's box is kept there but is not in the open space.
#include <gtest/gtest.h>

#include "console/cvar.h"
#include "physics_fixtures.h"

namespace {

using namespace physics_test;

class physics_keep_test : public physics_fixture {};

// Room 0 holds x in 0..2048, room 1 x in 4096..6144; no faces anywhere, so
// nothing but the rooms holds a ball.
void two_rooms(test_world& t) {
    t.set_box(0, {0, 0, 0}, {2048, 2048, 2048});
    t.set_box(1, {4096, 0, 0}, {6144, 2048, 2048});
    physics_build_world(t.w);
}

TEST_F(physics_keep_test, a_ball_leaving_every_room_stays_inside) {
    test_world t(2);
    two_rooms(t);
    const struct {
        vector3 dir;
    } cases[] = {{{1, 0, 0}}, {{0, -1, 0}}, {{0, 0, -1}}, {{0.6f, 0.8f, 0}}};
    for (const auto& k : cases) {
        physics_body* ball = spawn_ball({1024, 1024, 1024}, k.dir, &t[0]);
        step_for(1.0f);
        const vector3 p = physics_body_origin(ball);
        EXPECT_TRUE(room_contains_point(t[0], p)) << p.x << " " << p.y << " " << p.z;
        EXPECT_EQ(physics_body_ref(ball)->room, &t[0]);
        physics_body_delete(ball);
    }
}

TEST_F(physics_keep_test, a_ball_from_outside_is_tracked_once_it_enters_a_room) {
    test_world t(2);
    two_rooms(t);
    // Between the rooms, in none, flying into room 1 along +x.
    physics_body* ball = spawn_ball({3000, 1024, 1900}, {1, 0, 0}, nullptr);
    physics_step(frame);
    EXPECT_EQ(physics_body_ref(ball)->room, nullptr) << "not yet in a room, and not held";
    step_for(1.0f);
    EXPECT_EQ(physics_body_ref(ball)->room, &t[1]);
    EXPECT_TRUE(room_contains_point(t[1], physics_body_origin(ball)));
}

TEST_F(physics_keep_test, a_solid_cell_counts_as_outside_and_can_open_at_run_time) {
    test_world t(1);
    t.set_box(0, {0, 0, 0}, {4096, 1024, 2048});
    room& r = t[0];
    r.sectors_x = 4;
    r.sectors_y = 1;
    r.sector_count = 4;
    r.sectors.resize(4);
    for (sector& s : r.sectors) s.room = &r;
    r.sectors[2].floor = sector_solid;
    r.sectors[2].solid = 1;
    physics_build_world(t.w);
    physics_body* ball = spawn_ball({512, 512, 1900}, {1, 0, 0}, &r);
    step_for(0.5f);
    EXPECT_LT(physics_body_origin(ball).x, 2048.0f) << "stopped before cell 2";
    r.sectors[2].solid = 0;
    physics_body_set_velocity(ball, {6000, 0, 0});
    step_for(0.1f);
    EXPECT_GT(physics_body_origin(ball).x, 2048.0f);
}

// Three cells along x with one floor at 0; the last cell's ceiling is a
// slab at 1024 sloping down to the box's edge, and the box reaches below the
// floor. A ball dropped on the slab or under the floor is in the rock: the
// box holds it at its edge, where it tips over or falls again at every
// substep, so it never sleeps, and only the open-space test tells it from a
// ball at rest on the floor.
TEST_F(physics_keep_test, a_ball_in_the_rock_is_held_awake_and_is_not_in_the_open_space) {
    cvar_register_defaults();
    cvar_set_string("ball_sleep", "1");
    test_world t(1);
    t.set_box(0, {0, 0, -1024}, {3072, 1024, 2048});
    room& r = t[0];
    r.sectors_x = 3;
    r.sectors_y = 1;
    r.sector_count = 3;
    r.sectors.resize(3);
    for (sector& s : r.sectors) {
        s.room = &r;
        s.floor = 0;
        s.ceiling = 2048;
    }
    r.sectors[2].ceiling = 1024;
    t.set_mesh(0, {floor_face(0, 0, 3072, 1024, 0),
                   {{{2048, 0, 1100}, {2048, 1024, 1100}, {3072, 1024, 1024}, {3072, 0, 1024}}}});
    physics_build_world(t.w);
    const struct {
        const char* where;
        vector3 start;
        bool open;
    } cases[] = {
        {"on the floor", {512, 512, 300}, true},
        {"on the slab over the low ceiling", {2600, 512, 1400}, false},
        {"under the floor", {1536, 512, -300}, false},
    };
    for (const auto& k : cases) {
        physics_body* ball = spawn_ball(k.start, {0, 0, -1}, &r);
        physics_body_set_velocity(ball, {0, 0, 0});
        step_for(10.0f);
        const vector3 p = physics_body_origin(ball);
        EXPECT_EQ(physics_body_ref(ball)->room, &r) << k.where;
        EXPECT_TRUE(room_contains_point(r, p)) << k.where << ": " << p.x << " " << p.y << " " << p.z;
        EXPECT_EQ(physics_body_in_open_space(ball), k.open) << k.where;
        EXPECT_EQ(physics_body_sleeping(ball), k.open) << k.where;
        physics_body_delete(ball);
    }
    cvar_clear();
}

}  // namespace
