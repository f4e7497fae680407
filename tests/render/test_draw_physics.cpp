// The balls in a real GL context (private Xvfb): every ball is drawn from
// one shared sphere, which must give the very pixels of the GLU sphere the
// balls were first drawn with, solid and lit or (r_debug) wire, from every
// side; the drawing leaves GL's arrays off and the colour white.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <string>
#include <vector>

#include "console/cvar.h"
#include "physics/physics.h"
#include "render/draw_physics.h"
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

std::vector<unsigned char> pixels() {
    std::vector<unsigned char> p(width * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
}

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
