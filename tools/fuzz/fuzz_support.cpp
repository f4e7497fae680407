/*
 * Turns a fatal error into an exception, so one process can go on to the next input, and judges
 * the log an input leaves behind. The log functions share only d_log.txt on disk, so the emptying
 * has to come before the input and the check after it. The exit check reruns an input in a forked
 * child.
 */
#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <sanitizer/lsan_interface.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "console/log.h"

namespace {
[[noreturn]] void throw_fatal(const char* message) { throw fuzz_fatal(message); }

// What is left when the engine's exit ends the process, checked as the end
// of the process checks it.
[[noreturn]] void leave_like_the_engine(const char*) { _exit(__lsan_do_recoverable_leak_check() ? 23 : 1); }
}  // namespace

void fuzz_install_fatal_handler() {
    static bool installed = false;
    if (!installed) set_fatal_handler(throw_fatal);
    installed = true;
}

void fuzz_log_begin() {
    const int fd = open("d_log.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) close(fd);
}

void fuzz_log_check() {
    const int fd = open("d_log.txt", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    // Starting as a newline lets an empty log pass, since no byte is read then.
    char last = '\n';
    const bool read = fstat(fd, &st) == 0 && (st.st_size == 0 || pread(fd, &last, 1, st.st_size - 1) == 1);
    close(fd);
    if (!read) return;
    if (st.st_size > fuzz_log_max_bytes || last != '\n') std::abort();
}

bool fuzz_fatal_exit_is_clean(void (*run)(const uint8_t*, size_t), const uint8_t* data, size_t size) {
    const pid_t child = fork();
    if (child < 0) return true;  // no process to spare: nothing to tell
    if (child == 0) {
        // Replaces the handler in the child's memory only; the parent goes on throwing.
        set_fatal_handler(leave_like_the_engine);
        run(data, size);
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    // Death by a signal fails WIFEXITED, and a leak gives 23, so both return false.
    return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1);
}
