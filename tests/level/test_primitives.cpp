// Reading primitives, composite readers, record blocks and the checked list.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "level/array.h"
#include "level/primitives.h"
#include "level_bytes.h"
#include "support/fatal_catcher.h"

namespace {

// One reader with input bytes and the result they must give. The three table-driven tests below
// run the same rows in turn: bytes whole, bytes cut short by one, and no stream at all.
struct primitive_case {
    const char* name;
    // Must not be empty: the short-stream test copies up to end() - 1.
    std::vector<uint8_t> bytes;  // exactly the value's width
    // A double holds every 8-, 16- and 32-bit integer and every float exactly, so one signature
    // serves all the readers and results can be compared with ==.
    std::function<double(SDL_RWops*)> read;
    // Each integer row has its top bit set, so extending with the wrong sign changes the result:
    // 0xFF is -1 from read_bit8 but 255 from read_bitu8.
    double expected;
};

const std::vector<primitive_case>& primitive_cases() {
    // Built at the first call and kept, so the tests can hold references into it. The float row is
    // 0xBFC00000 in little-endian order: sign set, exponent 0, mantissa 1.5, hence -1.5.
    static const std::vector<primitive_case> cases = {
        {"read_bit8", {0xFF}, [](SDL_RWops* s) { return double(read_bit8(s)); }, -1},
        {"read_bitu8", {0xFF}, [](SDL_RWops* s) { return double(read_bitu8(s)); }, 255},
        {"read_bit16", {0x00, 0x80}, [](SDL_RWops* s) { return double(read_bit16(s)); }, -32768},
        {"read_bitu16", {0x34, 0x92}, [](SDL_RWops* s) { return double(read_bitu16(s)); }, 0x9234},
        {"read_bit32", {0xFE, 0xFF, 0xFF, 0xFF}, [](SDL_RWops* s) { return double(read_bit32(s)); }, -2},
        {"read_bitu32", {0x78, 0x56, 0x34, 0xF2}, [](SDL_RWops* s) { return double(read_bitu32(s)); },
         double(0xF2345678u)},
        {"read_float", {0x00, 0x00, 0xC0, 0xBF}, [](SDL_RWops* s) { return double(read_float(s)); }, -1.5},
    };
    return cases;
}

}  // namespace

TEST(Primitives, ReadLittleEndianAndExtendBySignedness) {
    for (const primitive_case& c : primitive_cases()) {
        SCOPED_TRACE(c.name);
        byte_stream s(c.bytes);
        // The value is compared inside the caught call. A reader that ends fatally never reaches
        // that comparison and shows up as a non-empty message in the outer one.
        EXPECT_EQ(fatal_message_of([&] { EXPECT_EQ(c.read(s.get()), c.expected); }), "");
        // A reader that took too many or too few bytes could still return the right value, so the
        // position is checked too.
        EXPECT_EQ(s.position(), int(c.bytes.size()));
    }
}

TEST(Primitives, StreamEndingInsideAValueIsFatalWithTheReadersName) {
    for (const primitive_case& c : primitive_cases()) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = {0x11};  // one byte before the value
        // Leaves one byte less than the value needs: three for read_bitu32, none for the one-byte
        // readers.
        bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end() - 1);
        byte_stream s(bytes);
        // Steps over the leading 0x11. Without the seek the one-byte readers would read it and
        // succeed instead of hitting the end.
        SDL_RWseek(s.get(), 1, RW_SEEK_SET);
        EXPECT_EQ(fatal_message_of([&] { c.read(s.get()); }), c.name);
    }
}

TEST(Primitives, NullStreamIsFatalNamingTheReader) {
    for (const primitive_case& c : primitive_cases()) {
        EXPECT_EQ(fatal_message_of([&] { c.read(nullptr); }), std::string(c.name) + ": src == NULL");
    }
}

TEST(Primitives, VerticesAreStoredWithYAndZNegated) {
    // Little-endian 16-bit words 1, 2 and -3 (0xFFFD), which become (1, -2, 3).
    byte_stream v16({0x01, 0x00, 0x02, 0x00, 0xFD, 0xFF});
    vector3 a = read_vertex16(v16.get());
    EXPECT_EQ(a.x, 1.0f);
    EXPECT_EQ(a.y, -2.0f);
    EXPECT_EQ(a.z, 3.0f);

    // The most negative 32-bit value negates without overflowing.
    byte_stream v32({0x05, 0, 0, 0, 0x00, 0x00, 0x00, 0x80, 0, 0, 0, 0});
    vector3 b = read_vertex32(v32.get());
    EXPECT_EQ(b.x, 5.0f);
    // The file value is -2147483648, whose negation does not fit a signed 32-bit integer; 2^31 is
    // exact as a float.
    EXPECT_EQ(b.y, 2147483648.0f);
    EXPECT_EQ(b.z, 0.0f);
    // -0.0f compares equal to 0.0f, so the check on the line above cannot tell them apart; the
    // sign bit can.
    EXPECT_FALSE(std::signbit(b.z));  // integers negate before conversion: no -0

    // The floats 1, 2 and -1, stored as 0x3F800000, 0x40000000 and 0xBF800000.
    byte_stream vf({0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x80, 0xBF});
    vector3 c = read_vector_float(vf.get());
    EXPECT_EQ(c.x, 1.0f);
    EXPECT_EQ(c.y, -2.0f);
    EXPECT_EQ(c.z, 1.0f);
}

TEST(Primitives, ColoursAreTimesFourKeptToEightBits) {
    // The first three bytes feed read_colour and the next four read_colour4. 0x3F * 4 is 0xFC,
    // 0x40 * 4 is 0x100 and wraps to 0, 0xFF * 4 is 0x3FC and keeps 0xFC.
    byte_stream s({0x3F, 0x40, 0xFF, 0x01, 0x02, 0x41, 0x3F});
    tr_colour c = read_colour(s.get());
    EXPECT_EQ(c.r, 0xFC);
    EXPECT_EQ(c.g, 0x00);
    EXPECT_EQ(c.b, 0xFC);
    // The padding does not come from the stream: the next byte, 0x01, is still there for
    // read_colour4 and gives its red of 4.
    EXPECT_EQ(c.pad, 0x00);
    tr_colour4 c4 = read_colour4(s.get());
    EXPECT_EQ(c4.r, 4);
    EXPECT_EQ(c4.g, 8);
    EXPECT_EQ(c4.b, 4);
    EXPECT_EQ(c4.a, 0xFC);
}

TEST(Primitives, PaletteLightmapAndPagesReadWholeOrFail) {
    std::vector<uint8_t> pal(768);
    // 256 entries of three bytes. Values stay within 0 to 63, so times four none of them wraps.
    for (int i = 0; i < 768; ++i) pal[i] = uint8_t(i % 64);
    tr_colour palette[256];
    {
        byte_stream s(pal);
        read_palette(s.get(), palette);
        // Entry 255 starts at byte 765, and 765 % 64 is 61, so red is 244; its blue is byte 767,
        // giving 63 * 4 = 252.
        EXPECT_EQ(palette[255].r, (765 % 64) * 4);
        EXPECT_EQ(palette[255].b, (767 % 64) * 4);
        EXPECT_EQ(palette[255].pad, 0);
    }
    // Now the blue of the last entry is missing. The failure carries the name of the byte reader,
    // not of read_palette.
    pal.pop_back();
    {
        byte_stream s(pal);
        EXPECT_EQ(fatal_message_of([&] { read_palette(s.get(), palette); }), "read_bitu8");
    }
    {
        byte_stream s(std::vector<uint8_t>(8191));
        uint8_t lightmap[8192];
        EXPECT_EQ(fatal_message_of([&] { read_lightmap(s.get(), lightmap); }), "read_bitu8");
    }

    // Unlike the palette and the lightmap, a short page is reported under the page reader's own
    // name.
    struct page_case {
        const char* message;
        size_t bytes;
        std::function<void(SDL_RWops*)> read;
    };
    // Pages are allocated on the heap because the largest takes 256 KiB, a lot for a stack frame.
    auto page8 = std::make_unique<tr_textile8>();
    auto page16 = std::make_unique<tr2_textile16>();
    auto page32 = std::make_unique<tr4_textile32>();
    const page_case pages[] = {
        {"read_tr_textile8", 65536, [&](SDL_RWops* s) { read_tr_textile8(s, *page8); }},
        {"read_tr2_textile16", 131072, [&](SDL_RWops* s) { read_tr2_textile16(s, *page16); }},
        {"read_tr4_textile32", 262144, [&](SDL_RWops* s) { read_tr4_textile32(s, *page32); }},
    };
    for (const page_case& p : pages) {
        SCOPED_TRACE(p.message);
        byte_stream whole(std::vector<uint8_t>(p.bytes, 1));
        EXPECT_EQ(fatal_message_of([&] { p.read(whole.get()); }), "");
        byte_stream short_by_one(std::vector<uint8_t>(p.bytes - 1, 1));
        EXPECT_EQ(fatal_message_of([&] { p.read(short_by_one.get()); }), p.message);
    }
}

TEST(Primitives, Textile32SwapsBlueAndRed) {
    std::vector<uint8_t> bytes(262144);
    const uint8_t bgra[4] = {0x10, 0x20, 0x30, 0x40};
    // The same four bytes for every pixel, so any pixel can be checked against one expected order.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = bgra[i % 4];
    byte_stream s(bytes);
    auto page = std::make_unique<tr4_textile32>();
    read_tr4_textile32(s.get(), *page);
    // The first pixel, the end of the first row and the last pixel of the page (65535 is row 255,
    // column 255), so a swap that stops early is noticed.
    for (int px : {0, 255, 65535}) {
        const uint8_t* p = page->pixels[px / 256][px % 256];
        EXPECT_EQ(p[0], 0x30);
        EXPECT_EQ(p[1], 0x20);
        EXPECT_EQ(p[2], 0x10);
        EXPECT_EQ(p[3], 0x40);
    }
}

TEST(Primitives, FacesWithAndWithoutEffects) {
    // The 16-bit words 1 to 7. Each read below starts again at the first word, so a field's value
    // tells which word it came from.
    byte_stream s({1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0});
    tr_face4 q;
    read_tr_face4(s.get(), q);
    EXPECT_EQ(q.vertices[3], 4);
    EXPECT_EQ(q.texture, 5);
    // The plain form ends after the texture word, so the following 6 is not taken as effects.
    EXPECT_EQ(q.effects, 0);
    SDL_RWseek(s.get(), 0, RW_SEEK_SET);
    read_tr4_face4(s.get(), q);
    EXPECT_EQ(q.effects, 6);
    SDL_RWseek(s.get(), 0, RW_SEEK_SET);
    tr_face3 t;
    read_tr4_face3(s.get(), t);
    EXPECT_EQ(t.vertices[2], 3);
    EXPECT_EQ(t.texture, 4);
    EXPECT_EQ(t.effects, 5);
}

namespace {

// Reads every field of a layout with the accessor of its type.
std::function<void(record_block&, int&)> decode_by_layout(const char* layout) {
    // Captures the pointer, not the text, so the layout must outlive the returned function; the
    // callers pass string literals. The decoded values are dropped because the test is about
    // lengths and names.
    return [layout](record_block& b, int&) {
        for (const char* c = layout; *c; ++c) {
            switch (*c) {
                case 'b': b.i8(); break;
                case 'B': b.u8(); break;
                case 'h': b.i16(); break;
                case 'H': b.u16(); break;
                case 'i': b.i32(); break;
                case 'I': b.u32(); break;
                case 'f': b.f32(); break;
            }
        }
    };
}

}  // namespace

// A list of records the stream cannot hold fails, before anything is sized
// for it, with the message of the field a field-by-field read would have run
// out in.
TEST(Primitives, RecordBlockShortReadNamesTheFieldThatRunsOut) {
    // The bytes field counts what is left from the read position, and an empty message means that
    // the read succeeds.
    struct block_case {
        const char* layout;
        uint32_t count;
        size_t bytes;
        const char* message;
    };
    // An hhiB record takes 2 + 2 + 4 + 1 = 9 bytes. With 13 bytes the first record and both 16-bit
    // fields of the second fit, so the 32-bit field is the one that runs out; with 17 it is the
    // last byte.
    const block_case cases[] = {
        {"hhiB", 2, 0, "read_bit16"},
        {"hhiB", 2, 9, "read_bit16"},    // second record, first field
        {"hhiB", 2, 13, "read_bit32"},   // second record, third field
        {"hhiB", 2, 17, "read_bitu8"},
        {"Ib", 1, 4, "read_bit8"},
        {"HfI", 1, 5, "read_float"},
        {"HfI", 1, 6, "read_bitu32"},
        {"H", 0xFFFFFFFFu, 3, "read_bitu16"},  // an absurd count takes no storage
        {"hhiB", 2, 18, ""},
    };
    for (const block_case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " bytes " + std::to_string(c.bytes));
        // The extra leading byte makes the stream longer than what remains to be read. For 17
        // bytes the stream holds 18, the size of two records, so a check against the total size
        // would wrongly pass.
        std::vector<uint8_t> bytes(c.bytes + 1, 0);
        byte_stream s(bytes);
        SDL_RWseek(s.get(), 1, RW_SEEK_SET);
        array<int> list;
        EXPECT_EQ(fatal_message_of([&] { read_record_list(s.get(), list, c.count, c.layout, decode_by_layout(c.layout)); }),
                  c.message);
        // A failed read leaves the list empty instead of partly filled.
        EXPECT_EQ(list.count(), c.message[0] ? 0u : c.count);
    }
    // 1 + 1 + 2 + 2 + 4 + 4 + 4, without padding for alignment.
    EXPECT_EQ(layout_size("bBhHiIf"), 18u);
}

TEST(Primitives, SkipsStopAtTheEndAndCountOnlyListsKeepTheirCount) {
    // A count of 3, six bytes of elements, then a count of 0xFFFFFFFF with nothing behind it.
    byte_stream s({3, 0, 0, 0, 1, 2, 3, 4, 5, 6, 0xFF, 0xFF, 0xFF, 0xFF});
    tr_count_only list;
    read_count_only32(s.get(), list, 2);
    EXPECT_EQ(list.count(), 3u);
    // Four bytes of count plus three elements of two bytes.
    EXPECT_EQ(s.position(), 10);
    read_count_only32(s.get(), list, 0xFFFF);  // far past the end of the stream
    // The count is kept as the file states it, although the skip stopped at the end of the stream.
    EXPECT_EQ(list.count(), 0xFFFFFFFFu);
    EXPECT_EQ(s.position(), 14);
    EXPECT_EQ(fatal_message_of([&] { read_bitu8(s.get()); }), "read_bitu8");
}

TEST(CheckedArray, ResizeKeepsFillsAndIndexesChecked) {
    array<int> a;
    EXPECT_EQ(a.count(), 0u);
    EXPECT_EQ(a.data(), nullptr);
    // Growing fills just the new slots and shrinking keeps the front: {7, 7, 7}, then {7, 5, 7} by
    // the assignment, {7, 5, 7, 9, 9} and finally {7, 5}.
    array_resize(a, 3, 7);
    array_at(a, 1) = 5;
    array_resize(a, 5, 9);
    EXPECT_EQ(a.count(), 5u);
    const int expected[] = {7, 5, 7, 9, 9};
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(a[i], expected[i]);
    array_resize(a, 2, 0);
    EXPECT_EQ(a.count(), 2u);
    EXPECT_EQ(a[1], 5);

    EXPECT_EQ(fatal_message_of([&] { array_at(a, 2); }), "array[] out of bounds (list unnamed, index 2 of 2)");
    EXPECT_EQ(fatal_message_of([&] { a[0xFFFFFFFFu]; }),
              "array[] out of bounds (list unnamed, index 4294967295 of 2)");
    array_release(a);
    EXPECT_EQ(a.count(), 0u);
    // A released list can still be indexed and reports a bound of 0.
    EXPECT_EQ(fatal_message_of([&] { array_at(a, 0); }), "array[] out of bounds (list unnamed, index 0 of 0)");
}

TEST(CheckedArray, OutOfBoundsNamesTheListItIsDeclaredWith) {
    array<int> named{"test_list"};
    array_resize(named, 3);
    EXPECT_EQ(fatal_message_of([&] { named[3]; }), "array[] out of bounds (list test_list, index 3 of 3)");
    // Copies keep the name, as the rooms of a level do when the list grows.
    array<array<int>> nested{"outer"};
    // Each of the two elements is a copy of the fill value, name included.
    array_resize(nested, 2, named);
    EXPECT_STREQ(nested[1].name(), "test_list");
    tr_level level;
    EXPECT_EQ(fatal_message_of([&] { level.rooms[0]; }), "array[] out of bounds (list rooms, index 0 of 0)");
    array_resize(level.rooms, 1);
    // The name of a nested list holds no room number, since it is the same for every room.
    EXPECT_EQ(fatal_message_of([&] { level.rooms[0].vertices[7]; }),
              "array[] out of bounds (list rooms[].vertices, index 7 of 0)");
    // Called directly, the report prints a negative index with its sign.
    EXPECT_EQ(fatal_message_of([] { array_out_of_bounds("boxes", -1, 5); }),
              "array[] out of bounds (list boxes, index -1 of 5)");
}

TEST(CheckedArray, StorageThatCannotBeHadIsFatal) {
    // The request comes to about 2^50 bytes, and the list must stay empty after the failure.
    array<tr4_textile32> pages;  // 2^32 pages of 256 KiB
    EXPECT_EQ(fatal_message_of([&] { array_resize(pages, 0xFFFFFFFFu); }), "array[] not enough memory");
    EXPECT_EQ(pages.count(), 0u);
}

TEST(LevelRecord, ReleaseEmptiesEverythingAndIsSafeOnEmptyRecords) {
    tr_level level;
    release_level(level);  // never filled
    // Only the second room gets vertices, so the release meets empty and filled inner lists side
    // by side.
    array_resize(level.rooms, 2);
    array_resize(level.rooms[1].vertices, 4);
    array_resize(level.meshes, 1);
    array_resize(level.meshes[0].vertices, 3);
    level.floor_data.assign(10, 1);
    level.floor_data_size = 10;
    level.frame_data.assign(5, 1);
    level.frame_data_size = 5;
    array_resize(level.cameras, 4);
    release_level(level);
    EXPECT_EQ(level.rooms.count(), 0u);
    EXPECT_EQ(level.meshes.count(), 0u);
    EXPECT_TRUE(level.floor_data.empty());
    // The size is a field of its own beside the vector and has to be reset with it.
    EXPECT_EQ(level.floor_data_size, 0u);
    EXPECT_TRUE(level.frame_data.empty());
    EXPECT_EQ(level.cameras.count(), 0u);
    // Releasing a record that was already released must do nothing harmful.
    release_level(level);
}

TEST(LevelRecord, FindStaticMeshTakesTheFirstMatch) {
    tr_level level;
    array_resize(level.static_meshes, 3);
    // Two entries share id 9 and differ in their mesh number, which shows which of them was found.
    level.static_meshes[0].object_id = 4;
    level.static_meshes[1].object_id = 9;
    level.static_meshes[1].mesh = 1;
    level.static_meshes[2].object_id = 9;
    level.static_meshes[2].mesh = 2;
    ASSERT_NE(find_static_mesh(level, 9), nullptr);
    EXPECT_EQ(find_static_mesh(level, 9)->mesh, 1);
    EXPECT_EQ(find_static_mesh(level, 5), nullptr);
}

TEST(LevelRecord, AngleAndIntensityConversions) {
    // 0x4000 is a quarter turn and the sign is reversed.
    EXPECT_FLOAT_EQ(angle_from_tr(0x4000), -90.0f);
    EXPECT_FLOAT_EQ(angle_from_tr(0x8000), -180.0f);
    // (8191 - v) * 4, so a larger file value gives a smaller result: 0 gives 32764, 100 gives 8091
    // * 4 = 32364.
    EXPECT_EQ(intensity_from_tr1(0), 32764);
    EXPECT_EQ(intensity_from_tr1(8191), 0);
    EXPECT_EQ(intensity_from_tr1(0xFFFF), -32768);  // (8191 + 1) * 4 kept to 16 bits
    EXPECT_EQ(intensity_from_tr1(100), 32364);
}
