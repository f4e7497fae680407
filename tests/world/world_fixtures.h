#pragma once
// Worlds built from level files written in code (tools/level_writer) and
// read back through the engine's own reader, or from real level files,
// without GL: the texture upload
// is not part of world_build.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "level/level.h"
#include "level/level_file.h"
#include "level/textiles.h"
#include "level_writer/level_builders.h"
#include "level_writer/sample_levels.h"
#include "level_writer/write_level.h"
#include "support/fatal_catcher.h"
#include "world/world.h"
#include "world/world_build.h"

namespace world_test {

// Writes the description and reads the bytes back into level.
inline void read_written(tr_level& level, const lw::level& desc) {
    std::vector<uint8_t> bytes = lw::write_level(desc);
    read_level(level, SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size())), desc.game_version);
    convert_textiles(level);
}

// A level record and the world built from it; both released at the end,
// also when the build stopped at a fatal error.
struct built_world {
    tr_level level;
    world w;
    fatal_catcher catcher;

    built_world() { world_init(w); }
    explicit built_world(const lw::level& desc) : built_world() {
        read_written(level, desc);
        world_build(w, level);
    }
    // A level file read as generation `code` (detect_level_version).
    built_world(const std::string& path, int32_t code) : built_world() {
        open_level(level, path.c_str(), code);
        convert_textiles(level);
        world_build(w, level);
    }
    ~built_world() {
        world_release(w);
        release_level(level);
    }
    built_world(const built_world&) = delete;
    built_world& operator=(const built_world&) = delete;

    // The fatal message of building desc, "" when it built.
    std::string build(const lw::level& desc) {
        try {
            read_written(level, desc);
            world_build(w, level);
        } catch (const fatal_exception& e) {
            return e.what();
        }
        return "";
    }
};

inline vector3 position_of(const polygon& p, uint32_t k) { return polygon_position(p, k); }

// File position (x, y down, z) as the world sees it: (x, z, -y).
inline vector3 world_of_file(float x, float y, float z) { return {x, z, -y}; }

#define EXPECT_VEC3_NEAR(actual, expected, eps)                                                   \
    do {                                                                                           \
        vector3 a_ = (actual), e_ = (expected);                                                    \
        EXPECT_NEAR(a_.x, e_.x, eps);                                                              \
        EXPECT_NEAR(a_.y, e_.y, eps);                                                              \
        EXPECT_NEAR(a_.z, e_.z, eps);                                                              \
    } while (0)

}  // namespace world_test
