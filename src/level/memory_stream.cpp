#include "level/memory_stream.h"

#include "console/log.h"

memory_stream::memory_stream(std::vector<uint8_t> bytes, const char* reader) : bytes_(std::move(bytes)) {
    bytes_.reserve(1);  // a real pointer, even for an empty block
    stream_ = SDL_RWFromMem(bytes_.data(), static_cast<int>(bytes_.size()));
    if (!stream_ && bytes_.empty()) {
        // Not every SDL makes a stream of size 0. One byte, positioned at
        // its end, stands in: the first record any reader takes from a block
        // is longer than that, so reads fail as on an empty stream.
        bytes_.assign(1, 0);
        stream_ = SDL_RWFromMem(bytes_.data(), 1);
        if (stream_) SDL_RWseek(stream_, 0, RW_SEEK_END);
    }
    if (!stream_) fatal_error("%s: SDL_RWFromMem", reader);
}

memory_stream::~memory_stream() {
    if (stream_) SDL_RWclose(stream_);
}
