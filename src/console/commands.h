#pragma once
// The console command line: the first word names a command or a cvar.
// A cvar name alone shows the cvar, followed by a value it sets and shows it;
// any other word is answered with "Command ... not found". Replies go to the
// console, each cut to one line.
//
// Commands live in a registry that each subsystem fills with its own at its
// init, as the one way for the console to reach code above it. "help" lists
// the help lines of every entry by their order number (then by
// registration); an entry may carry a help line only, for cvars worth
// naming there. The classic listing has order numbers below
// help_order_later; with the cvar con_help_all set, help also lists the
// lines from help_order_later on and then, by name, every command that no
// listed line names.
#include <vector>

// The rest of a command line after the command word.
struct command_args {
    const char* pos;          // the tokenizer's position: nullptr at the end
    std::vector<char> token;  // as long as the line, so any token fits whole

    // Reads the next token; "" at the end of the line.
    const char* next();
};

constexpr int help_order_later = 1000;

using command_handler = void (*)(command_args& args);

// The whole text as a decimal integer in long's range, or as a finite
// number; false for anything else (an empty text too).
bool command_parse_int(const char* text, long& out);
bool command_parse_float(const char* text, float& out);

// Adds a command, or replaces the one of that name. help may be nullptr.
void command_register(const char* name, command_handler run, const char* help = nullptr,
                      int help_order = 0);
// A help line that belongs to no command.
void command_register_help(const char* help, int help_order);
// Empties the registry.
void commands_clear();

// The console's own: help, cls, font_size, spacing, showing_lines, xxx and
// the help line of the cvar form.
void console_register_commands();

// The help lines in listing order, as help prints them.
std::vector<const char*> command_help_lines();
// Whether a command of that name is registered.
bool command_is_registered(const char* name);
// The names of every registered command, in registration order.
std::vector<const char*> command_names();

// Runs one submitted line (console_key calls it on Return).
void console_command(const char* line);
