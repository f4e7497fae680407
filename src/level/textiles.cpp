#include "level/textiles.h"

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Writes a page of 65536 pixels, pixel(i) giving the RGBA bytes of pixel i
// as one word in memory order. The pages are far larger than the caches and
// are read next by the texture upload, not by the converter, so on x86 they
// are written with streaming stores, which do not first read the lines they
// overwrite.
template <typename Pixel>
void write_page(uint8_t* out, Pixel&& pixel) {
    uint32_t* words = reinterpret_cast<uint32_t*>(out);
#if defined(__SSE2__)
    if (reinterpret_cast<uintptr_t>(out) % 16 == 0) {
        for (int i = 0; i < 256 * 256; i += 4) {
            __m128i v = _mm_set_epi32(static_cast<int>(pixel(i + 3)), static_cast<int>(pixel(i + 2)),
                                      static_cast<int>(pixel(i + 1)), static_cast<int>(pixel(i)));
            _mm_stream_si128(reinterpret_cast<__m128i*>(words + i), v);
        }
        _mm_sfence();
        return;
    }
#endif
    for (int i = 0; i < 256 * 256; ++i) {
        uint32_t v = pixel(i);
        std::memcpy(words + i, &v, 4);
    }
}

uint32_t rgba_word(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    const uint8_t bytes[4] = {r, g, b, a};
    uint32_t word;
    std::memcpy(&word, bytes, 4);
    return word;
}

}  // namespace

void convert_textile8(const tr_textile8& src, const tr_colour palette[256], tr4_textile32& dst) {
    // One RGBA word per palette index, index 0 transparent whatever its colour.
    uint32_t lookup[256];
    lookup[0] = 0;
    for (int p = 1; p < 256; ++p) lookup[p] = rgba_word(palette[p].r, palette[p].g, palette[p].b, 255);
    const uint8_t* in = &src.pixels[0][0];
    write_page(&dst.pixels[0][0][0], [&](int i) { return lookup[in[i]]; });
}

void convert_textile16(const tr2_textile16& src, tr4_textile32& dst) {
    const uint16_t* in = &src.pixels[0][0];
#if defined(__SSE2__)
    // Eight pixels at a time: each channel's five bits moved to the top of
    // its byte, alpha 255, the whole pixel cleared where bit 15 is.
    uint8_t* out = &dst.pixels[0][0][0];
    if (reinterpret_cast<uintptr_t>(out) % 16 == 0) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i red = _mm_set1_epi32(0xF8);
        const __m128i green = _mm_set1_epi32(0xF800);
        const __m128i blue = _mm_set1_epi32(0xF80000);
        const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        auto word = [&](__m128i v) {
            const __m128i rgb = _mm_or_si128(
                _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 7), red), _mm_and_si128(_mm_slli_epi32(v, 6), green)),
                _mm_and_si128(_mm_slli_epi32(v, 19), blue));
            const __m128i opaque = _mm_srai_epi32(_mm_slli_epi32(v, 16), 31);
            return _mm_and_si128(_mm_or_si128(rgb, alpha), opaque);
        };
        for (int i = 0; i < 256 * 256; i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + 4 * i), word(_mm_unpacklo_epi16(v, zero)));
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + 4 * i + 16), word(_mm_unpackhi_epi16(v, zero)));
        }
        _mm_sfence();
        return;
    }
#endif
    write_page(&dst.pixels[0][0][0], [&](int i) {
        uint16_t v = in[i];
        if (!(v & 0x8000)) return uint32_t{0};
        return rgba_word(static_cast<uint8_t>(((v >> 10) & 31) * 8), static_cast<uint8_t>(((v >> 5) & 31) * 8),
                         static_cast<uint8_t>((v & 31) * 8), 255);
    });
}

void convert_textiles(tr_level& level) {
    // The last source page is checked before the pages are sized, so an
    // inconsistent page count fails without taking storage for it.
    if (level.game_version <= 2) {
        if (level.num_textiles > 0) (void)level.textiles8[level.num_textiles - 1];
        array_resize_for_overwrite(level.textiles32, level.num_textiles);
        for (uint32_t i = 0; i < level.num_textiles; ++i)
            convert_textile8(level.textiles8[i], level.palette, level.textiles32[i]);
        return;
    }
    if (level.textiles32_loaded) return;
    uint32_t pages = level.num_textiles >= level.num_misc_textiles ? level.num_textiles - level.num_misc_textiles : 0;
    if (pages > 0) (void)level.textiles16[pages - 1];
    if (level.textiles32.empty()) array_resize_head_unset(level.textiles32, level.num_textiles, pages);
    for (uint32_t i = 0; i < pages; ++i) convert_textile16(level.textiles16[i], level.textiles32[i]);
}
