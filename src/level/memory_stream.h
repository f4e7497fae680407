#pragma once
// Streams over bytes in memory, for the whole level file and for the blocks
// the readers load or inflate whole (mesh data, fifth-generation rooms,
// compressed chunks).
//
// A view stream reads bytes it does not own, exactly as SDL's memory stream
// reads: a seek stops at either end and returns the new position, a read
// takes the whole items that are left (and the bytes of a last, partial
// item) and returns their number. The readers know it by its read function:
// records are decoded straight from its bytes instead of being copied out
// first (view_of, view_take).
//
// memory_stream owns its bytes and reads them through a view; it is closed
// and the bytes freed when it goes out of scope, also when a reader fails
// halfway. block_stream is a block of the stream being read: a view of the
// same bytes when that stream is a view, else the block read into memory.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "level/array.h"

// Bytes that a reader fills whole right after sizing them, so that they are
// not zeroed first.
using byte_block = std::vector<uint8_t, default_init_allocator<uint8_t>>;

int SDLCALL view_stream_read(SDL_RWops* context, void* ptr, int size, int maxnum);

// A view of size bytes at `bytes` (which must outlive it), closed with
// SDL_RWclose. Fatal "<reader>: SDL_RWFromMem" when SDL has no stream to give.
SDL_RWops* view_stream_open(const uint8_t* bytes, size_t size, const char* reader);

// The bytes from a view stream's position to its end.
struct view_bytes {
    const uint8_t* here = nullptr;
    size_t left = 0;
};

// False for a stream that is not a view.
inline bool view_of(SDL_RWops* src, view_bytes& out) {
    if (!src || src->read != view_stream_read) return false;
    out.here = src->hidden.mem.here;
    out.left = static_cast<size_t>(src->hidden.mem.stop - src->hidden.mem.here);
    return true;
}

// Moves a view stream past n bytes, at most those that are left.
inline void view_take(SDL_RWops* src, size_t n) { src->hidden.mem.here += n; }

class memory_stream {
public:
    // Fatal "<reader>: SDL_RWFromMem" when SDL makes no stream.
    memory_stream(byte_block bytes, const char* reader);
    ~memory_stream();
    memory_stream(const memory_stream&) = delete;
    memory_stream& operator=(const memory_stream&) = delete;

    SDL_RWops* stream() const { return stream_; }

private:
    byte_block bytes_;
    SDL_RWops* stream_ = nullptr;
};

class block_stream {
public:
    // The next `bytes` bytes of src, which the caller has made sure src
    // holds; a read that still comes short is fatal `short_message`.
    block_stream(SDL_RWops* src, uint64_t bytes, const char* reader, const char* short_message);
    ~block_stream();
    block_stream(const block_stream&) = delete;
    block_stream& operator=(const block_stream&) = delete;

    SDL_RWops* stream() const { return stream_; }

private:
    byte_block copy_;
    SDL_RWops* stream_ = nullptr;
};
