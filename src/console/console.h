#pragma once
// The drop-down developer console: output lines above an editable input
// line, a history of submitted lines, and the frame-rate text.
//
// The settings fields are filled by the "console" block of config.cfg before
// console_init runs; console_init settles them into range, opens the font and
// allocates every line and history buffer once. Until console_init and after
// console_release every operation does nothing (prints are dropped).
// Text is drawn with FTGL from one TrueType file; a font that cannot be
// opened is reported once and the console then works without drawing text.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/log.h"

class FTFont;

struct console_font_deleter {
    void operator()(FTFont* font) const;
};
using console_font = std::unique_ptr<FTFont, console_font_deleter>;

struct console_state_t {
    std::string font_path;                 // empty: "Verdana.ttf"
    std::vector<unsigned char> font_face;  // the font file's bytes, shared by both fonts
    console_font bitmap_font;
    console_font pixmap_font;
    int32_t font_size = 0;
    uint8_t text_color[3] = {0, 0, 0};
    uint8_t pixmap = 0;  // not 0: lines and frame rate drawn with the pixmap font
    int32_t log_size = 0;
    int32_t history_index = 0;  // history entry the next Up or Down copies
    int32_t line_size = 0;      // bytes per line buffer, terminator included
    int32_t lines_count = 0;    // line buffers, input line included
    int32_t showing_lines = 0;  // lines drawn, input line included
    float spacing = 0.0f;       // line height as a multiple of the font's
    float show_cursor_period = 0.0f;  // seconds between blinks; 0: steady
    float cursor_timer = 0.0f;
    uint8_t cursor_visible = 0;
    int32_t line_height = 0;
    int32_t cursor_pos = 0;
    int32_t cursor_x = 0;
    int32_t base_y = 0;  // one line below the input line's base line
    std::vector<std::vector<char>> lines;    // 0: input line, 1: newest output line
    std::vector<std::vector<char>> history;  // 0: most recently submitted line
    uint8_t inited = 0;
    uint8_t shown = 0;
};

// Never destroyed at process end: fonts left open must not outlive the font
// library's own statics. console_release is the one way to free it all.
extern console_state_t& console_state;

void console_init();
void console_release();

// Ignored unless 1 <= n <= 72 (0.5 <= s <= 4.0) and different from the
// current setting; an accepted change is confirmed on the console.
void console_set_font_size(int n);
void console_set_spacing(float s);

void console_print(const char* text);  // one output line, cut to line_size - 1
void console_printf(const char* format, ...) ENGINE_PRINTF(1, 2);
void console_print_text(const char* text);  // one line per line feed / carriage return
void console_clear();                       // empties every line, the input line too
void console_add_history(const char* text);

// Edits the input line with a code from key_to_char; Return runs the line.
void console_key(int code);

// Maps an SDL key code and the Shift state to the character the console
// takes: printable characters, 8, 13, 32, 127 and the four arrows (273-276)
// pass; every other key gives 0.
int key_to_char(int key, bool shift);

bool console_is_shown();
void console_set_shown(bool shown);

// Both need the overlay projection (pixels, origin lower left) to be set.
void console_draw();  // the panel, when inited and shown
void fps_draw();      // the frame-rate text, when the cvar show_fps is not 0
