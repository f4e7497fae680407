/*
 * Counts screenshot requests until the frame's end, then reads the pixels back and writes one
 * numbered TGA file per request.
 */
#include "render/screenshot.h"

#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "level/tga.h"

namespace {
int screenshot_counter = 0;
int screenshots_pending = 0;
}  // namespace

void screenshot_request() { screenshots_pending++; }

void take_pending_screenshots() {
    for (; screenshots_pending > 0; screenshots_pending--) take_screenshot();
}

void take_screenshot() {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int w = viewport[2];
    const int h = viewport[3];
    char name[32];
    snprintf(name, sizeof(name), "screen_%05d.tga", screenshot_counter);
    if (w > 0 && h > 0) {
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
        // Rows must be packed without padding to fit the buffer: with an alignment of 8, a row of
        // 3 pixels would take 16 bytes instead of 12.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        write_tga(name, pixels.data(), w, h);
    } else {
        write_tga(name, nullptr, 0, 0);
    }
    // Advances for an empty viewport too.
    screenshot_counter++;
}
