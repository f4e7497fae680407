#pragma once
// Diagnostics that do not belong on the console.
//
// log_append   appends formatted text to a file (opened and closed per call,
//              so the log survives a crash and grows across runs), whole
//              whatever its length, so a line keeps its end. The file is
//              opened as the saves are: a link there is never followed, and
//              a FIFO or a device is never waited on nor written.
// log_problem  one problem found while reading a file, for d_log.txt: inside
//              a log_problems scope the first log_problem_lines are written
//              as they are, the rest only counted, and the scope's end adds
//              one line "… and 899,999 more in config.cfg"; outside one it
//              is log_append to d_log.txt.
// log_keep_bounded  run at start: a log past log_max_bytes (1 MiB) keeps
//              only its newest half of that, from the start of a line.
// fatal_error  an unrecoverable error (a bad level file, an index outside a
//              level list): one "System error: ..." line in d_log.txt and on
//              stderr, then, while a file is being read, a second line that
//              says where (fatal_set_place), then the installed fatal
//              handler, which never returns. The engine's handler ends the
//              process through engine_exit(1); tests and fuzzers install one
//              that throws instead.
// warning      a recoverable failure the user should see: one line on stderr
//              and one on the console.
#include <cstddef>
#include <string>

#define ENGINE_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

void log_append(const char* path, const char* format, ...) ENGINE_PRINTF(2, 3);
[[noreturn]] void fatal_error(const char* format, ...) ENGINE_PRINTF(1, 2);
void warning(const char* format, ...) ENGINE_PRINTF(1, 2);

constexpr int log_problem_lines = 8;
constexpr size_t log_max_bytes = size_t{1} << 20;

void log_problem(const char* format, ...) ENGINE_PRINTF(1, 2);

// The problems of one file, named by `file` in the count line. Scopes do
// not nest: an inner one counts on in the outer.
class log_problems {
public:
    explicit log_problems(std::string file);
    ~log_problems();
    log_problems(const log_problems&) = delete;
    log_problems& operator=(const log_problems&) = delete;

private:
    std::string file_;
    bool outer_ = false;
};

// False when a log past the bound could not be shrunk (it then grows on).
bool log_keep_bounded(const char* path);

// Called with the formatted message; must not return (exit or throw).
using fatal_handler = void (*)(const char* message);

// Installs a handler and returns the previous one. With none installed a
// fatal error ends the process with status 1 right away.
fatal_handler set_fatal_handler(fatal_handler handler);

// Says where the error happened, as the text of fatal_error's second line
// ("in \"data/x.PHD\" at byte 1234"); false when nothing is being read.
// The level reader installs one while it reads a file.
using fatal_place = bool (*)(std::string& where);
fatal_place fatal_set_place(fatal_place place);
// The installed place's text now, for a fatal handler that reports the
// error itself; false when nothing is being read or built.
bool fatal_where(std::string& where);
