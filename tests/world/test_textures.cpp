// The GL side of loading: one mipmapped texture per page with the trailing
// "no texture" entry, their release, and load_level as the engine calls it,
// in a real GL context on a private Xvfb server.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/cvar.h"
#include "render/gl_window.h"
#include "render/renderer.h"
#include "world/textures.h"
#include "world_fixtures.h"

namespace {

using namespace world_test;

// One GL window serves the whole suite: it opens before the first test and closes after the last,
// and each test is skipped when opening failed. The first two tests call textures_build on worlds
// of their own and read the results back from GL. The load_level tests work on the global
// engine_world and renderer instead, so they end by releasing both and initialising the world
// again for whichever test follows.
gl_window window;
// Holds what window.open returned; empty means the context exists. It is global because the static
// suite setup writes it and the SetUp of each test reads it.
std::string window_problem;

class textures_gl : public testing::Test {
protected:
    static void SetUpTestSuite() { window_problem = window.open(64, 64); }
    static void TearDownTestSuite() { window.close_window(); }
    void SetUp() override {
        if (!window_problem.empty()) GTEST_SKIP() << "no GL context: " << window_problem;
    }
};

TEST_F(textures_gl, one_mipmapped_texture_per_page_and_a_last_zero) {
    lw::level desc = lw::minimal_level(lw::tr4);  // room, object and misc pages
    built_world b(desc);
    uint32_t pages = b.level.textiles32.count();
    // With fewer than two pages the comparison of neighbouring names further down would have
    // nothing to compare.
    ASSERT_GE(pages, 2u);
    textures_build(b.w, b.level);
    ASSERT_EQ(b.w.texture_count, pages + 1);
    ASSERT_EQ(b.w.textures.size(), pages + 1);
    // Pages take the indices 0 to pages - 1, so index pages is the extra entry.
    EXPECT_EQ(b.w.textures[pages], 0u);
    for (uint32_t j = 0; j < pages; ++j) {
        GLuint name = b.w.textures[j];
        ASSERT_TRUE(glIsTexture(name)) << j;
        glBindTexture(GL_TEXTURE_2D, name);
        GLint width = 0, smallest = 0, filter = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        // Halving 256 eight times gives 1, so level 8 is the last of a full chain; a level that
        // was never defined would report width 0.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 8, GL_TEXTURE_WIDTH, &smallest);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        EXPECT_EQ(width, 256) << j;
        EXPECT_EQ(smallest, 1) << j;  // the whole mipmap chain
        // GL_LINEAR as the minifying filter samples level 0 alone, so the chain is present but not
        // yet in use after the build.
        EXPECT_EQ(filter, GL_LINEAR) << j;
        std::vector<uint8_t> pixels(256 * 256 * 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // The comparison is byte for byte, so each page must reach GL unscaled and with its
        // channels in RGBA order.
        EXPECT_EQ(std::memcmp(pixels.data(), &b.level.textiles32[j], pixels.size()), 0) << j;
    }
    for (uint32_t j = 1; j < pages; ++j) EXPECT_NE(b.w.textures[j], b.w.textures[j - 1]);
    // GL holds an error until it is read, so one check at the end covers the calls before it.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Copied first, because textures_release empties the vector and the old names are still needed
    // to ask GL about them.
    std::vector<uint32_t> names = b.w.textures;
    textures_release(b.w);
    EXPECT_EQ(b.w.texture_count, 0u);
    EXPECT_TRUE(b.w.textures.empty());
    for (uint32_t j = 0; j < pages; ++j) EXPECT_FALSE(glIsTexture(names[j])) << j;
}

TEST_F(textures_gl, level_without_pages_still_gets_the_zero_entry) {
    tr_level level;
    world w;
    world_init(w);
    textures_build(w, level);
    ASSERT_EQ(w.texture_count, 1u);
    EXPECT_EQ(w.textures[0], 0u);
    world_release(w);
    EXPECT_EQ(w.texture_count, 0u);
}

TEST_F(textures_gl, load_level_replaces_the_world_and_hands_it_to_the_renderer) {
    // The variables outlive a single test, so they are registered only when no earlier test has
    // done it.
    if (!cvar_find("game_level")) cvar_register_defaults();
    renderer_init();
    std::string path = testing::TempDir() + "world_load_test.TR2";
    ASSERT_TRUE(lw::write_level_file(lw::sample_level(lw::tr2), path));

    ASSERT_TRUE(load_level(path.c_str()));
    EXPECT_EQ(renderer.world, &engine_world);
    EXPECT_EQ(engine_world.room_count, 3u);
    EXPECT_GT(engine_world.texture_count, 1u);
    EXPECT_EQ(engine_world.textures.back(), 0u);
    EXPECT_STREQ(cvar_get_string("game_level"), path.c_str());
    EXPECT_FLOAT_EQ(cvar_get_value("engine_version"), 3.0f);

    // Loading the level named by game_level again replaces the world.
    ASSERT_TRUE(load_level(cvar_get_string("game_level")));
    // The path passed above came from the variable that load_level itself sets, so the load has to
    // cope with its argument being that variable's own text.
    EXPECT_EQ(engine_world.room_count, 3u);
    EXPECT_EQ(renderer.world, &engine_world);

    // A file that is no level keeps the world and the renderer's reference.
    EXPECT_FALSE(load_level((testing::TempDir() + "none.TR2").c_str()));
    EXPECT_EQ(renderer.world, &engine_world);
    EXPECT_EQ(engine_world.room_count, 3u);
    EXPECT_STREQ(cvar_get_string("game_level"), path.c_str());

    // The renderer goes first because it still points at engine_world, which the next call
    // releases.
    renderer_release();
    world_release(engine_world);
    world_init(engine_world);
    std::remove(path.c_str());
}

// The seven summary lines, oldest first, with the counts of the level record.
TEST_F(textures_gl, load_level_prints_the_seven_summary_lines) {
    if (!cvar_find("game_level")) cvar_register_defaults();
    console_init();
    renderer_init();
    lw::level desc = lw::sample_level(lw::tr2);
    // A count of its own, different from the other sample counts tested here, such as the 3 rooms.
    desc.count_only.cameras = 5;
    std::string path = testing::TempDir() + "world_summary_test.TR2";
    ASSERT_TRUE(lw::write_level_file(desc, path));
    // Drops what the setup printed, leaving the lines of the load.
    console_clear();
    ASSERT_TRUE(load_level(path.c_str()));

    tr_level level;
    // Reads the same description a second time, so the expected counts come from a level record
    // and not from fixed numbers.
    read_written(level, desc);
    const std::string expected[7] = {
        "Tomb engine version = 3",
        "Rooms = " + std::to_string(level.rooms.count()),
        "Num textures = " + std::to_string(level.textiles32.count()),
        "Num sprite textures = " + std::to_string(level.sprite_textures.count()),
        "Num meshes = " + std::to_string(level.meshes.count()),
        "Movables = " + std::to_string(level.moveables.count()),
        "NumCameras = 5",
    };
    // Output line 1 is the newest; the build itself prints nothing here.
    ASSERT_GE(console_state.lines.size(), 8u);
    // Index 7 - i turns newest-first into oldest-first: i = 0 reads lines[7] and i = 6 reads
    // lines[1]. Entry 0 is not read, hence the minimum of 8 lines above.
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(console_state.lines[7 - i].data(), expected[i].c_str()) << i;
    release_level(level);

    renderer_release();
    world_release(engine_world);
    world_init(engine_world);
    console_release();
    std::remove(path.c_str());
}

}  // namespace
