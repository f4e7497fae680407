/*
 * Paints the open inventory over the finished scene in three passes whose order matters: a
 * translucent black quad, then the lit models on their ring, then the text on top. The quad and
 * the text use the overlay projection, while the ring sets up a perspective of its own and puts
 * the caller's matrices back. Ring and text both follow the carried items, but a model is drawn
 * only where the world has one.
 */
#include "render/inventory_draw.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/engine_state.h"
#include "game/inventory.h"
#include "game/inventory_screen.h"
#include "game/item_kinds.h"
#include "render/draw_entity.h"
#include "render/frame.h"
#include "render/hud_draw.h"
#include "render/console_draw.h"
#include "render/renderer.h"
#include "world/model.h"
#include "world/world.h"

namespace {

constexpr float ring_radius = 600.0f;
constexpr float ring_depth = 2200.0f;  // the ring's centre ahead of the eye
constexpr float ring_tilt = 0.52f;     // radians, its far side up toward the eye
constexpr double spin_degrees_per_second = 40.0;

void darken_scene() {
    overlay_mode(true);
    // The colour buffer bit saves the blend function along with the enables; the quad's alpha of
    // 0.6 leaves 40 percent of the scene's brightness.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.0f, 0.0f, 0.0f, 0.6f);
    glBegin(GL_QUADS);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(static_cast<float>(screen_settings.width), 0.0f);
    glVertex2f(static_cast<float>(screen_settings.width), static_cast<float>(screen_settings.height));
    glVertex2f(0.0f, static_cast<float>(screen_settings.height));
    glEnd();
    glPopAttrib();
    overlay_mode(false);
}

// Each carried item that has an inventory model, at its place on the ring,
// turning about its own up axis.
void draw_ring(world& w) {
    const std::vector<inventory_entry>& entries = inventory_items.entries;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    const float aspect = screen_settings.height > 0 ? static_cast<float>(screen_settings.width) / screen_settings.height : 1.0f;
    gluPerspective(40.0, aspect, 10.0, 10000.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_DEPTH_BUFFER_BIT);
    // The scene's depths would otherwise hide models standing behind its walls. They are not put
    // back, so nothing drawn later can test against the scene.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat from_viewer[4] = {0.3f, 0.6f, 1.0f, 0.0f}, white[4] = {0.9f, 0.9f, 0.9f, 1.0f},
                  dim[4] = {0.35f, 0.35f, 0.35f, 1.0f};
    // GL transforms a light's position by the current modelview matrix, so it is set while that is
    // the identity; w = 0 makes it a direction, from above and behind the viewer.
    glLightfv(GL_LIGHT0, GL_POSITION, from_viewer);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_AMBIENT, dim);
    // Taken from the clock and not from frames: 40 degrees a second is a full turn in 9 seconds at
    // any frame rate.
    const double spin = SDL_GetTicks() / 1000.0 * spin_degrees_per_second;
    for (size_t i = 0; i < entries.size(); ++i) {
        const uint32_t look = pickup_info_of(w.game_version, entries[i].object_id).look;
        const animated_model* m = look ? world_find_model(w, look) : nullptr;
        // An item without a drawable model is skipped but still counts in i and n, so its place on
        // the ring stays empty.
        if (!m || m->animations.empty() || !m->animations[0].frames) continue;
        const vector3 at = inventory_ring_place(i, entries.size(), inventory_screen_turn());
        glPushMatrix();
        glTranslatef(at.x, at.y, at.z);
        // The models stand z up; GL's eye looks along -z with y up.
        glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
        // Given last, so applied to the vertices first: the model spins about its own z axis
        // before it is stood upright and moved.
        glRotatef(static_cast<float>(spin), 0.0f, 0.0f, 1.0f);
        draw_model_frame(m->animations[0].frames[0], *m);
        glPopMatrix();
    }
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// Every carried item's line, the first on top, above the HUD's notice.
void draw_names() {
    const std::vector<std::string>& lines = inventory_screen_lines();
    overlay_mode(true);
    const float x = screen_settings.width / 2.0f, line = console_font_line_height();
    hud_centred_line(x, screen_settings.height - 3.0f * line, "Inventory");
    if (lines.empty()) hud_centred_line(x, 5.0f * line, "Nothing carried");
    // The last line stands at 5 line heights and earlier ones above it: of three, the first is at
    // 7.
    for (size_t i = 0; i < lines.size(); ++i)
        hud_centred_line(x, (5.0f + static_cast<float>(lines.size() - 1 - i)) * line, lines[i].c_str());
    overlay_mode(false);
}

}  // namespace

vector3 inventory_ring_place(size_t i, size_t n, float turn) {
    // With n = 4 and turn = 1, entry 1 gets angle 0 and stands at about (0, -298, -1679), low and
    // near; entry 3 gets half a circle and stands at about (0, 298, -2721), high and far.
    const double a = n ? 2.0 * M_PI * (static_cast<double>(i) - turn) / static_cast<double>(n) : 0.0;
    const float across = static_cast<float>(std::sin(a)) * ring_radius;
    const float ahead = static_cast<float>(std::cos(a)) * ring_radius;  // toward the eye
    return {across, -ahead * std::sin(ring_tilt), ahead * std::cos(ring_tilt) - ring_depth};
}

void inventory_draw() {
    world* w = renderer.world;
    if (!inventory_screen_open() || !w) return;
    darken_scene();
    draw_ring(*w);
    draw_names();
}
