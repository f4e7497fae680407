/*
 * Console commands that switch the renderer's debug views. Each r_ handler flips one bit of
 * renderer.render_flags through a shared helper, which can also report the new state; the
 * wireframe handler sets the primitive mode as well, and the map handler goes through the map
 * view's own toggle instead. The handlers ignore their arguments, so running a command twice
 * restores the earlier state.
 */
#include "render/render_commands.h"

#include <GL/gl.h>

#include <cstdint>

#include "console/commands.h"
#include "console/console.h"
#include "console/cvar.h"
#include "render/map_view.h"
#include "render/renderer.h"

namespace {

// With r_print_state set the new state is confirmed on the console.
void toggle_render_flag(uint32_t flag, const char* name) {
    // Exclusive or leaves the other views as they are: flags 0x01 with flag 0x04 give 0x05, and a
    // second call gives 0x01 again.
    renderer.render_flags ^= flag;
    if (cvar_get_value("r_print_state") != 0.0f)
        console_printf("%s %s", name, (renderer.render_flags & flag) ? "on" : "off");
}

void command_r_wireframe(command_args&) {
    // Reads the bit before the helper flips it: a set bit means wireframe is about to go off, so
    // GL_POLYGON returns. Toggling first would leave the mode opposite to the flag.
    renderer.polygon_mode = (renderer.render_flags & render_wireframe) ? GL_POLYGON : GL_LINE_LOOP;
    toggle_render_flag(render_wireframe, "r_wireframe");
}
void command_r_room_boxes(command_args&) { toggle_render_flag(render_room_boxes, "r_room_boxes"); }
void command_r_boxes(command_args&) { toggle_render_flag(render_volumes, "r_boxes"); }
void command_r_portals(command_args&) { toggle_render_flag(render_portals, "r_portals"); }
void command_r_frustums(command_args&) { toggle_render_flag(render_frustums, "r_frustums"); }
void command_r_normals(command_args&) { toggle_render_flag(render_normals, "r_normals"); }
void command_r_axis(command_args&) { toggle_render_flag(render_axes, "r_axis"); }
void command_r_skip_room(command_args&) { toggle_render_flag(render_skip_room, "r_skip_room"); }
void command_r_sectors(command_args&) { toggle_render_flag(render_sectors, "r_sectors"); }
void command_r_item_labels(command_args&) { toggle_render_flag(render_item_labels, "r_item_labels"); }
void command_r_boxes_ai(command_args&) { toggle_render_flag(render_boxes_ai, "r_boxes_ai"); }
void command_map_view(command_args&) {
    map_view_toggle();
    // Asked after the toggle, so the line reports the new state.
    if (cvar_get_value("r_print_state") != 0.0f)
        console_printf("map_view %s, %g units per pixel", map_view_shown() ? "on" : "off", map_view_scale());
}

}  // namespace

void render_register_commands() {
    command_register_help("show_fps - switch show fps flag", 60);
    // r_room_boxes, r_portals and r_frustums register without help because this line names them.
    // It ends in a comma and runs on in the r_boxes line, hence the neighbouring order numbers.
    command_register("r_wireframe", command_r_wireframe, "r_wireframe, r_portals, r_frustums, r_room_boxes,", 130);
    command_register("r_room_boxes", command_r_room_boxes);
    command_register("r_boxes", command_r_boxes, "r_boxes, r_normals, r_skip_room - render modes", 140);
    command_register("r_portals", command_r_portals);
    command_register("r_frustums", command_r_frustums);
    command_register("r_normals", command_r_normals);
    command_register("r_axis", command_r_axis, "r_axis - render mode: the axes", help_order_later);
    command_register("r_skip_room", command_r_skip_room);
    command_register("map_view", command_map_view, "map_view - the map in place of the scene (key M; the wheel zooms)",
                     help_order_later);
    command_register("r_item_labels", command_r_item_labels,
                     "r_item_labels - render mode: each item's index, kind, object id and state over it",
                     help_order_later);
    command_register("r_boxes_ai", command_r_boxes_ai,
                     "r_boxes_ai - render mode: the creatures' boxes by zone, their links and the hunters' paths",
                     help_order_later);
    command_register("r_sectors", command_r_sectors,
                     "r_sectors - render mode: cells tinted by their floor data, with a legend", help_order_later);
}
