#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "console/config.h"
#include "console/console.h"
#include "console/commands.h"
#include "console/cvar.h"
#include "console_fixture.h"

namespace {

TEST_F(console_test, EmptyConfigurationGivesTheSmallestConsole) {
    config_read();  // creates an empty config.cfg
    console_state.font_path = test_font;
    console_init();
    ASSERT_TRUE(console_state.inited);
    EXPECT_EQ(console_state.lines_count, 8);
    EXPECT_EQ(console_state.line_size, 32);
    EXPECT_EQ(console_state.showing_lines, 1);
    EXPECT_EQ(console_state.log_size, 8);
    // An unset font size becomes 12, not the smallest size allowed, unlike the other settings
    // here, which rise to their lower limit.
    EXPECT_EQ(console_state.font_size, 12);
    EXPECT_FLOAT_EQ(console_state.spacing, 0.5f);
    // The OR is 0 just when all three colour parts are 0.
    EXPECT_EQ(console_state.text_color[0] | console_state.text_color[1] | console_state.text_color[2], 0);
    ASSERT_EQ(console_state.lines.size(), 8u);
    ASSERT_EQ(console_state.history.size(), 8u);
    for (const auto& buffer : console_state.lines) EXPECT_EQ(buffer.size(), 32u);
    for (const auto& buffer : console_state.history) EXPECT_EQ(buffer.size(), 32u);
    EXPECT_NE(console_fonts.bitmap, nullptr);
    EXPECT_NE(console_fonts.pixmap, nullptr);
    EXPECT_EQ(console_state.cursor_x, 9);
    EXPECT_GT(console_state.line_height, 0);
    // One row is shown, so the base line lies one line height above 600.
    EXPECT_EQ(console_state.base_y, 600 - console_state.line_height);
}

// The first seven values are the settings before console_init and the last seven those expected
// after it. The cases are filled by position, so both halves must keep this order.
struct settle_case {
    int font_size, log_size, lines_count, line_size, showing_lines;
    float spacing, period;
    int want_font_size, want_log_size, want_lines_count, want_line_size, want_showing_lines;
    float want_spacing, want_period;
};

TEST_F(console_test, InitSettlesSettingsIntoRange) {
    // A font size outside 1 to 72 is replaced by 12, while the other sizes move to the nearest
    // limit, such as 500 to 128 for log_size. showing_lines is held to the settled lines_count:
    // with 7 lines asked for, the count becomes 8 and the 9 rows become 8. A negative cursor
    // period loses its sign.
    const settle_case cases[] = {
        {0, 0, 0, 0, 0, 0.0f, 0.0f, 12, 8, 8, 32, 1, 0.5f, 0.0f},
        {20, 500, 1000, 1000, 300, 9.0f, -0.25f, 20, 128, 256, 256, 256, 4.0f, 0.25f},
        {72, 8, 8, 32, 8, 0.5f, 1.0f, 72, 8, 8, 32, 8, 0.5f, 1.0f},
        {14, 30, 40, 100, -3, 1.25f, 0.5f, 14, 30, 40, 100, 1, 1.25f, 0.5f},
        {-5, 129, 257, 31, 9, 4.5f, 0.0f, 12, 128, 256, 32, 9, 4.0f, 0.0f},
        {500, 7, 7, 257, 9, 0.4f, 0.0f, 12, 8, 8, 256, 8, 0.5f, 0.0f},
    };
    for (const settle_case& c : cases) {
        // Releases the console of the previous case, so that console_init starts from nothing.
        reset_engine_state();
        console_state.font_path = test_font;
        console_state.font_size = c.font_size;
        console_state.log_size = c.log_size;
        console_state.lines_count = c.lines_count;
        console_state.line_size = c.line_size;
        console_state.showing_lines = c.showing_lines;
        console_state.spacing = c.spacing;
        console_state.show_cursor_period = c.period;
        console_init();
        SCOPED_TRACE(testing::Message() << "font_size " << c.font_size << " lines_count " << c.lines_count);
        EXPECT_EQ(console_state.font_size, c.want_font_size);
        EXPECT_EQ(console_state.log_size, c.want_log_size);
        EXPECT_EQ(console_state.lines_count, c.want_lines_count);
        EXPECT_EQ(console_state.line_size, c.want_line_size);
        EXPECT_EQ(console_state.showing_lines, c.want_showing_lines);
        EXPECT_FLOAT_EQ(console_state.spacing, c.want_spacing);
        EXPECT_FLOAT_EQ(console_state.show_cursor_period, c.want_period);
        // The buffers follow the settled sizes, not the ones asked for; a case with 7 lines gets 8
        // buffers.
        EXPECT_EQ(console_state.lines.size(), static_cast<size_t>(c.want_lines_count));
        EXPECT_EQ(console_state.history.size(), static_cast<size_t>(c.want_log_size));
        EXPECT_GE(console_state.base_y, 8);
    }
}

TEST_F(console_test, BaseLineIsRaisedToAtLeast8) {
    // init_console leaves showing_lines alone, so a value set before it survives. The 256 lines
    // passed below are needed as well, or the rows would be cut down to the default of 8.
    console_state.showing_lines = 256;
    init_console(64, 256);
    EXPECT_EQ(console_state.base_y, 8);
}

TEST_F(console_test, MissingFontIsReportedAndTheConsoleStillWorks) {
    console_state.font_path = "no_such_font.ttf";
    // Capturing has to begin before console_init, because the report is written while it loads the
    // font.
    testing::internal::CaptureStderr();
    console_init();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\"no_such_font.ttf\""), std::string::npos) << err;
    std::string log = read_file("d_log.txt");
    EXPECT_NE(log.find("\"no_such_font.ttf\""), std::string::npos) << log;
    // The same single line goes to standard error and to the log, so neither place says more than
    // the other.
    EXPECT_EQ(log, err);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);

    ASSERT_TRUE(console_state.inited);
    EXPECT_EQ(console_fonts.bitmap, nullptr);
    EXPECT_EQ(console_fonts.pixmap, nullptr);
    EXPECT_GT(console_state.line_height, 0);
    console_print("still printing");
    EXPECT_EQ(line(1), "still printing");
    type("ab");
    console_key(276);
    EXPECT_EQ(console_state.cursor_pos, 1);
    // The cursor moved in the text, but without a font there are no widths to add, so its pixel
    // stays at the start of the line.
    EXPECT_EQ(console_state.cursor_x, 9);
    console_set_shown(true);
    EXPECT_TRUE(console_is_shown());
}

// Here the file exists and opens but cannot be used as a font, a different failure from a missing
// file. It must end the same way: reported, no fonts, and an initialised console.
TEST_F(console_test, FileThatIsNoFontIsReported) {
    write_file("broken.ttf", "this is not a TrueType file");
    console_state.font_path = "broken.ttf";
    testing::internal::CaptureStderr();
    console_init();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\"broken.ttf\""), std::string::npos) << err;
    EXPECT_NE(read_file("d_log.txt").find("\"broken.ttf\""), std::string::npos);
    EXPECT_TRUE(console_state.inited);
    EXPECT_EQ(console_fonts.bitmap, nullptr);
}

TEST_F(console_test, DefaultFontNameIsVerdana) {
    testing::internal::CaptureStderr();
    // No font path is set and the temporary folder holds no fonts, so the default name shows up in
    // the report.
    console_init();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\"Verdana.ttf\""), std::string::npos) << err;
}

TEST_F(console_test, PrintsBeforeInitAndAfterReleaseAreDropped) {
    console_print("early");
    console_printf("%s", "early");
    console_print_text("early\n");
    console_key('a');
    init_console();
    EXPECT_EQ(line(1), "");
    console_release();
    EXPECT_FALSE(console_state.inited);
    EXPECT_TRUE(console_state.lines.empty());
    EXPECT_EQ(console_fonts.bitmap, nullptr);
    console_print("late");
    console_key('a');
    console_release();  // a second release does nothing
}

TEST_F(console_test, OutputLinesScrollAndTheInputLineSurvives) {
    init_console(32, 8);
    type("typed");
    for (int i = 1; i <= 7; i++) console_printf("line %d", i);
    for (int i = 1; i <= 7; i++) EXPECT_EQ(line(i), "line " + std::to_string(8 - i));
    console_print("line 8");  // overwrites the oldest, "line 1"
    EXPECT_EQ(line(1), "line 8");
    EXPECT_EQ(line(7), "line 2");
    // 100 lines go round the 7 output buffers many times; the input line must not take part in
    // that.
    for (int i = 0; i < 100; i++) console_print("more");
    EXPECT_EQ(input(), "typed");
}

TEST_F(console_test, PrintedTextsAreCutToTheLine) {
    init_console(32);
    std::string text(100, 'x');
    console_print(text.c_str());
    // A 32-byte line holds 31 characters and the terminator.
    EXPECT_EQ(line(1), text.substr(0, 31));
    console_printf("%s-%d", text.c_str(), 5);
    // The cut applies to the finished text, so the "-5" at its end is lost.
    EXPECT_EQ(line(1), text.substr(0, 31));
    console_printf("a\nb");  // line ends are not split by console_printf
    EXPECT_EQ(line(1), "a\nb");
    console_print(nullptr);
    // A null text adds no line, not even an empty one, so the previous line is still the newest.
    EXPECT_EQ(line(1), "a\nb");
}

// Scripts read the console from standard output: every line, as cut, one
// per line, and nothing while con_echo is 0.
TEST_F(console_test, EchoWritesEveryLineToStandardOutput) {
    init_console(32);
    ::testing::internal::CaptureStdout();
    console_print("unseen");
    cvar_set_value("con_echo", 1.0f);
    console_print("first");
    console_printf("%s", std::string(40, 'y').c_str());
    console_print_text("a\nb");
    console_command("no_such_command");
    // The reply is read from the console instead of being spelled out, so the test does not depend
    // on its wording.
    const std::string reply = line(1);
    cvar_set_value("con_echo", 0.0f);
    console_print("unseen too");
    const std::string out = ::testing::internal::GetCapturedStdout();
    // The output holds the cut form of the long line, 31 characters, and the split text as two
    // lines. Switching con_echo adds nothing of its own.
    EXPECT_EQ(out, "first\n" + std::string(31, 'y') + "\na\nb\n" + reply + "\n");
}

// The text given to console_print_text and the lines it must leave, in the order of the line
// indices from 1 up.
struct print_text_case {
    const char* text;
    std::vector<std::string> newest_first;
};

TEST_F(console_test, PrintTextSplitsLines) {
    // "\n" and "\r" each end a line by themselves, so "\r\n" leaves an empty line between its
    // neighbours. A break at the very end is followed by an empty last line, and an empty text
    // still prints one line.
    const print_text_case cases[] = {
        {"one", {"one"}},
        {"", {""}},
        {"a\nb", {"b", "a"}},
        {"a\n", {"", "a"}},
        {"a\r\nb", {"b", "", "a"}},
        {"a\rb\n\nc", {"c", "", "b", "a"}},
    };
    for (const print_text_case& c : cases) {
        reset_engine_state();
        init_console(32);
        console_print_text(c.text);
        for (size_t i = 0; i < c.newest_first.size(); i++) EXPECT_EQ(line(i + 1), c.newest_first[i]) << c.text;
        // The line after the expected ones must still be empty, which shows that nothing extra was
        // printed.
        EXPECT_EQ(line(c.newest_first.size() + 1), "") << c.text;
    }
    console_print_text((std::string(50, 'y') + "\nz").c_str());
    // A long part is cut, not wrapped, so it takes one line and "z" comes right after it.
    EXPECT_EQ(line(2), std::string(31, 'y'));
    EXPECT_EQ(line(1), "z");
}

TEST_F(console_test, ClearEmptiesEveryLineAndTheInput) {
    init_console();
    type("abc");
    console_print("x");
    console_clear();
    for (int i = 0; i < 8; i++) EXPECT_EQ(line(i), "") << i;
}

// The panel's output rows from the top down, as console_draw shows them.
std::vector<std::string> shown_rows() {
    std::vector<std::string> rows;
    // showing_lines counts the input row as well, so 16 gives the indices 15 down to 1. A higher
    // index is an older line, which puts the oldest first.
    for (int i = console_state.showing_lines - 1; i >= 1; i--) rows.push_back(console_shown_line(i));
    return rows;
}

// A listing far longer than the panel and the line buffers, read back page
// by page from the bottom to the top: every line once, in order, with no
// page between skipped.
TEST_F(console_test, PageUpReadsALongListingBackPageByPage) {
    cvar_set_value("con_scrollback", 1.0f);
    console_state.showing_lines = 16;
    // 64 buffers cannot hold the 300 lines printed below, so the older pages have to come from the
    // scroll back store.
    init_console(64, 64);
    const int rows = 15;
    for (int i = 0; i < 300; i++) console_printf("listing line %d", i);
    std::vector<std::string> pages = shown_rows();  // the bottom page
    ASSERT_EQ(pages.back(), "listing line 299");
    for (int page = 1; page < 20; page++) {
        console_key(console_key_page_up);
        const std::vector<std::string> rows_now = shown_rows();
        ASSERT_EQ(rows_now.back(), "listing line " + std::to_string(299 - page * rows)) << "page " << page;
        // Older pages go in front, so the result reads in the order of printing.
        pages.insert(pages.begin(), rows_now.begin(), rows_now.end());
    }
    ASSERT_EQ(pages.size(), 300u);
    for (int i = 0; i < 300; i++) EXPECT_EQ(pages[i], "listing line " + std::to_string(i));
    console_key(console_key_page_up);  // at the top already
    EXPECT_EQ(shown_rows().front(), "listing line 0");
    EXPECT_EQ(console_shown_line(0), std::string()) << "the input line stays at the bottom";

    console_key(console_key_page_down);
    // One step down from the top is 18 pages above the bottom: 299 - 270 = 29.
    EXPECT_EQ(shown_rows().back(), "listing line " + std::to_string(299 - 18 * rows));
    for (int i = 0; i < 30; i++) console_key(console_key_page_down);
    EXPECT_EQ(shown_rows().back(), "listing line 299") << "Page Down stops at the bottom";
    EXPECT_EQ(console_state.scroll, 0);

    console_key(console_key_page_up);
    console_key(console_key_page_up);
    console_print("a new line");
    EXPECT_EQ(console_state.scroll, 0) << "a new line brings the view back to the bottom";
    EXPECT_EQ(shown_rows().back(), "a new line");
    // The new line takes one of the 15 rows, leaving 14 for the listing: 286 to 299.
    EXPECT_EQ(shown_rows().front(), "listing line 286");
}

TEST_F(console_test, ScrollBackKeepsTheNewest1024LinesAndClearEmptiesIt) {
    cvar_set_value("con_scrollback", 1.0f);
    console_state.showing_lines = 8;
    init_console(32, 8);
    for (int i = 0; i < 1100; i++) console_printf("%d", i);
    // A page is 7 rows here, so 200 steps ask for 1400 lines, more than are stored, and the view
    // has to stop at the oldest.
    for (int i = 0; i < 200; i++) console_key(console_key_page_up);
    EXPECT_EQ(shown_rows().front(), std::to_string(1100 - console_scrollback_lines)) << "the oldest line kept";
    // 1100 - 1024 = 76 is the oldest number kept, and the 7 rows run from 76 to 82.
    EXPECT_EQ(shown_rows().back(), std::to_string(1100 - console_scrollback_lines + 6));
    console_clear();
    EXPECT_EQ(console_state.scroll, 0);
    console_key(console_key_page_up);
    // Clearing only the visible buffers would let the old lines come back with Page Up.
    for (const std::string& row : shown_rows()) EXPECT_EQ(row, "");
    console_print("after cls");
    console_key(console_key_page_up);
    EXPECT_EQ(shown_rows().back(), "after cls") << "one line: nothing to scroll";
}

// The plain console: Page Up and Page Down are no console keys and the
// rows are the line buffers.
TEST_F(console_test, WithoutScrollBackThePageKeysDoNothing) {
    console_state.showing_lines = 4;
    init_console(32, 8);
    for (int i = 0; i < 20; i++) console_printf("%d", i);
    EXPECT_EQ(key_to_char(console_key_page_up, false), 0);
    EXPECT_EQ(key_to_char(console_key_page_down, true), 0);
    console_key(console_key_page_up);
    EXPECT_EQ(console_state.scroll, 0);
    // 4 rows less the input row leave three, filled with the newest numbers.
    EXPECT_EQ(shown_rows(), (std::vector<std::string>{"17", "18", "19"}));
    cvar_set_value("con_scrollback", 1.0f);
    // The cvar is looked up when a key is translated, so the change works on a running console
    // without another console_init.
    EXPECT_EQ(key_to_char(console_key_page_up, false), console_key_page_up);
    EXPECT_EQ(key_to_char(console_key_page_down, true), console_key_page_down);
}

TEST_F(console_test, EditingKeys) {
    init_console();
    type("abc");
    EXPECT_EQ(input(), "abc");
    EXPECT_EQ(console_state.cursor_pos, 3);
    console_key(276);  // Left
    console_key(276);
    EXPECT_EQ(console_state.cursor_pos, 1);
    // Characters go in at the cursor, between a and b, and push the rest of the line to the right.
    type("X");
    EXPECT_EQ(input(), "aXbc");
    EXPECT_EQ(console_state.cursor_pos, 2);
    // Backspace removes the character before the cursor and moves it back; Delete removes the one
    // at the cursor and leaves it in place.
    console_key(8);  // Backspace
    EXPECT_EQ(input(), "abc");
    EXPECT_EQ(console_state.cursor_pos, 1);
    console_key(127);  // Delete
    EXPECT_EQ(input(), "ac");
    EXPECT_EQ(console_state.cursor_pos, 1);
    console_key(275);  // Right
    console_key(275);
    console_key(275);
    EXPECT_EQ(console_state.cursor_pos, 2) << "Right stops at the end";
    console_key(127);
    EXPECT_EQ(input(), "ac") << "Delete at the end does nothing";
    for (int i = 0; i < 5; i++) console_key(276);
    EXPECT_EQ(console_state.cursor_pos, 0) << "Left stops at the start";
    console_key(8);
    EXPECT_EQ(input(), "ac") << "Backspace at the start does nothing";
    console_key(0);
    console_key(300);  // no character: only the cursor is placed
    EXPECT_EQ(input(), "ac");
}

TEST_F(console_test, CursorPixelFollowsTheText) {
    init_console();
    EXPECT_EQ(console_state.cursor_x, 9);
    type("W");
    int after_one = console_state.cursor_x;
    EXPECT_GT(after_one, 9);
    type("W");
    EXPECT_GT(console_state.cursor_x, after_one);
    console_key(276);
    // The pixel belongs to the text left of the cursor, so stepping back over the second W gives
    // exactly the value seen after the first.
    EXPECT_EQ(console_state.cursor_x, after_one);
    console_key(276);
    EXPECT_EQ(console_state.cursor_x, 9);
}

TEST_F(console_test, KeysShowTheCursorAtOnce) {
    init_console();
    console_state.cursor_visible = 0;
    // Sets up the hidden half of a blink with some time already counted, so that both parts of the
    // restart can be seen.
    console_state.cursor_timer = 0.3f;
    console_key(276);
    EXPECT_EQ(console_state.cursor_visible, 1);
    EXPECT_EQ(console_state.cursor_timer, 0.0f);
}

TEST_F(console_test, FullLineIgnoresFurtherCharacters) {
    init_console(32);
    type(std::string(40, 'k'));
    EXPECT_EQ(input(), std::string(31, 'k'));
    EXPECT_EQ(console_state.cursor_pos, 31);
    console_key(276);
    type("z");
    // A full line also refuses a character in the middle; the last one is not pushed out to make
    // room.
    EXPECT_EQ(input(), std::string(31, 'k'));
}

TEST_F(console_test, ReturnSubmitsAndEmptiesTheLine) {
    init_console();
    type("mlook");
    console_key(13);
    EXPECT_EQ(input(), "");
    EXPECT_EQ(console_state.cursor_pos, 0);
    EXPECT_EQ(console_state.cursor_x, 9);
    // A cvar name without a value prints the current one, which proves that Return ran the line
    // and did not just empty it.
    EXPECT_EQ(line(1), "mlook = \"1\"");
    EXPECT_STREQ(console_state.history[0].data(), "mlook");
}

TEST_F(console_test, HistoryUpAndDown) {
    init_console();
    console_key(273);  // Up on an empty history
    EXPECT_EQ(input(), "");
    // Starts over so that the Up press on the empty history cannot shift the steps that follow.
    reset_engine_state();
    init_console();
    submit("one");
    submit("two");
    submit("");  // an empty line is not kept
    const struct {
        int key;
        const char* input;
    } steps[] = {
        {273, "two"}, {273, "one"}, {274, ""}, {274, "one"}, {274, "two"}, {274, ""},
    };
    // The steps fit an index that shows its entry first and moves afterwards. Up shows 0 and 1 and
    // leaves the index at 2, whose entry is empty, so the first Down shows nothing; the next two
    // show 1 and 0. The wrap then leads to entry 7, also empty, and the index ends at 6.
    for (const auto& step : steps) {
        console_key(step.key);
        EXPECT_EQ(input(), step.input);
        EXPECT_EQ(console_state.cursor_pos, static_cast<int>(strlen(step.input)));
    }
    EXPECT_EQ(console_state.history_index, 6) << "Down from 0 wraps to log_size - 1, then steps on";
}

TEST_F(console_test, HistoryKeepsTheNewestEntries) {
    init_console(32, 8, 8);
    for (int i = 0; i < 10; i++) console_add_history(("cmd" + std::to_string(i)).c_str());
    EXPECT_STREQ(console_state.history[0].data(), "cmd9");
    // 8 places hold cmd9 down to cmd2; cmd0 and cmd1 have dropped out at the old end.
    EXPECT_STREQ(console_state.history[7].data(), "cmd2");
    console_add_history(std::string(50, 'h').c_str());
    EXPECT_EQ(std::string(console_state.history[0].data()), std::string(31, 'h'));
    console_add_history("");
    console_add_history(nullptr);
    EXPECT_EQ(std::string(console_state.history[0].data()), std::string(31, 'h'));
}

TEST_F(console_test, FontSizeAndSpacingChanges) {
    init_console();
    const int height_12 = console_state.line_height;
    // 0, 73 and -1 are out of range and 12 is the size in use. None of them may print a line, so a
    // message always means that the size changed.
    for (int refused : {0, 73, -1, 12}) {
        console_set_font_size(refused);
        EXPECT_EQ(console_state.font_size, 12) << refused;
        EXPECT_EQ(line(1), "") << refused;
    }
    console_set_font_size(24);
    EXPECT_EQ(console_state.font_size, 24);
    EXPECT_EQ(line(1), "New font size = 24");
    EXPECT_GT(console_state.line_height, height_12);
    EXPECT_TRUE(console_state.inited);
    EXPECT_NE(console_fonts.bitmap, nullptr);

    // 0.5 is inside the range but already set, so it is passed over like the two values outside
    // it.
    for (float refused : {0.4f, 4.5f, 0.5f}) {
        console_set_spacing(refused);
        EXPECT_FLOAT_EQ(console_state.spacing, 0.5f) << refused;
    }
    EXPECT_EQ(line(1), "New font size = 24");
    const int height_half = console_state.line_height;
    console_set_spacing(1.5f);
    EXPECT_EQ(line(1), "New line interval = 1.500000");
    // 1.5 is three times 0.5, so the line height should triple. Heights are whole pixels and the
    // rounding of the small one is tripled too, hence the margin of 3.
    EXPECT_NEAR(console_state.line_height, 3 * height_half, 3);
    EXPECT_EQ(console_state.base_y, std::max(600 - console_state.line_height, 8));
}

TEST_F(console_test, SpacingThatIsNoNumberIsSettledAndRefused) {
    // NaN fails every ordered comparison, so a check written as "below the minimum or above the
    // maximum" would let it through.
    console_state.spacing = std::nanf("");
    init_console();
    EXPECT_FLOAT_EQ(console_state.spacing, 0.5f);
    console_set_spacing(std::nanf(""));
    EXPECT_FLOAT_EQ(console_state.spacing, 0.5f);
    EXPECT_EQ(line(1), "");
}

TEST_F(console_test, ShownState) {
    init_console();
    EXPECT_FALSE(console_is_shown());
    console_set_shown(true);
    EXPECT_TRUE(console_is_shown());
    console_set_shown(false);
    EXPECT_FALSE(console_is_shown());
}

// A key code with the character expected without and with shift; 0 stands for a key the console
// does not take.
struct key_case {
    int key;
    int plain;
    int shifted;
};

// Needs no console or temporary folder, so it is a plain test without the fixture.
TEST(key_to_char, MapsKeysWithAndWithoutShift) {
    // Letters are expected as lower case codes, with shift given separately, so 'A' itself yields
    // 0. The editing keys give the same code with shift held, and 271 and 277 check that the range
    // of cursor keys, 273 to 276, does not reach too far.
    const key_case cases[] = {
        {'a', 'a', 'A'}, {'m', 'm', 'M'}, {'z', 'z', 'Z'},
        {'0', '0', ')'}, {'1', '1', '!'}, {'2', '2', '@'}, {'3', '3', '#'}, {'4', '4', '$'},
        {'5', '5', '%'}, {'6', '6', '^'}, {'7', '7', '&'}, {'8', '8', '*'}, {'9', '9', '('},
        {'\'', '\'', '"'}, {',', ',', '<'}, {'-', '-', '_'}, {'.', '.', '>'},
        {'/', '/', '?'}, {'=', '=', '+'}, {'\\', '\\', '|'},
        {8, 8, 8}, {13, 13, 13}, {32, 32, 32}, {127, 127, 127},
        {273, 273, 273}, {274, 274, 274}, {275, 275, 275}, {276, 276, 276},
        {';', 0, 0}, {'[', 0, 0}, {']', 0, 0}, {'`', 0, 0}, {9, 0, 0}, {27, 0, 0},
        {256, 0, 0}, {271, 0, 0}, {277, 0, 0}, {287, 0, 0}, {304, 0, 0}, {'A', 0, 0}, {0, 0, 0}, {-1, 0, 0},
    };
    for (const key_case& c : cases) {
        EXPECT_EQ(key_to_char(c.key, false), c.plain) << "key " << c.key;
        EXPECT_EQ(key_to_char(c.key, true), c.shifted) << "key " << c.key << " with shift";
    }
}

}  // namespace
