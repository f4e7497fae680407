#pragma once
// Reading a whole file into memory (config.cfg, save files, ascII.txt, the
// console font).
//
// Only a regular file is read, and only up to a limit that fits its kind:
// a folder, a FIFO (which nobody may ever write), a device such as a link to
// /dev/zero, or a file larger than the limit is refused before its bytes
// are kept, so no such file can block the engine or fill its memory.
// Header-only: the level reader's fuzz targets link the log and nothing
// else of this folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

// config.cfg, save files and ascII.txt are a few lines of text.
constexpr size_t text_file_max_bytes = size_t{4} << 20;
// What FreeType may need for a large TrueType collection.
constexpr size_t font_file_max_bytes = size_t{64} << 20;

enum class read_status { ok, cannot_open, is_directory, not_regular, too_large, read_failed, no_memory };

struct file_read {
    read_status status = read_status::ok;
    int error = 0;     // errno of cannot_open and read_failed
    size_t limit = 0;  // the limit the file was held to

    bool ok() const { return status == read_status::ok; }
    // Missing altogether (a dangling link too), as opposed to unreadable.
    bool missing() const { return status == read_status::cannot_open && error == ENOENT; }
};

// What went wrong, to follow the file's name: "is a directory",
// "is larger than 4 MiB", "can not be opened (Permission denied)".
inline std::string file_read_problem(const file_read& r) {
    switch (r.status) {
        case read_status::ok: return "was read";
        case read_status::cannot_open: return std::string("can not be opened (") + std::strerror(r.error) + ")";
        case read_status::is_directory: return "is a directory";
        case read_status::not_regular: return "is not a regular file";
        case read_status::too_large:
            if (r.limit % (size_t{1} << 20) == 0) return "is larger than " + std::to_string(r.limit >> 20) + " MiB";
            return "is larger than " + std::to_string(r.limit) + " bytes";
        case read_status::read_failed: return std::string("can not be read (") + std::strerror(r.error) + ")";
        case read_status::no_memory: return "does not fit in memory";
    }
    return "can not be read";
}

// Replaces bytes with the file's contents, at most limit bytes; on any
// problem bytes is left empty and the result says why. Byte is char or
// unsigned char.
template <typename Byte>
file_read read_file(const char* path, std::vector<Byte>& bytes, size_t limit) {
    static_assert(sizeof(Byte) == 1, "bytes of a file");
    bytes.clear();
    file_read result;
    result.limit = limit;
    auto fail = [&](read_status status, int error = 0) {
        bytes.clear();
        bytes.shrink_to_fit();
        result.status = status;
        result.error = error;
        return result;
    };

    // Non-blocking, so that opening a FIFO does not wait for a writer; it
    // changes nothing for the regular files that are read.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(read_status::cannot_open, errno);
    struct fd_closer {
        int fd;
        ~fd_closer() { ::close(fd); }
    } closer{fd};

    struct stat st;
    if (::fstat(fd, &st) != 0) return fail(read_status::read_failed, errno);
    if (S_ISDIR(st.st_mode)) return fail(read_status::is_directory);
    if (!S_ISREG(st.st_mode)) return fail(read_status::not_regular);
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > limit) return fail(read_status::too_large);

    try {
        // The size is only a first guess: a file may grow while it is read,
        // and some report none (those of /proc). One byte more than that
        // guess lets the end show without growing the buffer.
        size_t used = 0;
        bytes.resize(static_cast<size_t>(st.st_size) + 1);
        for (;;) {
            if (used == bytes.size()) {
                if (used > limit) return fail(read_status::too_large);
                const size_t grown = used < (size_t{1} << 16) ? size_t{1} << 16 : used * 2;
                bytes.resize(grown < limit + 1 ? grown : limit + 1);
            }
            const ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
            if (got < 0) {
                if (errno == EINTR) continue;
                return fail(read_status::read_failed, errno);
            }
            if (got == 0) break;
            used += static_cast<size_t>(got);
        }
        if (used > limit) return fail(read_status::too_large);
        bytes.resize(used);
    } catch (const std::bad_alloc&) {
        return fail(read_status::no_memory);
    } catch (const std::length_error&) {
        return fail(read_status::no_memory);
    }
    return result;
}
