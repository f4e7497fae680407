/*
 * Reads little-endian values, colours, faces and texture pages from an SDL stream, and holds the
 * bounds checks and the record_block loading that the list readers build on. Streams over memory
 * are recognised by view_of and read in place; others go through SDL_RWread. Failures are reported
 * by fatal_error under the name of the primitive or page reader concerned, and block reads work
 * out which field would have run short so as to give the same message. Counts are held against the
 * bytes left before memory is sized for them.
 */
#include "level/primitives.h"

#include <algorithm>
#include <climits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/log.h"
#include "level/memory_stream.h"

namespace {

// One value of `width` bytes for the named primitive; the end of the stream
// or an error is fatal with the primitive's name.
void read_raw(SDL_RWops* src, void* dst, int width, const char* name) {
    if (!src) fatal_error("%s: src == NULL", name);
    view_bytes view;
    if (view_of(src, view)) {
        // As the stream's own read: a value cut short takes the bytes left.
        const size_t n = static_cast<size_t>(width);
        if (view.left < n) {
            view_take(src, view.left);
            fatal_error("%s", name);
        }
        std::memcpy(dst, view.here, n);
        view_take(src, n);
        return;
    }
    // One item of width bytes is asked for, so a value cut short counts as 0 items and fails along
    // with errors.
    if (SDL_RWread(src, dst, width, 1) <= 0) fatal_error("%s", name);
}

// Maps a layout letter to the single-value reader for that type, which is the name a short block
// read reports. Letters not listed fall through to read_float.
const char* field_reader(char code) {
    switch (code) {
        case 'b': return "read_bit8";
        case 'B': return "read_bitu8";
        case 'h': return "read_bit16";
        case 'H': return "read_bitu16";
        case 'i': return "read_bit32";
        case 'I': return "read_bitu32";
    }
    return "read_float";
}

// Negation of a file integer before it becomes a float; done in 64 bits so
// that the most negative 32-bit value does not overflow.
float negated(int64_t v) { return static_cast<float>(-v); }

// Reads a whole page; the row reads of the page readers fail on the same
// files with the same message.
void read_page(SDL_RWops* src, void* dst, size_t bytes, const char* name) {
    if (!src) fatal_error("%s", name);
    if (SDL_RWread(src, dst, 1, static_cast<int>(bytes)) != static_cast<int>(bytes)) fatal_error("%s", name);
}

// Copies a page of four-byte pixels from `in` to `out` with their first and
// third bytes swapped (blue, green, red, alpha to RGBA).
void swap_red_blue(const uint8_t* in, uint8_t* out) {
    constexpr size_t bytes = sizeof(tr4_textile32::pixels);
#if defined(__SSE2__)
    // On the little-endian lanes a pixel with bytes B, G, R, A is 0xAARRGGBB. keep holds A and G
    // in place, the right shift brings R to the low byte and the left shift brings B to the third,
    // giving 0xAABBGGRR, which is stored as R, G, B, A.
    const __m128i keep = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
    const __m128i low = _mm_set1_epi32(0xFF);
    const __m128i third = _mm_set1_epi32(0xFF0000);
    // Four pixels a step, which needs a page size divisible by 16. Loads and stores are the
    // unaligned kind, since a page may start at any address in a view.
    for (size_t b = 0; b < bytes; b += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + b));
        const __m128i y = _mm_or_si128(_mm_and_si128(x, keep),
                                       _mm_or_si128(_mm_and_si128(_mm_srli_epi32(x, 16), low),
                                                    _mm_and_si128(_mm_slli_epi32(x, 16), third)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b), y);
    }
#else
    for (size_t b = 0; b < bytes; b += 4) {
        out[b] = in[b + 2];
        out[b + 1] = in[b + 1];
        out[b + 2] = in[b];
        out[b + 3] = in[b + 3];
    }
#endif
}

}  // namespace

int8_t read_bit8(SDL_RWops* src) {
    int8_t v;
    read_raw(src, &v, 1, "read_bit8");
    return v;
}

uint8_t read_bitu8(SDL_RWops* src) {
    uint8_t v;
    read_raw(src, &v, 1, "read_bitu8");
    return v;
}

int16_t read_bit16(SDL_RWops* src) {
    uint8_t b[2];
    read_raw(src, b, 2, "read_bit16");
    // Put together from bytes, so the result does not depend on the machine's byte order.
    return static_cast<int16_t>(le16(b));
}

uint16_t read_bitu16(SDL_RWops* src) {
    uint8_t b[2];
    read_raw(src, b, 2, "read_bitu16");
    return le16(b);
}

int32_t read_bit32(SDL_RWops* src) {
    uint8_t b[4];
    read_raw(src, b, 4, "read_bit32");
    return static_cast<int32_t>(le32(b));
}

uint32_t read_bitu32(SDL_RWops* src) {
    uint8_t b[4];
    read_raw(src, b, 4, "read_bitu32");
    return le32(b);
}

float read_float(SDL_RWops* src) {
    uint8_t b[4];
    read_raw(src, b, 4, "read_float");
    uint32_t bits = le32(b);
    float f;
    // Copies the bit pattern; a cast would convert the integer's value instead, and a pointer cast
    // would break the aliasing rules.
    std::memcpy(&f, &bits, 4);
    return f;
}

// The separate statements fix the file order x, y, z. y and z change sign, so (1, 2, 3) is
// returned as (1, -2, -3).
vector3 read_vertex16(SDL_RWops* src) {
    int16_t x = read_bit16(src);
    int16_t y = read_bit16(src);
    int16_t z = read_bit16(src);
    return {static_cast<float>(x), negated(y), negated(z)};
}

vector3 read_vertex32(SDL_RWops* src) {
    int32_t x = read_bit32(src);
    int32_t y = read_bit32(src);
    int32_t z = read_bit32(src);
    return {static_cast<float>(x), negated(y), negated(z)};
}

vector3 read_vector_float(SDL_RWops* src) {
    float x = read_float(src);
    float y = read_float(src);
    float z = read_float(src);
    return {x, -y, -z};
}

tr_colour read_colour(SDL_RWops* src) {
    tr_colour c;
    // Scales a 6-bit component to 8 bits: 63 becomes 252. The cast keeps the low byte, so a value
    // of 64 or more wraps, 64 giving 0.
    c.r = static_cast<uint8_t>(read_bitu8(src) * 4);
    c.g = static_cast<uint8_t>(read_bitu8(src) * 4);
    c.b = static_cast<uint8_t>(read_bitu8(src) * 4);
    c.pad = 0;
    return c;
}

tr_colour4 read_colour4(SDL_RWops* src) {
    tr_colour4 c;
    c.r = static_cast<uint8_t>(read_bitu8(src) * 4);
    c.g = static_cast<uint8_t>(read_bitu8(src) * 4);
    c.b = static_cast<uint8_t>(read_bitu8(src) * 4);
    c.a = static_cast<uint8_t>(read_bitu8(src) * 4);
    return c;
}

void read_palette(SDL_RWops* src, tr_colour palette[256]) {
    // The 768 bytes are obtained before the loop, so a short palette is fatal with no entry
    // changed.
    record_block block(src, 256, "BBB");
    for (int i = 0; i < 256; ++i) {
        palette[i].r = static_cast<uint8_t>(block.u8() * 4);
        palette[i].g = static_cast<uint8_t>(block.u8() * 4);
        palette[i].b = static_cast<uint8_t>(block.u8() * 4);
        palette[i].pad = 0;
    }
}

void read_palette16(SDL_RWops* src, tr_colour4 palette16[256]) {
    record_block block(src, 256, "BBBB");
    for (int i = 0; i < 256; ++i) {
        palette16[i].r = static_cast<uint8_t>(block.u8() * 4);
        palette16[i].g = static_cast<uint8_t>(block.u8() * 4);
        palette16[i].b = static_cast<uint8_t>(block.u8() * 4);
        palette16[i].a = static_cast<uint8_t>(block.u8() * 4);
    }
}

void read_lightmap(SDL_RWops* src, uint8_t lightmap[8192]) {
    record_block block(src, 8192, "B");
    // Single bytes need no decoding, so the block is copied whole; the constructor has already
    // made sure that all 8192 are there.
    std::memcpy(lightmap, block.bytes(), 8192);
}

void read_tr_face4(SDL_RWops* src, tr_face4& face) {
    record_block block(src, 1, tr_face4_layout);
    block.face4(face, false);
}

void read_tr_face3(SDL_RWops* src, tr_face3& face) {
    record_block block(src, 1, tr_face3_layout);
    block.face3(face, false);
}

void read_tr4_face4(SDL_RWops* src, tr_face4& face) {
    record_block block(src, 1, tr4_face4_layout);
    block.face4(face, true);
}

void read_tr4_face3(SDL_RWops* src, tr_face3& face) {
    record_block block(src, 1, tr4_face3_layout);
    block.face3(face, true);
}

void read_tr_textile8(SDL_RWops* src, tr_textile8& page) {
    read_page(src, page.pixels, sizeof(page.pixels), "read_tr_textile8");
}

void read_tr2_textile16(SDL_RWops* src, tr2_textile16& page) {
    read_page(src, page.pixels, sizeof(page.pixels), "read_tr2_textile16");
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
    for (auto& row : page.pixels)
        for (uint16_t& v : row) v = SDL_Swap16(v);
#endif
}

void read_tr4_textile32(SDL_RWops* src, tr4_textile32& page) {
    // From a view the page is swapped as it is copied out, in one pass.
    view_bytes view;
    // A view with too little left falls through to read_page, which fails with the usual message.
    if (view_of(src, view) && view.left >= sizeof(page.pixels)) {
        swap_red_blue(view.here, &page.pixels[0][0][0]);
        view_take(src, sizeof(page.pixels));
        return;
    }
    read_page(src, page.pixels, sizeof(page.pixels), "read_tr4_textile32");
    // Other streams are read straight into the page and then have red and blue exchanged in place.
    for (auto& row : page.pixels)
        for (auto& px : row) std::swap(px[0], px[2]);
}

void read_tr_textiles8(tr_level& level, SDL_RWops* src, uint32_t count) {
    // Pages have no checks of their own: a count the stream cannot hold
    // fails as the first short page would, before the pages are sized.
    require_bytes(src, static_cast<uint64_t>(count) * sizeof(tr_textile8), "read_tr_textile8");
    // The pages are left unset here because the loop fills each of them completely or ends in a
    // fatal error.
    array_resize_for_overwrite(level.textiles8, count);
    for (tr_textile8& page : level.textiles8) read_tr_textile8(src, page);
}

void read_tr2_textiles16(tr_level& level, SDL_RWops* src, uint32_t count) {
    require_bytes(src, static_cast<uint64_t>(count) * sizeof(tr2_textile16), "read_tr2_textile16");
    array_resize_for_overwrite(level.textiles16, count);
    for (tr2_textile16& page : level.textiles16) read_tr2_textile16(src, page);
}

uint64_t stream_bytes_left(SDL_RWops* src) {
    if (!src) return 0;
    view_bytes view;
    if (view_of(src, view)) return view.left;
    // SDL streams are measured by seeking to the end and back, so src must be seekable; its
    // position is restored before the result is looked at.
    int here = SDL_RWseek(src, 0, RW_SEEK_CUR);
    int end = SDL_RWseek(src, 0, RW_SEEK_END);
    SDL_RWseek(src, here, RW_SEEK_SET);
    // A stream that cannot tell its position counts as empty, so require_bytes then refuses any
    // nonzero size.
    if (here < 0 || end < here) return 0;
    return static_cast<uint64_t>(end - here);
}

void require_bytes(SDL_RWops* src, uint64_t bytes, const char* message) {
    if (bytes > stream_bytes_left(src)) fatal_error("%s", message);
}

void seek_within(SDL_RWops* src, uint64_t position) {
    int end = SDL_RWseek(src, 0, RW_SEEK_END);
    // Returns with the stream still at its end, so a bad position shows up as a failure of the
    // next read.
    if (end < 0 || position >= static_cast<uint64_t>(end)) return;
    SDL_RWseek(src, static_cast<int>(position), RW_SEEK_SET);
}

void skip_elements(SDL_RWops* src, uint64_t count, uint32_t element_size) {
    // A 32-bit count times a 32-bit size fits in 64 bits, so the count readers below cannot
    // overflow it.
    uint64_t bytes = count * element_size;
    uint64_t left = stream_bytes_left(src);
    // Skipping past the end is not fatal in itself: the stream stops there and the next read that
    // needs bytes fails.
    if (bytes > left) {
        SDL_RWseek(src, 0, RW_SEEK_END);
        return;
    }
    SDL_RWseek(src, static_cast<int>(bytes), RW_SEEK_CUR);
}

void read_count_only32(SDL_RWops* src, tr_count_only& list, uint32_t element_size) {
    list.n = read_bitu32(src);
    skip_elements(src, list.n, element_size);
}

void read_count_only16(SDL_RWops* src, tr_count_only& list, uint32_t element_size) {
    list.n = read_bitu16(src);
    skip_elements(src, list.n, element_size);
}

// Finds the field in which the data runs out, by taking off the whole records and walking the
// widths of the rest. For "IHHIIH", 18 bytes, and 23 available, 5 lie in the second record: the
// first field ends at 4, the next at 6, so the answer is read_bitu16. Data ending between two
// records names the first field of the next.
const char* layout_short_read_message(const char* layout, uint64_t bytes_available) {
    uint32_t size = layout_size(layout);
    uint64_t in_record = size ? bytes_available % size : 0;
    uint64_t offset = 0;
    for (const char* c = layout; *c; ++c) {
        offset += static_cast<uint64_t>(layout_field_width(*c));
        if (offset > in_record) return field_reader(*c);
    }
    return field_reader(layout[0]);
}

record_block::record_block(SDL_RWops* src, uint32_t count, const char* layout) {
    if (!src) fatal_error("%s: src == NULL", field_reader(layout[0]));
    // Computed in 64 bits, so a huge count is compared at its true size and rejected before read
    // allocates anything.
    uint64_t need = static_cast<uint64_t>(count) * layout_size(layout);
    uint64_t left = stream_bytes_left(src);
    if (need > left) fatal_error("%s", layout_short_read_message(layout, left));
    read(src, need);
    // Reached when the stream delivers less than its size promised; the message is then worked out
    // from the bytes that did arrive.
    if (!complete_) fatal_error("%s", layout_short_read_message(layout, size_));
}

// Takes what is there and leaves the failure to the use of the block, so checks on the early
// fields of a cut record still come first.
record_block::record_block(SDL_RWops* src, uint32_t count, const char* layout, up_to_end_t) {
    if (!src) fatal_error("%s: src == NULL", field_reader(layout[0]));
    uint64_t need = static_cast<uint64_t>(count) * layout_size(layout);
    read(src, std::min(need, stream_bytes_left(src)));
    // read was asked for no more than the stream has, so it can succeed and still fall short of
    // need; only this comparison marks such a block incomplete.
    if (size_ != need) complete_ = false;
}

// Reads `bytes` bytes (no more than the stream holds); fewer arriving leaves
// the block incomplete.
void record_block::read(SDL_RWops* src, uint64_t bytes) {
    if (bytes == 0) return;
    view_bytes view;
    if (view_of(src, view)) {
        size_ = static_cast<size_t>(std::min<uint64_t>(bytes, view.left));
        // The block points into the stream's own bytes with no copy made, so those bytes must
        // outlive it. src has moved past them already.
        data_ = view.here;
        view_take(src, size_);
        if (size_ != bytes) complete_ = false;
        return;
    }
    copy_.resize(static_cast<size_t>(bytes));
    int got = SDL_RWread(src, copy_.data(), 1, static_cast<int>(bytes));
    // An error return becomes 0 bytes, so that the comparison and the resize below do not see a
    // negative number as a huge size.
    if (got < 0) got = 0;
    if (static_cast<uint64_t>(got) != bytes) {
        copy_.resize(static_cast<size_t>(got));
        complete_ = false;
    }
    // Set after the last resize, so that pointer and size describe the bytes that really arrived.
    data_ = copy_.data();
    size_ = copy_.size();
}
