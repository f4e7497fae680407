/*
 * Makes the console's fonts and draws its panel, its cursor and the frame-rate text with them.
 * console_fonts_install hands the console the hooks; open_fonts then fills console_fonts.face from
 * the file, and make_fonts builds the bitmap and the pixmap font from those bytes. console_draw
 * and fps_draw pick one of the two by console_state.pixmap, while measuring uses the bitmap font.
 * Either font may be null, in which case its text is skipped and the rest is still drawn.
 */
#include "render/console_draw.h"

#include <FTGL/ftgl.h>
#include <GL/gl.h>

#include <cstdio>

#include "console/console.h"
#include "console/cvar.h"
#include "console/engine_state.h"
#include "console/log.h"
#include "console/read_file.h"
#include "render/renderer.h"

// Defined here because delete needs the complete FTFont, which the header only declares.
void console_font_deleter::operator()(FTFont* font) const { delete font; }

console_fonts_t& console_fonts = *new console_fonts_t;

namespace {

constexpr unsigned font_dpi = 96;

void report_font_problem(const char* what) {
    fprintf(stderr, "Console font \"%s\" %s; the console draws no text\n", console_font_file(), what);
    log_append("d_log.txt", "Console font \"%s\" %s; the console draws no text\n", console_font_file(), what);
}

// The font reads from face's bytes without a copy of its own, so they must stay unchanged in place
// while it lives. At 96 dpi a size of 12 points comes to 12 * 96 / 72 = 16 pixels. On failure the
// half-made font is freed and null returned.
template <typename Font>
console_font make_font() {
    console_font font(new Font(console_fonts.face.data(), console_fonts.face.size()));
    if (font->Error() || !font->FaceSize(console_state.font_size, font_dpi)) return nullptr;
    return font;
}

// Both fonts at font_size; without a usable face there are none.
void make_fonts() {
    console_fonts.bitmap.reset();
    console_fonts.pixmap.reset();
    if (console_fonts.face.empty()) return;
    console_fonts.bitmap = make_font<FTGLBitmapFont>();
    console_fonts.pixmap = make_font<FTGLPixmapFont>();
}

void open_fonts() {
    const file_read read = read_file(console_font_file(), console_fonts.face, font_file_max_bytes);
    // Run whatever the read gave, so that earlier fonts are dropped even when it failed. The
    // checks below go from the file to the font, so at most one problem is reported.
    make_fonts();
    if (read.missing())
        report_font_problem("can not be opened");
    else if (!read.ok())
        report_font_problem(file_read_problem(read).c_str());
    else if (!console_fonts.bitmap || !console_fonts.pixmap)
        report_font_problem("is no usable font");
}

// The fonts go before the bytes they read from.
void close_fonts() {
    console_fonts.pixmap.reset();
    console_fonts.bitmap.reset();
    console_fonts.face.clear();
    console_fonts.face.shrink_to_fit();
}

// Taken from the bitmap font even when the pixmap font draws, so the layout does not depend on
// that choice.
float line_height() { return console_fonts.bitmap ? console_fonts.bitmap->LineHeight() : 0.0f; }

float advance(const char* text, int length) {
    return console_fonts.bitmap ? console_fonts.bitmap->Advance(text, length) : 0.0f;
}

void set_text_color(float alpha) {
    glColor4f(console_state.text_color[0] / 255.0f, console_state.text_color[1] / 255.0f, console_state.text_color[2] / 255.0f, alpha);
}

FTFont* drawing_font() { return console_state.pixmap ? console_fonts.pixmap.get() : console_fonts.bitmap.get(); }

// The colour must be set before the raster position: it is latched there.
void draw_text(FTFont* font, int x, int y, const char* text) {
    if (!font) return;
    // Where this position falls outside the view, GL marks it invalid and the whole text is
    // dropped, not just the part outside.
    glRasterPos2i(x, y);
    font->Render(text);
}

// A band behind a line of text that stands out from the text colour: dark
// under light text, the console panel's light colour under dark text, so the
// line reads on any scene.
void draw_text_band(int x, int y, const char* text) {
    const uint8_t* c = console_state.text_color;
    // The weights add up to 1, so luma runs from 0 to 1: pure green gives 0.587 and a dark band,
    // pure red 0.299 and a light one.
    const float luma = (0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]) / 255.0f;
    if (luma >= 0.5f)
        glColor3f(0.0f, 0.0f, 0.0f);
    else
        glColor3f(1.0f, 0.9f, 0.7f);
    // Without a font the console's own line height stands in, and the band shrinks to its two
    // margins, 6 pixels wide.
    const float h = line_height() > 0.0f ? line_height() : static_cast<float>(console_state.line_height);
    const float margin = 3.0f;
    const float x0 = static_cast<float>(x) - margin;
    const float x1 = static_cast<float>(x) + advance(text, -1) + margin;
    // y is the text's baseline, so the band reaches below it for descenders: with y = 100 and h =
    // 20 it spans 94 to 120.
    const float y0 = static_cast<float>(y) - 0.3f * h;
    const float y1 = static_cast<float>(y) + h;
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

}  // namespace

void console_fonts_install() {
    console_font_hooks hooks;
    hooks.open = open_fonts;
    // A new size needs no file access: make_fonts builds again from the bytes kept in face.
    hooks.resize = make_fonts;
    hooks.close = close_fonts;
    hooks.line_height = line_height;
    hooks.advance = advance;
    console_set_font_hooks(hooks);
}

void console_font_draw(int x, int y, const char* text) {
    if (FTFont* font = console_fonts.bitmap.get()) {
        glRasterPos2i(x, y);
        font->Render(text);
    }
}

float console_font_width(const char* text) { return advance(text, -1); }

float console_font_line_height() { return line_height(); }

void console_draw() {
    if (!console_state.inited || !console_state.shown) return;
    const int width = screen_settings.width;
    const int height = screen_settings.height;

    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    const int b = console_state.base_y + console_state.line_height - 8;
    glColor4f(1.0f, 0.9f, 0.7f, 0.4f);
    glBegin(GL_POLYGON);
    glVertex2i(2, height);
    glVertex2i(width - 2, height);
    glVertex2i(width - 2, b);
    glVertex2i(2, b);
    glEnd();

    set_text_color(1.0f);
    glBegin(GL_LINES);
    glVertex2i(0, b);
    glVertex2i(width, b);
    glEnd();

    FTFont* font = drawing_font();
    for (int i = 0; i < console_state.showing_lines; i++) {
        set_text_color(1.0f);
        draw_text(font, 8, console_state.base_y + (i + 1) * console_state.line_height, console_shown_line(i));
    }

    // The blink advances only while the panel is drawn; a period of 0 freezes the cursor as it is.
    // With a period of 0.5 and frames of 0.2 it flips on the third frame, at 0.6. The timer
    // restarts from 0, so a long frame flips it once.
    if (console_state.show_cursor_period != 0.0f) {
        console_state.cursor_timer += frame_time;
        if (console_state.cursor_timer > console_state.show_cursor_period) {
            console_state.cursor_timer = 0.0f;
            console_state.cursor_visible = !console_state.cursor_visible;
        }
    }
    if (console_state.cursor_visible) {
        const float y0 = static_cast<float>(console_state.base_y + console_state.line_height);
        set_text_color(1.0f);
        glBegin(GL_LINES);
        glVertex2f(static_cast<float>(console_state.cursor_x), y0 - 0.1f * console_state.line_height);
        glVertex2f(static_cast<float>(console_state.cursor_x), y0 + 0.7f * console_state.line_height);
        glEnd();
    }

    glPopAttrib();
}

void fps_draw() {
    static cvar_cached show_fps{"show_fps"};
    if (!console_state.inited || show_fps.value() == 0.0f) return;
    char text[32];
    snprintf(text, sizeof(text), "fps: %.1f", screen_settings.fps);
    // A fixed start, so the text does not shift as the number changes width.
    const int x = screen_settings.width - 108;
    const int y = screen_settings.height - console_state.line_height;

    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_TEXTURE_2D);
    if (renderer_fps_band()) {
        glDisable(GL_LIGHTING);  // the band and the text in their own colours
        draw_text_band(x, y, text);
    }
    // Set after the band, which leaves its own colour current.
    set_text_color(1.0f);
    if (console_state.pixmap) {
        // Blending inside the one level of attributes pushed here (render/gl_state.h).
        GLint source = GL_ONE, destination = GL_ZERO;
        glGetIntegerv(GL_BLEND_SRC, &source);
        glGetIntegerv(GL_BLEND_DST, &destination);
        glEnable(GL_BLEND);
        // The text is weighted by the alpha already in the framebuffer, which reads as 1 where the
        // framebuffer stores none.
        glBlendFunc(GL_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        draw_text(console_fonts.pixmap.get(), x, y, text);
        // GL_ENABLE_BIT saves the blend switch but not the blend function, so that is put back by
        // hand.
        glBlendFunc(static_cast<GLenum>(source), static_cast<GLenum>(destination));
    } else {
        // Bitmap glyphs have pixels that are either on or off, so they need no blending.
        draw_text(console_fonts.bitmap.get(), x, y, text);
    }
    glPopAttrib();
}
