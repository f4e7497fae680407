// Corrupt fifth-generation files: the page chunks (named after the fifth
// generation's reader), the level data's flags and markers, and every check
// of the 'XELA' room header, its lights and layers, each with its message;
// sizes, counts and offsets the file cannot back stop before allocating.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "corruption.h"

namespace {

// Splits a number into four bytes, lowest first, the order in which the level file stores its
// words. Each cast keeps the low 8 bits of what the shift leaves, so le32(0x8000) gives 00 80 00
// 00 and le32(513) gives 01 02 00 00.
std::vector<uint8_t> le32(uint32_t v) {
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// The inverse of le32: bytes 01 02 00 00 give 513. The top byte is widened to uint32_t before its
// shift because a plain uint8_t promotes to int, where a byte of 0x80 or more shifted by 24 would
// reach the sign bit. Nothing is bounds-checked, so at + 3 must lie inside bytes.
uint32_t word_at(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (uint32_t(bytes[at + 3]) << 24);
}

// Writes bytes into room 0's body at the offset that the header word at
// header_offset holds, plus `extra` (the header offsets count from the body).
byte_edit patch_room0_body(size_t header_offset, size_t extra, std::vector<uint8_t> value) {
    // The lambda copies header_offset, extra and value, since these parameters are gone by the
    // time the edit runs on the written bytes.
    return [=](std::vector<uint8_t>& bytes, const lw::marks& marks) {
        size_t body = marks.at("room0.body");
        // The position takes two steps because the layers' place is known only from the written
        // file: first read the header word, then count from the body. With header_offset 172 and
        // extra 14, a word holding n leads to byte body + n + 14. The header word must therefore
        // still be intact when this edit runs.
        size_t at = body + word_at(bytes, marks.at("room0.header") + header_offset) + extra;
        // Overwrites in place and never grows the file, so the whole value has to fit before the
        // end of bytes.
        for (size_t i = 0; i < value.size(); ++i) bytes[at + i] = value[i];
    };
}

// Runs one corrupted read per row and compares the whole message, not a part of it, so a row also
// fails when a different check stops the reader first.
void run_table(const std::vector<corruption>& cases) {
    for (const corruption& c : cases) {
        // EXPECT_EQ carries on after a mismatch, so the row's name in the trace is what tells the
        // failures of one table apart.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_corrupt(lw::tr5, c), c.message);
    }
}

// A row holds a name, a change to the level before it is written, an edit of the written bytes,
// and the expected message. patch() goes in the second column because it records its bytes in the
// level, while cut_at() goes in the third because it needs the finished file.
TEST(Tr5Errors, PageChunksAndLevelData) {
    const std::vector<uint8_t> zero32 = le32(0);
    std::vector<corruption> cases = {
        {"version TR4c", [](lw::level& l) { l.version_word = 0x63345254u; }, {}, "Wrong level version"},
        {"32-bit chunk uncompressed size 0", patch("chunk32", 0, zero32), {},
         "read_tr5_level: textiles32 uncomp_size == 0"},
        {"end inside the 32-bit chunk", {}, cut_at("chunk32", 8 + 3), "read_tr5_level: textiles32"},
        {"broken zlib stream", patch("chunk32", 9, {0xFF, 0xFF, 0xFF}), {}, "read_tr5_level: uncompress"},
        {"16-bit chunk uncompressed size 0", patch("chunk16", 0, zero32), {},
         "read_tr5_level: textiles16 uncomp_size == 0"},
        {"end inside the 16-bit chunk", [](lw::level& l) { l.textiles32.clear(); }, cut_at("chunk16", 8 + 40),
         "read_tr5_level: textiles16"},
        {"misc chunk uncompressed size 0", patch("chunk_misc", 0, zero32), {},
         "read_tr5_level: textiles32d uncomp_size == 0"},
        {"four misc pages", [](lw::level& l) { l.misc_textiles.resize(4, l.misc_textiles[0]); }, {},
         "read_tr5_level: num_misc_textiles > 3"},
        {"end inside the misc chunk", {}, cut_at("chunk_misc", 8 + 1), "read_tr5_level: misc_textiles"},
        {"misc pages smaller than declared", patch("chunk_misc", 0, le32(0xC0000 + 1)), {},
         "read_tr5_level: uncompress size mismatch"},
        {"two misc pages", [](lw::level& l) { l.misc_textiles.resize(2); }, {}, "read_tr4_textile32"},
        {"unused word", patch("unused", 0, {1}), {}, "Bad value for 'unused'"},
        {"mesh tree words", patch("mesh_trees", 0, {5}), {}, "read_tr5_level: num_mesh_trees % 4 != 0"},
        {"SPR marker", patch("spr_marker", 3, {'!'}), {}, "read_tr5_level: 'SPR' not found"},
        {"moveable filler", patch("moveables", 4 + 18, {0xEF, 0xEF}), {},
         "read_tr5_moveable: filler has wrong value"},
        {"byte before TEX is 5", [](lw::level& l) { l.byte_before_tex = 5; }, {},
         "read_tr5_level: unknown before TEX has bad value"},
        {"byte before TEX is 0xFF", [](lw::level& l) { l.byte_before_tex = 0xFF; }, {},
         "read_tr5_level: unknown before TEX has bad value"},
        {"TEX marker", patch("tex_marker", 3, {'X'}), {}, "read_tr5_level: '\\0TEX' not found"},
        {"object texture trailing word", patch("object_textures", 4 + 38, {0, 1}), {},
         "read_tr5_level: obj_tex trailing bitu16 != 0"},
        {"end before the sample indices", {}, cut_at("sample_indices", 3), "read_bitu32"},
    };
    // The messages count the flag words from 1 but the offsets start at 0, hence k - 1: word 1 is
    // patched at byte 0 and word 7 at byte 24.
    for (int k = 1; k <= 7; ++k)
        cases.push_back({"flags word " + std::to_string(k), patch("flags", 4 * (k - 1), {0, 0, 1}), {},
                         "Bad value for flags[" + std::to_string(k) + "]"});
    run_table(cases);
}

TEST(Tr5Errors, RoomHeader) {
    // Offsets count from the mark "room0.header", not from the room's start, so the 'XELA' tag is
    // patched through the mark "room0" instead.
    auto header = [](int32_t offset, std::vector<uint8_t> bytes) { return patch("room0.header", offset, bytes); };
    const std::vector<uint8_t> one = le32(1);
    // Messages are compared letter for letter, so the spelling "seperator" in the rows below has
    // to match the reader's own.
    const std::string room = "read_tr5_room: ";
    std::vector<corruption> cases = {
        {"XELA tag", patch("room0", 0, {'A'}), {}, room + "'XELA' not found"},
        {"end inside the room", {}, cut_at("room0.header", 100), room + "room_data"},
        {"separator 2", header(12, one), {}, room + "seperator2 has wrong value"},
        {"filler 1", header(56, le32(0x8000)), {}, room + "filler1 has wrong value"},
        {"filler 2", header(60, le32(0)), {}, room + "filler2 has wrong value"},
        {"separator 4", header(64, le32(0)), {}, room + "seperator4 has wrong value"},
        {"separator 5", header(68, one), {}, room + "seperator5 has wrong value"},
        {"separator 6", header(72, le32(0xFFFFFFFE)), {}, room + "seperator6 has wrong value"},
        {"separator 7", header(92, one), {}, room + "seperator7 has wrong value"},
        {"separator 12", header(128, le32(0xCDCDCDCC)), {}, room + "seperator12 has wrong value"},
        {"separator 13", header(132, le32(0)), {}, room + "seperator13 has wrong value"},
        {"513 triangles", patch("room0.num_triangles", 0, le32(513)), {}, room + "num_triangles > 512"},
        {"1025 rectangles", patch("room0.num_triangles", 4, le32(1025)), {}, room + "num_rectangles > 1024"},
        {"separator 14", header(144, one), {}, room + "seperator14 has wrong value"},
        {"second light count", patch("room0.num_lights2", 0, le32(2)), {},
         room + "room.num_lights2 != room.num_lights"},
        {"second polygon offset", header(184, le32(4)), {}, room + "poly_offset != poly_offset2"},
        {"vertex data size 450", patch("room0.vertices_size", 0, le32(450)), {},
         room + "vertices_size has wrong value"},
        {"513 lights", [](lw::level& l) { l.rooms[0].lights.assign(513, l.rooms[0].lights[0]); }, {},
         room + "num_lights > 512"},
        {"513 static meshes",
         [](lw::level& l) { l.rooms[0].static_meshes.assign(513, l.rooms[1].static_meshes[0]); }, {},
         room + "num_static_meshes > 512"},
    };
    // Separators that must hold 0xCDCDCDCD, by number and header offset.
    const std::pair<int, int32_t> separators[] = {{1, 0},    {8, 112},  {9, 116},  {10, 120}, {11, 124},
                                                  {15, 192}, {16, 196}, {17, 200}, {18, 204}};
    // Zero serves as the wrong value for all nine. Number and offset are listed in pairs because
    // one does not follow from the other: separator 1 is at 0, separator 8 at 112 and separator 15
    // at 192.
    for (const auto& sep : separators)
        cases.push_back({"separator " + std::to_string(sep.first), header(sep.second, le32(0)), {},
                         room + "seperator" + std::to_string(sep.first) + " has wrong value"});
    run_table(cases);
}

// Light rows patch fixed distances from the body's start, while layer rows go through
// patch_room0_body. The two count rows pass the layer's own checks and fail later, in the list
// access: FF 00 promises 255 rectangles and stops at index 20 of 20, and FF 0F promises 4095
// vertices and stops at index 24 of 24.
TEST(Tr5Errors, RoomBody) {
    // These rows need the word at 172 unharmed, since it is used to find the layer; the next test
    // corrupts that word itself.
    const size_t layer_offset = 172;  // header words holding body offsets
    const std::string room = "read_tr5_room: ";
    std::vector<corruption> cases = {
        // The first light starts the body.
        {"light separator 2", patch("room0.body", 85, {0xCC}), {}, "read_tr5_room_light: seperator2 has wrong value"},
        {"light separator 3", patch("room0.body", 86, {0}), {}, "read_tr5_room_light: seperator3 has wrong value"},
        {"light separator 4", patch("room0.body", 87, {0xDC}), {}, "read_tr5_room_light: seperator4 has wrong value"},
        {"layer filler 2", {}, patch_room0_body(layer_offset, 14, {1}), "read_tr5_room_layer: filler2 has wrong value"},
        {"layer filler 3", {}, patch_room0_body(layer_offset, 40, {0, 0, 0, 1}),
         "read_tr5_room_layer: filler3 has wrong value"},
        // Layers promising more polygons than the header counts.
        {"layer rectangles beyond the room's", {}, patch_room0_body(layer_offset, 6, {0xFF, 0}),
         "array[] out of bounds (list rooms[].rectangles, index 20 of 20)"},
        {"layer vertices beyond the vertex data", {}, patch_room0_body(layer_offset, 0, {0xFF, 0x0F}),
         "array[] out of bounds (list rooms[].vertices, index 24 of 24)"},
    };
    run_table(cases);
}

// The expected messages are those of reads that run out of bytes, which shows that the reader got
// as far as the data and did not stop at an allocation of the claimed size.
TEST(Tr5Errors, SizesCountsAndOffsetsTheRoomCannotBack) {
    const std::string room = "read_tr5_room: ";
    auto header = [](int32_t offset, std::vector<uint8_t> bytes) { return patch("room0.header", offset, bytes); };
    // The vertex data size is kept a multiple of 28 so that it passes the size check and fails
    // only in read_float. The 450 in the RoomHeader test is 16 * 28 + 2 and is refused by that
    // check.
    std::vector<corruption> cases = {
        {"room size", patch("room0.size", 0, le32(0x7FFFFFF0)), {}, room + "room_data"},
        {"vertex data size", patch("room0.vertices_size", 0, le32(28 * 0x1000000)), {}, "read_float"},
        // Offsets past the block end in a short read there.
        {"sector offset", header(8, le32(0xFFFFFF00)), {}, "read_bitu16"},
        {"static mesh offset", patch("room1.header", 16, le32(0x7FFFFFFF)), {}, "read_bit32"},
        {"layer offset", header(172, le32(0xFFFFFFFF)), {}, "read_bitu16"},
        {"polygon offsets", [](lw::level& l) {
             // Both polygon offsets get the same value, because a difference between them would
             // end in "poly_offset != poly_offset2" before either is followed. One patch() call
             // edits a single place, so the two patches are added by hand.
             l.patches.push_back({"room0.header", 180, le32(0x80000000)});
             l.patches.push_back({"room0.header", 184, le32(0x80000000)});
         },
         {}, "read_bitu16"},
        {"vertex offset", header(176, le32(0xFFFFFFF0)), {}, "read_float"},
    };
    run_table(cases);

    // Counts whose records cannot all be there fail where the bytes run out
    // or in a check of the records before; never by sizing the list.
    for (const corruption& c : {corruption{"room count", patch("num_rooms", 0, le32(0xFFFFFFFF)), {}, ""},
                                corruption{"layer count", patch("room0.num_layers", 0, le32(0x10000000)), {}, ""},
                                corruption{"object textures", patch("object_textures", 0, le32(0x7FFFFFFF)), {}, ""},
                                corruption{"sector grid", header(40, {0xFF, 0xFF, 0xFF, 0xFF}), {}, ""}}) {
        SCOPED_TRACE(c.name);
        // The message field of these four rows is left empty and is not compared, as the check
        // that fires depends on which bytes the reader takes for records.
        std::string message = read_corrupt(lw::tr5, c);
        // The read has to fail with some message; an oversized count must not pass as a good
        // level.
        EXPECT_FALSE(message.empty());
        // This one message would mean that the list was sized from the count before its records
        // were read.
        EXPECT_NE(message, "array[] not enough memory");
    }
}

}  // namespace
