#pragma once
// The window's colour buffer read back as RGBA bytes, bottom row first, for
// picture tests that compare or count what was drawn.
#include <GL/gl.h>

#include <vector>

inline std::vector<GLubyte> gl_read_pixels(int width, int height) {
    std::vector<GLubyte> p(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
}
