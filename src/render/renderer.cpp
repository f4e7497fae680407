/*
 * Holds the one global renderer state and moves it through its life: set up once, then attached to
 * and detached from a world at each level change, and finally released. Attaching sizes the room
 * lists, gives rooms their frustum lists and rebuilds the GL mesh buffers; detaching undoes the
 * parts that belong to the world's rooms.
 */
#include "render/renderer.h"

#include <GL/gl.h>

#include "console/cvar.h"
#include "game/camera.h"
#include "render/draw_physics.h"
#include "render/frustum.h"
#include "render/map_view.h"
#include "render/mesh_buffers.h"
#include "render/render_commands.h"
#include "render/textures.h"
#include "world/world.h"

renderer_t renderer;

bool renderer_debug_shown() { return renderer.debug_cvar.value(1.0f) != 0.0f; }
bool renderer_fps_band() { return renderer.fps_band_cvar.value() != 0.0f; }
bool renderer_vertex_light() { return renderer.vertex_light_cvar.value() != 0.0f; }
bool renderer_page_order() { return renderer.page_order_cvar.value() != 0.0f; }

void renderer_init() {
    renderer.inited = 1;
    renderer.world = nullptr;
    renderer.camera = nullptr;
    renderer.visible.clear();
    renderer.blended.clear();
    renderer.visible_capacity = renderer.visible_count = 0;
    renderer.blended_capacity = renderer.blended_count = 0;
    renderer.render_flags = 0;
    renderer.map_shown = 0;
    renderer.map_scale = map_default_scale;
    renderer.polygon_mode = GL_POLYGON;
    renderer.scratch.assign(renderer_scratch_size, vector3{0, 0, 0});
    render_register_commands();
}

void renderer_release() {
    renderer_detach_world();
    mesh_buffers_release();
    textures_release();
    draw_physics_release();
    // Swapping with an empty temporary gives the memory back, where clear() would keep the
    // capacity.
    std::vector<visible_entry>().swap(renderer.visible);
    std::vector<visible_entry>().swap(renderer.blended);
    std::vector<uint32_t>().swap(renderer.map_order);
    renderer.visible_capacity = renderer.visible_count = 0;
    renderer.blended_capacity = renderer.blended_count = 0;
    std::vector<vector3>().swap(renderer.scratch);
}

void renderer_attach_world(world& w) {
    uint32_t n = w.room_count + 128;
    // Lists only grow; entries are cleared whenever they do.
    if (renderer.visible.size() < n) renderer.visible.assign(n, visible_entry{});
    if (renderer.blended.size() < n) renderer.blended.assign(n, visible_entry{});
    renderer.world = &w;
    // The capacity follows this world even when the vectors stay larger: after 300 rooms (428
    // entries), a world of 100 sets 228 and keeps the 428.
    renderer.visible_capacity = renderer.blended_capacity = n;
    renderer.map_order.reserve(w.room_count);
    renderer.visible_count = renderer.blended_count = 0;
    renderer.camera = &engine_camera;
    if (engine_camera.frustum) engine_camera.frustum->next = nullptr;
    engine_camera.current_room = nullptr;
    for (room& r : w.rooms) {
        r.in_visible_list = 0;
        if (!r.frustums) r.frustums = frustum_new();
    }
    // Done even with r_buffers off, so that no buffers of an earlier world outlive the change.
    mesh_buffers_release();
    if (renderer.buffers_cvar.value() != 0.0f) mesh_buffers_build(w);
}

void renderer_detach_world() {
    if (renderer.world) {
        // The rooms are reached through renderer.world, so this has to come before the pointer is
        // cleared. A second call finds null and skips it.
        for (room& r : renderer.world->rooms) {
            frustum_free_list(r.frustums);
            r.frustums = nullptr;
        }
    }
    mesh_buffers_release();
    renderer.world = nullptr;
}
