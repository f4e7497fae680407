#pragma once
// The engine's main function, frame loop and single exit path.
//
// engine_main brings the subsystems up in a fixed order, runs frames back to
// back until exit_requested is set, and leaves through engine_exit, which is
// also where the console command "exit" and fatal errors end the process.
// The screen settings, the frame time and the exit request it keeps are in
// console/engine_state.h, where every layer reads them.
#include <cstdint>

#include "console/engine_state.h"

struct SDL_Surface;

extern SDL_Surface* screen_surface;

int engine_main();
// Every subsystem up, in order, with its console commands.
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
