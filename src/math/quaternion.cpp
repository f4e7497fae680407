/*
 * Builds, combines and applies quaternions. Rotations are made from half angles because
 * q·v·conjugate(q) applies q twice, and in a product from quaternion_multiply the right-hand
 * factor acts on the vector first. Inverse and relative divide by a length with no zero test, so a
 * zero divisor quaternion gives NaNs.
 */
#include "math/quaternion.h"

#include <cmath>

namespace {

float length4(const quaternion& q) {
    return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
}

// Sine and cosine of half an angle, evaluated in double and rounded to float.
void half_sin_cos(float radians, float& s, float& c) {
    double half = static_cast<double>(radians) * 0.5;
    s = static_cast<float>(std::sin(half));
    c = static_cast<float>(std::cos(half));
}

}  // namespace

quaternion quaternion_multiply(const quaternion& a, const quaternion& b) {
    return {
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
        a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
        a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
    };
}

void quaternion_inverse(quaternion& dst, const quaternion& q) {
    float len = length4(q);
    dst = {-q.x / len, -q.y / len, -q.z / len, q.w / len};
}

void quaternion_relative(quaternion& dst, const quaternion& a, const quaternion& b) {
    float len = length4(b);
    // For a unit b this is the r that satisfies r·b = a.
    quaternion r = quaternion_multiply(a, {-b.x, -b.y, -b.z, b.w});
    dst = {r.x / len, r.y / len, r.z / len, r.w / len};
}

void quaternion_rotate_vector(quaternion& v, const vector3& axis, float radians) {
    float s, c;
    half_sin_cos(radians, s, c);
    quaternion q = {axis.x * s, axis.y * s, axis.z * s, c};
    quaternion p = {v.x, v.y, v.z, 0.0f};
    // A quarter turn about Z takes (1, 0, 0) to (0, 1, 0): s and c are both about 0.707, so y sums
    // to 0.5 + 0.5.
    quaternion r = quaternion_multiply(quaternion_multiply(q, p), {-q.x, -q.y, -q.z, q.w});
    float len = length4(q);
    v = {r.x / len, r.y / len, r.z / len, r.w / len};
}

void quaternion_from_angles(quaternion& dst, const vector3& radians) {
    float sx, cx, sy, cy, sz, cz;
    half_sin_cos(radians.x, sx, cx);
    half_sin_cos(radians.y, sy, cy);
    half_sin_cos(radians.z, sz, cz);
    // With the sine negated, a positive z turns the opposite way to quaternion_rotate_vector about
    // +Z.
    quaternion qz = {0.0f, 0.0f, -sz, cz};
    quaternion qx = {sx, 0.0f, 0.0f, cx};
    quaternion qy = {0.0f, sy, 0.0f, cy};
    dst = quaternion_multiply(quaternion_multiply(qz, qx), qy);
}
