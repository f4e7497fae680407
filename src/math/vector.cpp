/*
 * Rotates vectors about a single axis by the right-hand rule, the three rotations sharing
 * sin_cos_degrees for their coefficients.
 */
#include "math/vector.h"

void sin_cos_degrees(float degrees, float& s, float& c) {
    float radians = static_cast<float>(static_cast<double>(degrees) * 0.017453292519943295);
    s = static_cast<float>(std::sin(static_cast<double>(radians)));
    c = static_cast<float>(std::cos(static_cast<double>(radians)));
}

void vector_rotate_x(vector3& dst, const vector3& src, float degrees) {
    float s, c;
    sin_cos_degrees(degrees, s, c);
    vector3 v = src;
    dst = {v.x, c * v.y - s * v.z, s * v.y + c * v.z};
}

void vector_rotate_y(vector3& dst, const vector3& src, float degrees) {
    float s, c;
    sin_cos_degrees(degrees, s, c);
    vector3 v = src;
    // At 90 degrees (0, 0, 1) goes to about (1, 0, 0); c is then near -4e-8 rather than 0, because
    // the radians were rounded to float.
    dst = {c * v.x + s * v.z, v.y, c * v.z - s * v.x};
}

void vector_rotate_z(vector3& dst, const vector3& src, float degrees) {
    float s, c;
    sin_cos_degrees(degrees, s, c);
    vector3 v = src;
    dst = {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
}
