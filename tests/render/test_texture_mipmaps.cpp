// The world's textures hold, level by level, the mipmap chain that
// gluBuild2DMipmaps builds from the same page, in a real GL context on a
// private Xvfb server.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "level/level.h"
#include "render/gl_window.h"
#include "render/renderer.h"
#include "render/textures.h"

namespace {

// Builds textures for four 256 x 256 pages with textures_build and compares them, byte for byte,
// with a reference texture filled by gluBuild2DMipmaps. Both sides are read back from GL through
// level_image, so the comparison covers what the driver stored. The suite shares one window, and
// its context must stay open until textures_release has run. The results arrive in the global
// renderer.textures, one name per page followed by one extra entry.
gl_window window;
// Empty once the window has opened; otherwise it holds the reason, which SetUp prints as it skips
// the test.
std::string window_problem;

class texture_mipmaps : public testing::Test {
protected:
    static void SetUpTestSuite() { window_problem = window.open(64, 64); }
    static void TearDownTestSuite() { window.close_window(); }
    void SetUp() override {
        if (!window_problem.empty()) GTEST_SKIP() << "no GL context: " << window_problem;
    }
};

// Reads one mipmap level as tightly packed RGBA bytes. A level that was never defined reports
// width 0 and gives an empty vector. The texture stays bound afterwards, so callers bind again
// before they query another one.
std::vector<uint8_t> level_image(GLuint texture, int level) {
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!pixels.empty()) glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

TEST_F(texture_mipmaps, every_level_is_the_one_glu_builds) {
    tr_level level;
    array_resize(level.textiles32, 4);
    // The fixed seed gives the same noise on every run, so a mismatch can be reproduced.
    std::mt19937 random(7);
    // Noise, then pages of extremes where the rounding of the means shows:
    // all 255, alternating 0 and 255, and 1, 2 pairs.
    for (auto& px : reinterpret_cast<uint8_t(&)[256 * 256 * 4]>(level.textiles32[0].pixels))
        px = static_cast<uint8_t>(random());
    std::memset(level.textiles32[1].pixels, 255, sizeof level.textiles32[1].pixels);
    uint8_t* alternating = &level.textiles32[2].pixels[0][0][0];
    uint8_t* pairs = &level.textiles32[3].pixels[0][0][0];
    for (size_t i = 0; i < 256 * 256 * 4; ++i) {
        // i / 4 is the pixel and i / 1024 the row, which makes a checkerboard: pixel 0 is 0, pixel
        // 1 is 255, and pixel 256, first of row 1, is 255. Each 2 x 2 block averages 127.5, right
        // between two byte values.
        alternating[i] = ((i / 4 + i / 1024) % 2) ? 255 : 0;
        // Columns alternate between 1 and 2, so a 2 x 2 block averages 1.5.
        pairs[i] = static_cast<uint8_t>(1 + (i / 4) % 2);
    }
    textures_build(level);
    ASSERT_EQ(renderer.textures.size(), 5u);

    GLuint reference = 0;
    glGenTextures(1, &reference);
    for (uint32_t j = 0; j < 4; ++j) {
        glBindTexture(GL_TEXTURE_2D, reference);
        ASSERT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, &level.textiles32[j]), 0);
        // 256 >> 8 is 1, so levels 0 to 8 are the whole chain.
        for (int n = 0; n <= 8; ++n) {
            std::vector<uint8_t> built = level_image(renderer.textures[j], n);
            std::vector<uint8_t> expected = level_image(reference, n);
            ASSERT_EQ(built.size(), static_cast<size_t>(256 >> n) * (256 >> n) * 4) << "page " << j << " level " << n;
            EXPECT_TRUE(built == expected) << "page " << j << " level " << n;
        }
        for (int n = 0; n <= 8; ++n) {
            // The start values differ, so two queries that both failed to write could not pass as
            // equal.
            GLint format = 0, expected_format = -1;
            glBindTexture(GL_TEXTURE_2D, renderer.textures[j]);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, n, GL_TEXTURE_INTERNAL_FORMAT, &format);
            glBindTexture(GL_TEXTURE_2D, reference);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, n, GL_TEXTURE_INTERNAL_FORMAT, &expected_format);
            EXPECT_EQ(format, expected_format) << "page " << j << " level " << n;
        }
        EXPECT_EQ(level_image(renderer.textures[j], 9).size(), 0u) << j;  // nothing below 1 x 1
    }
    glDeleteTextures(1, &reference);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    textures_release();
    release_level(level);
}

}  // namespace
