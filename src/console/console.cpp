/*
 * Holds the console's text and edits its input line. Keys arrive in console_key, which changes
 * line buffer 0 or, on Return, hands a copy to console_command; replies come back through
 * console_print, which puts them in buffer 1, the scroll-back ring and, if asked, standard output.
 * The text operations test con.inited, which console_init sets once the buffers and layout exist
 * and which the font and spacing setters clear while they work. Font hooks have to be installed
 * before console_init, which opens the font through them.
 */
#include "console/console.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "console/commands.h"
#include "console/completion.h"
#include "console/cvar.h"
#include "console/engine_state.h"

console_state_t& console_state = *new console_state_t;

namespace {

console_state_t& con = console_state;

constexpr int cursor_left = 9;  // pixel x of the cursor at the start of the line
constexpr float font_dpi = 96.0f;
// The upper limit for line_size in console_init; console_printf sizes its stack buffer from it, so
// the two have to change together.
constexpr int max_line_size = 256;

console_font_hooks font_hooks;

cvar_cached echo_cvar{"con_echo"};
cvar_cached scrollback_cvar{"con_scrollback"};

// With con_echo on, a line also goes to standard output at once, so that
// scripts reading the engine's output see it while it runs.
void echo(const char* line) {
    if (echo_cvar.value() == 0.0f) return;
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

float font_line_height() {
    const float height = font_hooks.line_height ? font_hooks.line_height() : 0.0f;
    if (height > 0.0f) return height;
    // Points to pixels: size 12 gives 12 * 96 / 72 = 16.
    return con.font_size * font_dpi / 72.0f;  // what a font of that size would take
}

void compute_layout() {
    con.line_height = static_cast<int32_t>(font_line_height() * con.spacing);
    con.cursor_x = cursor_left;
    // With 16-pixel lines, 10 of them shown and a screen 768 high this is 768 - 160 = 608. A panel
    // taller than the screen would go negative and is held at 8.
    con.base_y = std::max(screen_settings.height - con.line_height * con.showing_lines, 8);
}

char* input_line() { return con.lines[0].data(); }
int input_length() { return static_cast<int>(strlen(input_line())); }

void place_cursor() {
    float width = font_hooks.advance ? font_hooks.advance(input_line(), con.cursor_pos) : 0.0f;
    con.cursor_x = cursor_left + static_cast<int>(width);
}

void copy_cut(std::vector<char>& buffer, const char* text) {
    snprintf(buffer.data(), buffer.size(), "%s", text);
}

char* scrollback_slot(int32_t slot) { return con.scrollback.data() + static_cast<size_t>(slot) * con.line_size; }

void scrollback_push(const char* line) {
    // Advanced before the write, so the index names the newest line, and slot 1023 is followed by
    // slot 0, overwriting the oldest text once the ring is full.
    con.scrollback_newest = (con.scrollback_newest + 1) % console_scrollback_lines;
    snprintf(scrollback_slot(con.scrollback_newest), con.line_size, "%s", line);
    con.scrollback_count = std::min(con.scrollback_count + 1, console_scrollback_lines);
    con.scroll = 0;
}

// A page is the output rows the panel shows; the top page ends with the
// oldest line kept in the topmost row.
void scroll_pages(int pages) {
    // One row belongs to the input line. With 10 lines shown a page is 9 rows; 30 kept lines give
    // a top of 21, so a page up from 18 stops at 21 instead of 27.
    const int32_t rows = con.showing_lines - 1;
    if (rows < 1) return;
    const int32_t top = std::max(con.scrollback_count - rows, 0);
    con.scroll = std::clamp(con.scroll + pages * rows, 0, top);
}

void complete_at_cursor() {
    const completion done = complete_word(input_line(), con.cursor_pos);
    copy_cut(con.lines[0], done.line.c_str());
    // The completed line may have been cut to the buffer, so the cursor is held to what was really
    // stored.
    con.cursor_pos = std::min(done.cursor, input_length());
    if (done.matches.size() > 1) print_matches(done.matches);
}

}  // namespace

void console_set_font_hooks(const console_font_hooks& hooks) { font_hooks = hooks; }

const char* console_font_file() { return con.font_path.empty() ? "Verdana.ttf" : con.font_path.c_str(); }

// Order matters here: the settings are brought into range first because the buffers are sized from
// them, and the font is opened before compute_layout asks for its line height. Fields left at 0
// come out as the smallest allowed value, except font_size, which becomes 12.
void console_init() {
    con.inited = 0;
    con.cursor_pos = 0;
    con.history_index = 0;

    if (con.font_size == 0) con.font_size = 12;
    con.log_size = std::clamp(con.log_size, 8, 128);
    con.lines_count = std::clamp(con.lines_count, 8, 256);
    con.line_size = std::clamp(con.line_size, 32, max_line_size);
    // Written so that a "nan" from the file lands in range too.
    if (!(con.spacing >= 0.5f)) con.spacing = 0.5f;
    if (con.spacing > 4.0f) con.spacing = 4.0f;
    if (con.showing_lines <= 0) con.showing_lines = 1;
    // At the bottom of the view each row is read from a line buffer, so no more rows may be shown
    // than there are buffers.
    if (con.showing_lines > con.lines_count) con.showing_lines = con.lines_count;
    // 1 ... 72 is what the font-size command accepts; a configured size outside it
    // would only make absurd glyphs.
    if (con.font_size < 1 || con.font_size > 72) con.font_size = 12;

    if (font_hooks.open) font_hooks.open();

    con.lines.assign(con.lines_count, std::vector<char>(con.line_size, 0));
    con.history.assign(con.log_size, std::vector<char>(con.line_size, 0));
    con.scrollback.assign(static_cast<size_t>(console_scrollback_lines) * con.line_size, 0);
    con.scrollback_newest = 0;
    con.scrollback_count = 0;
    con.scroll = 0;

    compute_layout();
    con.show_cursor_period = std::fabs(con.show_cursor_period);
    con.inited = 1;
    console_register_commands();
}

void console_release() {
    if (!con.inited) return;
    if (font_hooks.close) font_hooks.close();
    con.font_path.clear();
    con.lines.clear();
    con.lines.shrink_to_fit();
    con.history.clear();
    con.history.shrink_to_fit();
    con.scrollback.clear();
    con.scrollback.shrink_to_fit();
    con.scrollback_count = 0;
    con.scroll = 0;
    con.inited = 0;
}

void console_set_font_size(int n) {
    if (!con.inited || n == con.font_size || n < 1 || n > 72) return;
    // Prints are dropped while the font and layout are changing. The flag has to be set again
    // before the confirmation below, or that line would be lost too.
    con.inited = 0;
    con.font_size = n;
    if (font_hooks.resize) font_hooks.resize();
    compute_layout();
    con.inited = 1;
    console_printf("New font size = %d", n);
}

void console_set_spacing(float s) {
    // The range test is negated as a whole so that a NaN, which fails both comparisons, is
    // refused.
    if (!con.inited || s == con.spacing || !(s >= 0.5f && s <= 4.0f)) return;
    con.inited = 0;
    con.spacing = s;
    compute_layout();
    con.inited = 1;
    console_printf("New line interval = %f", s);
}

void console_print(const char* text) {
    if (!con.inited || !text) return;
    // The oldest buffer is reused for the new line: nothing is allocated.
    std::rotate(con.lines.begin() + 1, con.lines.end() - 1, con.lines.end());
    // The rotation starts at buffer 1, so the input line stays put while output moves. The ring
    // and the echo then take the text from here, already cut.
    copy_cut(con.lines[1], text);
    scrollback_push(con.lines[1].data());
    echo(con.lines[1].data());
}

void console_printf(const char* format, ...) {
    if (!con.inited) return;
    char buffer[max_line_size + 32];
    va_list args;
    va_start(args, format);
    // The bound stays within the buffer because console_init limits line_size to max_line_size;
    // console_print makes the final cut.
    vsnprintf(buffer, con.line_size + 32, format, args);
    va_end(args);
    console_print(buffer);
}

// Characters beyond line_size - 1 are dropped up to the next break. The remainder is printed even
// when empty: "a\n" gives "a" and an empty line, and "a\r\nb" has an empty line between its two
// parts.
void console_print_text(const char* text) {
    if (!con.inited || !text) return;
    std::vector<char> piece(con.line_size, 0);
    size_t length = 0;
    for (const char* c = text; *c; c++) {
        if (*c == '\n' || *c == '\r') {
            piece[length] = 0;
            console_print(piece.data());
            length = 0;
        } else if (length + 1 < piece.size()) {
            piece[length++] = *c;
        }
    }
    piece[length] = 0;
    console_print(piece.data());
}

void console_clear() {
    if (!con.inited) return;
    for (auto& line : con.lines) line[0] = 0;
    con.scrollback_count = 0;
    con.scroll = 0;
}

const char* console_shown_line(int i) {
    if (!con.inited || i < 0 || i >= con.lines_count) return "";
    if (i == 0 || con.scroll == 0) return con.lines[i].data();
    const int32_t back = i - 1 + con.scroll;  // 0: the newest line
    if (back >= con.scrollback_count) return "";
    // Adding the ring size keeps the index from going negative: with the newest line in slot 3,
    // nine lines back is 3 - 9 + 1024 = 1018.
    return scrollback_slot((con.scrollback_newest - back + console_scrollback_lines) % console_scrollback_lines);
}

void console_add_history(const char* text) {
    if (!con.inited || !text || !text[0]) return;
    // The oldest entry's buffer moves to the front and is overwritten. Repeated lines are stored
    // again, and empty ones were turned away above.
    if (con.log_size > 1) std::rotate(con.history.begin(), con.history.end() - 1, con.history.end());
    copy_cut(con.history[0], text);
    con.history_index = 0;
}

void console_key(int code) {
    if (code == 0 || !con.inited) return;

    if (code == 13) {
        console_add_history(input_line());
        // The command may print (moving output lines) or clear: run a copy.
        std::string line = input_line();
        console_command(line.c_str());
        input_line()[0] = 0;
        con.cursor_pos = 0;
        con.cursor_x = cursor_left;
        return;
    }

    con.cursor_timer = 0.0f;
    con.cursor_visible = 1;
    char* line = input_line();
    int length = input_length();
    switch (code) {
        case 276:  // Left
            if (con.cursor_pos <= 0) return;
            con.cursor_pos--;
            break;
        case 275:  // Right
            if (con.cursor_pos >= length) return;
            con.cursor_pos++;
            break;
        case 273:  // Up
        case 274:  // Down
            // Replaces whatever was being typed. Entries not yet used are empty and clear the
            // line. For Down, adding log_size - 1 steps back without going below zero: with 8
            // entries, 0 wraps to 7.
            copy_cut(con.lines[0], con.history[con.history_index].data());
            if (code == 273)
                con.history_index = (con.history_index + 1) % con.log_size;
            else
                con.history_index = (con.history_index + con.log_size - 1) % con.log_size;
            con.cursor_pos = input_length();
            break;
        case 9:  // Tab
            if (cvar_get_value("con_complete") != 0.0f) complete_at_cursor();
            break;
        case console_key_page_up:
        case console_key_page_down:
            if (scrollback_cvar.value() != 0.0f) scroll_pages(code == console_key_page_up ? 1 : -1);
            break;
        case 8:  // Backspace
            if (con.cursor_pos > 0) {
                // The extra byte carries the terminator along: in "abc" with the cursor at 2, two
                // bytes move down to index 1 and leave "ac".
                memmove(line + con.cursor_pos - 1, line + con.cursor_pos, length - con.cursor_pos + 1);
                con.cursor_pos--;
            }
            break;
        case 127:  // Delete
            if (con.cursor_pos < length) memmove(line + con.cursor_pos, line + con.cursor_pos + 1, length - con.cursor_pos);
            break;
        default:
            // Leaves room for the terminator: a 32-byte line takes 31 characters, and further ones
            // are ignored.
            if (code >= 32 && code < 256 && length < con.line_size - 1) {
                memmove(line + con.cursor_pos + 1, line + con.cursor_pos, length - con.cursor_pos + 1);
                line[con.cursor_pos] = static_cast<char>(code);
                con.cursor_pos++;
            }
            break;
    }
    place_cursor();
}

int key_to_char(int key, bool shift) {
    if (key >= 'a' && key <= 'z') return shift ? key - 'a' + 'A' : key;
    // The string is indexed by the digit, so it starts with the sign for 0: Shift with 1 gives
    // "!".
    if (key >= '0' && key <= '9') return shift ? ")!@#$%^&*("[key - '0'] : key;
    switch (key) {
        case '\'': return shift ? '"' : key;
        case ',': return shift ? '<' : key;
        case '-': return shift ? '_' : key;
        case '.': return shift ? '>' : key;
        case '/': return shift ? '?' : key;
        case '=': return shift ? '+' : key;
        case '\\': return shift ? '|' : key;
        case 9: return cvar_get_value("con_complete") != 0.0f ? key : 0;  // Tab
        case console_key_page_up:
        case console_key_page_down:
            return scrollback_cvar.value() != 0.0f ? key : 0;
        case 8:
        case 13:
        case 32:
        case 127:
        case 273:
        case 274:
        case 275:
        case 276:
            return key;
        default:
            return 0;
    }
}

void console_clear_input() {
    if (!con.inited) return;
    input_line()[0] = 0;
    con.cursor_pos = 0;
    con.cursor_x = cursor_left;
    con.history_index = 0;
}

bool console_is_shown() { return con.shown != 0; }
// Works without console_init, since the flag may already be set by the configuration before the
// buffers exist.
void console_set_shown(bool shown) { con.shown = shown ? 1 : 0; }
