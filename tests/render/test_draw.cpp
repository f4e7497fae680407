// Drawing in a real GL context (private Xvfb): which faces reach GL in which
// pass, counted with GL's feedback mode, and the GL state every drawing call
// must leave as it found it.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <vector>

#include "render/draw.h"
#include "render/visibility.h"
#include "gl_window.h"
#include "render_fixtures.h"

using namespace render_test;

namespace {

gl_window window;
std::string window_problem;

// A triangle in the plane y = at that faces the camera (counter-clockwise
// on screen for the view along -Y), white, with the given transparency.
void set_triangle(polygon& p, float at, float x, float z, float size, uint16_t transparency) {
    polygon_resize(p, 3);
    const vector3 corners[3] = {{x, at, z}, {x - size, at, z}, {x, at, z + size}};
    for (int i = 0; i < 3; ++i) {
        polygon_set_position(p, i, corners[i]);
        polygon_set_normal(p, i, {0, 1, 0});
        for (int c = 0; c < 4; ++c) p.colors[4 * i + c] = p.lit_colors[4 * i + c] = 1.0f;
        p.tex_coords[2 * i] = p.tex_coords[2 * i + 1] = 0.0f;
    }
    polygon_find_plane(p);
    p.transparency = transparency;
}

// A mesh of triangles at y = at with the given transparencies, the opaque
// ones (below 2) first as the mesh builder leaves them.
void make_mesh(render_mesh& m, float at, const std::vector<uint16_t>& transparencies) {
    m.polygons = polygon_array_new(static_cast<uint32_t>(transparencies.size()));
    m.polygon_count = static_cast<uint32_t>(transparencies.size());
    m.opaque_count = 0;
    for (size_t i = 0; i < transparencies.size(); ++i) {
        set_triangle(m.polygons[i], at, 4.0f * i, 0.0f, 3.0f, transparencies[i]);
        if (transparencies[i] < 2) m.opaque_count++;
    }
    m.positions = {0, at, 0};
    m.normals = {0, 1, 0};
    m.vertex_count = 1;
}

struct feedback_counts {
    int polygons = 0;
    int lines = 0;
};

// Runs fn in feedback mode and counts the primitives GL would have drawn.
template <typename Fn>
feedback_counts feedback_of(Fn&& fn) {
    static std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    fn();
    GLint n = glRenderMode(GL_RENDER);
    EXPECT_GE(n, 0) << "feedback buffer overflow";
    feedback_counts c;
    for (GLint i = 0; i < n;) {
        GLint token = static_cast<GLint>(buffer[i++]);
        switch (token) {
            case GL_POLYGON_TOKEN: {
                GLint vertices = static_cast<GLint>(buffer[i++]);
                i += 3 * vertices;
                c.polygons++;
                break;
            }
            case GL_LINE_TOKEN:
            case GL_LINE_RESET_TOKEN:
                i += 6;
                c.lines++;
                break;
            case GL_POINT_TOKEN:
            case GL_BITMAP_TOKEN:
            case GL_DRAW_PIXEL_TOKEN:
            case GL_COPY_PIXEL_TOKEN:
                i += 3;
                break;
            case GL_PASS_THROUGH_TOKEN:
                i += 1;
                break;
            default:
                ADD_FAILURE() << "unknown feedback token " << token;
                return c;
        }
    }
    return c;
}

class draw_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { window_problem = window.open(160, 120); }
    static void TearDownTestSuite() { window.close_window(); }

    // Room 0 holds the camera and has three faces (the last one blended);
    // room 1 lies behind two windows of room 0 and holds a static mesh with
    // one opaque and one blended face that is seen through both windows.
    // The sky model has one opaque and one blended face.
    test_world t{2};
    render_mesh room_mesh, static_faces, sky_mesh;
    animated_model sky;

    void SetUp() override {
        if (!window_problem.empty()) GTEST_SKIP() << window_problem;
        ensure_cvars();
        place_camera({0, 0, 0});
        glViewport(0, 0, 160, 120);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_LIGHT0);
        glDisable(GL_CULL_FACE);
        glDisable(GL_TEXTURE_2D);
        camera_apply(engine_camera);

        t.set_box(0, {-200, -100, -200}, {200, 100, 200});
        t.set_box(1, {-200, -400, -200}, {200, -100, 200});
        t.add_portal(0, 1, -100, -60, -5, -20, 20);
        t.add_portal(0, 1, -100, 5, 60, -20, 20);
        t[0].mesh = std::make_unique<render_mesh>();
        make_mesh(*t[0].mesh, -50, {0, 1, 2});

        make_mesh(static_faces, 0, {0, 2});
        std::vector<static_mesh>(1).swap(t[1].static_meshes);
        t[1].static_count = 1;
        static_mesh& s = t[1].static_meshes[0];
        matrix_identity(s.transform);
        s.transform.m[13] = -300;
        s.mesh = &static_faces;
        const vector3 lo = {-20, -5, -20}, hi = {20, 5, 20};
        s.volume.matrix = &s.transform;
        volume_make_box(s.volume, &lo, &hi);
        volume_transform(s.volume);

        make_mesh(sky_mesh, -80, {0, 2});
        sky.frames.resize(1);
        sky.poses.resize(1);
        matrix_identity(sky.poses[0].local);
        sky.frames[0].bone_count = 1;
        sky.frames[0].poses = &sky.poses[0];
        sky.first_mesh = &sky_mesh;
        t.w.sky_model = &sky;

        t.attach();
        visibility_update();
        ASSERT_EQ(visible_rooms(), (std::vector<uint32_t>{0, 1}));
        ASSERT_EQ(active_frustums(t[1]), 2);
    }
};

}  // namespace

TEST_F(draw_test, each_pass_draws_its_faces_once) {
    struct row {
        const char* name;
        uint32_t flags;
        int polygons;
    } rows[] = {
        // sky 1 + room 2 + static 1 (once, though seen twice) + room blended 1
        {"plain", 0, 5},
        // room faces gone; its blended face, the sky and the static mesh stay
        {"skip room geometry", render_skip_room, 3},
        {"debug outlines add no faces", render_room_boxes | render_portals | render_frustums | render_volumes, 5},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.name);
        renderer.render_flags = c.flags;
        visibility_update();
        EXPECT_EQ(feedback_of([] { draw_world(); }).polygons, c.polygons);
        EXPECT_EQ(t[1].static_meshes[0].drawn, 1);
    }
    renderer.render_flags = 0;
}

TEST_F(draw_test, wireframe_draws_outlines_instead_of_faces) {
    renderer.render_flags = render_wireframe;
    renderer.polygon_mode = GL_LINE_LOOP;
    feedback_counts c = feedback_of([] { draw_world(); });
    EXPECT_EQ(c.polygons, 0);
    EXPECT_EQ(c.lines, 5 * 3);  // every triangle as three edges
    renderer.render_flags = 0;
    renderer.polygon_mode = GL_POLYGON;
}

TEST_F(draw_test, static_mesh_outside_the_windows_is_not_drawn) {
    static_mesh& s = t[1].static_meshes[0];
    s.transform.m[12] = 150;  // beyond the right window's edge as seen from the eye
    s.transform.m[13] = -120;
    volume_transform(s.volume);
    visibility_update();
    EXPECT_EQ(feedback_of([] { draw_world(); }).polygons, 4);
    EXPECT_EQ(s.drawn, 0);
}

TEST_F(draw_test, drawing_leaves_the_gl_state_as_it_found_it) {
    renderer.render_flags = 0xFF;
    glLineWidth(2.0f);
    GLint depth_before = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_before);
    for (int frame = 0; frame < 3; ++frame) {
        visibility_update();
        draw_world();
    }
    GLint depth_after = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_after);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(depth_after, depth_before);
    EXPECT_EQ(width, 2.0f);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    renderer.render_flags = 0;
    renderer.polygon_mode = GL_POLYGON;
}

TEST_F(draw_test, nothing_is_drawn_without_a_world) {
    renderer.world = nullptr;
    feedback_counts c = feedback_of([] { draw_world(); });
    EXPECT_EQ(c.polygons, 0);
    EXPECT_EQ(c.lines, 0);
}
