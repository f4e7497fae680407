/*
 * Reads config.cfg into the start-up settings. config_read loads the whole text, walks it word by
 * word and passes each known block to its parser; the three parsers share parse_block for the
 * grammar and supply a function that stores the values. The text position is passed by address, so
 * whoever reads a word moves it on for the rest. Values are stored as they are met, so a later
 * accepted value replaces an earlier one.
 */
#include "console/config.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "console/engine_state.h"
#include "console/console.h"
#include "console/cvar.h"
#include "console/log.h"
#include "console/read_file.h"
#include "console/tokenizer.h"

namespace {

bool is(const char* token, const char* word) { return strcmp(token, word) == 0; }

// The cast keeps the low eight bits, so 255 is the largest value that arrives unchanged: 256
// becomes 0 and 300 becomes 44.
uint8_t token_byte(const char** pos) { return static_cast<uint8_t>(token_int(pos)); }

}  // namespace

int parse_block(const char** pos, const char* unknown_format, const block_property& property) {
    // Sized for a value although names are read with the shorter limit, because property may read
    // a whole path into this same buffer.
    char token[block_token_size];
    *pos = next_token(*pos, token, block_name_size);
    // The word found in place of the brace is already consumed: after "screen x 20" config_read
    // goes on at "20" and logs that as unknown.
    if (!is(token, "{")) {
        log_problem("Parse error: Expected '{'\n");
        return -1;
    }
    int count = 0;
    while (*pos) {
        *pos = next_token(*pos, token, block_name_size);
        if (!*pos) break;  // end of text: a missing "}" is not reported
        // Braces go through property too, so the test below keeps them out of the log. A refused
        // name leaves its value unread, and the value comes round as the next name: "colour 5" in
        // a screen block logs "colour", then "5".
        if (property(token, pos))
            count++;
        else if (!is(token, "{") && !is(token, "}"))
            log_problem(unknown_format, token);
        if (is(token, "}")) break;
    }
    return count;
}

int parse_screen(const char** pos, screen_settings_t* settings) {
    return parse_block(pos, "\tScript error: Screen have no property: %s\n", [&](char* name, const char** p) {
        if (is(name, "x"))
            settings->x = token_int(p);
        else if (is(name, "y"))
            settings->y = token_int(p);
        else if (is(name, "width"))
            settings->width = token_int(p);
        else if (is(name, "height"))
            settings->height = token_int(p);
        else if (is(name, "bpp"))
            settings->bpp = token_byte(p);
        else if (is(name, "fullscreen"))
            settings->fullscreen = token_byte(p);
        else if (is(name, "fov"))
            settings->fov = token_float(p);
        else
            return false;
        return true;
    });
}

int parse_console(const char** pos, console_state_t* console) {
    return parse_block(pos, "\tScript error: Console have no property: %s\n", [&](char* name, const char** p) {
        if (is(name, "font_patch")) {
            // Read into the block's buffer: a path "}" also ends the block.
            *p = next_token(*p, name, block_token_size);
            if (name[0]) console->font_path = name;
        } else if (is(name, "pixmap")) {
            console->pixmap = token_byte(p);
        } else if (is(name, "cl_R")) {
            console->text_color[0] = token_byte(p);
        } else if (is(name, "cl_G")) {
            console->text_color[1] = token_byte(p);
        } else if (is(name, "cl_B")) {
            console->text_color[2] = token_byte(p);
        } else if (is(name, "font_size")) {
            console->font_size = token_int(p);
        } else if (is(name, "spacing")) {
            console->spacing = token_float(p);
        } else if (is(name, "line_size")) {
            console->line_size = token_int(p);
        } else if (is(name, "showing_lines")) {
            console->showing_lines = token_int(p);
        } else if (is(name, "lines_count")) {
            console->lines_count = token_int(p);
        } else if (is(name, "log_size")) {
            console->log_size = token_int(p);
        } else if (is(name, "show")) {
            console->shown = token_byte(p);
        } else if (is(name, "show_cursor_period")) {
            console->show_cursor_period = token_float(p);
        } else {
            return false;
        }
        return true;
    });
}

int parse_cvars(const char** pos) {
    return parse_block(pos, "\tScript error: CVAR \"%s\" not  found\n", [&](char* name, const char** p) {
        // Looked up before the value is read, since the value overwrites the name in the shared
        // buffer; from then on the name comes from the record.
        cvar* record = cvar_find(name);
        if (!record) return false;
        // Read into the block's buffer: a value "}" is stored and ends the block.
        bool cut = false;
        *p = next_token(*p, name, block_token_size, &cut);
        // A cut value is reported and not applied, so a shortened path or number does not take
        // effect. An empty value changes nothing and is not reported. Both still count as
        // recognised.
        if (cut)
            log_problem("\tScript error: CVAR \"%s\" value longer than %zu characters; it stays \"%s\"\n",
                        record->name, block_token_size - 1, record->text);
        else if (name[0])
            cvar_set_string(record->name, name);
        return true;
    });
}

namespace {
std::vector<config_binding> bindings;
}  // namespace

const std::vector<config_binding>& config_bindings() { return bindings; }

void config_read() {
    // Emptied before the file is read, so a failed read leaves no bindings from an earlier call.
    bindings.clear();
    std::vector<char> text;
    const file_read read = read_file("config.cfg", text, text_file_max_bytes);
    if (!read.ok()) {
        // Only a missing file is created, and never through a dangling link;
        // one that exists but cannot be read keeps its contents.
        if (read.missing()) {
            const int fd = open("config.cfg", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0) close(fd);
        } else {
            log_append("d_log.txt", "config.cfg %s; the defaults stay\n", file_read_problem(read).c_str());
        }
        return;
    }
    text.push_back(0);

    log_problems problems("config.cfg");
    const char* pos = text.data();
    char token[block_name_size];
    // The position turns null once no word is left. The last branch below tests it as well, so the
    // end of the text is not logged as an unknown property.
    while (pos) {
        pos = next_token(pos, token);
        if (is(token, "screen"))
            parse_screen(&pos, &screen_settings);
        else if (is(token, "console"))
            parse_console(&pos, &console_state);
        else if (is(token, "cvars"))
            parse_cvars(&pos);
        else if (is(token, "bind")) {
            config_binding b;
            pos = next_token(pos, token);
            b.key = token;
            pos = next_token(pos, token);
            b.action = token;
            // Text that ends after the key leaves the action empty; such a pair is dropped.
            // Repeated keys are all kept, in file order.
            if (b.key.empty() || b.action.empty())
                log_problem("\tScript error: bind needs a key and an action\n");
            else
                bindings.push_back(b);
        } else if (pos)
            log_problem("\tScript error: config have no property: %s\n", token);
    }
}
