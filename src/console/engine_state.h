#pragma once
// The few facts of the running program that every layer reads: the screen
// settings (from config.cfg, then the window), the duration of the current
// frame and the request to leave the frame loop. The application shell sets
// them; nothing else owns them.
#include <cstdint>

struct screen_settings_t {
    int32_t x = 20;          // read from config.cfg and kept; the window ignores it
    int32_t y = 20;          // likewise
    int32_t width = 800;     // follows every resize
    int32_t height = 600;
    uint8_t bpp = 32;
    uint8_t fullscreen = 0;  // read and kept; the window is always windowed
    float fps = 0.0f;        // measured by the frame loop
    float fov = 75.0f;       // vertical, degrees; a usable view without "fov" in config.cfg
};

extern screen_settings_t screen_settings;
extern float frame_time;     // duration of the current frame, seconds
extern bool exit_requested;  // the loop ends after the frame that sets it
