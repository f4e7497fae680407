// The sector view on a written level with a cell of every kind (private
// Xvfb, real GL): each cell's floor, wall or ceiling shows its own tint
// over the picture, the HUD legend names the tints drawn, and with the view
// off the picture is the plain one.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cvar.h"
#include "console/engine_state.h"
#include "game/camera.h"
#include "level_writer/inspect_levels.h"
#include "render/console_draw.h"
#include "render/frame.h"
#include "render/gl_pixels.h"
#include "render/gl_window.h"
#include "render/renderer.h"
#include "render/sector_view.h"
#include "render/textures.h"
#include "render/view.h"
#include "world/world_fixtures.h"

namespace {

using namespace world_test;
namespace sk = lw::sector_kinds;

// The picture is square, which matches the aspect of 1 given to the camera.
constexpr int size = 64;

// Four bytes a pixel, rows in turn; the loops below step by four and read the first three as red,
// green and blue.
std::vector<GLubyte> pixels() { return gl_read_pixels(size, size); }

// Every test builds its own world and attaches the renderer to it. The tests then place the camera
// with look() and compare pictures taken with frame().
class sector_view_test : public gl_window_test<size, size> {
protected:
    void SetUp() override {
        gl_window_test::SetUp();
        // A skip in the base SetUp only leaves that function, so this one must return by itself
        // before it touches GL.
        if (IsSkipped()) return;
        // The defaults are registered only if they are not there yet, as an earlier test in the
        // same process may have done it.
        if (!cvar_find("portal_eps")) cvar_register_defaults();
        screen_settings.width = screen_settings.height = size;
        glViewport(0, 0, size, size);
        built_.reset(new built_world(lw::sector_kinds_level(lw::tr1)));
        renderer_init();
        textures_build(built_->level);
        renderer_attach_world(built_->w);
        camera_init(engine_camera);
        view_attach_camera(engine_camera);
        engine_camera.near = 10.0f;
        engine_camera.far = 65536.0f;
        camera_set_fov(engine_camera, 30.0f, 1.0f);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
    }
    void TearDown() override {
        // After a skipped SetUp there is no world and nothing to release. Otherwise the renderer
        // lets go first and the camera's room pointer is cleared, since both refer to the world
        // that is freed last.
        if (built_) {
            renderer_release();
            engine_camera.current_room = nullptr;
            built_.reset();
        }
    }

    // Sectors lie in columns along z: one step in z is the next entry, one step in x is num_z
    // entries on.
    const sector& cell(const sk::cell& c) const { return built_->w.rooms[0].sectors[c.z + c.x * sk::num_z]; }

    // The camera in the first room over the cell's centre at height z,
    // looking down (pitch -1), level along +y (0) or up (1).
    void look(const sk::cell& c, float z, int pitch) {
        const sector& s = cell(c);
        engine_camera.pos = {s.center_x, s.center_y, z};
        engine_camera.current_room = &built_->w.rooms[0];
        // Only the level look needs the half turn, to face +y. The angle below is +90 degrees for
        // pitch -1 (down) and -90 for pitch 1 (up).
        const float yaw = pitch == 0 ? static_cast<float>(M_PI) : 0.0f;
        camera_set_angles(engine_camera, {yaw, static_cast<float>(-pitch * M_PI / 2), 0.0f});
    }
    // This overwrites the whole flag word and leaves it set, so a later draw_scene() without
    // frame() keeps the last choice.
    std::vector<GLubyte> frame(bool view) {
        renderer.render_flags = view ? static_cast<uint32_t>(render_sectors) : 0u;
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw_scene();
        return pixels();
    }
    // The tint at the picture's centre: undoes the view's half blend over the
    // plain picture.
    void expect_tint_at_centre(sector_tint tint) {
        const std::vector<GLubyte> plain = frame(false);
        const std::vector<GLubyte> tinted = frame(true);
        // Row 32, column 32: (32 * 64 + 32) * 4 = byte 8320.
        const size_t centre = (size / 2 * size + size / 2) * 4;
        const float* want = sector_tint_colour(tint);
        for (int k = 0; k < 3; ++k) {
            // The blend gives tinted = (tint + plain) / 2, so the tint is 2 * tinted - plain. With
            // plain 100 and tinted 150 it is 200. Doubling also doubles the rounding error, and
            // 0.03 allows about 7 steps of 255.
            const float seen = (2.0f * tinted[centre + k] - plain[centre + k]) / 255.0f;
            EXPECT_NEAR(seen, want[k], 0.03f) << sector_tint_name(tint) << " channel " << k;
        }
    }

    std::unique_ptr<built_world> built_;
};

}  // namespace

TEST_F(sector_view_test, every_floor_kind_shows_its_own_tint) {
    struct row {
        sk::cell at;
        sector_tint tint;
    };
    std::vector<row> rows = {{sk::unnamed_trigger, sector_tint::other_trigger}, {sk::kill, sector_tint::kill},
                             {sk::slide, sector_tint::slide},   {sk::above_room, sector_tint::portal},
                             {sk::solid, sector_tint::solid}};
    // The cast needs the first ten tints to stand in the order of the trigger types, 0 to 9.
    for (int type = 0; type < 10; ++type) rows.push_back({sk::trigger_cells[type], static_cast<sector_tint>(type)});
    for (const row& r : rows) {
        SCOPED_TRACE(sector_tint_name(r.tint));
        // The kind is checked on the sector data first, so a failure tells a wrong choice of tint
        // from a wrong drawing of it.
        EXPECT_EQ(sector_floor_tint(built_->w, cell(r.at)), r.tint);
        look(r.at, 1500.0f, -1);
        expect_tint_at_centre(r.tint);
    }
    EXPECT_EQ(sector_floor_tint(built_->w, cell(sk::gentle)), sector_tint::none) << "two clicks do not slide";
    EXPECT_EQ(sector_floor_tint(built_->w, cell(sk::plain)), sector_tint::none);
    look(sk::plain, 1500.0f, -1);
    EXPECT_EQ(frame(true), frame(false)) << "outlined only: seen from over its centre, the plain picture";
}

TEST_F(sector_view_test, climbable_walls_and_monkey_ceilings_are_tinted_where_they_are) {
    // From the cell south of the climbable one, level, facing its +y wall.
    look({sk::climb.x, sk::climb.z - 1}, 1024.0f, 0);
    expect_tint_at_centre(sector_tint::climb);
    // The camera is in the cell itself here, looking straight up at its ceiling.
    look(sk::monkey, 512.0f, 1);
    expect_tint_at_centre(sector_tint::monkey);
}

TEST_F(sector_view_test, the_view_is_off_by_default_and_off_again_leaves_the_picture_unchanged) {
    // This must come before the first frame(), which writes the flags.
    EXPECT_EQ(renderer.render_flags & render_sectors, 0u);
    look(sk::kill, 4000.0f, -1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Drawn directly and not through frame(), so that the flags are still the ones the renderer
    // started with.
    draw_scene();
    const std::vector<GLubyte> before = pixels();
    EXPECT_NE(frame(true), before);
    EXPECT_EQ(frame(false), before);
}

TEST_F(sector_view_test, the_legend_names_each_tint_the_view_drew) {
    console_fonts_install();
    console_state = console_state_t();
    console_state.font_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    console_init();
    look(sk::kill, 1500.0f, -1);  // the kill floor fills the view
    // The picture is not used: this pass is drawn so that the view has tints for the legend to
    // name.
    frame(true);
    // Only the colour is cleared, so the swatches stand unblended on an empty picture. The depth
    // buffer still holds the scene, which is why the depth test goes off for the legend.
    glClear(GL_COLOR_BUFFER_BIT);
    overlay_mode(true);
    glDisable(GL_DEPTH_TEST);  // as the overlay draws
    draw_sector_legend();
    glEnable(GL_DEPTH_TEST);
    overlay_mode(false);
    const std::vector<GLubyte> p = pixels();
    // Counts pixels within two steps of the tint's full colour, which a half blended floor would
    // not normally match.
    auto count = [&](sector_tint tint) {
        const float* c = sector_tint_colour(tint);
        int n = 0;
        for (size_t i = 0; i < p.size(); i += 4)
            n += std::abs(p[i] - c[0] * 255) < 2 && std::abs(p[i + 1] - c[1] * 255) < 2 &&
                 std::abs(p[i + 2] - c[2] * 255) < 2;
        return n;
    };
    EXPECT_GT(count(sector_tint::kill), 20) << "the kill floor's swatch";
    EXPECT_EQ(count(sector_tint::pad), 0) << "no pad in view";
    int white = 0;
    for (size_t i = 0; i < p.size(); i += 4) white += p[i] > 200 && p[i + 1] > 200 && p[i + 2] > 200;
    EXPECT_GT(white, 10) << "its name";
    console_release();
}
