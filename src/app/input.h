#pragma once
// Keyboard and mouse input: SDL events become the key and mouse state
// (control_state of game/control.h), console keys, screenshot requests,
// debug keys, resizes and quits.
//
// Key presses go to the console while it is shown; releases always reach the
// key table, so a key held when the console opens is still cleared, and the
// F6 / F7 releases (quick save and load of "qsave.txt") act even there.
// While the death screen is up (game/death.h) and the console hidden,
// releasing L loads the last save (save_last_name) and R loads the level
// again from its start.
union SDL_Event;

extern bool meta_held;         // left Command (Windows) key held
extern bool mouse_seen;        // a first mouse motion was handled

// One event drained from the SDL queue by the frame loop.
void dispatch_event(const SDL_Event& event);

// The key table for one SDL key code, pressed or released.
void key_event(int key, bool released);

// Shows or hides the console; key repeat is on exactly while it is shown.
void set_console_shown(bool shown);

// A ball from the camera along its view (the left mouse button, also while
// the console is shown), in the room around the camera.
void throw_ball();

