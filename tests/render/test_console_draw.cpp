// The console's panel and the frame-rate text in a real GL context: what a
// hidden or uninitialised console draws (nothing), what a shown one draws,
// the frame-rate text that follows its cvar and reads over its band.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cvar.h"
#include "console/engine_state.h"
#include "gl_window.h"
#include "render/console_draw.h"
#include "render/frame.h"
#include "render/gl_pixels.h"
#include "support/temp_workdir.h"

namespace {

constexpr int window_width = 200;
constexpr int window_height = 64;
constexpr const char* test_font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

gl_window window;
std::string window_problem;

std::vector<GLubyte> pixels() { return gl_read_pixels(window_width, window_height); }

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

// The panel scrolled a page up draws what a console that had printed only
// the lines up to that page draws at the bottom.
TEST_F(console_draw_test, a_scrolled_panel_shows_the_older_lines_as_they_were_drawn) {
    if (!cvar_find("con_scrollback")) cvar_register_defaults();
    cvar_set_value("con_scrollback", 1.0f);
    auto panel = [](int printed) {
        console_clear();
        for (int i = 0; i < printed; i++) console_printf("row %d", i);
        glClearColor(0.0f, 0.5f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        overlay_mode(true);
        console_draw();
        overlay_mode(false);
        return pixels();
    };
    init_console();
    console_state.show_cursor_period = 0.0f;
    console_state.cursor_visible = 1;  // as the page key leaves it
    console_set_shown(true);
    const std::vector<GLubyte> older = panel(37);
    const std::vector<GLubyte> bottom = panel(40);
    EXPECT_NE(older, bottom);
    console_key(console_key_page_up);  // three output rows: a page of three lines
    glClear(GL_COLOR_BUFFER_BIT);
    overlay_mode(true);
    console_draw();
    overlay_mode(false);
    EXPECT_EQ(pixels(), older);
    cvar_set_value("con_scrollback", 0.0f);
}

TEST_F(console_draw_test, frame_rate_text_follows_its_cvar) {
    init_console();
    screen_settings.fps = 59.5f;
    EXPECT_FALSE(draws_anything(fps_draw)) << "show_fps is 0";
    cvar_set_value("show_fps", 1.0f);
    EXPECT_TRUE(draws_anything(fps_draw));
}

// Lightness of a pixel, 0 black .. 1 white.
float luma(const GLubyte* p) { return (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) / 255.0f; }

// On a black scene the frame rate reads over its band whatever the text
// colour: the text's own pixels are there and stand far from the band's.
TEST_F(console_draw_test, frame_rate_text_stands_out_from_a_black_scene_over_its_band) {
    if (!cvar_find("r_fps_band")) cvar_register_defaults();
    const struct {
        uint8_t text;  // grey level of the console's text colour
        float band;
        float contrast_at_least, contrast_below;
    } cases[] = {
        {24, 0.0f, 0.0f, 0.2f},  // dark text, no band: lost in the black
        {24, 1.0f, 0.6f, 1.1f},
        {255, 1.0f, 0.6f, 1.1f},
    };
    init_console();
    screen_settings.fps = 59.5f;
    cvar_set_value("show_fps", 1.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "text " << int(c.text) << " band " << c.band);
        console_state.text_color[0] = console_state.text_color[1] = console_state.text_color[2] = c.text;
        cvar_set_value("r_fps_band", c.band);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        overlay_mode(true);
        fps_draw();
        overlay_mode(false);
        const std::vector<GLubyte> p = pixels();
        float lo = 1.0f, hi = 0.0f;
        int text_pixels = 0;
        for (size_t i = 0; i < p.size(); i += 4) {
            lo = std::min(lo, luma(&p[i]));
            hi = std::max(hi, luma(&p[i]));
            if (std::abs(int(p[i]) - c.text) < 8 && std::abs(int(p[i + 1]) - c.text) < 8) ++text_pixels;
        }
        EXPECT_GT(text_pixels, 10) << "the text is drawn in the console's colour";
        EXPECT_GE(hi - lo, c.contrast_at_least);
        EXPECT_LT(hi - lo, c.contrast_below);
    }
    cvar_set_value("r_fps_band", 0.0f);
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
