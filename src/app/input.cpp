#include "app/input.h"

#include <SDL.h>

#include <cmath>
#include <string>

#include "app/engine.h"
#include "app/level_load.h"
#include "app/key_bindings.h"
#include "console/console.h"
#include "console/cvar.h"
#include "console/engine_state.h"
#include "game/camera.h"
#include "game/control.h"
#include "game/death.h"
#include "game/entity.h"
#include "game/save_state.h"
#include "physics/physics.h"
#include "render/map_view.h"
#include "render/screenshot.h"
#include "world/world.h"

bool meta_held = false;
bool mouse_seen = false;

namespace {

constexpr double mouse_step = 0.01;  // mouse delta per pixel of motion

cvar_cached mlook_cvar{"mlook"};  // read on every motion

// Classic SDL 1.2 reports the left Windows key as the left Super key, SDL 1.2
// over SDL2 as the left Meta key; both serve as Command.
bool is_command_key(int key) { return key == SDLK_LMETA || key == SDLK_LSUPER; }

void set_flag(uint8_t& flag, bool released) { flag = released ? 0 : 1; }

// Keys that act on press while the console is hidden, after the key table.
void debug_key(int key) {
    switch (key) {
    case SDLK_n:
        // trunc rather than a cast to int: a "nan" or huge value from
        // config.cfg must not be undefined; those count as not 0.
        cvar_set_value("noclip", std::trunc(cvar_get_value("noclip")) == 0.0f ? 1.0f : 0.0f);
        break;
    case SDLK_q:
        if (meta_held) exit_requested = true;
        break;
    case SDLK_m:
        map_view_toggle();
        break;
    case SDLK_z:
        if (entity* player = engine_world.player)
            entity_set_animation(*player, control_state.key_shift ? 110 : 103, 0);
        break;
    default:
        break;
    }
}

// The death screen's keys, on release: L loads the last save, R starts
// the level again. True when the key was one of them.
bool death_key(int key) {
    if (!death_screen_shown(engine_world)) return false;
    if (key == SDLK_l) {
        const std::string name = save_last_name();
        if (!name.empty()) load_state(name.c_str());
        return true;
    }
    if (key == SDLK_r) {
        // game_level's own text is rewritten by the load.
        const char* level = cvar_get_string("game_level");
        const std::string path = level ? level : "";
        load_level_keeping(path.c_str());
        return true;
    }
    return false;
}

void mouse_motion(const SDL_MouseMotionEvent& motion) {
    const int cx = screen_settings.width / 2;
    const int cy = screen_settings.height / 2;
    // The motion to the exact centre is the echo of our own re-centring.
    if (mlook_cvar.value() == 0.0f || (motion.x == cx && motion.y == cy)) {
        mouse_seen = true;
        return;
    }
    if (mouse_seen) {
        control_state.mouse_dx = static_cast<float>(motion.xrel * mouse_step);
        control_state.mouse_dy = static_cast<float>(motion.yrel * mouse_step);
    }
    const int qx = screen_settings.width / 4;
    const int qy = screen_settings.height / 4;
    if (motion.x < cx - qx || motion.x > cx + qx || motion.y < cy - qy || motion.y > cy + qy) {
        SDL_WarpMouse(static_cast<Uint16>(cx), static_cast<Uint16>(cy));
    }
    mouse_seen = true;
}

}  // namespace

void throw_ball() {
    const camera& c = engine_camera;
    room* r = world_find_room_near(engine_world, c.pos, c.current_room);
    spawn_ball(c.pos, {c.view_dir[0], c.view_dir[1], c.view_dir[2]}, r);
}

void set_console_shown(bool shown) {
    console_set_shown(shown);
    if (shown) {
        SDL_EnableKeyRepeat(500, 30);
    } else {
        SDL_EnableKeyRepeat(0, 0);
    }
}

void key_event(int key, bool released) {
    if (console_is_shown() && !released) {
        console_key(key_to_char(key, control_state.key_shift != 0));
        return;
    }
    if (released && !console_is_shown() && death_key(key)) return;
    switch (key) {
    case SDLK_ESCAPE:
        // Leaving the console this way also ends its key repeat.
        if (console_is_shown()) {
            set_console_shown(false);
            if (cvar_get_value("con_escape_clear") != 0.0f) console_clear_input();
        }
        return;
    case SDLK_BACKQUOTE:
        if (released) set_console_shown(!console_is_shown());
        return;
    case SDLK_RSHIFT:
    case SDLK_LSHIFT:
        // Either Shift walks, whatever is bound.
        control_state.key_shift = released ? 0 : 1;
        return;
    case SDLK_F6:
        if (released) save_state(quick_save_name);
        return;
    case SDLK_F7:
        if (released) load_state(quick_save_name);
        return;
    default:
        break;
    }
    const key_action bound = key_binding(key);
    if (bound != key_action::none) {
        key_action_event(bound, released);
        return;
    }
    switch (key) {
    case SDLK_PRINT:
        if (!released) screenshot_request();
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        set_flag(control_state.key_enter, released);
        break;
    default:
        break;
    }
}

void dispatch_event(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN: {
        const int key = event.key.keysym.sym;
        control_state.key_shift = static_cast<uint8_t>(event.key.keysym.mod & (KMOD_LSHIFT | KMOD_RSHIFT));
        key_event(key, false);
        // Command is tracked even inside the console so that its release always matches.
        if (is_command_key(key)) meta_held = true;
        if (!console_is_shown() && key_binding(key) == key_action::none) debug_key(key);
        break;
    }
    case SDL_KEYUP: {
        const int key = event.key.keysym.sym;
        control_state.key_shift = static_cast<uint8_t>(event.key.keysym.mod & (KMOD_LSHIFT | KMOD_RSHIFT));
        key_event(key, true);
        if (is_command_key(key)) meta_held = false;
        break;
    }
    case SDL_MOUSEMOTION:
        mouse_motion(event.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) throw_ball();
        if (map_view_shown() && event.button.button == SDL_BUTTON_WHEELUP) map_view_zoom(-1);
        if (map_view_shown() && event.button.button == SDL_BUTTON_WHEELDOWN) map_view_zoom(1);
        break;
    case SDL_QUIT:
        exit_requested = true;
        break;
    case SDL_VIDEORESIZE:
        resize_view(event.resize.w, event.resize.h);
        if (screen_surface) SDL_UpdateRect(screen_surface, 0, 0, event.resize.w, event.resize.h);
        break;
    default:
        break;
    }
}
