#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/commands.h"
#include "console/console.h"
#include "console/cvar.h"
#include "console_fixture.h"
#include "console/read_file.h"
#include "support/hostile_files.h"

namespace {

class commands_test : public console_test {
protected:
    // The base SetUp must run first: it resets console_state, which would wipe the sizes that
    // init_console sets.
    void SetUp() override {
        console_test::SetUp();
        init_console(128, 32);
    }
    // For commands that answer with one line. EXPECT_EQ does not stop the test, so an empty result
    // is handled here too; when several lines were printed, the newest is returned.
    std::string reply(const char* command_line) {
        std::vector<std::string> printed = replies(command_line);
        EXPECT_EQ(printed.size(), 1u) << command_line;
        return printed.empty() ? "" : printed.back();
    }
};

TEST_F(commands_test, HelpPrintsTheRegisteredLinesInTheirOrder) {
    // The last argument is the place in the listing: 1 puts this line ahead of help's own, and 95
    // below puts the help-only line just before the closing cvar line, whatever the order of
    // registration.
    command_register("zz_late", [](command_args&) {}, "zz_late - registered last, listed first", 1);
    command_register("zz_bare", [](command_args&) {});
    command_register_help("zz_help_only - a line of its own", 95);
    std::vector<std::string> printed = replies("help");
    // The listing is an array of C strings; copying it into std::string makes the comparison one
    // of texts, not of addresses.
    const std::vector<const char*> listed = command_help_lines();
    EXPECT_EQ(printed, std::vector<std::string>(listed.begin(), listed.end()));
    // Stops the test here on a short listing, because the indexes and end() - 2 below would reach
    // outside the vector.
    ASSERT_GE(printed.size(), 3u);
    EXPECT_EQ(printed[0], "zz_late - registered last, listed first");
    EXPECT_EQ(printed[1], "help - show help info");
    const std::vector<std::string> tail(printed.end() - 2, printed.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"zz_help_only - a line of its own", "<cvar name> - read and vrite cvar values"}));
    EXPECT_TRUE(command_is_registered("zz_bare"));
    // A line registered for help alone has no handler, so its first word is not a command and
    // running it gives the usual not-found reply.
    EXPECT_FALSE(command_is_registered("zz_help_only"));
    EXPECT_EQ(reply("zz_help_only"), "Command \"zz_help_only\" not found");
    // reset_engine_state leaves the command table alone, so without these two calls the zz_
    // entries would show up in later tests of the same process.
    commands_clear();
    console_register_commands();
}

TEST_F(commands_test, ARegisteredNameIsReplaced) {
    // Static, so that the lambda can count without capturing anything.
    static int runs = 0;
    command_register("cls", [](command_args&) { runs++; }, "cls - counted", 50);
    console_print("kept");
    console_command("cls");
    EXPECT_EQ(runs, 1);
    // The built-in cls would have cleared this line, so its survival shows that the new handler
    // runs instead of the old one, not beside it.
    EXPECT_EQ(line(1), "kept");
    int cls_lines = 0;
    // rfind with position 0 is a prefix test, and its bool adds 0 or 1. A replacement that kept
    // the old help text would count 2.
    for (const char* text : command_help_lines()) cls_lines += std::string(text).rfind("cls", 0) == 0;
    EXPECT_EQ(cls_lines, 1);
    commands_clear();
    console_register_commands();
}

TEST_F(commands_test, HelpRunsTheCommandAfterIt) {
    std::vector<std::string> printed = replies("help mlook");
    // The whole listing comes first and the reply of the command after it last, hence one line
    // more than the listing.
    ASSERT_EQ(printed.size(), command_help_lines().size() + 1);
    EXPECT_EQ(printed.back(), "mlook = \"1\"");

    // cls runs after the listing is printed, so the listing is wiped as well and no line is left.
    console_command("help cls");
    for (int i = 0; i < console_state.lines_count; i++) EXPECT_EQ(line(i), "") << i;
}

// A cvar name alone shows the value; with a word after it, the value is set and then shown. Only
// the first word or quoted text counts, a text that is no number is stored but has the value 0,
// and the reply shows the stored text, which is why noclip reads 0.0 and not 0.
TEST_F(commands_test, CvarNamesShowAndSet) {
    EXPECT_EQ(reply("mlook"), "mlook = \"1\"");
    EXPECT_EQ(reply("mlook 0"), "mlook = \"0\"");
    EXPECT_EQ(cvar_get_value("mlook"), 0.0f);
    EXPECT_EQ(reply("free_look_speed 12.5 ignored words"), "free_look_speed = \"12.5\"");
    EXPECT_FLOAT_EQ(cvar_get_value("free_look_speed"), 12.5f);
    EXPECT_EQ(reply("game_level \"data/my level.PHD\""), "game_level = \"data/my level.PHD\"");
    EXPECT_EQ(reply("show_fps abc"), "show_fps = \"abc\"");
    EXPECT_EQ(cvar_get_value("show_fps"), 0.0f);
    EXPECT_EQ(reply("  noclip   // comment"), "noclip = \"0.0\"");
}

TEST_F(commands_test, CvarTextsSetFromTheLineAreCut) {
    std::string line = "mlook " + std::string(100, 'g');
    reply(line.c_str());
    // A cvar's text has 64 bytes with its terminator, so 63 of the 100 characters remain.
    EXPECT_EQ(std::string(cvar_get_string("mlook")), std::string(63, 'g'));
}

// Tokens are as long as the line, not the console's line size: a path of
// any length reaches game_level (and map, save and load) whole.
TEST_F(commands_test, PathsLongerThanAConsoleLineAreKeptWhole) {
    const std::string path = "data/" + std::string(300, 'd') + "/LEVEL.PHD";
    reply(("game_level \"" + path + "\"").c_str());
    EXPECT_EQ(cvar_get_string("game_level"), path);
    // Storing and printing have different limits. The reply holds 127 characters, 14 of them the
    // name, the equals sign and the quote, so 113 characters of the path are shown while the cvar
    // has all 315.
    EXPECT_EQ(line(1), ("game_level = \"" + path).substr(0, 127)) << "the reply is cut to the line";
}

TEST_F(commands_test, RepliesAreCutToTheLine) {
    // Releases the fixture's console and restores the defaults, so that the narrow one is built
    // from scratch.
    reset_engine_state();
    init_console(32);
    cvar_set_string("game_level", std::string(60, 'L').c_str());
    console_command("game_level");
    // 31 characters fit in 32 bytes: 14 of prefix and 17 of the 60 letters.
    EXPECT_EQ(line(1), ("game_level = \"" + std::string(60, 'L')).substr(0, 31));
}

TEST_F(commands_test, UnknownWordsAndEmptyLines) {
    EXPECT_EQ(reply("nothing_here"), "Command \"nothing_here\" not found");
    EXPECT_EQ(reply("Help"), "Command \"Help\" not found") << "case matters";
    EXPECT_EQ(reply("{"), "Command \"{\" not found");
    EXPECT_TRUE(replies("").empty());
    EXPECT_TRUE(replies("   ").empty());
    EXPECT_TRUE(replies("// only a comment").empty());
    EXPECT_TRUE(replies("\"\"").empty());
    // The opening text takes 9 of the 127 characters, which leaves 118 of the 200 letters and no
    // closing quote.
    EXPECT_EQ(reply(std::string(200, 'u').c_str()), ("Command \"" + std::string(200, 'u')).substr(0, 127));
}

TEST_F(commands_test, ClsClearsTheConsole) {
    console_print("something");
    console_command("cls");
    for (int i = 0; i < console_state.lines_count; i++) EXPECT_EQ(line(i), "");
}

TEST_F(commands_test, FontSize) {
    EXPECT_EQ(reply("font_size"), "font size = 12");
    EXPECT_EQ(reply("font_size 20"), "New font size = 20");
    EXPECT_EQ(console_state.font_size, 20);
    // Setting the current size again prints nothing, and neither does a refused one: 73, 0 and a
    // word that is no number all leave 20 in place.
    EXPECT_TRUE(replies("font_size 20").empty());
    EXPECT_TRUE(replies("font_size 73").empty());
    EXPECT_TRUE(replies("font_size 0").empty());
    EXPECT_TRUE(replies("font_size big").empty());
    EXPECT_EQ(console_state.font_size, 20);
}

TEST_F(commands_test, Spacing) {
    EXPECT_EQ(reply("spacing"), "spacing = 0.500000");
    EXPECT_EQ(reply("spacing 2"), "New line interval = 2.000000");
    EXPECT_TRUE(replies("spacing 5").empty());
    // A NaN compares false with both limits, so a check written as "below or above" would let it
    // through.
    EXPECT_TRUE(replies("spacing nan").empty());
    EXPECT_FLOAT_EQ(console_state.spacing, 2.0f);
}

TEST_F(commands_test, ShowingLines) {
    EXPECT_EQ(reply("showing_lines"), "showing_lines = 1");
    // 1 is refused as a new value although it is the value just shown; the command takes 2 up to
    // the console's 32 lines.
    EXPECT_EQ(reply("showing_lines 1"), "Invalid showing_lines values");
    EXPECT_EQ(reply("showing_lines 33"), "Invalid showing_lines values");
    EXPECT_EQ(reply("showing_lines x"), "Invalid showing_lines values");
    EXPECT_TRUE(replies("showing_lines 32").empty());
    EXPECT_EQ(console_state.showing_lines, 32);
    // The top of the console is found by going up one line height for each shown line from 600,
    // and the same formula holds for 2 lines below.
    EXPECT_EQ(console_state.base_y, 600 - 32 * console_state.line_height) << "no lower limit here";
    EXPECT_TRUE(replies("showing_lines 2").empty());
    EXPECT_EQ(console_state.base_y, 600 - 2 * console_state.line_height);
    EXPECT_EQ(reply("showing_lines"), "showing_lines = 2");
}

TEST_F(commands_test, AsciiPage) {
    EXPECT_EQ(reply("xxx"), "Not avaliable =(");
    write_file("ascII.txt", "first\nsecond\n");
    console_print("gone");
    console_command("xxx");
    EXPECT_EQ(line(1), "");
    EXPECT_EQ(line(2), "second");
    EXPECT_EQ(line(3), "first");
    EXPECT_EQ(line(4), "");
}

// ascII.txt as each kind of file no reader may trust: a refused one says
// why on the console line and leaves the console as it was; an empty or
// noisy one is shown as far as it has lines.
TEST_F(commands_test, HostileAsciiPages) {
    std::vector<hostile_file> cases = hostile_whole_files(text_file_max_bytes + 1, "is larger than 4 MiB");
    cases.push_back({"unterminated quote", bytes_file("\"first\nsecond"), ""});
    for (const hostile_file& c : cases) {
        SCOPED_TRACE(c.label);
        c.make("ascII.txt");
        console_clear();
        console_print("kept");
        console_command("xxx");
        // An empty problem text marks a file that is accepted.
        if (*c.problem) {
            EXPECT_EQ(line(1), std::string("Not avaliable =( (ascII.txt ") + c.problem + ")");
            EXPECT_EQ(line(2), "kept");
        } else {
            // An accepted page clears the console first, even when it has few lines or none to
            // show.
            EXPECT_NE(line(1), "kept");
            EXPECT_NE(line(2), "kept");
        }
        // remove_all also removes a directory, so the name is free for the next case whatever kind
        // of file this one made.
        std::filesystem::remove_all("ascII.txt");
    }
}

TEST_F(commands_test, ShippedAsciiPageFitsTheShippedConsole) {
    const char* source = getenv("ENGINE_SOURCE_DIR");
    if (!source) GTEST_SKIP() << "ENGINE_SOURCE_DIR is not set";
    std::ifstream in(std::string(source) + "/runtime/ascII.txt", std::ios::binary);
    ASSERT_TRUE(in) << "runtime/ascII.txt is missing";
    std::string piece;
    int count = 0;
    while (std::getline(in, piece)) {
        // 127 characters and the terminator fill a 128-byte line; a longer one would be cut on
        // screen.
        EXPECT_LT(piece.size(), 128u) << piece;
        count++;
    }
    EXPECT_LT(count, 16) << "the page should fit the shipped showing_lines";
}

TEST_F(commands_test, CommandsWithoutAConsoleDoNothing) {
    // After the release a command has nowhere to print. Neither call may bring the console back,
    // and a null line must be accepted too. The teardown then releases a second time.
    console_release();
    console_command("help");
    console_command(nullptr);
    EXPECT_FALSE(console_state.inited);
}

}  // namespace
