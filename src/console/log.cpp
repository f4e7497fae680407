#include "console/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"

namespace {
char log_buffer[4096];
fatal_handler installed_fatal_handler = nullptr;
}  // namespace

void log_append(const char* path, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(log_buffer, sizeof(log_buffer), format, args);
    va_end(args);

    FILE* file = fopen(path, "a");
    if (!file) file = fopen(path, "w");
    if (!file) return;
    fwrite(log_buffer, 1, strlen(log_buffer), file);
    fclose(file);
}

void fatal_error(const char* format, ...) {
    char message[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof(message), format, args);
    va_end(args);

    log_append("d_log.txt", "System error: %s\n", message);
    fprintf(stderr, "System error: %s\n", message);
    fflush(stderr);
    if (installed_fatal_handler) installed_fatal_handler(message);
    exit(1);  // no handler, or one that broke its promise to leave
}

void warning(const char* format, ...) {
    char message[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof(message), format, args);
    va_end(args);

    fprintf(stderr, "Warning: %s\n", message);
    fflush(stderr);
    console_printf("Warning: %s", message);
}

fatal_handler set_fatal_handler(fatal_handler handler) {
    fatal_handler previous = installed_fatal_handler;
    installed_fatal_handler = handler;
    return previous;
}
