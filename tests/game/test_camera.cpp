/*
 * Checks the camera's start values, its direction vectors, the near rectangle, movement and the
 * four side planes of its view. Angles give the view, up and left directions; the field of view,
 * the aspect and the near distance give the rectangle. camera_update_planes builds the planes from
 * these and the position, so the tests call it after everything else is set. Expected values are
 * worked out by hand or tested as geometric properties on arbitrary poses.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/camera.h"

namespace {

const float tol = 1e-6f;
const float half_pi = static_cast<float>(M_PI / 2);

// Drops the fourth component so that the vector3 functions can be used on the camera's directions.
vector3 xyz(const float v[4]) { return {v[0], v[1], v[2]}; }

::testing::AssertionResult dir_near(const float v[4], float x, float y, float z) {
    // A few float rounding steps near 1. The fourth component has to be 0 as well, as these are
    // directions and not points.
    const float t = 2e-6f;
    if (std::fabs(v[0] - x) <= t && std::fabs(v[1] - y) <= t && std::fabs(v[2] - z) <= t && std::fabs(v[3]) <= t)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << v[0] << ", " << v[1] << ", " << v[2] << ", " << v[3]
                                         << ") is not (" << x << ", " << y << ", " << z << ", 0)";
}

// A camera set up as start-up does, released when the test ends.
struct test_camera {
    // The destructor releases the camera also when a test returns early, and a test_camera
    // declared inside a loop gives each case a fresh one.
    camera c;
    test_camera() { camera_init(c); }
    ~test_camera() { camera_release(c); }
};

}  // namespace

TEST(camera_init, initial_values) {
    test_camera t;
    const camera& c = t.c;
    EXPECT_EQ(c.pos.x, 0.0f);
    // The start directions are not those of zero angles: after camera_set_angles with {0, 0, 0}
    // the view is -Y and up is +Z.
    EXPECT_TRUE(dir_near(c.view_dir, 0, 0, 1));
    EXPECT_TRUE(dir_near(c.up_dir, 0, 1, 0));
    EXPECT_TRUE(dir_near(c.left_dir, 1, 0, 0));
    EXPECT_EQ(c.near, 1.0f);
    EXPECT_EQ(c.far, 16384.0f);
    EXPECT_EQ(c.fov, 75.0f);
    EXPECT_EQ(c.aspect, 1.0f);
    // 2 · near · tan(fov / 2) = 2 · 1 · tan(37.5°) ≈ 1.534654; with an aspect of 1 the width is
    // the same.
    EXPECT_FLOAT_EQ(c.near_height, 1.5346540f);
    EXPECT_FLOAT_EQ(c.near_width, 1.5346540f);
    EXPECT_EQ(c.current_room, nullptr);
    EXPECT_EQ(c.frustum, nullptr);  // the renderer gives it one
}

TEST(camera_set_angles, directions_from_yaw_pitch_roll) {
    const float p = 0.3f, r = 0.7f;
    struct row {
        const char* what;
        vector3 angles;
        vector3 view, up, left;
    };
    // Angles are yaw, pitch and roll in radians. Yaw turns about +Z from -Y towards +X, positive
    // pitch looks down, and positive roll raises the left side. The last row fixes the order:
    // pitch first takes up from +Z to -Y, then yaw about the world's Z takes it to +X.
    const row rows[] = {
        {"level", {0, 0, 0}, {0, -1, 0}, {0, 0, 1}, {1, 0, 0}},
        {"yaw a quarter turn", {half_pi, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {"yaw half a turn", {static_cast<float>(M_PI), 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}},
        {"straight down", {0, half_pi, 0}, {0, 0, -1}, {0, -1, 0}, {1, 0, 0}},
        {"pitch", {0, p, 0}, {0, -std::cos(p), -std::sin(p)}, {0, -std::sin(p), std::cos(p)}, {1, 0, 0}},
        {"roll", {0, 0, r}, {0, -1, 0}, {-std::sin(r), 0, std::cos(r)}, {std::cos(r), 0, std::sin(r)}},
        {"down and turned", {half_pi, half_pi, 0}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const row& w : rows) {
        SCOPED_TRACE(w.what);
        test_camera t;
        camera_set_angles(t.c, w.angles);
        EXPECT_EQ(t.c.angles.x, w.angles.x);
        EXPECT_EQ(t.c.angles.y, w.angles.y);
        EXPECT_EQ(t.c.angles.z, w.angles.z);
        EXPECT_TRUE(dir_near(t.c.view_dir, w.view.x, w.view.y, w.view.z));
        EXPECT_TRUE(dir_near(t.c.up_dir, w.up.x, w.up.y, w.up.z));
        EXPECT_TRUE(dir_near(t.c.left_dir, w.left.x, w.left.y, w.left.z));
    }
}

TEST(camera_set_angles, keeps_an_orthonormal_left_handed_basis) {
    // Here 10 is a yaw of more than a full turn, and a pitch of 1.5 is just short of straight down
    // (about 1.571).
    const vector3 triples[] = {{0.4f, -1.1f, 2.9f}, {-3.0f, 0.2f, -0.8f}, {10.0f, 1.5f, 0.01f}};
    for (const vector3& a : triples) {
        test_camera t;
        camera_set_angles(t.c, a);
        vector3 v = xyz(t.c.view_dir), u = xyz(t.c.up_dir), l = xyz(t.c.left_dir);
        EXPECT_NEAR(vector_length(v), 1, tol);
        EXPECT_NEAR(vector_length(u), 1, tol);
        EXPECT_NEAR(vector_length(l), 1, tol);
        EXPECT_NEAR(vector_dot(v, u), 0, tol);
        EXPECT_NEAR(vector_dot(v, l), 0, tol);
        // Comparing with the cross product fixes the side that left points to, which lengths and
        // right angles alone would leave open. It also makes left perpendicular to up, so that
        // pair has no dot product check.
        vector3 cross = vector_cross(u, v);  // left = up × view
        EXPECT_NEAR(cross.x, l.x, 1e-5f);
        EXPECT_NEAR(cross.y, l.y, 1e-5f);
        EXPECT_NEAR(cross.z, l.z, 1e-5f);
    }
}

TEST(camera_set_fov, near_rectangle_from_fov_and_aspect) {
    test_camera t;
    // The angle is the vertical one: the height is the same as at aspect 1, and the width is
    // 1.534654 · 4/3 ≈ 2.046205.
    camera_set_fov(t.c, 75.0f, 4.0f / 3.0f);
    EXPECT_EQ(t.c.fov, 75.0f);
    EXPECT_FLOAT_EQ(t.c.aspect, 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(t.c.near_height, 1.5346540f);
    EXPECT_NEAR(t.c.near_width, 2.046205f, 1e-6f);

    // Near is a plain field, so the rectangle follows it only at the next camera_set_fov. At 90
    // degrees tan(45°) is 1: the height is 2 · 10 = 20 and the width twice that.
    t.c.near = 10.0f;
    camera_set_fov(t.c, 90.0f, 2.0f);
    EXPECT_NEAR(t.c.near_height, 20.0f, 1e-5f);
    EXPECT_NEAR(t.c.near_width, 40.0f, 1e-5f);
}

// The steps add up on one camera, each along a single axis at zero angles: right is -X, forward -Y
// and up +Z. A negative distance moves the opposite way, so the last step takes x from 5 to 6.
TEST(camera_move, along_the_three_directions) {
    test_camera t;
    camera_set_angles(t.c, {0, 0, 0});
    t.c.pos = {10, 20, 30};
    camera_move_right(t.c, 5);
    EXPECT_NEAR(t.c.pos.x, 5, tol);  // right is -X at yaw 0
    camera_move_forward(t.c, 2);
    EXPECT_NEAR(t.c.pos.y, 18, tol);
    camera_move_up(t.c, -4);
    EXPECT_NEAR(t.c.pos.z, 26, tol);
    camera_move_right(t.c, -1);
    EXPECT_NEAR(t.c.pos.x, 6, tol);
}

namespace {

struct plane_case {
    vector3 pos, angles;
    float fov, aspect;
};

// The first pose is the plain one at the origin; the others mix large coordinates, all three
// rotations, and aspects above and below 1.
const plane_case plane_cases[] = {
    {{0, 0, 0}, {0, 0, 0}, 75, 1},
    {{300, 850, 150}, {0.6f, -0.4f, 0.1f}, 75, 4.0f / 3.0f},
    {{-2048, 512, 9000}, {3.1f, 1.2f, -0.5f}, 100, 16.0f / 9.0f},
    {{5, 5, 5}, {-1.0f, 0.0f, 2.0f}, 30, 0.5f},
};

}  // namespace

TEST(camera_update_planes, planes_pass_through_the_eye_and_face_inwards) {
    for (const plane_case& k : plane_cases) {
        test_camera t;
        camera& c = t.c;
        // Near has to be set before camera_set_fov, which derives from it the width and height
        // used further down.
        c.near = 10.0f;
        camera_set_fov(c, k.fov, k.aspect);
        camera_set_angles(c, k.angles);
        c.pos = k.pos;
        // Must follow the changes of position, angles and field of view, since it works from their
        // current values.
        camera_update_planes(c);

        vector3 view = xyz(c.view_dir), up = xyz(c.up_dir), left = xyz(c.left_dir);
        vector3 ahead = c.pos + view;
        vector3 behind = c.pos - view;
        bool behind_outside = false;
        // Float rounding grows with the distance from the origin, so the tolerance does too: 1e-5
        // for an eye at the origin after the factor 10 below, but about 0.09 for the third pose,
        // some 9244 units out.
        const float pos_tol = 1e-6f * (1 + vector_length(c.pos));
        for (int i = 0; i < 4; ++i) {
            const plane& q = c.clip_planes[i];
            EXPECT_NEAR(vector_length(q.normal), 1, 1e-5f) << "plane " << i;
            EXPECT_NEAR(plane_distance(q, c.pos), 0, 10 * pos_tol) << "plane " << i;
            EXPECT_GT(plane_distance(q, ahead), 0.0f) << "plane " << i;
            // The planes meet at the eye, so a point behind it must fall outside at least one of
            // them, or the view would open backwards too.
            if (plane_distance(q, behind) < 0.0f)
                behind_outside = true;
        }
        EXPECT_TRUE(behind_outside);

        // The near rectangle's edges: right, left, bottom, top.
        vector3 centre = c.pos + view * c.near;
        float w = c.near_width / 2, h = c.near_height / 2;
        // These arrays follow the order of clip_planes, so index i pairs a plane with its own edge
        // and the direction leading out of the view.
        const vector3 edge_mid[4] = {centre - left * w, centre + left * w, centre - up * h, centre + up * h};
        const vector3 outward[4] = {-left, left, -up, up};
        for (int i = 0; i < 4; ++i) {
            const plane& q = c.clip_planes[i];
            // Passing through the eye as well as this edge fixes the plane's slope. The steps of
            // 0.1 to either side then show that its normal points inwards.
            EXPECT_NEAR(plane_distance(q, edge_mid[i]), 0, 1e-3f) << "plane " << i;
            EXPECT_LT(plane_distance(q, edge_mid[i] + outward[i] * 0.1f), 0.0f) << "plane " << i;
            EXPECT_GT(plane_distance(q, edge_mid[i] - outward[i] * 0.1f), 0.0f) << "plane " << i;
        }
    }
}

TEST(camera_update_planes, level_view_along_minus_y) {
    test_camera t;
    camera& c = t.c;
    camera_set_fov(c, 90.0f, 1.0f);  // 45 degrees to each side
    camera_set_angles(c, {0, 0, 0});
    camera_update_planes(c);
    // sin 45° = cos 45°. The ray along the right edge is (-1, -1, 0), and its dot product with the
    // right plane's normal (k, -k, 0) is -k + k = 0, so it lies in the plane.
    const float k = static_cast<float>(M_SQRT1_2);
    // Right edge plane: inside towards +X (left), leaning with the view.
    const vector3 expected[4] = {{k, -k, 0}, {-k, -k, 0}, {0, -k, k}, {0, -k, -k}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(c.clip_planes[i].normal.x, expected[i].x, 1e-6f) << "plane " << i;
        EXPECT_NEAR(c.clip_planes[i].normal.y, expected[i].y, 1e-6f) << "plane " << i;
        EXPECT_NEAR(c.clip_planes[i].normal.z, expected[i].z, 1e-6f) << "plane " << i;
        // The eye is still at the origin and the planes pass through it, so there is no offset.
        EXPECT_EQ(c.clip_planes[i].d, 0.0f) << "plane " << i;
    }
}
