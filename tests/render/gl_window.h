#pragma once
// A real GL context for drawing tests: a private Xvfb server (it picks its
// own display number) and a small SDL window on it, for one test suite.
// Tests skip when Xvfb cannot be started.
#include <SDL.h>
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
        std::string display;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') display += c;
        close(fds[0]);
        if (display.empty()) return "Xvfb did not start";
        setenv("DISPLAY", (":" + display).c_str(), 1);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return SDL_GetError();
        if (!SDL_SetVideoMode(width, height, 32, SDL_OPENGL | SDL_DOUBLEBUF)) return SDL_GetError();
        return "";
    }

    void close_window() {
        SDL_Quit();
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
            xvfb_ = -1;
        }
    }

private:
    pid_t xvfb_ = -1;
};
