#pragma once
// The engine's eye: position, orientation as three unit vectors, projection,
// the four side planes of the view volume, the frustum the portal visibility
// starts from, and the room that holds the eye.
//
// There is one camera, engine_camera, set up once at start-up (camera_init)
// and released once on the exit path (camera_release). Its orientation is
// always rebuilt from a yaw, pitch, roll triple in radians (camera_set_angles,
// fed from camera_angles of game/control.h); flight drives it through that
// and the three moves. Each frame the drawing updates its planes and its
// frustum and loads its matrices (render/view.h); a resize calls
// camera_set_fov and camera_update_planes.
// The world is Z-up; yaw 0 looks along -Y and a growing yaw turns left.
#include "math/plane.h"
#include "math/vector.h"

struct frustum;
struct room;

struct camera {
    vector3 pos = {0, 0, 0};
    float view_dir[4] = {0, 0, 1, 0};  // unit forward; the fourth float is 0
    float up_dir[4] = {0, 1, 0, 0};    // unit up
    float left_dir[4] = {1, 0, 0, 0};  // unit left, up_dir × view_dir
    vector3 angles = {0, 0, 0};        // yaw, pitch, roll in radians, as last set
    plane clip_planes[4] = {};         // right, left, bottom, top; inside is the positive side
    ::frustum* frustum = nullptr;      // the renderer's (render/view.h); its planes are clip_planes
    float near = 1.0f;                 // near clip distance
    float far = 16384.0f;              // far clip distance
    float fov = 75.0f;                 // vertical field of view, degrees
    float aspect = 1.0f;               // width / height
    float near_height = 1.5346540f;    // 2·near·tan(fov/2)
    float near_width = 1.5346540f;     // near_height·aspect
    room* current_room = nullptr;      // the room that holds the eye, or none
};

extern camera engine_camera;

// Initial values; the frustum is left as it is.
void camera_init(camera& c);
// Forgets the current room.
void camera_release(camera& c);
// fov in degrees; sets near_height and near_width from near.
void camera_set_fov(camera& c, float fov, float aspect);

void camera_move_forward(camera& c, float distance);
// A positive distance moves to the right (against left_dir).
void camera_move_right(camera& c, float distance);
void camera_move_up(camera& c, float distance);

// Stores the triple (radians) and rebuilds view_dir, up_dir and left_dir:
// heading about Z, then pitch about the left axis (positive looks down), then
// roll about the view axis.
void camera_set_angles(camera& c, const vector3& angles);

// Side planes through the eye and the edges of the near rectangle, facing
// inwards.
void camera_update_planes(camera& c);
