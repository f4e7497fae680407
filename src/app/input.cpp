#include "app/input.h"

#include <SDL.h>
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "app/camera.h"
#include "app/engine.h"
#include "console/console.h"
#include "console/cvar.h"
#include "console/save_state.h"
#include "game/entity.h"
#include "level/tga.h"
#include "world/world.h"

control_state_t control_state;
vector3 camera_angles = {0.0f, 0.0f, 0.0f};
bool meta_held = false;
bool mouse_seen = false;

namespace {

constexpr double look_speed = 2.2;       // radians per second for the arrow keys
constexpr double mouse_step = 0.01;      // mouse delta per pixel of motion
constexpr double mouse_look_rate = 0.015;

int screenshot_counter = 0;
int screenshots_pending = 0;

// Cvars read on every frame or event keep their record once registered.
float cvar_value(cvar*& record, const char* name) {
    if (!record) record = cvar_find(name);
    return record ? record->value : 0.0f;
}

cvar* mlook_cvar = nullptr;
cvar* sensitivity_cvar = nullptr;
cvar* speed_cvar = nullptr;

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
    case SDLK_z:
        if (entity* player = engine_world.player)
            entity_set_animation(*player, control_state.key_shift ? 110 : 103, 0);
        break;
    default:
        break;
    }
}

void mouse_motion(const SDL_MouseMotionEvent& motion) {
    const int cx = screen_settings.width / 2;
    const int cy = screen_settings.height / 2;
    // The motion to the exact centre is the echo of our own re-centring.
    if (cvar_value(mlook_cvar, "mlook") == 0.0f || (motion.x == cx && motion.y == cy)) {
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

float turn(float angle, int keys, float dt) { return static_cast<float>(angle + keys * look_speed * dt); }

void fly(float dt) {
    const double v = cvar_value(speed_cvar, "free_look_speed");
    const control_state_t& c = control_state;
    camera_set_angles(engine_camera, camera_angles);
    camera_move_forward(engine_camera, static_cast<float>((c.key_forward - c.key_back) * v * dt));
    camera_move_right(engine_camera, static_cast<float>((c.key_right - c.key_left) * v * dt));
    camera_move_up(engine_camera, static_cast<float>((c.key_up - c.key_down) * v * dt));
}

}  // namespace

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
    control_state_t& c = control_state;
    switch (key) {
    case SDLK_ESCAPE:
        // Leaving the console this way also ends its key repeat.
        if (console_is_shown()) set_console_shown(false);
        break;
    case SDLK_SPACE:
        set_flag(c.key_up, released);
        set_flag(c.key_jump, released);
        break;
    case SDLK_BACKQUOTE:
        if (released) set_console_shown(!console_is_shown());
        break;
    case SDLK_a: set_flag(c.key_left, released); break;
    case SDLK_c: set_flag(c.key_down, released); break;
    case SDLK_d: set_flag(c.key_right, released); break;
    case SDLK_s: set_flag(c.key_back, released); break;
    case SDLK_w: set_flag(c.key_forward, released); break;
    case SDLK_UP: set_flag(c.look_up, released); break;
    case SDLK_DOWN: set_flag(c.look_down, released); break;
    case SDLK_RIGHT: set_flag(c.look_right, released); break;
    case SDLK_LEFT: set_flag(c.look_left, released); break;
    case SDLK_F6:
        if (released) save_state("qsave.txt");
        break;
    case SDLK_F7:
        if (released) load_state("qsave.txt");
        break;
    case SDLK_RSHIFT:
    case SDLK_LSHIFT:
        set_flag(c.key_shift, released);
        break;
    case SDLK_RCTRL:
    case SDLK_LCTRL:
        set_flag(c.key_ctrl, released);
        break;
    case SDLK_PRINT:
        if (!released) screenshots_pending++;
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
        if (!console_is_shown()) debug_key(key);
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

void look_and_fly(float dt) {
    control_state_t& c = control_state;
    camera_angles.x = turn(camera_angles.x, c.look_left - c.look_right, dt);
    camera_angles.y = turn(camera_angles.y, c.look_up - c.look_down, dt);
    if (cvar_value(mlook_cvar, "mlook") != 0.0f) {
        const double s = cvar_value(sensitivity_cvar, "mouse_sensetivity");
        camera_angles.x = static_cast<float>(camera_angles.x - c.mouse_dx * s * mouse_look_rate);
        camera_angles.y = static_cast<float>(camera_angles.y + c.mouse_dy * s * mouse_look_rate);
    }
    c.mouse_dx = 0.0f;
    c.mouse_dy = 0.0f;

    // Without a world there is no room to track and no character to steer,
    // so every mode flies the camera. Room tracking, carrying the character
    // in noclip and character control are chosen here once levels load.
    fly(dt);
}

void take_pending_screenshots() {
    for (; screenshots_pending > 0; screenshots_pending--) take_screenshot();
}

void take_screenshot() {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int w = viewport[2];
    const int h = viewport[3];
    char name[32];
    snprintf(name, sizeof(name), "screen_%05d.tga", screenshot_counter);
    if (w > 0 && h > 0) {
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        write_tga(name, pixels.data(), w, h);
    } else {
        write_tga(name, nullptr, 0, 0);
    }
    screenshot_counter++;
}
