// Real first-generation level files read to the end, with the loader's
// summary figures printed for the record.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "level/level_file.h"
#include "level/textiles.h"
#include "support/fatal_catcher.h"
#include "support/test_levels.h"

namespace {

// Codes 0 to 2 are the three first-generation layouts; the bounds also turn away the detector's
// 127.
bool is_first_generation(int32_t code) { return code >= 0 && code <= 2; }

// A path without a slash is returned whole, and "a/b/LEVEL1.PHD" gives "LEVEL1.PHD".
std::string base_name(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The texture figure counts the 32-bit pages, so call this after convert_textiles for it to match
// the pages of the file.
void print_summary(const tr_level& level) {
    std::printf("Tomb engine version = %d\n", level.game_version);
    std::printf("Rooms = %d\n", static_cast<int>(level.rooms.count()));
    std::printf("Num textures = %d\n", static_cast<int>(level.textiles32.count()));
    std::printf("Num sprite textures = %d\n", static_cast<int>(level.sprite_textures.count()));
    std::printf("Num meshes = %d\n", static_cast<int>(level.meshes.count()));
    std::printf("Movables = %d\n", static_cast<int>(level.moveables.count()));
    std::printf("NumCameras = %d\n", static_cast<int>(level.cameras.count()));
}

}  // namespace

TEST(Tr1RealLevels, EveryFileReadsToTheEnd) {
    REQUIRE_TEST_LEVELS(files);
    int read = 0;
    for (const std::string& path : files) {
        int32_t code = detect_level_version(path.c_str());
        if (!is_first_generation(code)) continue;
        SCOPED_TRACE(path);
        tr_level level;
        // Loading and conversion share one catcher, so a fatal error in either ends up in message.
        // The check on it does not stop the test, and the remaining files are still tried.
        std::string message = fatal_message_of([&] {
            open_level(level, path.c_str(), code);
            convert_textiles(level);
        });
        EXPECT_EQ(message, "");
        std::printf("%s\n", base_name(path).c_str());
        print_summary(level);
        // Conversion has to produce exactly one 32-bit page for each page in the file.
        EXPECT_EQ(level.textiles32.count(), level.num_textiles);
        for (uint32_t i = 0; i < level.mesh_indices.count(); ++i)
            EXPECT_LT(level.mesh_indices[i], level.meshes.count());
        release_level(level);
        ++read;
    }
    // Without this, a set with no matching file would pass although nothing was checked.
    if (read == 0) GTEST_SKIP() << "no first-generation level among the test levels";
}

TEST(Tr1RealLevels, Level1Figures) {
    REQUIRE_TEST_LEVELS(files);
    std::string path;
    // If several directories hold the file, the last match is used.
    for (const std::string& f : files)
        if (base_name(f) == "LEVEL1.PHD") path = f;
    if (path.empty()) GTEST_SKIP() << "LEVEL1.PHD is not among the test levels";

    ASSERT_EQ(detect_level_version(path.c_str()), 0);
    tr_level level;
    // A failed load stops the test here, since the figures below would then describe a partly
    // filled level.
    ASSERT_EQ(fatal_message_of([&] {
                  open_level(level, path.c_str(), 0);
                  convert_textiles(level);
              }),
              "");
    EXPECT_EQ(level.game_version, 0);
    EXPECT_EQ(level.rooms.count(), 38u);
    EXPECT_EQ(level.num_textiles, 11u);
    EXPECT_EQ(level.textiles32.count(), 11u);
    EXPECT_EQ(level.meshes.count(), 217u);
    EXPECT_EQ(level.moveables.count(), 42u);
    EXPECT_EQ(level.entities.count(), 60u);
    EXPECT_EQ(level.cameras.count(), 2u);
    for (const tr_room& room : level.rooms) {
        EXPECT_EQ(room.vertices.count(), room.num_vertices);
        // The sector list is the full grid, so its length must be the product of both sides.
        EXPECT_EQ(room.sectors.count(), static_cast<uint32_t>(room.num_z_sectors) * room.num_x_sectors);
        // A portal names its neighbour by room index, which must stay below the room count, 38 for
        // this level.
        for (const tr_room_portal& portal : room.portals) EXPECT_LT(portal.adjoining_room, level.rooms.count());
    }
    release_level(level);
}
