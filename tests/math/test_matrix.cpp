/*
 * Pins down the conventions of the matrix and vector code: column-major storage, translation in
 * elements 12 to 14, positive angles turning X to Y, Y to Z and Z to X, and a·b applying b first.
 * Rotations are compared with columns worked by hand, and products also with axis_rotation and
 * plain_product, which are computed here without the tested functions, so one error cannot hide on
 * both sides. Later tests build on that, using multiplication to judge inverses and matrix
 * rotations to judge vector rotations.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry_fixture.h"
#include "math/matrix.h"
#include "math/vector.h"

namespace {

vector3 column(const matrix4& m, int c) { return {m.m[c * 4], m.m[c * 4 + 1], m.m[c * 4 + 2]}; }

// Elements 0, 5, 10 and 15 form the diagonal, the indices divisible by 5.
void expect_identity(const matrix4& m, float tol) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.m[i], (i % 5 == 0) ? 1.0f : 0.0f, tol) << "element " << i;
}

void expect_matrix_near(const matrix4& a, const matrix4& b, float tol) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

const float tol = 1e-5f;

}  // namespace

TEST(matrix_set_angles, zero_angles_write_exact_identity_and_keep_translation) {
    matrix4 m;
    // Distinct fill values show which elements were written: 0 to 11 must be replaced, 12 to 15
    // must survive.
    for (int i = 0; i < 16; ++i)
        m.m[i] = 100.0f + i;
    matrix_set_angles(m, {0, 0, 0});
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(m.m[i], (i % 5 == 0) ? 1.0f : 0.0f) << "element " << i;
    EXPECT_EQ(m.m[12], 112.0f);
    EXPECT_EQ(m.m[13], 113.0f);
    EXPECT_EQ(m.m[14], 114.0f);
    EXPECT_EQ(m.m[15], 115.0f);
}

// Columns of Rz(x)·Rx(y)·Ry(z), worked out by hand for right angles.
TEST(matrix_set_angles, applies_z_then_x_then_y) {
    // angles.x turns about Z, angles.y about X and angles.z about Y, not about the axes of the
    // same name.
    struct row {
        vector3 angles;
        vector3 col0, col1, col2;
    };
    // For {90, 90, 0} the X turn acts first on a vector: Z goes to -Y, which the Z turn sends to
    // +X, so col2 is (1, 0, 0). The reverse order would give (0, -1, 0).
    const row rows[] = {
        {{90, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
        {{0, 90, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{0, 0, 90}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {{90, 90, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{90, 0, 90}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        {{0, 90, 90}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{180, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.angles.x << " " << r.angles.y << " " << r.angles.z);
        matrix4 m;
        matrix_identity(m);
        matrix_set_angles(m, r.angles);
        EXPECT_VEC_NEAR(column(m, 0), r.col0.x, r.col0.y, r.col0.z, tol);
        EXPECT_VEC_NEAR(column(m, 1), r.col1.x, r.col1.y, r.col1.z, tol);
        EXPECT_VEC_NEAR(column(m, 2), r.col2.x, r.col2.y, r.col2.z, tol);
        EXPECT_EQ(m.m[3], 0.0f);
        EXPECT_EQ(m.m[7], 0.0f);
        EXPECT_EQ(m.m[11], 0.0f);
    }
}

TEST(matrix_set_angles, equals_the_three_post_multiplied_rotations) {
    // No angle is a multiple of 90, so no sine or cosine is 0 or ±1 and a wrong sign or order
    // shows.
    const vector3 angles = {33, -71, 152};
    matrix4 a, b;
    matrix_identity(a);
    matrix_set_angles(a, angles);
    matrix_identity(b);
    matrix_rotate_z(b, angles.x);
    matrix_rotate_x(b, angles.y);
    matrix_rotate_y(b, angles.z);
    expect_matrix_near(a, b, tol);
}

TEST(matrix_rotate, right_angle_on_identity) {
    struct row {
        void (*rotate)(matrix4&, float);
        vector3 col0, col1, col2;
    };
    const row rows[] = {
        {matrix_rotate_x, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {matrix_rotate_y, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {matrix_rotate_z, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
    };
    for (const row& r : rows) {
        matrix4 m;
        matrix_identity(m);
        m.m[12] = 5;  // rotations leave the translation alone
        r.rotate(m, 90.0f);
        EXPECT_VEC_NEAR(column(m, 0), r.col0.x, r.col0.y, r.col0.z, tol);
        EXPECT_VEC_NEAR(column(m, 1), r.col1.x, r.col1.y, r.col1.z, tol);
        EXPECT_VEC_NEAR(column(m, 2), r.col2.x, r.col2.y, r.col2.z, tol);
        EXPECT_EQ(m.m[12], 5.0f);
        EXPECT_EQ(m.m[15], 1.0f);
    }
}

TEST(matrix_translate, moves_along_the_local_axes) {
    matrix4 m;
    matrix_identity(m);
    matrix_translate(m, {1, 2, 3});
    matrix_rotate_z(m, 90.0f);
    // The step goes through the current axes: the origin (1, 2, 3) gains (0, 10, 0). Along the
    // world axes it would end at (11, 2, 3) instead.
    matrix_translate(m, {10, 0, 0});  // local X is now world +Y
    EXPECT_VEC_NEAR(column(m, 3), 1, 12, 3, tol);
}

TEST(matrix_multiply, composes_affine_matrices) {
    matrix4 a = placement({90, 0, 0}, {1, 2, 3});
    matrix4 b = placement({0, 0, 0}, {4, 0, 0});
    matrix4 d;
    matrix_multiply(d, a, b);
    // b moves by (4, 0, 0), a turns that to (0, 4, 0) and adds its origin (1, 2, 3). The other
    // order would give (5, 2, 3).
    EXPECT_VEC_NEAR(column(d, 3), 1, 6, 3, tol);
    EXPECT_VEC_NEAR(column(d, 0), 0, 1, 0, tol);
    EXPECT_EQ(d.m[3], 0.0f);
    EXPECT_EQ(d.m[15], 1.0f);

    // Applying the product equals applying b, then a.
    vector3 p = {0.5f, -2, 7}, via_b, expected, got;
    // The point becomes (4.5, -2, 7) through b and (3, 6.5, 10) through a.
    transform_point(via_b, b, p);
    transform_point(expected, a, via_b);
    transform_point(got, d, p);
    EXPECT_VEC_NEAR(got, expected.x, expected.y, expected.z, tol);
}

// A rotation about one axis followed by nothing else, with the origin at t,
// written out from cos and sin rather than through the engine's rotations.
matrix4 axis_rotation(char axis, float degrees, const vector3& t) {
    // The angle is converted in double; even so the cosine of 90 degrees comes out tiny rather
    // than 0, so comparisons need a tolerance.
    const double r = degrees * M_PI / 180.0;
    const float c = static_cast<float>(std::cos(r)), s = static_cast<float>(std::sin(r));
    // Column-major: each line below is one column.
    const float x[16] = {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, t.x, t.y, t.z, 1};
    const float y[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, t.x, t.y, t.z, 1};
    const float z[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, t.x, t.y, t.z, 1};
    // Any axis letter other than x or y selects the Z rotation.
    const float* src = axis == 'x' ? x : axis == 'y' ? y : z;
    matrix4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = src[i];
    return m;
}

// The textbook product of two column-major 4x4 matrices.
matrix4 plain_product(const matrix4& a, const matrix4& b) {
    matrix4 d;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            // Summed in double and rounded once at the end, so the reference carries less rounding
            // than a product summed in float.
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += double(a.m[k * 4 + row]) * b.m[col * 4 + k];
            d.m[col * 4 + row] = static_cast<float>(sum);
        }
    return d;
}

// a·b applies b first: with right angles the products are worked by hand,
// and each pair is also taken the other way round, which differs.
TEST(matrix_multiply, rotated_operands_give_hand_worked_products) {
    struct row {
        const char* name;
        matrix4 a, b;
        vector3 col0, col1, col2, origin;
    };
    // The names list the operands left to right, though a vector meets b first. In the first row a
    // turns b's origin (4, 5, 6) to (-5, 4, 6) and adds (1, 2, 3), giving (-4, 6, 9).
    const row rows[] = {
        {"Rz90 then Rx90", axis_rotation('z', 90, {1, 2, 3}), axis_rotation('x', 90, {4, 5, 6}),
         {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {-4, 6, 9}},
        {"Rx90 then Rz90", axis_rotation('x', 90, {4, 5, 6}), axis_rotation('z', 90, {1, 2, 3}),
         {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {5, 2, 8}},
        {"Ry90 then Rz90", axis_rotation('y', 90, {0, 0, -2}), axis_rotation('z', 90, {1, 0, 0}),
         {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, -3}},
        {"Rz90 then Ry90", axis_rotation('z', 90, {1, 0, 0}), axis_rotation('y', 90, {0, 0, -2}),
         {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {1, 0, -2}},
        {"Ry180 then Rx-90", axis_rotation('y', 180, {7, 0, 0}), axis_rotation('x', -90, {0, 3, -1}),
         {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {7, 3, 1}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        matrix4 d;
        matrix_multiply(d, r.a, r.b);
        const vector3 cols[4] = {r.col0, r.col1, r.col2, r.origin};
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(d.m[c * 4], cols[c].x, tol) << "element " << c * 4;
            EXPECT_NEAR(d.m[c * 4 + 1], cols[c].y, tol) << "element " << c * 4 + 1;
            EXPECT_NEAR(d.m[c * 4 + 2], cols[c].z, tol) << "element " << c * 4 + 2;
            EXPECT_EQ(d.m[c * 4 + 3], c == 3 ? 1.0f : 0.0f) << "element " << c * 4 + 3;
        }
    }
}

// Same-axis rotations commute, so only the origin shows the order:
// a·b has origin ta + Ra·tb.
TEST(matrix_multiply, rotations_about_one_axis_add_their_angles) {
    struct row {
        char axis;
        float first, second;
    };
    // Sums such as 170 + 20 = 190 pass a half turn, and some rows mix negative and positive
    // angles.
    const row rows[] = {{'x', 30, 45}, {'y', 30, 45}, {'z', 30, 45},
                        {'x', -100, 35}, {'y', 170, 20}, {'z', 123, -321}};
    const vector3 ta = {1.5f, -2, 3}, tb = {-4, 0.25f, 6};
    for (const row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.axis << " " << r.first << " + " << r.second);
        const matrix4 a = axis_rotation(r.axis, r.first, ta);
        const matrix4 b = axis_rotation(r.axis, r.second, tb);
        // Elements 0, 4 and 8 are the first row of a, so each line below multiplies one row of the
        // rotation with tb.
        vector3 origin = ta;
        origin.x += a.m[0] * tb.x + a.m[4] * tb.y + a.m[8] * tb.z;
        origin.y += a.m[1] * tb.x + a.m[5] * tb.y + a.m[9] * tb.z;
        origin.z += a.m[2] * tb.x + a.m[6] * tb.y + a.m[10] * tb.z;
        matrix4 d;
        matrix_multiply(d, a, b);
        expect_matrix_near(d, axis_rotation(r.axis, r.first + r.second, origin), tol);
    }
}

// Arbitrary angles on both sides, and one operand that scales and shears.
TEST(matrix_multiply, matches_a_plain_four_by_four_product) {
    matrix4 sheared = placement({20, -35, 110}, {9, -8, 7});
    const float stretch[12] = {2.0f, 0.5f, -1.0f, 0, 0.25f, 3.0f, 0.75f, 0, -0.5f, 1.25f, 0.6f, 0};
    // Overwrites the three axis columns, so of the placement the origin (9, -8, 7) and the last
    // column's final 1 remain. The new columns are neither unit length nor perpendicular, which
    // catches a product that assumes a pure rotation.
    for (int i = 0; i < 12; ++i) sheared.m[i] = stretch[i];
    struct row {
        const char* name;
        matrix4 a, b;
    };
    const row rows[] = {
        {"both rotated", placement({30, 40, 50}, {1, -2, 3}), placement({-60, 10, 80}, {4, 5, -6})},
        {"both rotated, swapped", placement({-60, 10, 80}, {4, 5, -6}), placement({30, 40, 50}, {1, -2, 3})},
        {"large angles and origins", placement({137, -81, 223}, {-500, 2048, 77}),
         placement({-12, 44, 359}, {300, -10, -8})},
        {"sheared first", sheared, placement({15, 70, -25}, {2, 3, 4})},
        {"sheared second", placement({15, 70, -25}, {2, 3, 4}), sheared},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        matrix4 d;
        matrix_multiply(d, r.a, r.b);
        const matrix4 want = plain_product(r.a, r.b);
        // Float error grows with magnitude, so the tolerance is scaled by the largest element:
        // with a largest value of 2000 it is 0.02. Starting at 1 keeps it from falling below tol.
        float scale = 1.0f;
        for (float v : want.m) scale = std::fmax(scale, std::fabs(v));
        expect_matrix_near(d, want, tol * scale);
    }
}

TEST(matrix_multiply, works_in_place_on_either_input) {
    const matrix4 a = placement({30, 40, 50}, {1, -2, 3});
    const matrix4 b = placement({-60, 10, 80}, {4, 5, -6});
    matrix4 separate;
    matrix_multiply(separate, a, b);

    matrix4 into_a = a;
    // The destination is also the left operand, so an element written early must not be read back
    // as input. Zero tolerance demands the same result as with a separate destination.
    matrix_multiply(into_a, into_a, b);
    expect_matrix_near(into_a, separate, 0.0f);

    matrix4 into_b = b;
    matrix_multiply(into_b, a, into_b);
    expect_matrix_near(into_b, separate, 0.0f);
}

TEST(matrix_transpose, swaps_all_sixteen_elements) {
    matrix4 m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = static_cast<float>(i);
    matrix_transpose(m);
    // Element 1, which is row 1 of column 0, must now hold 4, the old row 0 of column 1.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(m.m[col * 4 + row], static_cast<float>(row * 4 + col));
}

TEST(matrix_rigid_inverse, all_forms_undo_a_rigid_placement) {
    // In the last case the origin reaches 2048, where neighbouring floats are about 0.00024 apart,
    // hence limits of 1e-3 instead of tol.
    const matrix4 rigid_cases[] = {
        placement({0, 0, 0}, {0, 0, 0}),
        placement({90, 0, 0}, {1, 2, 3}),
        placement({37, -81, 123}, {-500, 2048, 77}),
    };
    for (const matrix4& a : rigid_cases) {
        // matrix_invert_rigid works in place, so it gets a copy and a stays available for the
        // product.
        matrix4 inv = a, product;
        matrix_invert_rigid(inv);
        matrix_multiply(product, a, inv);
        expect_identity(product, 1e-3f);

        matrix4 rel;
        matrix_relative(rel, a, a);
        expect_identity(rel, 1e-3f);  // translations up to 2048 in float

        matrix4 mi;
        matrix_multiply_inverse(mi, a, a);
        expect_identity(mi, 1e-3f);
    }
}

TEST(matrix_rigid_inverse, relative_and_multiply_inverse_recover_the_other_matrix) {
    // Two different placements are needed: with a equal to b, as in the test above, swapped
    // operands would still give the identity.
    const matrix4 a = placement({37, -81, 123}, {-5, 20, 7});
    const matrix4 b = placement({-12, 44, 9}, {3, 1, -8});

    matrix4 rel, back;
    matrix_relative(rel, a, b);  // a⁻¹·b
    matrix_multiply(back, a, rel);
    expect_matrix_near(back, b, 1e-4f);

    matrix4 mi;
    matrix_multiply_inverse(mi, a, b);  // a·b⁻¹
    matrix_multiply(back, mi, b);
    expect_matrix_near(back, a, 1e-4f);
}

TEST(transform, point_direction_and_inverse) {
    const matrix4 m = placement({90, 0, 0}, {10, 20, 30});
    vector3 p;
    transform_point(p, m, {1, 0, 0});
    EXPECT_VEC_NEAR(p, 10, 21, 30, tol);

    vector3 d;
    // A direction turns but takes no translation, so the origin (10, 20, 30) leaves no trace in
    // the result.
    transform_direction(d, m, {1, 0, 0});
    EXPECT_VEC_NEAR(d, 0, 1, 0, tol);

    const matrix4 r = placement({37, -81, 123}, {-5, 20, 7});
    const vector3 q = {3, -4, 5};
    vector3 world, local;
    transform_point(world, r, q);
    inverse_transform_point(local, r, world);
    EXPECT_VEC_NEAR(local, q.x, q.y, q.z, 1e-4f);
}

TEST(transform, in_place_destination) {
    const matrix4 m = placement({90, 0, 0}, {10, 20, 30});
    vector3 v = {1, 0, 0};
    // Source and destination are one vector. Were x stored as 10 before y is worked out, y would
    // become 10 + 20 = 30 instead of 21.
    transform_point(v, m, v);
    EXPECT_VEC_NEAR(v, 10, 21, 30, tol);
}

TEST(transform, row_major_three_by_four) {
    const float r[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    vector3 d;
    // Each group of four is a row with its offset last, so x is 1 - 2 + 6 + 4 = 9. Small whole
    // numbers are exact in float, which allows a tolerance of 0.
    transform_point_row_major(d, r, {1, -1, 2});
    EXPECT_VEC_NEAR(d, 1 - 2 + 6 + 4, 5 - 6 + 14 + 8, 9 - 10 + 22 + 12, 0.0f);
}

TEST(vector_rotate, right_angles_about_each_axis) {
    struct row {
        void (*rotate)(vector3&, const vector3&, float);
        vector3 in, out;
    };
    // A quarter turn about X sends Y to Z and Z to -Y, so (1, 2, 3) becomes (1, -3, 2).
    const row rows[] = {
        {vector_rotate_x, {0, 1, 0}, {0, 0, 1}},  {vector_rotate_x, {1, 2, 3}, {1, -3, 2}},
        {vector_rotate_y, {0, 0, 1}, {1, 0, 0}},  {vector_rotate_y, {1, 2, 3}, {3, 2, -1}},
        {vector_rotate_z, {1, 0, 0}, {0, 1, 0}},  {vector_rotate_z, {1, 2, 3}, {-2, 1, 3}},
    };
    for (const row& r : rows) {
        vector3 v;
        r.rotate(v, r.in, 90.0f);
        EXPECT_VEC_NEAR(v, r.out.x, r.out.y, r.out.z, tol);
    }
}

// The vector rotations turn the same way as the matrix rotations.
TEST(vector_rotate, agrees_with_matrix_rotation) {
    const vector3 v = {0.3f, -1.7f, 2.2f};
    struct row {
        void (*vec)(vector3&, const vector3&, float);
        void (*mat)(matrix4&, float);
    };
    const row rows[] = {{vector_rotate_x, matrix_rotate_x}, {vector_rotate_y, matrix_rotate_y},
                        {vector_rotate_z, matrix_rotate_z}};
    for (const row& r : rows) {
        vector3 a, b;
        matrix4 m;
        matrix_identity(m);
        r.mat(m, 27.0f);
        r.vec(a, v, 27.0f);
        transform_direction(b, m, v);
        EXPECT_VEC_NEAR(a, b.x, b.y, b.z, tol);
    }
}

TEST(vector_ops, dot_cross_length_normalize) {
    EXPECT_EQ(vector_dot({1, 2, 3}, {4, -5, 6}), 12.0f);
    EXPECT_VEC_NEAR(vector_cross({1, 0, 0}, {0, 1, 0}), 0, 0, 1, 0.0f);
    EXPECT_EQ(vector_length({3, 4, 12}), 13.0f);
    EXPECT_VEC_NEAR(vector_normalize({0, 0, -5}), 0, 0, -1, 0.0f);
    // A zero vector comes back as zero; dividing by its length would give NaN.
    EXPECT_VEC_NEAR(vector_normalize({0, 0, 0}), 0, 0, 0, 0.0f);
}
