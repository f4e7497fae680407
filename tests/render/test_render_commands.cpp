// The renderer's console commands: the debug view toggles.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "console/commands.h"
#include "console/console_fixture.h"
#include "render_fixtures.h"

using namespace render_test;

namespace {

// Runs the debug view console commands against the global renderer and checks three results: the
// bit changed in render_flags, the lines the console replies with, and the polygon mode. SetUp
// readies the console before renderer_init, and the tests then drive the commands through replies
// or console_command. A command's first call switches its view on and the second switches it off,
// so the tests call in pairs and end with the flags they began with.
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
        // 0x100 lies outside the eight bits of the table, so a command that assigned its flag
        // instead of flipping it would lose this bit. For r_normals the value goes 0x100, 0x120,
        // 0x100.
        renderer.render_flags = 0x100;  // other bits stay as they are
        EXPECT_TRUE(replies(c.command).empty());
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
    // r_wireframe ran twice in the loop, so the mode it switches is back at its starting value
    // too.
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
