#include "render/textures.h"

#include <GL/gl.h>

#include <cstdint>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "level/level.h"
#include "render/renderer.h"

namespace {

constexpr int page_size = 256;

// The next smaller mipmap level of a square RGBA image: each byte is the
// rounded mean (a + b + c + d + 2) / 4 of its 2 x 2 block, as
// gluBuild2DMipmaps computes it for an image whose sides are powers of two,
// so that every level is the one GLU built, without its per-byte loops.
// On x86 two output pixels are made at a time from 16-bit sums, which hold
// the largest sum, 4 * 255 + 2.
void halve(const uint8_t* src, int size, uint8_t* dst) {
    const int half = size / 2;
    const size_t row = static_cast<size_t>(size) * 4;
    for (int y = 0; y < half; ++y) {
        const uint8_t* a = src + 2 * static_cast<size_t>(y) * row;
        const uint8_t* b = a + row;
        uint8_t* out = dst + static_cast<size_t>(y) * half * 4;
        int x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i two = _mm_set1_epi16(2);
        for (; x + 2 <= half; x += 2) {
            const __m128i top = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 8 * x));
            const __m128i bottom = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 8 * x));
            // Columns 2x, 2x + 1 and 2x + 2, 2x + 3, each pair summed over both rows.
            const __m128i left = _mm_add_epi16(_mm_unpacklo_epi8(top, zero), _mm_unpacklo_epi8(bottom, zero));
            const __m128i right = _mm_add_epi16(_mm_unpackhi_epi8(top, zero), _mm_unpackhi_epi8(bottom, zero));
            const __m128i sums = _mm_unpacklo_epi64(_mm_add_epi16(left, _mm_srli_si128(left, 8)),
                                                    _mm_add_epi16(right, _mm_srli_si128(right, 8)));
            const __m128i means = _mm_srli_epi16(_mm_add_epi16(sums, two), 2);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * x), _mm_packus_epi16(means, zero));
        }
#endif
        for (; x < half; ++x)
            for (int c = 0; c < 4; ++c)
                out[4 * x + c] =
                    static_cast<uint8_t>((a[8 * x + c] + a[8 * x + 4 + c] + b[8 * x + c] + b[8 * x + 4 + c] + 2) / 4);
    }
}

// Uploads a page and its whole mipmap chain, 256 x 256 down to 1 x 1, into
// the bound texture, with the internal format of 4 components.
void upload_mipmapped_page(const uint8_t* page, std::vector<uint8_t>& chain) {
    // Levels 1 and smaller, one after the other.
    chain.resize(static_cast<size_t>(page_size) * page_size * 4 / 3 + 4);
    const uint8_t* level = page;
    uint8_t* next = chain.data();
    int size = page_size;
    for (int n = 0;; ++n) {
        glTexImage2D(GL_TEXTURE_2D, n, 4, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, level);
        if (size == 1) break;
        halve(level, size, next);
        level = next;
        size /= 2;
        next += static_cast<size_t>(size) * size * 4;
    }
}

// Floats, so that one half is exact: texture × colour × 2 is then the
// colour itself, to the bit.
void build_half_texel() {
    const GLfloat half[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    glGenTextures(1, &renderer.half_texel);
    glBindTexture(GL_TEXTURE_2D, renderer.half_texel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, half);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace

void textures_build(const tr_level& level) {
    textures_release();
    uint32_t pages = level.textiles32.count();
    std::vector<uint32_t>& names = renderer.textures;
    names.assign(pages + 1, 0);
    // The last entry stays 0: binding it means "no texture".
    if (pages != 0) glGenTextures(static_cast<GLsizei>(pages), names.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelZoom(1.0f, 1.0f);
    std::vector<uint8_t> chain;
    for (uint32_t j = 0; j < pages; ++j) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, names[j]);
        // A mipmap filter while the levels go in makes the driver take
        // storage for the whole chain with the first level, instead of
        // storage per level that it gathers later; the pages are then
        // drawn with GL_LINEAR as always.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        upload_mipmapped_page(&level.textiles32[j].pixels[0][0][0], chain);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glDisable(GL_TEXTURE_2D);
    }
    build_half_texel();
}

void textures_release() {
    std::vector<uint32_t>& names = renderer.textures;
    if (!names.empty()) glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
    std::vector<uint32_t>().swap(names);
    if (renderer.half_texel) glDeleteTextures(1, &renderer.half_texel);
    renderer.half_texel = 0;
}
