#pragma once
// Shared fixtures of the console tests: a fresh temporary working folder for
// tests that read or write files (d_log.txt, config.cfg, ascII.txt), and a
// clean slate for the process-wide console, cvar store and screen settings.
// The console measures its text with the engine's real font, as it does in
// the engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/commands.h"
#include "console/console.h"
#include "console/cvar.h"
#include "console/engine_state.h"
#include "render/console_draw.h"
#include "support/temp_workdir.h"

inline const char* const test_font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline void reset_engine_state() {
    console_fonts_install();
    console_release();
    console_state = console_state_t();
    cvar_clear();
    cvar_register_defaults();
    screen_settings = screen_settings_t();
}

class temp_dir_test : public ::testing::Test {
protected:
    void SetUp() override { reset_engine_state(); }
    void TearDown() override { reset_engine_state(); }

private:
    temp_workdir dir_{"console_test"};
};

// A console with the given settings (others left to be settled by
// console_init) and the real font, in a temporary folder.
class console_test : public temp_dir_test {
protected:
    void init_console(int line_size = 64, int lines_count = 8, int log_size = 8) {
        console_state.font_path = test_font;
        console_state.line_size = line_size;
        console_state.lines_count = lines_count;
        console_state.log_size = log_size;
        console_init();
        ASSERT_TRUE(console_state.inited);
    }
    static std::string line(int index) { return console_state.lines.at(index).data(); }
    static std::string input() { return line(0); }
    static void type(const std::string& text) {
        for (char c : text) console_key(static_cast<unsigned char>(c));
    }
    static void submit(const std::string& text) {
        type(text);
        console_key(13);
    }
    // Runs a command line and returns the lines it printed, oldest first.
    static std::vector<std::string> replies(const char* command_line) {
        console_print("--mark--");
        console_command(command_line);
        std::vector<std::string> printed;
        for (int i = 1; i < console_state.lines_count && line(i) != "--mark--"; i++)
            printed.insert(printed.begin(), line(i));
        return printed;
    }
};
