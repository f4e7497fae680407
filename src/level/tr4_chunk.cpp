#include "level/tr4_chunk.h"

#include <zlib.h>

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/log.h"
#include "level/primitives.h"
#include "level/read_place.h"

namespace {

// The check value the stream ends with, big-endian after the deflate data.
uint32_t stored_check(const Bytef* end) {
    return static_cast<uint32_t>(end[-4]) << 24 | static_cast<uint32_t>(end[-3]) << 16 |
           static_cast<uint32_t>(end[-2]) << 8 | end[-1];
}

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
    // zlib sums its check value a byte at a time; the chunk's is summed
    // here instead, sixteen bytes at a time. The stream's header and its
    // four check bytes are still read and required.
    if (inflateValidate(&z, 0) != Z_OK) {
        inflateEnd(&z);
        fatal_error("%s: uncompress", reader);
    }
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
    const Bytef* consumed = z.next_in;
    inflateEnd(&z);
    if (result != Z_STREAM_END) fatal_error("%s: uncompress", reader);
    if (chunk_adler32(out.data(), produced) != stored_check(consumed))
        fatal_error("%s: uncompress", reader);
    if (produced != size) fatal_error("%s: uncompress size mismatch", reader);
    out.resize(produced);
    return out;
}

}  // namespace

uint32_t chunk_adler32(const uint8_t* bytes, size_t size) {
    constexpr uint32_t base = 65521;
    // The most bytes whose sums cannot pass 32 bits before they are reduced
    // (zlib's bound), a whole number of 16-byte steps.
    constexpr size_t most = 5552;
    static_assert(most % 16 == 0, "whole steps");
    uint32_t a = 1;
    uint32_t b = 0;
    while (size > 0) {
        size_t block = std::min(size, most);
        size -= block;
#if defined(__SSE2__)
        const size_t steps = block / 16;
        if (steps > 0) {
            // Per step of x[0..15]: a grows by the sum of x, b by 16 times
            // a before the step and by x[i] times (16 - i).
            const __m128i zero = _mm_setzero_si128();
            const __m128i first = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
            const __m128i second = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
            __m128i sums = zero;     // of the bytes so far
            __m128i earlier = zero;  // of `sums` before each step
            __m128i weighted = zero;
            for (size_t k = 0; k < steps; ++k) {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k));
                earlier = _mm_add_epi32(earlier, sums);
                sums = _mm_add_epi32(sums, _mm_sad_epu8(x, zero));
                weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(x, zero), first));
                weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(x, zero), second));
            }
            auto total = [](__m128i v) {
                uint32_t lanes[4];
                _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), v);
                return lanes[0] + lanes[1] + lanes[2] + lanes[3];
            };
            b += static_cast<uint32_t>(16 * steps) * a + 16 * total(earlier) + total(weighted);
            a += total(sums);
            bytes += 16 * steps;
            block -= 16 * steps;
        }
#endif
        for (size_t i = 0; i < block; ++i) {
            a += bytes[i];
            b += a;
        }
        bytes += block;
        a %= base;
        b %= base;
    }
    return b << 16 | a;
}

byte_block tr4_read_chunk(SDL_RWops* src, uint32_t uncomp_size, uint32_t comp_size, const char* reader,
                          const char* read_message) {
    read_place_chunk_begins(src);
    require_bytes(src, comp_size, read_message);
    // A view's packed bytes are inflated where they are; others are copied first.
    view_bytes view;
    byte_block packed;
    const uint8_t* bytes = nullptr;
    if (view_of(src, view)) {
        bytes = view.here;
        view_take(src, comp_size);
    } else {
        packed.resize(comp_size);
        if (comp_size > 0 && SDL_RWread(src, packed.data(), 1, static_cast<int>(comp_size)) != static_cast<int>(comp_size))
            fatal_error("%s", read_message);
        bytes = packed.data();
    }
    if (uncomp_size > tr4_max_chunk_size) fatal_error("%s: uncompress", reader);
    return inflate_exactly(bytes, comp_size, uncomp_size, reader);
}
