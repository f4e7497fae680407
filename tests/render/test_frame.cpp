// The 3-D part of a frame in a real GL context (private Xvfb), seen through
// GL's feedback mode: the world axes, the colour they leave, and the
// player's status lines near the bottom right corner.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/engine.h"
#include "console/console.h"
#include "game/entity.h"
#include "render/console_draw.h"
#include "render/frame.h"
#include "gl_feedback.h"
#include "gl_window.h"
#include "render_fixtures.h"

using namespace render_test;

namespace {

// The viewport, wider than the window itself: feedback needs no pixels.
constexpr int view_width = 400;
constexpr int view_height = 120;
constexpr const char* test_font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

gl_window window;
std::string window_problem;

gl_feedback scene_in_feedback() { return feedback_of(draw_scene); }

// Within a hundredth of a pixel: the overlay projection rounds a little.
bool has_bitmap_at(const gl_feedback& f, float x, float y) {
    for (const vector3& b : f.bitmaps)
        if (std::fabs(b.x - x) < 0.01f && std::fabs(b.y - y) < 0.01f) return true;
    return false;
}

class frame_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { window_problem = window.open(160, 120); }
    static void TearDownTestSuite() { window.close_window(); }

    void SetUp() override {
        if (!window_problem.empty()) GTEST_SKIP() << window_problem;
        ensure_cvars();
        screen_settings = screen_settings_t();
        screen_settings.width = view_width;
        screen_settings.height = view_height;
        glViewport(0, 0, view_width, view_height);
        console_state = console_state_t();
        console_state.font_path = test_font;
        console_fonts_install();
        console_init();
        ASSERT_TRUE(console_fonts.bitmap) << "no font at " << test_font;
        renderer_init();
        // Outside every room, far enough out that the three world axes are
        // all (at least partly) in view.
        place_camera({3000, 9000, 2000});
        renderer.camera = &engine_camera;
    }
    void TearDown() override {
        renderer.world = nullptr;
        console_release();
        console_state = console_state_t();
    }
};

}  // namespace

TEST_F(frame_test, without_a_world_the_scene_is_the_world_axes_left_black) {
    glColor3f(1, 1, 1);
    gl_feedback f = scene_in_feedback();
    EXPECT_EQ(f.lines, 3);
    EXPECT_TRUE(f.bitmaps.empty());
    GLfloat colour[4] = {1, 1, 1, 1};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 0.0f);
    EXPECT_EQ(colour[1], 0.0f);
    EXPECT_EQ(colour[2], 0.0f);
    EXPECT_FALSE(overlay_active);
}

TEST_F(frame_test, player_status_lines_stand_380_left_of_the_right_edge) {
    struct row {
        const char* name;
        bool in_room;
        bool room_line;
    } rows[] = {
        {"player in a room: movetype line at 72, room line at 28", true, true},
        {"player in no room: the movetype line alone", false, false},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.name);
        test_world t(1);
        t.set_box(0, {-100, -100, -100}, {100, 100, 100});
        entity* player = entity_new();
        player->movetype = 1;
        if (c.in_room) player->ref->room = &t[0];
        t.w.player = player;
        t.attach();

        gl_feedback f = scene_in_feedback();
        EXPECT_EQ(f.lines, 3);  // the world axes; the player has no model
        const float x = view_width - 380;
        EXPECT_TRUE(has_bitmap_at(f, x, 72));
        EXPECT_EQ(has_bitmap_at(f, x, 28), c.room_line);
        for (const vector3& b : f.bitmaps) EXPECT_GE(b.x, x - 0.01f);  // texts start there and run right
        EXPECT_FALSE(overlay_active);

        t.w.player = nullptr;
        entity_delete(player);
    }
}
