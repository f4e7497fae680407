// The physics world's life: init and shutdown, the bodies of a built world
// and their release, transforms in and out, who owns which body.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "console/cvar.h"
#include "physics_fixtures.h"

namespace {

using namespace physics_test;

// A plain TEST rather than the fixture, because the fixture's SetUp would already have made the
// world. The first check also relies on earlier tests having shut physics down.
TEST(physics_lifecycle, init_and_shutdown_twice_are_harmless) {
    EXPECT_FALSE(physics_ready());
    physics_init();
    physics_init();
    EXPECT_TRUE(physics_ready());
    EXPECT_EQ(physics_object_count(), 0);
    physics_shutdown();
    physics_shutdown();
    EXPECT_FALSE(physics_ready());
    physics_init();
    EXPECT_TRUE(physics_ready());
    physics_shutdown();
}

// Every call here must cope with there being no physics world: creating a body gives null, the
// counts stay 0, and building, stepping and releasing return without effect. The destructor of
// test_world makes one more release in the same state.
TEST(physics_lifecycle, without_a_world_everything_does_nothing) {
    ASSERT_FALSE(physics_ready());
    test_world tw(1);
    tw.set_mesh(0, {floor_face(0, 0, 1024, 1024, 0)});
    physics_build_world(tw.w);
    EXPECT_EQ(physics_object_count(), 0);
    matrix4 m = translation({0, 0, 0});
    EXPECT_EQ(player_body_new(m, nullptr), nullptr);
    EXPECT_EQ(spawn_ball({0, 0, 0}, {1, 0, 0}, &tw[0]), nullptr);
    // A sweep returns the fraction of the path travelled before a hit, so 1.0 means the sphere
    // reached the end. The path does meet the floor's corner at height 0, but no body was built
    // for it.
    EXPECT_EQ(sweep_sphere(8, {0, 0, 100}, {0, 0, -100}), 1.0f);
    physics_step(frame);
    int visits = 0;
    physics_visit_moving_bodies([](const matrix4&, const object_ref*, void* n) { ++*static_cast<int*>(n); },
                                &visits);
    EXPECT_EQ(visits, 0);
    physics_body_delete(nullptr);
    physics_release_world();
    EXPECT_EQ(physics_body_ref(nullptr), nullptr);
}

// The body outlives the world it was made in. Deleting it after a new world has started must free
// it without touching the new world's count, which stays 0 on both sides of the delete.
TEST(physics_lifecycle, body_kept_past_shutdown_can_still_be_deleted) {
    physics_init();
    object_ref ref;
    physics_body* body = player_body_new(translation({0, 0, 0}), &ref);
    ASSERT_NE(body, nullptr);
    physics_shutdown();
    physics_init();
    EXPECT_EQ(physics_object_count(), 0);
    physics_body_delete(body);
    EXPECT_EQ(physics_object_count(), 0);
    physics_shutdown();
}

using physics_world_test = physics_fixture;

// Room 0: a floor and four static meshes of which one gives a body; room 1:
// only blended faces; room 2: no mesh; room 3: a floor.
TEST_F(physics_world_test, built_world_has_a_body_per_room_and_colliding_static_mesh) {
    test_world tw(4);
    tw.set_mesh(0, {floor_face(0, 0, 1024, 1024, 0)});
    // The 2 is the face's transparency. A room whose faces are all blended like this one gets no
    // body.
    tw.set_mesh(1, {{floor_face(0, 0, 1024, 1024, 0).corners, 2}});
    tw.set_mesh(3, {floor_face(2048, 0, 3072, 1024, 0), wall_x_face(3072, 0, 1024, 0, 1024)});
    const std::vector<face> crate = {floor_face(0, 0, 100, 100, 100)};
    // Three corners on one line enclose no area, so this mesh yields no collision shape even for a
    // static mesh that collides.
    const std::vector<face> flat = {{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}};
    matrix4 at = translation({500, 500, 0});
    // Only the first placement gives a body. The second has collide 0, the third has no mesh, and
    // the fourth uses the flat mesh. With the floors of rooms 0 and 3 that makes the 3 bodies
    // expected below.
    tw.place_statics(0, {crate, flat}, {{1, 0, at}, {0, 0, at}, {1, -1, at}, {1, 1, at}});

    physics_build_world(tw.w);
    EXPECT_EQ(physics_object_count(), 3);
    physics_build_world(tw.w);
    EXPECT_EQ(physics_object_count(), 3) << "a second build replaces the first";
    spawn_ball({500, 500, 500}, {1, 0, 0}, &tw[0]);
    EXPECT_EQ(physics_object_count(), 4);
    physics_build_world(tw.w);
    EXPECT_EQ(physics_object_count(), 3) << "free bodies go with the old build";
    physics_release_world();
    EXPECT_EQ(physics_object_count(), 0);
    physics_release_world();
    EXPECT_EQ(physics_object_count(), 0);
}

// The matrix is translated first and rotated second, so the turn happens about the mesh's own
// origin and the wall stays near x = 2000.
TEST_F(physics_world_test, static_mesh_body_stands_at_its_transform) {
    test_world tw(1);
    matrix4 at = translation({2000, 0, 0});
    matrix_rotate_z(at, 90.0f);
    // A wall at local x = 300, which the quarter turn puts at world y = 300.
    tw.place_statics(0, {{wall_x_face(300, -200, 200, -200, 200)}}, {{1, 0, at}});
    physics_build_world(tw.w);
    ASSERT_EQ(physics_object_count(), 1);
    // The sphere's centre stops one radius before the wall, at y = 300 - 8 = 292 of 1000, a
    // fraction of 0.292. The tolerance of 2e-3 allows 2 units on this path.
    EXPECT_NEAR(sweep_sphere(8, {2000, 0, 0}, {2000, 1000, 0}), (300.0f - 8.0f) / 1000.0f, 2e-3f);
    // Without the rotation the wall would stand at x = 2300 and stop this sweep. Turned, it spans
    // x 1800 to 2200 at y = 300, well clear of a path along y = 0.
    EXPECT_EQ(sweep_sphere(8, {2000, 0, 0}, {3000, 0, 0}), 1.0f);
}

TEST_F(physics_world_test, transform_crosses_into_the_body_and_back) {
    auto mesh = make_mesh({floor_face(0, 0, 100, 100, 0)});
    matrix4 m = translation({10, -20, 30});
    matrix_rotate_z(m, 30.0f);
    matrix_rotate_x(m, 20.0f);
    physics_body* body = static_body_new(m, mesh_collision_shape(*mesh), nullptr);
    ASSERT_NE(body, nullptr);
    matrix4 back = physics_body_transform(body);
    // The rotation is compared within a tolerance, but the origin below must come back exactly.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(back.m[i], m.m[i], 1e-6f) << "element " << i;
    vector3 o = physics_body_origin(body);
    EXPECT_EQ(o.x, 10.0f);
    EXPECT_EQ(o.y, -20.0f);
    EXPECT_EQ(o.z, 30.0f);

    matrix4 moved = translation({-5, 6, 7});
    matrix_rotate_y(moved, 45.0f);
    physics_body_set_transform(body, moved);
    back = physics_body_transform(body);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(back.m[i], moved.m[i], 1e-6f) << "element " << i;
    // Setting the origin replaces only the translation, elements 12 to 14. The 45 degree turn set
    // just before must survive, which element 0 shows.
    physics_body_set_origin(body, {1, 2, 3});
    back = physics_body_transform(body);
    EXPECT_EQ(back.m[12], 1.0f);
    EXPECT_EQ(back.m[13], 2.0f);
    EXPECT_EQ(back.m[14], 3.0f);
    EXPECT_NEAR(back.m[0], moved.m[0], 1e-6f) << "the rotation stays";
    physics_body_delete(body);
}

// The matrix given is the player's position, while the body's origin is the capsule's centre,
// half_height further up in z. Code that turns a body origin back into a position has to subtract
// it again. The turn about z leaves the offset as it is.
TEST_F(physics_world_test, player_capsule_stands_its_half_height_above_the_position) {
    object_ref ref;
    matrix4 m = translation({100, 200, 300});
    matrix_rotate_z(m, 90.0f);
    physics_body* body = player_body_new(m, &ref);
    ASSERT_NE(body, nullptr);
    vector3 o = physics_body_origin(body);
    EXPECT_EQ(o.x, 100.0f);
    EXPECT_EQ(o.y, 200.0f);
    EXPECT_EQ(o.z, 300.0f + player_capsule_half_height);
    // The body hands back the very pointer it was given, so the ref has to live as long as the
    // body is in use.
    EXPECT_EQ(physics_body_ref(body), &ref);
    physics_body_set_velocity(body, {1, 2, 3});
    vector3 v = physics_body_velocity(body);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 2.0f);
    EXPECT_EQ(v.z, 3.0f);
    physics_body_delete(body);
}

TEST_F(physics_world_test, values_that_are_not_finite_leave_a_body_alone) {
    object_ref ref;
    physics_body* body = player_body_new(translation({0, 0, 0}), &ref);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One bad component drops the whole vector, not just that component: the z of 0 passed here is
    // finite, yet the origin's z must still be player_capsule_half_height at the end.
    physics_body_set_origin(body, {nan, 0, 0});
    physics_body_set_velocity(body, {0, std::numeric_limits<float>::infinity(), 0});
    matrix4 m = translation({0, 0, nan});
    physics_body_set_transform(body, m);
    vector3 o = physics_body_origin(body);
    EXPECT_EQ(o.x, 0.0f);
    EXPECT_EQ(o.z, player_capsule_half_height);
    EXPECT_EQ(physics_body_velocity(body).y, 0.0f);
    physics_body_delete(body);
}

// Keeps the origin by value, because the matrix is only a reference handed to the callback, and
// the ref as a pointer so that its identity can be compared.
struct visit_record {
    vector3 origin;
    const object_ref* ref;
};

// Four bodies exist but two are visited: the floor is static and the bone has been made kinematic.
// The bone shares player_ref, so a wrong visit would show up as a third record. The ball was added
// after the player and therefore comes first.
TEST_F(physics_world_test, moving_bodies_are_visited_last_added_first) {
    auto mesh = make_mesh({floor_face(0, 0, 100, 100, 0)});
    object_ref floor_ref, player_ref;
    physics_body* floor = static_body_new(translation({0, 0, 0}), mesh_collision_shape(*mesh), &floor_ref);
    physics_body* player = player_body_new(translation({10, 20, 30}), &player_ref);
    physics_body* ball = spawn_ball({-10, -20, -30}, {0, 0, 1}, nullptr);
    physics_body* bone = static_body_new(translation({5, 5, 5}), mesh_collision_shape(*mesh), &player_ref);
    physics_body_make_kinematic(bone);

    std::vector<visit_record> seen;
    physics_visit_moving_bodies(
        [](const matrix4& m, const object_ref* ref, void* out) {
            static_cast<std::vector<visit_record>*>(out)->push_back({{m.m[12], m.m[13], m.m[14]}, ref});
        },
        &seen);
    // Stops the test here on a wrong count, since the checks below index both records.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].ref, physics_body_ref(ball));
    EXPECT_EQ(seen[0].ref->kind, object_free_body);
    EXPECT_EQ(seen[0].origin.z, -30.0f);
    EXPECT_EQ(seen[1].ref, &player_ref);
    EXPECT_EQ(seen[1].origin.z, 30.0f + player_capsule_half_height);
    physics_body_delete(bone);
    physics_body_delete(player);
    physics_body_delete(floor);
}

// The room has no mesh, so the build adds no body and the counts are those of the balls alone.
// After the early delete, the release must find only the second ball; a stale entry for the first
// would free it twice.
TEST_F(physics_world_test, ball_deleted_early_takes_its_ref_and_is_not_released_again) {
    test_world tw(1);
    tw.set_box(0, {-1000, -1000, -1000}, {1000, 1000, 1000});
    physics_build_world(tw.w);
    physics_body* first = spawn_ball({0, 0, 0}, {1, 0, 0}, &tw[0]);
    physics_body* second = spawn_ball({0, 0, 500}, {1, 0, 0}, &tw[0]);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(physics_body_ref(first)->room, &tw[0]);
    EXPECT_EQ(physics_object_count(), 2);
    physics_body_delete(first);
    EXPECT_EQ(physics_object_count(), 1);
    physics_release_world();
    EXPECT_EQ(physics_object_count(), 0);
}

// max_balls keeps the newest balls: past it the oldest goes, ref and all;
// 0 (the default) and values below 1 keep every ball.
TEST_F(physics_world_test, max_balls_removes_the_oldest_ball_past_the_limit) {
    cvar_register_defaults();
    struct {
        const char* limit;
        int kept;
    } cases[] = {{"3", 3}, {"1", 1}, {"0", 5}, {"-2", 5}, {"0.5", 5}, {"3.9", 3}};
    // The limit is cut to a whole number before use: 3.9 keeps 3 balls, and 0.5 becomes 0 and so
    // keeps all 5.
    for (const auto& c : cases) {
        cvar_set_string("max_balls", c.limit);
        test_world tw(1);
        tw.set_box(0, {-1000, -1000, -1000}, {1000, 6000, 1000});
        physics_build_world(tw.w);
        // The y coordinate records the order of spawning. With a limit of 3, the balls at 0 and
        // 1000 go and the visit yields 4000, 3000, 2000. No step runs, so the balls are still
        // where they were spawned.
        for (int i = 0; i < 5; ++i) spawn_ball({0, 1000.0f * i, 0}, {1, 0, 0}, &tw[0]);
        EXPECT_EQ(physics_object_count(), c.kept) << "max_balls " << c.limit;
        std::vector<float> ys;
        physics_visit_moving_bodies(
            [](const matrix4& m, const object_ref* ref, void* out) {
                EXPECT_EQ(ref->kind, object_free_body);
                static_cast<std::vector<float>*>(out)->push_back(m.m[13]);
            },
            &ys);
        ASSERT_EQ(static_cast<int>(ys.size()), c.kept);
        for (int k = 0; k < c.kept; ++k) EXPECT_EQ(ys[k], 1000.0f * (4 - k)) << "max_balls " << c.limit << ": newest first";
        physics_release_world();
        EXPECT_EQ(physics_object_count(), 0);
    }
    // The console variables outlast the test, so they are cleared to keep the last limit from
    // reaching other tests.
    cvar_clear();
}

}  // namespace
