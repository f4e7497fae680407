#pragma once
// Placement matrices in OpenGL's own layout, handed to GL unchanged
// (glMultMatrixf(mat.m)).
//
// Sixteen floats, column-major: elements 0-3 are the local X axis, 4-7 the
// local Y axis, 8-11 the local Z axis, 12-14 the origin in the parent frame,
// 15 is 1; elements 3, 7 and 11 stay 0. A point p maps to M·p as a column.
// "Post-multiply" means M <- M·A, so A acts in M's local frame as GL's own
// translate and rotate do. Rotations take degrees. None of these allocate;
// every dst may be the same record as an input.
#include "math/vector.h"

struct matrix4 {
    float m[16];
};

void matrix_identity(matrix4& m);
void matrix_copy(matrix4& dst, const matrix4& src);

// Post-multiplications by a translation and by right-handed axis rotations.
void matrix_translate(matrix4& m, const vector3& v);
void matrix_rotate_x(matrix4& m, float degrees);
void matrix_rotate_y(matrix4& m, float degrees);
void matrix_rotate_z(matrix4& m, float degrees);

// Rotation part (and elements 3, 7, 11) <- Rz(angles.x)·Rx(angles.y)·Ry(angles.z);
// the translation and element 15 are kept. A zero angle is skipped exactly.
void matrix_set_angles(matrix4& m, const vector3& angles);

// dst <- a·b for affine matrices.
void matrix_multiply(matrix4& dst, const matrix4& a, const matrix4& b);
void matrix_transpose(matrix4& m);

// In-place inverse of a rotation plus translation.
void matrix_invert_rigid(matrix4& m);
// dst <- a⁻¹·b for a rigid a.
void matrix_relative(matrix4& dst, const matrix4& a, const matrix4& b);
// dst <- a·b⁻¹ for a rigid b.
void matrix_multiply_inverse(matrix4& dst, const matrix4& a, const matrix4& b);

// dst <- m·(p, 1).
void transform_point(vector3& dst, const matrix4& m, const vector3& p);
// dst <- rotation part of m times d (no translation).
void transform_direction(vector3& dst, const matrix4& m, const vector3& d);
// dst <- Rᵀ·(p - t) for a rigid m: undoes transform_point.
void inverse_transform_point(vector3& dst, const matrix4& m, const vector3& p);
// dst <- r·(p, 1) for a 3×4 row-major matrix r.
void transform_point_row_major(vector3& dst, const float r[12], const vector3& p);
