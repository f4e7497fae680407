#pragma once
// Lists of the fifth generation that are read record by record (rooms,
// layers, object textures with their trailing word).
//
// A count whose records, at min_bytes each at least, cannot all be in the
// stream must fail before the list ends. The records are then read one by
// one into a scratch record, checks included, so the read fails with exactly
// the message a full read would have stopped with, and no storage is sized
// from the count.
#include <SDL.h>

#include <cstdint>

#include "console/log.h"
#include "level/array.h"
#include "level/primitives.h"

template <typename T, typename ReadOne>
void read_tr5_list(SDL_RWops* src, array<T>& list, uint32_t count, uint32_t min_bytes, const char* short_read,
                   ReadOne&& read_one) {
    uint64_t left = stream_bytes_left(src);
    if (static_cast<uint64_t>(count) * min_bytes > left) {
        for (uint64_t i = 0; i <= left / min_bytes; ++i) {
            T scratch{};
            read_one(scratch);
        }
        fatal_error("%s", short_read);  // not reached: the stream ran out above
    }
    array_resize(list, count);
    for (T& record : list) read_one(record);
}
