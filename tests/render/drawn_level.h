#pragma once
// A written level played as the engine plays it (game/played_level.h) and
// drawn in a gl_window_test's window of the given size: the renderer with
// its textures and the level's world, the engine camera's view, and the
// console with its fonts. drawn_level_open returns "" or why it failed;
// drawn_level_close releases all of it once it was opened.
#include <GL/gl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/engine_state.h"
#include "game/camera.h"
#include "game/played_level.h"
#include "level_writer/write_level.h"
#include "render/console_draw.h"
#include "render/renderer.h"
#include "render/textures.h"
#include "render/view.h"

struct drawn_level {
    std::vector<uint8_t> bytes;
    tr_level level;
    bool opened = false;
};

inline std::string drawn_level_open(drawn_level& d, const lw::level& desc, int width, int height) {
    played_level_open();
    d.bytes = lw::write_level(desc);
    const std::string failed = played_level_load_bytes(d.level, d.bytes, desc.game_version);
    if (!failed.empty()) return failed;
    screen_settings.width = width;
    screen_settings.height = height;
    glViewport(0, 0, width, height);
    renderer_init();
    textures_build(d.level);
    renderer_attach_world(engine_world);
    view_attach_camera(engine_camera);
    camera_set_fov(engine_camera, 75.0f, static_cast<float>(width) / height);
    console_fonts_install();
    console_state = console_state_t();
    console_state.font_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    console_init();
    glEnable(GL_DEPTH_TEST);
    d.opened = true;
    return "";
}

inline void drawn_level_close(drawn_level& d) {
    if (!d.opened) return;
    console_release();
    renderer_release();
    played_level_close(d.level);
    d.opened = false;
}
