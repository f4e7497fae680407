/*
 * Checks the timing helpers behind the frame loop without opening a window. The rate counter and
 * the clock reading get made-up times and keep their state in variables the test owns, so their
 * results are repeatable. Only the last test reads the real clock and sleeps, hence its loose
 * bounds.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/engine.h"

TEST(frame_rate_count, zero_until_the_eleventh_frame_then_renewed_every_eleventh) {
    frame_rate_counter counter;
    float fps = 0.0f;
    for (int frame = 1; frame <= 10; ++frame) {
        frame_rate_count(counter, 0.02f, fps);
        EXPECT_EQ(fps, 0.0f) << "frame " << frame;
    }
    // The eleventh frame's own time does not count.
    frame_rate_count(counter, 5.0f, fps);
    // Ten frames of 0.02 s give 10 / 0.2 = 50; with the 5 s counted the rate would be about 2.
    EXPECT_NEAR(fps, 50.0f, 1e-3);

    for (int frame = 12; frame <= 21; ++frame) {
        frame_rate_count(counter, 0.1f, fps);
        EXPECT_NEAR(fps, 50.0f, 1e-3) << "frame " << frame;
    }
    frame_rate_count(counter, 0.1f, fps);
    // Frames 12 to 21 last 1 s together, so 10 / 1 = 10: the 5 s are not carried over either.
    EXPECT_NEAR(fps, 10.0f, 1e-3);
}

TEST(clock_seconds, first_reading_sets_the_epoch_and_later_ones_count_from_it) {
    struct reading {
        int64_t seconds, microseconds;
        float expected;
    };
    const reading readings[] = {
        {1766370000, 250000, 0.25f},   // first: only the fraction
        {1766370000, 750000, 0.75f},
        {1766370001, 0, 1.0f},
        {1766373600, 500000, 3600.5f},  // an hour later, still exact in float
    };
    int32_t epoch = 0;
    for (const reading& r : readings) {
        // The seconds must be subtracted as integers: floats near 1766370000 are 128 apart.
        EXPECT_FLOAT_EQ(clock_seconds(epoch, r.seconds, r.microseconds), r.expected) << r.seconds;
        EXPECT_EQ(epoch, 1766370000);
    }
}

TEST(time_since_start, follows_the_wall_clock_from_a_small_start) {
    float t0 = time_since_start();
    EXPECT_GE(t0, 0.0f);
    EXPECT_LT(t0, 2.0f);  // the fraction of the first second, or just past it in a longer run
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    float t1 = time_since_start();
    double slept = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(t1 - t0, 0.055f);
    EXPECT_LE(t1 - t0, slept + 0.01);
}
