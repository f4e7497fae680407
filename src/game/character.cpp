#include "game/character.h"

#include <cmath>

#include "console/cvar.h"
#include "game/camera.h"
#include "game/character_ground.h"
#include "game/character_state_machine.h"
#include "game/entity.h"
#include "physics/physics.h"

control_record character_record;

namespace {

constexpr uint16_t movetype_floor = 1;
constexpr uint16_t movetype_freefall = 4;
constexpr double turn_degrees_per_second = 114.59155902616465;  // two radians
constexpr float pivot_height = 600.0f;
constexpr float camera_rise = 200.0f;
constexpr float camera_sphere = 8.0f;
constexpr float carry_drop = 512.0f;

cvar_cached distance_cvar{"cam_distance"};
cvar_cached ground_cvar{"player_ground"};

float cam_distance() { return distance_cvar.value(); }

void build_record(control_record& c, const entity& player, float dt) {
    const control_state_t& k = control_state;
    c.moved = c.moved && player.movetype == movetype_floor;
    c.forward = static_cast<int8_t>(k.key_forward - k.key_back);
    c.side = static_cast<int8_t>(k.key_right - k.key_left);
    c.roll = k.key_forward && k.key_back;
    c.jump = k.key_jump;
    c.walk = k.key_shift != 0;
    c.action = k.key_ctrl;
    c.turn = static_cast<float>((k.key_right - k.key_left) * static_cast<double>(dt) * turn_degrees_per_second);
}

void set_horizontal_velocity(physics_body* body, float x, float y) {
    vector3 v = physics_body_velocity(body);
    v.x = x;
    v.y = y;
    physics_body_set_velocity(body, v);
}

}  // namespace

void character_control(entity& player, float dt) {
    control_record& c = character_record;
    build_record(c, player, dt);
    character_state_machine(player, c, dt);
    if (ground_cvar.value() != 0.0f && player.body) {
        ground_update(player, dt);
        if (player.movetype == movetype_floor) {
            movement_step(player, c);
            ground_steps(player, c, dt);
        }
    } else if (player.movetype == movetype_floor) {
        movement_step(player, c);
    } else if (player.movetype != movetype_freefall || player.body) {
        player.movetype = movetype_floor;
    }
    entity_update_transform(player);
    entity_update_volume(player);
    camera_follow(engine_camera, player);
}

void movement_step(entity& player, control_record& c) {
    if (!player.body) return;
    c.moved = 1;
    const float v = player.speed * movement_units_per_speed;
    const float* m = player.transform.m;
    float dx = 0.0f, dy = 0.0f, signed_speed = 0.0f;
    if (player.move_dir & 1) {
        player.rot.x -= c.turn;
        dx = m[4], dy = m[5], signed_speed = v;
    } else if (player.move_dir & 2) {
        player.rot.x += c.turn;
        dx = m[4], dy = m[5], signed_speed = -v;
    } else if (player.move_dir & 4) {
        dx = m[0], dy = m[1], signed_speed = -v;
    } else if (player.move_dir & 8) {
        dx = m[0], dy = m[1], signed_speed = v;
    } else {
        player.rot.x -= c.turn;
    }
    set_horizontal_velocity(player.body, dx * signed_speed, dy * signed_speed);
}

void camera_follow(camera& cam, const entity& player) {
    const float yaw = camera_angles.x;
    const float dist = cam_distance();
    const vector3 from = entity_position(player) + vector3{0.0f, 0.0f, pivot_height};
    const vector3 to = from + vector3{static_cast<float>(-std::sin(static_cast<double>(yaw)) * dist),
                                      static_cast<float>(std::cos(static_cast<double>(yaw)) * dist), camera_rise};
    const float f = sweep_sphere(camera_sphere, from, to);
    cam.pos = f < 1.0f ? from + (to - from) * f : to;
    camera_set_angles(cam, camera_angles);
}

void camera_behind_player(camera& cam, const entity& player) {
    if (cvar_get_value("free_look") == 1.0f || cvar_get_value("noclip") == 1.0f) return;
    camera_angles = {static_cast<float>((player.rot.x - 180.0) * M_PI / 180.0), 0.0f, 0.0f};
    camera_follow(cam, player);
}

void carry_player(entity& player, const camera& cam) {
    player.rot.x = static_cast<float>(camera_angles.x * 180.0 / M_PI + 180.0);
    if (!player.body) return;
    const vector3 view = {cam.view_dir[0], cam.view_dir[1], cam.view_dir[2]};
    physics_body_set_origin(player.body, cam.pos + view * cam_distance() - vector3{0.0f, 0.0f, carry_drop});
    physics_body_set_velocity(player.body, {0.0f, 0.0f, 0.0f});
}
