#include "level/level_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "console/log.h"
#include "console/read_file.h"
#include "level/array.h"

namespace {

struct stream_closer {
    SDL_RWops* stream;
    ~stream_closer() {
        if (stream) SDL_RWclose(stream);
    }
};

int32_t version_for(const char ending[5], const uint8_t b[4]) {
    auto is = [b](uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
        return b[0] == b0 && b[1] == b1 && b[2] == b2 && b[3] == b3;
    };
    if (std::strcmp(ending, ".PHD") == 0 && is(0x20, 0, 0, 0)) return 0;
    if (std::strcmp(ending, ".TUB") == 0 && is(0x20, 0, 0, 0)) return 2;
    if (std::strcmp(ending, ".TR2") == 0) {
        if (is(0x2D, 0, 0, 0)) return 3;
        if ((b[0] == 0x34 || b[0] == 0x38) && b[1] == 0 && (b[2] == 0x08 || b[2] == 0x18) && b[3] == 0xFF)
            return 5;
    }
    if (std::strcmp(ending, ".TR4") == 0 &&
        (is('T', 'R', '4', 0) || is('T', 'R', '4', 'c') || is(0xF0, 0xFF, 0xFF, 0xFF)))
        return 6;
    if (std::strcmp(ending, ".TRC") == 0 && is('T', 'R', '4', 0)) return 8;
    return level_version_unknown;
}

struct fd_closer {
    int fd;
    ~fd_closer() { ::close(fd); }
};

const char* const too_large_message = "Level file larger than 256 MiB";
static_assert(level_file_max_bytes == uint64_t{256} << 20, "the message names the bound");
static_assert(level_file_max_bytes < INT_MAX, "memory streams take int sizes");

// Reads until count bytes are in or the stream ends; an error (a folder
// read as a file, say) ends it too. Returns the bytes read.
size_t read_up_to(int fd, uint8_t* to, size_t count) {
    size_t used = 0;
    while (used < count) {
        const ssize_t got = ::read(fd, to + used, count - used);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        used += static_cast<size_t>(got);
    }
    return used;
}

void check_code(tr_level& level, int32_t code) {
    level.game_version = code;
    if (code < 0 || code >= 9) fatal_error("Invalid game version");
}

}  // namespace

bool level_version_fits(int32_t code, uint32_t word) {
    switch (code) {
        case 0:
        case 1:
        case 2: return word == tr1_version;
        case 3:
        case 4: return word == tr2_version;
        case 5: return word == tr3_version_a || word == tr3_version_b || word == tr3_version_pages_only;
        case 6:
        case 7: return word == tr4_version || word == tr4_version_c;
        case 8: return word == tr4_version;
        default: return false;
    }
}

int32_t detect_level_version(const char* path, std::string* cannot_open) {
    if (cannot_open) cannot_open->clear();
    size_t length = path ? std::strlen(path) : 0;
    if (length < 5) return level_version_unknown;
    auto refuse = [cannot_open](read_status status, int error) {
        file_read problem;
        problem.status = status;
        problem.error = error;
        problem.limit = level_file_max_bytes;
        if (cannot_open) *cannot_open = file_read_problem(problem);
        return level_version_unknown;
    };
    // Non-blocking, so that a FIFO without a writer does not hold the open.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return refuse(read_status::cannot_open, errno);
    fd_closer closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0) return refuse(read_status::read_failed, errno);
    if (S_ISDIR(st.st_mode)) return refuse(read_status::is_directory, 0);
    if (!S_ISREG(st.st_mode)) return refuse(read_status::not_regular, 0);
    if (static_cast<uint64_t>(st.st_size) > level_file_max_bytes) return refuse(read_status::too_large, 0);

    char ending[5];
    std::memcpy(ending, path + length - 4, 4);
    ending[4] = 0;
    for (int i = 1; i < 4; ++i) ending[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(ending[i])));

    uint8_t bytes[4];
    if (read_up_to(fd, bytes, 4) != 4) return level_version_unknown;
    return version_for(ending, bytes);
}

void open_level(tr_level& level, const char* path, int32_t code) {
    // A blocking open: a FIFO named here is read as the stream it is.
    const int fd = path ? ::open(path, O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) {
        read_level(level, nullptr, code);
        return;
    }
    check_code(level, code);
    // The whole file goes into memory and is parsed from there, bounded
    // whatever the file claims: a regular file by its size before any byte
    // is read, any other stream by the bytes it delivers.
    std::vector<uint8_t, default_init_allocator<uint8_t>> bytes;
    {
        fd_closer closer{fd};
        struct stat st;
        const bool sized = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        if (sized && static_cast<uint64_t>(st.st_size) > level_file_max_bytes) fatal_error("%s", too_large_message);
        try {
            // The version word first: a file of another generation, or an
            // endless stream of anything else, ends here after four bytes.
            bytes.resize(4);
            size_t used = read_up_to(fd, bytes.data(), 4);
            if (used == 4) {
                uint32_t word = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
                if (!level_version_fits(code, word)) fatal_error("Wrong level version");
                // One byte more than the size, so that a file of that size is
                // read whole without growing the buffer to find its end.
                const size_t chunk = size_t{1} << 20;
                bytes.resize(sized && st.st_size > 4 ? static_cast<size_t>(st.st_size) + 1 : chunk);
                for (;;) {
                    if (used == bytes.size()) {
                        if (used > level_file_max_bytes) fatal_error("%s", too_large_message);
                        bytes.resize(std::min<size_t>(used * 2, level_file_max_bytes + 1));
                    }
                    const size_t got = read_up_to(fd, bytes.data() + used, bytes.size() - used);
                    if (got == 0) break;
                    used += got;
                }
                if (used > level_file_max_bytes) fatal_error("%s", too_large_message);
            }
            bytes.resize(used);
        } catch (const std::bad_alloc&) {
            fatal_error("Level file does not fit in memory");
        }
    }
    // SDL makes no memory stream of size 0; an empty file is parsed from a
    // one-byte buffer positioned at its end, which reads as empty.
    if (bytes.empty()) {
        uint8_t none = 0;
        SDL_RWops* empty = SDL_RWFromMem(&none, 1);
        if (empty) SDL_RWseek(empty, 0, RW_SEEK_END);
        read_level(level, empty, code);
        return;
    }
    read_level(level, SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size())), code);
}

void read_level(tr_level& level, SDL_RWops* src, int32_t code) {
    if (!src) fatal_error("Invalid SDL_RWops");
    stream_closer closer{src};
    check_code(level, code);
    switch (code) {
        case 0: read_tr_level(level, src, false); break;
        case 1:
        case 2: read_tr_level(level, src, true); break;
        case 3: read_tr2_level(level, src, false); break;
        case 4: read_tr2_level(level, src, true); break;
        case 5: read_tr3_level(level, src); break;
        case 6:
        case 7: read_tr4_level(level, src); break;
        default: read_tr5_level(level, src); break;
    }
}
