// Bodies moving in the real Bullet world: the capsule on floors and against
// walls, which pairs the rooms let touch, long and broken frames, and the
// rooms that free bodies find themselves in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "console/cvar.h"
#include "physics_fixtures.h"

namespace {

using namespace physics_test;

using physics_collision_test = physics_fixture;

float capsule_bottom(const physics_body* body) { return physics_body_origin(body).z - player_capsule_half_height; }

// A static floor body at height z over x, y in -half..half.
physics_body* floor_body(float z, object_ref* ref, float half = 4096.0f) {
    auto mesh = make_mesh({floor_face(-half, -half, half, half, 0)});
    return static_body_new(translation({0, 0, z}), mesh_collision_shape(*mesh), ref);
}

TEST_F(physics_collision_test, capsule_dropped_on_a_floor_rests_on_it) {
    struct {
        float floor_z, start_z;
    } cases[] = {{0, 0}, {0, 600}, {-2048, -1000}, {1536, 1540}};
    for (const auto& c : cases) {
        physics_body* floor = floor_body(c.floor_z, nullptr);
        physics_body* capsule = player_body_new(translation({100, -50, c.start_z}), nullptr);
        step_for(3.0f);
        EXPECT_NEAR(capsule_bottom(capsule), c.floor_z, 3.0f) << "from " << c.start_z;
        EXPECT_NEAR(physics_body_velocity(capsule).z, 0.0f, 80.0f);
        EXPECT_NEAR(physics_body_origin(capsule).x, 100.0f, 0.5f) << "frictionless and upright, it stays put";
        physics_body_delete(capsule);
        physics_body_delete(floor);
    }
}

// The game sets the ground velocity every frame and keeps the vertical one.
// Bullet finds a contact once the capsule is in the wall and now and then
// loses it for a substep, so the capsule may be one substep's motion in
// (its continuous sweep stops anything faster than its radius per substep)
// before it is pushed back out; it never gets further.
TEST_F(physics_collision_test, capsule_driven_into_a_wall_stops_at_it) {
    constexpr float wall_x = 1024.0f;
    constexpr float stop_x = wall_x - player_capsule_radius;
    auto mesh = make_mesh({floor_face(-8192, -8192, 8192, 8192, 0), wall_x_face(wall_x, -8192, 8192, 0, 2048)});
    physics_body* level = static_body_new(translation({0, 0, 0}), mesh_collision_shape(*mesh), nullptr);
    struct {
        float vx, vy;
    } cases[] = {{1500, 0}, {2500, 0}, {6000, 0}, {2500, 1500}, {1800, -3000}, {12000, -800}};
    for (const auto& c : cases) {
        physics_body* capsule = player_body_new(translation({0, 0, 0}), nullptr);
        float furthest = -1e9f;
        for (int i = 0; i < 120; ++i) {
            vector3 v = physics_body_velocity(capsule);
            physics_body_set_velocity(capsule, {c.vx, c.vy, v.z});
            physics_step(frame);
            furthest = std::max(furthest, physics_body_origin(capsule).x);
        }
        vector3 p = physics_body_origin(capsule);
        std::string name = std::to_string(c.vx) + ", " + std::to_string(c.vy);
        float substep = std::min(c.vx * frame, player_capsule_radius);
        EXPECT_LE(furthest, stop_x + substep + 1.0f) << name;
        EXPECT_NEAR(p.x, stop_x, 3.0f) << name;
        EXPECT_NEAR(p.y, c.vy * 2.0f, std::abs(c.vy) * 0.1f + 1.0f) << name << ": it slides along";
        EXPECT_NEAR(capsule_bottom(capsule), 0.0f, 3.0f) << name;
        matrix4 t = physics_body_transform(capsule);
        EXPECT_NEAR(t.m[0], 1.0f, 1e-5f) << name << ": it stays upright and unturned";
        EXPECT_NEAR(t.m[10], 1.0f, 1e-5f) << name;
        physics_body_delete(capsule);
    }
    physics_body_delete(level);
}

// A capsule over a static floor, each with its own reference (or one shared):
// which references let them touch.
TEST_F(physics_collision_test, references_and_rooms_decide_which_pairs_touch) {
    test_world tw(3);
    tw.join(0, 1);
    enum ref_kind { none, roomless, room0, room1, room2, shared };
    struct {
        ref_kind floor, mover;
        bool lands;
    } cases[] = {
        {none, none, true},       {roomless, none, true},   {room0, none, false},
        {none, room0, false},     {roomless, room0, false}, {room0, roomless, false},
        {room0, room0, true},     {room1, room0, true},     {room2, room0, false},
        {shared, room0, false},   {shared, roomless, false},
    };
    const char* names[] = {"none", "roomless", "room 0", "room 1", "room 2", "shared"};
    for (const auto& c : cases) {
        object_ref mover_ref{object_entity, nullptr, nullptr, nullptr};
        object_ref floor_ref{object_room, nullptr, nullptr, nullptr};
        auto room_of = [&](ref_kind k) -> room* { return k >= room0 && k <= room2 ? &tw[k - room0] : nullptr; };
        mover_ref.room = room_of(c.mover);
        floor_ref.room = room_of(c.floor);
        object_ref* mover = c.mover == none ? nullptr : &mover_ref;
        object_ref* floor_p = c.floor == none ? nullptr : c.floor == shared ? mover : &floor_ref;

        physics_body* floor = floor_body(0, floor_p);
        physics_body* capsule = player_body_new(translation({0, 0, 200}), mover);
        step_for(1.0f);
        std::string name = std::string("floor ") + names[c.floor] + ", mover " + names[c.mover];
        if (c.lands)
            EXPECT_NEAR(capsule_bottom(capsule), 0.0f, 3.0f) << name;
        else
            EXPECT_LT(capsule_bottom(capsule), -500.0f) << name;
        physics_body_delete(capsule);
        physics_body_delete(floor);
    }
}

// Two moving bodies of one reference (as an entity's bodies are) overlap
// without pushing each other; with two references they part.
TEST_F(physics_collision_test, bodies_of_one_reference_never_collide) {
    for (bool one_ref : {true, false}) {
        object_ref a{object_entity, nullptr, nullptr, nullptr}, b = a;
        physics_body* first = player_body_new(translation({0, 0, 0}), &a);
        physics_body* second = player_body_new(translation({10, 0, 0}), one_ref ? &a : &b);
        step_for(0.5f);
        float apart = physics_body_origin(second).x - physics_body_origin(first).x;
        if (one_ref)
            EXPECT_NEAR(apart, 10.0f, 0.01f);
        else
            EXPECT_GT(apart, 200.0f);
        physics_body_delete(second);
        physics_body_delete(first);
    }
}

// Room 1's floor reaches into room 0's box: a ball of room 0 meets it only
// when a portal joins the rooms, slow or fast (the fast one moves more than
// its radius per substep, so its continuous collision sweep is at work).
TEST_F(physics_collision_test, ball_meets_the_floor_of_another_room_only_through_a_portal) {
    struct {
        bool joined;
        float speed;
    } cases[] = {{false, 600}, {true, 600}, {false, 20000}, {true, 20000}};
    for (const auto& c : cases) {
        test_world tw(2);
        tw.set_box(0, {-2048, -2048, -65536}, {2048, 2048, 8192});
        tw.set_box(1, {10000, -2048, -65536}, {14000, 2048, 8192});
        tw.set_mesh(1, {floor_face(-1024, -1024, 1024, 1024, 0)});
        if (c.joined) tw.join(0, 1);
        physics_build_world(tw.w);
        physics_body* ball = spawn_ball({0, 0, 1500}, {0, 0, -1}, &tw[0]);
        physics_body_set_velocity(ball, {0, 0, -c.speed});
        step_for(1.5f);
        float z = physics_body_origin(ball).z;
        std::string name = std::string(c.joined ? "joined" : "apart") + " at " + std::to_string(c.speed);
        if (c.joined) {
            EXPECT_NEAR(z, 128.0f, 3.0f) << name;
        } else {
            EXPECT_LT(z, -1000.0f) << name;
            EXPECT_NEAR(physics_body_velocity(ball).z, -c.speed - 4096.0f * 1.5f, 1.0f) << name << ": never slowed";
        }
        EXPECT_EQ(physics_body_ref(ball)->room, &tw[0]) << name;
    }
}

// Once the rooms no longer touch, the contacts of the steps before must not
// hold the ball up.
TEST_F(physics_collision_test, ball_resting_on_another_room_falls_when_the_portal_goes) {
    test_world tw(2);
    tw.set_box(0, {-2048, -2048, -65536}, {2048, 2048, 8192});
    tw.set_box(1, {10000, -2048, -65536}, {14000, 2048, 8192});
    tw.set_mesh(1, {floor_face(-1024, -1024, 1024, 1024, 0)});
    tw.join(0, 1);
    physics_build_world(tw.w);
    physics_body* ball = spawn_ball({0, 0, 300}, {0, 0, -1}, &tw[0]);
    step_for(1.0f);
    ASSERT_NEAR(physics_body_origin(ball).z, 128.0f, 3.0f);
    for (room& r : tw.w.rooms) {
        r.portals.clear();
        r.portal_count = 0;
    }
    step_for(1.0f);
    EXPECT_LT(physics_body_origin(ball).z, -1000.0f);
}

// ball_sleep 1: a ball rolling on a floor slows down and falls asleep; with
// the library's defaults (ball_sleep 0) it rolls on.
TEST_F(physics_collision_test, rolling_ball_comes_to_rest_and_sleeps_only_with_ball_sleep) {
    cvar_register_defaults();
    for (const char* sleep : {"1", "0"}) {
        cvar_set_string("ball_sleep", sleep);
        physics_body* floor = floor_body(0, nullptr, 1.0e6f);
        physics_body* ball = spawn_ball({0, 0, 129}, {1, 0, 0}, nullptr);
        physics_body_set_velocity(ball, {600, 0, 0});
        step_for(12.0f);
        const float speed = vector_length(physics_body_velocity(ball));
        if (sleep[0] == '1') {
            EXPECT_TRUE(physics_body_sleeping(ball));
            EXPECT_LT(speed, 32.0f);
        } else {
            EXPECT_FALSE(physics_body_sleeping(ball));
            EXPECT_GT(speed, 200.0f) << "the library's defaults let it roll on";
        }
        EXPECT_NEAR(physics_body_origin(ball).z, 128.0f, 3.0f) << "ball_sleep " << sleep;
        physics_body_delete(ball);
        physics_body_delete(floor);
    }
    cvar_clear();
}

// A sleeping ball is still there for the others: one landing on it wakes it
// and pushes it aside, and it keeps its room.
TEST_F(physics_collision_test, sleeping_ball_wakes_when_another_lands_on_it) {
    cvar_register_defaults();
    cvar_set_string("ball_sleep", "1");
    test_world tw(1);
    tw.set_box(0, {-8192, -8192, -1024}, {8192, 8192, 8192});
    tw.set_mesh(0, {floor_face(-8192, -8192, 8192, 8192, 0)});
    physics_build_world(tw.w);
    physics_body* resting = spawn_ball({0, 0, 200}, {0, 0, -1}, &tw[0]);
    physics_body_set_velocity(resting, {0, 0, 0});
    step_for(5.0f);
    ASSERT_TRUE(physics_body_sleeping(resting));
    const vector3 rest = physics_body_origin(resting);
    physics_body* falling = spawn_ball({100, 0, 1000}, {0, 0, -1}, &tw[0]);
    physics_body_set_velocity(falling, {0, 0, -1000});
    step_for(0.5f);
    EXPECT_FALSE(physics_body_sleeping(resting));
    EXPECT_GT(vector_length(physics_body_origin(resting) - rest), 20.0f);
    EXPECT_EQ(physics_body_ref(resting)->room, &tw[0]);
    cvar_clear();
}

// How far a ball's centre is from the capsule's axis, between its caps' centres.
float axis_distance(const physics_body* capsule, const physics_body* ball) {
    const vector3 c = physics_body_origin(capsule);
    vector3 o = physics_body_origin(ball);
    const float half_cylinder = player_capsule_half_height - player_capsule_radius;
    const float z = std::clamp(o.z, c.z - half_cylinder, c.z + half_cylinder);
    return vector_length(o - vector3{c.x, c.y, z});
}

// Balls rolled down a groove against the player's capsule, which stands at
// the wall at the groove's foot: a pile that touches it for good. With
// ball_sleep_near_player 1 the pile sleeps beside the never-sleeping capsule;
// with 0 (the library's islands) the capsule keeps it awake. Walking into the
// pile wakes it and pushes it up the slope, either way, while a slow lean
// leaves it asleep; the capsule never gets into a ball. Switched while the
// balls settle, the switch holds as well.
TEST_F(physics_collision_test, pile_against_the_player_sleeps_only_with_ball_sleep_near_player) {
    cvar_register_defaults();
    cvar_set_string("ball_sleep", "1");
    constexpr float slope = 0.1f;  // the floor falls towards -x, and towards y = 0 twice as steeply
    constexpr float wall_x = -512.0f;
    const auto floor_z = [](float x, float y = 0.0f) { return slope * (x + 2.0f * std::fabs(y)); };
    // The switch while the balls settle, then for the rest of the test.
    const struct {
        const char *first, *near;
    } cases[] = {{"1", "1"}, {"0", "0"}, {"0", "1"}, {"1", "0"}};
    for (const auto& c : cases) {
        const char* near = c.near;
        cvar_set_string("ball_sleep_near_player", c.first);
        test_world tw(1);
        tw.set_box(0, {-4096, -4096, -2048}, {4096, 4096, 4096});
        const auto corner = [&](float x, float y) { return vector3{x, y, floor_z(x, y)}; };
        tw.set_mesh(0, {{{corner(wall_x, -2048), corner(4096, -2048), corner(4096, 0), corner(wall_x, 0)}},
                        {{corner(wall_x, 0), corner(4096, 0), corner(4096, 2048), corner(wall_x, 2048)}},
                        {{{wall_x, -2048, -1024}, {wall_x, 2048, -1024}, {wall_x, 2048, 2048}, {wall_x, -2048, 2048}}}});
        physics_build_world(tw.w);
        object_ref player_ref{0, nullptr, &tw[0], nullptr};
        const float start_x = wall_x + player_capsule_radius + 1.0f;
        // The balls first, so that Bullet names each of their pairs with the capsule ball first.
        std::vector<physics_body*> balls;
        for (int k = 0; k < 4; ++k) {
            const float x = start_x + 300.0f + 300.0f * static_cast<float>(k);
            balls.push_back(spawn_ball({x, 0, floor_z(x) + 140}, {0, 0, -1}, &tw[0]));
            physics_body_set_velocity(balls.back(), {0, 0, 0});
        }
        physics_body* player = player_body_new(translation({start_x, 0, floor_z(start_x) + 20}), &player_ref);
        // As the game drives a player standing still: no ground speed, the fall kept.
        for (int i = 0; i < 600; ++i) {
            if (i == 120) cvar_set_string("ball_sleep_near_player", near);
            physics_body_set_velocity(player, {0, 0, physics_body_velocity(player).z});
            physics_step(frame);
        }
        EXPECT_NEAR(physics_body_origin(player).x, start_x, 3.0f) << "the capsule stays at the wall";
        int touching = 0;
        for (physics_body* b : balls) {
            touching += std::fabs(axis_distance(player, b) - 256.0f) < 4.0f;
            EXPECT_EQ(physics_body_sleeping(b), near[0] == '1') << "ball_sleep_near_player " << c.first << ", " << near;
        }
        EXPECT_GE(touching, 1) << "the pile touches the capsule";
        float closest = 1e9f;
        const auto drive = [&](float vx, int frames) {
            for (int i = 0; i < frames; ++i) {
                physics_body_set_velocity(player, {vx, 0, physics_body_velocity(player).z});
                physics_step(frame);
                for (physics_body* b : balls) closest = std::min(closest, axis_distance(player, b));
            }
        };
        drive(20.0f, 60);  // leaning on it more slowly than any walk
        if (near[0] == '1')
            for (physics_body* b : balls) EXPECT_TRUE(physics_body_sleeping(b)) << "a lean leaves the pile asleep";
        std::vector<vector3> rest;
        for (physics_body* b : balls) rest.push_back(physics_body_origin(b));
        drive(600.0f, 30);
        float pushed = 0.0f;
        for (size_t k = 0; k < balls.size(); ++k) {
            pushed = std::max(pushed, physics_body_origin(balls[k]).x - rest[k].x);
            EXPECT_FALSE(physics_body_sleeping(balls[k])) << "walked into, the pile wakes";
        }
        EXPECT_GT(pushed, 40.0f) << "and is pushed up the slope, ball_sleep_near_player " << c.first << ", " << near;
        EXPECT_GT(closest, 250.0f) << "the capsule never gets into a ball, ball_sleep_near_player " << c.first << ", " << near;
        physics_body_delete(player);
    }
    cvar_clear();
}

// The deepest overlap of two balls of the list, in units.
float deepest_overlap(const std::vector<physics_body*>& balls) {
    float deepest = 0.0f;
    for (size_t i = 0; i < balls.size(); ++i)
        for (size_t j = i + 1; j < balls.size(); ++j)
            deepest = std::max(deepest,
                               256.0f - vector_length(physics_body_origin(balls[i]) - physics_body_origin(balls[j])));
    return deepest;
}

// Sixty balls dropped into a pit: the solver leaves some ball of such a
// pile jittering for good, so as one island it never sleeps. With
// ball_sleep_alone 1 each still ball sleeps on its own and the rest come to
// rest on it as on the floor, none sinking into another; a ball thrown into
// the sleeping pile wakes what it hits and lands on it, and the pile sleeps
// again.
TEST_F(physics_collision_test, pile_in_a_pit_sleeps_ball_by_ball_only_with_ball_sleep_alone) {
    cvar_register_defaults();
    cvar_set_string("ball_sleep", "1");
    constexpr float half = 700.0f;
    for (const char* alone : {"1", "0"}) {
        cvar_set_string("ball_sleep_alone", alone);
        test_world tw(1);
        tw.set_box(0, {-8192, -8192, -2048}, {8192, 8192, 8192});
        tw.set_mesh(0, {floor_face(-half, -half, half, half, 0), wall_x_face(half, -half, half, -1024, 8192),
                        wall_x_face(-half, -half, half, -1024, 8192),
                        {{{-half, half, -1024}, {half, half, -1024}, {half, half, 8192}, {-half, half, 8192}}},
                        {{{-half, -half, -1024}, {half, -half, -1024}, {half, -half, 8192}, {-half, -half, 8192}}}});
        physics_build_world(tw.w);
        std::vector<physics_body*> balls;
        for (int k = 0; k < 60; ++k) {
            const float x = -500.0f + static_cast<float>((k * 137) % 1000);
            const float y = -500.0f + static_cast<float>((k * 251) % 1000);
            balls.push_back(spawn_ball({x, y, 300.0f + 40.0f * static_cast<float>(k)}, {0, 0, -1}, &tw[0]));
            physics_body_set_velocity(balls.back(), {0, 0, 0});
        }
        const auto asleep = [&balls] {
            int n = 0;
            for (const physics_body* b : balls) n += physics_body_sleeping(b);
            return n;
        };
        step_for(30.0f);
        if (alone[0] == '0') {
            EXPECT_LT(asleep(), 60) << "the library's islands leave the pile awake";
            continue;
        }
        ASSERT_EQ(asleep(), 60);
        EXPECT_LT(deepest_overlap(balls), 6.0f) << "none sinks into a sleeping one";
        physics_body* thrown = spawn_ball({0, 0, 1500}, {0, 0, -1}, &tw[0]);
        physics_body_set_velocity(thrown, {0, 0, -3000});
        step_for(0.4f);
        EXPECT_LT(asleep(), 60) << "the thrown ball wakes what it hits";
        balls.push_back(thrown);
        step_for(20.0f);
        EXPECT_EQ(asleep(), 61) << "and the pile sleeps again";
        EXPECT_LT(deepest_overlap(balls), 6.0f);
        for (const physics_body* b : balls) {
            const vector3 o = physics_body_origin(b);
            EXPECT_GT(o.z, 125.0f) << "above the floor";
            EXPECT_LT(std::max(std::fabs(o.x), std::fabs(o.y)), half - 125.0f) << "inside the pit";
        }
    }
    cvar_clear();
}

TEST_F(physics_collision_test, ball_without_a_room_touches_only_what_has_none) {
    test_world tw(1);
    tw.set_box(0, {10000, 10000, 0}, {12000, 12000, 4096});
    tw.set_mesh(0, {floor_face(-1024, -1024, 1024, 1024, 0)});
    physics_build_world(tw.w);
    object_ref roomless{object_static_mesh, nullptr, nullptr, nullptr};
    physics_body* low = floor_body(-2000, &roomless, 1024);
    physics_body* ball = spawn_ball({0, 0, 300}, {0, 0, -1}, nullptr);
    step_for(2.0f);
    EXPECT_NEAR(physics_body_origin(ball).z, -2000.0f + 128.0f, 3.0f);
    EXPECT_EQ(physics_body_ref(ball)->room, nullptr);
    physics_body_delete(low);
}

// One frame of a second runs 8 substeps; nothing may pass through the floor
// on the way, not even a ball faster than its own size per substep.
TEST_F(physics_collision_test, long_frames_do_not_let_bodies_through_a_floor) {
    struct {
        bool capsule;
        float speed;
    } cases[] = {{false, 6000}, {false, 60000}, {true, 0}, {true, 6000}};
    for (const auto& c : cases) {
        physics_body* floor = floor_body(0, nullptr);
        physics_body* body = c.capsule ? player_body_new(translation({0, 0, 1500}), nullptr)
                                       : spawn_ball({0, 0, 1500}, {0, 0, -1}, nullptr);
        physics_body_set_velocity(body, {0, 0, -c.speed});
        for (int i = 0; i < 10; ++i) physics_step(1.0f);
        float bottom = c.capsule ? capsule_bottom(body) : physics_body_origin(body).z - 128.0f;
        EXPECT_NEAR(bottom, 0.0f, 3.0f) << (c.capsule ? "capsule at " : "ball at ") << c.speed;
        physics_body_delete(body);
        physics_body_delete(floor);
    }
}

TEST_F(physics_collision_test, empty_and_broken_frame_times_do_no_harm) {
    physics_body* floor = floor_body(0, nullptr);
    physics_body* capsule = player_body_new(translation({0, 0, 0}), nullptr);
    step_for(1.0f);
    const vector3 rest = physics_body_origin(capsule);
    for (float dt : {0.0f, -1.0f, -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        physics_step(dt);
        vector3 p = physics_body_origin(capsule);
        EXPECT_EQ(p.x, rest.x) << dt;
        EXPECT_EQ(p.y, rest.y) << dt;
        EXPECT_EQ(p.z, rest.z) << dt;
    }
    for (float dt : {std::numeric_limits<float>::infinity(), 1e30f, std::numeric_limits<float>::max()}) {
        physics_step(dt);
        EXPECT_NEAR(capsule_bottom(capsule), 0.0f, 3.0f) << dt;
    }
    physics_body* ball = spawn_ball({1000, 0, 1000}, {0, 0, -1}, nullptr);
    step_for(1.0f);
    EXPECT_NEAR(physics_body_origin(ball).z, 128.0f, 3.0f) << "stepping still works afterwards";
    physics_body_delete(capsule);
    physics_body_delete(floor);
}

TEST_F(physics_collision_test, ball_thrown_through_a_portal_takes_the_next_room) {
    test_world tw(2);
    tw.set_box(0, {-2048, -2048, -1024}, {2048, 2048, 4096});
    tw.set_box(1, {2048, -2048, -1024}, {40960, 2048, 4096});
    tw.set_mesh(0, {floor_face(-2048, -2048, 2048, 2048, 0)});
    tw.set_mesh(1, {floor_face(2048, -2048, 40960, 2048, 0)});
    tw.join(0, 1);
    physics_build_world(tw.w);
    object_ref entity_ref{object_entity, nullptr, nullptr, nullptr};
    physics_body* capsule = player_body_new(translation({3000, 0, 0}), &entity_ref);

    physics_body* ball = spawn_ball({0, 1000, 200}, {1, 0, 0}, &tw[0]);
    EXPECT_EQ(physics_body_ref(ball)->room, &tw[0]);
    step_for(1.5f);
    vector3 p = physics_body_origin(ball);
    ASSERT_TRUE(room_contains_point(tw[1], p)) << p.x << " " << p.y << " " << p.z;
    EXPECT_EQ(physics_body_ref(ball)->room, &tw[1]);
    EXPECT_EQ(entity_ref.room, nullptr) << "entities keep their own rooms";
    physics_body_delete(capsule);
}

// A ball that would leave every room is kept in its room, and released
// with the world all the same.
TEST_F(physics_collision_test, ball_that_would_leave_every_room_stays_in_it_and_is_still_released) {
    test_world tw(1);
    tw.set_box(0, {-2048, -2048, -1024}, {2048, 2048, 4096});
    tw.set_mesh(0, {floor_face(-2048, -2048, 2048, 2048, 0)});
    physics_build_world(tw.w);
    physics_body* ball = spawn_ball({0, 0, 200}, {1, 0, 0}, &tw[0]);
    step_for(2.0f);
    EXPECT_TRUE(room_contains_point(tw[0], physics_body_origin(ball)));
    EXPECT_EQ(physics_body_ref(ball)->room, &tw[0]);
    EXPECT_EQ(physics_object_count(), 2);
    physics_release_world();
    EXPECT_EQ(physics_object_count(), 0);
}

}  // namespace
