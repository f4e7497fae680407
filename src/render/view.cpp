/*
 * Ties the camera to the frustum it owns and to the GL matrices.
 */
#include "render/view.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "game/camera.h"
#include "render/frustum.h"

void view_attach_camera(camera& c) {
    if (!c.frustum) c.frustum = frustum_new();
    frustum_attach_camera(*c.frustum, &c, c.clip_planes);
}

void view_release_camera(camera& c) {
    // Frees the record alone; its planes pointer leads to the camera's own clip_planes.
    delete c.frustum;
    c.frustum = nullptr;
}

void view_update(camera& c) {
    camera_update_planes(c);
    if (!c.frustum) return;
    const vector3 view = {c.view_dir[0], c.view_dir[1], c.view_dir[2]};
    // portal_through measures a portal's depth along the view from this plane and clips the first
    // portals against it.
    c.frustum->base_plane = plane_through(view, c.pos);
    if (c.frustum->vertex_count > 0 && c.frustum->vertices) c.frustum->vertices[0] = c.pos + view;
}

void camera_apply(const camera& c) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(c.fov, c.aspect, c.near, c.far);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // gluLookAt wants a target point, so the direction is added to the position.
    gluLookAt(c.pos.x, c.pos.y, c.pos.z, c.pos.x + c.view_dir[0], c.pos.y + c.view_dir[1], c.pos.z + c.view_dir[2],
              c.up_dir[0], c.up_dir[1], c.up_dir[2]);
}
