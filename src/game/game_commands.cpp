#include "game/game_commands.h"

#include <cmath>
#include <string>

#include "console/commands.h"
#include "console/console.h"
#include "console/cvar.h"
#include "console/tokenizer.h"
#include "game/camera.h"
#include "game/control.h"
#include "game/entity.h"
#include "game/save_state.h"
#include "game/teleport.h"
#include "world/world.h"

namespace {

// Without numbers it would fly the camera to the origin, outside most levels.
void command_goto(command_args& args) {
    command_args probe = args;
    if (!probe.next()[0]) {
        console_print("Usage: goto X Y Z");
        return;
    }
    cvar_set_value("free_look", 1.0f);
    vector3& pos = engine_camera.pos;
    pos.x = token_float(&args.pos);
    pos.y = token_float(&args.pos);
    pos.z = token_float(&args.pos);
}

void command_save(command_args& args) {
    std::string name = args.next();
    if (!name.empty()) save_state(name.c_str());
}

void command_load(command_args& args) {
    std::string name = args.next();
    if (!name.empty()) load_state(name.c_str());
}

void command_room_info(command_args&) {
    room* r = engine_camera.current_room;
    if (!r) return;
    sector* s = room_find_sector(*r, engine_camera.pos);
    console_printf("ID = %d, x_sect = %d, y_sect = %d", static_cast<int>(r->index), r->sectors_x, r->sectors_y);
    if (!s) return;
    console_printf("sect(%d, %d), inpenitrable = %d, r_up = %d, r_down = %d", s->index_x, s->index_y,
                   (s->ceiling == sector_solid || s->floor == sector_solid) ? 1 : 0, s->above ? 1 : 0,
                   s->below ? 1 : 0);
    console_printf("f_poly = %d, c_poly = %d, w_poly = %d", s->floor_polygon_count, s->ceiling_polygon_count,
                   s->wall_polygon_count);
    if (!s->room) return;
    for (size_t i = 0; i < s->room->static_meshes.size(); ++i)
        console_printf("static[%d].ID = %d", static_cast<int>(i),
                       static_cast<int>(s->room->static_meshes[i].object_id));
}

// Degrees in [0, 360) at the tenth printed, so -0.00001 reads 0.0.
double wrap_degrees(double a) {
    a = std::fmod(std::round(a * 10.0) / 10.0, 360.0);
    return a < 0.0 ? a + 360.0 : a + 0.0;  // + 0.0 turns -0.0 into 0.0
}

// Heading and yaw both as the direction faced, like the save's rot.x: the
// camera at yaw y (radians) looks along the heading y + 180 degrees.
void command_pos(command_args&) {
    const camera& c = engine_camera;
    const double yaw = wrap_degrees(camera_angles.x * 180.0 / M_PI + 180.0);
    const entity* player = engine_world.player;
    if (!player) {
        console_printf("camera %.0f %.0f %.0f yaw %.1f", c.pos.x, c.pos.y, c.pos.z, yaw);
        return;
    }
    const vector3 p = entity_position(*player);
    const int room = player->ref && player->ref->room ? static_cast<int>(player->ref->room->index) : -1;
    console_printf("room %d pos %.0f %.0f %.0f heading %.1f camera %.0f %.0f %.0f yaw %.1f", room, p.x, p.y, p.z,
                   wrap_degrees(player->rot.x), c.pos.x, c.pos.y, c.pos.z, yaw);
}

}  // namespace

void game_register_commands() {
    command_register("goto", command_goto, "goto X Y Z - put the camera there, in free look", help_order_later);
    command_register("save", command_save, "save, load - save and load game state in \"file_name\"", 30);
    command_register("load", command_load);
    command_register("room_info", command_room_info, "room_info - the camera's room and sector", help_order_later);
    command_register("pos", command_pos, "pos - the player's room, position and heading, the camera's", help_order_later);
    teleport_register_command();
    command_register_help("free_look - switch camera mode", 110);
    command_register_help("cam_distance - camera distance to actor", 120);
}
