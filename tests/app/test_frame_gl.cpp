// Frame composition pieces in a real GL context: the overlay projection
// switch, a frame asked for after the exit flag, and the console cursor
// blink, which runs as the panel is drawn.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>

#include "app/engine.h"
#include "console/console.h"
#include "console/cvar.h"
#include "render/console_draw.h"
#include "render/frame.h"
#include "render/gl_window.h"

namespace {

constexpr int window_width = 64;
constexpr int window_height = 48;
constexpr const char* test_font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The tops of both matrix stacks with their depths. The values tell whether a matrix came back,
// the depths whether each push had its pop; neither shows both.
struct matrices {
    GLfloat modelview[16];
    GLfloat projection[16];
    GLint modelview_depth;
    GLint projection_depth;
};

matrices current_matrices() {
    matrices m;
    glGetFloatv(GL_MODELVIEW_MATRIX, m.modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, m.projection);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &m.modelview_depth);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &m.projection_depth);
    return m;
}

void expect_same_matrix(const GLfloat* a, const GLfloat* b, const char* what) {
    // Compared element by element with a tolerance of a few float steps, since the driver may
    // compute a matrix with slightly different rounding.
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(a[i], b[i]) << what << " element " << i;
}

class frame_gl : public gl_window_test<window_width, window_height> {
protected:
    void SetUp() override {
        gl_window_test::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // setup would go on to install fonts with no GL context.
        if (IsSkipped()) return;
        screen_settings = screen_settings_t();
        screen_settings.width = window_width;
        screen_settings.height = window_height;
        exit_requested = false;
        console_fonts_install();
        // The overlay flag is global. Left on by an earlier test, it would turn the next
        // overlay_mode(true) into a call that pushes nothing.
        ASSERT_FALSE(overlay_active);
    }
    // GoogleTest calls this after a skipped SetUp as well. The console is released while
    // console_state still describes it; only then is the state replaced by defaults.
    void TearDown() override {
        exit_requested = false;
        console_release();
        console_state = console_state_t();
    }
};

TEST_F(frame_gl, overlay_switched_on_twice_pushes_once_and_the_first_off_restores) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Neither stack holds the identity here, so a switch back that merely loaded the identity
    // would fail the comparisons at the end.
    glFrustum(-1.0, 1.0, -1.0, 1.0, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1.0f, 2.0f, 3.0f);
    const matrices before = current_matrices();

    overlay_mode(true);
    overlay_mode(true);
    EXPECT_TRUE(overlay_active);
    const matrices inside = current_matrices();
    EXPECT_EQ(inside.modelview_depth, before.modelview_depth + 1);
    EXPECT_EQ(inside.projection_depth, before.projection_depth + 1);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    // The switch must leave model-view as the current matrix, or a later glTranslatef would change
    // the projection instead.
    EXPECT_EQ(mode, GL_MODELVIEW);
    // Pixels with the origin at the lower left corner: glOrtho(0, W, 0, H, -1, 1).
    const GLfloat ortho[16] = {2.0f / window_width, 0, 0, 0, 0, 2.0f / window_height, 0, 0,
                               0, 0, -1, 0, -1, -1, 0, 1};
    const GLfloat identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The arrays are column by column, as OpenGL stores them. x = 64 maps to 64 * 2/64 - 1 = 1,
    // the right edge, and x = 0 to -1, the left one.
    expect_same_matrix(inside.projection, ortho, "overlay projection");
    expect_same_matrix(inside.modelview, identity, "overlay model-view");

    // The switch is a flag and not a counter: one off undoes both calls above.
    overlay_mode(false);
    EXPECT_FALSE(overlay_active);
    const matrices after = current_matrices();
    EXPECT_EQ(after.modelview_depth, before.modelview_depth);
    EXPECT_EQ(after.projection_depth, before.projection_depth);
    expect_same_matrix(after.projection, before.projection, "restored projection");
    expect_same_matrix(after.modelview, before.modelview, "restored model-view");

    overlay_mode(false);  // already off: nothing to pop
    EXPECT_EQ(current_matrices().modelview_depth, before.modelview_depth);
    // Popping the last matrix of a stack raises GL_STACK_UNDERFLOW, so one pop too many would show
    // up here even with the depths unchanged.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(frame_gl, frame_after_the_exit_flag_clears_nothing) {
    // Red marks the buffer: a clear to another colour, or something drawn over the centre, would
    // replace it.
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    exit_requested = true;
    draw_frame();
    GLubyte pixel[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(window_width / 2, window_height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // Alpha is not compared, as its value depends on whether the window has alpha bits.
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);
    EXPECT_FALSE(overlay_active);
}

struct blink_case {
    float period;
    bool shown;
    int frames;
    int expected_changes;
};

// With a period of 0.5 s the timer only equals it after four frames and passes it on the fifth, so
// 40 frames give 8 changes. It then starts again from zero: carrying the extra 0.125 s over would
// give 9.
TEST_F(frame_gl, cursor_blinks_by_its_period_while_the_console_is_shown) {
    // Frame times of 1/8 s add up exactly; a change needs the timer to pass the period.
    const blink_case cases[] = {
        {0.0f, true, 40, 0},   // no blinking
        {0.5f, true, 40, 8},   // 0.625 s per change
        {0.25f, true, 12, 4},  // 0.375 s per change
        {0.5f, false, 40, 0},  // a hidden console is not drawn, so nothing blinks
    };
    if (!cvar_find("show_fps")) cvar_register_defaults();
    for (const blink_case& c : cases) {
        // Each case starts a new console, so no timer or cursor state carries over. The period and
        // font are set before console_init.
        console_release();
        console_state = console_state_t();
        console_state.font_path = test_font;
        console_state.show_cursor_period = c.period;
        console_init();
        ASSERT_TRUE(console_state.inited);
        console_set_shown(c.shown);
        console_key('x');  // a key shows the cursor at once
        ASSERT_EQ(console_state.cursor_visible, 1);
        // No frame loop runs here, so the frame time is set by hand. 0.125 is a power of two,
        // which keeps the sums exact and the comparison with the period sharp.
        frame_time = 0.125f;
        int changes = 0;
        uint8_t visible = console_state.cursor_visible;
        overlay_mode(true);
        for (int i = 0; i < c.frames; ++i) {
            console_draw();
            // Compared with the frame before, so going dark and lighting up again count as two
            // changes.
            if (console_state.cursor_visible != visible) ++changes;
            visible = console_state.cursor_visible;
        }
        overlay_mode(false);
        EXPECT_EQ(changes, c.expected_changes) << "period " << c.period << (c.shown ? " shown" : " hidden");
    }
}

}  // namespace
