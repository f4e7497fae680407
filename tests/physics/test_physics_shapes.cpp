// Collision shapes made from meshes: which faces take part and how many
// triangles each gives.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "physics_fixtures.h"

namespace {

using namespace physics_test;

constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_value = std::numeric_limits<float>::infinity();

face triangle() { return {{{0, 0, 0}, {100, 0, 0}, {0, 100, 0}}}; }
face quad() { return floor_face(0, 0, 100, 100, 0); }
// Fanned from corner 0 into (0,1,2), (0,2,3) and (0,3,4): three triangles over five vertices.
face pentagon() { return {{{0, 0, 0}, {100, 0, 0}, {130, 60, 0}, {50, 110, 0}, {-30, 60, 0}}}; }

face with(face f, uint16_t transparency, int16_t collides = 1) {
    f.transparency = transparency;
    f.collides = collides;
    return f;
}

// corner is not range-checked, so it must be below the face's corner count. Which one is spoilt
// matters: corner 0 is in every fan triangle, the last corner in just one.
face with_corner(face f, size_t corner, const vector3& v) {
    f.corners[corner] = v;
    return f;
}

using physics_shape_test = physics_fixture;

// A good face with n corners gives n - 2 triangles. Bad positions are judged per triangle: a quad
// with corner 1 at 1e13 loses (0,1,2) but keeps (0,2,3), hence 1 triangle and 3 vertices. A
// too-short edge costs the whole face instead: (0,2,3) of that quad has no short edge, yet 0
// triangles are expected.
TEST_F(physics_shape_test, triangles_and_vertices_per_face_kind) {
    struct {
        const char* name;
        std::vector<face> faces;
        int triangles;  // 0: no shape at all
        // Equal positions count once over the whole mesh: two quads with a common edge have 4 + 4
        // - 2 = 6 vertices. In the mixed case the triangle's corners are also corners of the quad,
        // so 3 triangles need just 4 vertices.
        int vertices;
    } cases[] = {
        {"triangle", {triangle()}, 1, 3},
        {"quad", {quad()}, 2, 4},
        {"pentagon", {pentagon()}, 3, 5},
        {"alpha-tested quad", {with(quad(), 1)}, 2, 4},
        {"blended quad", {with(quad(), 2)}, 0, 0},
        {"quad that does not collide", {with(quad(), 0, 0)}, 0, 0},
        {"collinear corners", {{{{0, 0, 0}, {50, 0, 0}, {100, 0, 0}}}}, 0, 0},
        {"edge shorter than 0.01", {{{{0, 0, 0}, {100, 0, 0}, {100, 0.001f, 0}, {0, 100, 0}}}}, 0, 0},
        {"two corners", {{{{0, 0, 0}, {100, 0, 0}}}}, 0, 0},
        {"blended and degenerate only", {with(quad(), 2), {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}}, 0, 0},
        {"opaque, blended and alpha-tested mixed", {quad(), with(pentagon(), 2), with(triangle(), 1)}, 3, 4},
        {"quads sharing an edge", {quad(), floor_face(100, 0, 200, 100, 0)}, 4, 6},
        {"shared edge at -0 and +0", {quad(), floor_face(100, 0, 200, 100, -0.0f)}, 4, 6},
        {"NaN in the first corner", {with_corner(quad(), 0, {nan_value, 0, 0})}, 0, 0},
        {"infinity in every corner", {{{{inf_value, 0, 0}, {0, inf_value, 0}, {0, 0, inf_value}}}}, 0, 0},
        // Fan triangles (0,1,2) and (0,2,3) stay; (0,3,4) has the NaN.
        {"NaN in the last corner of a pentagon", {with_corner(pentagon(), 4, {0, nan_value, 0})}, 2, 4},
        {"NaN face beside a good one", {with_corner(quad(), 2, {0, 0, nan_value}), triangle()}, 1, 3},
        {"corner far past any level", {with_corner(quad(), 1, {1e13f, 0, 0})}, 1, 3},
        {"corner as far as a level goes", {with_corner(quad(), 1, {2147483647.0f, 0, 0})}, 2, 4},
    };
    for (const auto& c : cases) {
        auto mesh = make_mesh(c.faces);
        physics_shape* shape = mesh_collision_shape(*mesh);
        // Without a usable face the result is null, not an empty shape. The two counts and the
        // delete below still run on it, so they must accept null.
        if (c.triangles == 0) {
            EXPECT_EQ(shape, nullptr) << c.name;
        }
        EXPECT_EQ(physics_shape_triangle_count(shape), c.triangles) << c.name;
        EXPECT_EQ(physics_shape_vertex_count(shape), c.vertices) << c.name;
        physics_shape_delete(shape);
    }
}

// A face takes part when its transparency is at most the limit: 0 keeps the plain quad (2
// triangles), 1 adds the second quad (4), 2 adds the triangle (5).
TEST_F(physics_shape_test, transparency_limit_decides_about_blended_faces) {
    auto mesh = make_mesh({quad(), with(quad(), 1), with(triangle(), 2)});
    struct {
        uint16_t limit;
        int triangles;
    } cases[] = {{0, 2}, {1, 4}, {2, 5}};
    for (const auto& c : cases) {
        physics_shape* shape = mesh_collision_shape(*mesh, c.limit);
        EXPECT_EQ(physics_shape_triangle_count(shape), c.triangles) << "limit " << c.limit;
        physics_shape_delete(shape);
    }
}

TEST_F(physics_shape_test, mesh_without_faces_has_no_shape) {
    render_mesh empty;
    EXPECT_EQ(mesh_collision_shape(empty), nullptr);
    EXPECT_EQ(physics_shape_triangle_count(nullptr), 0);
    physics_shape_delete(nullptr);
}

TEST_F(physics_shape_test, unused_shape_given_to_a_body_or_deleted_leaks_nothing) {
    auto mesh = make_mesh({quad()});
    physics_shape_delete(mesh_collision_shape(*mesh));
    // The body takes the shape over: nothing here deletes it separately, and the count below rises
    // by one for the body alone.
    physics_body* body = static_body_new(translation({0, 0, 0}), mesh_collision_shape(*mesh), nullptr);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(physics_object_count(), 1);
    physics_body_delete(body);
    EXPECT_EQ(physics_object_count(), 0);
    // Null in gives null out, so the result for a mesh without usable faces can be passed straight
    // on.
    EXPECT_EQ(static_body_new(translation({0, 0, 0}), nullptr, nullptr), nullptr);
}

TEST_F(physics_shape_test, body_with_a_transform_that_is_not_finite_is_refused) {
    auto mesh = make_mesh({quad()});
    matrix4 m = translation({0, 0, nan_value});
    EXPECT_EQ(static_body_new(m, mesh_collision_shape(*mesh), nullptr), nullptr);
    m = translation({inf_value, 0, 0});
    EXPECT_EQ(player_body_new(m, nullptr), nullptr);
    EXPECT_EQ(spawn_ball({0, 0, 0}, {nan_value, 0, 0}, nullptr), nullptr);
    EXPECT_EQ(physics_object_count(), 0);
}

// A floor of many small cells shares each inner corner between four of
// them, and a ball dropped on such a corner rests on it (Bullet's contacts
// with the many edges under it may roll it aside a little).
TEST_F(physics_shape_test, large_grid_shares_its_corners_and_holds_a_ball) {
    constexpr int cells = 150;
    // Multiples of 64 up to 9600 are exact in a float, so neighbouring cells compute identical
    // corners that can be merged.
    constexpr float size = 64.0f;
    std::vector<face> faces;
    for (int i = 0; i < cells; ++i)
        for (int k = 0; k < cells; ++k)
            faces.push_back(floor_face(i * size, k * size, (i + 1) * size, (k + 1) * size, 0));
    auto mesh = make_mesh(faces);
    physics_shape* shape = mesh_collision_shape(*mesh);
    EXPECT_EQ(physics_shape_triangle_count(shape), 2 * cells * cells);
    // 151 x 151 = 22801 vertices, against 90000 if each cell kept its own four.
    EXPECT_EQ(physics_shape_vertex_count(shape), (cells + 1) * (cells + 1));
    physics_body* floor = static_body_new(translation({0, 0, 0}), shape, nullptr);
    ASSERT_NE(floor, nullptr);

    physics_body* ball = spawn_ball({75 * size, 75 * size, 400}, {0, 0, -1}, nullptr);
    // Clears the speed the spawn gives along its direction, so the ball drops from rest.
    physics_body_set_velocity(ball, {0, 0, 0});
    step_for(1.0f);
    vector3 p = physics_body_origin(ball);
    EXPECT_NEAR(p.z, 128.0f, 3.0f);
    EXPECT_NEAR(p.x, 75 * size, 256.0f);
    EXPECT_NEAR(p.y, 75 * size, 256.0f);
    physics_body_delete(floor);
}

// Faces as far out as a float goes are left out, so the rest of the mesh
// still holds balls and stops sweeps where it should.
TEST_F(physics_shape_test, huge_positions_do_no_harm) {
    const float far = std::numeric_limits<float>::max();
    auto mesh = make_mesh({floor_face(-4096, -4096, 4096, 4096, 0),
                           {{{far, far, far}, {-far, far, -far}, {far, -far, 0}}},
                           {{{1e30f, 0, 0}, {0, 1e30f, 0}, {0, 0, 1e30f}}}});
    physics_shape* shape = mesh_collision_shape(*mesh);
    ASSERT_EQ(physics_shape_triangle_count(shape), 2);
    physics_body* body = static_body_new(translation({0, 0, 0}), shape, nullptr);
    physics_body* ball = spawn_ball({0, 0, 400}, {0, 0, -1}, nullptr);
    step_for(1.0f);
    EXPECT_NEAR(physics_body_origin(ball).z, 128.0f, 3.0f);
    // The sphere touches when its centre is 8 above the floor, after 992 of 2000 units: a fraction
    // of 0.496.
    EXPECT_NEAR(sweep_sphere(8, {100, 100, 1000}, {100, 100, -1000}), (1000 - 8) / 2000.0f, 1e-3f);
    physics_body_delete(body);
}

// Plain TEST, so the fixture sets up no world. The quad that gives 2 triangles elsewhere yields
// null here: a shape needs a running world as well as a good mesh.
TEST(physics_shape_without_world, nothing_is_made) {
    ASSERT_FALSE(physics_ready());
    auto mesh = make_mesh({quad()});
    EXPECT_EQ(mesh_collision_shape(*mesh), nullptr);
}

}  // namespace
