/*
 * Checks the exact bytes write_tga leaves on disk by writing a small image to the temporary
 * directory, loading the whole file back and comparing. Pixels go in as red, green, blue, alpha
 * and are expected as blue, green, red, alpha behind an 18-byte header. Tests that produce a file
 * use a name of their own and remove it at the end.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "level/tga.h"

namespace {

// A path that cannot be opened gives an empty vector, the same as an empty file, which the last
// test relies on.
std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string temp_path(const char* name) {
    return ::testing::TempDir() + name;
}

}  // namespace

TEST(write_tga, header_and_pixels_in_blue_green_red_alpha_order) {
    const uint8_t pixels[] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::string path = temp_path("tga_2x1.tga");
    write_tga(path.c_str(), pixels, 2, 1);

    const std::vector<uint8_t> expected = {
        0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // id, map type, type, map spec, origin
        2, 0, 1, 0,                          // width 2, height 1
        32, 0,                               // bits per pixel, descriptor
        3, 2, 1, 4, 7, 6, 5, 8};
    EXPECT_EQ(read_file(path), expected);
    std::remove(path.c_str());
}

TEST(write_tga, rows_stay_in_buffer_order_and_sizes_are_little_endian) {
    // 300 x 2: the width needs both bytes; the first buffer row is written first.
    const int width = 300, height = 2;
    std::vector<uint8_t> pixels(width * height * 4);
    for (int x = 0; x < width; ++x) {
        pixels[x * 4 + 0] = 10;                    // bottom row red
        pixels[(width + x) * 4 + 2] = 20;          // top row blue
    }
    std::string path = temp_path("tga_300x2.tga");
    write_tga(path.c_str(), pixels.data(), width, height);

    std::vector<uint8_t> data = read_file(path);
    ASSERT_EQ(data.size(), 18u + width * height * 4);
    // 300 is 0x012C, so the low byte 44 comes first and the high byte 1 second.
    EXPECT_EQ(data[12], 300 & 0xFF);
    EXPECT_EQ(data[13], 300 >> 8);
    EXPECT_EQ(data[14], 2);
    EXPECT_EQ(data[15], 0);
    EXPECT_EQ(data[18 + 2], 10);                    // bottom row: red lands third
    EXPECT_EQ(data[18 + 0], 0);
    // The second row starts at 18 + 300 * 4 = 1218.
    EXPECT_EQ(data[18 + width * 4 + 0], 20);        // top row: blue lands first
    std::remove(path.c_str());
}

TEST(write_tga, empty_image_is_the_header_alone) {
    std::string path = temp_path("tga_empty.tga");
    // Null pixels go with a height of 0, so there are 5 * 0 pixels to fetch, yet the width still
    // reaches the header.
    write_tga(path.c_str(), nullptr, 5, 0);
    std::vector<uint8_t> data = read_file(path);
    ASSERT_EQ(data.size(), 18u);
    EXPECT_EQ(data[12], 5);
    EXPECT_EQ(data[14], 0);
    std::remove(path.c_str());
}

TEST(write_tga, unopenable_path_is_ignored) {
    const uint8_t pixels[4] = {};
    std::string path = temp_path("no_such_dir/x.tga");
    write_tga(path.c_str(), pixels, 1, 1);
    EXPECT_TRUE(read_file(path).empty());
}
