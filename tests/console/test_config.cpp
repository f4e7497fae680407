/*
 * Puts a config.cfg into a fresh working folder, runs config_read on it and checks what it left in
 * the process-wide screen_settings, console_state, cvar store and list of bindings, along with the
 * exact text of d_log.txt. Most tests go through read_config; a few hand a text position straight
 * to parse_screen or parse_cvars to see the returned count. The file names are relative, so the
 * tests depend on the folder the base fixture sets up. Settings and log both carry over from one
 * read to the next within a test, so loops reset or remove them where an old value could hide a
 * failure.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/engine.h"
#include "console/config.h"
#include "console/console.h"
#include "console/cvar.h"
#include "console/log.h"
#include "console_fixture.h"
#include "console/read_file.h"
#include "console/tokenizer.h"
#include "support/hostile_files.h"

namespace {

// The returned log is the whole d_log.txt, not just the lines of this read, because reads append
// to it. A test that reads twice and compares exact text has to remove the file in between, unless
// the earlier reads logged nothing.
class config_test : public temp_dir_test {
protected:
    // Reads a config.cfg holding text; returns what was logged.
    std::string read_config(const std::string& text) {
        write_file("config.cfg", text);
        config_read();
        return read_file("d_log.txt");
    }
};

// Compares field by field with ==, so a field added to screen_settings_t must be added here too or
// its changes go unnoticed. A NaN in fps or fov makes a screen unequal even to itself.
bool same_screen(const screen_settings_t& a, const screen_settings_t& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.bpp == b.bpp &&
           a.fullscreen == b.fullscreen && a.fps == b.fps && a.fov == b.fov;
}

TEST_F(config_test, MissingFileIsCreatedEmpty) {
    config_read();
    // Existence is asserted before the content, since an empty text alone would not tell an empty
    // file from none.
    ASSERT_TRUE(file_exists("config.cfg"));
    EXPECT_EQ(read_file("config.cfg"), "");
    EXPECT_FALSE(file_exists("d_log.txt"));
    EXPECT_TRUE(same_screen(screen_settings, screen_settings_t()));
}

// Opening a dangling link with a plain create flag would make the file it points to. The link's
// target must therefore still be absent after the read, although config.cfg seems to be missing.
TEST_F(config_test, DanglingLinkIsNotFollowedToCreateAFile) {
    ASSERT_EQ(symlink("elsewhere.cfg", "config.cfg"), 0);
    config_read();
    EXPECT_FALSE(file_exists("elsewhere.cfg"));
    EXPECT_TRUE(same_screen(screen_settings, screen_settings_t()));
}

TEST_F(config_test, UnreadableFileIsLeftAsItIs) {
    // Permission bits do not stop root from reading, so the case cannot be set up for that user.
    if (geteuid() == 0) GTEST_SKIP() << "root can read every file";
    write_file("config.cfg", "screen { width 640 }");
    // Write permission stays on purpose: a reader that took the failed open for a missing file
    // could then still empty it, and the comparison below would show that.
    std::filesystem::permissions("config.cfg", std::filesystem::perms::owner_write);
    config_read();
    // Reading is allowed again so that the test itself can look at the content.
    std::filesystem::permissions("config.cfg", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(read_file("config.cfg"), "screen { width 640 }");
    EXPECT_TRUE(same_screen(screen_settings, screen_settings_t()));
}

TEST_F(config_test, EmptyOrCommentOnlyFilesChangeNothing) {
    // The last text holds a complete screen block behind the comment mark, so a width of 5 would
    // show up if comments were parsed.
    for (const char* text : {"", "   \n\t", "// only a comment", "// screen { width 5 }\n"}) {
        EXPECT_EQ(read_config(text), "") << text;
        EXPECT_TRUE(same_screen(screen_settings, screen_settings_t())) << text;
        // 0 is the value before console_init, which later turns it into 12; config_read does not
        // settle settings itself.
        EXPECT_EQ(console_state.font_size, 0);
    }
}

TEST_F(config_test, ScreenBlockSetsExactlyItsFields) {
    screen_settings_t expected;
    expected.width = 1024;
    expected.height = 768;
    expected.fov = 75.0f;
    // The same block in three layouts: on one line, spread over lines, and with the braces
    // touching the names. In the third a comment stands between height and its value and ends at
    // the line break, so 768 is still read as the height.
    for (const char* text : {"screen { width 1024 height 768 fov 75 }",
                             "screen\n{\n  width 1024\n  height 768\n  fov 75\n}\n",
                             "screen{width 1024 height // the height:\n 768 fov 75}"}) {
        // Without this the values of the previous layout would still be there and a layout that
        // set nothing would pass.
        screen_settings = screen_settings_t();
        EXPECT_EQ(read_config(text), "") << text;
        EXPECT_TRUE(same_screen(screen_settings, expected)) << text;
    }
}

TEST_F(config_test, ScreenBlockReadsEveryProperty) {
    const char* pos = "{ x 5 y -6 width 640 height 480 bpp 264 fullscreen 1 fov 60.5 }";
    screen_settings_t s;
    // The result counts the properties read, here x, y, width, height, bpp, fullscreen and fov.
    // They go into the structure passed in, so the test needs no global settings.
    EXPECT_EQ(parse_screen(&pos, &s), 7);
    EXPECT_EQ(s.x, 5);
    EXPECT_EQ(s.y, -6);
    EXPECT_EQ(s.width, 640);
    EXPECT_EQ(s.height, 480);
    EXPECT_EQ(s.bpp, 8);  // low 8 bits of 264
    EXPECT_EQ(s.fullscreen, 1);
    EXPECT_FLOAT_EQ(s.fov, 60.5f);
}

TEST_F(config_test, ConsoleBlockReadsEveryProperty) {
    EXPECT_EQ(read_config("console {\n"
                          "  font_patch \"/some dir/my font.ttf\" pixmap 1\n"
                          "  cl_R 255 cl_G 256 cl_B 7\n"
                          "  font_size 14 spacing 1.5 line_size 100 showing_lines 9\n"
                          "  lines_count 40 log_size 20 show 1 show_cursor_period -0.5\n"
                          "}\n"),
              "");
    EXPECT_EQ(console_state.font_path, "/some dir/my font.ttf");
    EXPECT_EQ(console_state.pixmap, 1);
    EXPECT_EQ(console_state.text_color[0], 255);
    // 256 does not fit a colour byte and leaves its low 8 bits, 256 - 256 = 0, whereas 255 above
    // is kept.
    EXPECT_EQ(console_state.text_color[1], 0);
    EXPECT_EQ(console_state.text_color[2], 7);
    EXPECT_EQ(console_state.font_size, 14);
    EXPECT_FLOAT_EQ(console_state.spacing, 1.5f);
    EXPECT_EQ(console_state.line_size, 100);
    EXPECT_EQ(console_state.showing_lines, 9);
    EXPECT_EQ(console_state.lines_count, 40);
    EXPECT_EQ(console_state.log_size, 20);
    EXPECT_EQ(console_state.shown, 1);
    // The negative period is stored as written; dropping the sign is left to console_init, as the
    // settling test of the console shows.
    EXPECT_FLOAT_EQ(console_state.show_cursor_period, -0.5f);
}

TEST_F(config_test, FontPathTokens) {
    // A path is kept whole up to any length the system can open; only a
    // longer text is cut.
    std::string long_path = "/" + std::string(4095, 'p');
    read_config("console { font_patch " + long_path + " }");
    EXPECT_EQ(console_state.font_path, long_path);
    read_config("console { font_patch \"" + long_path + "/more\" }");
    // One byte of path_token_size goes to the terminator. The first 4096 characters were just
    // shown to fit, so the size is at least 4097; the expected text has 4097 characters at most,
    // which makes the check exact for sizes 4097 and 4098.
    EXPECT_EQ(console_state.font_path, (long_path + "/").substr(0, path_token_size - 1));

    read_config("console { font_patch " + long_path + " }");
    read_config("console { font_patch \"\" }");
    EXPECT_EQ(console_state.font_path, long_path) << "an empty path changes nothing";

    // The path is read into the block's buffer: "}" becomes the path and ends the block.
    EXPECT_EQ(read_config("console { font_patch } font_size 3"),
              "\tScript error: config have no property: font_size\n"
              "\tScript error: config have no property: 3\n");
    EXPECT_EQ(console_state.font_path, "}");
    // The 3 was never taken as a font size, because the block had already ended and both words
    // were read at top level.
    EXPECT_EQ(console_state.font_size, 0);
}

TEST_F(config_test, CvarsBlockSetsRegisteredCvars) {
    EXPECT_EQ(read_config("cvars { mouse_sensetivity 40 game_level \"my dir/L2.PHD\" }"), "");
    EXPECT_STREQ(cvar_get_string("mouse_sensetivity"), "40");
    EXPECT_EQ(cvar_get_value("mouse_sensetivity"), 40.0f);
    EXPECT_STREQ(cvar_get_string("game_level"), "my dir/L2.PHD");
}

TEST_F(config_test, LevelPathsOfAnyLengthAreKeptWhole) {
    // 64 is the first length that a 64-byte text with its terminator could not hold, and 4096 is
    // the longest value accepted.
    for (size_t length : {64u, 300u, 4096u}) {
        // "levels/" and ".PHD" take 7 + 4 = 11 characters, so a length of 64 needs 53 times 'd'.
        const std::string path = "levels/" + std::string(length - 11, 'd') + ".PHD";
        ASSERT_EQ(path.size(), length);
        EXPECT_EQ(read_config("cvars { game_level \"" + path + "\" mlook 0 }"), "") << length;
        EXPECT_EQ(cvar_get_string("game_level"), path) << length;
        EXPECT_EQ(cvar_get_value("mlook"), 0.0f) << "the block goes on after the path";
    }
    // A longer path is refused, never cut to another file's name.
    const std::string kept = cvar_get_string("game_level");
    const std::string longer(5000, 'd');
    // The refused value is still consumed as one token, so mlook after it is read as a name and
    // gets its 1.
    EXPECT_EQ(read_config("cvars { game_level \"" + longer + "\" mlook 1 }"),
              "\tScript error: CVAR \"game_level\" value longer than 4096 characters; it stays \"" + kept + "\"\n");
    EXPECT_EQ(cvar_get_string("game_level"), kept);
    EXPECT_EQ(cvar_get_value("mlook"), 1.0f);
    std::remove("d_log.txt");
    // Other cvars keep their 64-byte texts.
    read_config("cvars { mlook " + std::string(100, '7') + " }");
    EXPECT_EQ(cvar_get_string("mlook"), std::string(63, '7'));
}

// config.cfg as each kind of file no reader may trust: refused ones are
// logged and leave every default and the file itself as they were; what
// is read is parsed as far as it goes.
TEST_F(config_test, HostileWholeFilesAreRefusedOrReadSafely) {
    const std::string refused_tail = "; the defaults stay\n";
    // The size asked for is one byte over the limit, the smallest file that must be refused for
    // its length.
    std::vector<hostile_file> cases = hostile_whole_files(text_file_max_bytes + 1, "is larger than 4 MiB");
    // An empty problem text marks a case that is read rather than refused. Here the end of the
    // file closes the quote or the block, and what stood before it counts.
    cases.push_back({"unterminated quote", bytes_file("cvars { game_level \"data/x.PHD"), ""});
    cases.push_back({"unterminated block", bytes_file("screen { width 640"), ""});
    for (const hostile_file& c : cases) {
        SCOPED_TRACE(c.label);
        reset_engine_state();
        std::remove("d_log.txt");
        c.make("config.cfg");
        // lstat describes the entry itself and does not follow a link, so a replaced link would be
        // noticed too.
        struct stat before;
        ASSERT_EQ(lstat("config.cfg", &before), 0);
        config_read();
        const std::string log = read_file("d_log.txt");
        if (*c.problem) {
            EXPECT_EQ(log, std::string("config.cfg ") + c.problem + refused_tail);
        } else {
            std::istringstream lines(log);
            for (std::string line; std::getline(lines, line);) {
                // Junk may give many lines, but each has to be one of three kinds: an unknown
                // top-level name, a parse error, or the closing count of lines left out.
                EXPECT_TRUE(line.rfind("\tScript error: config have no property: ", 0) == 0 ||
                            line.rfind("Parse error: ", 0) == 0 ||
                            (line.rfind("\u2026 and ", 0) == 0 && line.find(" more in config.cfg") != std::string::npos))
                    << line;
            }
        }
        struct stat after;
        ASSERT_EQ(lstat("config.cfg", &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
        if (std::string(c.label) == "unterminated quote") {
            EXPECT_STREQ(cvar_get_string("game_level"), "data/x.PHD");
        } else if (std::string(c.label) == "unterminated block") {
            EXPECT_EQ(screen_settings.width, 640);
        } else {
            EXPECT_TRUE(same_screen(screen_settings, screen_settings_t()));
            EXPECT_STREQ(cvar_get_string("game_level"), "data/tr1/data/LEVEL1.PHD");
        }
        // remove_all also takes a folder with its contents, which std::remove would leave in the
        // way of the next case.
        std::filesystem::remove_all("config.cfg");
    }
}

TEST_F(config_test, CvarsBlockReportsUnknownNames) {
    // The two spaces before "found" belong to the message; the logs are compared byte by byte, so
    // the message and these texts have to change together.
    EXPECT_EQ(read_config("cvars { nothing_here }"), "\tScript error: CVAR \"nothing_here\" not  found\n");
}

TEST_F(config_test, CvarsValueEndingTheBlock) {
    // The value "}" is stored, ends the block, and "mlook" after it is top level.
    EXPECT_EQ(read_config("cvars { show_fps } mlook 0"),
              "\tScript error: config have no property: mlook\n"
              "\tScript error: config have no property: 0\n");
    EXPECT_STREQ(cvar_get_string("show_fps"), "}");
    // "}" is no number, so the numeric value is 0 while the text is kept as it was read.
    EXPECT_EQ(cvar_get_value("show_fps"), 0.0f);
    EXPECT_STREQ(cvar_get_string("mlook"), "1");
}

TEST_F(config_test, CvarsBlockCountsNamedCvars) {
    const char* pos = "{ mlook 0 bogus noclip 1 }";
    // An unknown name is passed over alone, without taking a value. Had bogus swallowed noclip,
    // the count would be 1 and "1" would be looked up as a name.
    EXPECT_EQ(parse_cvars(&pos), 2);
    EXPECT_EQ(cvar_get_value("mlook"), 0.0f);
    EXPECT_EQ(cvar_get_value("noclip"), 1.0f);
}

// One config text and the complete d_log.txt it must produce; an empty log means the text is
// accepted without a word.
struct log_case {
    const char* text;
    const char* log;
};

TEST_F(config_test, ProblemsAreLoggedWithTheirExactTexts) {
    // An unknown name does not skip its value, so the value is reported as a second name. In
    // "width : 800" the colon is taken as the value and 800 is left over as a name. A missing '{'
    // uses up the word found in its place, so "screen width 5" reports only the 5 afterwards.
    const log_case cases[] = {
        {"bogus", "\tScript error: config have no property: bogus\n"},
        {"bogus { a }",
         "\tScript error: config have no property: bogus\n"
         "\tScript error: config have no property: {\n"
         "\tScript error: config have no property: a\n"
         "\tScript error: config have no property: }\n"},
        {"screen width 5 console { font_size 14 }",
         "Parse error: Expected '{'\n"
         "\tScript error: config have no property: 5\n"},
        {"screen { depth 24 }",
         "\tScript error: Screen have no property: depth\n"
         "\tScript error: Screen have no property: 24\n"},
        {"screen { width : 800 }", "\tScript error: Screen have no property: 800\n"},
        {"console { colour 3 }",
         "\tScript error: Console have no property: colour\n"
         "\tScript error: Console have no property: 3\n"},
        {"cvars { no_such 1 }",
         "\tScript error: CVAR \"no_such\" not  found\n"
         "\tScript error: CVAR \"1\" not  found\n"},
        {"screen { { width 5 }", ""},
        {"screen { width 5", ""},
        {"screen", "Parse error: Expected '{'\n"},
    };
    for (const log_case& c : cases) {
        std::remove("d_log.txt");
        EXPECT_EQ(read_config(c.text), c.log) << "config: " << c.text;
    }
}

TEST_F(config_test, ParsingGoesOnAfterProblems) {
    read_config("screen width 5 console { font_size 14 }");
    EXPECT_EQ(console_state.font_size, 14);
    // 800 is the default: the word width was used up in the search for '{', so its 5 was never
    // assigned.
    EXPECT_EQ(screen_settings.width, 800);

    read_config("screen { width : 800 height 700 }");
    // The colon was read as the number and gave 0, replacing the default 800; height then follows
    // as usual.
    EXPECT_EQ(screen_settings.width, 0);
    EXPECT_EQ(screen_settings.height, 700);
}

TEST_F(config_test, MissingValueAtTheEndReadsAsZero) {
    read_config("screen { width");
    EXPECT_EQ(screen_settings.width, 0);
    read_config("cvars { mlook");
    // Unlike a number in a screen block, a cvar with no value after its name keeps its default
    // instead of becoming 0.
    EXPECT_STREQ(cvar_get_string("mlook"), "1");
}

TEST_F(config_test, BlockThatDoesNotOpenReturnsMinusOne) {
    const char* pos = "width 5";
    screen_settings_t s;
    EXPECT_EQ(parse_screen(&pos, &s), -1);
    // The word that was not '{' is consumed, so the caller goes on at the 5 and cannot get stuck
    // on the same word.
    EXPECT_STREQ(pos, " 5");
}

TEST_F(config_test, BytesAbove127SeparateTokens) {
    // The literal is split before 1024 because a hex escape takes as many hex digits as follow,
    // and "\xA91024" would be one escape. Where char is signed these bytes are negative, so a
    // plain comparison with the space character could also go wrong.
    EXPECT_EQ(read_config("screen\xA0{\xFFwidth\xC3\xA9" "1024\x80}"), "");
    EXPECT_EQ(screen_settings.width, 1024);
}

TEST_F(config_test, LongTokensAreCut) {
    std::string name(200, 'z');
    // The rest of the 200 characters is dropped with the token; read as further names, it would
    // give more lines than this one.
    EXPECT_EQ(read_config(name + " screen { width 640 }"),
              "\tScript error: config have no property: " + name.substr(0, 63) + "\n");
    EXPECT_EQ(screen_settings.width, 640);
}

// Whatever a config.cfg holds, reading it and then running the console with
// the settings it gave stays within every buffer (run under the sanitizers
// to see that) and leaves the console settings in range.
TEST_F(config_test, HostileFilesLeaveAWorkingConsole) {
    const std::string long_text(5000, 'q');
    // Numbers too large for their type, NaN, infinities, and texts that stop inside a value, a
    // quote or a comment. The last one holds a zero byte, so its length is given: 16 characters,
    // the zero and 11 more make 28.
    const std::string texts[] = {
        "console { line_size 99999999999999999999 lines_count -99999999999999 log_size nan showing_lines "
        "2147483647 spacing nan font_size -2147483648 show_cursor_period nan }",
        "console { line_size -1 lines_count 2147483647 log_size 2147483647 showing_lines -2147483648 "
        "spacing inf font_size 2147483647 show_cursor_period -inf cl_R 99999999999 pixmap -1 }",
        "console { spacing -inf showing_lines 1e9 font_size 73 }",
        "screen { fov nan width -5 height 99999999999999 bpp 999 x 1e999 } cvars { portal_eps nan }",
        "cvars { game_level \"" + long_text + "\" mouse_sensetivity 1e999 " + long_text + " " + long_text + "",
        "console { font_patch \"" + long_text,
        "console { font_patch",
        "screen { width 5 //",
        "{{{{ }}}} :'() \"",
        std::string("screen { width 7\0 height 9 }", 28),
    };
    for (const std::string& text : texts) {
        reset_engine_state();
        read_config(text);
        console_state.font_path = test_font;  // the real font; paths from the file are tried elsewhere
        console_init();
        ASSERT_TRUE(console_state.inited) << text.substr(0, 80);
        // The comparisons also catch NaN, which fails both >= and <=.
        EXPECT_GE(console_state.line_size, 32);
        EXPECT_LE(console_state.line_size, 256);
        EXPECT_GE(console_state.lines_count, 8);
        EXPECT_LE(console_state.lines_count, 256);
        EXPECT_GE(console_state.log_size, 8);
        EXPECT_LE(console_state.log_size, 128);
        EXPECT_GE(console_state.showing_lines, 1);
        EXPECT_LE(console_state.showing_lines, console_state.lines_count);
        EXPECT_GE(console_state.spacing, 0.5f);
        EXPECT_LE(console_state.spacing, 4.0f);
        EXPECT_GE(console_state.font_size, 1);
        EXPECT_LE(console_state.font_size, 72);
        EXPECT_GE(console_state.base_y, 8);
        EXPECT_LT(strlen(cvar_get_string("game_level")), path_token_size);

        console_print(long_text.c_str());
        console_print_text((long_text + "\n\r" + long_text).c_str());
        // 300 keys are more than the longest line of 256 bytes, so the input line is full whatever
        // line_size was settled on.
        for (int i = 0; i < 300; ++i) console_key('k');
        for (int key : {276, 276, 8, 127, 273, 274, 275, 13, 273, 273, 274}) console_key(key);
        // A length below line_size means the terminator lies inside the buffer.
        EXPECT_LT(strlen(console_state.lines[0].data()), static_cast<size_t>(console_state.line_size));
        EXPECT_LT(strlen(console_state.lines[1].data()), static_cast<size_t>(console_state.line_size));
        console_release();
    }
}

TEST_F(config_test, AFloodOfJunkLogsAFewLinesAndOneCount) {
    // 4 MiB of one unknown word after another.
    std::string junk;
    int words = 0;
    // A word takes at most 8 bytes, "junk" with three digits and the line break, so the file ends
    // at or just under the limit and is read instead of refused.
    while (junk.size() + 8 <= text_file_max_bytes) {
        junk += "junk" + std::to_string(words++ % 1000) + "\n";
    }
    const std::string log = read_config(junk);
    EXPECT_LT(log.size(), size_t{64} << 10);
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(log.substr(at, end - at));
    // The first problems are logged one by one and the rest share a single line.
    ASSERT_EQ(lines.size(), static_cast<size_t>(log_problem_lines) + 1);
    EXPECT_EQ(lines[0], "\tScript error: config have no property: junk0");
    char count[96];
    std::string grouped = std::to_string(words - log_problem_lines);
    // Commas go in from the right, which keeps the positions still to come valid: 1234567 becomes
    // 1234,567 at 4 and 1,234,567 at 1. Stopping above 0 avoids a leading comma for 3 or 6 digits.
    for (int at = static_cast<int>(grouped.size()) - 3; at > 0; at -= 3) grouped.insert(static_cast<size_t>(at), ",");
    std::snprintf(count, sizeof(count), "\u2026 and %s more in config.cfg", grouped.c_str());
    EXPECT_EQ(lines.back(), count);
}

TEST_F(config_test, LogIsAppendedAcrossReads) {
    read_config("first");
    read_config("second");
    EXPECT_EQ(read_file("d_log.txt"),
              "\tScript error: config have no property: first\n"
              "\tScript error: config have no property: second\n");
}

TEST_F(config_test, ShippedConfigurationReadsCleanly) {
    const char* source = getenv("ENGINE_SOURCE_DIR");
    if (!source) GTEST_SKIP() << "ENGINE_SOURCE_DIR is not set";
    std::ifstream in(std::string(source) + "/runtime/config.cfg", std::ios::binary);
    ASSERT_TRUE(in) << "runtime/config.cfg is missing";
    std::stringstream text;
    text << in.rdbuf();
    // The content is copied into the temporary folder, so the shipped file is not touched. An
    // empty log means that no name in it is unknown to the parser or the cvar store.
    EXPECT_EQ(read_config(text.str()), "");
    EXPECT_EQ(console_state.font_path, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    EXPECT_FLOAT_EQ(screen_settings.fov, 75.0f);
}

}  // namespace

namespace {

TEST_F(config_test, bind_lines_are_kept_in_order_for_the_key_table) {
    // The quotes make "page down" a single key name. The last bind has nothing after it, so it is
    // logged and adds no entry, which leaves two.
    const std::string log = read_config("bind up forward\ncvars { mlook 1 }\nbind \"page down\" step_right\nbind\n");
    const std::vector<config_binding>& b = config_bindings();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].key, "up");
    EXPECT_EQ(b[0].action, "forward");
    EXPECT_EQ(b[1].key, "page down");
    EXPECT_EQ(b[1].action, "step_right");
    EXPECT_NE(log.find("bind needs a key and an action"), std::string::npos) << log;
    read_config("");
    EXPECT_TRUE(config_bindings().empty()) << "each read starts afresh";
}

}  // namespace
