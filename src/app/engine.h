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
    int32_t x = 20;
    int32_t y = 20;
    int32_t width = 800;
    int32_t height = 600;
    uint8_t bpp = 32;
    uint8_t fullscreen = 0;
    float fps = 0.0f;
    float fov = 0.0f;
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
