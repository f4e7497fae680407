// level_info [--code N] [--rooms] [--items] [--triggers] FILE...
//
// Reads each level file the way the engine's loader does (detect, read,
// convert the texture pages) and prints the loader's summary lines followed
// by further counts of the level record. With --rooms, --items or
// --triggers it builds the world as the loader does and prints, instead of
// the summary, the console's listings: "rooms" and "rooms N" for every room,
// "items", and "triggers N" for every item, in that order. A read error is fatal as in the
// engine: "System error: <message>" on stderr and exit status 1. A file
// whose generation is not recognised is reported and gives exit status 2,
// and a file that cannot be opened as a level file at all (missing, no
// permission, a folder, a device or FIFO, larger than the level bound)
// exit status 3, once the other files are done; with both, 3. --code N
// reads with generation code N instead of the detected one (codes 1, 4 and
// 7 are never detected).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/log.h"
#include "level/level_file.h"
#include "level/textiles.h"
#include "world/level_listing.h"
#include "world/world.h"
#include "world/world_build.h"

namespace {

[[noreturn]] void exit_on_fatal(const char*) {
    // fatal_error has already written the message to stderr.
    std::fflush(stdout);
    std::exit(1);
}

struct room_totals {
    unsigned long vertices = 0, rectangles = 0, triangles = 0, portals = 0, sectors = 0, lights = 0;
};

room_totals sum_rooms(const tr_level& level) {
    room_totals t;
    for (const tr_room& room : level.rooms) {
        t.vertices += room.vertices.count();
        t.rectangles += room.rectangles.count();
        t.triangles += room.triangles.count();
        t.portals += room.portals.count();
        t.sectors += room.sectors.count();
        t.lights += room.lights.count();
    }
    return t;
}

void print_level(const char* path, const tr_level& level) {
    std::printf("File = %s\n", path);
    // The loader's summary, line for line.
    std::printf("Tomb engine version = %d\n", level.game_version);
    std::printf("Rooms = %d\n", static_cast<int>(level.rooms.count()));
    std::printf("Num textures = %d\n", static_cast<int>(level.textiles32.count()));
    std::printf("Num sprite textures = %d\n", static_cast<int>(level.sprite_textures.count()));
    std::printf("Num meshes = %d\n", static_cast<int>(level.meshes.count()));
    std::printf("Movables = %d\n", static_cast<int>(level.moveables.count()));
    std::printf("NumCameras = %d\n", static_cast<int>(level.cameras.count()));

    room_totals rooms = sum_rooms(level);
    std::printf("Entities = %u\n", level.entities.count());
    std::printf("Static meshes = %u\n", level.static_meshes.count());
    std::printf("Animations = %u\n", level.animations.count());
    std::printf("State changes = %u\n", level.state_changes.count());
    std::printf("Anim dispatches = %u\n", level.anim_dispatches.count());
    std::printf("Object textures = %u\n", level.object_textures.count());
    std::printf("Sprite sequences = %u\n", level.sprite_sequences.count());
    std::printf("Boxes = %u\n", level.boxes.count());
    std::printf("Floor data words = %u\n", level.floor_data_size);
    std::printf("Room vertices = %lu\n", rooms.vertices);
    std::printf("Room rectangles = %lu\n", rooms.rectangles);
    std::printf("Room triangles = %lu\n", rooms.triangles);
    std::printf("Room portals = %lu\n", rooms.portals);
    std::printf("Room sectors = %lu\n", rooms.sectors);
    std::printf("Room lights = %lu\n", rooms.lights);
}

struct listings {
    bool rooms = false, items = false, triggers = false;
    bool any() const { return rooms || items || triggers; }
};

void print_line(const char* text) {
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
}

void print_listings(const listings& wanted, tr_level& level) {
    world w;
    world_init(w);
    world_build(w, level);
    if (wanted.rooms) {
        list_rooms(w, print_line);
        for (room& r : w.rooms) list_room(w, r, print_line);
    }
    if (wanted.items) list_items(w, nullptr, print_line);
    if (wanted.triggers)
        for (uint32_t i = 0; i < w.level_items.size(); ++i) list_item_triggers(w, i, print_line);
    world_release(w);
}

int usage() {
    std::fprintf(stderr,
                 "usage: level_info [--code N] [--rooms] [--items] [--triggers] FILE...\n"
                 "exit status: 0 all read, 1 a read error, 2 a file that is not a level,\n"
                 "             3 a file that cannot be opened\n");
    return 2;
}

constexpr int status_not_a_level = 2;
constexpr int status_cannot_open = 3;

}  // namespace

int main(int argc, char** argv) {
    set_fatal_handler(exit_on_fatal);
    int first = 1;
    bool forced = false;
    int32_t forced_code = 0;
    if (argc > 2 && std::strcmp(argv[1], "--code") == 0) {
        char* end = nullptr;
        long code = std::strtol(argv[2], &end, 10);
        if (*argv[2] == '\0' || *end != '\0' || code < 0 || code > 255) return usage();
        forced = true;
        forced_code = static_cast<int32_t>(code);
        first = 3;
    }
    listings wanted;
    for (; first < argc; ++first) {
        if (std::strcmp(argv[first], "--rooms") == 0)
            wanted.rooms = true;
        else if (std::strcmp(argv[first], "--items") == 0)
            wanted.items = true;
        else if (std::strcmp(argv[first], "--triggers") == 0)
            wanted.triggers = true;
        else
            break;
    }
    if (first >= argc) return usage();

    int status = 0;
    for (int i = first; i < argc; ++i) {
        const char* path = argv[i];
        std::string cannot_open;
        int32_t code = forced ? forced_code : detect_level_version(path, &cannot_open);
        if (code == level_version_unknown && !forced) {
            std::printf("File = %s\n", path);
            if (!cannot_open.empty()) {
                std::printf("Can not be opened\n");
                std::fprintf(stderr, "%s: %s\n", path, cannot_open.c_str());
                status = status_cannot_open;
            } else {
                std::printf("Not a recognised level file\n");
                std::fprintf(stderr, "%s: not a recognised level file\n", path);
                if (status != status_cannot_open) status = status_not_a_level;
            }
            continue;
        }
        tr_level level;
        open_level(level, path, code);
        convert_textiles(level);
        if (wanted.any()) {
            std::printf("File = %s\n", path);
            print_listings(wanted, level);
        } else {
            print_level(path, level);
        }
        release_level(level);
    }
    return status;
}
