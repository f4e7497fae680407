#include "render/textures.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "level/level.h"
#include "render/renderer.h"

void textures_build(const tr_level& level) {
    textures_release();
    uint32_t pages = level.textiles32.count();
    std::vector<uint32_t>& names = renderer.textures;
    names.assign(pages + 1, 0);
    // The last entry stays 0: binding it means "no texture".
    if (pages != 0) glGenTextures(static_cast<GLsizei>(pages), names.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelZoom(1.0f, 1.0f);
    for (uint32_t j = 0; j < pages; ++j) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, names[j]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, &level.textiles32[j]);
        glDisable(GL_TEXTURE_2D);
    }
}

void textures_release() {
    std::vector<uint32_t>& names = renderer.textures;
    if (!names.empty()) glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
    std::vector<uint32_t>().swap(names);
}
