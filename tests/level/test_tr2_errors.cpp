// Corrupt second- and third-generation files: each ends the read with its
// own message, and counts the file cannot hold end in a short read before
// anything is allocated for them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "level/level_file.h"
#include "level_writer/sample_levels.h"
#include "level_writer/write_level.h"
#include "support/fatal_catcher.h"

namespace {

using byte_edit = std::function<void(std::vector<uint8_t>&, const lw::marks&)>;

struct corruption {
    const char* name;
    int32_t code;
    std::function<void(lw::level&)> edit_desc;  // before writing; may be empty
    byte_edit edit_bytes;                       // after writing; may be empty
    const char* message;
};

std::function<void(lw::level&)> patch(const char* mark, int32_t offset, std::vector<uint8_t> bytes) {
    return [=](lw::level& l) { l.patches.push_back({mark, offset, bytes}); };
}

byte_edit cut_at(const char* mark, int64_t offset) {
    return [=](std::vector<uint8_t>& bytes, const lw::marks& marks) {
        bytes.resize(static_cast<size_t>(static_cast<int64_t>(marks.at(mark)) + offset));
    };
}

// A count the file cannot hold fails where the records run out, or earlier
// in a check of the bytes that are there; never by taking its storage.
bool failed_without_sizing(const std::string& message) {
    return !message.empty() && message != "array[] not enough memory";
}

std::string read_corrupt(const corruption& c) {
    lw::level desc = lw::sample_level(c.code);
    if (c.edit_desc) c.edit_desc(desc);
    lw::marks marks;
    std::vector<uint8_t> bytes = lw::write_level(desc, &marks);
    if (c.edit_bytes) c.edit_bytes(bytes, marks);
    tr_level level;
    return fatal_message_of(
        [&] { read_level(level, SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), c.code); });
}

TEST(Tr2Errors, EachCorruptionEndsWithItsMessage) {
    const std::vector<uint8_t> huge = {0xFF, 0xFF, 0xFF, 0xFF};
    const corruption cases[] = {
        {"TR2 version word", lw::tr2, [](lw::level& l) { l.version_word = 0x2E; }, {}, "Wrong level version"},
        {"TR3 version word the detector accepts", lw::tr3, [](lw::level& l) { l.version_word = 0xFF080034u; },
         {}, "Wrong level version"},
        {"TR2 file read as TR3", lw::tr3, [](lw::level& l) { l.game_version = lw::tr2; }, {},
         "Wrong level version"},
        {"TR2 unused word", lw::tr2, patch("unused", 0, {1}), {}, "Bad value for 'unused'"},
        {"TR3 unused word", lw::tr3, patch("unused", 3, {0x80}), {}, "Bad value for 'unused'"},
        {"TR2 mesh tree words", lw::tr2, patch("mesh_trees", 0, {6, 0, 0, 0}), {},
         "read_tr2_level: num_mesh_trees % 4 != 0"},
        {"TR2 lightmap-early mesh tree words", lw::tr2_lightmap_early, patch("mesh_trees", 0, {9, 0, 0, 0}), {},
         "read_tr2_level: num_mesh_trees % 4 != 0"},
        {"TR3 mesh tree words", lw::tr3, patch("mesh_trees", 0, {2, 0, 0, 0}), {},
         "read_tr3_level: num_mesh_trees % 4 != 0"},
        // Files that end early fail in the primitive that ran out.
        {"end inside the palette", lw::tr2, {}, cut_at("palette", 100), "read_bitu8"},
        {"end inside the 16-bit pages", lw::tr3, {}, cut_at("unused", -1000), "read_tr2_textile16"},
        {"end inside the lightmap", lw::tr2, {}, cut_at("lightmap", 8000), "read_bitu8"},
        {"end inside the early lightmap", lw::tr2_lightmap_early, {}, cut_at("lightmap", 1), "read_bitu8"},
        {"end inside the sound map", lw::tr3, {}, cut_at("sound_map", 700), "read_bitu32"},
        {"end before the sample indices", lw::tr2, {}, cut_at("sample_indices", 2), "read_bitu32"},
        {"page count", lw::tr2, patch("num_textiles", 0, huge), {}, "read_tr_textile8"},
    };
    for (const corruption& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_corrupt(c), c.message);
    }
}

TEST(Tr2Errors, CountsBeyondTheFileFailWithoutSizingTheirLists) {
    const std::vector<uint8_t> huge = {0xFF, 0xFF, 0xFF, 0x7F};
    const corruption cases[] = {
        {"rooms", lw::tr3, patch("num_rooms", 0, {0xFF, 0xFF}), {}, ""},
        {"floor data", lw::tr2, patch("floor_data", 0, huge), {}, ""},
        {"mesh pointers", lw::tr3, patch("mesh_pointers", 0, huge), {}, ""},
        {"animations", lw::tr2, patch("animations", 0, huge), {}, ""},
        {"boxes", lw::tr3, patch("boxes", 0, huge), {}, ""},
        {"TR2 entities", lw::tr2, patch("entities", 0, huge), {}, ""},
        {"TR3 object textures", lw::tr3, patch("object_textures", 0, huge), {}, ""},
        {"TR3 entities", lw::tr3, patch("entities", 0, huge), {}, ""},
    };
    for (const corruption& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message = read_corrupt(c);
        EXPECT_TRUE(failed_without_sizing(message)) << message;
    }
}

TEST(Tr2Errors, TrailingBytesAndCountOnlySkipsPastTheEndAreHarmless) {
    // The last block's elements are skipped, not read: a count that runs
    // past the end of the file ends the read without an error.
    corruption past_end{"sample index count", lw::tr2, patch("sample_indices", 0, {0xFF, 0xFF, 0xFF, 0x0F}), {}, ""};
    EXPECT_EQ(read_corrupt(past_end), "");
    corruption trailing{"trailing bytes", lw::tr3, {},
                        [](std::vector<uint8_t>& bytes, const lw::marks&) { bytes.insert(bytes.end(), 99, 0xAB); },
                        ""};
    EXPECT_EQ(read_corrupt(trailing), "");
}

}  // namespace
