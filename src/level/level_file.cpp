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
#include "level/memory_stream.h"
#include "level/sound_records.h"
#include "level/read_place.h"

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
    ~fd_closer() {
        if (fd >= 0) ::close(fd);
    }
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

// Reads a whole level into bytes from `source`, whose read(to, count)
// returns the bytes it read (0 at the end) and whose rewind() goes back to
// where reading began, if it can. Bounded whatever the source claims: by
// `size` (the size it says it has, 0 when unknown) before any byte is read,
// and by the bytes it delivers. The version word comes first: a file of
// another generation, or an endless stream of anything else, ends there
// after four bytes. A source that can rewind is then read again from its
// start, so that the bulk lands at the start of the buffer, aligned.
template <typename Source>
void read_whole(byte_block& bytes, int32_t code, uint64_t size, Source&& source) {
    try {
        uint8_t head[4];
        size_t used = source.read(head, 4);
        if (used == 4) {
            uint32_t word = head[0] | head[1] << 8 | head[2] << 16 | static_cast<uint32_t>(head[3]) << 24;
            if (!level_version_fits(code, word)) fatal_error("Wrong level version");
            // One byte more than the size, so that a stream of that size is
            // read whole without growing the buffer to find its end.
            const size_t chunk = size_t{1} << 20;
            bytes.resize(size > 4 ? static_cast<size_t>(size) + 1 : chunk);
            if (source.rewind()) {
                used = 0;
            } else {
                std::memcpy(bytes.data(), head, 4);
            }
            for (;;) {
                if (used == bytes.size()) {
                    if (used > level_file_max_bytes) fatal_error("%s", too_large_message);
                    bytes.resize(std::min<size_t>(used * 2, level_file_max_bytes + 1));
                }
                const size_t got = source.read(bytes.data() + used, bytes.size() - used);
                if (got == 0) break;
                used += got;
            }
            if (used > level_file_max_bytes) fatal_error("%s", too_large_message);
        } else {
            bytes.assign(head, head + used);
        }
        bytes.resize(used);
    } catch (const std::bad_alloc&) {
        fatal_error("Level file does not fit in memory");
    }
}

// A level file by its descriptor; only a regular file is read twice.
struct fd_source {
    int fd;
    bool regular;
    size_t read(uint8_t* to, size_t count) { return read_up_to(fd, to, count); }
    bool rewind() { return regular && ::lseek(fd, 0, SEEK_SET) == 0; }
};

// Any SDL stream that is not a view, from its position when reading began.
struct sdl_source {
    SDL_RWops* src;
    int start;
    size_t read(uint8_t* to, size_t count) {
        size_t used = 0;
        while (used < count) {
            const int got = SDL_RWread(src, to + used, 1, static_cast<int>(std::min<size_t>(count - used, INT_MAX)));
            if (got <= 0) break;
            used += static_cast<size_t>(got);
        }
        return used;
    }
    bool rewind() { return start >= 0 && SDL_RWseek(src, start, RW_SEEK_SET) == start; }
};

void run_reader(tr_level& level, SDL_RWops* src, int32_t code) {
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

// The generation's reader over the bytes, records decoded straight from them.
void parse_level(tr_level& level, const byte_block& bytes, int32_t code, const char* path) {
    SDL_RWops* view = view_stream_open(bytes.data(), bytes.size(), "read_level");
    stream_closer closer{view};
    {
        read_place place(path, view);
        run_reader(level, view, code);
    }
    // The second and third generations' samples live beside the level.
    if (path && code >= 3 && code <= 5) read_main_sfx(level, path);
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

int32_t detect_level_file(const char* path, level_file& file, std::string* cannot_open) {
    level_file_close(file);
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
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return refuse(read_status::read_failed, errno);

    char ending[5];
    std::memcpy(ending, path + length - 4, 4);
    ending[4] = 0;
    for (int i = 1; i < 4; ++i) ending[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(ending[i])));

    uint8_t bytes[4];
    if (read_up_to(fd, bytes, 4) != 4) return level_version_unknown;
    const int32_t code = version_for(ending, bytes);
    if (code != level_version_unknown) {
        file.fd = fd;
        file.size = static_cast<uint64_t>(st.st_size);
        file.path = path;
        closer.fd = -1;
    }
    return code;
}

int32_t detect_level_version(const char* path, std::string* cannot_open) {
    level_file file;
    const int32_t code = detect_level_file(path, file, cannot_open);
    level_file_close(file);
    return code;
}

void level_file_close(level_file& file) {
    if (file.fd >= 0) ::close(file.fd);
    file = level_file{};
}

void open_level(tr_level& level, level_file& file, int32_t code) {
    const int fd = file.fd;
    const uint64_t size = file.size;
    const std::string path = file.path;
    file = level_file{};
    if (fd < 0) {
        read_level(level, nullptr, code);
        return;
    }
    byte_block bytes;
    {
        fd_closer closer{fd};
        check_code(level, code);
        // Detection read the version word: from the start again.
        if (::lseek(fd, 0, SEEK_SET) != 0) fatal_error("read_level: can not read the level file from its start");
        read_whole(bytes, code, size, fd_source{fd, true});
    }
    parse_level(level, bytes, code, path.c_str());
}

void open_level(tr_level& level, const char* path, int32_t code) {
    // A blocking open: a FIFO named here is read as the stream it is.
    const int fd = path ? ::open(path, O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) {
        read_level(level, nullptr, code);
        return;
    }
    byte_block bytes;
    {
        fd_closer closer{fd};
        check_code(level, code);
        struct stat st;
        const bool sized = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        if (sized && static_cast<uint64_t>(st.st_size) > level_file_max_bytes) fatal_error("%s", too_large_message);
        read_whole(bytes, code, sized ? static_cast<uint64_t>(st.st_size) : 0, fd_source{fd, sized});
    }
    parse_level(level, bytes, code, path);
}

void read_level(tr_level& level, SDL_RWops* src, int32_t code) {
    if (!src) fatal_error("Invalid SDL_RWops");
    stream_closer closer{src};
    check_code(level, code);
    view_bytes view;
    if (view_of(src, view)) {
        read_place place(nullptr, src);
        run_reader(level, src, code);
        return;
    }
    // Any other stream is read into memory first, bounded like a file, and
    // parsed from there, so every level is decoded from memory.
    byte_block bytes;
    const int here = SDL_RWseek(src, 0, RW_SEEK_CUR);
    const int end = here < 0 ? -1 : SDL_RWseek(src, 0, RW_SEEK_END);
    if (here >= 0) SDL_RWseek(src, here, RW_SEEK_SET);
    const uint64_t size = end >= here && here >= 0 ? static_cast<uint64_t>(end - here) : 0;
    if (size > level_file_max_bytes) fatal_error("%s", too_large_message);
    read_whole(bytes, code, size, sdl_source{src, here});
    parse_level(level, bytes, code, nullptr);
}
