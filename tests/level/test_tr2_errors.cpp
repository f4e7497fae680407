// Corrupt second- and third-generation files: each ends the read with its
// own message, and counts the file cannot hold end in a short read before
// anything is allocated for them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "corruption.h"

namespace {

// A count the file cannot hold fails where the records run out, or earlier
// in a check of the bytes that are there; never by taking its storage.
bool failed_without_sizing(const std::string& message) {
    return !message.empty() && message != "array[] not enough memory";
}

// A corruption of the sample level of one generation.
struct coded_corruption {
    int32_t code;
    corruption c;
};

TEST(Tr2Errors, EachCorruptionEndsWithItsMessage) {
    const std::vector<uint8_t> huge = {0xFF, 0xFF, 0xFF, 0xFF};
    const coded_corruption cases[] = {
        {lw::tr2, {"TR2 version word", [](lw::level& l) { l.version_word = 0x2E; }, {}, "Wrong level version"}},
        {lw::tr3, {"TR3 version word the detector accepts", [](lw::level& l) { l.version_word = 0xFF080034u; },
         {}, "Wrong level version"}},
        {lw::tr3, {"TR2 file read as TR3", [](lw::level& l) { l.game_version = lw::tr2; }, {},
         "Wrong level version"}},
        {lw::tr2, {"TR2 unused word", patch("unused", 0, {1}), {}, "Bad value for 'unused'"}},
        {lw::tr3, {"TR3 unused word", patch("unused", 3, {0x80}), {}, "Bad value for 'unused'"}},
        {lw::tr2, {"TR2 mesh tree words", patch("mesh_trees", 0, {6, 0, 0, 0}), {},
         "read_tr2_level: num_mesh_trees % 4 != 0"}},
        {lw::tr2_lightmap_early, {"TR2 lightmap-early mesh tree words", patch("mesh_trees", 0, {9, 0, 0, 0}), {},
         "read_tr2_level: num_mesh_trees % 4 != 0"}},
        {lw::tr3, {"TR3 mesh tree words", patch("mesh_trees", 0, {2, 0, 0, 0}), {},
         "read_tr3_level: num_mesh_trees % 4 != 0"}},
        // Files that end early fail in the primitive that ran out.
        {lw::tr2, {"end inside the palette", {}, cut_at("palette", 100), "read_bitu8"}},
        {lw::tr3, {"end inside the 16-bit pages", {}, cut_at("unused", -1000), "read_tr2_textile16"}},
        {lw::tr2, {"end inside the lightmap", {}, cut_at("lightmap", 8000), "read_bitu8"}},
        {lw::tr2_lightmap_early, {"end inside the early lightmap", {}, cut_at("lightmap", 1), "read_bitu8"}},
        {lw::tr3, {"end inside the sound map", {}, cut_at("sound_map", 700), "read_bit16"}},
        {lw::tr2, {"end before the sample indices", {}, cut_at("sample_indices", 2), "read_bitu32"}},
        {lw::tr2, {"page count", patch("num_textiles", 0, huge), {}, "read_tr_textile8"}},
    };
    for (const auto& [code, c] : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_corrupt(code, c), c.message);
    }
}

TEST(Tr2Errors, CountsBeyondTheFileFailWithoutSizingTheirLists) {
    const std::vector<uint8_t> huge = {0xFF, 0xFF, 0xFF, 0x7F};
    const coded_corruption cases[] = {
        {lw::tr3, {"rooms", patch("num_rooms", 0, {0xFF, 0xFF}), {}, ""}},
        {lw::tr2, {"floor data", patch("floor_data", 0, huge), {}, ""}},
        {lw::tr3, {"mesh pointers", patch("mesh_pointers", 0, huge), {}, ""}},
        {lw::tr2, {"animations", patch("animations", 0, huge), {}, ""}},
        {lw::tr3, {"boxes", patch("boxes", 0, huge), {}, ""}},
        {lw::tr2, {"TR2 entities", patch("entities", 0, huge), {}, ""}},
        {lw::tr3, {"TR3 object textures", patch("object_textures", 0, huge), {}, ""}},
        {lw::tr3, {"TR3 entities", patch("entities", 0, huge), {}, ""}},
    };
    for (const auto& [code, c] : cases) {
        SCOPED_TRACE(c.name);
        std::string message = read_corrupt(code, c);
        EXPECT_TRUE(failed_without_sizing(message)) << message;
    }
}

TEST(Tr2Errors, TrailingBytesAreHarmlessAndSampleIndicesPastTheEndAreNot) {
    // The sample indices are read: a count that runs past the end of the
    // file is a short read.
    corruption past_end{"sample index count", patch("sample_indices", 0, {0xFF, 0xFF, 0xFF, 0x0F}), {}, ""};
    EXPECT_EQ(read_corrupt(lw::tr2, past_end), "read_bitu32");
    corruption trailing{"trailing bytes", {},
                        [](std::vector<uint8_t>& bytes, const lw::marks&) { bytes.insert(bytes.end(), 99, 0xAB); },
                        ""};
    EXPECT_EQ(read_corrupt(lw::tr3, trailing), "");
}

}  // namespace
