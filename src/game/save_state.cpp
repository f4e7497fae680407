#include "game/save_state.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/config.h"
#include "console/console.h"
#include "console/cvar.h"
#include "console/log.h"
#include "console/read_file.h"
#include "console/tokenizer.h"
#include "game/camera.h"
#include "game/camera_follow.h"
#include "game/death.h"
#include "game/entity.h"
#include "game/health.h"
#include "game/level_end.h"
#include "game/save_items.h"
#include "physics/physics.h"
#include "world/model.h"
#include "world/world.h"

namespace {

level_loader installed_level_loader = nullptr;
cvar_cached save_items_cvar{"save_items"};
// The save this run last wrote or loaded.
std::string last_save;

bool is(const char* token, const char* word) { return strcmp(token, word) == 0; }

// Whether the text from pos on holds a block of the level's things.
bool has_items_block(const char* pos) {
    char token[block_token_size];
    while (pos) {
        pos = next_token(pos, token);
        if (is(token, "ITEMS")) return true;
    }
    return false;
}

std::string save_path(const char* name) {
    if (strchr(name, '/') || strchr(name, '\\')) return name;
    return std::string("save/") + name;
}

// The folder the save lands in, whose entry the rename changes.
std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// "NAME.tmp.PID": every writer has its own, so two engines saving one name
// never share one, and a temporary whose writer is gone can be told apart.
constexpr char temporary_mark[] = ".tmp.";

std::string temporary_path(const std::string& path) {
    return path + temporary_mark + std::to_string(static_cast<long>(getpid()));
}

// The writer's pid of a temporary's file name, 0 for any other name.
long temporary_writer(const char* file_name) {
    const char* mark = strstr(file_name, temporary_mark);
    if (!mark) return 0;
    for (const char* next; (next = strstr(mark + 1, temporary_mark));) mark = next;
    const char* digits = mark + sizeof(temporary_mark) - 1;
    if (!*digits || strspn(digits, "0123456789") != strlen(digits) || strlen(digits) > 9) return 0;
    return strtol(digits, nullptr, 10);
}

const char* file_name_of(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Created here and now, never an existing file or a link's target. One
// left under this pid by a writer that is gone (pids are reused) or planted
// there is removed first: no live writer but this one has this pid.
int create_temporary(const std::string& temporary) {
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(temporary.c_str(), flags, 0644);
    if (fd < 0 && errno == EEXIST && ::unlink(temporary.c_str()) == 0) fd = ::open(temporary.c_str(), flags, 0644);
    return fd;
}

// The new entry on disk too; a file system that cannot sync a folder still
// has the save renamed in place.
void sync_folder(const std::string& path) {
    const int fd = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A saved animation or frame the model does not have would index past its
// tables: the animation falls back to 0, as entity_set_animation does, and
// the frame to the nearest one the animation has.
void keep_animation_in_model(entity& e) {
    if (!e.model || e.model->animations.empty()) return;
    if (!entity_animation(e)) e.anim = 0;
    const model_animation& a = e.model->animations[e.anim];
    if (e.frame < 0) e.frame = 0;
    if (a.frame_count > 0 && static_cast<uint32_t>(e.frame) >= a.frame_count)
        e.frame = static_cast<int16_t>(a.frame_count - 1);
}

// Why the body's place is outside the level, nullptr when it is inside:
// in no room that is in place, or in a solid cell.
const char* outside_the_level(const entity& e) {
    room* r = e.ref ? e.ref->room : nullptr;
    if (!r) return "lies in no room";
    const sector* cell = room_find_sector(*r, physics_body_origin(e.body));
    if (cell && cell->solid) return "lies in a solid cell";
    return nullptr;
}

// The player's own item: where the level starts it.
const level_item* level_start(const world& w, const entity& e) {
    if (e.id >= w.level_items.size()) return nullptr;
    const level_item& item = w.level_items[e.id];
    return item.object_id == player_object_id ? &item : nullptr;
}

// A saved place outside the level would leave the body falling in no room
// for good: the character goes to the level's start instead.
void keep_in_level(world& w, entity& e) {
    if (!e.body) return;
    const char* why = outside_the_level(e);
    const level_item* start = level_start(w, e);
    if (!why || !start) return;
    const vector3 saved = entity_position(e);
    entity_set_position(e, start->position);
    e.rot = {start->angle, 0.0f, 0.0f};
    entity_update_transform(e);
    if (e.ref) e.ref->room = start->room;
    entity_place_body(w, e);
    warning("The saved place of the player (%.0f %.0f %.0f) %s: placed at the level's start", saved.x, saved.y,
            saved.z, why);
}

// Hit points kept to 0 .. 1000 (a value that is no number counts as full);
// a save at 0 is of a dead player.
void read_health(entity& e, float health) {
    e.vitals.health = health >= 0.0f ? std::min(health, player_health_max) : (health < 0.0f ? 0.0f : player_health_max);
    if (e.vitals.health <= 0.0f) player_die(e);
}

bool read_property(char* name, const char** pos, world& w, entity& e) {
    if (is(name, "pos")) {
        e.transform.m[12] = token_float(pos);
        e.transform.m[13] = token_float(pos);
        e.transform.m[14] = token_float(pos);
    } else if (is(name, "rot")) {
        e.rot.x = token_float(pos);
        e.rot.y = token_float(pos);
        e.rot.z = token_float(pos);
    } else if (is(name, "anim")) {
        e.anim = static_cast<int16_t>(token_int(pos));
        e.frame = static_cast<int16_t>(token_int(pos));
        e.anim_time = token_float(pos);
        keep_animation_in_model(e);
    } else if (is(name, "move")) {
        e.movetype = static_cast<uint16_t>(token_int(pos));
    } else if (is(name, "room")) {
        const int index = token_int(pos);
        token_int(pos);
        token_int(pos);
        if (e.ref) {
            if (e.ref->room) room_remove_object(*e.ref->room, &e);
            e.ref->room = world_find_room_by_index(w, index);
        }
    } else if (is(name, "health")) {
        read_health(e, token_float(pos));
    } else if (is(name, "air")) {
        const float air = token_float(pos);
        e.vitals.air = air >= 0.0f ? std::min(air, player_air_max) : (air < 0.0f ? 0.0f : player_air_max);
    } else if (is(name, "speed")) {
        // Accepted for old files; it carries no value.
    } else {
        return false;
    }
    return true;
}

// The value truncated to an integer; beyond int's range it reads as the
// nearest end, and a value that is no number as 0 (the cvar can be set to
// anything from the console or a save).
int truncated_int(float value) {
    if (!(value == value)) return 0;
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

bool write_all(FILE* file, const entity* character) {
    const cvar* level = cvar_find("game_level");
    fprintf(file, "%d\n", truncated_int(cvar_get_value("engine_version")));
    fprintf(file, "\"%s\"\n", level ? level->text : "");
    fprintf(file, "\nLARA");
    write_entity_block(file, character);
    if (save_items_cvar.value() != 0.0f && engine_world.loaded) write_items_block(file, engine_world);
    return fflush(file) == 0 && !ferror(file);
}

}  // namespace

void write_entity_block(FILE* file, const entity* e) {
    if (!e) return;
    const float* t = e->transform.m;
    const int room_index = e->ref && e->ref->room ? static_cast<int>(e->ref->room->index) : -1;
    fprintf(file, "\n{");
    fprintf(file, "\n\tpos \t%f\t%f\t%f", t[12], t[13], t[14]);
    fprintf(file, "\n\trot \t%f\t%f\t%f", e->rot.x, e->rot.y, e->rot.z);
    fprintf(file, "\n\tanim \t%d\t%d\t%f", e->anim, e->frame, e->anim_time);
    fprintf(file, "\n\troom \t%d\t%d\t%d", room_index, 1, 1);
    fprintf(file, "\n\tmove \t%d", e->movetype);
    if (health_on()) {
        fprintf(file, "\n\thealth \t%d", whole_points(e->vitals.health));
        fprintf(file, "\n\tair \t%d", whole_points(e->vitals.air));
    }
    fprintf(file, "\n}\n");
}

void save_set_level_loader(level_loader loader) { installed_level_loader = loader; }

int save_state(const char* name) {
    // A name of a temporary's form would be taken for a stale one at start.
    if (temporary_writer(file_name_of(name)) != 0) {
        warning("Can not create file \"%s\"", name);
        return 0;
    }
    if (engine_world.player && player_is_dead(*engine_world.player)) {
        console_printf("The player is dead: \"%s\" is not saved", name);
        return 0;
    }
    const std::string path = save_path(name);
    // The old save is replaced only by a completely written new one, on disk
    // before the rename.
    const std::string temporary = temporary_path(path);
    const int fd = create_temporary(temporary);
    FILE* file = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (!file) {
        if (fd >= 0) {
            ::close(fd);
            ::unlink(temporary.c_str());
        }
        warning("Can not create file \"%s\"", name);
        return 0;
    }
    bool written = write_all(file, engine_world.player) && ::fsync(fileno(file)) == 0;
    written = fclose(file) == 0 && written;
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        warning("Can not create file \"%s\"", name);
        return 0;
    }
    sync_folder(path);
    last_save = name;
    return 1;
}

std::string save_last_name() {
    if (!last_save.empty()) return last_save;
    struct stat st;
    return ::stat(save_path(quick_save_name).c_str(), &st) == 0 && S_ISREG(st.st_mode) ? quick_save_name : "";
}

void save_remove_stale_temporaries() {
    DIR* folder = opendir("save");
    if (!folder) return;
    const long own = static_cast<long>(getpid());
    while (const dirent* entry = readdir(folder)) {
        const long writer = temporary_writer(entry->d_name);
        if (writer <= 0) continue;
        // A live process of that pid may be an engine saving right now.
        if (writer != own && !(::kill(static_cast<pid_t>(writer), 0) != 0 && errno == ESRCH)) continue;
        ::unlinkat(dirfd(folder), entry->d_name, 0);
    }
    closedir(folder);
}

int load_state(const char* name) {
    std::vector<char> text;
    const file_read read = read_file(save_path(name).c_str(), text, text_file_max_bytes);
    if (read.missing()) {
        warning("Can not read file \"%s\"", name);
        return 0;
    }
    if (!read.ok()) {
        warning("Can not read file \"%s\": it %s", name, file_read_problem(read).c_str());
        return 0;
    }
    text.push_back(0);

    log_problems problems(save_path(name));
    const char* pos = text.data();
    const int version = token_int(&pos);
    char token[path_token_size];
    bool cut = false;
    pos = next_token(pos, token, sizeof(token), &cut);
    if (cut) {
        warning("Save \"%s\" names a level path longer than %zu characters", name, sizeof(token) - 1);
        return 0;
    }
    const char* current = cvar_get_string("game_level");
    const bool same = current && strcmp(token, current) == 0;
    // The things are loaded into the level as it starts, the level running
    // too: only so does every item come back as it was saved (one taken
    // since is in its place again, a floor fallen since stands). Where the
    // level cannot start again they go into it as it is.
    const bool things = save_items_cvar.value() != 0.0f && has_items_block(pos);
    const bool afresh = same && things && installed_level_loader && installed_level_loader(token);
    if (!same) {
        // The loader sets game_level and engine_version itself; a level it
        // cannot load leaves the save unread, so the next save still names
        // the level that is loaded.
        if (!installed_level_loader || !installed_level_loader(token)) {
            warning("Save \"%s\" is of level \"%s\", which can not be loaded", name, token);
            return 0;
        }
    } else if (!afresh) {
        cvar_set_value("engine_version", static_cast<float>(version));
    }
    last_save = name;
    // The game goes on from the save, whatever end the level had reached.
    level_end_resume();
    while (pos) {
        pos = next_token(pos, token);
        if (is(token, "LARA"))
            parse_entity_block(&pos, engine_world, engine_world.player);
        else if (is(token, "ITEMS") && save_items_cvar.value() != 0.0f)
            parse_items_block(&pos, engine_world);
    }
    if (engine_world.player) camera_behind_player_after_move(engine_camera, *engine_world.player);
    return 0;
}

int parse_entity_block(const char** pos, world& w, entity* character) {
    char token[block_token_size];
    const char* after_open = next_token(*pos, token);
    // A save without a player ends right after "LARA": no block, no error.
    if (!after_open) {
        *pos = nullptr;
        return -1;
    }
    if (!is(token, "{")) {
        log_problem("Parse error: Expected '{'\n");
        *pos = after_open;
        return -1;
    }
    if (!character) {
        *pos = after_open;
        while (*pos) {
            *pos = next_token(*pos, token);
            if (is(token, "}")) break;
        }
        return 0;
    }
    // A block without "move" leaves the character falling.
    character->movetype = movetype_freefall;
    // A block without "health" and "air" (a save from before them) gives
    // full health and air; a dead player lay still on its last key frame.
    if (player_is_dead(*character)) character->anim_mode = 0;
    vitals_reset(*character);
    bool placed = false;
    const int count = parse_block(pos, "\tScript error: Entity have no property: %s\n", [&](char* name, const char** p) {
        placed = placed || is(name, "pos");
        return read_property(name, p, w, *character);
    });
    entity_update_transform(*character);
    // The body follows a saved position, once the whole block is read.
    if (placed) {
        entity_place_body(w, *character);
        keep_in_level(w, *character);
    }
    return count;
}
