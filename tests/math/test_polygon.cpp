/*
 * Tests polygons as arrays of per-vertex data plus a plane: storage, plane and degeneracy, ray,
 * bounds and height queries, classifying, intersecting and splitting, and moving. Most cases start
 * from set_corners, which stores attributes that mirror the position and then computes the plane
 * the queries need. Tests based on plane_eps_test need its registered portal_eps, the distance
 * within which a vertex counts as on a plane. The vertex count and the capacity are separate:
 * splitting and adding append after the current count, while the transforms write to a destination
 * without changing its count.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry_fixture.h"
#include "math/polygon.h"

namespace {

const float tol = 1e-5f;

// The unit square in the z = 0 plane, counter-clockwise seen from +Z.
void unit_square(polygon& p) { set_corners(p, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}); }

}  // namespace

TEST(polygon_array_new, gives_empty_zeroed_records) {
    polygon* array = polygon_array_new(3);
    ASSERT_NE(array, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(array[i].vertex_count, 0u);
        EXPECT_EQ(array[i].positions, nullptr);
        EXPECT_EQ(array[i].texture, 0u);
    }
    polygon_resize(array[1], 4);
    polygon_array_free(array, 3);
    // Zero records yield a null pointer rather than an empty block.
    EXPECT_EQ(polygon_array_new(0), nullptr);
}

TEST(polygon_resize, keeps_existing_vertices_and_sets_count) {
    owned_polygon p;
    set_corners(p.p, {{1, 2, 3}, {4, 5, 6}});
    polygon_resize(p.p, 40);
    EXPECT_EQ(p->vertex_count, 40u);
    EXPECT_VEC_NEAR(polygon_position(p.p, 1), 4, 5, 6, 0.0f);
    // There are two texture floats and four colour floats per vertex, so these two checks read
    // vertex 1's x (4) and z (6), which set_corners stored there.
    EXPECT_EQ(p->tex_coords[2], 4.0f);
    EXPECT_EQ(p->colors[4 + 2], 6.0f);
    polygon_resize(p.p, 1);
    EXPECT_EQ(p->vertex_count, 1u);
    EXPECT_VEC_NEAR(polygon_position(p.p, 0), 1, 2, 3, 0.0f);
}

TEST(polygon_clear, frees_arrays_and_can_repeat) {
    polygon p{};
    unit_square(p);
    polygon_clear(p);
    EXPECT_EQ(p.vertex_count, 0u);
    EXPECT_EQ(p.positions, nullptr);
    EXPECT_EQ(p.normals, nullptr);
    EXPECT_EQ(p.colors, nullptr);
    EXPECT_EQ(p.lit_colors, nullptr);
    EXPECT_EQ(p.tex_coords, nullptr);
    // The second call meets null pointers and a zero count and has to accept them.
    polygon_clear(p);
}

TEST(polygon_move_record, shares_the_arrays) {
    owned_polygon src;
    unit_square(src.p);
    src->texture = 7;
    // Kept as a plain polygon: it ends up with the same arrays as src, and a second owner would
    // free them twice.
    polygon dst{};
    polygon_move_record(dst, src.p);
    EXPECT_EQ(dst.positions, src->positions);
    EXPECT_EQ(dst.vertex_count, 4u);
    EXPECT_EQ(dst.texture, 7u);
    EXPECT_EQ(dst.plane.normal.z, src->plane.normal.z);
}

TEST(polygon_find_plane, normal_from_winding_and_distance_from_first_vertex) {
    struct row {
        vector3 a, b, c;
        vector3 normal;
        float d;
    };
    // d is minus the dot product of the normal and a corner. In the fourth row the edges (0, 1, 0)
    // and (0, 0, 1) give the normal (1, 0, 0), and x = 2 makes d = -2. The third row is the first
    // one reversed, which flips the normal.
    const row rows[] = {
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1}, 0},
        {{0, 0, 5}, {3, 0, 5}, {3, 3, 5}, {0, 0, 1}, -5},
        {{1, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, -1}, 0},
        {{2, 0, 0}, {2, 1, 0}, {2, 1, 1}, {1, 0, 0}, -2},
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {-1, 0, 0}, 0},
    };
    for (const row& r : rows) {
        owned_polygon p;
        set_corners(p.p, {r.a, r.b, r.c});
        EXPECT_VEC_NEAR(p->plane.normal, r.normal.x, r.normal.y, r.normal.z, tol);
        EXPECT_NEAR(p->plane.d, r.d, tol);
    }
}

TEST(polygon_is_degenerate, catches_repeated_vertices_short_edges_and_missing_planes) {
    struct row {
        const char* what;
        std::vector<vector3> corners;
        bool compute_plane;
        bool degenerate;
    };
    // Two rows bracket the shortest edge accepted: 0.005 is too short, 0.02 is enough. That edge
    // closes the outline from the last corner to the first, so a loop that stops at the last
    // vertex would miss it. The two-vertex row has no plane either, as set_corners needs three
    // corners for one.
    const row rows[] = {
        {"good triangle", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true, false},
        {"good quad", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true, false},
        {"triangle repeating a vertex", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}}, true, true},
        {"quad repeating a vertex", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}}, true, true},
        {"quad closing on its first vertex", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0.005f}}, true, true},
        {"edge just long enough", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0.02f}}, true, false},
        {"plane never computed", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false, true},
        {"two vertices", {{0, 0, 0}, {1, 0, 0}}, true, true},
    };
    for (const row& r : rows) {
        owned_polygon p;
        set_corners(p.p, r.corners);
        // set_corners has already computed the plane, so zeroing it imitates one that never was.
        if (!r.compute_plane)
            p->plane = {{0, 0, 0}, 0};
        EXPECT_EQ(polygon_is_degenerate(p.p), r.degenerate) << r.what;
    }
}

TEST(polygon_ray_test, hits_misses_and_parallel_lines) {
    owned_polygon square;
    unit_square(square.p);
    struct row {
        const char* what;
        vector3 origin, dir;
        bool hit;
        float t;  // expected, or NAN when t must stay untouched
    };
    // The hit point is origin + t·dir, so t counts in lengths of dir: from z = 1 with a step of -2
    // it is 0.5. A negative t still counts as a hit, so a caller that looks ahead must check the
    // sign. A miss outside the outline writes t as well, while a slope of 0.0009 is taken as
    // parallel and leaves it alone.
    const row rows[] = {
        {"through the middle", {0.25f, 0.5f, 2}, {0, 0, -1}, true, 2},
        {"meets the plane outside", {3, 0.5f, 2}, {0, 0, -1}, false, 2},
        {"through a vertex", {1, 1, 1}, {0, 0, -2}, true, 0.5f},
        {"along the shared diagonal", {0.5f, 0.5f, -1}, {0, 0, 1}, true, 1},
        {"plane behind the origin", {0.5f, 0.5f, 1}, {0, 0, 1}, true, -1},
        {"parallel to the plane", {0.5f, 0.5f, 1}, {1, 0, 0}, false, NAN},
        {"almost parallel", {0.5f, 0.5f, 1}, {1, 0, 0.0009f}, false, NAN},
    };
    for (const row& r : rows) {
        float t = 1234.0f;
        // The direction comes before the origin in this call, the reverse of the order in the
        // rows.
        EXPECT_EQ(polygon_ray_test(square.p, r.dir, r.origin, t), r.hit) << r.what;
        if (std::isnan(r.t))
            EXPECT_EQ(t, 1234.0f) << r.what;
        else
            EXPECT_NEAR(t, r.t, tol) << r.what;
    }
}

// One triangle, so no second fan triangle can make up for a missed bound.
TEST(polygon_ray_test, triangle_corners_and_edges_are_hits) {
    owned_polygon tri;
    set_corners(tri.p, {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}});
    struct row {
        float x, y;
        bool hit;
    };
    // The slanted edge is x + y = 4: (2, 2) lies on it and hits, (2.01, 2) is just past it and
    // misses.
    const row rows[] = {{0, 0, true},  {4, 0, true},  {0, 4, true},       {2, 0, true},
                        {0, 2, true},  {2, 2, true},  {2.01f, 2, false},  {-0.01f, 1, false},
                        {1, -0.01f, false}, {1, 1, true}};
    for (const row& r : rows) {
        float t = 0;
        EXPECT_EQ(polygon_ray_test(tri.p, {0, 0, -1}, {r.x, r.y, 3}, t), r.hit) << r.x << ", " << r.y;
        EXPECT_NEAR(t, 3, tol);
    }
}

TEST(polygon_in_rect_and_box, bounds_are_inclusive) {
    owned_polygon square;
    unit_square(square.p);
    const float min[2] = {0, 0}, max[2] = {1, 1}, small_max[2] = {0.9f, 1};
    EXPECT_TRUE(polygon_in_rect(square.p, min, max));
    EXPECT_FALSE(polygon_in_rect(square.p, min, small_max));
    EXPECT_TRUE(polygon_in_box(square.p, {0, 0, 0}, {1, 1, 0}));
    EXPECT_FALSE(polygon_in_box(square.p, {0, 0, 0.1f}, {1, 1, 1}));

    polygon empty{};
    // An empty polygon has no vertex that could fall outside, so it passes both tests.
    EXPECT_TRUE(polygon_in_rect(empty, min, small_max));
    EXPECT_TRUE(polygon_in_box(empty, {5, 5, 5}, {6, 6, 6}));
}

TEST(polygon_floor_height, height_of_a_sloped_face_under_a_point) {
    owned_polygon slope;  // z = y over the square 0..10
    set_corners(slope.p, {{0, 0, 0}, {10, 0, 0}, {10, 10, 10}, {0, 10, 10}});
    owned_polygon reversed;  // same face wound the other way
    set_corners(reversed.p, {{0, 10, 10}, {10, 10, 10}, {10, 0, 0}, {0, 0, 0}});
    struct row {
        const char* what;
        float x, y;
        bool inside;
        float z;
    };
    const row rows[] = {
        {"inside", 5, 2.5f, true, 2.5f},
        {"inside near a corner", 9.9f, 9.9f, true, 9.9f},
        {"on an inner edge", 10, 5, true, 5},
        {"on the closing edge", 0, 4, true, 4},
        {"beyond the right edge", 15, 5, false, 0},
        {"below the face", 5, -1, false, 0},
    };
    // The reversed face has its normal pointing down and must still give the same heights, so the
    // inside test cannot depend on the winding.
    for (const polygon* p : {&slope.p, &reversed.p}) {
        for (const row& r : rows) {
            // The starting z plays no part in the lookup; -99 is replaced by the height on success
            // and kept on failure.
            vector3 point = {r.x, r.y, -99};
            EXPECT_EQ(polygon_floor_height(*p, point), r.inside) << r.what;
            EXPECT_NEAR(point.z, r.inside ? r.z : -99.0f, 1e-4f) << r.what;
        }
    }
}

TEST(polygon_floor_height, point_on_an_edge_line_counts_only_within_the_edge) {
    owned_polygon tri;
    set_corners(tri.p, {{0, 0, 2}, {10, 0, 2}, {0, 10, 2}});
    struct row {
        float x, y;
        bool inside;
    };
    // (12, 0) lies on the line through the bottom edge but past its end at x = 10, so being on an
    // edge's line is not enough.
    const row rows[] = {{5, 0, true}, {12, 0, false}, {-3, 0, false}, {5, 5, true}, {0, 5, true}, {0, 12, false}};
    for (const row& r : rows) {
        vector3 point = {r.x, r.y, 0};
        EXPECT_EQ(polygon_floor_height(tri.p, point), r.inside) << r.x << ", " << r.y;
        EXPECT_EQ(point.z, r.inside ? 2.0f : 0.0f);
    }
}

TEST(polygon_floor_height, vertical_face_has_no_height) {
    owned_polygon wall;
    set_corners(wall.p, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}});
    // The point lies in the wall, but many heights share its x and y, and solving the plane for z
    // would divide by a normal z of 0.
    vector3 point = {5, 0, 7};
    EXPECT_FALSE(polygon_floor_height(wall.p, point));
    EXPECT_EQ(point.z, 7.0f);
}

TEST_F(plane_eps_test, classify_with_tolerance) {
    const plane ground = {{0, 0, 1}, 0};
    struct row {
        const char* what;
        float z0, z1;  // heights of the square's two halves
        int side;
    };
    // For this plane the distance is simply z, and portal_eps is 0.05: -0.049 is still on the
    // plane, -0.06 is behind. Vertices on the plane do not count against a side, so heights 1 and
    // 0 give front, and crossing needs vertices beyond the tolerance on both sides.
    const row rows[] = {
        {"in the plane", 0, 0, polygon_on_plane},
        {"within eps", 0.04f, -0.049f, polygon_on_plane},
        {"in front", 1, 0.5f, polygon_front},
        {"in front touching", 1, 0, polygon_front},
        {"behind", -1, -0.06f, polygon_behind},
        {"crossing", 1, -1, polygon_crossing},
    };
    for (const row& r : rows) {
        owned_polygon p;
        set_corners(p.p, {{0, 0, r.z0}, {1, 0, r.z0}, {1, 1, r.z1}, {0, 1, r.z1}});
        EXPECT_EQ(polygon_classify(p.p, ground), r.side) << r.what;
    }
    polygon empty{};
    EXPECT_EQ(polygon_classify(empty, ground), polygon_on_plane);
}

TEST_F(plane_eps_test, classify_reads_portal_eps_at_each_call) {
    const plane ground = {{0, 0, 1}, 0};
    owned_polygon p;
    set_corners(p.p, {{0, 0, 0.04f}, {1, 0, 0.04f}, {1, 1, 0}});
    EXPECT_EQ(polygon_classify(p.p, ground), polygon_on_plane);
    // With 0.05 the height 0.04 is on the plane; with 0 it is in front. The fixture clears the
    // variables afterwards, so the next test starts from the defaults again.
    ASSERT_EQ(cvar_set_value("portal_eps", 0.0f), 0);
    EXPECT_EQ(polygon_classify(p.p, ground), polygon_front);
}

TEST_F(plane_eps_test, intersects_only_when_both_cross) {
    owned_polygon flat;  // z = 0, 0..2 square
    set_corners(flat.p, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    struct row {
        const char* what;
        std::vector<vector3> other;
        bool expected;
    };
    // An upright triangle cuts z = 0 in a segment that has to overlap the square's stretch of the
    // same line. In the second row it runs from y = 1.5 to 2.25 and overlaps 0..2; in the fourth
    // from 2.75 to 3.5, so the polygons cross each other's planes without meeting. Touching and
    // coplanar overlap count as no intersection.
    const row rows[] = {
        {"upright triangle through the middle", {{1, -1, -1}, {1, 3, -1}, {1, 1, 1}}, true},
        {"upright triangle piercing near an edge", {{0.5f, 1.5f, -1}, {0.5f, 3, -1}, {0.5f, 1.5f, 1}}, true},
        {"upright triangle beside it", {{3, 0, -1}, {3, 2, -1}, {3, 1, 1}}, false},
        {"upright triangle past its far end", {{1, 2.5f, -1}, {1, 4, -1}, {1, 3, 1}}, false},
        {"sharing only an edge", {{0, 0, 0}, {2, 0, 0}, {1, 0, 1}}, false},
        {"coplanar and overlapping", {{0.5f, 0.5f, 0}, {1.5f, 0.5f, 0}, {1, 1.5f, 0}}, false},
        {"resting on top", {{1, 0, 0}, {1, 2, 0}, {1, 1, 1}}, false},
    };
    for (const row& r : rows) {
        owned_polygon other;
        set_corners(other.p, r.other);
        EXPECT_EQ(polygon_intersects(flat.p, other.p), r.expected) << r.what;
        EXPECT_EQ(polygon_intersects(other.p, flat.p), r.expected) << r.what << " (swapped)";
    }
}

namespace {

void expect_positions(const polygon& p, std::vector<vector3> expected) {
    // A failure here ends this helper, not the calling test, and keeps the loop within the
    // polygon. The order counts too: the same outline begun at another vertex fails.
    ASSERT_EQ(p.vertex_count, expected.size());
    uint32_t i = 0;
    for (const vector3& e : expected) {
        EXPECT_VEC_NEAR(polygon_position(p, i), e.x, e.y, e.z, tol) << "vertex " << i;
        ++i;
    }
}

}  // namespace

TEST_F(plane_eps_test, split_through_two_opposite_corners) {
    owned_polygon square, front, back;
    unit_square(square.p);
    // Makes the normal (k, -k, 0) unit length, so distances can be held against portal_eps. The
    // distance is k·(x - y): 0 at V0 and V2, positive at V1, negative at V3. The two corners on
    // the plane go to both pieces and no vertex is created.
    const float k = static_cast<float>(M_SQRT1_2);
    polygon_split(square.p, {{k, -k, 0}, 0}, front.p, back.p);
    expect_positions(front.p, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    expect_positions(back.p, {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}});
}

TEST_F(plane_eps_test, split_across_two_edges_interpolates_the_new_vertices) {
    owned_polygon square, front, back;
    unit_square(square.p);
    // V1 gets another normal, so the crossing on edge V0 -> V1 blends them.
    polygon_set_normal(square.p, 1, {1, 0, 0});
    // V0 is 0.5 behind and V1 0.5 in front, so the new vertex sits halfway. It goes into both
    // pieces, and front starts with it because V0 itself is left out.
    polygon_split(square.p, {{1, 0, 0}, -0.5f}, front.p, back.p);
    expect_positions(front.p, {{0.5f, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.5f, 1, 0}});
    expect_positions(back.p, {{0, 0, 0}, {0.5f, 0, 0}, {0.5f, 1, 0}, {0, 1, 0}});

    // Crossing vertex 0 of front: halfway along V0 -> V1.
    EXPECT_VEC_NEAR(polygon_normal(front.p, 0), M_SQRT1_2, 0, M_SQRT1_2, tol);
    // Texture and colour are plain blends, here x = 0.5 and y = 0, whereas the blended normal
    // (0.5, 0, 0.5) is brought back to unit length.
    EXPECT_NEAR(front->tex_coords[0], 0.5f, tol);
    EXPECT_NEAR(front->tex_coords[1], 0.0f, tol);
    const float color[4] = {0.5f, 0, 0, 1};
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(front->colors[c], color[c], tol);
        EXPECT_NEAR(front->lit_colors[c], color[c], tol);
    }
    // Crossing on V2 -> V3 (front vertex 3) blends two equal normals.
    EXPECT_VEC_NEAR(polygon_normal(front.p, 3), 0, 0, 1, tol);
    EXPECT_NEAR(front->colors[4 * 3 + 1], 1.0f, tol);
}

TEST_F(plane_eps_test, split_keeps_near_plane_vertices_without_new_ones) {
    owned_polygon square, front, back;
    // V1 and V2 lie 0.03 behind x = 1: within eps, so on the plane.
    set_corners(square.p, {{0, 0, 0}, {0.97f, 0, 0}, {0.97f, 1, 0}, {0, 1, 0}});
    // V1 and V2 go to both pieces at their own x = 0.97, not moved onto the plane. Front gets just
    // these two, so a piece can have fewer vertices than a triangle.
    polygon_split(square.p, {{1, 0, 0}, -1}, front.p, back.p);
    expect_positions(front.p, {{0.97f, 0, 0}, {0.97f, 1, 0}});
    expect_positions(back.p, {{0, 0, 0}, {0.97f, 0, 0}, {0.97f, 1, 0}, {0, 1, 0}});

    // With no tolerance they are behind, and nothing reaches the front.
    ASSERT_EQ(cvar_set_value("portal_eps", 0.0f), 0);
    owned_polygon front0, back0;
    polygon_split(square.p, {{1, 0, 0}, -1}, front0.p, back0.p);
    EXPECT_EQ(front0->vertex_count, 0u);
    EXPECT_EQ(back0->vertex_count, 4u);
}

TEST_F(plane_eps_test, split_appends_and_reuses_buffers) {
    owned_polygon square, front, back;
    unit_square(square.p);
    const plane cut = {{1, 0, 0}, -0.5f};
    polygon_split(square.p, cut, front.p, back.p);
    polygon_split(square.p, cut, front.p, back.p);
    EXPECT_EQ(front->vertex_count, 8u);  // appended, not replaced

    // Emptied pieces take the next split without reallocating.
    front->vertex_count = back->vertex_count = 0;
    // Setting the count to 0 keeps the arrays and their capacity. The addresses are saved to show
    // that the next four vertices fit without new arrays.
    const float* positions = front->positions;
    const float* colors = back->colors;
    polygon_split(square.p, cut, front.p, back.p);
    EXPECT_EQ(front->vertex_count, 4u);
    EXPECT_EQ(front->positions, positions);
    EXPECT_EQ(back->colors, colors);
}

TEST(polygon_add_vertex, grows_in_steps_of_four) {
    owned_polygon p;
    const float tex[2] = {0.25f, 0.75f}, color[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    // The capacity stays above the count: the fourth vertex (i = 3) already moves it from 4 to 8,
    // and the eighth moves it to 12.
    const uint32_t capacity_after[] = {4, 4, 4, 8, 8, 8, 8, 12, 12};
    for (uint32_t i = 0; i < 9; ++i) {
        polygon_add_vertex(p.p, {float(i), 0, 0}, {0, 0, 1}, tex, color);
        EXPECT_EQ(p->vertex_count, i + 1);
        EXPECT_EQ(p->capacity, capacity_after[i]) << "after vertex " << i;
    }
    EXPECT_VEC_NEAR(polygon_position(p.p, 8), 8, 0, 0, 0.0f);
    EXPECT_VEC_NEAR(polygon_normal(p.p, 8), 0, 0, 1, 0.0f);
    EXPECT_EQ(p->tex_coords[2 * 8 + 1], 0.75f);
    EXPECT_EQ(p->colors[4 * 8 + 3], 0.4f);
    EXPECT_EQ(p->lit_colors[4 * 8 + 2], 0.3f);
}

TEST(polygon_transform, positions_plane_and_normals) {
    owned_polygon src, dst;
    unit_square(src.p);
    // Makes room for four vertices; the odd normals set next reveal whether a call writes normals.
    polygon_resize(dst.p, 4);
    for (int i = 0; i < 4; ++i)
        polygon_set_normal(dst.p, i, {9, 9, 9});
    dst->vertex_count = 2;  // left alone by the transforms
    // Turned 90 degrees about X and moved: the face now stands in y = 5.
    const matrix4 m = placement({0, 90, 0}, {10, 5, 0});

    // Handles the source's four vertices, not the destination's two. The turn maps (x, y, z) to
    // (x, -z, y), so (1, 1, 0) goes to (1, 0, 1) and, moved, to (11, 5, 1). The plane normal
    // becomes (0, -1, 0), which at y = 5 gives d = 5. Vertex normals are untouched until
    // polygon_transform below.
    polygon_transform_positions(dst.p, src.p, m);
    EXPECT_EQ(dst->vertex_count, 2u);
    const vector3 expected[4] = {{10, 5, 0}, {11, 5, 0}, {11, 5, 1}, {10, 5, 1}};
    for (int i = 0; i < 4; ++i)
        EXPECT_VEC_NEAR(polygon_position(dst.p, i), expected[i].x, expected[i].y, expected[i].z, tol);
    EXPECT_VEC_NEAR(dst->plane.normal, 0, -1, 0, tol);
    EXPECT_NEAR(dst->plane.d, 5, tol);
    EXPECT_VEC_NEAR(polygon_normal(dst.p, 0), 9, 9, 9, 0.0f);

    polygon_transform(dst.p, src.p, m);
    EXPECT_VEC_NEAR(polygon_normal(dst.p, 3), 0, -1, 0, tol);

    owned_polygon in_place;
    unit_square(in_place.p);
    polygon_transform_in_place(in_place.p, m);
    for (int i = 0; i < 4; ++i)
        EXPECT_VEC_NEAR(polygon_position(in_place.p, i), expected[i].x, expected[i].y, expected[i].z, tol);
    EXPECT_VEC_NEAR(polygon_normal(in_place.p, 1), 0, -1, 0, tol);
    EXPECT_NEAR(in_place->plane.d, 5, tol);
}

TEST(polygon_transform, grows_a_too_small_destination) {
    owned_polygon src, dst;
    unit_square(src.p);
    polygon_transform_positions(dst.p, src.p, placement({0, 0, 0}, {1, 0, 0}));
    // The capacity grows but the count stays 0, so a caller has to set the count itself.
    EXPECT_EQ(dst->vertex_count, 0u);
    ASSERT_GE(dst->capacity, 4u);
    EXPECT_VEC_NEAR(polygon_position(dst.p, 3), 1, 1, 0, 0.0f);
}

TEST(polygon_translate, moves_positions_and_plane) {
    owned_polygon p;
    unit_square(p.p);
    polygon_translate(p.p, {1, 2, 3});
    EXPECT_VEC_NEAR(polygon_position(p.p, 2), 2, 3, 3, 0.0f);
    EXPECT_VEC_NEAR(p->plane.normal, 0, 0, 1, 0.0f);
    // The new d is 0 - (0, 0, 1)·(1, 2, 3) = -3; motion within the plane does not affect it.
    EXPECT_NEAR(p->plane.d, -3, tol);

    owned_polygon src, dst;
    unit_square(src.p);
    polygon_resize(dst.p, 4);
    polygon_translate_from(dst.p, src.p, {0, 0, -2});
    EXPECT_VEC_NEAR(polygon_position(dst.p, 1), 1, 0, -2, 0.0f);
    EXPECT_VEC_NEAR(dst->plane.normal, 0, 0, 1, 0.0f);
    EXPECT_NEAR(dst->plane.d, 2, tol);
    EXPECT_VEC_NEAR(polygon_position(src.p, 1), 1, 0, 0, 0.0f);
}
