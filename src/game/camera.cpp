/*
 * Keeps the eye's position, its three direction vectors and the side planes derived from them.
 * Angles rebuild the directions from scratch, and the moves shift the position along them. Neither
 * these nor a change of field of view refreshes the planes, so camera_update_planes must run after
 * them.
 */
#include "game/camera.h"

#include <cmath>

#include "math/quaternion.h"

camera engine_camera;

namespace {

vector3 xyz(const float v[4]) { return {v[0], v[1], v[2]}; }

void set_dir(float dst[4], float x, float y, float z, float w) {
    dst[0] = x;
    dst[1] = y;
    dst[2] = z;
    dst[3] = w;
}

// Rotates the direction v (fourth float included) about a unit axis.
void rotate_dir(float v[4], const vector3& axis, float radians) {
    quaternion q = {v[0], v[1], v[2], 0.0f};
    quaternion_rotate_vector(q, axis, radians);
    set_dir(v, q.x, q.y, q.z, q.w);
}

}  // namespace

void camera_init(camera& c) {
    c.aspect = 1.0f;
    c.fov = 75.0f;
    c.near = 1.0f;
    c.far = 16384.0f;
    c.near_height = 1.5346540f;
    c.near_width = 1.5346540f;
    c.pos = {0.0f, 0.0f, 0.0f};
    set_dir(c.view_dir, 0, 0, 1, 0);
    set_dir(c.up_dir, 0, 1, 0, 0);
    set_dir(c.left_dir, 1, 0, 0, 0);
    c.current_room = nullptr;
}

void camera_release(camera& c) { c.current_room = nullptr; }

void camera_set_fov(camera& c, float fov, float aspect) {
    c.fov = fov;
    c.aspect = aspect;
    // Multiplying by pi / 360 halves the angle and converts it to radians: 75 degrees with near 1
    // gives 2 * tan(37.5°), about 1.53465.
    c.near_height = static_cast<float>(c.near * 2.0 * std::tan(fov * M_PI / 360.0));
    c.near_width = c.near_height * aspect;
}

void camera_move_forward(camera& c, float distance) { c.pos += xyz(c.view_dir) * distance; }
void camera_move_right(camera& c, float distance) { c.pos -= xyz(c.left_dir) * distance; }
void camera_move_up(camera& c, float distance) { c.pos += xyz(c.up_dir) * distance; }

void camera_set_angles(camera& c, const vector3& angles) {
    c.angles = angles;
    float s = static_cast<float>(std::sin(static_cast<double>(angles.x)));
    float k = static_cast<float>(std::cos(static_cast<double>(angles.x)));
    // Heading only, still level: yaw 0 gives s = 0 and k = 1, so view is (0, -1, 0) and left is
    // (1, 0, 0).
    set_dir(c.view_dir, s, -k, 0, 0);
    set_dir(c.left_dir, k, s, 0, 0);
    set_dir(c.up_dir, 0, 0, 1, 0);

    // Pitch turns about left, which therefore stays as it is; only view and up rotate. Roll then
    // needs the pitched view as its axis, so this order must hold.
    vector3 left = xyz(c.left_dir);
    rotate_dir(c.view_dir, left, angles.y);
    rotate_dir(c.up_dir, left, angles.y);

    vector3 view = xyz(c.view_dir);
    rotate_dir(c.up_dir, view, angles.z);
    rotate_dir(c.left_dir, view, angles.z);
}

void camera_update_planes(camera& c) {
    vector3 view = xyz(c.view_dir), up = xyz(c.up_dir), left = xyz(c.left_dir);
    vector3 m = view * c.near;
    float h = c.near_height * 0.5f;
    float w = c.near_width * 0.5f;

    // Right and left edges share one length, as do bottom and top.
    vector3 n0 = vector_cross(up, m - left * w);
    vector3 n1 = vector_cross(up, m + left * w);
    vector3 n2 = vector_cross(left, m - up * h);
    vector3 n3 = vector_cross(left, m + up * h);
    float side = vector_length(n0);
    float level = vector_length(n2);
    vector3 normals[4] = {n0 * (1.0f / side), n1 * (1.0f / side), n2 * (1.0f / level), n3 * (1.0f / level)};

    vector3 ahead = c.pos + view;
    for (int i = 0; i < 4; ++i) {
        plane q = plane_through(normals[i], c.pos);
        // One normal of each pair comes out facing away from the view. A point one unit ahead of
        // the eye lies inside all four planes, so a negative distance there means the plane must
        // be flipped.
        if (plane_distance(q, ahead) < 0.0f)
            q = plane_negate(q);
        c.clip_planes[i] = q;
    }
}
