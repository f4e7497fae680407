#pragma once
// Quaternions with the scalar part last. Unlike the rest of the math code,
// these operations take radians. Every dst may be the same record as an input.
#include "math/vector.h"

struct quaternion {
    float x, y, z, w;
};

// Hamilton product a·b.
quaternion quaternion_multiply(const quaternion& a, const quaternion& b);

// (-x, -y, -z, w) divided by the four-component length (not its square), so
// this is the true inverse only for unit quaternions.
void quaternion_inverse(quaternion& dst, const quaternion& q);

// a·conjugate(b) / |b|.
void quaternion_relative(quaternion& dst, const quaternion& a, const quaternion& b);

// Rotates the vector (v.x, v.y, v.z) about a unit axis by the given angle:
// v <- q·v·conjugate(q) / |q|; v.w gets the scalar part (0 up to rounding).
void quaternion_rotate_vector(quaternion& v, const vector3& axis, float radians);

// qz·qx·qy with qz = (0, 0, -sin(z/2), cos(z/2)), qx = (sin(x/2), 0, 0, cos(x/2)),
// qy = (0, sin(y/2), 0, cos(y/2)).
void quaternion_from_angles(quaternion& dst, const vector3& radians);
