// Tab completion of the input line against the registered command and cvar
// names, as a function of the line and the cursor, and through the keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/commands.h"
#include "console/completion.h"
#include "console/console.h"
#include "console/cvar.h"
#include "console_fixture.h"

namespace {

// Adds two commands that share the prefix tp_ to the built-in ones, so that a common part shorter
// than either name can be tested.
class completion_test : public console_test {
protected:
    void SetUp() override {
        console_test::SetUp();
        init_console(64, 16);
        console_register_commands();
        // Registered in the reverse of alphabetical order; the tests expect the matches sorted.
        command_register("tp_room", [](command_args&) {});
        command_register("tp_point", [](command_args&) {});
    }
    void TearDown() override {
        // The base teardown does not touch the command table. Without this rebuild the tp_ names
        // would stay for the tests that follow in the same process.
        commands_clear();
        console_register_commands();
        console_test::TearDown();
    }
};

using names = std::vector<std::string>;

}  // namespace

TEST_F(completion_test, CompletesTheWordBeforeTheCursor) {
    // The word is what lies between the last space and the cursor, and what follows the cursor is
    // kept. For "help cl 1" with the cursor at 7 the word is "cl"; it becomes "cls", the cursor
    // moves to 8 and " 1" stays. In "showixyz" with the cursor at 5 only "showi" is matched, so
    // "xyz" ends up after the completed name.
    struct row {
        const char* what;
        const char* line;
        int cursor;  // -1: at the end
        const char* completed;
        int completed_cursor;
        names matches;
    } rows[] = {
        {"a unique command prefix", "showi", -1, "showing_lines", 13, {"showing_lines"}},
        {"a unique cvar prefix", "portal", -1, "portal_eps", 10, {"portal_eps"}},
        {"a common prefix", "tp", -1, "tp_", 3, {"tp_point", "tp_room"}},
        {"a common prefix of commands and cvars", "fo", -1, "font_size", 9, {"font_size"}},
        {"several cvars", "fly", -1, "fly_", 4, {"fly_move_speed_mult", "fly_rotate_speed_mult"}},
        {"no match", "zzz", -1, "zzz", 3, {}},
        {"already complete and unique", "mlook", -1, "mlook", 5, {"mlook"}},
        {"already complete, others longer", "free_look", -1, "free_look", 9, {"free_look", "free_look_speed"}},
        {"the cursor in mid-line", "help cl 1", 7, "help cls 1", 8, {"cls"}},
        {"the cursor inside a word", "showixyz", 5, "showing_linesxyz", 13, {"showing_lines"}},
        {"the second word", "help spac", -1, "help spacing", 12, {"spacing"}},
        {"a name is matched once", "help", -1, "help", 4, {"help"}},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.what);
        // Turns -1 into the length of the line, which is the position after its last character.
        const int cursor = c.cursor < 0 ? static_cast<int>(std::string(c.line).size()) : c.cursor;
        const completion done = complete_word(c.line, cursor);
        EXPECT_EQ(done.line, c.completed);
        EXPECT_EQ(done.cursor, c.completed_cursor);
        EXPECT_EQ(done.matches, c.matches);
    }
}

TEST_F(completion_test, AnEmptyWordListsEveryName) {
    // An empty prefix fits every name, and as the names share no first letters the line stays
    // empty.
    const completion done = complete_word("", 0);
    EXPECT_EQ(done.line, "");
    const std::vector<const char*> cvars = cvar_names();
    EXPECT_EQ(done.matches.size(), command_names().size() + cvars.size());
    EXPECT_EQ(complete_word(nullptr, 5).line, "");
    EXPECT_EQ(complete_word("cls", 99).cursor, 3);  // the cursor is kept inside the line
}

TEST_F(completion_test, TabCompletesOnlyWithConComplete) {
    // The switch is checked in two places: key_to_char drops Tab while con_complete is off, and
    // console_key ignores it even when it is passed in directly.
    EXPECT_EQ(key_to_char(9, false), 0);
    type("showi");
    console_key(9);
    EXPECT_EQ(input(), "showi");

    cvar_set_string("con_complete", "1");
    EXPECT_EQ(key_to_char(9, false), 9);
    EXPECT_EQ(key_to_char(9, true), 9);
    console_key(key_to_char(9, false));
    EXPECT_EQ(input(), "showing_lines");
    EXPECT_EQ(console_state.cursor_pos, 13);
    EXPECT_GT(console_state.cursor_x, 9);
    // The cursor stands after the completed name, so typing goes on from there and the line runs
    // as "showing_lines 3".
    type(" 3");
    console_key(13);
    EXPECT_EQ(console_state.showing_lines, 3);

    // Several matches: the common part, then the names listed on one line.
    console_print("--mark--");
    type("tp");
    console_key(9);
    EXPECT_EQ(input(), "tp_");
    EXPECT_EQ(line(1), "tp_point tp_room");
    // The mark directly below the list shows that both names took a single line.
    EXPECT_EQ(line(2), "--mark--");
}

TEST_F(completion_test, LongListsAreSplitIntoLinesThatFit) {
    names many;
    for (int i = 0; i < 30; i++) many.push_back("name_" + std::to_string(100 + i));
    console_print("--mark--");
    print_matches(many);
    std::vector<std::string> printed;
    // Has no bound of its own: the 16 lines must hold the list and the mark. If the mark scrolled
    // away, line() would throw through at().
    for (int i = 1; line(i) != "--mark--"; i++) printed.insert(printed.begin(), line(i));
    std::string joined;
    for (const std::string& text : printed) {
        // Each name has 8 characters, so seven names and six spaces make 62 and an eighth would
        // exceed the 63 that fit. The 30 names therefore need at least five lines.
        EXPECT_LE(text.size(), 63u);
        joined += (joined.empty() ? "" : " ") + text;
    }
    std::string expected;
    for (const std::string& name : many) expected += (expected.empty() ? "" : " ") + name;
    // Joining the lines again must give the full list, so no name is lost, doubled or split at a
    // line break.
    EXPECT_EQ(joined, expected);
    EXPECT_GT(printed.size(), 1u);
}

TEST_F(completion_test, ACompletionLongerThanTheLineIsCut) {
    // Static, so that the record outlives any use the cvar store makes of its address until the
    // store is cleared.
    static cvar record;
    cvar_register(&record, "a_name_of_thirty_one_characters", "1");
    cvar_set_string("con_complete", "1");
    // 57 characters are typed and still fit. The completed name would make 82, so the line is cut
    // to 63 and the cursor is held at its end.
    type(std::string(50, 'x') + " a_name");
    console_key(9);
    EXPECT_EQ(input().size(), 63u);
    EXPECT_EQ(console_state.cursor_pos, 63);
    reset_engine_state();
}
