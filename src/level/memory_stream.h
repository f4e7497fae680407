#pragma once
// A memory stream over a buffer it owns, for the blocks the readers load or
// inflate whole (mesh data, fifth-generation rooms, compressed chunks).
//
// The stream is closed and the buffer freed when it goes out of scope, also
// when a reader fails halfway. An empty buffer gives a stream that reads as
// empty.
#include <SDL.h>

#include <cstdint>
#include <vector>

class memory_stream {
public:
    // Fatal "<reader>: SDL_RWFromMem" when SDL makes no stream.
    memory_stream(std::vector<uint8_t> bytes, const char* reader);
    ~memory_stream();
    memory_stream(const memory_stream&) = delete;
    memory_stream& operator=(const memory_stream&) = delete;

    SDL_RWops* stream() const { return stream_; }

private:
    std::vector<uint8_t> bytes_;
    SDL_RWops* stream_ = nullptr;
};
