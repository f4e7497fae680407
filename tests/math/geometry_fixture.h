#pragma once
// Shared helpers of the math tests: polygons built from corner lists and
// freed on scope exit, the console variables the plane tests read, and
// vector comparisons.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "console/cvar.h"
#include "math/matrix.h"
#include "math/polygon.h"
#include "math/vector.h"

inline ::testing::AssertionResult vec_near(const vector3& v, double x, double y, double z, double tol) {
    if (std::fabs(v.x - x) <= tol && std::fabs(v.y - y) <= tol && std::fabs(v.z - z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << v.x << ", " << v.y << ", " << v.z << ") is not within " << tol
                                         << " of (" << x << ", " << y << ", " << z << ")";
}

#define EXPECT_VEC_NEAR(actual, ex, ey, ez, tol) EXPECT_TRUE(vec_near((actual), (ex), (ey), (ez), (tol)))

// A polygon whose arrays are freed when it goes out of scope.
struct owned_polygon {
    polygon p{};
    owned_polygon() = default;
    owned_polygon(const owned_polygon&) = delete;
    owned_polygon& operator=(const owned_polygon&) = delete;
    ~owned_polygon() { polygon_clear(p); }
    polygon* operator->() { return &p; }
};

// Fills p with the corners in order and computes its plane. Vertex i gets
// texture coordinate (x, y), colour (x, y, z, 1) and normal (0, 0, 1), so
// interpolated attributes can be checked against the position.
inline void set_corners(polygon& p, const std::vector<vector3>& corners) {
    polygon_resize(p, static_cast<uint32_t>(corners.size()));
    uint32_t i = 0;
    for (const vector3& c : corners) {
        polygon_set_position(p, i, c);
        polygon_set_normal(p, i, {0, 0, 1});
        p.tex_coords[2 * i] = c.x;
        p.tex_coords[2 * i + 1] = c.y;
        float color[4] = {c.x, c.y, c.z, 1.0f};
        for (int k = 0; k < 4; ++k)
            p.colors[4 * i + k] = p.lit_colors[4 * i + k] = color[k];
        ++i;
    }
    if (p.vertex_count >= 3)
        polygon_find_plane(p);
}

// Registers the built-in console variables (portal_eps = 0.05) for one test.
class plane_eps_test : public ::testing::Test {
protected:
    void SetUp() override { cvar_register_defaults(); }
    void TearDown() override { cvar_clear(); }
};

inline matrix4 placement(const vector3& angles, const vector3& origin) {
    matrix4 m;
    matrix_identity(m);
    matrix_set_angles(m, angles);
    m.m[12] = origin.x;
    m.m[13] = origin.y;
    m.m[14] = origin.z;
    return m;
}
