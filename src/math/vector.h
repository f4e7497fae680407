#pragma once
// Three-float vectors: points, directions and angle triples.
//
// The world frame is right-handed with Z up. Angle triples hold degrees
// (heading about Z, then pitch about the new X, then roll about the new Y),
// except the camera's own triple, which holds radians.
#include <cmath>

struct vector3 {
    float x, y, z;
};

inline vector3 operator+(const vector3& a, const vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline vector3 operator-(const vector3& a, const vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline vector3 operator-(const vector3& a) { return {-a.x, -a.y, -a.z}; }
inline vector3 operator*(const vector3& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline vector3 operator*(float k, const vector3& a) { return {a.x * k, a.y * k, a.z * k}; }
inline vector3& operator+=(vector3& a, const vector3& b) { a = a + b; return a; }
inline vector3& operator-=(vector3& a, const vector3& b) { a = a - b; return a; }

inline float vector_dot(const vector3& a, const vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline vector3 vector_cross(const vector3& a, const vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline float vector_length(const vector3& a) { return std::sqrt(vector_dot(a, a)); }

// A zero vector stays zero rather than turning into NaNs.
inline vector3 vector_normalize(const vector3& a) {
    float len = vector_length(a);
    return len > 0.0f ? a * (1.0f / len) : a;
}

// Sine and cosine of an angle in degrees: the radian value is rounded to
// float first, then both are evaluated in double and rounded to float.
void sin_cos_degrees(float degrees, float& s, float& c);

// Rotations of src by an angle in degrees about one world axis; dst may be src.
void vector_rotate_x(vector3& dst, const vector3& src, float degrees);
void vector_rotate_y(vector3& dst, const vector3& src, float degrees);
void vector_rotate_z(vector3& dst, const vector3& src, float degrees);
