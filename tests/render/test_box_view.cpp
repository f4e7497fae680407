// The creatures' boxes on the written creature level (private Xvfb, real
// GL): every box of the room shows its zone's tint over the floor, the
// overlap links join the boxes' middles, a hunting creature's path is drawn
// to the player, and with the view off the picture is the plain one; a
// killed creature's label says it is dead.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/cvar.h"
#include "console/engine_state.h"
#include "game/camera.h"
#include "game/creature.h"
#include "game/game_update.h"
#include "game/played_level.h"
#include "level_writer/creature_levels.h"
#include "level_writer/write_level.h"
#include "render/box_view.h"
#include "render/frame.h"
#include "render/gl_pixels.h"
#include "render/gl_window.h"
#include "render/item_labels.h"
#include "render/renderer.h"
#include "render/textures.h"
#include "render/view.h"

namespace {

namespace cs = lw::creature_sample;

// The window, the viewport, the camera's aspect and the read-back share this one size, which is
// what makes the pixel index arithmetic below hold.
constexpr int width = 160, height = 120;

std::vector<GLubyte> pixels() { return gl_read_pixels(width, height); }

// Each test gets a freshly loaded level and renderer. A test poses the shared engine camera
// through frame(), which returns the pixels, and then compares whole pictures or counts the pixels
// of one debug colour.
class box_view_test : public gl_window_test<width, height> {
protected:
    void SetUp() override {
        gl_window_test::SetUp();
        // A skip in the base SetUp only returns from that function, so this one must return too.
        // opened_ then stays false and TearDown releases nothing.
        if (IsSkipped()) return;
        played_level_open();
        for (const char* name : {"creatures", "triggers"}) cvar_set_value(name, 1.0f);
        bytes_ = lw::write_level(lw::creature_level(lw::tr1));
        ASSERT_EQ(played_level_load_bytes(level_, bytes_, lw::tr1), "");
        screen_settings.width = width;
        screen_settings.height = height;
        glViewport(0, 0, width, height);
        renderer_init();
        textures_build(level_);
        renderer_attach_world(engine_world);
        view_attach_camera(engine_camera);
        camera_set_fov(engine_camera, 75.0f, static_cast<float>(width) / height);
        glEnable(GL_DEPTH_TEST);
        // Reached only when the level loaded, because a failed ASSERT returns early. TearDown
        // relies on this flag.
        opened_ = true;
    }
    void TearDown() override {
        if (!opened_) return;
        renderer_release();
        played_level_close(level_);
        for (const char* name : {"creatures", "triggers"}) cvar_set_value(name, 0.0f);
    }
    // Looking straight down from under the ceiling at the point.
    std::vector<GLubyte> frame(bool view, float x, float y) {
        engine_camera.pos = {x, y, cs::ceiling_z - 200.0f};
        engine_camera.current_room = &engine_world.rooms[0];
        camera_set_angles(engine_camera, {0.0f, static_cast<float>(M_PI / 2), 0.0f});
        // Assigns the whole flag word, so no other debug view can add pixels to the counts.
        renderer.render_flags = view ? static_cast<uint32_t>(render_boxes_ai) : 0u;
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw_scene();
        return pixels();
    }
    // Counts pixels whose red, green and blue each lie within 0.05 of rgb, about 12 of 255 levels.
    // Alpha is ignored, and the step of 4 assumes RGBA bytes.
    static int count(const std::vector<GLubyte>& p, const float* rgb) {
        int n = 0;
        for (size_t i = 0; i < p.size(); i += 4) {
            bool same = true;
            for (int k = 0; k < 3; ++k) same = same && std::fabs(p[i + k] / 255.0f - rgb[k]) < 0.05f;
            n += same;
        }
        return n;
    }
    std::vector<uint8_t> bytes_;
    tr_level level_;
    bool opened_ = false;
};

}  // namespace

// A quarter of a cell off the runner's box's middle, where neither an
// outline nor a link passes.
TEST_F(box_view_test, each_box_shows_its_zones_tint_and_off_leaves_the_picture) {
    const float x = cs::cell_centre(cs::runner_cell[0]) + 256.0f, y = cs::cell_centre(cs::runner_cell[1]) + 256.0f;
    const std::vector<GLubyte> plain = frame(false, x, y);
    const std::vector<GLubyte> tinted = frame(true, x, y);
    // Drawn after the tinted frame and compared byte for byte, so state left behind by the view
    // would show up here.
    EXPECT_EQ(frame(false, x, y), plain);
    const int32_t box = world_box_at(engine_world, {x, y, 64.0f}, &engine_world.rooms[0]);
    // Must stop the test here, since box_none is no index and the next call casts the box to
    // unsigned.
    ASSERT_NE(box, box_none);
    float want[3];
    box_zone_colour(world_box_zone(engine_world, static_cast<uint32_t>(box), zone_ground1), want);
    // The camera looks straight down at (x, y), so the middle pixel shows that point: (60 * 160 +
    // 80) * 4 = byte 38720.
    const size_t centre = (height / 2 * width + width / 2) * 4;
    // The tint covers the floor at half strength, tinted = (plain + want) / 2, so the colour is
    // recovered as 2 * tinted - plain. A plain 100 and a tinted 150 give 200 / 255, about 0.78.
    // Doubling also doubles the rounding error, which the 0.03 tolerance absorbs.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR((2.0f * tinted[centre + k] - plain[centre + k]) / 255.0f, want[k], 0.03f) << "channel " << k;
    EXPECT_GT(count(tinted, box_link_colour), 20) << "the overlap links";
    EXPECT_EQ(count(tinted, box_path_colour), 0) << "no creature hunts yet";
}

TEST_F(box_view_test, a_hunting_creatures_path_is_drawn_to_the_player) {
    cvar_set_value("wolf_bite", 0.0f);
    const float x = cs::cell_centre(cs::wall_x), y = cs::cell_centre(cs::cells_z);
    // The baseline from the same viewpoint: no path pixels before the player is placed and the
    // game has run.
    EXPECT_EQ(count(frame(true, x, y), box_path_colour), 0);
    played_level_place_player(cs::cell_centre(cs::trigger_cell[0]), cs::cell_centre(cs::trigger_cell[1]), 0, 0);
    // Half a second of game time in fixed steps, within which the hunt must have begun.
    for (int i = 0; i < 30; ++i) game_update(1.0f / 60.0f);
    ASSERT_EQ(creature_of(engine_world, cs::runner_item)->hunting, 1);
    EXPECT_GT(count(frame(true, x, y), box_path_colour), 40) << "the runner's path round the wall's end";
    // The creature is still hunting, so only the cleared flag can remove the path.
    EXPECT_EQ(count(frame(false, x, y), box_path_colour), 0);
    // TearDown resets only creatures and triggers, so this test sets wolf_bite itself.
    cvar_set_value("wolf_bite", 100.0f);
}

TEST_F(box_view_test, a_killed_creatures_label_says_it_is_dead) {
    char text[128];
    item_label_text(engine_world, cs::runner_item, text, sizeof text);
    EXPECT_EQ(std::string(text), "1 wolf id 7 inactive");
    creature_hit(engine_world, cs::runner_item, 6.0f);
    // The label is read again only after one game step has followed the hit.
    game_update(1.0f / 60.0f);
    item_label_text(engine_world, cs::runner_item, text, sizeof text);
    EXPECT_EQ(std::string(text), "1 wolf id 7 inactive, dead");
}
