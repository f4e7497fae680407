// The balls in a real GL context (private Xvfb): every ball is drawn from
// one shared sphere, which must give the very pixels of the GLU sphere the
// balls were first drawn with, solid and lit or (r_debug) wire, from every
// side; the drawing leaves GL's arrays off and the colour white. Then the
// balls by level of detail (r_ball_lod).
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/cvar.h"
#include "physics/physics.h"
#include "render/draw_physics.h"
#include "render/gl_pixels.h"
#include "render/visibility.h"
#include "gl_window.h"
#include "render_fixtures.h"

using namespace render_test;

namespace {

// Each pose of the ball is drawn twice from the same cleared state, once by GLU as the reference
// and once by draw_physics_bodies, and the two readbacks are compared byte for byte. One window
// serves the whole suite, while SetUp starts physics and sets the view and light again. The
// modelview stays the identity between draws, so the body's transform alone places the ball before
// an eye at the origin looking down -Z.
constexpr int width = 160;
constexpr int height = 120;

gl_window window;
std::string window_problem;

class draw_physics_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { window_problem = window.open(width, height); }
    static void TearDownTestSuite() {
        // Runs while the window still stands, since GL objects can only be deleted with their
        // context current.
        draw_physics_release();
        window.close_window();
    }

    void SetUp() override {
        if (!window_problem.empty()) GTEST_SKIP() << window_problem;
        ensure_cvars();
        physics_init();
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(60.0, static_cast<double>(width) / height, 10.0, 5000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
        const GLfloat light[4] = {0.3f, 0.5f, 1.0f, 0.0f};
        // GL passes the position through the modelview of this moment, so the identity has to be
        // loaded first; the zero w makes it a direction.
        glLightfv(GL_LIGHT0, GL_POSITION, light);
    }
    void TearDown() override {
        physics_release_world();
        physics_shutdown();
        cvar_set_string("r_debug", "1");
    }
};

std::vector<GLubyte> pixels() { return gl_read_pixels(width, height); }

void clear() {
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // With GL_COLOR_MATERIAL on, a drawing that did not set white itself would come out dark and
    // differ from the reference.
    glColor3f(0.0f, 0.0f, 0.0f);
}

std::vector<unsigned char> glu_sphere_at(const matrix4& t, bool wire) {
    clear();
    GLUquadric* q = gluNewQuadric();
    gluQuadricTexture(q, GL_TRUE);
    gluQuadricDrawStyle(q, wire ? GLU_LINE : GLU_FILL);
    glColor3f(1.0f, 1.0f, 1.0f);
    glPushMatrix();
    glMultMatrixf(t.m);
    gluSphere(q, 128.0, 12, 12);
    glPopMatrix();
    gluDeleteQuadric(q);
    return pixels();
}

TEST_F(draw_physics_test, ball_gives_the_pixels_of_the_glu_sphere_solid_and_wire_from_every_side) {
    physics_body* ball = spawn_ball({0, 0, -400}, {0, 0, 1}, nullptr);
    ASSERT_NE(ball, nullptr);
    for (const char* debug : {"0", "1"}) {
        cvar_set_string("r_debug", debug);
        for (float angle = 0.0f; angle < 360.0f; angle += 47.0f) {
            matrix4 t;
            matrix_identity(t);
            t.m[14] = -400.0f;
            matrix_rotate_x(t, angle);
            matrix_rotate_z(t, angle * 0.7f);
            physics_body_set_transform(ball, t);
            // The transform is read back from the body rather than taken from t, so rounding
            // inside physics reaches both pictures alike.
            const std::vector<unsigned char> expected = glu_sphere_at(physics_body_transform(ball), debug[0] == '1');
            clear();
            draw_physics_bodies();
            const std::vector<unsigned char> drawn = pixels();
            int differing = 0, lit = 0;
            for (size_t i = 0; i < drawn.size(); ++i) differing += drawn[i] != expected[i] ? 1 : 0;
            // Steps over the red bytes: the background's 0.2 is stored as 51, below the limit of
            // 100, so two empty pictures cannot pass as equal balls.
            for (size_t i = 0; i < drawn.size(); i += 4) lit += drawn[i] > 100 ? 1 : 0;
            EXPECT_EQ(differing, 0) << "r_debug " << debug << " at " << angle << " degrees";
            EXPECT_GT(lit, debug[0] == '1' ? 100 : 1000) << "r_debug " << debug << ": the ball is in view";
        }
    }
    GLfloat colour[4] = {0, 0, 0, 0};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    // clear() left black before the last drawing, so white here was set by draw_physics_bodies.
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[1], 1.0f);
    EXPECT_EQ(colour[2], 1.0f);
    for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_COLOR_ARRAY})
        EXPECT_FALSE(glIsEnabled(array)) << "client array " << array;
}

}  // namespace

// With r_ball_lod, through the engine's own camera and visibility pass: a
// ball close to the camera keeps the very pixels of the full sphere, a ball
// in a room the portals do not show or behind the camera is not drawn, and
// the triangles follow the size on screen.
namespace {

constexpr int lod_width = 320;
constexpr int lod_height = 240;

std::vector<GLubyte> lod_pixels() { return gl_read_pixels(lod_width, lod_height); }

class ball_detail_test : public gl_window_test<lod_width, lod_height> {
protected:
    void SetUp() override {
        gl_window_test::SetUp();
        if (IsSkipped()) return;
        ensure_cvars();
        physics_init();
        glViewport(0, 0, lod_width, lod_height);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
        cvar_set_string("r_debug", "0");
    }
    void TearDown() override {
        if (IsSkipped()) return;
        physics_release_world();
        physics_shutdown();
        cvar_set_string("r_debug", "1");
        cvar_set_string("r_ball_lod", "0");
        renderer.world = nullptr;
        renderer.camera = nullptr;
    }

    // The camera at the origin looking along -Y (90 degrees, square
    // pixels: a unit at depth d spans 120 / d pixels), a box room around
    // it, and a second room in front that no portal leads into; then the
    // visibility pass.
    void look(test_world& t) {
        place_camera({0, 0, 0});
        engine_camera.aspect = static_cast<float>(lod_width) / lod_height;
        camera_set_fov(engine_camera, 90.0f, engine_camera.aspect);
        view_update(engine_camera);
        t.set_box(0, {-4000, -1000, -4000}, {4000, 1000, 4000});
        t.set_box(1, {-4000, -9000, -4000}, {4000, -1000, 4000});
        t.attach();
        visibility_update();
        camera_apply(engine_camera);
        const GLfloat light[4] = {0.3f, 0.5f, 1.0f, 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, light);
    }

    static std::vector<unsigned char> drawn(const char* lod) {
        cvar_set_string("r_ball_lod", lod);
        clear();
        draw_physics_bodies();
        return lod_pixels();
    }
};

}  // namespace

TEST(ball_detail, triangles_follow_the_size_on_screen) {
    struct row {
        float pixels;  // the ball's radius on screen
        uint32_t triangles;
    } rows[] = {
        {500.0f, 288}, {48.0f, 288},  // close: the full sphere on its own, as without levels
        {47.9f, 264}, {20.0f, 264},   // the full sphere's 12 x 12, from the batch
        {19.9f, 80}, {11.0f, 80},     // 8 x 6
        {10.9f, 36}, {5.0f, 36},      // 6 x 4
        {4.9f, 8}, {1.0f, 8}, {0.0f, 8},  // an octahedron for a ball of a few pixels
    };
    for (const row& r : rows) EXPECT_EQ(ball_detail_triangles(r.pixels), r.triangles) << r.pixels << " pixels";
}

TEST_F(ball_detail_test, a_near_ball_keeps_the_pixels_of_the_full_sphere) {
    test_world t(2);
    look(t);
    // 300 ahead: 51 pixels of radius, turned a little.
    physics_body* ball = spawn_ball({40, -300, -20}, {0, 0, 1}, &t[0]);
    ASSERT_NE(ball, nullptr);
    matrix4 m = physics_body_transform(ball);
    matrix_rotate_x(m, 33.0f);
    physics_body_set_transform(ball, m);
    const std::vector<unsigned char> before = drawn("0");
    const std::vector<unsigned char> with_levels = drawn("1");
    int differing = 0, lit = 0;
    for (size_t i = 0; i < before.size(); ++i) differing += before[i] != with_levels[i];
    for (size_t i = 0; i < before.size(); i += 4) lit += before[i] > 100;
    EXPECT_EQ(differing, 0);
    EXPECT_GT(lit, 2000) << "the ball fills much of the view";
    EXPECT_EQ(draw_physics_counts().drawn, 1u);
    EXPECT_EQ(draw_physics_counts().triangles, 288u);
}

TEST_F(ball_detail_test, a_ball_in_a_room_not_shown_or_out_of_view_is_not_drawn) {
    test_world t(2);
    look(t);
    ASSERT_FALSE(in_visible_list(&t[1]));
    struct row {
        const char* what;
        vector3 at;
        int room;
        uint32_t visited, drawn;
    } rows[] = {
        {"in the room no portal shows, in front of the camera", {0, -3000, 0}, 1, 0, 0},
        {"behind the camera", {0, 3000, 0}, 0, 1, 0},
        {"beside the view, wholly outside it", {-3000, -1500, 0}, 0, 1, 0},
        {"in front, in the camera's room", {0, -3000, 0}, 0, 1, 1},
    };
    for (const row& r : rows) {
        physics_body* ball = spawn_ball(r.at, {0, 0, 1}, &t[r.room]);
        ASSERT_NE(ball, nullptr);
        const std::vector<unsigned char> shown = drawn("1");
        const std::vector<unsigned char> empty = (clear(), lod_pixels());
        EXPECT_EQ(draw_physics_counts().visited, r.visited) << r.what;
        EXPECT_EQ(draw_physics_counts().drawn, r.drawn) << r.what;
        EXPECT_EQ(shown != empty, r.drawn > 0) << r.what;
        physics_body_delete(ball);
    }
}

TEST_F(ball_detail_test, far_balls_come_coarser_from_one_batch_that_leaves_the_arrays_off) {
    test_world t(2);
    look(t);
    // Depths of 1000 to 40000: 15.4 pixels down to under one.
    std::vector<physics_body*> balls;
    uint32_t expected = 0;
    for (float depth : {1000.0f, 2000.0f, 4000.0f, 8000.0f, 20000.0f, 40000.0f}) {
        balls.push_back(spawn_ball({0, -depth, 0}, {0, 0, 1}, nullptr));
        expected += ball_detail_triangles(128.0f * 120.0f / depth);
    }
    const std::vector<unsigned char> shown = drawn("1");
    EXPECT_EQ(draw_physics_counts().drawn, 6u);
    EXPECT_EQ(draw_physics_counts().triangles, expected);
    EXPECT_LT(expected, 6u * 288u / 4);
    int lit = 0;
    for (size_t i = 0; i < shown.size(); i += 4) lit += shown[i] > 100;
    EXPECT_GT(lit, 100) << "the nearer balls show";
    for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_COLOR_ARRAY})
        EXPECT_FALSE(glIsEnabled(array)) << "client array " << array;
    for (physics_body* b : balls) physics_body_delete(b);
}

TEST_F(ball_detail_test, a_ball_from_the_batch_shows_its_lit_near_side_as_the_full_sphere_does) {
    test_world t(2);
    look(t);
    // 600 ahead: 25.6 pixels, the batch's 12 x 12 sphere with its far side culled.
    physics_body* ball = spawn_ball({0, -600, 0}, {0, 0, 1}, nullptr);
    ASSERT_NE(ball, nullptr);
    const std::vector<unsigned char> full = drawn("0");
    const std::vector<unsigned char> batched = drawn("1");
    EXPECT_EQ(draw_physics_counts().triangles, 264u);
    int lit = 0, apart = 0;
    for (size_t i = 0; i < full.size(); i += 4) {
        lit += full[i] > 100;
        int most = 0;
        for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(full[i + c] - batched[i + c]));
        apart += most > 24;
    }
    EXPECT_GT(lit, 1000);
    EXPECT_LT(apart, lit / 10) << "of " << lit << " pixels of the ball";
}
