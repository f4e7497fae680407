#pragma once
// A real GL context for drawing tests: a private Xvfb server (it picks its
// own display number) and a small SDL window on it, for one test suite.
// Tests skip when Xvfb cannot be started.
#include <SDL.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

class gl_window {
public:
    // Empty when the window is up, else why it is not.
    std::string open(int width, int height) {
        int fds[2];
        if (pipe(fds) != 0) return "no pipe";
        xvfb_ = fork();
        if (xvfb_ == 0) {
            close(fds[0]);
            // The server and its helpers must not hold the test's output
            // open: a runner waits for every holder before it ends a test.
            int null_fd = ::open("/dev/null", O_RDWR);
            if (null_fd >= 0) {
                dup2(null_fd, 0);
                dup2(null_fd, 1);
                dup2(null_fd, 2);
            }
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "320x240x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (xvfb_ < 0) {
            close(fds[0]);
            return "no fork";
        }
        // Xvfb writes its display number once it listens; a busy machine may
        // take a while, a broken server must not hang the test.
        std::string display;
        char c = 0;
        pollfd ready = {fds[0], POLLIN, 0};
        while (c != '\n' && poll(&ready, 1, 20000) == 1 && read(fds[0], &c, 1) == 1)
            if (c != '\n') display += c;
        close(fds[0]);
        if (c != '\n' || display.empty()) {
            stop_server();
            return "Xvfb did not report a display";
        }
        setenv("DISPLAY", (":" + display).c_str(), 1);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return SDL_GetError();
        if (!SDL_SetVideoMode(width, height, 32, SDL_OPENGL | SDL_DOUBLEBUF)) return SDL_GetError();
        return "";
    }

    void close_window() {
        SDL_Quit();
        stop_server();
    }

private:
    // SIGTERM, and SIGKILL when the server has not ended after five seconds.
    void stop_server() {
        if (xvfb_ <= 0) return;
        kill(xvfb_, SIGTERM);
        for (int i = 0; i < 500; ++i) {
            if (waitpid(xvfb_, nullptr, WNOHANG) == xvfb_) {
                xvfb_ = -1;
                return;
            }
            usleep(10000);
        }
        kill(xvfb_, SIGKILL);
        waitpid(xvfb_, nullptr, 0);
        xvfb_ = -1;
    }

    pid_t xvfb_ = -1;
};

// A suite drawing in one window of the given size; each test skips while
// the window is not up (a SetUp of its own calls this one first and returns
// when IsSkipped()).
template <int Width, int Height>
class gl_window_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { window_problem_ = window_.open(Width, Height); }
    static void TearDownTestSuite() { window_.close_window(); }
    void SetUp() override {
        if (!window_problem_.empty()) GTEST_SKIP() << window_problem_;
    }

private:
    static inline gl_window window_;
    static inline std::string window_problem_;
};
