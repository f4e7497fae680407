/*
 * Formats printf-style messages and sends them to a log file, stderr or the console. Log writes
 * pass through formatted, open_log and write_all, and the descriptor is closed again after each
 * report. A log_problems scope switches on a shared problem count, log_problem uses that count to
 * choose between writing and only counting, and the scope's destructor reports the surplus.
 * fatal_error uses two installed callbacks, which have to be set before the error they are meant
 * to serve. These globals are plain variables without locking.
 */
#include "console/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "console/console.h"

namespace {

fatal_handler installed_fatal_handler = nullptr;
fatal_place installed_fatal_place = nullptr;

// The scope that counts problems, and its count.
struct problem_count {
    bool active = false;
    long long seen = 0;
} problems;

// The whole formatted text, however long; cut to the first 1023 bytes only
// when there is no memory for more (a fatal error may report just that).
std::string formatted(const char* format, va_list args) {
    char small[1024];
    va_list copy;
    // The first vsnprintf uses up the list it is given, so it gets the copy and args stays fresh
    // for the second pass.
    va_copy(copy, args);
    const int length = vsnprintf(small, sizeof(small), format, copy);
    va_end(copy);
    if (length < 0) return std::string();
    try {
        if (static_cast<size_t>(length) < sizeof(small)) return std::string(small, static_cast<size_t>(length));
        // The extra byte holds the terminator vsnprintf writes, and the resize drops it again. A
        // length of 1023 still fits small; 1024 comes here.
        std::string text(static_cast<size_t>(length) + 1, '\0');
        vsnprintf(&text[0], text.size(), format, args);
        text.resize(static_cast<size_t>(length));
        return text;
    } catch (const std::bad_alloc&) {
        return std::string(small);
    }
}

// A log file opened as the saves are: never through a link, and never
// waiting on a FIFO or a device, which are not written at all. -1 when
// there is none to write.
int open_log(const char* path) {
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    struct stat st;
    // O_NONBLOCK makes a FIFO without a reader fail to open, but one with a reader, or a device,
    // can still open, so the type is checked on the descriptor itself.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A short write goes on with the remaining bytes and an interrupted one is retried; any other
// failure drops the rest without telling the caller.
void write_all(int fd, const char* text, size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, text, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return;
        text += put;
        size -= static_cast<size_t>(put);
    }
}

void write_all(int fd, const std::string& text) { write_all(fd, text.data(), text.size()); }
void write_all(int fd, const char* text) { write_all(fd, text, strlen(text)); }

void append_text(const char* path, const std::string& text) {
    // Empty text, which is also what a failed format yields, does not even create the file.
    if (text.empty()) return;
    const int fd = open_log(path);
    if (fd < 0) return;
    write_all(fd, text);
    ::close(fd);
}

// 899999 as "899,999".
std::string grouped(long long n) {
    std::string digits = std::to_string(n);
    // Working from the right keeps the remaining positions valid: 1234567 gets a comma at 4, then
    // at 1, giving 1,234,567. Stopping above 0 leaves 123 without a leading comma.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
    return digits;
}

}  // namespace

void log_append(const char* path, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = formatted(format, args);
    va_end(args);
    append_text(path, text);
}

void log_problem(const char* format, ...) {
    // The count rises only inside a scope, and the ninth problem is the first one dropped, before
    // any formatting is done.
    if (problems.active && ++problems.seen > log_problem_lines) return;
    va_list args;
    va_start(args, format);
    const std::string text = formatted(format, args);
    va_end(args);
    append_text("d_log.txt", text);
}

// outer_ is set before the body marks the scope active, so an inner scope finds the flag already
// true and leaves the count alone at both ends.
log_problems::log_problems(std::string file) : file_(std::move(file)), outer_(!problems.active) {
    if (!outer_) return;
    problems.active = true;
    problems.seen = 0;
}

log_problems::~log_problems() {
    if (!outer_) return;
    // With 20 problems seen, 8 were written and 12 are reported; zero or less adds no line.
    const long long more = problems.seen - log_problem_lines;
    problems = problem_count();
    if (more > 0) log_append("d_log.txt", "\u2026 and %s more in %s\n", grouped(more).c_str(), file_.c_str());
}

bool log_keep_bounded(const char* path) {
    // Without O_CREAT a missing log stays missing. O_APPEND is left out because Linux would then
    // ignore pwrite's offset and add to the end.
    const int fd = ::open(path, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return true;
    bool kept = true;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > log_max_bytes) {
        // The newest half of the bound, from the first line that starts in it.
        const size_t keep = log_max_bytes / 2;
        std::vector<char> tail(keep);
        const ssize_t got = ::pread(fd, tail.data(), keep, st.st_size - static_cast<off_t>(keep));
        const char* end = got == static_cast<ssize_t>(keep) ? static_cast<const char*>(memchr(tail.data(), '\n', keep)) : nullptr;
        // Bytes through the first newline may be the end of a cut line, so they go. With no
        // newline rest becomes 0 and the file is emptied.
        const size_t skip = end ? static_cast<size_t>(end - tail.data()) + 1 : keep;
        const size_t rest = keep - skip;
        // The truncation runs only after a full write, so a failed read or write leaves the file
        // at its old length.
        kept = got == static_cast<ssize_t>(keep) && ::pwrite(fd, tail.data() + skip, rest, 0) == static_cast<ssize_t>(rest) &&
               ::ftruncate(fd, static_cast<off_t>(rest)) == 0;
    }
    ::close(fd);
    return kept;
}

void fatal_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string message = formatted(format, args);
    va_end(args);

    std::string where;
    const bool placed = fatal_where(where);
    // Written in pieces: nothing more is allocated once memory has run out.
    fflush(stderr);
    const int log = open_log("d_log.txt");
    for (int fd : {log, STDERR_FILENO}) {
        if (fd < 0) continue;
        write_all(fd, "System error: ");
        write_all(fd, message);
        write_all(fd, "\n");
        if (!placed) continue;
        write_all(fd, "\t");
        write_all(fd, where);
        write_all(fd, "\n");
    }
    if (log >= 0) ::close(log);
    // The log is already closed, so a handler that throws leaks no descriptor. The message belongs
    // to this frame and dies as the exception unwinds it.
    if (installed_fatal_handler) installed_fatal_handler(message.c_str());
    exit(1);  // no handler, or one that broke its promise to leave
}

void warning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string message = formatted(format, args);
    va_end(args);

    fprintf(stderr, "Warning: %s\n", message.c_str());
    fflush(stderr);
    console_printf("Warning: %s", message.c_str());
}

fatal_handler set_fatal_handler(fatal_handler handler) {
    fatal_handler previous = installed_fatal_handler;
    installed_fatal_handler = handler;
    return previous;
}

bool fatal_where(std::string& where) {
    where.clear();
    try {
        return installed_fatal_place && installed_fatal_place(where);
    } catch (const std::bad_alloc&) {
        // Running out of memory here only costs fatal_error its second line, not the report
        // itself.
        return false;
    }
}

fatal_place fatal_set_place(fatal_place place) {
    fatal_place previous = installed_fatal_place;
    installed_fatal_place = place;
    return previous;
}
