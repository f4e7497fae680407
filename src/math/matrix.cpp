/*
 * Builds, combines, inverts and applies affine placement matrices stored by columns, so element
 * (row, col) is at col * 4 + row. The translate and rotate functions edit a matrix in place and
 * build on what it already holds, while the multiply family computes a full result from copies of
 * its inputs. The inverse functions replace a real inversion by a transpose, which is right only
 * when the three axes are perpendicular and of unit length. With a uniform scale of 2,
 * transforming a point and undoing it this way would return four times the point.
 */
#include "math/matrix.h"

#include <cstring>

void matrix_identity(matrix4& m) {
    static const matrix4 identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    m = identity;
}

void matrix_copy(matrix4& dst, const matrix4& src) {
    // memmove rather than memcpy, so copying a matrix onto itself is well defined.
    std::memmove(dst.m, src.m, sizeof dst.m);
}

void matrix_translate(matrix4& m, const vector3& v) {
    // The offset is measured along the matrix's own axes. If its X axis points along the parent's
    // Y, translating by (5, 0, 0) adds (0, 5, 0) to the origin.
    for (int i = 0; i < 3; ++i)
        m.m[12 + i] += m.m[i] * v.x + m.m[4 + i] * v.y + m.m[8 + i] * v.z;
}

namespace {

// Columns a and b <- (c·a + s·b, c·b - s·a) over the first three rows: a
// right-handed rotation in the plane of the two local axes.
void rotate_columns(matrix4& m, int a, int b, float degrees) {
    float s, c;
    sin_cos_degrees(degrees, s, c);
    for (int i = 0; i < 3; ++i) {
        // Both old values are saved first, since each new column mixes both. On an identity with a
        // = 0, b = 1 and 90 degrees, column 0 becomes (0, 1, 0) and column 1 becomes (-1, 0, 0).
        float ca = m.m[a * 4 + i];
        float cb = m.m[b * 4 + i];
        m.m[a * 4 + i] = c * ca + s * cb;
        m.m[b * 4 + i] = c * cb - s * ca;
    }
}

}  // namespace

// The axis pairs go round in a cycle: (1, 2), (2, 0), (0, 1). Swapping the two numbers of a pair
// would reverse the direction of the turn.
void matrix_rotate_x(matrix4& m, float degrees) { rotate_columns(m, 1, 2, degrees); }
void matrix_rotate_y(matrix4& m, float degrees) { rotate_columns(m, 2, 0, degrees); }
void matrix_rotate_z(matrix4& m, float degrees) { rotate_columns(m, 0, 1, degrees); }

void matrix_set_angles(matrix4& m, const vector3& angles) {
    // These defaults make the rotation below an exact identity when angles.x is zero, without
    // rounding from sine and cosine.
    float s = 0.0f, c = 1.0f;
    if (angles.x != 0.0f)
        sin_cos_degrees(angles.x, s, c);
    m.m[0] = c;
    m.m[1] = s;
    m.m[2] = 0.0f;
    m.m[3] = 0.0f;
    m.m[4] = -s;
    m.m[5] = c;
    m.m[6] = 0.0f;
    m.m[7] = 0.0f;
    m.m[8] = 0.0f;
    m.m[9] = 0.0f;
    m.m[10] = 1.0f;
    m.m[11] = 0.0f;
    // The two further turns multiply onto the columns just written, so they must follow them, in
    // this order. Note the mapping: angles.x turns about Z, angles.y about X and angles.z about Y.
    if (angles.y != 0.0f)
        matrix_rotate_x(m, angles.y);
    if (angles.z != 0.0f)
        matrix_rotate_y(m, angles.z);
}

void matrix_multiply(matrix4& dst, const matrix4& a, const matrix4& b) {
    // Working from copies lets dst be a or b; otherwise the first columns written would spoil the
    // later ones.
    const matrix4 ra = a, rb = b;
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            dst.m[col * 4 + row] = ra.m[row] * rb.m[col * 4] + ra.m[4 + row] * rb.m[col * 4 + 1] +
                                   ra.m[8 + row] * rb.m[col * 4 + 2];
    // The origin of b is rotated by a and then shifted by a's origin. With no rotation, origins at
    // x = 10 and x = 5 combine to 15.
    for (int row = 0; row < 3; ++row)
        dst.m[12 + row] = ra.m[row] * rb.m[12] + ra.m[4 + row] * rb.m[13] + ra.m[8 + row] * rb.m[14] +
                          ra.m[12 + row];
    dst.m[3] = dst.m[7] = dst.m[11] = 0.0f;
    dst.m[15] = 1.0f;
}

void matrix_transpose(matrix4& m) {
    // Starting at row + 1 swaps each pair once; a full loop would swap everything back. All four
    // rows take part, so a translation ends up in elements 3, 7 and 11.
    for (int row = 0; row < 4; ++row)
        for (int col = row + 1; col < 4; ++col) {
            float t = m.m[col * 4 + row];
            m.m[col * 4 + row] = m.m[row * 4 + col];
            m.m[row * 4 + col] = t;
        }
}

void matrix_invert_rigid(matrix4& m) {
    // The new origin is computed before the axes are transposed, because the loop needs them still
    // as columns. With a quarter turn about Z and origin (3, 0, 0), the result is (0, 3, 0).
    vector3 t = {m.m[12], m.m[13], m.m[14]};
    for (int i = 0; i < 3; ++i)
        m.m[12 + i] = -(m.m[i * 4] * t.x + m.m[i * 4 + 1] * t.y + m.m[i * 4 + 2] * t.z);
    // Stays within the upper 3×3 block, so the origin just computed is not disturbed.
    for (int row = 0; row < 3; ++row)
        for (int col = row + 1; col < 3; ++col) {
            float v = m.m[col * 4 + row];
            m.m[col * 4 + row] = m.m[row * 4 + col];
            m.m[row * 4 + col] = v;
        }
}

void matrix_relative(matrix4& dst, const matrix4& a, const matrix4& b) {
    const matrix4 ra = a, rb = b;
    // Row i of aᵀ is column i of a.
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            dst.m[col * 4 + row] = ra.m[row * 4] * rb.m[col * 4] + ra.m[row * 4 + 1] * rb.m[col * 4 + 1] +
                                   ra.m[row * 4 + 2] * rb.m[col * 4 + 2];
    // The origins are subtracted in the parent frame, then the difference is expressed along a's
    // axes. Without rotation, a at x = 10 and b at x = 15 give 5.
    vector3 d = {rb.m[12] - ra.m[12], rb.m[13] - ra.m[13], rb.m[14] - ra.m[14]};
    for (int row = 0; row < 3; ++row)
        dst.m[12 + row] = ra.m[row * 4] * d.x + ra.m[row * 4 + 1] * d.y + ra.m[row * 4 + 2] * d.z;
    dst.m[3] = dst.m[7] = dst.m[11] = 0.0f;
    dst.m[15] = 1.0f;
}

void matrix_multiply_inverse(matrix4& dst, const matrix4& a, const matrix4& b) {
    const matrix4 ra = a, rb = b;
    // Element (row, col) of a·bᵀ is row `row` of a dotted with row `col` of b.
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            dst.m[col * 4 + row] = ra.m[row] * rb.m[col] + ra.m[4 + row] * rb.m[4 + col] +
                                   ra.m[8 + row] * rb.m[8 + col];
    // Uses the rotation already written to dst, so it has to follow the loop above. It places dst
    // so that b's origin maps to a's origin.
    for (int row = 0; row < 3; ++row)
        dst.m[12 + row] = ra.m[12 + row] - (dst.m[row] * rb.m[12] + dst.m[4 + row] * rb.m[13] +
                                            dst.m[8 + row] * rb.m[14]);
    dst.m[3] = dst.m[7] = dst.m[11] = 0.0f;
    dst.m[15] = 1.0f;
}

void transform_point(vector3& dst, const matrix4& m, const vector3& p) {
    // The copy lets dst and p be the same vector; without it, y and z would be computed from the
    // new x.
    vector3 v = p;
    dst.x = m.m[0] * v.x + m.m[4] * v.y + m.m[8] * v.z + m.m[12];
    dst.y = m.m[1] * v.x + m.m[5] * v.y + m.m[9] * v.z + m.m[13];
    dst.z = m.m[2] * v.x + m.m[6] * v.y + m.m[10] * v.z + m.m[14];
}

void transform_direction(vector3& dst, const matrix4& m, const vector3& d) {
    vector3 v = d;
    dst.x = m.m[0] * v.x + m.m[4] * v.y + m.m[8] * v.z;
    dst.y = m.m[1] * v.x + m.m[5] * v.y + m.m[9] * v.z;
    dst.z = m.m[2] * v.x + m.m[6] * v.y + m.m[10] * v.z;
}

void inverse_transform_point(vector3& dst, const matrix4& m, const vector3& p) {
    // The translation is removed before the rotation, the reverse of the order in transform_point.
    // Each line below is then a dot product with one local axis.
    vector3 d = {p.x - m.m[12], p.y - m.m[13], p.z - m.m[14]};
    dst.x = m.m[0] * d.x + m.m[1] * d.y + m.m[2] * d.z;
    dst.y = m.m[4] * d.x + m.m[5] * d.y + m.m[6] * d.z;
    dst.z = m.m[8] * d.x + m.m[9] * d.y + m.m[10] * d.z;
}

void transform_point_row_major(vector3& dst, const float r[12], const vector3& p) {
    vector3 v = p;
    // Here each group of four is a row, so the translation sits at indices 3, 7 and 11 instead of
    // 12 to 14.
    dst.x = r[0] * v.x + r[1] * v.y + r[2] * v.z + r[3];
    dst.y = r[4] * v.x + r[5] * v.y + r[6] * v.z + r[7];
    dst.z = r[8] * v.x + r[9] * v.y + r[10] * v.z + r[11];
}
