// The camera as the renderer uses it: its own frustum, attached to the
// camera's clip planes, and the frustum's base plane and first vertex kept
// in step with the eye.
#include <gtest/gtest.h>

#include "game/camera.h"
#include "render/frustum.h"
#include "render/view.h"

namespace {

// Follows a camera's frustum from attachment through per-frame updates to its release.
// view_attach_camera gives the camera a frustum whose planes pointer is the camera's own
// clip_planes array, and view_update then refreshes those planes together with the frustum's base
// plane and first vertex. A camera without a frustum can be updated too, and gets its planes
// alone.
vector3 xyz(const float v[4]) { return {v[0], v[1], v[2]}; }

struct viewed_camera {
    camera c;
    viewed_camera() {
        camera_init(c);
        view_attach_camera(c);
    }
    // The frustum is released first, while the camera that points to it is still intact.
    ~viewed_camera() {
        view_release_camera(c);
        camera_release(c);
    }
};

}  // namespace

TEST(view_attach_camera, gives_the_camera_its_own_frustum_once) {
    viewed_camera t;
    const camera& c = t.c;
    ASSERT_NE(c.frustum, nullptr);
    EXPECT_EQ(c.frustum->active, 1);
    EXPECT_EQ(c.frustum->eye, &c);
    EXPECT_EQ(c.frustum->vertex_count, 4);
    EXPECT_EQ(c.frustum->planes, c.clip_planes);
    EXPECT_NE(c.frustum->vertices, nullptr);
    EXPECT_EQ(c.frustum->parent, nullptr);
    EXPECT_EQ(c.frustum->next, nullptr);
    EXPECT_TRUE(c.frustum->camera_own);

    // Attaching again must keep the same record, since a second one would replace the pointer and
    // leave the first without an owner.
    frustum* first = c.frustum;
    view_attach_camera(t.c);
    EXPECT_EQ(t.c.frustum, first);
}

TEST(view_release_camera, frees_the_frustum) {
    camera c;
    camera_init(c);
    view_attach_camera(c);
    view_release_camera(c);
    EXPECT_EQ(c.frustum, nullptr);
    view_release_camera(c);  // twice is harmless
}

TEST(view_update, the_frustum_starts_at_the_eye_along_the_view) {
    struct view_case {
        vector3 pos;
        vector3 angles;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{1000, -2000, 300}, {0.7f, -0.3f, 0.1f}},
        {{-5e4f, 3e4f, 1e3f}, {3.0f, 1.2f, -0.4f}},
    };
    for (const view_case& k : cases) {
        viewed_camera t;
        camera& c = t.c;
        c.near = 10.0f;
        camera_set_fov(c, 75.0f, 4.0f / 3.0f);
        camera_set_angles(c, k.angles);
        c.pos = k.pos;
        // The update comes after field of view, angles and position are set, because the values
        // checked below are derived from them.
        view_update(c);

        const vector3 view = xyz(c.view_dir);
        const vector3 ahead = c.pos + view;
        // Rounding grows with the distance from the origin: the third position is about 58,000
        // units out, which allows an error of about 0.058.
        const float pos_tol = 1e-6f * (1 + vector_length(c.pos));
        for (int i = 0; i < 4; ++i) EXPECT_GT(plane_distance(c.clip_planes[i], ahead), 0.0f) << i;
        const frustum& f = *c.frustum;
        EXPECT_EQ(f.planes, c.clip_planes);
        // A tolerance of zero asks for the very same floats as in view_dir.
        EXPECT_NEAR(f.base_plane.normal.x, view.x, 0.0f);
        EXPECT_NEAR(f.base_plane.normal.y, view.y, 0.0f);
        EXPECT_NEAR(f.base_plane.normal.z, view.z, 0.0f);
        // The base plane passes through the eye, so dot(view, pos) + d = 0 and d is the negated
        // dot product.
        EXPECT_NEAR(f.base_plane.d, -vector_dot(view, c.pos), pos_tol);
        EXPECT_NEAR(f.vertices[0].x, ahead.x, 0.0f);
        EXPECT_NEAR(f.vertices[0].y, ahead.y, 0.0f);
        EXPECT_NEAR(f.vertices[0].z, ahead.z, 0.0f);
    }
}

TEST(view_update, a_camera_without_a_frustum_gets_its_planes_only) {
    camera c;
    camera_init(c);
    camera_set_angles(c, {0, 0, 0});
    view_update(c);
    EXPECT_EQ(c.frustum, nullptr);
    EXPECT_GT(plane_distance(c.clip_planes[0], xyz(c.view_dir)), 0.0f);
}
