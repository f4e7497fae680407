#pragma once
// Diagnostics that do not belong on the console.
//
// log_append   appends formatted text to a file (opened and closed per call,
//              so the log survives a crash and grows across runs).
// fatal_error  an unrecoverable error (a bad level file, an index outside a
//              level list): one "System error: ..." line in d_log.txt and on
//              stderr, then the installed fatal handler, which never returns.
//              The engine's handler ends the process through engine_exit(1);
//              tests and fuzzers install one that throws instead.
// warning      a recoverable failure the user should see: one line on stderr
//              and one on the console.

#define ENGINE_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

void log_append(const char* path, const char* format, ...) ENGINE_PRINTF(2, 3);
[[noreturn]] void fatal_error(const char* format, ...) ENGINE_PRINTF(1, 2);
void warning(const char* format, ...) ENGINE_PRINTF(1, 2);

// Called with the formatted message; must not return (exit or throw).
using fatal_handler = void (*)(const char* message);

// Installs a handler and returns the previous one. With none installed a
// fatal error ends the process with status 1 right away.
fatal_handler set_fatal_handler(fatal_handler handler);
