// Screenshots in a real GL context: each one takes the next number of the
// run, a request waits for the end of the frame, and every request of a
// frame gives one file.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdio>
#include <string>

#include "gl_window.h"
#include "render/screenshot.h"
#include "support/temp_workdir.h"

namespace {

constexpr int window_width = 40;
constexpr int window_height = 30;

gl_window window;
std::string window_problem;

std::string shot_name(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "screen_%05d.tga", n);
    return name;
}

// The number of the only screenshot file in the folder, or -1.
int only_shot() {
    int found = -1;
    for (int n = 0; n < 100; ++n) {
        if (!file_exists(shot_name(n).c_str())) continue;
        if (found >= 0) return -1;
        found = n;
    }
    return found;
}

class screenshot_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { window_problem = window.open(window_width, window_height); }
    static void TearDownTestSuite() { window.close_window(); }
    void SetUp() override {
        if (!window_problem.empty()) GTEST_SKIP() << window_problem;
        glViewport(0, 0, window_width, window_height);
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    temp_workdir dir_{"screenshot_test"};
};

TEST_F(screenshot_test, numbers_count_up_and_requests_wait_for_the_frame) {
    take_screenshot();
    const int first = only_shot();
    ASSERT_GE(first, 0) << "one screenshot file";
    const std::string bytes = read_file(shot_name(first).c_str());
    ASSERT_EQ(bytes.size(), 18u + window_width * window_height * 4);
    EXPECT_EQ(static_cast<unsigned char>(bytes[12]), window_width);
    EXPECT_EQ(static_cast<unsigned char>(bytes[14]), window_height);
    EXPECT_EQ(static_cast<unsigned char>(bytes[18]), 255) << "blue, stored blue first";

    take_screenshot();
    EXPECT_TRUE(file_exists(shot_name(first + 1).c_str()));

    screenshot_request();
    screenshot_request();
    EXPECT_FALSE(file_exists(shot_name(first + 2).c_str())) << "nothing before the frame ends";
    take_pending_screenshots();
    EXPECT_TRUE(file_exists(shot_name(first + 2).c_str()));
    EXPECT_TRUE(file_exists(shot_name(first + 3).c_str()));
    take_pending_screenshots();  // the requests were used up
    EXPECT_FALSE(file_exists(shot_name(first + 4).c_str()));
    take_screenshot();
    EXPECT_TRUE(file_exists(shot_name(first + 4).c_str()));
}

TEST_F(screenshot_test, an_empty_viewport_writes_a_header_only) {
    glViewport(0, 0, 0, 0);
    take_screenshot();
    const int n = only_shot();
    ASSERT_GE(n, 0);
    const std::string bytes = read_file(shot_name(n).c_str());
    EXPECT_EQ(bytes.size(), 18u);
}

}  // namespace
