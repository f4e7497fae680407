/*
 * Console commands for moving about a level and looking into it: camera placement, saves, room
 * flips, positions and triggers. Each handler takes its words from command_args, checks them and
 * works directly on the engine's global camera and world, printing its result to the console.
 * Handlers that need a room, a player or a sector test for it first, since a command can be typed
 * with no level loaded. game_register_commands ties the names to the handlers and must run before
 * any of them can be used.
 */
#include "game/game_commands.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "console/commands.h"
#include "console/console.h"
#include "console/cvar.h"
#include "console/tokenizer.h"
#include "game/camera.h"
#include "game/control.h"
#include "game/entity.h"
#include "game/health.h"
#include "game/inventory.h"
#include "game/save_state.h"
#include "game/teleport.h"
#include "game/triggers.h"
#include "game/weapons.h"
#include "world/flipmap.h"
#include "world/floor_data.h"
#include "world/level_listing.h"
#include "world/world.h"

namespace {

// Without numbers it would fly the camera to the origin, outside most levels.
void command_goto(command_args& args) {
    // Peeks through a copy, so that the first number is still unread when the parsing below
    // starts.
    command_args probe = args;
    if (!probe.next()[0]) {
        console_print("Usage: goto X Y Z");
        return;
    }
    cvar_set_value("free_look", 1.0f);
    vector3& pos = engine_camera.pos;
    // Each call moves args.pos past the number it read, so these three lines must stay in x, y, z
    // order.
    pos.x = token_float(&args.pos);
    pos.y = token_float(&args.pos);
    pos.z = token_float(&args.pos);
}

void command_save(command_args& args) {
    std::string name = args.next();
    // Without a name nothing is saved and nothing is printed; load treats a missing name the same
    // way.
    if (!name.empty()) save_state(name.c_str());
}

void command_load(command_args& args) {
    std::string name = args.next();
    if (!name.empty()) load_state(name.c_str());
}


// Prints as far as the data reaches: nothing without a camera room, only the room line when the
// camera is over no sector, and no statics or triggers when the sector has no room.
void command_room_info(command_args&) {
    room* r = engine_camera.current_room;
    if (!r) return;
    sector* s = room_find_sector(*r, engine_camera.pos);
    console_printf("ID = %d, x_sect = %d, y_sect = %d", static_cast<int>(r->index), r->sectors_x, r->sectors_y);
    if (!s) return;
    // The third value is 1 when either the floor or the ceiling is sector_solid; r_up and r_down
    // only tell whether a sector is linked above or below.
    console_printf("sect(%d, %d), inpenitrable = %d, r_up = %d, r_down = %d", s->index_x, s->index_y,
                   (s->ceiling == sector_solid || s->floor == sector_solid) ? 1 : 0, s->above ? 1 : 0,
                   s->below ? 1 : 0);
    console_printf("f_poly = %d, c_poly = %d, w_poly = %d", s->floor_polygon_count, s->ceiling_polygon_count,
                   s->wall_polygon_count);
    if (!s->room) return;
    for (size_t i = 0; i < s->room->static_meshes.size(); ++i)
        console_printf("static[%d].ID = %d", static_cast<int>(i),
                       static_cast<int>(s->room->static_meshes[i].object_id));
    list_sector_triggers(engine_world, *s, console_print);
}

// flip N toggles flip N, flip alone every flip.
void command_flip(command_args& args) {
    const char* text = args.next();
    // -1 stands for every flip and survives only when no argument is given. A typed -1 fails the
    // range test and gets the usage line.
    long n = -1;
    if (text[0] && (!command_parse_int(text, n) || n < 0 || n >= flip_count)) {
        console_printf("Usage: flip [N], N from 0 to %d", flip_count - 1);
        return;
    }
    if (!trigger_flip(engine_world, static_cast<int>(n))) {
        console_print("No room flips");
        return;
    }
    if (n < 0)
        console_print("Flipped every flip");
    else
        console_printf("Flip %ld: %s", n, world_is_flipped(engine_world, static_cast<int>(n)) ? "on" : "off");
}

// Degrees in [0, 360) at the tenth printed, so -0.00001 reads 0.0.
double wrap_degrees(double a) {
    // Rounding comes before the wrap: 359.96 becomes 360.0 and then 0.0, where wrapping first
    // would leave it to be printed as 360.0.
    a = std::fmod(std::round(a * 10.0) / 10.0, 360.0);
    // fmod keeps the sign of its input, so -90 arrives here as -90 and becomes 270.
    return a < 0.0 ? a + 360.0 : a + 0.0;  // + 0.0 turns -0.0 into 0.0
}

// Heading and yaw both as the direction faced, like the save's rot.x: the
// camera at yaw y (radians) looks along the heading y + 180 degrees.
void command_pos(command_args&) {
    const camera& c = engine_camera;
    const double yaw = wrap_degrees(heading_from_yaw(camera_angles.x));
    const entity* player = engine_world.player;
    if (!player) {
        console_printf("camera %.0f %.0f %.0f yaw %.1f", c.pos.x, c.pos.y, c.pos.z, yaw);
        return;
    }
    const vector3 p = entity_position(*player);
    // -1 is printed when the player is in no room.
    const int room = player->ref && player->ref->room ? static_cast<int>(player->ref->room->index) : -1;
    // These parts start empty and bring their own leading space, so the line closes up cleanly
    // when weapons or health are off.
    char weapon[48] = "";
    if (weapons_on(engine_world))
        snprintf(weapon, sizeof(weapon), " weapon %s %s", weapon_name(weapons_state.current),
                 arms_phase_name(weapons_state.phase));
    char health[48] = "";
    if (health_on())
        snprintf(health, sizeof(health), " health %d air %d", whole_points(player->vitals.health),
                 whole_points(player->vitals.air));
    console_printf("room %d pos %.0f %.0f %.0f heading %.1f camera %.0f %.0f %.0f yaw %.1f%s%s", room, p.x, p.y, p.z,
                   wrap_degrees(player->rot.x), c.pos.x, c.pos.y, c.pos.z, yaw, weapon, health);
}

// The sector whose triggers fire for the player (the camera without one or
// in flight) and which of the two stands there.
sector* sector_underfoot(world& w, const char*& who) {
    const entity* player = w.player;
    // Free look and noclip both separate the camera from the player, so the camera's place is the
    // one reported then.
    const bool flying = cvar_get_value("free_look") == 1.0f || cvar_get_value("noclip") == 1.0f;
    if (player && !flying && player->ref) {
        // Set on both paths before the lookup, so the caller can name who it was even when no
        // sector comes back.
        who = "Player";
        return trigger_floor_sector(w, player->ref->room, entity_position(*player));
    }
    who = "Camera";
    return trigger_floor_sector(w, engine_camera.current_room, engine_camera.pos);
}

// "triggers N" lists the cells whose triggers act on item N, "triggers" the
// triggers under the player. The command's name hides the cvar of the same
// name from the console, so "on" and "off" set that cvar.
void command_triggers(command_args& args) {
    world& w = engine_world;
    const std::string which = args.next();
    // Handled before the level check, so the cvar can be switched with no level loaded.
    if (which == "on" || which == "off") {
        cvar_set_value("triggers", which == "on" ? 1.0f : 0.0f);
        console_printf("triggers = \"%s\"", which == "on" ? "1" : "0");
        return;
    }
    if (!w.loaded) {
        console_print("No level loaded");
        return;
    }
    if (!which.empty()) {
        long index = 0;
        // Signed, so that a negative index compares correctly. With 50 items the valid range is 0
        // to 49, and \"triggers 50\" gets the message naming it.
        const long count = static_cast<long>(w.level_items.size());
        if (!command_parse_int(which.c_str(), index))
            console_print("Usage: triggers [ITEM | on | off]");
        else if (index < 0 || index >= count)
            console_printf("No item %ld: the level has items 0 to %ld", index, count - 1);
        else
            list_item_triggers(w, static_cast<uint32_t>(index), console_print);
        return;
    }
    const char* who = "";
    const sector* s = sector_underfoot(w, who);
    // The lookup can give no sector, for instance when there is no room to search, and the room's
    // index is needed for the line below.
    if (!s || !s->room) {
        console_printf("%s on no cell", who);
        return;
    }
    console_printf("%s on room %u cell (%d, %d): %u triggers", who, s->room->index, s->index_x, s->index_y,
                   static_cast<unsigned>(s->trigger_count));
    list_sector_triggers(w, *s, console_print);
}

}  // namespace

void game_register_commands() {
    command_register("goto", command_goto, "goto X Y Z - put the camera there, in free look", help_order_later);
    command_register("save", command_save, "save, load - save and load game state in \"file_name\"", 30);
    // Has no help text of its own because the line for save describes both.
    command_register("load", command_load);
    command_register("room_info", command_room_info, "room_info - the camera's room and sector", help_order_later);
    command_register("flip", command_flip, "flip [N] - swap the rooms of flip N, or of every flip, with their alternates",
                     help_order_later);
    command_register("pos", command_pos, "pos - the player's room, position and heading, the camera's; with weapons the weapon and whether it is out; with player_health its health and air", help_order_later);
    command_register("triggers", command_triggers,
                     "triggers [ITEM] - the triggers under the player, or every cell whose triggers act on ITEM "
                     "(on, off: the cvar triggers)",
                     help_order_later);
    // Teleport and inventory register their own commands, so their handlers stay out of this list.
    teleport_register_command();
    inventory_register_command();
    // Adds a help line only; free_look is a cvar, so there is no handler to tie to it.
    command_register_help("free_look - switch camera mode", 110);
    command_register_help("cam_distance - camera distance to actor", 120);
}
