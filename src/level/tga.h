#pragma once
// Uncompressed 32-bit TGA images (screenshots).
#include <cstdint>

// Writes width * height pixels of four bytes each (red, green, blue, alpha in
// memory, rows consecutive) to a new file at path. The first row of the
// buffer is the bottom row of the image, as glReadPixels delivers it. A path
// that cannot be opened is ignored silently.
void write_tga(const char* path, const uint8_t* pixels, int width, int height);
