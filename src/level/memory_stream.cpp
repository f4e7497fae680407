#include "level/memory_stream.h"

#include "console/log.h"

memory_stream::memory_stream(std::vector<uint8_t> bytes, const char* reader) : bytes_(std::move(bytes)) {
    // Not every SDL makes a stream of size 0: an empty block is one byte
    // with the position at its end. Readers of empty blocks fail on their
    // first read, before any seek could reach that byte.
    const bool empty = bytes_.empty();
    if (empty) bytes_.assign(1, 0);
    stream_ = SDL_RWFromMem(bytes_.data(), static_cast<int>(bytes_.size()));
    if (!stream_) fatal_error("%s: SDL_RWFromMem", reader);
    if (empty) SDL_RWseek(stream_, 0, RW_SEEK_END);
}

memory_stream::~memory_stream() {
    if (stream_) SDL_RWclose(stream_);
}
