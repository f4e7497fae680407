#pragma once
// The engine's main function, frame loop and single exit path.
//
// engine_main brings the subsystems up in a fixed order, runs frames back to
// back until exit_requested is set, and leaves through engine_exit, which is
// also where the console command "exit" and fatal errors end the process.
#include <cstdint>

struct SDL_Surface;
struct GLUquadric;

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
extern float frame_time;        // duration of the current frame, seconds
extern bool exit_requested;     // the loop ends after the frame that sets it
extern SDL_Surface* screen_surface;
extern GLUquadric* debug_quadrics[2];  // spheres, cylinders

int engine_main();
void engine_init();
void engine_shutdown();
[[noreturn]] void engine_exit(int code);
void resize_view(int width, int height);
void load_start_level();
void run_frame(float dt);
float time_since_start();

// The frame-rate count: every eleventh frame sets fps from the ten frames
// before it (that frame's own time is not counted); fps stays as it was in
// between and reads 0 until the first renewal.
struct frame_rate_counter {
    int32_t frames = 0;
    float time_sum = 0.0f;
};
void frame_rate_count(frame_rate_counter& counter, float dt, float& fps);

// The clock rule behind time_since_start, for one wall-clock reading: the
// first reading (epoch 0) stores its whole seconds as the epoch, so times
// stay small enough for float precision.
float clock_seconds(int32_t& epoch, int64_t seconds, int64_t microseconds);
