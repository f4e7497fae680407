#pragma once
// Small worlds built in code for the frustum and visibility tests: rooms are
// boxes, portals are axis-aligned rectangles, and the engine camera looks
// along -Y from wherever a test puts it.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "console/cvar.h"
#include "game/camera.h"
#include "render/frustum.h"
#include "render/renderer.h"
#include "render/view.h"
#include "support/code_rooms.h"
#include "world/world.h"

namespace render_test {

inline void ensure_cvars() {
    if (!cvar_find("portal_eps")) cvar_register_defaults();
    cvar_set_string("portal_eps", "0.05");
}

// The engine camera at pos, yaw 0 (looking along -Y), 90 degree field of
// view with a square aspect, so the view cone satisfies |x|, |z| <= -y.
inline void place_camera(const vector3& pos, float far = 65536.0f) {
    camera_init(engine_camera);
    view_attach_camera(engine_camera);
    engine_camera.near = 10.0f;
    engine_camera.far = far;
    camera_set_fov(engine_camera, 90.0f, 1.0f);
    camera_set_angles(engine_camera, {0, 0, 0});
    engine_camera.pos = pos;
    view_update(engine_camera);
}

// A rectangle in the plane y = at, spanning x0..x1 and z0..z1, whose plane
// faces towards +Y when facing is +1 (towards -Y when -1).
inline void set_portal(portal& p, room& owner, room& destination, float at, float x0, float x1, float z0,
                       float z1, float facing = 1.0f) {
    const float v[12] = {x0, at, z0, x1, at, z0, x1, at, z1, x0, at, z1};
    for (int i = 0; i < 12; ++i) p.vertices[i] = v[i];
    p.vertex_count = 4;
    p.plane = plane_through({0, facing, 0}, {x0, at, z0});
    p.center = {(x0 + x1) / 2, at, (z0 + z1) / 2};
    p.owner = &owner;
    p.destination = &destination;
}

// A world of n rooms with unit-less boxes set by the test, each with the
// empty frustum list head the renderer gives every room it is handed.
struct test_world : code_world {
    explicit test_world(size_t n) : code_world(n) {
        for (room& r : w.rooms) r.frustums = frustum_new();
    }
    ~test_world() {
        if (renderer.world == &w) renderer_detach_world();
        if (engine_camera.current_room) engine_camera.current_room = nullptr;
        for (room& r : w.rooms) frustum_free_list(r.frustums);
    }

    // A portal from room a into room b, appended to a's list.
    portal& add_portal(size_t a, size_t b, float at, float x0, float x1, float z0, float z1,
                       float facing = 1.0f) {
        room& owner = w.rooms[a];
        owner.portals.emplace_back();
        owner.portal_count = static_cast<uint16_t>(owner.portals.size());
        set_portal(owner.portals.back(), owner, w.rooms[b], at, x0, x1, z0, z1, facing);
        return owner.portals.back();
    }

    void attach() {
        renderer_init();
        renderer_attach_world(w);
    }
};

inline int active_frustums(const room& r) {
    int n = 0;
    for (const frustum* f = r.frustums; f && f->active; f = f->next) ++n;
    return n;
}

// Rooms of the visible list, as indices, in order.
inline std::vector<uint32_t> visible_rooms() {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < renderer.visible_count; ++i) out.push_back(renderer.visible[i].room_ref->index);
    return out;
}

inline std::vector<uint32_t> blended_rooms() {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < renderer.blended_count; ++i) out.push_back(renderer.blended[i].room_ref->index);
    return out;
}

}  // namespace render_test
