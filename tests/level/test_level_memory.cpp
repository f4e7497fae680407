// Memory over many level loads: the big blocks that hold a level's file and
// its texture pages are kept for the next level, and a kept block handed to
// a smaller list comes back whole, so loading levels of different sizes in
// turn keeps resident memory flat.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "level/array.h"
#include "level/level_file.h"
#include "level/textiles.h"
#include "level_writer/sample_levels.h"
#include "level_writer/write_level.h"
#include "support/fatal_catcher.h"
#include "support/temp_workdir.h"

namespace {

// The process's resident memory in bytes (VmRSS).
size_t resident_bytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            size_t kib = 0;
            status >> kib;
            return kib << 10;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

// A written level of the generation with `pages` texture pages.
lw::level level_of_pages(int32_t generation, size_t pages) {
    lw::level d = lw::minimal_level(generation);
    if (generation <= lw::tr3) {
        d.textiles8.assign(pages, lw::page8(65536, 1));
        if (generation != lw::tr1) d.textiles16.assign(pages, lw::page16(65536, 0x8000));
    } else {
        d.textiles32.assign(pages, lw::page32(262144, 0x80));
        d.num_room_textiles = static_cast<uint16_t>(pages);
        d.num_obj_textiles = 0;
        d.num_bump_textiles = 0;
    }
    return d;
}

}  // namespace

TEST(LevelMemory, LoadingLevelsOfDifferentSizesInTurnKeepsResidentMemoryFlat) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in its quarantine, so resident memory grows by design";
#endif
    temp_workdir dir("level_memory");
    const struct {
        const char* path;
        int32_t generation;
        size_t pages;
    } levels[] = {
        {"BIG.PHD", lw::tr1, 40}, {"SMALL.PHD", lw::tr1, 2}, {"MID.TR4", lw::tr4, 16},
        {"ONE.TR4", lw::tr4, 1},  {"MID.TR2", lw::tr2, 9},
    };
    for (const auto& l : levels) ASSERT_TRUE(lw::write_level_file(level_of_pages(l.generation, l.pages), l.path));
    auto load_all = [&] {
        for (const auto& l : levels) {
            tr_level level;
            ASSERT_EQ(fatal_message_of([&] {
                          open_level(level, l.path, detect_level_version(l.path));
                          convert_textiles(level);
                      }),
                      "");
        }
    };
    load_all();
    const size_t first = resident_bytes();
    for (int i = 0; i < 99; ++i) load_all();
    const size_t last = resident_bytes();
    EXPECT_LT(last, first + (size_t{16} << 20)) << (first >> 20) << " MiB after the first round, " << (last >> 20)
                                                << " MiB after 100";
}
