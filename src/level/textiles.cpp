#include "level/textiles.h"

#include <cstring>

void convert_textile8(const tr_textile8& src, const tr_colour palette[256], tr4_textile32& dst) {
    // One RGBA word per palette index, index 0 transparent whatever its colour.
    uint8_t lookup[256][4];
    std::memset(lookup[0], 0, 4);
    for (int p = 1; p < 256; ++p) {
        lookup[p][0] = palette[p].r;
        lookup[p][1] = palette[p].g;
        lookup[p][2] = palette[p].b;
        lookup[p][3] = 255;
    }
    const uint8_t* in = &src.pixels[0][0];
    uint8_t* out = &dst.pixels[0][0][0];
    for (int i = 0; i < 256 * 256; ++i) std::memcpy(out + 4 * i, lookup[in[i]], 4);
}

void convert_textile16(const tr2_textile16& src, tr4_textile32& dst) {
    const uint16_t* in = &src.pixels[0][0];
    uint8_t* out = &dst.pixels[0][0][0];
    for (int i = 0; i < 256 * 256; ++i) {
        uint16_t v = in[i];
        uint8_t* px = out + 4 * i;
        if (v & 0x8000) {
            px[0] = static_cast<uint8_t>(((v >> 10) & 31) * 8);
            px[1] = static_cast<uint8_t>(((v >> 5) & 31) * 8);
            px[2] = static_cast<uint8_t>((v & 31) * 8);
            px[3] = 255;
        } else {
            px[0] = px[1] = px[2] = px[3] = 0;
        }
    }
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
    if (level.textiles32.empty()) array_resize(level.textiles32, level.num_textiles);
    for (uint32_t i = 0; i < pages; ++i) convert_textile16(level.textiles16[i], level.textiles32[i]);
}
