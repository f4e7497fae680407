/*
 * Checks the log file, warnings and fatal errors by what ends up in d_log.txt, on stderr and in
 * the console's lines. A fatal error never returns to its caller, so most tests run it through
 * fatal_message_of, which gives back the message, and capture stderr around it. Handlers and place
 * functions are process-wide, so tests that install one in the test process put the previous one
 * back. The last tests place a link or a FIFO where the log should be, with calls that might block
 * run in a forked child under a time limit.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "console/console.h"
#include "console/log.h"
#include "console_fixture.h"
#include "support/fatal_catcher.h"

namespace {

using log_test = console_test;

TEST_F(log_test, AppendKeepsEarlierText) {
    log_append("d_log.txt", "first %d\n", 1);
    log_append("d_log.txt", "second %s\n", "two");
    // An empty text adds nothing, not even a line end.
    log_append("d_log.txt", "%s", "");
    EXPECT_EQ(read_file("d_log.txt"), "first 1\nsecond two\n");
}

TEST_F(log_test, AppendKeepsLinesOfAnyLengthWholeWithTheirEnd) {
    // Far longer than a usual line buffer: were the text cut, its line end would go first and the
    // next message would run on in the same line.
    const std::string text(10000, 'c');
    log_append("long.txt", "%s\n", text.c_str());
    log_append("long.txt", "next\n");
    EXPECT_EQ(read_file("long.txt"), text + "\nnext\n");
}

TEST_F(log_test, AppendToAnUnwritablePathIsSilent) {
    log_append("no_such_dir/log.txt", "lost\n");
    EXPECT_FALSE(file_exists("no_such_dir"));
}

TEST_F(log_test, FatalErrorAppendsOneSystemErrorLine) {
    write_file("d_log.txt", "earlier line\n");
    testing::internal::CaptureStderr();
    // The message handed back has neither the "System error: " prefix nor the line end that the
    // file and stderr get.
    std::string message = fatal_message_of([] { fatal_error("bad %s at %d", "room", 7); });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(message, "bad room at 7");
    EXPECT_EQ(read_file("d_log.txt"), "earlier line\nSystem error: bad room at 7\n");
    EXPECT_EQ(err, "System error: bad room at 7\n");
}

TEST_F(log_test, LongFatalMessageIsWholeWithItsLineEnd) {
    std::string text(10000, 'f');
    testing::internal::CaptureStderr();
    std::string message = fatal_message_of([&] { fatal_error("%s", text.c_str()); });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "System error: " + text + "\n");
    EXPECT_EQ(message, text);
    EXPECT_EQ(read_file("d_log.txt"), "System error: " + text + "\n");
}

// A place function fills in the text and returns true if it has a place to name. The fatal error
// then writes it on a second line after a tab; on false, as from nowhere, that line is left out.
bool place_of_test(std::string& where) {
    where = "in \"data/x.PHD\" at byte 1234";
    return true;
}

bool nowhere(std::string&) { return false; }

TEST_F(log_test, FatalErrorSaysWhereOnASecondLine) {
    const fatal_place previous = fatal_set_place(place_of_test);
    testing::internal::CaptureStderr();
    EXPECT_EQ(fatal_message_of([] { fatal_error("read_bitu16"); }), "read_bitu16");
    // Fetched before the second capture starts, because gtest allows only one capture of stderr at
    // a time.
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(fatal_set_place(nowhere), &place_of_test);
    testing::internal::CaptureStderr();
    fatal_message_of([] { fatal_error("elsewhere"); });
    testing::internal::GetCapturedStderr();
    fatal_set_place(previous);
    const std::string lines = "System error: read_bitu16\n\tin \"data/x.PHD\" at byte 1234\n";
    EXPECT_EQ(err, lines);
    EXPECT_EQ(read_file("d_log.txt"), lines + "System error: elsewhere\n");
}

TEST_F(log_test, RepeatedProblemsOfOneFileEndInOneCountLine) {
    // Up to log_problem_lines problems are written as they are, and the rest are only counted. One
    // past the limit gives "1 more"; 900000 + log_problem_lines - 1 problems leave 899999, written
    // with a thousands separator.
    const struct {
        int problems;
        int verbatim;
        const char* count_line;  // "" for none
    } cases[] = {
        {0, 0, ""},
        {log_problem_lines, log_problem_lines, ""},
        {log_problem_lines + 1, log_problem_lines, "\u2026 and 1 more in config.cfg\n"},
        {900000 + log_problem_lines - 1, log_problem_lines, "\u2026 and 899,999 more in config.cfg\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problems);
        std::remove("d_log.txt");
        {
            // The count line is written when the scope object is destroyed, so this block has to
            // close before the file is read.
            log_problems scope("config.cfg");
            for (int i = 0; i < c.problems; i++) log_problem("problem %d\n", i);
        }
        std::string expected;
        for (int i = 0; i < c.verbatim; i++) expected += "problem " + std::to_string(i) + "\n";
        EXPECT_EQ(read_file("d_log.txt"), expected + c.count_line);
    }
    // Outside a scope every problem is written.
    std::remove("d_log.txt");
    std::string every;
    // Two past the limit, to show that without a scope nothing is counted or held back.
    for (int i = 0; i < log_problem_lines + 2; i++) {
        log_problem("p%d\n", i);
        every += "p" + std::to_string(i) + "\n";
    }
    EXPECT_EQ(read_file("d_log.txt"), every);
}

TEST_F(log_test, ALogPastTheBoundKeepsItsNewestHalfFromALineStart) {
    // Lines of 100 bytes, numbered, past 1 MiB.
    std::string text;
    // The number is padded with dots to 99 characters and a line end makes 100. Since no two lines
    // are alike, a trim that kept the wrong stretch would fail the comparison with the end of the
    // text.
    for (int i = 0; text.size() <= log_max_bytes + 5000; i++) {
        std::string line = std::to_string(i);
        text += line + std::string(99 - line.size(), '.') + "\n";
    }
    write_file("d_log.txt", text);
    EXPECT_TRUE(log_keep_bounded("d_log.txt"));
    const std::string kept = read_file("d_log.txt");
    EXPECT_LE(kept.size(), log_max_bytes / 2);
    // With a bound of 1 MiB half is 524288 bytes. Starting at a line start leaves 5242 whole
    // lines, 524200 bytes, so less than one line is given up to the rounding.
    EXPECT_GT(kept.size(), log_max_bytes / 2 - 100);
    EXPECT_EQ(kept.size() % 100, 0u) << "whole lines only";
    EXPECT_EQ(text.substr(text.size() - kept.size()), kept) << "the newest lines";

    // At the bound, or not a regular file: left as it is.
    const std::string at_bound(log_max_bytes, 'x');
    write_file("d_log.txt", at_bound);
    EXPECT_TRUE(log_keep_bounded("d_log.txt"));
    EXPECT_EQ(read_file("d_log.txt"), at_bound);
    EXPECT_TRUE(log_keep_bounded("missing.txt"));
    EXPECT_FALSE(file_exists("missing.txt"));
}

TEST_F(log_test, FatalErrorWithoutHandlerEndsWithStatus1) {
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test run. The
    // child writes to the same directory, which lets the parent read the log line afterwards.
    EXPECT_EXIT(fatal_error("no handler"), testing::ExitedWithCode(1), "System error: no handler");
    EXPECT_EQ(read_file("d_log.txt"), "System error: no handler\n");
}

// A handler must not return. Throwing an int lets the test recognise its own handler by the type
// it catches.
[[noreturn]] void throw_int(const char*) { throw 42; }

TEST_F(log_test, InstalledHandlerIsCalledAndReplaced) {
    fatal_handler previous = set_fatal_handler(throw_int);
    testing::internal::CaptureStderr();
    EXPECT_THROW(fatal_error("x"), int);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(set_fatal_handler(previous), &throw_int);
    // The line is in the file although the handler threw, so logging comes before the handler is
    // called.
    EXPECT_EQ(read_file("d_log.txt"), "System error: x\n");
}

TEST_F(log_test, WarningGoesToStderrAndOneConsoleLine) {
    init_console(64);
    testing::internal::CaptureStderr();
    warning("Can not read file \"%s\"", "save/x");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Warning: Can not read file \"save/x\"\n");
    EXPECT_EQ(line(1), "Warning: Can not read file \"save/x\"");
    // line(1) is the newest line. An empty line(2) shows that the line end sent to stderr made no
    // extra console line.
    EXPECT_EQ(line(2), "");
    EXPECT_FALSE(file_exists("d_log.txt"));

    std::string long_text(200, 'w');
    testing::internal::CaptureStderr();
    warning("%s", long_text.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: " + long_text + "\n");
    // The console cuts to 63 characters with the prefix included, so 9 go to "Warning: " and 54 to
    // the text, while stderr gets all of it.
    EXPECT_EQ(line(1), ("Warning: " + long_text).substr(0, 63));
}

TEST_F(log_test, WarningWithoutAConsoleStillReachesStderr) {
    testing::internal::CaptureStderr();
    warning("early");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: early\n");
}

TEST_F(log_test, WarningsEndTheirLinesOnStderr) {
    testing::internal::CaptureStderr();
    warning("first");
    warning("second %d", 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: first\nWarning: second 2\n");
}

}  // namespace

namespace {

// Runs fn in a child process and says whether it ended within the bound:
// a call that blocks for good fails the test instead of hanging it.
template <typename Fn>
bool ends_in_child(Fn&& fn, double bound_seconds = 10.0) {
    const pid_t child = fork();
    if (child == 0) {
        fn();
        // _exit skips the exit handlers and stdio buffers inherited from the test process, which
        // would otherwise run or be flushed a second time.
        _exit(0);
    }
    if (child < 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(bound_seconds);
    for (;;) {
        int status = 0;
        // With WNOHANG waitpid returns 0 while the child still runs. A crash or a nonzero status
        // counts as failure, just like running out of time.
        if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(child, SIGKILL);
    // Waits for the killed child so that it does not remain as a zombie.
    waitpid(child, nullptr, 0);
    return false;
}

// Ends the child with the status ends_in_child takes as success; without a handler fatal_error
// would end it with status 1.
[[noreturn]] void leave_quietly(const char*) { _exit(0); }

}  // namespace

// The log is opened as the saves are: a link planted at d_log.txt is never
// followed, neither by the trim at start nor by a message, so its target
// keeps its 2,000,000 bytes.
TEST_F(log_test, ALinkAtTheLogIsNeverFollowed) {
    // Larger than the log's bound, so a trim that followed the link would have something to cut.
    const std::string target(2000000, 't');
    write_file("target.txt", target);
    ASSERT_EQ(symlink("target.txt", "d_log.txt"), 0);
    EXPECT_TRUE(log_keep_bounded("d_log.txt"));
    log_append("d_log.txt", "appended\n");
    log_problem("a problem\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(fatal_message_of([] { fatal_error("fatal"); }), "fatal");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_file("target.txt"), target);
    struct stat st;
    // lstat looks at the link itself, where stat would report on its target.
    ASSERT_EQ(lstat("d_log.txt", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
}

// A FIFO at d_log.txt that nobody reads: no message waits for a reader.
TEST_F(log_test, AFifoAtTheLogNeverBlocks) {
    // Opening a FIFO for writing normally waits until someone opens it for reading, and here
    // nobody does. Each call gets its own child, so one that blocks is reported by itself.
    ASSERT_EQ(mkfifo("d_log.txt", 0644), 0);
    EXPECT_TRUE(ends_in_child([] { log_keep_bounded("d_log.txt"); }));
    EXPECT_TRUE(ends_in_child([] { log_append("d_log.txt", "appended\n"); }));
    EXPECT_TRUE(ends_in_child([] {
        // Set inside the child, so the handler of the test process stays as it was.
        set_fatal_handler(leave_quietly);
        fatal_error("fatal");
    }));
}
