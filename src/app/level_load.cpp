#include "app/level_load.h"

#include <malloc.h>

#include <string>

#include "console/console.h"
#include "console/cvar.h"
#include "console/log.h"
#include "game/camera.h"
#include "game/camera_follow.h"
#include "game/character.h"
#include "game/control.h"
#include "game/entities_build.h"
#include "game/game_update.h"
#include "level/level.h"
#include "level/level_file.h"
#include "level/textiles.h"
#include "physics/physics.h"
#include "render/renderer.h"
#include "render/textures.h"
#include "world/world.h"
#include "world/world_build.h"

bool load_level(const char* path_text) {
    // The path may be the text of game_level itself, which is rewritten below.
    std::string path = path_text ? path_text : "";
    tr_level level;
    std::string cannot_open;
    // Opened once: what is read is the file that was detected.
    level_file file;
    int32_t code = detect_level_file(path.c_str(), file, &cannot_open);
    if (code == level_version_unknown) {
        if (!cannot_open.empty()) {
            console_printf("Level file \"%s\" %s", path.c_str(), cannot_open.c_str());
            log_append("d_log.txt", "Level file \"%s\" %s\n", path.c_str(), cannot_open.c_str());
        } else {
            console_printf("File \"%s\" is not a recognised level file", path.c_str());
            log_append("d_log.txt", "File \"%s\" is not a recognised level file\n", path.c_str());
        }
        return false;
    }

    renderer_detach_world();
    open_level(level, file, code);
    convert_textiles(level);

    cvar_set_string("game_level", path.c_str());
    cvar_set_value("engine_version", static_cast<float>(code));

    console_printf("Tomb engine version = %d", code);
    console_printf("Rooms = %d", static_cast<int>(level.rooms.count()));
    console_printf("Num textures = %d", static_cast<int>(level.textiles32.count()));
    console_printf("Num sprite textures = %d", static_cast<int>(level.sprite_textures.count()));
    console_printf("Num meshes = %d", static_cast<int>(level.meshes.count()));
    console_printf("Movables = %d", static_cast<int>(level.moveables.count()));
    console_printf("NumCameras = %d", static_cast<int>(level.cameras.count()));

    level_release_world();
    world_init(engine_world);
    world_build(engine_world, level);
    physics_build_world(engine_world);
    entities_build(engine_world);
    if (engine_world.player)
        camera_behind_player(engine_camera, *engine_world.player);
    else if (cvar_get_value("cam_start_in_room") != 0.0f && !engine_world.rooms.empty())
        camera_look_into_room(engine_camera, engine_world.rooms[0]);
    textures_build(level);

    renderer_attach_world(engine_world);
    release_level(level);
    return true;
}

void level_release_world() {
    renderer_detach_world();
    entities_release(engine_world);
    physics_release_world();
    world_release(engine_world);
}

void level_memory_keep() {
#if defined(__GLIBC__)
    // Blocks up to 32 MiB come from the heap, and up to 64 MiB of freed heap
    // stays with the process.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}
