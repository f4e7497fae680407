/*
 * Checks how box and cylinder volumes are built and how their faces follow an owner. Each volume
 * holds two parallel sets of polygons: base faces in local space, filled by the make and set
 * calls, and world faces that volume_transform derives from them through the matrix the volume
 * points to. A test fills a volume on the stack, may attach a matrix and transform, and then reads
 * one set or compares both. Face and corner order are part of what is tested, because faces are
 * picked by index.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry_fixture.h"
#include "math/bounding_volume.h"

namespace {

const float tol = 1e-5f;

// Frees the volume's polygons when the test ends, also on a failed assertion.
struct owned_volume {
    bounding_volume v;
    ~owned_volume() { volume_release(v); }
};

// Averages the corners, which gives the middle of a rectangular face. The polygon must have at
// least one vertex, since the sum is scaled by 1 / vertex_count.
vector3 face_centre(const polygon& p) {
    vector3 sum = {0, 0, 0};
    for (uint32_t i = 0; i < p.vertex_count; ++i)
        sum += polygon_position(p, i);
    return sum * (1.0f / p.vertex_count);
}

}  // namespace

// The corners lie sqrt(3) from the centre, which is the radius, and each face is one unit out. A
// face through z = 1 with normal (0, 0, 1) has d = -1, and by symmetry so do the other five.
TEST(volume_make_box, unit_cube_has_outward_faces_at_distance_one) {
    owned_volume box;
    const vector3 min = {-1, -1, -1}, max = {1, 1, 1};
    volume_make_box(box.v, &min, &max);
    EXPECT_EQ(box.v.kind, volume_box);
    ASSERT_EQ(box.v.polygon_count, 6);
    EXPECT_NEAR(box.v.radius, std::sqrt(3.0f), tol);
    EXPECT_VEC_NEAR(box.v.centre, 0, 0, 0, 0.0f);

    // The order is +z, -z, +x, -x, +y, -y; later tests rely on it when they take face 0 as the top
    // and face 2 as +x.
    const vector3 normals[6] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (int i = 0; i < 6; ++i) {
        const polygon& f = box.v.base_polygons[i];
        ASSERT_EQ(f.vertex_count, 4u);
        EXPECT_EQ(box.v.polygons[i].vertex_count, 4u);
        EXPECT_VEC_NEAR(f.plane.normal, normals[i].x, normals[i].y, normals[i].z, tol) << "face " << i;
        EXPECT_NEAR(f.plane.d, -1, tol) << "face " << i;
        EXPECT_FALSE(polygon_is_degenerate(f)) << "face " << i;
        for (uint32_t k = 0; k < 4; ++k)
            EXPECT_NEAR(plane_distance(f.plane, polygon_position(f, k)), 0, tol);
    }
}

TEST(volume_make_box, off_centre_box) {
    owned_volume box;
    const vector3 min = {0, 0, 0}, max = {2, 4, 6};
    volume_make_box(box.v, &min, &max);
    EXPECT_VEC_NEAR(box.v.centre, 1, 2, 3, 0.0f);
    // The diagonal is (2, 4, 6), of length sqrt(4 + 16 + 36), and the radius is half of it, about
    // 3.74.
    EXPECT_NEAR(box.v.radius, std::sqrt(56.0f) / 2, tol);
    for (int i = 0; i < 6; ++i) {
        const polygon& f = box.v.base_polygons[i];
        // Works without knowing the face order: for +x the face centre (2, 2, 3) minus (1, 2, 3)
        // gives (1, 0, 0).
        vector3 outward = face_centre(f) - box.v.centre;
        EXPECT_GT(vector_dot(f.plane.normal, outward), 0.0f) << "face " << i;
        EXPECT_LT(plane_distance(f.plane, box.v.centre), 0.0f) << "face " << i;
    }
}

TEST(volume_make_box, without_corners_waits_for_set_box) {
    owned_volume box;
    volume_make_box(box.v, nullptr, nullptr);
    EXPECT_EQ(box.v.kind, volume_box);
    EXPECT_EQ(box.v.polygon_count, 6);
    volume_set_box(box.v, {-2, -2, 0}, {2, 2, 4});
    EXPECT_VEC_NEAR(box.v.centre, 0, 0, 2, 0.0f);
    EXPECT_NEAR(box.v.base_polygons[0].plane.d, -4, tol);  // top at z = 4

    // Making it again replaces the faces instead of piling up new ones.
    const vector3 min = {0, 0, 0}, max = {1, 1, 1};
    volume_make_box(box.v, &min, &max);
    EXPECT_EQ(box.v.polygon_count, 6);
    EXPECT_NEAR(box.v.base_polygons[0].plane.d, -1, tol);
}

TEST(volume_release, fresh_and_filled_volumes) {
    bounding_volume fresh;
    fresh.kind = volume_sphere;
    volume_release(fresh);
    EXPECT_EQ(fresh.kind, volume_none);
    EXPECT_EQ(fresh.polygon_count, 0);

    bounding_volume* box = volume_new();
    EXPECT_EQ(box->kind, volume_none);
    EXPECT_EQ(box->polygons, nullptr);
    EXPECT_EQ(box->matrix, nullptr);
    const vector3 min = {0, 0, 0}, max = {1, 1, 1};
    volume_make_box(*box, &min, &max);
    // Frees what the volume holds but not the record itself, which is read afterwards and goes
    // with volume_delete.
    volume_release(*box);
    EXPECT_EQ(box->kind, volume_none);
    EXPECT_EQ(box->polygon_count, 0);
    EXPECT_EQ(box->base_polygons, nullptr);
    volume_release(*box);
    volume_delete(box);
}

TEST(volume_set_box, ignores_other_kinds) {
    owned_volume cyl;
    volume_make_cylinder(cyl.v, 1, 1, 2, 0, 6);
    // Copied before the call; read afterwards it would be compared with itself.
    vector3 first = polygon_position(cyl.v.base_polygons[0], 0);
    volume_set_box(cyl.v, {-5, -5, -5}, {5, 5, 5});
    EXPECT_EQ(cyl.v.kind, volume_cylinder);
    EXPECT_VEC_NEAR(polygon_position(cyl.v.base_polygons[0], 0), first.x, first.y, first.z, 0.0f);
}

TEST(volume_transform, identity_copies_the_base_faces) {
    owned_volume box;
    const vector3 min = {-1, -2, -3}, max = {4, 5, 6};
    volume_make_box(box.v, &min, &max);
    matrix4 identity;
    matrix_identity(identity);
    // The volume keeps a pointer, not a copy, so the matrix must outlive each transform.
    box.v.matrix = &identity;
    volume_transform(box.v);
    for (int i = 0; i < 6; ++i) {
        const polygon& base = box.v.base_polygons[i];
        const polygon& world = box.v.polygons[i];
        for (uint32_t k = 0; k < 4; ++k) {
            vector3 b = polygon_position(base, k);
            EXPECT_VEC_NEAR(polygon_position(world, k), b.x, b.y, b.z, 0.0f);
        }
        EXPECT_VEC_NEAR(world.plane.normal, base.plane.normal.x, base.plane.normal.y, base.plane.normal.z, 0.0f);
        EXPECT_NEAR(world.plane.d, base.plane.d, tol);
    }
    EXPECT_VEC_NEAR(box.v.world_centre, box.v.centre.x, box.v.centre.y, box.v.centre.z, 0.0f);
}

TEST(volume_transform, follows_the_owner_matrix) {
    owned_volume box;
    const vector3 min = {0, 0, 0}, max = {2, 1, 1};
    volume_make_box(box.v, &min, &max);
    matrix4 owner = placement({90, 0, 0}, {100, 0, 50});
    box.v.matrix = &owner;
    volume_transform(box.v);
    // Local X is world +Y: the +x face (2) now faces +Y at y = 2.
    EXPECT_VEC_NEAR(box.v.polygons[2].plane.normal, 0, 1, 0, tol);
    EXPECT_NEAR(box.v.polygons[2].plane.d, -2, tol);
    // Turning 90 degrees about Z maps (x, y, z) to (-y, x, z), so the centre (1, 0.5, 0.5) becomes
    // (-0.5, 1, 0.5) before (100, 0, 50) is added.
    EXPECT_VEC_NEAR(box.v.world_centre, 99.5f, 1, 50.5f, tol);

    // The owner moves; the next transform follows it.
    owner.m[12] = 0;
    volume_transform(box.v);
    EXPECT_VEC_NEAR(box.v.world_centre, -0.5f, 1, 50.5f, tol);
    for (int i = 0; i < 6; ++i)
        for (uint32_t k = 0; k < 4; ++k) {
            vector3 expected;
            // Expected corners come from the base faces, so a transform that built on the previous
            // world faces would fail here after the second call.
            transform_point(expected, owner, polygon_position(box.v.base_polygons[i], k));
            EXPECT_VEC_NEAR(polygon_position(box.v.polygons[i], k), expected.x, expected.y, expected.z, tol);
        }
}

TEST(volume_transform, missing_matrix_reads_as_identity) {
    owned_volume box;
    const vector3 min = {1, 1, 1}, max = {2, 2, 2};
    volume_make_box(box.v, &min, &max);
    volume_transform(box.v);
    EXPECT_VEC_NEAR(box.v.world_centre, 1.5f, 1.5f, 1.5f, 0.0f);
    EXPECT_VEC_NEAR(polygon_position(box.v.polygons[0], 0), 2, 2, 2, 0.0f);
}

TEST(volume_make_cylinder, sides_around_z_face_outwards) {
    owned_volume cyl;
    // The radii are 2 along X and 1 along Y, the top is at 3 and the bottom at -1. Eight sides
    // make eight polygons, so there are no caps.
    volume_make_cylinder(cyl.v, 2, 1, 3, -1, 8);
    EXPECT_EQ(cyl.v.kind, volume_cylinder);
    ASSERT_EQ(cyl.v.polygon_count, 8);
    EXPECT_EQ(cyl.v.radius, 2.0f);
    for (int i = 0; i < 8; ++i) {
        const polygon& side = cyl.v.base_polygons[i];
        ASSERT_EQ(side.vertex_count, 4u);
        EXPECT_EQ(cyl.v.polygons[i].vertex_count, 4u);
        // Each side runs bottom, top, top, bottom; every third float from index 2 is a z.
        EXPECT_EQ(side.positions[2], -1.0f);
        EXPECT_EQ(side.positions[5], 3.0f);
        EXPECT_EQ(side.positions[8], 3.0f);
        EXPECT_EQ(side.positions[11], -1.0f);
        vector3 c = face_centre(side);
        vector3 outward = {c.x, c.y, 0};
        EXPECT_GT(vector_dot(side.plane.normal, outward), 0.0f) << "side " << i;
        EXPECT_NEAR(side.plane.normal.z, 0, tol);
    }
    // Corners lie on the ellipse x²/4 + y² = 1 and the sides close the loop.
    for (int i = 0; i < 8; ++i) {
        vector3 v = polygon_position(cyl.v.base_polygons[i], 0);
        EXPECT_NEAR(v.x * v.x / 4 + v.y * v.y, 1, 1e-5f);
        // Corner 0 of a side is corner 3 of the next, and the modulo joins side 7 to side 0.
        vector3 next = polygon_position(cyl.v.base_polygons[(i + 1) % 8], 3);
        EXPECT_VEC_NEAR(v, next.x, next.y, next.z, 1e-5f);
    }
}

TEST(volume_set_cylinder_height, moves_the_side_edges_and_world_faces) {
    owned_volume cyl;
    volume_make_cylinder(cyl.v, 1, 1, 1, 0, 4);
    matrix4 owner = placement({0, 0, 0}, {0, 0, 10});
    cyl.v.matrix = &owner;
    // Updates the world faces as well, with no volume_transform call: local z -2 and 6 become 8
    // and 16 under the owner's offset of 10, and the local centre goes to (-2 + 6) / 2 = 2.
    volume_set_cylinder_height(cyl.v, -2, 6);
    EXPECT_VEC_NEAR(cyl.v.centre, 0, 0, 2, 0.0f);
    EXPECT_VEC_NEAR(cyl.v.world_centre, 0, 0, 12, 0.0f);
    for (int i = 0; i < 4; ++i) {
        const polygon& world = cyl.v.polygons[i];
        EXPECT_EQ(world.positions[2], 8.0f);
        EXPECT_EQ(world.positions[5], 16.0f);
        EXPECT_EQ(world.positions[8], 16.0f);
        EXPECT_EQ(world.positions[11], 8.0f);
    }

    owned_volume box;
    volume_make_box(box.v, nullptr, nullptr);
    box.v.centre = {7, 7, 7};
    volume_set_cylinder_height(box.v, 0, 1);  // not a cylinder: nothing happens
    EXPECT_VEC_NEAR(box.v.centre, 7, 7, 7, 0.0f);
}
