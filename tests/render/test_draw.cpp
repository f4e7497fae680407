// Drawing in a real GL context (private Xvfb): which faces reach GL in which
// pass, counted with GL's feedback mode, and the GL state every drawing call
// must leave as it found it.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <vector>

#include "render/draw.h"
#include "render/visibility.h"
#include "gl_feedback.h"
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

// A projection that holds the whole of the small test worlds, so feedback
// reports every line drawn; the drawing itself reads only the model-view.
void see_everything() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-5000, 5000, -5000, 5000, -5000, 5000);
    glMatrixMode(GL_MODELVIEW);
}

// Where GL puts a world point in the window, with the current matrices.
vector3 window_position(const vector3& p) {
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble x = 0, y = 0, z = 0;
    gluProject(p.x, p.y, p.z, model, projection, viewport, &x, &y, &z);
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

// Whether one of the vertices is the world point p (with texture coordinate
// (s, t) when given).
bool has_corner(const std::vector<feedback_vertex>& corners, const vector3& p, const float* st = nullptr) {
    const vector3 w = window_position(p);
    for (const feedback_vertex& c : corners)
        if (std::fabs(c.window.x - w.x) < 0.01f && std::fabs(c.window.y - w.y) < 0.01f &&
            std::fabs(c.window.z - w.z) < 1e-4f && (!st || (c.s == st[0] && c.t == st[1])))
            return true;
    return false;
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
    gl_feedback c = feedback_of([] { draw_world(); });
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
    gl_feedback c = feedback_of([] { draw_world(); });
    EXPECT_EQ(c.polygons, 0);
    EXPECT_EQ(c.lines, 0);
}

TEST_F(draw_test, each_debug_view_draws_its_own_lines) {
    see_everything();
    struct row {
        const char* name;
        uint32_t flags;
        int lines;
    } rows[] = {
        {"none", 0, 0},
        {"room boxes: twelve edges for each visible room", render_room_boxes, 2 * 12},
        {"portals: the two windows of room 0", render_portals, 2 * 4},
        {"frustums: room 1 is seen through two, room 0 through none", render_frustums, 2 * 4},
        {"bounding volumes: the static mesh's six faces", render_volumes, 6 * 4},
        {"normals: one vertex each in the sky, room 0 and the static mesh", render_normals, 3},
        {"axes: the static mesh's three", render_axes, 3},
        {"skipping room geometry draws no lines", render_skip_room, 0},
        {"skipping room geometry drops room 0's normal", render_skip_room | render_normals, 2},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.name);
        renderer.render_flags = c.flags;
        visibility_update();
        EXPECT_EQ(feedback_of([] { draw_world(); }).lines, c.lines);
    }
    renderer.render_flags = 0;
}

TEST_F(draw_test, end_level_cells_are_outlined_unless_solid) {
    see_everything();
    struct row {
        const char* name;
        int16_t trigger;
        int32_t floor, ceiling;
        int lines;
    } rows[] = {
        {"end-level cell: two loops and four uprights", 1, -200, 200, 12},
        {"cell without the trigger", 0, -200, 200, 0},
        {"solid floor", 1, sector_solid, 200, 0},
        {"solid ceiling", 1, -200, sector_solid, 0},
    };
    // Cell (1, 2) of room 1, whose origin is (2048, -1024).
    t[1].transform.m[12] = 2048;
    t[1].transform.m[13] = -1024;
    for (const row& c : rows) {
        SCOPED_TRACE(c.name);
        t[1].sectors.resize(1);
        sector& s = t[1].sectors[0];
        s.room = &t[1];
        s.index_x = 1;
        s.index_y = 2;
        s.end_level_trigger = c.trigger;
        s.floor = c.floor;
        s.ceiling = c.ceiling;
        visibility_update();
        const gl_feedback drawn = feedback_of([] { draw_world(); });
        EXPECT_EQ(drawn.lines, c.lines);
        if (c.lines == 0) continue;
        for (float x : {3072.0f, 4096.0f})
            for (float y : {1024.0f, 2048.0f})
                for (float z : {-200.0f, 200.0f})
                    EXPECT_TRUE(has_corner(drawn.line_ends, {x, y, z})) << x << " " << y << " " << z;
    }
}

TEST_F(draw_test, blended_faces_come_last_farthest_room_first) {
    t[1].mesh = std::make_unique<render_mesh>();
    make_mesh(*t[1].mesh, -300, {2});
    visibility_update();
    ASSERT_EQ(blended_rooms(), (std::vector<uint32_t>{0, 1}));
    gl_feedback c = feedback_of([] { draw_world(); });
    // sky, room 0's two, the static mesh's one, then the blended pass
    ASSERT_EQ(c.polygons, 6);
    EXPECT_TRUE(has_corner(c.corners[4], {0, -300, 0}));  // room 1, found last
    EXPECT_TRUE(has_corner(c.corners[5], {8, -50, 0}));   // room 0
}

TEST_F(draw_test, room_sprites_face_the_camera_once_and_bad_ones_are_skipped) {
    sprite quad;
    for (int k = 0; k < 8; ++k) quad.tex_coords[k] = 0.125f * (k + 1);
    quad.left = -10;
    quad.right = 10;
    quad.bottom = -5;
    quad.top = 15;
    t[1].sprites.resize(2);
    t[1].sprites[0].sprite = &quad;
    t[1].sprites[0].position = {30, -250, 0};
    t[1].sprites[1].position = {-30, -250, 0};  // a bad sprite index left it without one
    visibility_update();
    gl_feedback c = feedback_of([] { draw_world(); });
    for (const room_sprite& s : t[1].sprites) EXPECT_EQ(s.drawn, 1);
    // The quad reaches feedback as two triangles, right after room 1's
    // static mesh. At yaw 0 left_dir is +X and up_dir +Z: corner 0 lies
    // right along left_dir and bottom along up_dir from the position, and
    // so on round the quad, each with its own texture coordinate.
    ASSERT_EQ(c.polygons, 5 + 2);
    const vector3 corners[4] = {{30 + 10, -250, -5}, {30 - 10, -250, -5}, {30 - 10, -250, 15}, {30 + 10, -250, 15}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const float* st = &quad.tex_coords[2 * k];  // texture coordinate k at corner k
        EXPECT_TRUE(has_corner(c.corners[4], corners[k], st) || has_corner(c.corners[5], corners[k], st));
    }

    // Drawn once per frame: the room drawn again adds nothing.
    EXPECT_EQ(feedback_of([&] { draw_room(t[1]); }).polygons, 0);
}
