// Frustum records: clipping openings, side planes, and the polygon, box and
// volume visibility tests, against the engine camera's view cone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "math/bounding_volume.h"
#include "render_fixtures.h"

using namespace render_test;

namespace {

// An opening starts as a loop of vertices, which frustum_clip trims in place and
// frustum_build_planes turns into side planes through the eye; the visibility functions then test
// shapes against such planes. SetUp puts the eye at the origin looking down -Y with Z up, so
// negative y is ahead, and the camera's own frustum serves where no window is set. A positive
// plane distance means the inner or front side throughout.
class frustum_test : public ::testing::Test {
protected:
    void SetUp() override {
        ensure_cvars();
        renderer_init();
        place_camera({0, 0, 0});
        renderer.camera = &engine_camera;
    }
    void TearDown() override {
        // The clip tests change this shared setting, and the ring test further down checks against
        // 0.05 without setting it.
        cvar_set_string("portal_eps", "0.05");
        renderer.camera = nullptr;
    }
};

void set_opening(frustum& f, const std::vector<vector3>& vertices) {
    frustum_set_vertex_count(f, static_cast<uint16_t>(vertices.size()));
    for (size_t i = 0; i < vertices.size(); ++i) f.vertices[i] = vertices[i];
}

// A four-vertex face in the plane y = at, facing +Y (facing 1) or -Y (-1).
struct face {
    polygon p = {};
    face(float at, float x0, float x1, float z0, float z1, float facing) {
        polygon_resize(p, 4);
        const vector3 corners[4] = {{x0, at, z0}, {x1, at, z0}, {x1, at, z1}, {x0, at, z1}};
        for (int i = 0; i < 4; ++i) polygon_set_position(p, i, corners[i]);
        // Both facings use the same corner order, so the normal alone tells the front: for a face
        // at y = -100 the eye is 100 in front with facing 1 and 100 behind with -1.
        p.plane = plane_through({0, facing, 0}, corners[0]);
    }
    // Any convex corners, with the plane facing along normal.
    face(const std::vector<vector3>& corners, const vector3& normal) {
        polygon_resize(p, static_cast<uint32_t>(corners.size()));
        for (size_t i = 0; i < corners.size(); ++i) polygon_set_position(p, static_cast<uint32_t>(i), corners[i]);
        p.plane = plane_through(normal, corners[0]);
    }
    ~face() { polygon_clear(p); }
};

}  // namespace

TEST_F(frustum_test, clip_keeps_front_part_and_vertices_within_tolerance) {
    const float r = 1.0f / std::sqrt(2.0f);
    const plane diagonal = {{-r, -r, 0}, r};           // through (1,0) and (0,1), keeps (0,0)
    // The corner (1,1) lies 0.677 behind. With tolerance 0.05 the two corners at 0.03 count as on
    // the plane, so no crossings are added and 3 vertices stay; with 0 they are plainly in front,
    // both edges to (1,1) are cut, and 3 + 2 = 5 remain.
    const plane near_diagonal = {{-r, -r, 0}, r + 0.03f};  // those corners 0.03 in front
    struct row {
        const char* name;
        const char* eps;
        plane cut;
        bool kept;
        // Fewer than three vertices count as nothing: the cut at x = 1 leaves just one edge, so
        // the count drops to 0 as for an opening wholly cut away.
        uint16_t count;
    } rows[] = {
        {"through two corners keeps a triangle", "0.05", diagonal, true, 3},
        {"corners within tolerance are kept without crossings", "0.05", near_diagonal, true, 3},
        {"without tolerance the same plane makes crossings", "0", near_diagonal, true, 5},
        {"half plane keeps a rectangle", "0.05", {{1, 0, 0}, -0.5f}, true, 4},
        {"plane beyond the opening leaves nothing", "0.05", {{1, 0, 0}, -2.0f}, false, 0},
        {"plane touching one edge leaves a segment", "0.05", {{1, 0, 0}, -1.0f}, false, 0},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.name);
        cvar_set_string("portal_eps", c.eps);
        const float eps = std::stof(c.eps);
        frustum f;
        set_opening(f, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        EXPECT_EQ(frustum_clip(f, c.cut), c.kept);
        EXPECT_EQ(f.vertex_count, c.count);
        EXPECT_EQ(f.active, c.kept ? 1 : 0);
        for (uint16_t i = 0; i < f.vertex_count; ++i)
            EXPECT_GE(plane_distance(c.cut, f.vertices[i]), -eps - 1e-6f);
    }
}

TEST_F(frustum_test, clip_without_tolerance_keeps_exact_zeros_only) {
    cvar_set_string("portal_eps", "0");
    frustum f;
    set_opening(f, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    ASSERT_TRUE(frustum_clip(f, {{1, 0, 0}, -1.0f}));
    ASSERT_EQ(f.vertex_count, 4);
    // The crossings fall halfway along sides of length 2, at x = 1, which float holds exactly, so
    // the check allows no rounding.
    for (uint16_t i = 0; i < 4; ++i) EXPECT_GE(f.vertices[i].x, 1.0f);
}

TEST_F(frustum_test, built_planes_pass_through_the_eye_and_face_the_opening) {
    // Off the opening's axis and away from the origin, so planes drawn through the origin instead
    // of the eye would fail the distance check.
    engine_camera.pos = {5, 20, 3};
    frustum f;
    set_opening(f, {{-10, -100, -10}, {10, -100, -10}, {10, -100, 10}, {-10, -100, 10}});
    frustum_build_planes(f, &engine_camera);
    EXPECT_EQ(f.active, 1);
    EXPECT_EQ(f.eye, &engine_camera);
    const vector3 centre = {0, -100, 0};
    for (uint16_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(vector_length(f.planes[i].normal), 1.0f, 1e-5f);
        EXPECT_NEAR(plane_distance(f.planes[i], engine_camera.pos), 0.0f, 1e-3f);
        EXPECT_GT(plane_distance(f.planes[i], centre), 0.0f);
    }
    // Plane 0 belongs to the edge from the next-to-last to the last vertex.
    EXPECT_NEAR(plane_distance(f.planes[0], f.vertices[2]), 0.0f, 1e-3f);
    // With four vertices that edge runs from vertex 2 to 3; its two ends and the eye fix the
    // plane, so another numbering of the planes would fail.
    EXPECT_NEAR(plane_distance(f.planes[0], f.vertices[3]), 0.0f, 1e-3f);
}

TEST_F(frustum_test, polygon_test_against_the_camera_view) {
    struct row {
        const char* name;
        // The face over the whole view has no corner inside it, so testing corners alone would
        // miss it. The last face is turned to the eye and is ruled out by its place alone.
        float at, x0, x1, z0, z1, facing;
        bool visible;
    } rows[] = {
        {"small face ahead", -100, -10, 10, -10, 10, 1, true},
        {"the same face seen from behind", -100, -10, 10, -10, 10, -1, false},
        {"face covering the whole view", -100, -1000, 1000, -1000, 1000, 1, true},
        {"face beside the view", -100, 200, 300, -10, 10, 1, false},
        {"face across the right edge", -100, 50, 150, -10, 10, 1, true},
        {"face above the view", -100, -10, 10, 150, 250, 1, false},
        {"face behind the eye turned to it", 100, -10, 10, -10, 10, -1, false},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.name);
        face f(c.at, c.x0, c.x1, c.z0, c.z1, c.facing);
        EXPECT_EQ(frustum_test_polygon(f.p, *engine_camera.frustum), c.visible);
    }
}

TEST_F(frustum_test, box_test_against_the_camera_view) {
    struct row {
        const char* name;
        // All six sides of the box holding the eye are turned away from it, so facing alone cannot
        // decide that row.
        vector3 min, max;
        bool visible;
    } rows[] = {
        {"box holding the eye", {-10, -10, -10}, {10, 10, 10}, true},
        {"box ahead", {-50, -300, -50}, {50, -200, 50}, true},
        {"box behind", {-50, 200, -50}, {50, 300, 50}, false},
        {"box beside the view", {500, -300, -50}, {600, -200, 50}, false},
        {"box reaching into the view", {80, -100, -10}, {500, -50, 10}, true},
        {"box below the view", {-10, -100, -400}, {10, -50, -200}, false},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frustum_test_box(c.min, c.max, *engine_camera.frustum), c.visible);
    }
}

TEST_F(frustum_test, chain_in_list_follows_active_parents) {
    frustum a, b, inactive, outside, child, grandchild, after_gap;
    a.active = b.active = 1;
    a.next = &b;
    b.next = &inactive;  // the walk of the list stops here
    inactive.active = 0;
    outside.active = 1;
    child.active = 1;
    child.parent = &b;
    grandchild.active = 1;
    grandchild.parent = &child;
    after_gap.active = 1;
    after_gap.parent = &inactive;
    inactive.parent = &a;

    EXPECT_TRUE(frustum_chain_in_list(&a, &b));
    EXPECT_TRUE(frustum_chain_in_list(&a, &grandchild));
    EXPECT_FALSE(frustum_chain_in_list(&a, &outside));
    // False although b.next points at this record and its parent a is listed: being inactive ends
    // the list and the chain alike.
    EXPECT_FALSE(frustum_chain_in_list(&a, &inactive));
    // An inactive ancestor ends the chain before a listed one.
    EXPECT_FALSE(frustum_chain_in_list(&a, &after_gap));
    EXPECT_FALSE(frustum_chain_in_list(nullptr, &b));
}

TEST_F(frustum_test, volume_test_uses_the_room_frustums_or_the_camera) {
    test_world t(1);
    room& r = t[0];
    matrix4 identity;
    matrix_identity(identity);
    auto box = [&](const vector3& min, const vector3& max) {
        bounding_volume v;
        // The volume holds a pointer, not a copy, so identity has to outlive all four boxes.
        v.matrix = &identity;
        volume_make_box(v, &min, &max);
        volume_transform(v);
        return v;
    };
    bounding_volume ahead = box({-5, -200, -5}, {5, -190, 5});
    bounding_volume aside = box({50, -200, -5}, {60, -190, 5});
    bounding_volume behind = box({-5, 190, -5}, {5, 200, 5});
    bounding_volume around_eye = box({-5, -5, -5}, {5, 5, 5});

    // No active frustum: the camera's view decides.
    EXPECT_TRUE(room_test_volume(ahead, r));
    // At 200 ahead, x 50 is within the camera's view, but the window set below opens just 20 to
    // each side there, which reverses this answer.
    EXPECT_TRUE(room_test_volume(aside, r));
    EXPECT_FALSE(room_test_volume(behind, r));
    EXPECT_TRUE(room_test_volume(around_eye, r));  // no face turned to the camera

    // Seen through a narrow window, only what lies behind the window counts.
    frustum& f = *r.frustums;
    set_opening(f, {{-10, -100, -10}, {10, -100, -10}, {10, -100, 10}, {-10, -100, 10}});
    // The normal points away from the eye: the distance is -y - 100, so the eye is at -100 and a
    // point at y = -190 is at 90, beyond the window.
    f.base_plane = {{0, -1, 0}, -100};
    // This also makes the frustum active, and from then on the room's frustum decides in place of
    // the camera.
    frustum_build_planes(f, &engine_camera);
    EXPECT_TRUE(room_test_volume(ahead, r));
    EXPECT_FALSE(room_test_volume(aside, r));
    EXPECT_FALSE(room_test_volume(behind, r));

    for (bounding_volume* v : {&ahead, &aside, &behind, &around_eye}) volume_release(*v);
}

TEST_F(frustum_test, clip_of_an_opening_at_the_scratch_size_stays_within_it) {
    // A 256-gon losing one corner would need 257 vertices: the extra one is
    // dropped instead of written past the scratch buffer.
    const int n = static_cast<int>(renderer_scratch_size);
    std::vector<vector3> ring;
    for (int i = 0; i < n; ++i) {
        double a = 2 * M_PI * i / n;
        ring.push_back({static_cast<float>(10000 * std::cos(a)), static_cast<float>(10000 * std::sin(a)), 0});
    }
    frustum f;
    set_opening(f, ring);
    // Cuts off the corner at (10000, 0) alone; its neighbours stand at x 9997.
    ASSERT_TRUE(frustum_clip(f, {{-1, 0, 0}, 9998.0f}));
    // The ring keeps 255 corners, and the two cut edges would add one crossing each.
    EXPECT_EQ(f.vertex_count, n);
    for (uint16_t i = 0; i < f.vertex_count; ++i) EXPECT_LE(f.vertices[i].x, 9998.0f + 0.05f);
}

TEST_F(frustum_test, freeing_a_list_stops_at_the_camera_frustum) {
    frustum* head = frustum_new();
    head->next = frustum_new();
    head->next->next = engine_camera.frustum;  // never freed here
    frustum_free_list(head);
    frustum_free_list(nullptr);
    ASSERT_NE(engine_camera.frustum, nullptr);
    EXPECT_TRUE(engine_camera.frustum->camera_own);
    // The camera's frustum borrows the camera's clip_planes array; the pointer still set to it
    // shows that the record was left alone.
    EXPECT_EQ(engine_camera.frustum->planes, engine_camera.clip_planes);
}

TEST_F(frustum_test, polygon_test_through_a_window) {
    // A 20 x 20 window at y = -100 seen from the eye at the origin: at
    // y = -200 it opens onto |x|, |z| <= 20. Its first corner is (-10, -100, -10).
    frustum window;
    set_opening(window, {{-10, -100, -10}, {10, -100, -10}, {10, -100, 10}, {-10, -100, 10}});
    window.base_plane = {{0, -1, 0}, -100};
    // The side plane through x = 10 has its normal along (-10, -1, 0). At y = -200 a point at x 20
    // gives -200 + 200 = 0 and counts as inside, while x 25 gives -50, outside.
    frustum_build_planes(window, &engine_camera);
    const vector3 toward_eye = {0, 1, 0};
    struct row {
        const char* name;
        std::vector<vector3> corners;
        // The last face has its middle at (20, 200, 20), the window's first corner times -2. It
        // lies on the line through that corner and the eye but on the far side, so a ray test that
        // ignored direction would call it visible.
        vector3 normal;
        bool visible;
    } rows[] = {
        {"inside, away from the first corner's ray",
         {{5, -200, 5}, {15, -200, 5}, {15, -200, 15}, {5, -200, 15}}, toward_eye, true},
        {"across one side", {{15, -200, -5}, {30, -200, -5}, {30, -200, 5}, {15, -200, 5}}, toward_eye, true},
        {"beside the window", {{25, -200, -5}, {35, -200, -5}, {35, -200, 5}, {25, -200, 5}}, toward_eye, false},
        {"off a corner", {{25, -200, 25}, {35, -200, 25}, {35, -200, 35}, {25, -200, 35}}, toward_eye, false},
        {"a corner on a side plane, the rest outside", {{20, -200, 0}, {30, -200, 0}, {30, -200, 5}}, toward_eye,
         true},
        {"inside, seen from behind", {{5, -200, 5}, {15, -200, 5}, {15, -200, 15}, {5, -200, 15}}, {0, -1, 0},
         false},
        {"behind the eye on the first corner's line, turned to it",
         {{15, 200, 15}, {25, 200, 15}, {25, 200, 25}, {15, 200, 25}}, {0, -1, 0}, false},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.name);
        face f(c.corners, c.normal);
        EXPECT_EQ(frustum_test_polygon(f.p, window), c.visible);
    }
}
