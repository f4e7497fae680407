#pragma once
// Keyboard and mouse input: SDL events become the key and mouse state
// (control_state), console keys, screenshots, debug keys, resizes and quits;
// each frame the look and flight step turns that state into camera motion.
//
// Key presses go to the console while it is shown; releases always reach the
// key table, so a key held when the console opens is still cleared, and the
// F6 / F7 releases (quick save and load of "qsave.txt") act even there.
#include <cstdint>

#include "math/vector.h"

union SDL_Event;

struct control_state_t {
    float mouse_dx = 0.0f;  // last mouse motion step x 0.01
    float mouse_dy = 0.0f;  // positive downwards
    uint8_t key_forward = 0;
    uint8_t key_back = 0;
    uint8_t key_left = 0;
    uint8_t key_right = 0;
    uint8_t key_up = 0;
    uint8_t key_down = 0;
    uint8_t look_up = 0;
    uint8_t look_down = 0;
    uint8_t look_left = 0;
    uint8_t look_right = 0;
    uint8_t key_jump = 0;
    uint8_t key_shift = 0;
    uint8_t key_ctrl = 0;
};

extern control_state_t control_state;
extern vector3 camera_angles;  // yaw, pitch, roll in radians
extern bool meta_held;         // left Command (Windows) key held
extern bool mouse_seen;        // a first mouse motion was handled

// One event drained from the SDL queue by the frame loop.
void dispatch_event(const SDL_Event& event);

// The key table for one SDL key code, pressed or released.
void key_event(int key, bool released);

// Shows or hides the console; key repeat is on exactly while it is shown.
void set_console_shown(bool shown);

// Camera look from the arrow keys and the mouse, then flight, for one frame
// of dt seconds. Runs only while the console is hidden.
void look_and_fly(float dt);

// The Print key asks for a screenshot; the frame drawing takes it after the
// frame is complete and before the buffers swap, the one moment the pixels
// can be read back reliably.
void take_pending_screenshots();

// Writes the current GL viewport's pixels to "screen_NNNNN.tga" (counted
// from 00000 in every run).
void take_screenshot();
