// The world's textures: one mipmapped texture per page with the trailing
// "no texture" entry, and their release, in a real GL context on a private
// Xvfb server.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/cvar.h"
#include "render/gl_window.h"
#include "render/renderer.h"
#include "render/textures.h"
#include "world/world_fixtures.h"

namespace {

using namespace world_test;

// Checks the life of the world's textures in a real GL context: textures_build fills the global
// renderer.textures from a level's pages, and textures_release or renderer_release empties it. The
// tests read sizes, filter and pixels back from GL and ask glIsTexture whether names are still
// alive. One window serves the whole suite, and when it can't be opened SetUp skips each test with
// the reason.
gl_window window;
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
    // With fewer than two pages the loop that compares neighbouring names would check nothing.
    ASSERT_GE(pages, 2u);
    textures_build(b.level);
    const std::vector<uint32_t>& textures = renderer.textures;
    ASSERT_EQ(textures.size(), pages + 1);
    EXPECT_EQ(textures[pages], 0u);
    for (uint32_t j = 0; j < pages; ++j) {
        GLuint name = textures[j];
        ASSERT_TRUE(glIsTexture(name)) << j;
        glBindTexture(GL_TEXTURE_2D, name);
        GLint width = 0, smallest = 0, filter = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        // Level 8 of a 256 wide texture is 256 >> 8 = 1 pixel wide, so a width of 1 here shows
        // that the chain reaches its end.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 8, GL_TEXTURE_WIDTH, &smallest);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        EXPECT_EQ(width, 256) << j;
        EXPECT_EQ(smallest, 1) << j;  // the whole mipmap chain
        EXPECT_EQ(filter, GL_LINEAR) << j;
        std::vector<uint8_t> pixels(256 * 256 * 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(std::memcmp(pixels.data(), &b.level.textiles32[j], pixels.size()), 0) << j;
    }
    for (uint32_t j = 1; j < pages; ++j) EXPECT_NE(textures[j], textures[j - 1]);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // textures is a reference to the renderer's own vector, which the release empties, so the
    // names are copied first to be tested afterwards.
    std::vector<uint32_t> names = textures;
    textures_release();
    EXPECT_TRUE(renderer.textures.empty());
    for (uint32_t j = 0; j < pages; ++j) EXPECT_FALSE(glIsTexture(names[j])) << j;
}

TEST_F(textures_gl, level_without_pages_still_gets_the_zero_entry) {
    tr_level level;
    textures_build(level);
    ASSERT_EQ(renderer.textures.size(), 1u);
    EXPECT_EQ(renderer.textures[0], 0u);
    // The general release must empty the texture list as well, without a separate call to
    // textures_release.
    renderer_release();
    EXPECT_TRUE(renderer.textures.empty());
}

TEST_F(textures_gl, a_new_level_deletes_the_old_names_first) {
    built_world b(lw::minimal_level(lw::tr4));
    textures_build(b.level);
    const std::vector<uint32_t> old_names = renderer.textures;
    textures_build(b.level);
    // GL may hand a deleted name out again, so an old name that is still a texture is accepted if
    // the new list holds it exactly once. A name that is alive but not in the list would be a
    // leak. The bound j + 1 leaves out the trailing zero, which is no texture.
    for (size_t j = 0; j + 1 < old_names.size(); ++j)
        EXPECT_TRUE(!glIsTexture(old_names[j]) || std::count(renderer.textures.begin(), renderer.textures.end(),
                                                              old_names[j]) == 1)
            << j;
    EXPECT_EQ(renderer.textures.size(), old_names.size());
    textures_release();
}

}  // namespace
