// Corrupt fourth-generation files: every check of the page chunks, the
// compressed geometry and the geometry's markers and fillers ends the read
// with its own message, and so does a sound map that fits neither the
// layout nor the extended map; sizes and counts the file cannot back end
// before anything is allocated for them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "level/tr4_chunk.h"
#include "corruption.h"

namespace {

// Adds delta to the 32-bit word at mark + offset.
byte_edit add_to_word(const char* mark, size_t offset, int32_t delta) {
    return [=](std::vector<uint8_t>& bytes, const lw::marks& marks) {
        uint8_t* p = &bytes[marks.at(mark) + offset];
        // Assembled byte by byte, which needs no alignment and gives the same value on hosts of
        // either byte order. The top byte is widened to unsigned first, because shifting it by 24
        // as an int could run into the sign bit.
        uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
        // Unsigned addition wraps, so a delta of -1 becomes 0xFFFFFFFF and takes one off: a
        // declared size of 1000 turns into 999.
        v += static_cast<uint32_t>(delta);
        for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
    };
}

// Changes the last byte of the chunk at mark: its zlib stream's check value.
byte_edit flip_check_byte(const char* mark) {
    return [=](std::vector<uint8_t>& bytes, const lw::marks& marks) {
        const uint8_t* at = &bytes[marks.at(mark)];
        // The compressed size is the chunk's second word, and the stream begins after it at offset
        // 8. With 100 packed bytes the last one is at offset 8 + 100 - 1 = 107.
        const size_t packed = at[4] | (at[5] << 8) | (at[6] << 16) | (size_t(at[7]) << 24);
        // A zlib stream ends with its four-byte Adler-32. Flipping one bit there is certain to
        // change the value while the deflate data before it still inflates in full, so nothing but
        // the comparison of check values can reject the chunk.
        bytes[marks.at(mark) + 8 + packed - 1] ^= 0x01;
    };
}

// The reader turns to the 16-bit chunk when the 32-bit one holds no pages, so faults in the 16-bit
// data show up only after this edit.
void no_32bit_pages(lw::level& l) { l.textiles32.clear(); }

// Puts a geometry chunk declaring `declared` bytes, holding `content`
// compressed, in place of the written one.
byte_edit geometry_chunk(uint32_t declared, std::vector<uint8_t> content) {
    // The declared size is written as given, even where it disagrees with the content; that
    // disagreement is what some rows test. The lambda has to return void, because ASSERT_EQ leaves
    // it with a plain return, and read_corrupt would then carry on with the bytes unchanged.
    return [=](std::vector<uint8_t>& bytes, const lw::marks& marks) {
        // compress needs room for the worst case, which can exceed the input for short or random
        // content. It then stores the true length in packed_size.
        std::vector<uint8_t> packed(compressBound(static_cast<uLong>(content.size())));
        uLongf packed_size = static_cast<uLongf>(packed.size());
        ASSERT_EQ(compress(packed.data(), &packed_size, content.data(), static_cast<uLong>(content.size())), Z_OK);
        // Drops the old chunk and whatever followed it, so the new chunk is the last thing in the
        // file.
        bytes.resize(marks.at("chunk_geometry"));
        // The header order is uncompressed size, then compressed size, each with its low byte
        // first.
        for (uint32_t v : {declared, static_cast<uint32_t>(packed_size)})
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        // The buffer still has its worst-case length, so just the first packed_size bytes belong
        // to the stream.
        bytes.insert(bytes.end(), packed.begin(), packed.begin() + static_cast<long>(packed_size));
    };
}

// The written geometry chunk inflated, edited and put back: a file whose
// geometry ends where the edit lets it.
byte_edit edit_geometry(std::function<void(std::vector<uint8_t>&, const lw::marks&)> edit) {
    return [=](std::vector<uint8_t>& bytes, const lw::marks& marks) {
        // This pointer goes into bytes, so it has to be finished with before geometry_chunk
        // resizes that vector below.
        const uint8_t* at = &bytes[marks.at("chunk_geometry")];
        uLongf size = at[0] | (at[1] << 8) | (at[2] << 16) | (uLongf(at[3]) << 24);
        const uLong packed = at[4] | (at[5] << 8) | (at[6] << 16) | (uLong(at[7]) << 24);
        std::vector<uint8_t> geometry(size);
        ASSERT_EQ(uncompress(geometry.data(), &size, at + 8, packed), Z_OK);
        // Marks named "geometry." are positions in the inflated data, so the edit can use them
        // directly as indices into its vector.
        edit(geometry, marks);
        // Declares the size after the edit, so inflating succeeds and the fault is met by the code
        // that parses the geometry.
        geometry_chunk(static_cast<uint32_t>(geometry.size()), geometry)(bytes, marks);
    };
}

// Serves both as a row's whole edit and as the first step of longer ones that add patches.
void extended_sound_map(lw::level& l) { l.count_only.extended_sound_map = true; }

TEST(Tr4Errors, EachCorruptionEndsWithItsMessage) {
    const std::vector<uint8_t> zero32 = {0, 0, 0, 0};
    const corruption cases[] = {
        {"version word the detector accepts", [](lw::level& l) { l.version_word = 0xFFFFFFF0u; }, {},
         "Wrong level version"},
        {"32-bit chunk uncompressed size 0", patch("chunk32", 0, zero32), {},
         "read_tr4_level: textiles32 uncomp_size == 0"},
        {"end inside the 32-bit chunk", {}, cut_at("chunk32", 8 + 20), "read_tr4_level: textiles32"},
        {"broken zlib stream", patch("chunk32", 8, {0xFF}), {}, "read_tr4_level: uncompress"},
        {"16-bit chunk uncompressed size 0", patch("chunk16", 0, zero32), {},
         "read_tr4_level: textiles16 uncomp_size == 0"},
        {"end inside the 16-bit chunk", no_32bit_pages, cut_at("chunk16", 8 + 20), "read_tr4_level: textiles16"},
        {"misc chunk uncompressed size 0", patch("chunk_misc", 0, zero32), {},
         "read_tr4_level: textiles32d uncomp_size == 0"},
        {"three misc pages", [](lw::level& l) { l.misc_textiles.resize(3, l.misc_textiles[0]); }, {},
         "read_tr4_level: num_misc_textiles > 2"},
        {"end inside the misc chunk", {}, cut_at("chunk_misc", 8 + 20), "read_tr4_level: misc_textiles"},
        {"one misc page", [](lw::level& l) { l.misc_textiles.resize(1); }, {}, "read_tr4_textile32"},
        {"32-bit chunk smaller than its pages", [](lw::level& l) { l.num_room_textiles = 2; }, {},
         "read_tr4_textile32"},
        {"16-bit chunk smaller than its pages",
         [](lw::level& l) {
             l.textiles32.clear();
             l.num_obj_textiles = 1;
         },
         {}, "read_tr2_textile16"},
        {"geometry compressed size 0", patch("chunk_geometry", 4, zero32), {}, "read_tr4_level: packed geometry"},
        {"end inside the geometry", {}, cut_at("chunk_geometry", 8 + 30), "read_tr4_level: packed geometry"},
        {"geometry larger than declared", {}, add_to_word("chunk_geometry", 0, -1), "read_tr4_level: uncompress"},
        {"geometry check value wrong", {}, flip_check_byte("chunk_geometry"), "read_tr4_level: uncompress"},
        {"32-bit pages check value wrong", {}, flip_check_byte("chunk32"), "read_tr4_level: uncompress"},
        {"geometry ending inside its check value", {}, add_to_word("chunk_geometry", 4, -2),
         "read_tr4_level: uncompress"},
        {"geometry smaller than declared", {}, add_to_word("chunk_geometry", 0, 1),
         "read_tr4_level: uncompress size mismatch"},
        {"misc pages smaller than declared", {}, add_to_word("chunk_misc", 0, 4),
         "read_tr4_level: uncompress size mismatch"},
        // A geometry chunk of no bytes inflates and then ends at once.
        {"empty geometry", {}, geometry_chunk(0, {}), "read_bitu32"},
        {"geometry declared empty, holding bytes", {}, geometry_chunk(0, std::vector<uint8_t>(10, 0)),
         "read_tr4_level: uncompress"},
        {"geometry of one word", {}, geometry_chunk(4, {0, 0, 0, 0}), "read_bitu16"},
        {"unused word", patch("geometry.unused", 0, {0, 1}), {}, "Bad value for 'unused'"},
        {"mesh tree words", patch("geometry.mesh_trees", 0, {7}), {}, "read_tr4_level: num_mesh_trees % 4 != 0"},
        {"SPR marker first byte", patch("geometry.spr_marker", 0, {'s'}), {}, "read_tr4_level: 'SPR' not found"},
        {"SPR marker last byte", patch("geometry.spr_marker", 2, {0}), {}, "read_tr4_level: 'SPR' not found"},
        {"byte before TEX is 3", [](lw::level& l) { l.byte_before_tex = 3; }, {},
         "read_tr4_level: unknown before TEX has bad value"},
        {"byte before TEX is 5", [](lw::level& l) { l.byte_before_tex = 5; }, {},
         "read_tr4_level: unknown before TEX has bad value"},
        {"byte before TEX is 0x80", [](lw::level& l) { l.byte_before_tex = 0x80; }, {},
         "read_tr4_level: unknown before TEX has bad value"},
        {"TEX marker", patch("geometry.tex_marker", 1, {'A'}), {}, "read_tr4_level: '\\0TEX' not found"},
        {"first filler", patch("geometry.fillers", 0, {1, 0}), {}, "read_tr4_level: filler1 has wrong value"},
        {"second filler", patch("geometry.fillers", 2, {0xCD, 0xCC}), {},
         "read_tr4_level: filler2 has wrong value"},
        {"third filler", patch("geometry.fillers", 4, {0, 0xCD}), {}, "read_tr4_level: filler3 has wrong value"},
        {"object texture tile flags", patch("geometry.object_textures", 4 + 3, {0x81}), {},
         "object_texture.tile_flags != 0 && 128"},
    };
    for (const corruption& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_corrupt(lw::tr4, c), c.message);
    }
}

// A count of 2048 where neither the layout's reading nor the extended
// sound map's ends at the geometry chunk's end keeps the layout's message:
// it lands inside the map and reads its -1 entries as the sound detail count.
TEST(Tr4Chunks, CheckValueIsZlibsForEveryLengthAndContent) {
    // A fixed seed gives the same noise in each run, so a failing length can be reproduced.
    std::mt19937 random(3);
    std::vector<uint8_t> noise(70000);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
    const std::vector<uint8_t> full(70000, 0xFF);  // the largest sums
    const std::vector<const std::vector<uint8_t>*> inputs = {&noise, &full};
    for (const std::vector<uint8_t>* bytes : inputs) {
        std::vector<size_t> sizes;
        // Short lengths are tried one by one, including 0, so that any leftover bytes after a
        // block of up to 80 are covered.
        for (size_t n = 0; n <= 80; ++n) sizes.push_back(n);
        // zlib reduces its sums after 5552 bytes, the most that cannot overflow 32 bits. The
        // lengths sit one below, on and one above that, at twice it (11104) and 16 bytes further
        // on.
        for (size_t n : {5551, 5552, 5553, 11104, 11120, 65536, 70000}) sizes.push_back(n);
        for (size_t n : sizes)
            for (size_t start : {0, 1, 7}) {
                // The full 70000 bytes fit only from start 0; from 1 or 7 they would run past the
                // buffer.
                if (start + n > bytes->size()) continue;
                // Starts 1 and 7 shift the data against the buffer's alignment, so code that reads
                // wide words is tried on uneven addresses too.
                const uint8_t* p = bytes->data() + start;
                // Adler-32 starts from 1, so zlib is given that seed and a length of 0 has to
                // yield 1.
                EXPECT_EQ(chunk_adler32(p, n), adler32(1, p, static_cast<uInt>(n))) << n << " from " << start;
            }
    }
}

TEST(Tr4Errors, SoundMapsThatFitNeitherReadingEndWithTheLayoutsMessage) {
    const corruption cases[] = {
        {"extended map, a byte after the fillers", extended_sound_map,
         edit_geometry([](std::vector<uint8_t>& g, const lw::marks&) { g.push_back(0); }), "read_bitu16"},
        {"extended map cut in half", extended_sound_map,
         edit_geometry([](std::vector<uint8_t>& g, const lw::marks& m) { g.resize(m.at("geometry.sound_map") + 2048); }),
         "read_bit16"},
        {"extended map, sound details the chunk does not hold",
         [](lw::level& l) {
             extended_sound_map(l);
             l.patches.push_back({"geometry.sound_details", 0, {1}});
         },
         {}, "read_bitu16"},
        {"extended map, a bad filler",
         [](lw::level& l) {
             extended_sound_map(l);
             l.patches.push_back({"geometry.fillers", 2, {1, 0}});
         },
         {}, "read_bitu16"},
        {"2048 demo data bytes, a bad filler",
         [](lw::level& l) {
             l.count_only.demo_data = 2048;
             l.patches.push_back({"geometry.fillers", 0, {1, 0}});
         },
         {}, "read_tr4_level: filler1 has wrong value"},
    };
    for (const corruption& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_corrupt(lw::tr4, c), c.message);
    }
}

TEST(Tr4Errors, SizesTheFileCannotBackAreRefusedBeforeAllocating) {
    const corruption cases[] = {
        // A compressed size beyond the end of the file.
        {"compressed 32-bit size", patch("chunk32", 4, {0xFF, 0xFF, 0xFF, 0x7F}), {}, "read_tr4_level: textiles32"},
        {"compressed geometry size", patch("chunk_geometry", 4, {0xFF, 0xFF, 0xFF, 0xFF}), {},
         "read_tr4_level: packed geometry"},
        // Uncompressed sizes no real chunk has; the buffer is never made.
        {"uncompressed geometry size", patch("chunk_geometry", 0, {0xF0, 0xFF, 0xFF, 0xFF}), {},
         "read_tr4_level: uncompress"},
        {"uncompressed 32-bit size", patch("chunk32", 0, {0, 0, 0, 0x40}), {}, "read_tr4_level: uncompress"},
        // 65535 room pages promised by a chunk holding one.
        {"page counts beyond the 32-bit chunk", [](lw::level& l) { l.num_room_textiles = 0xFFFF; }, {},
         "read_tr4_textile32"},
        {"page counts beyond the 16-bit chunk",
         [](lw::level& l) {
             l.textiles32.clear();
             l.num_bump_textiles = 0xFFFF;
         },
         {}, "read_tr2_textile16"},
        // Neither the 32-bit nor the 16-bit chunk holds pages, yet the counts
        // promise some: they could never be converted.
        {"pages promised by no chunk",
         [](lw::level& l) {
             l.textiles32.clear();
             l.textiles16.clear();
             l.num_room_textiles = 0xFFFF;
         },
         {}, "array[] out of bounds (list textiles16, index 65534 of 0)"},
    };
    for (const corruption& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_corrupt(lw::tr4, c), c.message);
    }
}

TEST(Tr4Errors, CountsInsideTheGeometryFailWithoutSizingTheirLists) {
    // They fail where the chunk runs out or in a check of the bytes before.
    const std::vector<uint8_t> huge = {0xFF, 0xFF, 0xFF, 0x7F};
    for (const char* mark : {"geometry.floor_data", "geometry.animations", "geometry.object_textures",
                             "geometry.entities", "geometry.boxes"}) {
        SCOPED_TRACE(mark);
        std::string message = read_corrupt(lw::tr4, {mark, patch(mark, 0, huge), {}, ""});
        EXPECT_FALSE(message.empty());
        EXPECT_NE(message, "array[] not enough memory");
    }
}

}  // namespace
