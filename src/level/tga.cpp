/*
 * Writes a fixed 18-byte header and then the pixels, one converted row at a time, because TGA
 * stores each pixel as blue, green, red, alpha. Empty dimensions or null pixels leave a file with
 * the header alone.
 */
#include "level/tga.h"

#include <cstdio>
#include <vector>

namespace {

// Low byte first, as TGA wants: 800 (0x0320) becomes 0x20, 0x03. Bits above the sixteenth are
// dropped.
void put_u16(uint8_t* out, int v) {
    out[0] = static_cast<uint8_t>(v & 0xFF);
    out[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

}  // namespace

void write_tga(const char* path, const uint8_t* pixels, int width, int height) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return;

    uint8_t header[18] = {};
    header[2] = 2;  // uncompressed true colour
    put_u16(header + 12, width);
    put_u16(header + 14, height);
    header[16] = 32;
    header[17] = 0;  // lower-left origin, no alpha bits declared
    std::fwrite(header, 1, sizeof header, file);

    if (width > 0 && height > 0 && pixels) {
        // One row at a time keeps the copy small for big frames.
        std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
        for (int y = 0; y < height; ++y) {
            // The cast comes first so that the whole product is computed in size_t, not int.
            const uint8_t* src = pixels + static_cast<size_t>(y) * width * 4;
            for (int x = 0; x < width; ++x) {
                row[x * 4 + 0] = src[x * 4 + 2];
                row[x * 4 + 1] = src[x * 4 + 1];
                row[x * 4 + 2] = src[x * 4 + 0];
                row[x * 4 + 3] = src[x * 4 + 3];
            }
            std::fwrite(row.data(), 1, row.size(), file);
        }
    }
    std::fclose(file);
}
