// Loading a level as the engine does: a file that is not recognised as a
// level changes nothing; a level replaces the world, its entities and
// textures and hands it to the renderer (in a real GL context on a private
// Xvfb server), printing the seven summary lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app_commands.h"
#include "app/engine.h"
#include "app/level_load.h"
#include "console/commands.h"
#include "console/config.h"
#include "console/console_fixture.h"
#include "game/save_state.h"
#include "console/console.h"
#include "console/cvar.h"
#include "game/entities_build.h"
#include "render/gl_window.h"
#include "render/renderer.h"
#include "world/world.h"
#include "world/world_fixtures.h"

namespace {

using namespace world_test;

gl_window window;
std::string window_problem;

class level_load_gl : public testing::Test {
protected:
    static void SetUpTestSuite() { window_problem = window.open(64, 64); }
    static void TearDownTestSuite() { window.close_window(); }
    void SetUp() override {
        if (!window_problem.empty()) GTEST_SKIP() << "no GL context: " << window_problem;
    }
};

}  // namespace

TEST(load_level, unrecognised_files_change_nothing) {
    char name[] = "/tmp/world_load_XXXXXX";
    std::string dir = mkdtemp(name);
    std::string junk = dir + "/JUNK.PHD";
    std::ofstream(junk) << "not a level";
    engine_world.room_count = 0;
    for (const std::string& path : {junk, dir + "/MISSING.PHD", dir + "/x.txt", std::string("a")})
        EXPECT_FALSE(load_level(path.c_str())) << path;
    EXPECT_EQ(engine_world.room_count, 0u);
    std::remove(junk.c_str());
    rmdir(dir.c_str());
}


TEST_F(level_load_gl, load_level_replaces_the_world_and_hands_it_to_the_renderer) {
    if (!cvar_find("game_level")) cvar_register_defaults();
    renderer_init();
    std::string path = testing::TempDir() + "world_load_test.TR2";
    ASSERT_TRUE(lw::write_level_file(lw::sample_level(lw::tr2), path));

    ASSERT_TRUE(load_level(path.c_str()));
    EXPECT_EQ(renderer.world, &engine_world);
    EXPECT_EQ(engine_world.room_count, 3u);
    EXPECT_GT(renderer.textures.size(), 1u);
    EXPECT_EQ(renderer.textures.back(), 0u);
    EXPECT_NE(engine_world.player, nullptr);  // the entities come with the load
    for (const room& r : engine_world.rooms) EXPECT_NE(r.frustums, nullptr);
    EXPECT_STREQ(cvar_get_string("game_level"), path.c_str());
    EXPECT_FLOAT_EQ(cvar_get_value("engine_version"), 3.0f);

    // Loading the level named by game_level again replaces the world.
    ASSERT_TRUE(load_level(cvar_get_string("game_level")));
    EXPECT_EQ(engine_world.room_count, 3u);
    EXPECT_EQ(renderer.world, &engine_world);

    // A file that is no level keeps the world and the renderer's reference.
    EXPECT_FALSE(load_level((testing::TempDir() + "none.TR2").c_str()));
    EXPECT_EQ(renderer.world, &engine_world);
    EXPECT_EQ(engine_world.room_count, 3u);
    EXPECT_STREQ(cvar_get_string("game_level"), path.c_str());

    renderer_release();
    entities_release(engine_world);
    world_release(engine_world);
    world_init(engine_world);
    std::remove(path.c_str());
}

// A level whose path is longer than a cvar's 64 bytes and a console line:
// named by config.cfg it is the start level, "map" loads it, a save names
// it whole and loading that save from another level brings it back.
TEST_F(level_load_gl, a_level_in_a_deep_folder_loads_from_config_map_and_saves) {
    temp_workdir dir("deep_level");
    reset_engine_state();
    console_state.font_path = test_font;
    console_init();
    app_register_commands();
    renderer_init();
    const std::string folder = "levels/" + std::string(100, 'a') + "/" + std::string(100, 'b') + "/" +
                               std::string(80, 'c');
    const std::string path = folder + "/LEVEL1.TR2";
    ASSERT_GE(path.size(), 300u);
    std::filesystem::create_directories(folder);
    std::filesystem::create_directory("save");
    ASSERT_TRUE(lw::write_level_file(lw::sample_level(lw::tr2), path));
    ASSERT_TRUE(lw::write_level_file(lw::minimal_level(lw::tr1), "OTHER.PHD"));

    write_file("config.cfg", "cvars { game_level \"" + path + "\" }\n");
    config_read();
    EXPECT_EQ(cvar_get_string("game_level"), path);
    load_start_level();
    EXPECT_EQ(renderer.world, &engine_world);
    EXPECT_EQ(engine_world.room_count, 3u);
    EXPECT_EQ(cvar_get_value("free_look"), 0.0f) << "the start level loaded";
    EXPECT_EQ(cvar_get_string("game_level"), path);

    ASSERT_TRUE(load_level("OTHER.PHD"));
    EXPECT_EQ(engine_world.room_count, 1u);
    console_command(("map " + path).c_str());
    EXPECT_EQ(engine_world.room_count, 3u);
    EXPECT_EQ(cvar_get_string("game_level"), path);

    ASSERT_EQ(save_state("deep"), 1);
    const std::string saved = read_file("save/deep");
    EXPECT_EQ(saved.substr(0, saved.find("LARA")), "3\n\"" + path + "\"\n\n");
    ASSERT_TRUE(load_level("OTHER.PHD"));
    save_set_level_loader(load_level);
    load_state("deep");
    save_set_level_loader(nullptr);
    EXPECT_EQ(engine_world.room_count, 3u);
    EXPECT_EQ(cvar_get_string("game_level"), path);
    EXPECT_FALSE(file_exists("d_log.txt")) << read_file("d_log.txt");

    level_release_world();
    renderer_release();
    world_init(engine_world);
    commands_clear();
    reset_engine_state();
}

// The seven summary lines, oldest first, with the counts of the level record.
TEST_F(level_load_gl, load_level_prints_the_seven_summary_lines) {
    if (!cvar_find("game_level")) cvar_register_defaults();
    console_init();
    renderer_init();
    lw::level desc = lw::sample_level(lw::tr2);
    desc.count_only.cameras = 5;
    std::string path = testing::TempDir() + "world_summary_test.TR2";
    ASSERT_TRUE(lw::write_level_file(desc, path));
    console_clear();
    ASSERT_TRUE(load_level(path.c_str()));

    tr_level level;
    read_written(level, desc);
    const std::string expected[7] = {
        "Tomb engine version = 3",
        "Rooms = " + std::to_string(level.rooms.count()),
        "Num textures = " + std::to_string(level.textiles32.count()),
        "Num sprite textures = " + std::to_string(level.sprite_textures.count()),
        "Num meshes = " + std::to_string(level.meshes.count()),
        "Movables = " + std::to_string(level.moveables.count()),
        "NumCameras = 5",
    };
    // Output line 1 is the newest; the build itself prints nothing here.
    ASSERT_GE(console_state.lines.size(), 8u);
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(console_state.lines[7 - i].data(), expected[i].c_str()) << i;
    release_level(level);

    renderer_release();
    entities_release(engine_world);
    world_release(engine_world);
    world_init(engine_world);
    console_release();
    std::remove(path.c_str());
}


// "map" of a file that fails at any stage, and a save of such a level,
// leave the running level as it was: the same world, player and renderer,
// game_level unchanged, the error and its place on the console. The next
// good map still loads.
TEST_F(level_load_gl, a_map_that_fails_at_any_stage_keeps_the_running_level) {
    temp_workdir dir("failed_map");
    reset_engine_state();
    console_state.font_path = test_font;
    console_state.line_size = 200;
    console_state.lines_count = 32;
    console_init();
    app_register_commands();
    renderer_init();
    std::filesystem::create_directory("save");
    const lw::level sample = lw::sample_level(lw::tr1);
    ASSERT_TRUE(lw::write_level_file(lw::sample_level(lw::tr2), "GOOD.TR2"));
    const std::vector<uint8_t> whole = lw::write_level(sample);
    write_file("CUT.PHD", std::string(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)));
    lw::level broken = sample;
    broken.rooms[1].portals[0].adjoining_room = 9;
    ASSERT_TRUE(lw::write_level_file(broken, "ROOM.PHD"));
    ASSERT_TRUE(load_level("GOOD.TR2"));
    const room* rooms = engine_world.rooms.data();
    const entity* player = engine_world.player;
    ASSERT_NE(player, nullptr);

    const struct {
        const char* line;
        std::string error;
        std::string where;  // "" for a read error, whose byte varies
    } cases[] = {
        {"map CUT.PHD", "Level \"CUT.PHD\" can not be loaded: read_tr_textile8", ""},
        {"map ROOM.PHD", "Level \"ROOM.PHD\" can not be loaded: array[] out of bounds (list rooms, index 9 of 3)",
         "in \"ROOM.PHD\" while building room 1"},
        {"a save of that level", "Level \"ROOM.PHD\" can not be loaded: array[] out of bounds (list rooms, index 9 of 3)",
         "in \"ROOM.PHD\" while building room 1"},
    };
    write_file("save/room_save", "0 \"ROOM.PHD\" LARA { pos 0 0 0 }");
    save_set_level_loader(load_level_keeping);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        console_clear();
        testing::internal::CaptureStderr();
        if (std::string(c.line).rfind("map ", 0) == 0)
            console_command(c.line);
        else
            load_state("room_save");
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(engine_world.rooms.data(), rooms);
        EXPECT_EQ(engine_world.player, player);
        EXPECT_EQ(engine_world.room_count, 3u);
        EXPECT_EQ(renderer.world, &engine_world);
        EXPECT_STREQ(cvar_get_string("game_level"), "GOOD.TR2");
        EXPECT_FLOAT_EQ(cvar_get_value("engine_version"), 3.0f);
        // The summary lines come first, then the error and where it was.
        int error_line = -1;
        for (int i = 1; i < static_cast<int>(console_state.lines.size()) && error_line < 0; ++i)
            if (std::string(console_state.lines[i].data()).rfind("Level \"", 0) == 0) error_line = i;
        ASSERT_GT(error_line, 0);
        EXPECT_EQ(std::string(console_state.lines[error_line].data()), c.error);
        if (!c.where.empty()) {
            EXPECT_EQ(std::string(console_state.lines[error_line - 1].data()), c.where);
        } else {
            EXPECT_EQ(std::string(console_state.lines[error_line - 1].data()).rfind("in \"CUT.PHD\" at byte ", 0), 0u);
        }
    }
    save_set_level_loader(nullptr);
    console_command("map ROOM.PHD");
    ASSERT_TRUE(lw::write_level_file(sample, "ROOM.PHD"));
    console_command("map ROOM.PHD");
    EXPECT_STREQ(cvar_get_string("game_level"), "ROOM.PHD");
    EXPECT_NE(engine_world.rooms.data(), rooms);
    EXPECT_EQ(renderer.world, &engine_world);

    level_release_world();
    renderer_release();
    world_init(engine_world);
    commands_clear();
    reset_engine_state();
}
