/*
 * Builds SDL streams over bytes already in memory, so that whole files and blocks within them are
 * read through one interface. view_stream_open installs the callbacks and the base, here and stop
 * pointers; seeks and reads then move here between the other two. The two classes hold such a
 * stream for a scope and register it with read_place_push. The matching pop names no stream, so
 * nested objects must end in the reverse order of their making.
 */
#include "level/memory_stream.h"

#include <climits>
#include <cstring>

#include "console/log.h"
#include "level/read_place.h"

namespace {

int SDLCALL view_seek(SDL_RWops* context, int offset, int whence) {
    const auto& m = context->hidden.mem;
    int64_t size = m.stop - m.base;
    int64_t from;
    switch (whence) {
        case RW_SEEK_SET: from = 0; break;
        case RW_SEEK_CUR: from = m.here - m.base; break;
        case RW_SEEK_END: from = size; break;
        default: SDL_SetError("Unknown value for 'whence'"); return -1;
    }
    // Summed in 64 bits, so that a large offset cannot wrap before the clamps. With size 100 and
    // here at 90, an offset of 20 from RW_SEEK_CUR gives 110, kept to 100.
    int64_t position = from + offset;
    if (position < 0) position = 0;
    if (position > size) position = size;
    context->hidden.mem.here = m.base + position;
    return static_cast<int>(position);
}

int SDLCALL view_write(SDL_RWops*, const void*, int, int) {
    SDL_SetError("Can't write to read-only memory");
    return -1;
}

int SDLCALL view_close(SDL_RWops* context) {
    if (context) SDL_FreeRW(context);
    return 0;
}

}  // namespace

int SDLCALL view_stream_read(SDL_RWops* context, void* ptr, int size, int maxnum) {
    if (maxnum <= 0 || size <= 0) return 0;
    const size_t item = static_cast<size_t>(size);
    size_t total = item * static_cast<size_t>(maxnum);
    size_t left = static_cast<size_t>(context->hidden.mem.stop - context->hidden.mem.here);
    // With 7 bytes left and three items of 4 asked for, 7 bytes are copied, here reaches stop, and
    // 7 / 4 = 1 item is reported.
    if (total > left) total = left;
    if (total > 0) std::memcpy(ptr, context->hidden.mem.here, total);
    context->hidden.mem.here += total;
    return static_cast<int>(total / item);
}

SDL_RWops* view_stream_open(const uint8_t* bytes, size_t size, const char* reader) {
    // Positions are SDL's ints; no block the readers make comes near that.
    SDL_RWops* stream = size <= static_cast<size_t>(INT_MAX) ? SDL_AllocRW() : nullptr;
    if (!stream) fatal_error("%s: SDL_RWFromMem", reader);
    static const uint8_t none = 0;
    // Null bytes, which an empty vector may give, are replaced by a static byte with stop equal to
    // base, so that reads find nothing left.
    Uint8* base = const_cast<Uint8*>(bytes ? bytes : &none);
    stream->seek = view_seek;
    stream->read = view_stream_read;
    stream->write = view_write;
    stream->close = view_close;
    stream->hidden.mem.base = base;
    stream->hidden.mem.here = base;
    stream->hidden.mem.stop = base + (bytes ? size : 0);
    return stream;
}

memory_stream::memory_stream(byte_block bytes, const char* reader) : bytes_(std::move(bytes)) {
    stream_ = view_stream_open(bytes_.data(), bytes_.size(), reader);
    read_place_push(stream_, true);
}

memory_stream::~memory_stream() {
    read_place_pop();
    if (stream_) SDL_RWclose(stream_);
}

block_stream::block_stream(SDL_RWops* src, uint64_t bytes, const char* reader, const char* short_message) {
    view_bytes view;
    if (view_of(src, view)) {
        if (bytes > view.left) fatal_error("%s", short_message);
        stream_ = view_stream_open(view.here, static_cast<size_t>(bytes), reader);
        // src moves past the block at once, as the copying path below does, so the caller goes on
        // behind it however much of the block is used.
        view_take(src, static_cast<size_t>(bytes));
        read_place_push(stream_, false);
        return;
    }
    copy_.resize(static_cast<size_t>(bytes));
    if (bytes > 0 && SDL_RWread(src, copy_.data(), 1, static_cast<int>(bytes)) != static_cast<int>(bytes))
        fatal_error("%s", short_message);
    stream_ = view_stream_open(copy_.data(), copy_.size(), reader);
    read_place_push(stream_, false);
}

block_stream::~block_stream() {
    read_place_pop();
    if (stream_) SDL_RWclose(stream_);
}
