// The health and air bars and the death screen, drawn over the written
// trigger level's picture (private Xvfb, real GL): each bar filled in
// proportion in its own colour, shown only when the game says so, and the
// death screen darkening the picture.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "console/console.h"
#include "console/cvar.h"
#include "console/engine_state.h"
#include "game/camera.h"
#include "game/death.h"
#include "game/entity.h"
#include "game/health.h"
#include "game/played_level.h"
#include "level_writer/trigger_levels.h"
#include "level_writer/write_level.h"
#include "render/console_draw.h"
#include "render/frame.h"
#include "render/drawn_level.h"
#include "render/gl_window.h"
#include "render/hud_bars.h"
#include "render/renderer.h"
#include "render/textures.h"
#include "render/view.h"

namespace {

constexpr int width = 320, height = 240;

struct picture {
    std::vector<GLubyte> p;
    // Rows follow glReadPixels, so y counts up from the bottom of the window. Four bytes make a
    // pixel: (10, 2) starts at byte (2 * 320 + 10) * 4 = 2600.
    const GLubyte* at(int x, int y) const { return &p[(y * width + x) * 4]; }
    // The pixels of the row through the bar's middle, across its inside,
    // that are the colour (within a little).
    int run_of(const hud_bar_place& b, const float (&colour)[3]) const {
        int n = 0;
        const int y = b.y + b.height / 2;
        // The walk spans the bar's full width, edges included, and counts matches wherever they
        // lie, so a full bar gives less than b.width for its own colour and the frame colour picks
        // up the edge columns.
        for (int x = b.x; x < b.x + b.width; ++x) {
            const GLubyte* c = at(x, y);
            bool same = true;
            // The colour's floats are scaled to bytes; a channel may be off by 3 of 255 to absorb
            // rounding.
            for (int k = 0; k < 3; ++k) same = same && std::abs(c[k] - colour[k] * 255.0f) <= 3.0f;
            n += same;
        }
        return n;
    }
    long brightness() const {
        long sum = 0;
        // Alpha is left out of the sum, as it says nothing about how dark the picture is.
        for (size_t i = 0; i < p.size(); i += 4) sum += p[i] + p[i + 1] + p[i + 2];
        return sum;
    }
};

class hud_test : public gl_window_test<width, height> {
protected:
    void SetUp() override {
        gl_window_test::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked again
        // here before the level is opened.
        if (IsSkipped()) return;
        ASSERT_EQ(drawn_level_open(drawn_, lw::trigger_level(lw::tr1), width, height), "");
        ASSERT_NE(engine_world.player, nullptr);
        cvar_set_value("player_health", 1.0f);
    }
    void TearDown() override {
        cvar_set_value("player_health", 0.0f);
        drawn_level_close(drawn_);
    }
    // The camera is set anew on each call, so two pictures differ only by the state a test changed
    // between them. The overlay comes after the scene because the bars lie over it.
    static picture frame() {
        engine_camera.pos = {-2048.0f, -5632.0f, 900.0f};
        engine_camera.current_room = &engine_world.rooms[0];
        camera_set_angles(engine_camera, {static_cast<float>(M_PI / 2), 0.0f, 0.0f});
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw_scene();
        draw_overlay();
        picture shot{std::vector<GLubyte>(width * height * 4)};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, shot.p.data());
        return shot;
    }
    static entity& player() { return *engine_world.player; }

    drawn_level drawn_;
};

}  // namespace

TEST_F(hud_test, the_bars_show_health_and_air_in_proportion_and_only_when_the_game_says) {
    const hud_bar_place health = hud_health_bar_place(width, height), air = hud_air_bar_place(width, height);
    // Two pixels of frame at each end are taken off. For a bar 104 wide, inside is 100: half
    // health colours 50 pixels and leaves 54 to the frame colour.
    const int inside = health.width - 4;
    player().movetype = movetype_floor;
    picture p = frame();
    EXPECT_EQ(p.run_of(health, hud_health_colour), 0) << "full health, no change: no bar";
    EXPECT_EQ(p.run_of(air, hud_air_colour), 0) << "out of the water with full air: no bar";

    player().vitals.health = 500.0f;
    player().vitals.air = player_air_max / 4;
    player().movetype = movetype_underwater;
    p = frame();
    EXPECT_NEAR(p.run_of(health, hud_health_colour), inside / 2, 1) << "half the health bar";
    EXPECT_NEAR(p.run_of(health, hud_frame_colour), health.width - inside / 2, 2) << "the rest is its frame";
    EXPECT_NEAR(p.run_of(air, hud_air_colour), inside / 4, 1) << "a quarter of the air bar";

    // Full again, the bar stays a while after the change.
    player().vitals.health = player_health_max;
    // With health at its maximum, only this time keeps the bar up; at zero it goes.
    player().vitals.bar_time = 1.0f;
    p = frame();
    EXPECT_EQ(p.run_of(health, hud_health_colour), inside);
    player().vitals.bar_time = 0.0f;
    EXPECT_EQ(frame().run_of(health, hud_health_colour), 0);

    // The player is still underwater with a quarter of the air, so only the cvar can account for
    // the missing bar.
    cvar_set_value("player_health", 0.0f);
    p = frame();
    EXPECT_EQ(p.run_of(air, hud_air_colour), 0) << "without health there are no bars";
}

TEST_F(hud_test, the_death_screen_darkens_the_picture_once_its_time_has_come) {
    const long alive = frame().brightness();
    ASSERT_GT(alive, 0);
    player_die(player());
    player().vitals.dead_time = death_screen_delay / 2;
    EXPECT_GT(frame().brightness(), alive * 9 / 10) << "not yet: only the bar's frame is new";
    // Exactly the delay, not more: the screen must already be dark when the time is reached.
    player().vitals.dead_time = death_screen_delay;
    EXPECT_LT(frame().brightness(), alive * 6 / 10) << "darkened";
}
