// The renderer's console commands: the debug view toggles.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "console/commands.h"
#include "console/console_fixture.h"
#include "render/map_view.h"
#include "render_fixtures.h"

using namespace render_test;

namespace {

// Each test starts from a fresh console and renderer. The sector test relies on this: it compares
// the whole flag word without clearing it first.
class render_commands_test : public console_test {
protected:
    void SetUp() override {
        console_test::SetUp();
        init_console(128, 32);
        renderer_init();
    }
};

}  // namespace

TEST_F(render_commands_test, debug_views_toggle_their_flag_silently) {
    struct row {
        const char* command;
        uint32_t flag;
    } rows[] = {
        {"r_wireframe", 0x01}, {"r_room_boxes", 0x02}, {"r_boxes", 0x04}, {"r_portals", 0x08},
        {"r_frustums", 0x10},  {"r_normals", 0x20},    {"r_axis", 0x40},  {"r_skip_room", 0x80},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.command);
        renderer.render_flags = 0x100;  // other bits stay as they are
        EXPECT_TRUE(replies(c.command).empty());
        // For r_boxes the word goes 0x100, 0x104, 0x100. A command that assigned its flag instead
        // of flipping it would lose the 0x100.
        EXPECT_EQ(renderer.render_flags, 0x100 | c.flag);
        EXPECT_TRUE(replies(c.command).empty());
        EXPECT_EQ(renderer.render_flags, 0x100u);
    }
}

TEST_F(render_commands_test, debug_views_print_their_new_state_with_r_print_state) {
    cvar_set_string("r_print_state", "1");
    for (const char* command : {"r_wireframe", "r_room_boxes", "r_boxes", "r_portals", "r_frustums", "r_normals",
                                "r_axis", "r_skip_room"}) {
        SCOPED_TRACE(command);
        renderer.render_flags = 0;
        EXPECT_EQ(replies(command), std::vector<std::string>{std::string(command) + " on"});
        EXPECT_EQ(replies(command), std::vector<std::string>{std::string(command) + " off"});
        EXPECT_EQ(renderer.render_flags, 0u);
    }
    // The loop clears the flags before each command but not the polygon mode, so this shows that
    // the second r_wireframe put the mode back.
    EXPECT_EQ(renderer.polygon_mode, static_cast<uint32_t>(GL_POLYGON));
    cvar_set_string("r_print_state", "0");
}

TEST_F(render_commands_test, wireframe_switches_the_polygon_mode) {
    console_command("r_wireframe");
    EXPECT_EQ(renderer.polygon_mode, static_cast<uint32_t>(GL_LINE_LOOP));
    console_command("r_wireframe");
    EXPECT_EQ(renderer.polygon_mode, static_cast<uint32_t>(GL_POLYGON));
    EXPECT_EQ(renderer.render_flags, 0u);
}

TEST_F(render_commands_test, sector_view_and_map_toggle_and_the_map_zooms_within_its_bounds) {
    EXPECT_TRUE(replies("r_sectors").empty());
    EXPECT_EQ(renderer.render_flags, static_cast<uint32_t>(render_sectors));
    EXPECT_TRUE(replies("r_sectors").empty());
    EXPECT_EQ(renderer.render_flags, 0u);

    // Whether the map is shown is asked of the map view itself, while the sector view is a bit in
    // the render flags.
    EXPECT_FALSE(map_view_shown());
    EXPECT_TRUE(replies("map_view").empty());
    EXPECT_TRUE(map_view_shown());
    cvar_set_string("r_print_state", "1");
    // The reply also gives the scale, and this 16 is where the zoom steps below start.
    EXPECT_EQ(replies("map_view"), std::vector<std::string>{"map_view off, 16 units per pixel"});
    EXPECT_FALSE(map_view_shown());
    cvar_set_string("r_print_state", "0");

    // One step is a factor of 1.25: 16 * 1.25 = 20, then two steps back give 20 / 1.25 / 1.25 =
    // 12.8.
    map_view_zoom(1);
    EXPECT_FLOAT_EQ(map_view_scale(), 20.0f);
    map_view_zoom(-2);
    EXPECT_FLOAT_EQ(map_view_scale(), 12.8f);
    // A hundred steps either way overshoot by far, so the scale must stop exactly at its bound.
    map_view_zoom(100);
    EXPECT_FLOAT_EQ(map_view_scale(), map_max_scale);
    map_view_zoom(-100);
    EXPECT_FLOAT_EQ(map_view_scale(), map_min_scale);
    // Without this reset a zoom would carry over into the next start.
    renderer_init();
    EXPECT_FLOAT_EQ(map_view_scale(), map_default_scale) << "a new start, the first zoom";
}
