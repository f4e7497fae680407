/*
 * Uploads a level's texture pages to GL and deletes them again, with w.textures and
 * w.texture_count as the state the two functions share.
 */
#include "world/textures.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "level/level.h"
#include "world/world.h"

void textures_build(world& w, const tr_level& level) {
    uint32_t pages = level.textiles32.count();
    // 5 pages give 6 entries: names at 0 to 4, and 0 at index 5.
    w.texture_count = pages + 1;
    w.textures.assign(w.texture_count, 0);
    // The last entry stays 0: binding it means "no texture".
    if (pages != 0) glGenTextures(static_cast<GLsizei>(pages), w.textures.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelZoom(1.0f, 1.0f);
    for (uint32_t j = 0; j < pages; ++j) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, w.textures[j]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, &level.textiles32[j]);
        glDisable(GL_TEXTURE_2D);
    }
}

void textures_release(world& w) {
    // The count includes the final 0, which glDeleteTextures ignores.
    if (w.texture_count != 0)
        glDeleteTextures(static_cast<GLsizei>(w.texture_count), w.textures.data());
    w.textures.clear();
    w.texture_count = 0;
}
