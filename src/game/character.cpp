#include "game/character.h"

#include <algorithm>
#include <cmath>

#include "console/cvar.h"
#include "game/camera.h"
#include "game/character_ground.h"
#include "game/character_state_machine.h"
#include "game/character_swim.h"
#include "game/entity.h"
#include "physics/physics.h"

control_record character_record;

namespace {

constexpr double turn_degrees_per_second = 114.59155902616465;  // two radians
constexpr float pivot_height = 600.0f;
constexpr float camera_rise = 200.0f;
constexpr float camera_sphere = 8.0f;
constexpr float carry_drop = 512.0f;

cvar_cached distance_cvar{"cam_distance"};
cvar_cached ground_cvar{"player_ground"};
cvar_cached follow_cvar{"cam_follow"};
cvar_cached min_distance_cvar{"cam_min_distance"};

constexpr float follow_after_look = 1.0f;  // seconds the look must rest before the camera swings
constexpr float follow_rate = 4.0f;        // per second: a half turn is within 2% after a second
constexpr float moving_speed = 50.0f;      // units per second the body must move to be followed

// Radians in (-pi, pi].
double wrap_angle(double a) {
    a = std::fmod(a + M_PI, 2.0 * M_PI);
    if (a < 0.0) a += 2.0 * M_PI;
    return a - M_PI;
}

// cam_follow: the look yaw eases behind the heading while the player moves
// and the look has rested.
// The state machine, then the body moved by movetype.
void land_step(entity& player, control_record& c, float dt) {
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
}

void ease_behind(const entity& player, float dt) {
    if (follow_cvar.value() == 0.0f || !player.body || look_idle_time < follow_after_look) return;
    const vector3 v = physics_body_velocity(player.body);
    if (v.x * v.x + v.y * v.y < moving_speed * moving_speed) return;
    const double behind = yaw_from_heading(player.rot.x);
    const double gap = wrap_angle(behind - camera_angles.x);
    const double k = std::min(1.0, static_cast<double>(dt) * follow_rate);
    camera_angles.x = static_cast<float>(camera_angles.x + gap * k);
}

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
    // In water the swim picks the animations and drives the body.
    if (!swim_step(player, c, dt)) land_step(player, c, dt);
    entity_update_transform(player);
    entity_update_volume(player);
    ease_behind(player, dt);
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

namespace {

// Where a sphere swept from -> to first touches the level, or to.
vector3 swept(const vector3& from, const vector3& to) {
    const float f = sweep_sphere(camera_sphere, from, to);
    return f < 1.0f ? from + (to - from) * f : to;
}

}  // namespace

void camera_follow(camera& cam, const entity& player) {
    const float yaw = camera_angles.x;
    const float dist = cam_distance();
    const float least = min_distance_cvar.value();
    vector3 from = entity_position(player) + vector3{0.0f, 0.0f, pivot_height};
    // With a minimum distance the pivot stays under a low ceiling: it is
    // swept up from the capsule's centre.
    if (least > 0.0f)
        from = swept(entity_position(player) + vector3{0.0f, 0.0f, player_capsule_half_height}, from);
    const vector3 to = from + vector3{static_cast<float>(-std::sin(static_cast<double>(yaw)) * dist),
                                      static_cast<float>(std::cos(static_cast<double>(yaw)) * dist), camera_rise};
    cam.pos = swept(from, to);
    // Pulled in closer than that, it rises above the pivot instead, out of
    // the player's head.
    if (least > 0.0f && vector_length(cam.pos - from) < least) {
        const vector3 above = swept(from, from + vector3{0.0f, 0.0f, least});
        if (vector_length(above - from) > vector_length(cam.pos - from)) cam.pos = above;
    }
    camera_set_angles(cam, camera_angles);
}

void camera_behind_player(camera& cam, const entity& player) {
    if (cvar_get_value("free_look") == 1.0f || cvar_get_value("noclip") == 1.0f) return;
    camera_angles = {static_cast<float>(yaw_from_heading(player.rot.x)), 0.0f, 0.0f};
    camera_follow(cam, player);
}

void carry_player(entity& player, const camera& cam) {
    player.rot.x = static_cast<float>(heading_from_yaw(camera_angles.x));
    if (!player.body) return;
    const vector3 view = {cam.view_dir[0], cam.view_dir[1], cam.view_dir[2]};
    physics_body_set_origin(player.body, cam.pos + view * cam_distance() - vector3{0.0f, 0.0f, carry_drop});
    physics_body_set_velocity(player.body, {0.0f, 0.0f, 0.0f});
}
