#pragma once
// The renderer's process-wide state: the world and camera it draws, the
// world's GL textures, the rooms found visible this frame, the debug view
// flags and the clipping scratch buffer.
//
// renderer_init runs once at start-up, renderer_release on the exit path
// (harmless twice). While a level loads the renderer has no world
// (renderer_detach_world); renderer_attach_world hands it the new one, gives
// every room its frustum list and sizes the visible lists, which then never
// grow during frames.
#include <cstdint>
#include <vector>

#include "console/cvar.h"
#include "math/vector.h"

struct world;
struct room;
struct camera;

// Debug view bits of render_flags.
enum : uint32_t {
    render_wireframe = 0x01,
    render_room_boxes = 0x02,
    render_volumes = 0x04,
    render_portals = 0x08,
    render_frustums = 0x10,
    render_normals = 0x20,
    render_axes = 0x40,
    render_skip_room = 0x80,
    render_sectors = 0x100,      // render/sector_view.h
    render_item_labels = 0x200,  // render/item_labels.h
    render_boxes_ai = 0x400,     // render/box_view.h
};

struct visible_entry {
    uint8_t active = 0;
    room* room_ref = nullptr;
};

constexpr uint32_t renderer_scratch_size = 256;

struct renderer_t {
    uint8_t inited = 0;
    ::world* world = nullptr;
    ::camera* camera = nullptr;
    uint32_t visible_capacity = 0;  // room count + 128
    uint32_t visible_count = 0;
    std::vector<visible_entry> visible;  // rooms seen this frame, in the order found
    uint32_t blended_capacity = 0;
    uint32_t blended_count = 0;
    std::vector<visible_entry> blended;  // visible rooms with blended faces
    uint32_t render_flags = 0;
    uint32_t polygon_mode = 0;           // GL_POLYGON, or GL_LINE_LOOP for wireframe
    std::vector<vector3> scratch;        // output of frustum_clip, renderer_scratch_size entries
    std::vector<uint32_t> textures;      // GL names in page order, then 0 for "no texture"
    uint32_t half_texel = 0;             // 1 x 1 of one half, for faces without a page in the level's light
    // The picture's switches, looked up at first use and kept.
    cvar_cached debug_cvar{"r_debug"};
    cvar_cached fps_band_cvar{"r_fps_band"};
    cvar_cached vertex_light_cvar{"r_vertex_light"};
    cvar_cached page_order_cvar{"r_page_order"};
    cvar_cached buffers_cvar{"r_buffers"};
    uint8_t level_light = 0;  // set while the world is drawn in the level's light
    // The map (render/map_view.h): shown in place of the scene, its zoom.
    uint8_t map_shown = 0;
    float map_scale = 16.0f;  // world units per pixel
    std::vector<uint32_t> map_order;  // rooms in drawing order, room count reserved at attach
};

extern renderer_t renderer;

// Ready, no world, no camera, empty lists, flags 0, GL_POLYGON, scratch
// allocated; the render commands registered.
void renderer_init();
// No world; the lists, the scratch buffer and the textures freed.
void renderer_release();
// After a level is built: lists sized for its rooms, a frustum list for
// every room, the main camera taken over (its current room forgotten),
// every room out of the visible list.
void renderer_attach_world(::world& w);
// The picture's switches; while a cvar is not registered each keeps the
// plain picture (debug shapes shown, no band, faces lit from the camera).
bool renderer_debug_shown();   // r_debug: wire shapes, status lines, crosshair
bool renderer_fps_band();      // r_fps_band: the frame rate over a contrasting band
bool renderer_vertex_light();  // r_vertex_light: the world in the level's own light
bool renderer_page_order();    // r_page_order: a mesh's unblended faces drawn by page
// Before the attached world goes: no world, and its rooms' frustum lists
// freed.
void renderer_detach_world();
