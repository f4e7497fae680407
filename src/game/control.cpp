/*
 * Keeps the shared key and look state: control_tap records presses and releases as they arrive,
 * control_frame_read applies the releases held back once a frame has read the keys, and two
 * helpers convert between yaw and heading.
 */
#include "game/control.h"

#include <cmath>

#include "console/cvar.h"

control_state_t control_state;
vector3 camera_angles = {0.0f, 0.0f, 0.0f};
float look_idle_time = 0.0f;

namespace {

cvar_cached taps_cvar{"key_taps"};

uint8_t& tap_flag(tap_key key) {
    control_state_t& c = control_state;
    switch (key) {
    case tap_jump: return c.key_jump;
    case tap_action: return c.key_ctrl;
    case tap_forward: return c.key_forward;
    case tap_back: break;
    }
    return c.key_back;
}

}  // namespace

void control_tap(tap_key key, bool released) {
    control_state_t& c = control_state;
    uint8_t& flag = tap_flag(key);
    if (!released) {
        flag = 1;
        c.unseen_presses |= key;
        // A new press cancels a release still held back, or control_frame_read would clear a key
        // that is down again.
        c.held_releases &= static_cast<uint8_t>(~key);
    } else if ((c.unseen_presses & key) && taps_cvar.value() != 0.0f) {
        c.held_releases |= key;
    } else {
        flag = 0;
    }
}

void control_frame_read() {
    control_state_t& c = control_state;
    for (tap_key key : {tap_jump, tap_action, tap_forward, tap_back})
        if (c.held_releases & key) tap_flag(key) = 0;
    c.unseen_presses = 0;
    c.held_releases = 0;
}

// Heading 270 gives yaw pi/2.
double yaw_from_heading(double heading) { return (heading - 180.0) * M_PI / 180.0; }

double heading_from_yaw(double yaw) { return yaw * 180.0 / M_PI + 180.0; }
