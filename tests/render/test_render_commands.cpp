// The console commands that reach the renderer, the camera and the world:
// debug view toggles, goto, room_info and map.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "console/commands.h"
#include "console/console_fixture.h"
#include "render_fixtures.h"

using namespace render_test;

namespace {

class render_commands_test : public console_test {
protected:
    void SetUp() override {
        console_test::SetUp();
        init_console(128, 32);
        renderer_init();
        camera_init(engine_camera);
    }
    void TearDown() override {
        engine_camera.current_room = nullptr;
        renderer.world = nullptr;
        console_test::TearDown();
    }
    std::vector<std::string> replies(const char* command_line) {
        console_print("--mark--");
        console_command(command_line);
        std::vector<std::string> printed;
        for (int i = 1; i < console_state.lines_count && line(i) != "--mark--"; i++)
            printed.insert(printed.begin(), line(i));
        return printed;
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
        EXPECT_EQ(renderer.render_flags, 0x100 | c.flag);
        EXPECT_TRUE(replies(c.command).empty());
        EXPECT_EQ(renderer.render_flags, 0x100u);
    }
}

TEST_F(render_commands_test, wireframe_switches_the_polygon_mode) {
    console_command("r_wireframe");
    EXPECT_EQ(renderer.polygon_mode, static_cast<uint32_t>(GL_LINE_LOOP));
    console_command("r_wireframe");
    EXPECT_EQ(renderer.polygon_mode, static_cast<uint32_t>(GL_POLYGON));
    EXPECT_EQ(renderer.render_flags, 0u);
}

TEST_F(render_commands_test, goto_moves_the_camera_and_switches_to_free_look) {
    struct row {
        const char* line;
        vector3 pos;
    } rows[] = {
        {"goto 100 -200.5 300", {100, -200.5f, 300}},
        {"goto 0 0", {0, 0, 0}},
        {"goto 7", {7, 0, 0}},
        {"goto", {0, 0, 0}},
    };
    test_world t(1);
    for (const row& c : rows) {
        SCOPED_TRACE(c.line);
        cvar_set_string("free_look", "0");
        engine_camera.pos = {1, 2, 3};
        engine_camera.current_room = &t[0];
        EXPECT_TRUE(replies(c.line).empty());
        EXPECT_EQ(engine_camera.pos.x, c.pos.x);
        EXPECT_EQ(engine_camera.pos.y, c.pos.y);
        EXPECT_EQ(engine_camera.pos.z, c.pos.z);
        EXPECT_EQ(cvar_get_value("free_look"), 1.0f);
        EXPECT_EQ(engine_camera.current_room, &t[0]);  // tracked by the next flight step
    }
}

TEST_F(render_commands_test, room_info_describes_the_camera_room_and_cell) {
    EXPECT_TRUE(replies("room_info").empty());  // no room: nothing

    test_world t(2);
    room& r = t[1];
    r.transform.m[12] = 2048;
    r.transform.m[13] = 1024;
    r.sectors_x = 3;
    r.sectors_y = 2;
    r.sector_count = 6;
    r.sectors.resize(6);
    for (int i = 0; i < 6; ++i) {
        sector& s = r.sectors[i];
        s.room = &r;
        s.index_x = static_cast<int16_t>(i / 2);
        s.index_y = static_cast<int16_t>(i % 2);
    }
    sector& cell = r.sectors[1 + 2 * 2];  // column 2, row 1
    cell.floor = sector_solid;
    cell.above = &r.sectors[0];
    cell.floor_polygon_count = 2;
    cell.ceiling_polygon_count = 1;
    cell.wall_polygon_count = 3;
    std::vector<static_mesh>(2).swap(r.static_meshes);
    r.static_count = 2;
    r.static_meshes[0].object_id = 10;
    r.static_meshes[1].object_id = 42;

    engine_camera.current_room = &r;
    engine_camera.pos = {2048 + 2 * 1024 + 100, 1024 + 1024 + 500, 0};
    EXPECT_EQ(replies("room_info"), (std::vector<std::string>{
                                        "ID = 1, x_sect = 3, y_sect = 2",
                                        "sect(2, 1), inpenitrable = 1, r_up = 1, r_down = 0",
                                        "f_poly = 2, c_poly = 1, w_poly = 3",
                                        "static[0].ID = 10",
                                        "static[1].ID = 42",
                                    }));

    // Outside the cell grid: the room line only.
    engine_camera.pos = {0, 0, 0};
    EXPECT_EQ(replies("room_info"), (std::vector<std::string>{"ID = 1, x_sect = 3, y_sect = 2"}));
}

TEST_F(render_commands_test, map_of_a_file_that_is_no_level_keeps_the_world) {
    test_world t(1);
    t.attach();
    write_file("notes.txt", "not a level at all");
    console_command("map notes.txt");
    console_command("map missing.phd");
    console_command("map");
    EXPECT_EQ(renderer.world, &t.w);
    EXPECT_STRNE(cvar_get_string("game_level"), "notes.txt");
}
