#pragma once
// The camera as the renderer uses it (game/camera.h holds the record): its
// own frustum, the one the portal visibility starts from, and its GL
// matrices.
//
// view_attach_camera runs once at start-up after camera_init and
// view_release_camera once on the exit path; each frame view_update and
// camera_apply run before the visibility pass.
struct camera;

// Gives the camera its frustum (made once): active, the camera as eye, four
// vertices, planes = the camera's clip planes.
void view_attach_camera(camera& c);
// Frees the camera's frustum.
void view_release_camera(camera& c);

// camera_update_planes, then the frustum's base plane through the eye along
// the view and its first vertex one unit ahead.
void view_update(camera& c);

// Loads the GL projection and model-view matrices for the camera.
void camera_apply(const camera& c);
