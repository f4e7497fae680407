// Texture pages turned into 32-bit RGBA pages.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "level/textiles.h"
#include "support/fatal_catcher.h"

namespace {

// Expected colour in the same byte order as a 32-bit pixel: red, green, blue, alpha.
struct rgba {
    uint8_t r, g, b, a;
};

// Takes row before column, matching the pixel array. The checks are EXPECT, so one call reports
// each wrong channel instead of stopping at the first. A failure shows only channel values, so
// looping callers add a SCOPED_TRACE to identify the case.
void expect_pixel(const tr4_textile32& page, int row, int col, rgba want) {
    const uint8_t* p = page.pixels[row][col];
    EXPECT_EQ(p[0], want.r);
    EXPECT_EQ(p[1], want.g);
    EXPECT_EQ(p[2], want.b);
    EXPECT_EQ(p[3], want.a);
}

}  // namespace

TEST(Textiles, EightBitPixelsGoThroughThePaletteAndIndexZeroIsTransparent) {
    tr_colour palette[256];
    palette[0] = {200, 100, 50, 0};  // not black, yet index 0 stays transparent
    palette[7] = {252, 128, 4, 0};
    palette[255] = {8, 16, 24, 0};
    struct pixel_case {
        uint8_t index;
        rgba want;
    };
    const pixel_case cases[] = {
        {0, {0, 0, 0, 0}},
        {7, {252, 128, 4, 255}},
        {255, {8, 16, 24, 255}},
        {1, {0, 0, 0, 255}},  // a black palette entry is opaque black
    };
    // A 256 by 256 page at four bytes per pixel takes 262144 bytes, so the pages live on the heap
    // rather than the stack. make_unique value-initialises the page, which the untouched-pixel
    // check at the end of this test relies on.
    auto src = std::make_unique<tr_textile8>();
    auto dst = std::make_unique<tr4_textile32>();
    // Cases run along an anti-diagonal: case 1 goes to row 1, column 254. A conversion that
    // swapped rows and columns, or mirrored a row, would put the colours in the wrong place and
    // fail.
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) src->pixels[i][255 - i] = cases[i].index;
    convert_textile8(*src, palette, *dst);
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        SCOPED_TRACE(int(cases[i].index));
        expect_pixel(*dst, int(i), int(255 - i), cases[i].want);
    }
    expect_pixel(*dst, 200, 3, {0, 0, 0, 0});  // untouched pixels are index 0
}

TEST(Textiles, SixteenBitPixelsNeedBit15AndKeepFiveBitsPerChannel) {
    struct pixel_case {
        uint16_t value;
        rgba want;
    };
    // Bit 15 decides opacity, and without it the colour is cleared too, so 0x7FFF gives four
    // zeros. With it, each five-bit channel is multiplied by 8: fields 1, 2 and 3 become 8, 16 and
    // 24, and the maximum 31 becomes 248, not 255.
    const pixel_case cases[] = {
        {0x7FFF, {0, 0, 0, 0}},
        {0x0000, {0, 0, 0, 0}},
        {0x8000, {0, 0, 0, 255}},
        {0xFFFF, {248, 248, 248, 255}},
        {0x8000 | (1 << 10) | (2 << 5) | 3, {8, 16, 24, 255}},
        {0x8000 | (31 << 10), {248, 0, 0, 255}},
        {0x8000 | (31 << 5), {0, 248, 0, 255}},
        {0x8000 | 31, {0, 0, 248, 255}},
    };
    auto src = std::make_unique<tr2_textile16>();
    auto dst = std::make_unique<tr4_textile32>();
    // The last row is used, with cases 30 columns apart. Eight cases end at column 210; a tenth
    // would land on column 270, outside the row.
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) src->pixels[255][i * 30] = cases[i].value;
    convert_textile16(*src, *dst);
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        SCOPED_TRACE(cases[i].value);
        expect_pixel(*dst, 255, int(i * 30), cases[i].want);
    }
}

TEST(Textiles, EverySixteenBitValueConvertsByItsChannels) {
    // A page holds each of the 65536 values once.
    auto src = std::make_unique<tr2_textile16>();
    auto dst = std::make_unique<tr4_textile32>();
    // The high byte picks the row and the low byte the column. For example, 0x8421 sits at row
    // 132, column 33, and must become 8, 8, 8, 255.
    for (uint32_t v = 0; v < 65536; ++v) src->pixels[v / 256][v % 256] = static_cast<uint16_t>(v);
    convert_textile16(*src, *dst);
    // Mismatches are counted and checked once, so a broken conversion gives one failure with a
    // total instead of thousands of messages.
    int wrong = 0;
    for (uint32_t v = 0; v < 65536; ++v) {
        const bool opaque = (v & 0x8000) != 0;
        const uint8_t want[4] = {static_cast<uint8_t>(opaque ? ((v >> 10) & 31) * 8 : 0),
                                 static_cast<uint8_t>(opaque ? ((v >> 5) & 31) * 8 : 0),
                                 static_cast<uint8_t>(opaque ? (v & 31) * 8 : 0), static_cast<uint8_t>(opaque ? 255 : 0)};
        wrong += std::memcmp(dst->pixels[v / 256][v % 256], want, 4) != 0;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(Textiles, FirstGenerationPagesAreAllConverted) {
    tr_level level;
    level.game_version = 2;
    level.num_textiles = 2;
    array_resize(level.textiles8, 2);
    level.palette[9] = {40, 80, 120, 0};
    // The marked pixel is on the second page, so converting just the first page would fail the
    // test.
    level.textiles8[1].pixels[10][20] = 9;
    convert_textiles(level);
    ASSERT_EQ(level.textiles32.count(), 2u);
    expect_pixel(level.textiles32[1], 10, 20, {40, 80, 120, 255});
    expect_pixel(level.textiles32[0], 10, 20, {0, 0, 0, 0});
}

TEST(Textiles, LaterGenerationsConvertSixteenBitPagesButNotMiscPages) {
    tr_level level;
    // Three pages less two misc pages leaves one to convert, so index 0 is converted and indices 1
    // and 2 must stay as they are.
    level.game_version = 6;
    level.num_textiles = 3;
    level.num_misc_textiles = 2;
    array_resize(level.textiles16, 3);
    array_resize(level.textiles32, 3);  // sized by the misc chunk
    level.textiles16[0].pixels[0][0] = 0xFFFF;
    level.textiles16[1].pixels[0][0] = 0xFFFF;  // a misc slot: not converted
    // The 16-bit page at this index is still zero, so converting it by mistake would overwrite the
    // 77 with 0.
    level.textiles32[2].pixels[0][0][3] = 77;   // a misc page as read
    convert_textiles(level);
    expect_pixel(level.textiles32[0], 0, 0, {248, 248, 248, 255});
    expect_pixel(level.textiles32[1], 0, 0, {0, 0, 0, 0});
    EXPECT_EQ(level.textiles32[2].pixels[0][0][3], 77);

    // With no misc chunk to size the 32-bit list, it starts empty here, and the conversion itself
    // has to make room for the page.
    tr_level second;
    second.game_version = 3;
    second.num_textiles = 1;
    array_resize(second.textiles16, 1);
    second.textiles16[0].pixels[5][5] = 0x8000 | 31;
    convert_textiles(second);
    ASSERT_EQ(second.textiles32.count(), 1u);
    expect_pixel(second.textiles32[0], 5, 5, {0, 0, 248, 255});
}

TEST(Textiles, PagesFromTheFileAreLeftAlone) {
    tr_level level;
    level.game_version = 8;
    level.num_textiles = 4;
    level.num_misc_textiles = 3;
    // This flag is what must stop the conversion. By the counts alone, 4 less 3 would leave page 0
    // to convert, which is why the marker byte below is put on that page.
    level.textiles32_loaded = 1;
    array_resize(level.textiles32, 4);
    level.textiles32[0].pixels[1][1][0] = 9;
    convert_textiles(level);
    EXPECT_EQ(level.textiles32.count(), 4u);
    EXPECT_EQ(level.textiles32[0].pixels[1][1][0], 9);
    EXPECT_TRUE(level.textiles16.empty());
}

TEST(Textiles, APageCountBeyondTheSourcePagesIsOutOfBounds) {
    tr_level first;
    first.game_version = 0;
    // 65536 pages are claimed but one exists. The expected message names index 65535, the last
    // page needed, rather than 1, the first one absent, so the whole range is checked up front
    // through its highest index.
    first.num_textiles = 0x10000;
    array_resize(first.textiles8, 1);
    EXPECT_EQ(fatal_message_of([&] { convert_textiles(first); }),
              "array[] out of bounds (list textiles8, index 65535 of 1)");
    EXPECT_TRUE(first.textiles32.empty());  // checked before any page was sized

    // The same check on the 16-bit path: two pages need index 1, but the list holds only index 0.
    tr_level later;
    later.game_version = 5;
    later.num_textiles = 2;
    array_resize(later.textiles16, 1);
    EXPECT_EQ(fatal_message_of([&] { convert_textiles(later); }),
              "array[] out of bounds (list textiles16, index 1 of 1)");
}
