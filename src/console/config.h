#pragma once
// config.cfg: read once at start-up, after the default cvars are registered
// and before the window and the console exist. Up to three kinds of block:
//   screen  { x 20 width 1024 height 768 fov 75 ... }  -> screen_settings
//   console { font_patch "f.ttf" font_size 14 ... }     -> console_state settings
//   cvars   { mouse_sensetivity 40 ... }                 -> registered cvars
// and lines that bind keys, kept for the key table (app/key_bindings.h):
//   bind up forward
// Every problem is appended to d_log.txt and parsing goes on; a missing file
// is created empty and every default stays, as they do when the file cannot
// be read whole (a folder, a device, larger than text_file_max_bytes).
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "console/tokenizer.h"

struct screen_settings_t;
struct console_state_t;

void config_read();

// The "bind KEY ACTION" lines of the last config_read, in file order.
struct config_binding {
    std::string key;
    std::string action;
};
const std::vector<config_binding>& config_bindings();

// Each reads one block at *pos (advancing it) and returns the number of
// recognised properties, or -1 when the block does not open with "{".
int parse_screen(const char** pos, screen_settings_t* settings);
int parse_console(const char** pos, console_state_t* console);
int parse_cvars(const char** pos);

// The block grammar shared with the save files: "{" then property names and
// their values up to "}". property(token, pos) is called with each name in
// the token buffer (names are cut to block_name_size - 1 characters); it
// reads the values (it may reuse the buffer, whose block_token_size bytes
// take a whole path) and returns false for a name the block does not know,
// which is then logged with unknown_format (one %s for the name).
constexpr size_t block_name_size = 64;
constexpr size_t block_token_size = path_token_size;
using block_property = std::function<bool(char* token, const char** pos)>;
int parse_block(const char** pos, const char* unknown_format, const block_property& property);
