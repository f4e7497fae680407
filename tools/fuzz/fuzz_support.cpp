#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <sanitizer/lsan_interface.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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

namespace {

// The helper's end of its socket; the fuzzer's end.
int checker_socket = -1;

bool read_all(int fd, void* to, size_t size) {
    char* at = static_cast<char*>(to);
    while (size > 0) {
        const ssize_t got = read(fd, at, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        at += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

bool send_all(int fd, const void* from, size_t size) {
    const char* at = static_cast<const char*>(from);
    while (size > 0) {
        const ssize_t put = send(fd, at, size, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        at += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

// The outcome of one input's child, as the helper reports it.
enum verdict : int32_t { verdict_clean = 0, verdict_lost = 1, verdict_hung = 2, verdict_no_helper = 3 };

double monotonic_seconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

verdict run_child(void (*run)(const uint8_t*, size_t), const std::vector<uint8_t>& bytes) {
    const pid_t child = fork();
    if (child < 0) return verdict_clean;  // no process to spare: nothing to tell
    if (child == 0) {
        set_fatal_handler(leave_like_the_engine);
        run(bytes.data(), bytes.size());
        _exit(0);
    }
    // The bound is kept by the clock: on a busy machine a 1 ms nap takes
    // longer (1.4 ms at a load of 37), and 5000 counted naps came near the
    // fuzzer's own timeout, which would then hide the hang.
    const timespec tick = {0, 1000000};
    const double deadline = monotonic_seconds() + fuzz_exit_check_seconds;
    while (monotonic_seconds() < deadline) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) {
            const bool clean = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1);
            return clean ? verdict_clean : verdict_lost;
        }
        if (ended < 0 && errno != EINTR) return verdict_lost;
        nanosleep(&tick, nullptr);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return verdict_hung;
}

// The helper: one input at a time (its size, then its bytes), one verdict
// back; it ends with the fuzzer, when the socket closes.
[[noreturn]] void serve(int fd, void (*run)(const uint8_t*, size_t)) {
    for (;;) {
        uint64_t size = 0;
        if (!read_all(fd, &size, sizeof size)) _exit(0);
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        if (!read_all(fd, bytes.data(), bytes.size())) _exit(0);
        const int32_t verdict = run_child(run, bytes);
        if (!send_all(fd, &verdict, sizeof verdict)) _exit(0);
    }
}

// The -close_fd_mask the fuzzer was started with, 0 without one.
int close_fd_mask(int argc, char** argv) {
    const char flag[] = "-close_fd_mask=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, sizeof flag - 1) == 0) return std::atoi(argv[i] + sizeof flag - 1);
    return 0;
}

// Separate functions, so that a finding's stack trace says which it is.
[[noreturn]] __attribute__((noinline)) void the_engines_way_out_lost_memory_or_crashed() {
    fprintf(stderr, "fuzz: on the engine's way out of this input's fatal error memory was lost or it crashed\n");
    __builtin_trap();
}
[[noreturn]] __attribute__((noinline)) void the_engines_way_out_did_not_end() {
    fprintf(stderr, "fuzz: the engine's way out of this input's fatal error did not end within %d s\n",
            fuzz_exit_check_seconds);
    __builtin_trap();
}
[[noreturn]] __attribute__((noinline)) void the_exit_check_helper_is_gone() {
    fprintf(stderr, "fuzz: the process that checks the engine's way out is gone\n");
    __builtin_trap();
}

}  // namespace

void fuzz_exit_check_start(void (*run)(const uint8_t*, size_t), int argc, char** argv) {
    int ends[2];
    if (checker_socket >= 0 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
    const pid_t helper = fork();
    if (helper < 0) {
        close(ends[0]);
        close(ends[1]);
        return;
    }
    if (helper == 0) {
        close(ends[0]);
        const int mask = close_fd_mask(argc, argv);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            if (mask & 1) dup2(null, STDOUT_FILENO);
            if (mask & 2) dup2(null, STDERR_FILENO);
        }
        serve(ends[1], run);
    }
    close(ends[1]);
    checker_socket = ends[0];
}

void fuzz_exit_check(const uint8_t* data, size_t size) {
    const uint64_t length = size;
    int32_t verdict = verdict_no_helper;
    const bool answered = checker_socket >= 0 && send_all(checker_socket, &length, sizeof length) &&
                          send_all(checker_socket, data, size) && read_all(checker_socket, &verdict, sizeof verdict);
    if (!answered) verdict = verdict_no_helper;
    switch (verdict) {
        case verdict_clean: return;
        case verdict_hung: the_engines_way_out_did_not_end();
        case verdict_no_helper: the_exit_check_helper_is_gone();
        default: the_engines_way_out_lost_memory_or_crashed();
    }
}
