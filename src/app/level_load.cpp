#include "app/level_load.h"

#include <malloc.h>

#include <new>
#include <stdexcept>
#include <string>
#include <utility>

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
#include "sound/sound.h"
#include "world/world.h"
#include "world/world_build.h"

namespace {

// The generation of the file at path, held open in `file`; a file that is
// no level is said so on the console and in d_log.txt.
int32_t detect(const std::string& path, level_file& file) {
    std::string cannot_open;
    const int32_t code = detect_level_file(path.c_str(), file, &cannot_open);
    if (code != level_version_unknown) return code;
    if (!cannot_open.empty()) {
        console_printf("Level file \"%s\" %s", path.c_str(), cannot_open.c_str());
        log_append("d_log.txt", "Level file \"%s\" %s\n", path.c_str(), cannot_open.c_str());
    } else {
        console_printf("File \"%s\" is not a recognised level file", path.c_str());
        log_append("d_log.txt", "File \"%s\" is not a recognised level file\n", path.c_str());
    }
    return code;
}

// A world of its own for the level being loaded, released unless it took
// the running world's place.
struct fresh_world {
    world w;
    fresh_world() { world_init(w); }
    ~fresh_world() { world_release(w); }
    fresh_world(const fresh_world&) = delete;
    fresh_world& operator=(const fresh_world&) = delete;
};

// Everything of a load that can fail on a bad file: the read, the pages and
// the world built from them, printing the summary on the way. The running
// world is not touched.
void read_and_build(const std::string& path, level_file& file, int32_t code, tr_level& level, world& fresh) {
    open_level(level, file, code);
    convert_textiles(level);

    console_printf("Tomb engine version = %d", code);
    console_printf("Rooms = %d", static_cast<int>(level.rooms.count()));
    console_printf("Num textures = %d", static_cast<int>(level.textiles32.count()));
    console_printf("Num sprite textures = %d", static_cast<int>(level.sprite_textures.count()));
    console_printf("Num meshes = %d", static_cast<int>(level.meshes.count()));
    console_printf("Movables = %d", static_cast<int>(level.moveables.count()));
    console_printf("NumCameras = %d", static_cast<int>(level.cameras.count()));

    world_build(fresh, level, path.c_str());
}

// The whole new world takes the running one's place, then gets its bodies,
// entities, camera, textures and sound, lets go of the level record and goes
// to the renderer (whose buffers then take the record's memory).
void put_in_place(world& fresh, tr_level& level, const std::string& path, int32_t code) {
    level_release_world();
    engine_world = std::move(fresh);
    world_init(fresh);
    cvar_set_string("game_level", path.c_str());
    cvar_set_value("engine_version", static_cast<float>(code));

    physics_build_world(engine_world);
    entities_build(engine_world);
    if (engine_world.player)
        camera_behind_player(engine_camera, *engine_world.player);
    else if (cvar_get_value("cam_start_in_room") != 0.0f && !engine_world.rooms.empty())
        camera_look_into_room(engine_camera, engine_world.rooms[0]);
    textures_build(level);
    sound_level_load(level, path);
    release_level(level);
    renderer_attach_world(engine_world);
    // The level record and the load's own scratch are gone; the heap gives
    // their pages back now, before the first frame's driver memory comes on top.
    malloc_trim(0);
}

// A fatal error of a load that keeps the running level, thrown by its
// fatal handler with the place the error was found.
struct level_failed {
    std::string message;
    std::string where;
};

[[noreturn]] void throw_level_failed(const char* message) {
    level_failed failed{message, std::string()};
    fatal_where(failed.where);
    throw failed;
}

// While it lives, fatal errors are thrown as level_failed.
class fatal_as_level_failed {
public:
    fatal_as_level_failed() : previous_(set_fatal_handler(throw_level_failed)) {}
    ~fatal_as_level_failed() { set_fatal_handler(previous_); }
    fatal_as_level_failed(const fatal_as_level_failed&) = delete;
    fatal_as_level_failed& operator=(const fatal_as_level_failed&) = delete;

private:
    fatal_handler previous_;
};

// read_and_build with its fatal errors caught: false, with the error and
// its place on the console, when the file fails at any stage.
bool read_and_build_keeping(const std::string& path, level_file& file, int32_t code, tr_level& level,
                            world& fresh) {
    try {
        fatal_as_level_failed scope;
        read_and_build(path, file, code, level, fresh);
        return true;
    } catch (const level_failed& failed) {
        console_printf("Level \"%s\" can not be loaded: %s", path.c_str(), failed.message.c_str());
        if (!failed.where.empty()) console_printf("%s", failed.where.c_str());
    } catch (const std::bad_alloc&) {
        console_printf("Level \"%s\" can not be loaded: it does not fit in memory", path.c_str());
    } catch (const std::length_error&) {
        console_printf("Level \"%s\" can not be loaded: it does not fit in memory", path.c_str());
    }
    return false;
}

bool load(const char* path_text, bool keeping) {
    // The path may be the text of game_level itself, which is rewritten below.
    const std::string path = path_text ? path_text : "";
    // Opened once: what is read is the file that was detected.
    level_file file;
    const int32_t code = detect(path, file);
    if (code == level_version_unknown) return false;
    tr_level level;
    fresh_world fresh;
    if (keeping) {
        if (!read_and_build_keeping(path, file, code, level, fresh.w)) return false;
    } else {
        read_and_build(path, file, code, level, fresh.w);
    }
    put_in_place(fresh.w, level, path, code);
    return true;
}

}  // namespace

bool load_level(const char* path) { return load(path, false); }

bool load_level_keeping(const char* path) { return load(path, true); }

void level_release_world() {
    renderer_detach_world();
    sound_level_release();
    entities_release(engine_world);
    physics_release_world();
    world_release(engine_world);
}

void level_memory_keep() {
#if defined(__GLIBC__)
    // Blocks up to 32 MiB come from the heap, and up to 64 MiB of freed heap
    // stays with the process.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // Setting either value also stops glibc from adjusting its mmap threshold by itself, so both
    // limits stay fixed.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}
