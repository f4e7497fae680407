// Level files the reader accepts, however odd, build into a world or end in
// a fatal error: never a crash, never a read outside a list. Run under the
// sanitizers to make that a real check.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "world_fixtures.h"

namespace {

using namespace world_test;

// Places in the file where a changed byte reaches the world builder: the
// records after the texture pages (inside the compressed geometry for the
// fourth generation).
std::vector<std::string> record_marks(const lw::level& desc) {
    lw::marks marks;
    lw::write_level(desc, &marks);
    bool fourth = lw::is_tr4(desc.game_version);
    std::vector<std::string> names;
    for (const auto& m : marks) {
        const std::string& name = m.first;
        if (fourth != (name.rfind("geometry.", 0) == 0)) continue;
        if (name.find("textile") != std::string::npos || name.find("chunk") != std::string::npos ||
            name.find("palette") != std::string::npos || name == "lightmap" || name == "version")
            continue;
        names.push_back(name);
    }
    return names;
}

class corrupt_worlds : public testing::TestWithParam<int32_t> {};

TEST_P(corrupt_worlds, build_or_fail_cleanly) {
    const lw::level clean = lw::sample_level(GetParam());
    const std::vector<std::string> marks = record_marks(clean);
    ASSERT_FALSE(marks.empty());
    std::mt19937 random(1234 + GetParam());
    int built = 0, failed = 0;
    for (int round = 0; round < 250; ++round) {
        lw::level desc = clean;
        int changes = 1 + static_cast<int>(random() % 3);
        for (int c = 0; c < changes; ++c) {
            // Small values and sign bits make indices just out of range.
            const uint8_t values[] = {0x00, 0x01, 0x02, 0x03, 0x7F, 0x80, 0xFF, static_cast<uint8_t>(random())};
            desc.patches.push_back({marks[random() % marks.size()], static_cast<int32_t>(random() % 24),
                                    {values[random() % 8]}});
        }
        std::vector<uint8_t> bytes;
        try {
            bytes = lw::write_level(desc);
        } catch (const std::invalid_argument&) {
            continue;  // a patch past the end of the file
        }
        tr_level level;
        world w;
        world_init(w);
        std::string message = fatal_message_of([&] {
            read_level(level, SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size())), GetParam());
            convert_textiles(level);
            world_build(w, level);
        });
        (message.empty() ? built : failed)++;
        world_release(w);
        release_level(level);
    }
    EXPECT_GT(built, 0);
    EXPECT_GT(failed, 0);
}

INSTANTIATE_TEST_SUITE_P(generations, corrupt_worlds,
                         testing::Values(lw::tr1, lw::tr2, lw::tr3, lw::tr4, lw::tr5));

}  // namespace
