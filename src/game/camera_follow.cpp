#include "game/camera_follow.h"

#include <algorithm>
#include <cmath>

#include "console/cvar.h"
#include "game/camera.h"
#include "game/control.h"
#include "game/entity.h"
#include "physics/physics.h"

namespace {

constexpr float pivot_height = 600.0f;
constexpr float camera_rise = 200.0f;
constexpr float camera_sphere = 8.0f;

cvar_cached distance_cvar{"cam_distance"};
cvar_cached follow_cvar{"cam_follow"};
cvar_cached min_distance_cvar{"cam_min_distance"};
cvar_cached pitch_cvar{"cam_level_pitch"};
cvar_cached tight_cvar{"cam_tight"};
cvar_cached behind_cvar{"cam_behind_on_tp"};

constexpr float follow_after_look = 1.0f;  // seconds the look must rest before the camera swings
constexpr float follow_rate = 4.0f;        // per second: a half turn is within 2% after a second
constexpr float moving_speed = 50.0f;      // units per second the body must move to be followed

// Radians in (-pi, pi].
double wrap_angle(double a) {
    a = std::fmod(a + M_PI, 2.0 * M_PI);
    if (a < 0.0) a += 2.0 * M_PI;
    return a - M_PI;
}

// Where a sphere swept from -> to first touches the level, or to.
vector3 swept(const vector3& from, const vector3& to) {
    const float f = sweep_sphere(camera_sphere, from, to);
    return f < 1.0f ? from + (to - from) * f : to;
}

// How far below level eye looks to see p (radians, down positive).
float pitch_down_to(const vector3& eye, const vector3& p) {
    const vector3 d = p - eye;
    const float across = std::sqrt(d.x * d.x + d.y * d.y);
    return static_cast<float>(std::atan2(-static_cast<double>(d.z), static_cast<double>(across)));
}

// The look from a camera pulled in close: the yaw kept, the pitch turned
// down between the pivot and the body's middle, so that both stay in view.
vector3 looking_down_at(const vector3& eye, const vector3& pivot, const vector3& middle, const vector3& angles) {
    const float down = 0.5f * (pitch_down_to(eye, pivot) + pitch_down_to(eye, middle));
    return {angles.x, std::max(angles.y, down), angles.z};
}

}  // namespace

float camera_follow_distance() { return distance_cvar.value(); }

void camera_ease_behind(const entity& player, float dt) {
    if (follow_cvar.value() == 0.0f || !player.body || look_idle_time < follow_after_look) return;
    const vector3 v = physics_body_velocity(player.body);
    if (v.x * v.x + v.y * v.y < moving_speed * moving_speed) return;
    const double behind = yaw_from_heading(player.rot.x);
    const double gap = wrap_angle(behind - camera_angles.x);
    const double k = std::min(1.0, static_cast<double>(dt) * follow_rate);
    camera_angles.x = static_cast<float>(camera_angles.x + gap * k);
    if (pitch_cvar.value() != 0.0f) camera_angles.y = static_cast<float>(camera_angles.y * (1.0 - k));
}

void camera_follow(camera& cam, const entity& player) {
    const float yaw = camera_angles.x;
    const float dist = camera_follow_distance();
    const float least = min_distance_cvar.value();
    vector3 from = entity_position(player) + vector3{0.0f, 0.0f, pivot_height};
    // With a minimum distance the pivot stays under a low ceiling: it is
    // swept up from the capsule's centre.
    if (least > 0.0f)
        from = swept(entity_position(player) + vector3{0.0f, 0.0f, player_capsule_half_height}, from);
    const vector3 to = from + vector3{static_cast<float>(-std::sin(static_cast<double>(yaw)) * dist),
                                      static_cast<float>(std::cos(static_cast<double>(yaw)) * dist), camera_rise};
    cam.pos = swept(from, to);
    if (least <= 0.0f || vector_length(cam.pos - from) >= least) {
        camera_set_angles(cam, camera_angles);
        return;
    }
    // Pulled in closer than that: with cam_tight it stays there, closer,
    // and looks down at the player; without, it rises above the pivot, out
    // of the player's head, looking as before.
    if (tight_cvar.value() != 0.0f) {
        const vector3 middle = entity_position(player) + vector3{0.0f, 0.0f, player_capsule_half_height};
        camera_set_angles(cam, looking_down_at(cam.pos, from, middle, camera_angles));
        return;
    }
    const vector3 above = swept(from, from + vector3{0.0f, 0.0f, least});
    if (vector_length(above - from) > vector_length(cam.pos - from)) cam.pos = above;
    camera_set_angles(cam, camera_angles);
}

void camera_behind_player_after_move(camera& cam, const entity& player) {
    if (behind_cvar.value() != 0.0f) camera_behind_player(cam, player);
}

void camera_behind_player(camera& cam, const entity& player) {
    if (cvar_get_value("free_look") == 1.0f || cvar_get_value("noclip") == 1.0f) return;
    camera_angles = {static_cast<float>(yaw_from_heading(player.rot.x)), 0.0f, 0.0f};
    camera_follow(cam, player);
}
