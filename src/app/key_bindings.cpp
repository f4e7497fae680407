/*
 * Keeps one array from SDL key code to action and turns key presses and releases into the player's
 * control state. Text from the console or config.cfg goes through key_bind, which resolves both
 * names and writes one slot of the array. Key events read that slot with key_binding and hand the
 * action to key_action_event, which sets flags, taps or a weapon request in control_state. A key
 * has one action, while several keys may share one. The reset must come before the config bindings
 * are applied, as it overwrites the whole array.
 */
#include "app/key_bindings.h"

#include <SDL.h>

#include <cctype>
#include <cstring>
#include <string>

#include "console/commands.h"
#include "console/config.h"
#include "console/console.h"
#include "game/control.h"

// Indexed by the action's value, and key_bind casts the index back to an action, so the order must
// match the enum. An entry left out at the end would be a null pointer, which normal() would read.
const char* const key_action_names[static_cast<int>(key_action::count)] = {
    "none",       "forward",   "back", "left",    "right",     "step_left", "step_right",
    "walk",       "jump",      "action", "roll",  "draw_weapon", "inventory", "look",
    "look_up",    "look_down", "look_left", "look_right", "down",
    "pistols",    "shotgun",   "magnums",   "uzis",
};

namespace {

void fill_today(key_action* keys);

// The table, today's keys until a binding changes it.
key_action* table() {
    static key_action keys[SDLK_LAST];
    // Filled once, on the first call, so a lookup before any reset already finds the default keys.
    // fill_today takes the array as a parameter because calling table() from inside this
    // initialiser would enter it again.
    static const bool filled = (fill_today(keys), true);
    (void)filled;
    return keys;
}

// A key that is neither a letter, a digit nor listed below cannot be bound: F6 and F7 are left
// out, as key_event handles them before it looks at the table.
struct key_name {
    int key;
    const char* name;
};

// SDL's names of the keys that may be bound; the letters and digits are
// their own names.
const key_name named_keys[] = {
    {SDLK_SPACE, "space"},       {SDLK_TAB, "tab"},           {SDLK_RETURN, "return"},
    {SDLK_BACKSPACE, "backspace"}, {SDLK_INSERT, "insert"},   {SDLK_DELETE, "delete"},
    {SDLK_HOME, "home"},         {SDLK_END, "end"},           {SDLK_PAGEUP, "page up"},
    {SDLK_PAGEDOWN, "page down"}, {SDLK_UP, "up"},            {SDLK_DOWN, "down"},
    {SDLK_LEFT, "left"},         {SDLK_RIGHT, "right"},       {SDLK_LSHIFT, "left shift"},
    {SDLK_RSHIFT, "right shift"}, {SDLK_LCTRL, "left ctrl"},  {SDLK_RCTRL, "right ctrl"},
    {SDLK_LALT, "left alt"},     {SDLK_RALT, "right alt"},    {SDLK_KP0, "[0]"},
    {SDLK_KP1, "[1]"},           {SDLK_KP2, "[2]"},           {SDLK_KP3, "[3]"},
    {SDLK_KP4, "[4]"},           {SDLK_KP5, "[5]"},           {SDLK_KP6, "[6]"},
    {SDLK_KP7, "[7]"},           {SDLK_KP8, "[8]"},           {SDLK_KP9, "[9]"},
    {SDLK_KP_PERIOD, "[.]"},     {SDLK_KP_DIVIDE, "[/]"},     {SDLK_KP_MULTIPLY, "[*]"},
    {SDLK_KP_MINUS, "[-]"},      {SDLK_KP_PLUS, "[+]"},       {SDLK_KP_ENTER, "enter"},
    {SDLK_F1, "f1"},             {SDLK_F2, "f2"},             {SDLK_F3, "f3"},
    {SDLK_F4, "f4"},             {SDLK_F5, "f5"},             {SDLK_F8, "f8"},
    {SDLK_F9, "f9"},             {SDLK_F10, "f10"},           {SDLK_F11, "f11"},
    {SDLK_F12, "f12"},           {SDLK_COMMA, ","},           {SDLK_PERIOD, "."},
    {SDLK_SLASH, "/"},           {SDLK_SEMICOLON, ";"},       {SDLK_QUOTE, "'"},
    {SDLK_LEFTBRACKET, "["},     {SDLK_RIGHTBRACKET, "]"},    {SDLK_MINUS, "-"},
    {SDLK_EQUALS, "="},          {SDLK_BACKSLASH, "\\"},
};

// A name as SDL writes it: lower case, an underscore for a space.
std::string normal(const char* text) {
    std::string s;
    // tolower is undefined for negative values, hence the unsigned char. "Page_Down" becomes "page
    // down".
    for (const char* p = text; *p; ++p) s += *p == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return s;
}

int key_of(const char* name) {
    const std::string n = normal(name);
    // SDL 1.2 gives letters and digits their ASCII codes, so the character is the key code: "W"
    // becomes 'w', 119. Other single characters, such as ",", go on to the list.
    if (n.size() == 1 && ((n[0] >= 'a' && n[0] <= 'z') || (n[0] >= '0' && n[0] <= '9'))) return n[0];
    for (const key_name& k : named_keys)
        if (n == k.name) return k.key;
    return -1;
}

void set(uint8_t& flag, bool released) { flag = released ? 0 : 1; }

void command_bind(command_args& args) {
    const std::string key = args.next();
    const std::string action = args.next();
    if (key.empty() || action.empty()) {
        console_print("Usage: bind KEY ACTION");
        return;
    }
    std::string why;
    // A successful bind prints nothing.
    if (!key_bind(key.c_str(), action.c_str(), why)) console_print(why.c_str());
}

void fill_today(key_action* keys) {
    // Clears first, so a key bound since the last fill and not listed below is freed too.
    for (int k = 0; k < SDLK_LAST; ++k) keys[k] = key_action::none;
    const struct {
        int key;
        key_action action;
    } today[] = {
        {SDLK_w, key_action::forward},       {SDLK_s, key_action::back},          {SDLK_a, key_action::left},
        {SDLK_d, key_action::right},         {SDLK_SPACE, key_action::jump},      {SDLK_c, key_action::down},
        {SDLK_LCTRL, key_action::action},
        {SDLK_RCTRL, key_action::action},    {SDLK_UP, key_action::look_up},      {SDLK_DOWN, key_action::look_down},
        {SDLK_LEFT, key_action::look_left},  {SDLK_RIGHT, key_action::look_right},
        {SDLK_i, key_action::inventory},
        {SDLK_1, key_action::pistols},       {SDLK_2, key_action::shotgun},       {SDLK_3, key_action::magnums},
        {SDLK_4, key_action::uzis},
    };
    for (const auto& k : today) keys[k.key] = k.action;
}

}  // namespace

void key_bindings_reset() { fill_today(table()); }

// Both names are resolved before the table is written, so a failed bind leaves the key's old
// action in place; why is set only on failure.
bool key_bind(const char* key_name, const char* action_name, std::string& why) {
    const int key = key_of(key_name);
    if (key < 0) {
        why = "No key \"" + std::string(key_name) + "\" to bind";
        return false;
    }
    const std::string action = normal(action_name);
    // Stops before count, which has no name. "none" matches at index 0 and is stored like any
    // other action, which is how a key is freed. Both sides go through normal(), so "Step Left"
    // finds step_left.
    for (int a = 0; a < static_cast<int>(key_action::count); ++a)
        if (action == normal(key_action_names[a])) {
            table()[key] = static_cast<key_action>(a);
            return true;
        }
    std::string names;
    for (const char* n : key_action_names) names += std::string(names.empty() ? "" : ", ") + n;
    why = "No action \"" + std::string(action_name) + "\": the actions are " + names;
    return false;
}

// The range check keeps a key code outside the array from being used as an index.
key_action key_binding(int key) { return key >= 0 && key < SDLK_LAST ? table()[key] : key_action::none; }

void key_action_event(key_action a, bool released) {
    control_state_t& c = control_state;
    switch (a) {
    // Forward, back, jump and action go through control_tap, which is told of the release as well
    // as the press.
    case key_action::forward: control_tap(tap_forward, released); break;
    case key_action::back: control_tap(tap_back, released); break;
    case key_action::left: set(c.key_left, released); break;
    case key_action::right: set(c.key_right, released); break;
    case key_action::step_left: set(c.key_step_left, released); break;
    case key_action::step_right: set(c.key_step_right, released); break;
    case key_action::walk: set(c.key_walk, released); break;
    // Jump feeds both the held key_up flag and the jump tap.
    case key_action::jump:
        set(c.key_up, released);
        control_tap(tap_jump, released);
        break;
    case key_action::action: control_tap(tap_action, released); break;
    case key_action::roll: set(c.key_roll, released); break;
    case key_action::draw_weapon:
        set(c.key_draw, released);
        if (!released) c.weapon_press = weapon_key_draw;
        break;
    case key_action::pistols:
    case key_action::shotgun:
    case key_action::magnums:
    case key_action::uzis:
        // Relies on the four weapons being consecutive in the enum: pistols give 1, shotgun 2,
        // magnums 3 and uzis 4. Only the press counts; a release leaves weapon_press alone.
        if (!released) c.weapon_press = static_cast<uint8_t>(1 + static_cast<int>(a) - static_cast<int>(key_action::pistols));
        break;
    case key_action::inventory: set(c.key_inventory, released); break;
    case key_action::look: set(c.key_look, released); break;
    case key_action::look_up: set(c.look_up, released); break;
    case key_action::look_down: set(c.look_down, released); break;
    case key_action::look_left: set(c.look_left, released); break;
    case key_action::look_right: set(c.look_right, released); break;
    case key_action::down: set(c.key_down, released); break;
    case key_action::none:
    case key_action::count:
        break;
    }
}

void key_bindings_apply_config() {
    for (const config_binding& b : config_bindings()) {
        std::string why;
        // A bad line is reported and the loop goes on. Lines are applied in the order held, so the
        // last one for a key wins.
        if (!key_bind(b.key.c_str(), b.action.c_str(), why)) console_printf("config.cfg: %s", why.c_str());
    }
}

void key_bindings_register_command() {
    command_register("bind", command_bind, "bind KEY ACTION - the key does the player's action (none frees it)",
                     help_order_later);
}
