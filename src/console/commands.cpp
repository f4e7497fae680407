/*
 * Turns a submitted line into a call: console_command takes the first token, and dispatch looks it
 * up among the registered commands and then among the cvars. The handler reads its arguments from
 * the same command_args, so each token is consumed once and whatever a handler leaves unread is
 * ignored. The registry behind this also feeds the help listing and the name queries, which hand
 * out pointers into it that last only until it changes.
 */
#include "console/commands.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/cvar.h"
#include "console/engine_state.h"
#include "console/read_file.h"
#include "console/tokenizer.h"

namespace {

struct command_entry {
    std::string name;  // empty for a help line alone
    command_handler run;
    // Kept as a pointer, unlike the name, so the text must outlive the entry; string literals do.
    const char* help;
    int help_order;
};

// Built on first use, so registering works whatever the order of static initialisation. Adding an
// entry may move the others; dispatch returns straight after running a handler and so never walks
// on through a changed registry.
std::vector<command_entry>& registry() {
    static std::vector<command_entry> entries;
    return entries;
}

void dispatch(command_args& args, const char* word);

void command_help(command_args& args) {
    for (const char* text : command_help_lines()) console_print(text);
    // "help" may be followed by another command on the same line.
    std::string word = args.next();
    // The word is a copy because the next read overwrites the token buffer. "help cls" prints the
    // listing and then clears the console.
    dispatch(args, word.c_str());
}

void command_cls(command_args&) { console_clear(); }

void command_font_size(command_args& args) {
    const char* value = args.next();
    // The end of the line reads as an empty string, not null, so the first character tells a query
    // from a new value.
    if (value[0])
        console_set_font_size(atoi(value));
    else
        console_printf("font size = %d", console_state.font_size);
}

void command_spacing(command_args& args) {
    const char* value = args.next();
    if (value[0])
        console_set_spacing(static_cast<float>(atof(value)));
    else
        console_printf("spacing = %f", console_state.spacing);
}

void command_showing_lines(command_args& args) {
    const char* value = args.next();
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
    // Has to follow each change of showing_lines: with a height of 600 and 10 lines of 20, the
    // base is 600 - 200 = 400.
    console_state.base_y = screen_settings.height - n * console_state.line_height;
}

void command_xxx(command_args&) {
    std::vector<char> text;
    const file_read read = read_file("ascII.txt", text, text_file_max_bytes);
    if (read.missing()) {
        console_print("Not avaliable =(");
        return;
    }
    if (!read.ok()) {
        console_printf("Not avaliable =( (ascII.txt %s)", file_read_problem(read).c_str());
        return;
    }
    // console_print_text gets no length, so the bytes need a terminating zero. The console is
    // cleared only now, so a failed read leaves its text in place.
    text.push_back(0);
    console_clear();
    console_print_text(text.data());
}

void show_or_set_cvar(command_args& args, cvar* record) {
    const char* value = args.next();
    if (value[0]) cvar_set_string(record->name, value);
    // Printed from the record after the set, so the reply shows the text the cvar really holds.
    console_printf("%s = \"%s\"", record->name, record->text);
}

// Commands are tried first, so a cvar with the name of a command cannot be reached here. Entries
// without a handler are help lines and are passed over.
void dispatch(command_args& args, const char* word) {
    for (const command_entry& command : registry()) {
        if (command.run && command.name == word) {
            command.run(args);
            return;
        }
    }
    if (cvar* record = cvar_find(word)) {
        show_or_set_cvar(args, record);
        return;
    }
    if (word[0]) console_printf("Command \"%s\" not found", word);
}

}  // namespace

// The whole text must be used up: "12" passes, "12a" stops at the "a" and fails. errno is cleared
// first because strtol sets it on overflow but does not reset it on success. A refused text that
// is not empty still overwrites out.
bool command_parse_int(const char* text, long& out) {
    if (!text || !text[0]) return false;
    char* end = nullptr;
    errno = 0;
    out = strtol(text, &end, 10);
    return *end == 0 && errno == 0;
}

bool command_parse_float(const char* text, float& out) {
    if (!text || !text[0]) return false;
    char* end = nullptr;
    out = strtof(text, &end);
    // Overflow gives infinity, so this check refuses it along with a typed "inf" or "nan".
    return *end == 0 && std::isfinite(out);
}

// The result points into token and is valid until the next call; copy it to keep it longer.
const char* command_args::next() {
    pos = next_token(pos, token.data(), token.size());
    return token.data();
}

void command_register(const char* name, command_handler run, const char* help, int help_order) {
    if (!name || !name[0] || !run) return;
    for (command_entry& e : registry()) {
        if (e.name == name) {
            // Replaced in place, so the command keeps its position among entries with the same
            // order number. An empty name is refused above because it marks a help line.
            e = command_entry{name, run, help, help_order};
            return;
        }
    }
    registry().push_back(command_entry{name, run, help, help_order});
}

void command_register_help(const char* help, int help_order) {
    if (!help) return;
    // Compared by text, so registering the same line again adds nothing and the first order number
    // stands.
    for (const command_entry& e : registry())
        if (e.name.empty() && e.help && strcmp(e.help, help) == 0) return;
    registry().push_back(command_entry{"", nullptr, help, help_order});
}

void commands_clear() {
    registry().clear();
    registry().shrink_to_fit();
}

namespace {

// The cast matters: isalnum is undefined for negative values, which a plain char can hold.
bool is_name_char(char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Whether the name stands in the text as a word of its own.
bool names_word(const char* text, const std::string& name) {
    // "map" is found in "map - load level" but not in "bitmap", where a letter comes before it. A
    // rejected match moves the search on by one character, so a later whole word still counts.
    for (const char* at = strstr(text, name.c_str()); at; at = strstr(at + 1, name.c_str())) {
        const bool starts = at == text || !is_name_char(at[-1]);
        if (starts && !is_name_char(at[name.size()])) return true;
    }
    return false;
}

}  // namespace

std::vector<const char*> command_help_lines() {
    const bool all = cvar_get_value("con_help_all") != 0.0f;
    std::vector<const command_entry*> listed;
    for (const command_entry& e : registry())
        if (e.help && (all || e.help_order < help_order_later)) listed.push_back(&e);
    // A stable sort keeps registration order between equal numbers.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const command_entry* a, const command_entry* b) { return a->help_order < b->help_order; });
    std::vector<const char*> lines;
    for (const command_entry* e : listed) lines.push_back(e->help);
    if (!all) return lines;
    // Fixed before any names are added, so a command is looked for only in the help lines and not
    // among names appended earlier.
    const size_t described = lines.size();
    for (const command_entry& e : registry()) {
        if (!e.run || e.help) continue;
        bool named = false;
        for (size_t i = 0; i < described && !named; i++) named = names_word(lines[i], e.name);
        if (!named) lines.push_back(e.name.c_str());
    }
    return lines;
}

bool command_is_registered(const char* name) {
    for (const command_entry& e : registry())
        if (e.run && e.name == name) return true;
    return false;
}

std::vector<const char*> command_names() {
    std::vector<const char*> names;
    for (const command_entry& e : registry())
        if (e.run) names.push_back(e.name.c_str());
    return names;
}

// Order numbers of the classic listing, the other subsystems' between these:
// help 10, map 20, save 30, exit 40, cls 50, show_fps 60, font_size 70,
// spacing 80, showing_lines 90, cvars 100, camera 110-120, render views 130-140.
void console_register_commands() {
    command_register("help", command_help, "help - show help info", 10);
    command_register("cls", command_cls, "cls - clean console", 50);
    command_register("font_size", command_font_size, "font_size - get and set font size", 70);
    command_register("spacing", command_spacing, "spacing - read and write spacing", 80);
    command_register("showing_lines", command_showing_lines, "showing_lines - read and write number of showing lines",
                     90);
    command_register_help("<cvar name> - read and vrite cvar values", 100);
    // The listing test is a strict less-than, so this order number keeps xxx out of help until
    // con_help_all is set.
    command_register("xxx", command_xxx, "xxx - show ascII.txt", help_order_later);
}

void console_command(const char* line) {
    if (!line || !console_state.inited) return;
    // As long as the line itself: a path given to map, save or load is
    // never cut, whatever the console's line size.
    const size_t size = std::max(static_cast<size_t>(console_state.line_size), strlen(line) + 1);
    // The position points into line itself, so the caller's text must stay unchanged until the
    // command returns.
    command_args rest{line, std::vector<char>(size, 0)};
    std::string word = rest.next();
    dispatch(rest, word.c_str());
}
