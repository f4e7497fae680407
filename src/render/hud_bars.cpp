/*
 * Draws the player's health and air bars and, on top of them, the death screen. hud_bars_draw asks
 * the game whether each is shown, takes the places from the two place functions and hands them to
 * draw_bar. Coordinates are window pixels from the lower left, so the overlay projection must be
 * on. The GL state changed on the way is put back by one attribute push and pop in hud_bars_draw.
 */
#include "render/hud_bars.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "console/engine_state.h"
#include "game/death.h"
#include "game/entity.h"
#include "game/health.h"
#include "game/save_state.h"
#include "render/frame.h"
#include "render/renderer.h"
#include "world/world.h"

namespace {

constexpr int margin = 12;
constexpr int bar_height = 14;
constexpr int border = 2;
constexpr int min_bar_width = 60;
constexpr float death_shade = 0.6f;  // of the picture darkened
constexpr int text_step = 24;        // between the death screen's lines
constexpr int rough_char_width = 8;  // centres a line without measuring it

void quad(int x0, int y0, int x1, int y1) {
    glBegin(GL_QUADS);
    glVertex2i(x0, y0);
    glVertex2i(x1, y0);
    glVertex2i(x1, y1);
    glVertex2i(x0, y1);
    glEnd();
}

// A dark frame, then the colour over the part `full` (0..1) of its inside.
void draw_bar(const hud_bar_place& p, float full, const float (&colour)[3]) {
    glColor3fv(hud_frame_colour);
    quad(p.x, p.y, p.x + p.width, p.y + p.height);
    const int inside = p.width - 2 * border;
    // Rounds to the nearest pixel: a bar 200 wide has 196 inside, and 0.33 of that is 64.68, so 65
    // are filled. The clamp keeps a value above its maximum from running past the frame.
    const int filled = static_cast<int>(inside * std::clamp(full, 0.0f, 1.0f) + 0.5f);
    if (filled <= 0) return;
    glColor3fv(colour);
    quad(p.x + border, p.y + border, p.x + border + filled, p.y + p.height - border);
}

void centred_text(int y, const char* text) {
    // At a width of 800, a line of 18 characters starts at 400 - 72 = 328.
    const int x = screen_settings.width / 2 - static_cast<int>(strlen(text)) * rough_char_width / 2;
    draw_text(std::max(0, x), y, text);
}

void draw_death_screen() {
    const int w = screen_settings.width, h = screen_settings.height;
    // Blending and its function are restored by glPopAttrib in hud_bars_draw, whose push includes
    // GL_COLOR_BUFFER_BIT.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.0f, 0.0f, 0.0f, death_shade);
    quad(0, 0, w, h);
    glDisable(GL_BLEND);
    glColor3f(0.95f, 0.85f, 0.8f);
    centred_text(h / 2 + text_step, "The player is dead");
    const bool can_load = !save_last_name().empty();
    centred_text(h / 2 - text_step, can_load ? "L: load the last save    R: restart the level"
                                             : "R: restart the level (no save to load)");
}

}  // namespace

// In a window of 800 x 600 the bar is 200 wide with its lower left corner at (12, 574); below a
// width of 240 it stays at 60.
hud_bar_place hud_health_bar_place(int w, int h) {
    const int width = std::max(min_bar_width, w / 4);
    return {margin, h - margin - bar_height, width, bar_height};
}

hud_bar_place hud_air_bar_place(int w, int h) {
    const int width = std::max(min_bar_width, w / 4);
    // Measured from the right edge, mirroring the health bar: at 800 wide, x is 588.
    return {w - margin - width, h - margin - bar_height, width, bar_height};
}

void hud_bars_draw() {
    const world* w = renderer.world;
    if (!w || !w->player) return;
    const entity& player = *w->player;
    const int width = screen_settings.width, height = screen_settings.height;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    if (health_bar_shown(player))
        draw_bar(hud_health_bar_place(width, height), player.vitals.health / player_health_max, hud_health_colour);
    if (air_bar_shown(player))
        draw_bar(hud_air_bar_place(width, height), player.vitals.air / player_air_max, hud_air_colour);
    // Drawn last so that its shade also darkens the bars.
    if (death_screen_shown(*w)) draw_death_screen();
    glPopAttrib();
}
