#pragma once
// Where the level reader is in a file, for the second line of a fatal error
// (console/log.h): "in \"data/x.PHD\" at byte 1234", or for the compressed
// chunks of the fourth and fifth generations "in \"data/x.TR4\" at byte 56
// of the chunk at byte 1234" (the chunk's packed bytes in the file, the
// offset in its inflated bytes).
//
// A read_place lives while one level file is parsed from its bytes; the
// streams read inside it register themselves: every memory_stream is a
// chunk's inflated bytes, found in the file where tr4_read_chunk last began
// (read_place_chunk_begins), and every block_stream a block of whichever
// bytes it views. The innermost registered stream gives the offset.
#include <SDL.h>

class read_place {
public:
    // path may be null (a stream without a name): "in the level at byte N".
    read_place(const char* path, SDL_RWops* file_view);
    ~read_place();
    read_place(const read_place&) = delete;
    read_place& operator=(const read_place&) = delete;
};

// Streams inside the file's read; each push is undone by its pop.
void read_place_chunk_begins(SDL_RWops* src);
void read_place_push(SDL_RWops* view, bool chunk);
void read_place_pop();
