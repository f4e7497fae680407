// The console's panel and the frame-rate text in a real GL context: what a
// hidden or uninitialised console draws (nothing), what a shown one draws,
// and the frame-rate text that follows its cvar.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/cvar.h"
#include "console/engine_state.h"
#include "gl_window.h"
#include "render/console_draw.h"
#include "render/frame.h"
#include "support/temp_workdir.h"

namespace {

constexpr int window_width = 200;
constexpr int window_height = 64;
constexpr const char* test_font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

gl_window window;
std::string window_problem;

std::vector<GLubyte> pixels() {
    std::vector<GLubyte> p(window_width * window_height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, window_width, window_height, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
}

// Clears to a colour no console draws, draws with the overlay on, and says
// whether any pixel changed.
bool draws_anything(void (*draw)()) {
    glClearColor(0.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const std::vector<GLubyte> before = pixels();
    overlay_mode(true);
    draw();
    overlay_mode(false);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return pixels() != before;
}

class console_draw_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { window_problem = window.open(window_width, window_height); }
    static void TearDownTestSuite() { window.close_window(); }

    void SetUp() override {
        if (!window_problem.empty()) GTEST_SKIP() << window_problem;
        if (!cvar_find("show_fps")) cvar_register_defaults();
        cvar_set_value("show_fps", 0.0f);
        screen_settings = screen_settings_t();
        screen_settings.width = window_width;
        screen_settings.height = window_height;
        glViewport(0, 0, window_width, window_height);
        console_fonts_install();
        console_release();
        console_state = console_state_t();
    }
    void TearDown() override {
        cvar_set_value("show_fps", 0.0f);
        console_release();
        console_state = console_state_t();
    }
    void init_console() {
        console_state.font_path = test_font;
        console_state.text_color[0] = 255;  // white text on the green clear colour
        console_state.text_color[1] = 255;
        console_state.text_color[2] = 255;
        console_state.showing_lines = 4;
        console_init();
        ASSERT_TRUE(console_fonts.bitmap) << "no font at " << test_font;
    }
};

TEST_F(console_draw_test, an_uninitialised_console_draws_nothing) {
    cvar_set_value("show_fps", 1.0f);
    EXPECT_FALSE(draws_anything(console_draw));
    EXPECT_FALSE(draws_anything(fps_draw));
}

TEST_F(console_draw_test, a_hidden_console_draws_nothing_and_a_shown_one_its_panel) {
    init_console();
    console_print("a line of text");
    EXPECT_FALSE(draws_anything(console_draw));
    console_set_shown(true);
    EXPECT_TRUE(draws_anything(console_draw));
}

TEST_F(console_draw_test, frame_rate_text_follows_its_cvar) {
    init_console();
    screen_settings.fps = 59.5f;
    EXPECT_FALSE(draws_anything(fps_draw)) << "show_fps is 0";
    cvar_set_value("show_fps", 1.0f);
    EXPECT_TRUE(draws_anything(fps_draw));
}

TEST_F(console_draw_test, without_a_font_the_panel_is_drawn_without_text) {
    temp_workdir dir("console_draw");  // the report goes to its d_log.txt
    console_state.font_path = "no_such_font.ttf";
    testing::internal::CaptureStderr();
    console_init();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(console_state.inited);
    EXPECT_EQ(console_fonts.bitmap, nullptr);
    console_set_shown(true);
    EXPECT_TRUE(draws_anything(console_draw));
    console_font_draw(4, 4, "no font: nothing drawn, nothing breaks");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
