#include "level/level_file.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <vector>

#include "console/log.h"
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

}  // namespace

int32_t detect_level_version(const char* path) {
    size_t length = path ? std::strlen(path) : 0;
    if (length < 5) return level_version_unknown;
    SDL_RWops* file = SDL_RWFromFile(path, "rb");
    if (!file) return level_version_unknown;
    stream_closer closer{file};

    char ending[5];
    std::memcpy(ending, path + length - 4, 4);
    ending[4] = 0;
    for (int i = 1; i < 4; ++i) ending[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(ending[i])));

    uint8_t bytes[4];
    if (SDL_RWread(file, bytes, 1, 4) != 4) return level_version_unknown;
    return version_for(ending, bytes);
}

void open_level(tr_level& level, const char* path, int32_t code) {
    SDL_RWops* file = path ? SDL_RWFromFile(path, "rb") : nullptr;
    if (!file) {
        read_level(level, nullptr, code);
        return;
    }
    // The whole file goes into memory and is parsed from there. The size
    // the stream reports only sets the first reservation: memory grows with
    // the bytes really read (a directory, say, reports a size it never
    // delivers).
    std::vector<uint8_t, default_init_allocator<uint8_t>> bytes;
    {
        stream_closer closer{file};
        int size = SDL_RWseek(file, 0, RW_SEEK_END);
        SDL_RWseek(file, 0, RW_SEEK_SET);
        const size_t chunk = 1 << 20;
        // One byte more than reported, so that a file of the reported size
        // is read whole without growing the buffer to find its end.
        bytes.resize(size > 0 && size < (64 << 20) ? static_cast<size_t>(size) + 1 : chunk);
        size_t used = 0;
        while (used < static_cast<size_t>(INT_MAX) - chunk) {  // memory streams take int sizes
            if (used == bytes.size()) bytes.resize(used + chunk);
            int got = SDL_RWread(file, bytes.data() + used, 1, static_cast<int>(bytes.size() - used));
            if (got <= 0) break;
            used += static_cast<size_t>(got);
        }
        bytes.resize(used);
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
    level.game_version = code;
    if (code < 0 || code >= 9) fatal_error("Invalid game version");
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
