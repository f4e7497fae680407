// The frame cap's schedule, frame by frame, and its wait by the real clock.
#include <gtest/gtest.h>

#include <chrono>

#include "app/frame_cap.h"
#include "console/cvar.h"

TEST(frame_cap_wait, waits_for_each_frames_time_follows_a_late_one_at_once_and_starts_again_after_a_long_one) {
    struct frame_end {
        double now;
        float max_fps;
        double wait;
    };
    // 10 frames a second: a frame may start 0.1 s after the last one's time.
    // Each line is a frame's end; the frame began when the one before had waited.
    const frame_end frames[] = {
        {5.00, 10, 0.0},     // the first frame: the count starts here
        {5.02, 10, 0.08},    // drawn in 0.02 s: waits for 5.1
        {5.13, 10, 0.07},    // began at 5.1: waits for 5.2
        {5.34, 10, 0.0},     // past 5.3, by less than a frame: the next at once
        {5.38, 10, 0.02},    // still due at 5.4
        {5.75, 10, 0.0},     // more than a whole frame past 5.5: the count starts again
        {5.77, 10, 0.08},    // due at 5.85
        {5.86, 0, 0.0},      // no cap: never waits
        {5.87, 10, 0.0},     // capped again: a new count
        {5.88, 10, 0.09},
        {5.98, 0, 0.0},
        {6.00, 0.25f, 0.0},  // below one a second: as for one
        {6.01, 0.25f, 0.99},
    };
    frame_cap cap;
    for (const frame_end& f : frames) EXPECT_NEAR(frame_cap_wait(cap, f.now, f.max_fps), f.wait, 1e-9) << f.now;
}

TEST(frame_cap_sleep, sleeps_out_the_frames_time_by_max_fps) {
    const bool registered = cvar_find("max_fps") != nullptr;
    if (!registered) cvar_register_defaults();
    using clock_type = std::chrono::steady_clock;
    auto seconds_of = [](int frames, float max_fps) {
        cvar_set_value("max_fps", max_fps);
        frame_cap cap;
        const auto start = clock_type::now();
        for (int i = 0; i < frames; ++i) frame_cap_sleep(cap);
        return std::chrono::duration<double>(clock_type::now() - start).count();
    };
    // Five frames after the first at 50 a second: at least 0.1 s.
    EXPECT_GE(seconds_of(6, 50.0f), 0.099);
    EXPECT_LT(seconds_of(1000, 0.0f), 1.0);  // no cap: no sleep
    cvar_set_value("max_fps", 0.0f);
}
