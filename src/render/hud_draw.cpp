/*
 * Draws white text over opaque black bands, centred on a given x, in overlay pixels. Both entry
 * points return before touching GL when the font has no line height; otherwise they turn lighting
 * and texturing off around the shared line drawer and restore the caller's state.
 */
#include "render/hud_draw.h"

#include <GL/gl.h>

#include <string>
#include <vector>

#include "console/engine_state.h"
#include "game/hud_notice.h"
#include "game/level_end.h"
#include "render/console_draw.h"

namespace {

constexpr float band_margin = 6.0f;

void centred_line(float x, float y, const char* text, float line) {
    // The band takes its width from the measured text and is drawn first, so that the letters land
    // on top of it.
    const float width = console_font_width(text);
    const float x0 = x - width / 2.0f;
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glBegin(GL_QUADS);
    glVertex2f(x0 - band_margin, y - 0.3f * line);
    glVertex2f(x0 + width + band_margin, y - 0.3f * line);
    glVertex2f(x0 + width + band_margin, y + line);
    glVertex2f(x0 - band_margin, y + line);
    glEnd();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    console_font_draw(static_cast<int>(x0), static_cast<int>(y), text);
}

}  // namespace

void hud_centred_line(float x, float y, const char* text) {
    const float line = console_font_line_height();
    if (line <= 0.0f) return;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    centred_line(x, y, text, line);
    glPopAttrib();
}

void hud_draw() {
    const float line = console_font_line_height();
    if (line <= 0.0f) return;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    const float centre_x = screen_settings.width / 2.0f;
    const char* notice = hud_notice_text();
    if (notice[0]) centred_line(centre_x, 3.0f * line, notice, line);
    const std::vector<std::string>& figures = level_end_figures();
    // Baselines start 0.75 of a line above the middle per figure and step down 1.5 lines: four
    // figures with 16-pixel lines stand at +48, +24, 0 and -24.
    float y = screen_settings.height / 2.0f + figures.size() * line * 0.75f;
    for (const std::string& text : figures) {
        centred_line(centre_x, y, text.c_str(), line);
        y -= 1.5f * line;
    }
    glPopAttrib();
}
