/*
 * Puts one frame together: draw_frame clears the buffers, draws either the map view or the 3-D
 * scene, lays the inventory and the 2-D overlay on top, then swaps. draw_scene needs the camera
 * applied and visibility updated before the world is drawn. draw_overlay and draw_text share
 * overlay_mode, which swaps in a pixel projection and records it in overlay_active.
 */
#include "render/frame.h"

#include <GL/gl.h>
#include <SDL.h>

#include "console/engine_state.h"
#include "game/camera.h"
#include "render/box_view.h"
#include "render/console_draw.h"
#include "render/draw.h"
#include "render/draw_entity.h"
#include "render/draw_physics.h"
#include "render/hud_bars.h"
#include "render/hud_draw.h"
#include "render/inventory_draw.h"
#include "render/item_labels.h"
#include "render/map_view.h"
#include "render/renderer.h"
#include "render/screenshot.h"
#include "render/sector_view.h"
#include "render/view.h"
#include "render/visibility.h"

// True while overlay_mode has its two matrices pushed. Writing it elsewhere would unbalance the
// pushes and pops.
bool overlay_active = false;

namespace {

constexpr float axis_length = 10000.0f;
constexpr int crosshair_half = 5;

void draw_world_axes() {
    draw_axes(axis_length);
    glColor3f(0.0f, 0.0f, 0.0f);
}

// Works in window pixels, so the overlay projection must be on: at 800 x 600 the lines cross at
// (400, 300) and the horizontal one runs from 395 to 405.
void draw_crosshair() {
    const int cx = screen_settings.width / 2;
    const int cy = screen_settings.height / 2;
    glBegin(GL_LINES);
    glVertex2i(cx - crosshair_half, cy);
    glVertex2i(cx + crosshair_half, cy);
    glVertex2i(cx, cy - crosshair_half);
    glVertex2i(cx, cy + crosshair_half);
    glEnd();
}

}  // namespace

void draw_frame() {
    if (exit_requested) return;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    if (renderer.map_shown)
        draw_map_view();
    else
        draw_scene();
    inventory_draw();
    draw_overlay();
    // Comes before the swap, after which the back buffer's contents are undefined.
    take_pending_screenshots();
    SDL_GL_SwapBuffers();
}

void draw_scene() {
    view_update(engine_camera);
    camera_apply(engine_camera);
    const GLfloat light_position[4] = {engine_camera.pos.x, engine_camera.pos.y, engine_camera.pos.z, 0.0f};
    // GL transforms the position by the modelview matrix current at this call, so it has to follow
    // camera_apply.
    glLightfv(GL_LIGHT0, GL_POSITION, light_position);
    visibility_update();
    draw_world();
    if (renderer.render_flags & render_sectors) draw_sector_view();
    if (renderer.render_flags & render_boxes_ai) draw_box_view();
    if (renderer.render_flags & render_item_labels) item_labels_place();
    draw_world_axes();
    draw_physics_bodies();
    if (renderer_debug_shown()) draw_player_status();
}

void draw_overlay() {
    overlay_mode(true);
    glDisable(GL_DEPTH_TEST);
    hud_bars_draw();
    glColor3f(0.0f, 0.0f, 0.0f);
    hud_draw();
    console_draw();
    fps_draw();
    if (renderer.render_flags & render_sectors) draw_sector_legend();
    if (renderer.render_flags & render_item_labels) item_labels_draw();
    if (renderer_debug_shown()) draw_crosshair();
    glEnable(GL_DEPTH_TEST);
    overlay_mode(false);
}

void overlay_mode(bool on) {
    // Keeps one push to one pop: a nested "on" would push again, and GL promises a projection
    // stack only two deep.
    if (on == overlay_active) return;
    if (on) {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0.0, screen_settings.width, 0.0, screen_settings.height, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
    } else {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        // Both branches end with the modelview matrix current, which later drawing relies on.
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
    overlay_active = on;
}

void draw_text(int x, int y, const char* text) {
    const bool was_active = overlay_active;  // called inside the overlay, it stays on
    overlay_mode(true);
    // Lets the caller's lighting and texturing come back after the text.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    console_font_draw(x, y, text);
    glPopAttrib();
    if (!was_active) overlay_mode(false);
}
