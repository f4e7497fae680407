#pragma once
// The player's commands as the input left them: the key and mouse state
// (control_state), filled by the application shell's event handling and read
// by the game each frame; the camera's look angles; and the look and flight
// step that turns them into camera motion.
#include <cstdint>

#include "math/vector.h"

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

// Camera look from the arrow keys and the mouse, then flight, for one frame
// of dt seconds. Runs only while the console is hidden.
void look_and_fly(float dt);
