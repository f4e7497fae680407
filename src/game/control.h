#pragma once
// The player's commands as the input left them: the key and mouse state
// (control_state), filled by the application shell's event handling and read
// by the game each frame, and the camera's look angles. The game update's
// look_and_fly (game/game_update.h) turns them into motion.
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
    uint8_t key_walk = 0;        // a key bound to walk; Shift walks through key_shift too
    uint8_t key_step_left = 0;   // step aside: a turn key with walk
    uint8_t key_step_right = 0;
    uint8_t key_roll = 0;        // turn round, as forward and back together
    uint8_t key_look = 0;        // held: the movement keys look around instead
    uint8_t key_draw = 0;        // the draw key held
    uint8_t weapon_press = 0;    // a weapon key pressed since the weapons last looked (game/weapons.h): 1 to 4 that weapon, 5 the draw key
    uint8_t key_inventory = 0;   // the inventory screen (game/inventory_screen.h)
    uint8_t action_seen = 0;     // key_ctrl as the items last saw it (game/items.h)
    uint8_t key_enter = 0;       // Return: use the selected item there
    uint8_t unseen_presses = 0;  // tap_key bits pressed since the last frame read the keys
    uint8_t held_releases = 0;   // tap_key bits released before any frame saw them held
};

extern control_state_t control_state;

// control_state.weapon_press for the draw key: the weapon drawn last.
constexpr uint8_t weapon_key_draw = 5;

// The keys whose taps count (cvar key_taps 1): a press and its release that
// both arrive between two frames leave the key held for the next frame, so
// a tap shorter than a frame still jumps, rolls or acts.
enum tap_key : uint8_t { tap_jump = 1, tap_action = 2, tap_forward = 4, tap_back = 8 };
// The key table's press or release of a tap key (key_jump, key_ctrl,
// key_forward, key_back).
void control_tap(tap_key key, bool released);
// Called once a frame has read the keys: the releases held back take effect.
void control_frame_read();

// The player character's command for one frame, built from control_state by
// character control and read by the character state machine.
struct control_record {
    int8_t forward = 0;   // +1 only the forward key held, -1 only the back key, 0 otherwise
    int8_t side = 0;      // +1 only the right key held, -1 only the left key, 0 otherwise
    uint8_t moved = 0;    // the movement step drove the body in the previous frame
    uint8_t roll = 0;     // forward and back held together
    uint8_t jump = 0;
    uint8_t walk = 0;     // either Shift
    uint8_t action = 0;   // Ctrl
    // An edge is there to grab: always without char_hang, whose moves grab
    // an edge themselves (game/character_moves.h).
    uint8_t edge_in_reach = 1;
    float turn = 0.0f;    // heading change of this frame, degrees; the state machine may replace it
};
extern vector3 camera_angles;  // yaw, pitch, roll in radians
extern float look_idle_time;   // seconds since the mouse or the arrow keys last turned the look

// The camera yaw (radians) that looks along a heading (degrees), and back:
// yaw 0 looks along heading 180.
double yaw_from_heading(double heading);
double heading_from_yaw(double yaw);
