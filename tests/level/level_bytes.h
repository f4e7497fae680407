#pragma once
// Helpers of the level reader tests: memory streams over byte buffers and
// reading a whole level from bytes with the fatal message caught.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "level/level.h"
#include "level/level_file.h"
#include "support/fatal_catcher.h"

// A memory stream over its own copy of some bytes (at least one: SDL makes
// no empty memory stream), closed at the end unless handed on.
class byte_stream {
public:
    explicit byte_stream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
        stream_ = SDL_RWFromMem(bytes_.data(), static_cast<int>(bytes_.size()));
    }
    ~byte_stream() {
        if (stream_) SDL_RWclose(stream_);
    }
    byte_stream(const byte_stream&) = delete;
    byte_stream& operator=(const byte_stream&) = delete;

    SDL_RWops* get() const { return stream_; }
    // For a reader that closes the stream itself.
    SDL_RWops* release() {
        SDL_RWops* s = stream_;
        stream_ = nullptr;
        return s;
    }
    int position() const { return SDL_RWseek(stream_, 0, RW_SEEK_CUR); }

private:
    std::vector<uint8_t> bytes_;
    SDL_RWops* stream_ = nullptr;
};

struct level_outcome {
    std::unique_ptr<tr_level> level = std::make_unique<tr_level>();
    std::string fatal;  // "" when the whole file was read
};

inline level_outcome read_level_bytes(const std::vector<uint8_t>& bytes, int32_t code) {
    level_outcome out;
    byte_stream stream(bytes);
    out.fatal = fatal_message_of([&] { read_level(*out.level, stream.release(), code); });
    return out;
}

inline void put_u16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b.at(at) = static_cast<uint8_t>(v);
    b.at(at + 1) = static_cast<uint8_t>(v >> 8);
}
inline void put_u32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    put_u16(b, at, static_cast<uint16_t>(v));
    put_u16(b, at + 2, static_cast<uint16_t>(v >> 16));
}
