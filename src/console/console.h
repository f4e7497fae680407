#pragma once
// The drop-down developer console's text: output lines above an editable
// input line, a history of submitted lines, the cursor and the layout.
//
// The settings fields are filled by the "console" block of config.cfg before
// console_init runs; console_init settles them into range, has the font
// opened and allocates every line and history buffer once. Until
// console_init and after console_release every operation does nothing
// (prints are dropped).
//
// The console draws nothing itself: the drawing layer installs the font
// hooks (opening, measuring) before console_init and draws the panel from
// this record. Without hooks the console measures lines as a font of
// font_size points would take them and has no text widths.
#include <cstdint>
#include <string>
#include <vector>

#include "console/log.h"

struct console_state_t {
    std::string font_path;  // empty: "Verdana.ttf"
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
    // Scroll-back (with con_scrollback set): the newest console_scrollback_lines
    // output lines, a ring of line_size-byte slots, and how many lines the view
    // stands above the newest one (0: at the bottom, the plain view).
    std::vector<char> scrollback;
    int32_t scrollback_newest = 0;  // slot of the newest line
    int32_t scrollback_count = 0;
    int32_t scroll = 0;
    uint8_t inited = 0;
    uint8_t shown = 0;
};

// Never destroyed at process end, like the fonts its hooks keep open.
// console_release is the one way to free it all.
extern console_state_t& console_state;

// What the console needs of its font, installed by the drawing layer.
struct console_font_hooks {
    void (*open)() = nullptr;     // reads console_font_file() and makes the fonts at font_size
    void (*resize)() = nullptr;   // makes them again at a new font_size
    void (*close)() = nullptr;    // frees the fonts and the file's bytes
    float (*line_height)() = nullptr;                    // 0 without a usable font
    float (*advance)(const char* text, int length) = nullptr;  // pixels of the first length characters
};
void console_set_font_hooks(const console_font_hooks& hooks);
// The font file the console asks for: font_path, or "Verdana.ttf" when empty.
const char* console_font_file();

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

// Edits the input line with a code from key_to_char; Return runs the line,
// Tab (with con_complete set) completes the name at the cursor, Page Up and
// Page Down (with con_scrollback set) move the view a page through the
// scroll-back. A printed line brings the view back to the bottom.
void console_key(int code);

constexpr int32_t console_scrollback_lines = 1024;
constexpr int console_key_page_up = 280;
constexpr int console_key_page_down = 281;
// The text shown in row i of the panel (0: the input line, 1: the lowest
// output row): the line buffers at the bottom, the scroll-back above it.
const char* console_shown_line(int i);
// Empties the input line; the next Up shows the newest history entry again.
void console_clear_input();

// Maps an SDL key code and the Shift state to the character the console
// takes: printable characters, 8, 13, 32, 127 and the four arrows (273-276)
// pass, Tab (9) too with con_complete set, Page Up and Page Down (280, 281)
// with con_scrollback set; every other key gives 0.
int key_to_char(int key, bool shift);

bool console_is_shown();
void console_set_shown(bool shown);
