#include "level/tr4_chunk.h"

#include <zlib.h>

#include <algorithm>

#include "console/log.h"
#include "level/primitives.h"
#include "level/read_place.h"

namespace {

// Inflates the `packed` bytes of input into exactly `size` bytes with the
// outcomes of zlib's uncompress: a broken or unfinished stream is
// "uncompress", a stream that ends early is "uncompress size mismatch". The
// output buffer starts at a modest size and doubles as it fills, up to the
// declared size, so a lying size costs little more memory than the data
// really produces.
byte_block inflate_exactly(const uint8_t* input, size_t packed, uint32_t size, const char* reader) {
    Bytef none = 0;
    Bytef* in = packed > 0 ? const_cast<Bytef*>(input) : &none;
    if (size == 0) {
        // Nothing to hold: zlib's own uncompress judges the stream.
        Bytef nothing = 0;
        uLongf produced = 0;
        if (uncompress(&nothing, &produced, in, static_cast<uLong>(packed)) != Z_OK)
            fatal_error("%s: uncompress", reader);
        if (produced != 0) fatal_error("%s: uncompress size mismatch", reader);
        return {};
    }
    z_stream z{};
    if (inflateInit(&z) != Z_OK) fatal_error("%s: uncompress", reader);
    z.next_in = in;
    z.avail_in = static_cast<uInt>(packed);

    byte_block out;
    size_t capacity = std::min<size_t>(size, std::max<size_t>(packed * 8, 4u << 20));
    int result = Z_OK;
    while (true) {
        out.resize(std::max<size_t>(capacity, 1));
        z.next_out = out.data() + z.total_out;
        z.avail_out = static_cast<uInt>(capacity - z.total_out);
        result = inflate(&z, Z_FINISH);
        if (result == Z_STREAM_END || capacity == size) break;
        if (result != Z_BUF_ERROR && result != Z_OK) break;
        if (z.avail_out != 0) break;  // input ran out before the stream ended
        capacity = std::min<size_t>(size, capacity * 2);
    }
    size_t produced = z.total_out;
    inflateEnd(&z);
    if (result != Z_STREAM_END) fatal_error("%s: uncompress", reader);
    if (produced != size) fatal_error("%s: uncompress size mismatch", reader);
    out.resize(produced);
    return out;
}

}  // namespace

byte_block tr4_read_chunk(SDL_RWops* src, uint32_t uncomp_size, uint32_t comp_size, const char* reader,
                          const char* read_message) {
    read_place_chunk_begins(src);
    require_bytes(src, comp_size, read_message);
    view_bytes view;
    if (view_of(src, view)) {
        view_take(src, comp_size);
        if (uncomp_size > tr4_max_chunk_size) fatal_error("%s: uncompress", reader);
        return inflate_exactly(view.here, comp_size, uncomp_size, reader);
    }
    byte_block packed(comp_size);
    if (comp_size > 0 && SDL_RWread(src, packed.data(), 1, static_cast<int>(comp_size)) != static_cast<int>(comp_size))
        fatal_error("%s", read_message);
    if (uncomp_size > tr4_max_chunk_size) fatal_error("%s: uncompress", reader);
    return inflate_exactly(packed.data(), packed.size(), uncomp_size, reader);
}
