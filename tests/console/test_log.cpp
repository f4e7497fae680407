#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/console.h"
#include "console/log.h"
#include "console_fixture.h"
#include "support/fatal_catcher.h"

namespace {

using log_test = console_test;

TEST_F(log_test, AppendKeepsEarlierText) {
    log_append("d_log.txt", "first %d\n", 1);
    log_append("d_log.txt", "second %s\n", "two");
    log_append("d_log.txt", "%s", "");
    EXPECT_EQ(read_file("d_log.txt"), "first 1\nsecond two\n");
}

TEST_F(log_test, AppendCutsAt4095Characters) {
    std::string text(5000, 'c');
    log_append("long.txt", "%s\n", text.c_str());
    EXPECT_EQ(read_file("long.txt"), std::string(4095, 'c'));
}

TEST_F(log_test, AppendToAnUnwritablePathIsSilent) {
    log_append("no_such_dir/log.txt", "lost\n");
    EXPECT_FALSE(file_exists("no_such_dir"));
}

TEST_F(log_test, FatalErrorAppendsOneSystemErrorLine) {
    write_file("d_log.txt", "earlier line\n");
    testing::internal::CaptureStderr();
    std::string message = fatal_message_of([] { fatal_error("bad %s at %d", "room", 7); });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(message, "bad room at 7");
    EXPECT_EQ(read_file("d_log.txt"), "earlier line\nSystem error: bad room at 7\n");
    EXPECT_EQ(err, "System error: bad room at 7\n");
}

TEST_F(log_test, LongFatalMessageIsCutWithoutLineEnd) {
    std::string text(5000, 'f');
    testing::internal::CaptureStderr();
    std::string message = fatal_message_of([&] { fatal_error("%s", text.c_str()); });
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(message, std::string(4095, 'f'));
    std::string log = read_file("d_log.txt");
    EXPECT_EQ(log.size(), 4095u);
    EXPECT_EQ(log.rfind("System error: ", 0), 0u);
    EXPECT_EQ(log.find('\n'), std::string::npos);
}

TEST_F(log_test, FatalErrorWithoutHandlerEndsWithStatus1) {
    EXPECT_EXIT(fatal_error("no handler"), testing::ExitedWithCode(1), "System error: no handler");
    EXPECT_EQ(read_file("d_log.txt"), "System error: no handler\n");
}

[[noreturn]] void throw_int(const char*) { throw 42; }

TEST_F(log_test, InstalledHandlerIsCalledAndReplaced) {
    fatal_handler previous = set_fatal_handler(throw_int);
    testing::internal::CaptureStderr();
    EXPECT_THROW(fatal_error("x"), int);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(set_fatal_handler(previous), &throw_int);
    EXPECT_EQ(read_file("d_log.txt"), "System error: x\n");
}

TEST_F(log_test, WarningGoesToStderrAndOneConsoleLine) {
    init_console(64);
    testing::internal::CaptureStderr();
    warning("Can not read file \"%s\"", "save/x");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Warning: Can not read file \"save/x\"\n");
    EXPECT_EQ(line(1), "Warning: Can not read file \"save/x\"");
    EXPECT_EQ(line(2), "");
    EXPECT_FALSE(file_exists("d_log.txt"));

    std::string long_text(200, 'w');
    testing::internal::CaptureStderr();
    warning("%s", long_text.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: " + long_text + "\n");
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
