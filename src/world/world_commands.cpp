/*
 * Puts the world's listings behind two console commands. Each handler reads its optional room
 * argument, gives up with a message when no level is loaded, and otherwise turns the argument into
 * a room of engine_world by its number. The listing functions receive console_print as their
 * output, so the text formatted here is only usage and refusals.
 */
#include "world/world_commands.h"

#include <string>

#include "console/commands.h"
#include "console/console.h"
#include "world/level_listing.h"
#include "world/world.h"

namespace {

// The room a command names, or none after saying why.
room* room_named(world& w, const char* text, const char* usage) {
    long index = 0;
    if (!command_parse_int(text, index)) {
        console_print(usage);
        return nullptr;
    }
    // Compared as signed longs, so a negative number is refused before it can index: with 3 rooms,
    // 0 to 2 pass, while -1 and 3 are refused.
    if (index < 0 || index >= static_cast<long>(w.room_count)) {
        console_printf("No room %ld: the level has rooms 0 to %d", index, static_cast<int>(w.room_count) - 1);
        return nullptr;
    }
    return &w.rooms[index];
}

bool level_loaded(const world& w) {
    if (w.loaded) return true;
    console_print("No level loaded");
    return false;
}

void command_rooms(command_args& args) {
    world& w = engine_world;
    const std::string which = args.next();
    if (!level_loaded(w)) return;
    if (which.empty()) {
        list_rooms(w, console_print);
        return;
    }
    if (room* r = room_named(w, which.c_str(), "Usage: rooms [ROOM]")) list_room(w, *r, console_print);
}

void command_items(command_args& args) {
    world& w = engine_world;
    const std::string which = args.next();
    if (!level_loaded(w)) return;
    const room* only = nullptr;
    // A null room means the whole level to list_items, so a refused argument has to return here.
    if (!which.empty() && !(only = room_named(w, which.c_str(), "Usage: items [ROOM]"))) return;
    list_items(w, only, console_print);
}

}  // namespace

void world_register_commands() {
    command_register("rooms", command_rooms,
                     "rooms [ROOM] - every room, or one room's cells (heights, slants, links, floor data), lamps, "
                     "static meshes and neighbours",
                     help_order_later);
    command_register("items", command_items, "items [ROOM] - the level's items, or those of one room",
                     help_order_later);
}
