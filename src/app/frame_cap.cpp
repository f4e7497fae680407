/*
 * Turns max_fps into a schedule of frame start times and sleeps until the next one on the
 * monotonic clock, which wall-clock changes do not move.
 */
#include "app/frame_cap.h"

#include <cerrno>
#include <cmath>
#include <ctime>

#include "console/cvar.h"

namespace {

cvar_cached max_fps_cvar{"max_fps"};

double monotonic_seconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1.0e9;
}

}  // namespace

double frame_cap_wait(frame_cap& cap, double now, float max_fps) {
    if (!(max_fps > 0.0f)) {
        cap.next = 0.0;
        return 0.0;
    }
    const double period = 1.0 / std::max(1.0, static_cast<double>(max_fps));
    if (cap.next == 0.0 || now - cap.next > period) cap.next = now;
    const double wait = cap.next > now ? cap.next - now : 0.0;
    // Counted from the schedule, not from now: at 50 frames a second, next 10.00 and now 10.01
    // give no wait and move next to 10.02.
    cap.next += period;
    return wait;
}

void frame_cap_sleep(frame_cap& cap) {
    const double wait = frame_cap_wait(cap, monotonic_seconds(), max_fps_cvar.value());
    if (wait <= 0.0) return;
    timespec t;
    t.tv_sec = static_cast<time_t>(wait);
    t.tv_nsec = static_cast<long>((wait - static_cast<double>(t.tv_sec)) * 1.0e9);
    // nanosleep leaves the time left in t, so an interrupted wait resumes.
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}
