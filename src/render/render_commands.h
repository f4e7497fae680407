#pragma once
// The renderer's console commands: the debug views "r_wireframe",
// "r_room_boxes", "r_boxes", "r_portals", "r_frustums", "r_normals",
// "r_axis" and "r_skip_room", each toggling its bit of render_flags, and the
// help line of the frame-rate cvar. renderer_init registers them.
void render_register_commands();
