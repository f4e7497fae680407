#include "level/read_place.h"

#include <cstdint>
#include <string>

#include "console/log.h"
#include "level/memory_stream.h"

namespace {

constexpr int max_depth = 8;

struct place_stream {
    SDL_RWops* view;
    bool chunk;
    int64_t chunk_offset;  // in the file, for a chunk
};

// The one read in progress; deeper streams than the stack holds are
// counted, not tracked.
struct place_state {
    bool active = false;
    std::string path;
    place_stream streams[max_depth];  // [0] is the file's
    int depth = 0;
    int64_t next_chunk_offset = -1;
    fatal_place previous = nullptr;
} place;

bool holds(SDL_RWops* view, const Uint8* at) {
    return view && at >= view->hidden.mem.base && at <= view->hidden.mem.stop;
}

int64_t offset_in(SDL_RWops* view, const Uint8* at) { return static_cast<int64_t>(at - view->hidden.mem.base); }

// The file's offset of a position in the file's bytes or one of its views.
int64_t file_offset(const Uint8* at) {
    SDL_RWops* file = place.streams[0].view;
    return holds(file, at) ? offset_in(file, at) : -1;
}

bool describe(std::string& where) {
    if (!place.active) return false;
    // The innermost view that is tracked.
    int top = (place.depth < max_depth ? place.depth : max_depth) - 1;
    view_bytes bytes;
    while (top > 0 && !view_of(place.streams[top].view, bytes)) --top;
    const Uint8* here = place.streams[top].view->hidden.mem.here;
    where = place.path.empty() ? "in the level" : "in \"" + place.path + "\"";
    const int64_t in_file = file_offset(here);
    if (in_file >= 0) {
        where += " at byte " + std::to_string(in_file);
        return true;
    }
    // In a chunk's inflated bytes: the innermost chunk that holds them.
    for (int i = top; i > 0; --i) {
        const place_stream& s = place.streams[i];
        if (!s.chunk || !holds(s.view, here)) continue;
        where += " at byte " + std::to_string(offset_in(s.view, here)) + " of the chunk";
        if (s.chunk_offset >= 0) where += " at byte " + std::to_string(s.chunk_offset);
        return true;
    }
    return true;
}

}  // namespace

read_place::read_place(const char* path, SDL_RWops* file_view) {
    place = place_state();
    view_bytes bytes;
    place.active = view_of(file_view, bytes);
    if (!place.active) return;
    place.path = path ? path : "";
    place.streams[0] = {file_view, false, -1};
    place.depth = 1;
    place.previous = fatal_set_place(describe);
}

read_place::~read_place() {
    if (!place.active) return;
    fatal_set_place(place.previous);
    place = place_state();
}

void read_place_chunk_begins(SDL_RWops* src) {
    if (!place.active) return;
    view_bytes view;
    place.next_chunk_offset = view_of(src, view) ? file_offset(view.here) : -1;
}

void read_place_push(SDL_RWops* view, bool chunk) {
    if (!place.active) return;
    if (place.depth < max_depth) place.streams[place.depth] = {view, chunk, chunk ? place.next_chunk_offset : -1};
    place.depth++;
}

void read_place_pop() {
    if (place.active && place.depth > 1) place.depth--;
}
