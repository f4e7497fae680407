#pragma once
// The frame cap: with max_fps above 0 the frame loop waits after each frame
// until the next frame's time, 1/max_fps after the last frame's, instead of
// drawing frames back to back; 0 (the default) never waits. A frame that
// ends late is followed at once, and one more than a whole frame late starts
// the count again from now, so that a slow stretch is not made up for by a
// burst. Below 1 frame a second the cap waits as for 1, so that events are
// still read every second.
struct frame_cap {
    double next = 0.0;  // monotonic seconds at which the next frame may start; 0 before the first
};

// The seconds to wait at `now` (monotonic seconds, a frame just drawn), and
// the schedule moved on to the frame after.
double frame_cap_wait(frame_cap& cap, double now, float max_fps);
// Waits as frame_cap_wait says, by the monotonic clock and max_fps.
void frame_cap_sleep(frame_cap& cap);
