#include "console/commands.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "app/camera.h"
#include "app/engine.h"
#include "console/console.h"
#include "console/cvar.h"
#include "console/read_file.h"
#include "console/save_state.h"
#include "console/tokenizer.h"
#include "render/renderer.h"
#include "world/world.h"
#include "world/world_build.h"

namespace {

// The rest of a command line and a token buffer as long as a console line,
// so any token of the line fits.
struct command_line {
    const char* pos;
    std::vector<char> token;

    // Reads the next token; "" at the end of the line.
    const char* next() {
        pos = next_token(pos, token.data(), token.size());
        return token.data();
    }
};

using command_fn = void (*)(command_line& line);

void dispatch(command_line& line, const char* word);

void command_help(command_line& line) {
    static const char* const help_lines[] = {
        "help - show help info",
        "map - load level \"file_name\"",
        "save, load - save and load game state in \"file_name\"",
        "exit - close program",
        "cls - clean console",
        "show_fps - switch show fps flag",
        "font_size - get and set font size",
        "spacing - read and write spacing",
        "showing_lines - read and write number of showing lines",
        "<cvar name> - read and vrite cvar values",
        "free_look - switch camera mode",
        "cam_distance - camera distance to actor",
        "r_wireframe, r_portals, r_frustums, r_room_boxes,",
        "r_boxes, r_normals, r_skip_room - render modes",
    };
    for (const char* text : help_lines) console_print(text);
    // "help" may be followed by another command on the same line.
    std::string word = line.next();
    dispatch(line, word.c_str());
}

// Replaces the world only when the file is recognised as a level.
void command_map(command_line& line) {
    std::string path = line.next();
    if (!path.empty()) load_level(path.c_str());
}

void command_goto(command_line& line) {
    cvar_set_value("free_look", 1.0f);
    vector3& pos = engine_camera.pos;
    pos.x = token_float(&line.pos);
    pos.y = token_float(&line.pos);
    pos.z = token_float(&line.pos);
}

void command_save(command_line& line) {
    std::string name = line.next();
    if (!name.empty()) save_state(name.c_str());
}

void command_load(command_line& line) {
    std::string name = line.next();
    if (!name.empty()) load_state(name.c_str());
}

void command_exit(command_line&) { engine_exit(0); }

void command_cls(command_line&) { console_clear(); }

void command_font_size(command_line& line) {
    const char* value = line.next();
    if (value[0])
        console_set_font_size(atoi(value));
    else
        console_printf("font size = %d", console_state.font_size);
}

void command_spacing(command_line& line) {
    const char* value = line.next();
    if (value[0])
        console_set_spacing(static_cast<float>(atof(value)));
    else
        console_printf("spacing = %f", console_state.spacing);
}

void command_showing_lines(command_line& line) {
    const char* value = line.next();
    if (!value[0]) {
        console_printf("showing_lines = %d", console_state.showing_lines);
        return;
    }
    int n = atoi(value);
    if (n < 2 || n > console_state.lines_count) {
        console_print("Invalid showing_lines values");
        return;
    }
    console_state.showing_lines = n;
    console_state.base_y = screen_settings.height - n * console_state.line_height;
}

void toggle_render_flag(uint32_t flag) { renderer.render_flags ^= flag; }

void command_r_wireframe(command_line&) {
    toggle_render_flag(render_wireframe);
    renderer.polygon_mode = (renderer.render_flags & render_wireframe) ? GL_LINE_LOOP : GL_POLYGON;
}
void command_r_room_boxes(command_line&) { toggle_render_flag(render_room_boxes); }
void command_r_boxes(command_line&) { toggle_render_flag(render_volumes); }
void command_r_portals(command_line&) { toggle_render_flag(render_portals); }
void command_r_frustums(command_line&) { toggle_render_flag(render_frustums); }
void command_r_normals(command_line&) { toggle_render_flag(render_normals); }
void command_r_axis(command_line&) { toggle_render_flag(render_axes); }
void command_r_skip_room(command_line&) { toggle_render_flag(render_skip_room); }

void command_room_info(command_line&) {
    room* r = engine_camera.current_room;
    if (!r) return;
    sector* s = room_find_sector(*r, engine_camera.pos);
    console_printf("ID = %d, x_sect = %d, y_sect = %d", static_cast<int>(r->index), r->sectors_x, r->sectors_y);
    if (!s) return;
    console_printf("sect(%d, %d), inpenitrable = %d, r_up = %d, r_down = %d", s->index_x, s->index_y,
                   (s->ceiling == sector_solid || s->floor == sector_solid) ? 1 : 0, s->above ? 1 : 0,
                   s->below ? 1 : 0);
    console_printf("f_poly = %d, c_poly = %d, w_poly = %d", s->floor_polygon_count, s->ceiling_polygon_count,
                   s->wall_polygon_count);
    if (!s->room) return;
    for (size_t i = 0; i < s->room->static_meshes.size(); ++i)
        console_printf("static[%d].ID = %d", static_cast<int>(i),
                       static_cast<int>(s->room->static_meshes[i].object_id));
}

void command_xxx(command_line&) {
    std::vector<char> text;
    if (!read_file("ascII.txt", text)) {
        console_print("Not avaliable =(");
        return;
    }
    text.push_back(0);
    console_clear();
    console_print_text(text.data());
}

// The command words, matched exactly and in this order before cvar names.
// A new command is one function above and one entry here.
struct command_entry {
    const char* name;
    command_fn run;
};

const command_entry commands[] = {
    {"help", command_help},
    {"map", command_map},
    {"goto", command_goto},
    {"save", command_save},
    {"load", command_load},
    {"exit", command_exit},
    {"cls", command_cls},
    {"font_size", command_font_size},
    {"spacing", command_spacing},
    {"showing_lines", command_showing_lines},
    {"r_wireframe", command_r_wireframe},
    {"r_room_boxes", command_r_room_boxes},
    {"r_boxes", command_r_boxes},
    {"r_portals", command_r_portals},
    {"r_frustums", command_r_frustums},
    {"r_normals", command_r_normals},
    {"r_axis", command_r_axis},
    {"r_skip_room", command_r_skip_room},
    {"room_info", command_room_info},
    {"xxx", command_xxx},
};

void show_or_set_cvar(command_line& line, cvar* record) {
    const char* value = line.next();
    if (value[0]) cvar_set_string(record->name, value);
    console_printf("%s = \"%s\"", record->name, record->text);
}

void dispatch(command_line& line, const char* word) {
    for (const command_entry& command : commands) {
        if (strcmp(word, command.name) == 0) {
            command.run(line);
            return;
        }
    }
    if (cvar* record = cvar_find(word)) {
        show_or_set_cvar(line, record);
        return;
    }
    if (word[0]) console_printf("Command \"%s\" not found", word);
}

}  // namespace

void console_command(const char* line) {
    if (!line || !console_state.inited) return;
    command_line rest{line, std::vector<char>(console_state.line_size, 0)};
    std::string word = rest.next();
    dispatch(rest, word.c_str());
}
