#include "game/control.h"

#include "console/cvar.h"
#include "game/camera.h"
#include "game/character.h"
#include "game/entity.h"
#include "physics/physics.h"
#include "world/world.h"

#include <cmath>

control_state_t control_state;
vector3 camera_angles = {0.0f, 0.0f, 0.0f};
float look_idle_time = 0.0f;

namespace {

constexpr double look_speed = 2.2;  // radians per second for the arrow keys
constexpr double mouse_look_rate = 0.015;

cvar_cached mlook_cvar{"mlook"};
cvar_cached sensitivity_cvar{"mouse_sensetivity"};
cvar_cached speed_cvar{"free_look_speed"};
cvar_cached free_look_cvar{"free_look"};
cvar_cached noclip_cvar{"noclip"};

float turn(float angle, int keys, float dt) { return static_cast<float>(angle + keys * look_speed * dt); }

void fly(float dt, bool track_room) {
    const double v = speed_cvar.value();
    const control_state_t& c = control_state;
    camera_set_angles(engine_camera, camera_angles);
    camera_move_forward(engine_camera, static_cast<float>((c.key_forward - c.key_back) * v * dt));
    camera_move_right(engine_camera, static_cast<float>((c.key_right - c.key_left) * v * dt));
    camera_move_up(engine_camera, static_cast<float>((c.key_up - c.key_down) * v * dt));
    if (track_room)
        engine_camera.current_room = world_find_room_near(engine_world, engine_camera.pos, engine_camera.current_room);
}

}  // namespace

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

void look_and_fly(float dt) {
    control_state_t& c = control_state;
    camera_angles.x = turn(camera_angles.x, c.look_left - c.look_right, dt);
    camera_angles.y = turn(camera_angles.y, c.look_up - c.look_down, dt);
    if (mlook_cvar.value() != 0.0f) {
        const double s = sensitivity_cvar.value();
        camera_angles.x = static_cast<float>(camera_angles.x - c.mouse_dx * s * mouse_look_rate);
        camera_angles.y = static_cast<float>(camera_angles.y + c.mouse_dy * s * mouse_look_rate);
    }
    const bool looked = c.look_left || c.look_right || c.look_up || c.look_down ||
                        (mlook_cvar.value() != 0.0f && (c.mouse_dx != 0.0f || c.mouse_dy != 0.0f));
    look_idle_time = looked ? 0.0f : look_idle_time + dt;
    c.mouse_dx = 0.0f;
    c.mouse_dy = 0.0f;

    // Without a level every mode flies; a level without a player can only
    // be flown through.
    world& w = engine_world;
    // Noclip carries the player anywhere; once it ends, a player outside the
    // rooms goes back to where it last was inside.
    if (w.player) physics_body_keep_in_level(w.player->body, noclip_cvar.value() != 1.0f);
    if (!w.loaded) {
        fly(dt, false);
    } else if (free_look_cvar.value() == 1.0f || !w.player) {
        fly(dt, true);
    } else if (noclip_cvar.value() == 1.0f) {
        fly(dt, true);
        carry_player(*w.player, engine_camera);
    } else {
        character_control(*w.player, dt);
    }
}

void camera_look_into_room(camera& cam, const room& r) {
    const vector3 centre = (r.box_min + r.box_max) * 0.5f;
    // Three tenths of the way from the corner, so that the eye stays inside even
    // in a room of one inner cell.
    const vector3 eye = {r.box_min.x + 0.3f * (r.box_max.x - r.box_min.x),
                         r.box_min.y + 0.3f * (r.box_max.y - r.box_min.y), centre.z};
    const float dx = centre.x - eye.x;
    const float dy = centre.y - eye.y;
    // The view at yaw a runs along (sin a, -cos a).
    const float yaw = dx == 0.0f && dy == 0.0f ? 0.0f : static_cast<float>(std::atan2(dx, -dy));
    camera_angles = {yaw, 0.0f, 0.0f};
    cam.pos = eye;
    camera_set_angles(cam, camera_angles);
}
