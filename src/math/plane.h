#pragma once
// A plane as four floats: unit normal and distance. A point p lies on it when
// normal·p + d = 0 and in front of it (the positive side) when that is > 0.
#include "math/vector.h"

struct plane {
    vector3 normal;
    float d;
};

// Signed distance normal·p + d.
inline float plane_distance(const plane& q, const vector3& p) { return vector_dot(q.normal, p) + q.d; }

// The plane with the given normal through point p.
inline plane plane_through(const vector3& normal, const vector3& p) { return {normal, -vector_dot(normal, p)}; }

// Both sides swapped: all four numbers negated.
inline plane plane_negate(const plane& q) { return {-q.normal, -q.d}; }
