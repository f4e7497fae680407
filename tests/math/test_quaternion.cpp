/*
 * Checks the quaternion functions against fixed values, with x, y, z as the vector part and w as
 * the scalar. Results are compared component by component within a tolerance, so q and -q count as
 * different although they stand for the same rotation. The product order fixed by the multiply
 * test matters to the inverse and relative tests, which multiply their results back together.
 * Rotation about an axis and building from angles run over tables of rows.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry_fixture.h"
#include "math/quaternion.h"

namespace {

void expect_quat_near(const quaternion& q, float x, float y, float z, float w, float tol = 1e-5f) {
    EXPECT_NEAR(q.x, x, tol);
    EXPECT_NEAR(q.y, y, tol);
    EXPECT_NEAR(q.z, z, tol);
    EXPECT_NEAR(q.w, w, tol);
}

const float half_pi = static_cast<float>(M_PI / 2);
const float r2 = static_cast<float>(M_SQRT1_2);

}  // namespace

TEST(quaternion_multiply, hamilton_units) {
    expect_quat_near(quaternion_multiply({1, 0, 0, 0}, {0, 1, 0, 0}), 0, 0, 1, 0);   // i·j = k
    expect_quat_near(quaternion_multiply({0, 1, 0, 0}, {1, 0, 0, 0}), 0, 0, -1, 0);  // j·i = -k
    expect_quat_near(quaternion_multiply({1, 0, 0, 0}, {1, 0, 0, 0}), 0, 0, 0, -1);  // i·i = -1
}

TEST(quaternion_inverse, divides_by_length_not_squared_length) {
    quaternion q;
    quaternion_inverse(q, {0, 0, 0, 2});
    expect_quat_near(q, 0, 0, 0, 1);  // the true inverse would be 0.5

    quaternion_inverse(q, {1, 1, 1, 1});
    expect_quat_near(q, -0.5f, -0.5f, -0.5f, 0.5f);

    // For a unit quaternion it is the inverse.
    const quaternion u = {0.5f, -0.5f, 0.5f, 0.5f};
    quaternion_inverse(q, u);
    expect_quat_near(quaternion_multiply(u, q), 0, 0, 0, 1);
}

// Multiplying rel onto b from the left must give a back, so rel is a times the inverse of b, in
// that order.
TEST(quaternion_relative, undoes_the_second_rotation) {
    const quaternion a = {0.5f, -0.5f, -0.5f, 0.5f};
    const quaternion b = {0, r2, 0, r2};
    quaternion rel;
    quaternion_relative(rel, a, b);
    expect_quat_near(quaternion_multiply(rel, b), a.x, a.y, a.z, a.w);

    quaternion_relative(rel, a, a);
    expect_quat_near(rel, 0, 0, 0, 1);

    // Scaling b changes nothing: the length divides out.
    quaternion scaled;
    quaternion_relative(scaled, a, {0, 2 * r2, 0, 2 * r2});
    quaternion_relative(rel, a, b);
    expect_quat_near(scaled, rel.x, rel.y, rel.z, rel.w);
}

TEST(quaternion_rotate_vector, right_handed_about_the_axis) {
    struct row {
        vector3 v, axis;
        float radians;
        vector3 out;
    };
    const row rows[] = {
        {{1, 0, 0}, {0, 0, 1}, half_pi, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, half_pi, {0, 0, 1}},
        {{0, 0, 1}, {0, 1, 0}, half_pi, {1, 0, 0}},
        {{1, 2, 3}, {0, 0, 1}, static_cast<float>(M_PI), {-1, -2, 3}},
        {{1, 2, 3}, {1, 0, 0}, 0.0f, {1, 2, 3}},
    };
    for (const row& r : rows) {
        // The vector travels as a quaternion with w = 0 and is rotated in place, so w must come
        // back as 0 too.
        quaternion q = {r.v.x, r.v.y, r.v.z, 0};
        quaternion_rotate_vector(q, r.axis, r.radians);
        expect_quat_near(q, r.out.x, r.out.y, r.out.z, 0);
    }
}

TEST(quaternion_from_angles, products_of_half_angle_quaternions) {
    struct row {
        vector3 radians;
        quaternion out;
    };
    // The last row fixes the order of the factors: the z quaternion (0, 0, -r2, r2) times the x
    // quaternion (r2, 0, 0, r2) has y = -0.5, while the opposite order would give +0.5.
    const row rows[] = {
        {{0, 0, 0}, {0, 0, 0, 1}},
        {{half_pi, 0, 0}, {r2, 0, 0, r2}},
        {{0, half_pi, 0}, {0, r2, 0, r2}},
        {{0, 0, half_pi}, {0, 0, -r2, r2}},  // z turns the other way
        {{half_pi, 0, half_pi}, {0.5f, -0.5f, -0.5f, 0.5f}},
    };
    for (const row& r : rows) {
        quaternion q;
        quaternion_from_angles(q, r.radians);
        expect_quat_near(q, r.out.x, r.out.y, r.out.z, r.out.w);
    }
}
