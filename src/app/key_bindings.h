#pragma once
// The key table: which key does which of the player's actions. The code's
// table holds the keys the engine has always had (W, S, A, D, Space, C,
// Ctrl, the arrow keys looking) and I for the inventory; `bind KEY ACTION`,
// from config.cfg or the console, binds any other key, or rebinds one, to
// an action, or frees it with the action "none". Key names are SDL's ("w",
// "up", "page down", "[0]" for the keypad's 0; an underscore may stand for
// a space), actions those of key_action_names. The console's own keys (the
// back quote, Escape), either Shift (it walks), the quick save and load keys
// and Print Screen are not bound; while the death screen is up, L and R are
// its own whatever they are bound to (app/input.h). key_bindings_reset
// sets the code's table; the bindings config.cfg holds are applied once the
// console is up (key_bindings_apply_config).
#include <string>

enum class key_action : unsigned char {
    none,
    forward, back, left, right,   // run, step back, turn (in water: swim, turn)
    step_left, step_right,        // step aside, as Shift with a turn key
    walk, jump, action, roll,     // roll: turn round, as W and S together
    draw_weapon, inventory,       // kept for the weapons; the inventory screen
    look,                         // held: the movement keys look around instead
    look_up, look_down, look_left, look_right,
    down,                         // in water: swim down; flying: down
    pistols, shotgun, magnums, uzis,  // draw that weapon (again: holster it)
    count
};

// "none", "forward", ... in key_action order.
extern const char* const key_action_names[static_cast<int>(key_action::count)];

// Today's keys.
void key_bindings_reset();
// Binds the key to the action; false with the reason in why.
bool key_bind(const char* key_name, const char* action_name, std::string& why);
// The action of an SDL key code (none for a key without one).
key_action key_binding(int key);
// The key's press or release of its action into the control state.
void key_action_event(key_action a, bool released);

// The bind lines config.cfg held, each applied as the command would be;
// a bad one is said on the console.
void key_bindings_apply_config();
// Registers "bind".
void key_bindings_register_command();
