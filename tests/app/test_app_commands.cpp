// The commands of the whole engine as engine_init registers them: the help
// listing against the registry, "map" of a file that is no level and "exit".
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_commands.h"
#include "app/engine.h"
#include "console/commands.h"
#include "console/console_fixture.h"
#include "console/cvar.h"
#include "render/render_fixtures.h"
#include "render/renderer.h"

using namespace render_test;

namespace {

// The font and console sizes go in between the base SetUp and engine_init, so they are in place
// when the engine starts up. If the console did not come up, the assert ends the test here, before
// a command is sent to it.
class app_commands_test : public console_test {
protected:
    void SetUp() override {
        console_test::SetUp();
        console_state.font_path = test_font;
        console_state.line_size = 128;
        console_state.lines_count = 32;
        engine_init();
        ASSERT_TRUE(console_state.inited);
    }
};

// The names a help line documents: the words before " - " (or the whole
// line when it goes on to the next), split at commas.
std::vector<std::string> documented_names(const std::string& line) {
    // Without a " - " find gives npos, and substr(0, npos) keeps the whole line.
    const size_t dash = line.find(" - ");
    std::istringstream words(line.substr(0, dash));
    std::vector<std::string> names;
    std::string word;
    while (std::getline(words, word, ',')) {
        // Only leading spaces are cut, and a piece made of nothing but spaces is dropped: "a, b, "
        // gives "a" and "b".
        const size_t first = word.find_first_not_of(' ');
        if (first != std::string::npos) names.push_back(word.substr(first));
    }
    return names;
}

}  // namespace

TEST_F(app_commands_test, help_lists_the_fourteen_lines_of_what_is_registered) {
    const std::vector<const char*> listed = command_help_lines();
    const std::vector<std::string> printed = replies("help");
    // Building strings from the listed pointers makes this compare the text; the order of the
    // lines counts too.
    EXPECT_EQ(printed, std::vector<std::string>(listed.begin(), listed.end()));
    // An assert rather than an expect, because front() below needs a line to exist.
    ASSERT_EQ(printed.size(), 14u);
    EXPECT_EQ(printed.front(), "help - show help info");
    for (const std::string& text : printed) {
        for (const std::string& name : documented_names(text)) {
            SCOPED_TRACE(text);
            // A pattern in the help text, not a name that either lookup could find.
            if (name == "<cvar name>") continue;
            // The help documents cvars along with commands, so a name may be found in either
            // registry.
            EXPECT_TRUE(command_is_registered(name.c_str()) || cvar_find(name.c_str())) << name;
        }
    }
    // Every command the engine knows answers, none as "not found".
    for (const char* name : {"help", "map", "goto", "save", "load", "cls", "font_size", "spacing", "showing_lines",
                             "r_wireframe", "r_room_boxes", "r_boxes", "r_portals", "r_frustums", "r_normals",
                             "r_axis", "r_skip_room", "room_info", "pos", "xxx", "exit"})
        EXPECT_TRUE(command_is_registered(name)) << name;
}

TEST_F(app_commands_test, help_with_con_help_all_names_every_registered_command_after_the_fourteen) {
    const std::vector<std::string> classic = replies("help");
    cvar_set_string("con_help_all", "1");
    const std::vector<std::string> printed = replies("help");
    // Set back before the first assert, so a failure below can not leave the long listing switched
    // on.
    cvar_set_string("con_help_all", "0");
    // begin() + 14 below needs at least as many lines, so a short listing has to stop the test
    // here.
    ASSERT_GT(printed.size(), classic.size());
    EXPECT_EQ(std::vector<std::string>(printed.begin(), printed.begin() + 14), classic);
    for (const char* name : command_names()) {
        // A help line may show arguments after the name, so only the part before the first space
        // is compared: "goto X Y Z" counts as "goto".
        bool named = false;
        for (const std::string& text : printed)
            for (const std::string& documented : documented_names(text))
                named = named || documented.substr(0, documented.find(' ')) == name;
        EXPECT_TRUE(named) << name;
    }
    // One line per later command, none twice.
    for (size_t i = 14; i < printed.size(); i++)
        for (size_t j = i + 1; j < printed.size(); j++) EXPECT_NE(printed[i], printed[j]);
    const std::vector<std::string> tail(printed.begin() + 14, printed.end());
    EXPECT_NE(std::find(tail.begin(), tail.end(), "goto X Y Z - put the camera there, in free look"), tail.end());
    // Registered without a help text, the command is listed by its bare name, and as the newest
    // one it comes last.
    command_register("zz_bare", [](command_args&) {});
    cvar_set_string("con_help_all", "1");
    EXPECT_EQ(replies("help").back(), "zz_bare");
    cvar_set_string("con_help_all", "0");
}

// Each failure says what failed, on the console and in d_log.txt.
TEST_F(app_commands_test, map_of_a_file_that_is_no_level_keeps_the_world_and_says_why) {
    // A world is attached first so that a failed load has something to lose; comparing the pointer
    // after each case shows whether it was replaced.
    test_world t(1);
    t.attach();
    write_file("notes.txt", "not a level at all");
    std::filesystem::create_directory("folder.PHD");
    // The link leads to a device that yields zero bytes without end, so it must be refused by its
    // kind, not after reading it through. symlink fails if the name exists, so the working
    // directory must not hold an earlier zero.PHD.
    ASSERT_EQ(symlink("/dev/zero", "zero.PHD"), 0);
    const std::string level = cvar_get_string("game_level");
    const struct {
        const char* line;
        const char* says;
    } cases[] = {
        {"map notes.txt", "File \"notes.txt\" is not a recognised level file"},
        {"map missing.phd", "Level file \"missing.phd\" can not be opened (No such file or directory)"},
        {"map folder.PHD", "Level file \"folder.PHD\" is a directory"},
        {"map zero.PHD", "Level file \"zero.PHD\" is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Removed before each case, so the log compared below can hold only this command's
        // message.
        std::remove("d_log.txt");
        EXPECT_EQ(replies(c.line), std::vector<std::string>{c.says});
        EXPECT_EQ(read_file("d_log.txt"), std::string(c.says) + "\n");
        EXPECT_EQ(renderer.world, &t.w);
        EXPECT_EQ(cvar_get_string("game_level"), level);
    }
    std::remove("d_log.txt");
    // With no argument the command prints nothing and writes no log; the last case's log had to go
    // first for that to show.
    EXPECT_TRUE(replies("map").empty());
    EXPECT_FALSE(file_exists("d_log.txt"));
}

TEST_F(app_commands_test, exit_ends_the_process_with_status_0) {
    // EXPECT_EXIT runs the command in a child process, so the test program itself lives on. The
    // empty pattern accepts any output on stderr.
    EXPECT_EXIT(console_command("exit"), testing::ExitedWithCode(0), "");
}
