// The camera's sphere sweep: it stops at walls and at kinematic bodies and
// passes through the player's capsule and the free bodies.
#include <gtest/gtest.h>

#include <limits>

#include "physics_fixtures.h"

namespace {

using namespace physics_test;

using physics_sweep_test = physics_fixture;

constexpr float wall_x = 1024.0f;
constexpr float radius = 8.0f;

// A room with a floor and a wall across +x.
struct walled_room : test_world {
    // The box and mesh must be set before the world is built from them. The box runs on to x 4096,
    // so sweeps aimed past the wall still end inside the room.
    walled_room() : test_world(1) {
        set_box(0, {-4096, -4096, -1024}, {4096, 4096, 4096});
        set_mesh(0, {floor_face(-4096, -4096, 4096, 4096, 0), wall_x_face(wall_x, -4096, 4096, 0, 4096)});
        physics_build_world(w);
    }
};

TEST_F(physics_sweep_test, sweep_stops_at_a_wall_where_the_sphere_touches_it) {
    walled_room room;
    struct {
        vector3 from, to;
        // Share of the way the sphere's centre covers before its surface touches, 1 for a free
        // path. In the first case the centre stops at x 1016, so 2040 / 3072 = 0.664.
        float fraction;
    } cases[] = {
        {{-1024, 0, 300}, {2048, 0, 300}, (wall_x - radius + 1024) / 3072},
        {{0, 0, 300}, {4096, 0, 300}, (wall_x - radius) / 4096},
        {{0, 500, 1000}, {2048, 500, 1000}, (wall_x - radius) / 2048},
        {{0, 0, 300}, {0, 0, 100}, 1.0f},     // short of the floor
        {{0, 0, 300}, {0, 0, -300}, (300 - radius) / 600},
        {{0, 0, 300}, {900, 0, 300}, 1.0f},   // short of the wall
        {{0, 0, 300}, {0, 0, 300}, 1.0f},     // no way at all
    };
    for (const auto& c : cases)
        EXPECT_NEAR(sweep_sphere(radius, c.from, c.to), c.fraction, 1e-3f)
            << c.from.x << " " << c.from.y << " " << c.from.z << " -> " << c.to.x << " " << c.to.y << " " << c.to.z;
}

TEST_F(physics_sweep_test, sweep_passes_through_the_capsule_and_free_bodies) {
    walled_room room;
    object_ref player_ref{object_entity, nullptr, &room[0], nullptr};
    physics_body* capsule = player_body_new(translation({0, 0, 0}), &player_ref);
    // Both balls are centred on the sweep's line, one with a room and one without. If the ball at
    // -500 (radius 128) counted, the sweep would end at x -636, a fraction of about 0.126 instead
    // of 0.664.
    spawn_ball({500, 0, 300}, {0, 0, 1}, &room[0]);
    spawn_ball({-500, 0, 300}, {0, 0, 1}, nullptr);
    float expected = (wall_x - radius + 1024) / 3072;
    EXPECT_NEAR(sweep_sphere(radius, {-1024, 0, 300}, {2048, 0, 300}), expected, 1e-3f);
    physics_step(frame);
    EXPECT_NEAR(sweep_sphere(radius, {-1024, 0, 300}, {2048, 0, 300}), expected, 1e-3f);
    physics_body_delete(capsule);
}

TEST_F(physics_sweep_test, sweep_stops_at_a_kinematic_body_where_it_was_last_put) {
    walled_room room;
    auto mesh = make_mesh({wall_x_face(0, -200, 200, -200, 200)});
    object_ref entity_ref{object_entity, nullptr, &room[0], nullptr};
    physics_body* bone = static_body_new(translation({500, 0, 300}), mesh_collision_shape(*mesh), &entity_ref);
    physics_body_make_kinematic(bone);
    EXPECT_NEAR(sweep_sphere(radius, {0, 0, 300}, {2048, 0, 300}), (500 - radius) / 2048, 1e-3f);
    // Moving the body must show in the next sweep without a step between: 242 / 2048 instead of
    // 492 / 2048.
    physics_body_set_origin(bone, {250, 0, 300});
    EXPECT_NEAR(sweep_sphere(radius, {0, 0, 300}, {2048, 0, 300}), (250 - radius) / 2048, 1e-3f);
    physics_step(frame);
    EXPECT_NEAR(sweep_sphere(radius, {0, 0, 300}, {2048, 0, 300}), (250 - radius) / 2048, 1e-3f)
        << "the step reads it back from where it was put";
    // At z 3000 the face spans 2800 to 3200, so the sweep at z 300 passes beneath it and reaches
    // the wall. The repeat after the step checks that no older place comes back.
    matrix4 away = translation({250, 0, 3000});
    physics_body_set_transform(bone, away);
    EXPECT_NEAR(sweep_sphere(radius, {0, 0, 300}, {2048, 0, 300}), (wall_x - radius) / 2048, 1e-3f);
    physics_step(frame);
    EXPECT_NEAR(sweep_sphere(radius, {0, 0, 300}, {2048, 0, 300}), (wall_x - radius) / 2048, 1e-3f);
    physics_body_delete(bone);
}

// With good input this path ends at the wall, at 1016 / 2048, about 0.496, so exactly 1 shows the
// input was rejected. A radius of 0 counts as broken too; it does not turn the sweep into a ray
// test.
TEST_F(physics_sweep_test, sweep_with_broken_input_hits_nothing) {
    walled_room room;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(sweep_sphere(radius, {nan, 0, 300}, {2048, 0, 300}), 1.0f);
    EXPECT_EQ(sweep_sphere(radius, {0, 0, 300}, {inf, 0, 300}), 1.0f);
    EXPECT_EQ(sweep_sphere(nan, {0, 0, 300}, {2048, 0, 300}), 1.0f);
    EXPECT_EQ(sweep_sphere(-1, {0, 0, 300}, {2048, 0, 300}), 1.0f);
    EXPECT_EQ(sweep_sphere(0, {0, 0, 300}, {2048, 0, 300}), 1.0f);
}

}  // namespace
