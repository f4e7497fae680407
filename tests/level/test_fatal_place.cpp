// The second line of a fatal error says where the reader stood: the byte
// offset in the file, or for the compressed chunks of the fourth and fifth
// generations the offset in the chunk's inflated bytes and the chunk's
// offset in the file. The first line stays the reader's own message.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "level/level_file.h"
#include "level_writer/sample_levels.h"
#include "level_writer/write_level.h"
#include "support/fatal_catcher.h"
#include "support/temp_workdir.h"

namespace {

struct place_case {
    const char* label;
    int32_t generation;
    const char* mark;  // patched at mark + offset
    int32_t offset;
    std::vector<uint8_t> bytes;
    const char* message;
    std::function<void(lw::level&)> edit;  // besides the patch; may be empty
    // The expected second line from the written file's marks.
    std::function<std::string(const lw::marks&, const std::string& path)> where;
};

std::string in_file(const std::string& path, size_t at) {
    return "\tin \"" + path + "\" at byte " + std::to_string(at) + "\n";
}

std::string in_chunk(const std::string& path, size_t at, size_t chunk) {
    return "\tin \"" + path + "\" at byte " + std::to_string(at) + " of the chunk at byte " + std::to_string(chunk) +
           "\n";
}

}  // namespace

TEST(FatalPlace, TheSecondLineSaysWhereTheReaderStood) {
    temp_workdir dir("fatal_place");
    ASSERT_TRUE(std::filesystem::create_directory("levels"));
    const place_case cases[] = {
        {"first generation's unused word", lw::tr1, "unused", 0, {1}, "Bad value for 'unused'", {},
         [](const lw::marks& m, const std::string& p) { return in_file(p, m.at("unused") + 4); }},
        {"fifth generation's unused word", lw::tr5, "unused", 0, {1}, "Bad value for 'unused'", {},
         [](const lw::marks& m, const std::string& p) { return in_file(p, m.at("unused") + 4); }},
        {"fourth generation's geometry", lw::tr4, "geometry.unused", 0, {0, 1}, "Bad value for 'unused'", {},
         [](const lw::marks& m, const std::string& p) {
             // The chunk's packed bytes follow its two size words.
             return in_chunk(p, m.at("geometry.unused") + 4, m.at("chunk_geometry") + 8);
         }},
        {"fifth generation's page chunk", lw::tr5, nullptr, 0, {}, "read_tr4_textile32",
         [](lw::level& l) { l.misc_textiles.resize(2); },
         [](const lw::marks& m, const std::string& p) {
             // The third of its three pages is missing: the reader stands after two.
             return in_chunk(p, 2 * 256 * 256 * 4, m.at("chunk_misc") + 8);
         }},
    };
    for (const place_case& c : cases) {
        SCOPED_TRACE(c.label);
        std::remove("d_log.txt");
        lw::level desc = lw::sample_level(c.generation);
        if (c.mark) desc.patches.push_back({c.mark, c.offset, c.bytes});
        if (c.edit) c.edit(desc);
        lw::marks marks;
        const std::vector<uint8_t> bytes = lw::write_level(desc, &marks);
        const std::string path = std::string("levels/L") + lw::level_file_ending(desc.game_version);
        ASSERT_TRUE(lw::write_bytes_file(bytes, path));

        level_file file;
        const int32_t code = detect_level_file(path.c_str(), file);
        ASSERT_NE(code, level_version_unknown);
        tr_level level;
        testing::internal::CaptureStderr();
        EXPECT_EQ(fatal_message_of([&] { open_level(level, file, code); }), c.message);
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string lines = std::string("System error: ") + c.message + "\n" + c.where(marks, path);
        EXPECT_EQ(read_file("d_log.txt"), lines);
        EXPECT_EQ(err, lines);
    }
}

TEST(FatalPlace, ErrorsOutsideAReadHaveNoSecondLine) {
    temp_workdir dir("fatal_place");
    ASSERT_TRUE(lw::write_level_file(lw::sample_level(lw::tr1), "L.PHD"));
    tr_level level;
    testing::internal::CaptureStderr();
    EXPECT_EQ(fatal_message_of([&] { open_level(level, "L.PHD", 9); }), "Invalid game version");
    EXPECT_EQ(fatal_message_of([&] { fatal_error("after the read"); }), "after the read");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_file("d_log.txt"), "System error: Invalid game version\nSystem error: after the read\n");
}
