#include "render/visibility.h"

#include "game/camera.h"
#include "console/cvar.h"
#include "game/entity.h"
#include "render/draw_entity.h"
#include "render/frustum.h"
#include "render/renderer.h"
#include "world/flipmap.h"
#include "world/world.h"

namespace {

// A portal seen from its back while the eye stands inside the room behind it
// hands the current frustum on unchanged, which leaves no trace in any
// frustum list. Each such hand-over (room, frustum) is followed at most once
// per frame, so rooms whose boxes overlap in a ring cannot be followed
// without end; the depth limit bounds every other chain.
struct hand_over {
    const room* into;
    const frustum* through;
};
constexpr size_t hand_over_capacity = 1024;
std::vector<hand_over> hand_overs;

// False when this hand-over was already followed this frame (or the table is
// full, which stops further hand-overs rather than growing in the frame).
bool mark_hand_over(const room* into, const frustum* through) {
    if (hand_overs.capacity() < hand_over_capacity) hand_overs.reserve(hand_over_capacity);
    for (const hand_over& h : hand_overs)
        if (h.into == into && h.through == through) return false;
    if (hand_overs.size() >= hand_over_capacity) return false;
    hand_overs.push_back({into, through});
    return true;
}

bool strictly_inside(const room& r, const vector3& p) {
    return r.box_min.x < p.x && p.x < r.box_max.x && r.box_min.y < p.y && p.y < r.box_max.y &&
           r.box_min.z < p.z && p.z < r.box_max.z;
}

// The first inactive record of the room's list, appending one when all are in use.
frustum& free_frustum_of(room& r) {
    frustum** link = &r.frustums;
    while (*link && (*link)->active) link = &(*link)->next;
    if (!*link) *link = frustum_new();
    return **link;
}

}  // namespace

bool in_visible_list(const room* r) { return r && r->in_visible_list; }

void visible_add_room(room& r) {
    if (r.in_visible_list) return;
    if (renderer.visible_count < renderer.visible_capacity) {
        visible_entry& e = renderer.visible[renderer.visible_count++];
        e.active = 1;
        e.room_ref = &r;
    }
    if (r.mesh && r.mesh->opaque_count < r.mesh->polygon_count &&
        renderer.blended_count + 1 < renderer.blended_capacity) {
        visible_entry& e = renderer.blended[renderer.blended_count++];
        e.active = 1;
        e.room_ref = &r;
    }
    for (static_mesh& s : r.static_meshes) s.drawn = 0;
    room_reset_entity_flags(r);
    for (room_sprite& s : r.sprites) s.drawn = 0;
    r.in_visible_list = 1;
}

void visible_reset() {
    if (renderer.world && renderer.world->player) renderer.world->player->drawn = 0;
    for (uint32_t i = 0; i < renderer.visible_count; ++i) {
        visible_entry& e = renderer.visible[i];
        if (e.room_ref) {
            e.room_ref->in_visible_list = 0;
            for (frustum* f = e.room_ref->frustums; f; f = f->next) {
                f->active = 0;
                f->parent = nullptr;
            }
        }
        e.active = 0;
        e.room_ref = nullptr;
    }
    for (uint32_t i = 0; i < renderer.blended_count; ++i) renderer.blended[i] = visible_entry{};
    renderer.visible_count = 0;
    renderer.blended_count = 0;
    hand_overs.clear();
}

namespace {

// A portal leads to the room standing in its destination's place.
room* beyond(const portal& p) { return renderer.world ? room_in_place(*renderer.world, p.destination) : p.destination; }

}  // namespace

frustum* portal_through(portal& p, frustum& f) {
    camera* cam = renderer.camera;
    room* dest = beyond(p);
    if (!cam || !dest) return nullptr;
    const vector3 eye = cam->pos;
    const float eps = cvar_get_value("portal_eps");

    if (plane_distance(p.plane, eye) < -eps) {
        if (strictly_inside(*dest, eye) && mark_hand_over(dest, &f)) return &f;
        return nullptr;
    }
    if (frustum_chain_in_list(dest->frustums, &f)) return nullptr;
    if (p.vertex_count == 0) return nullptr;

    if (cam->frustum) {
        const plane& base = cam->frustum->base_plane;
        bool all_beyond = true;
        for (uint16_t i = 0; i < p.vertex_count && i < 4 && all_beyond; ++i) {
            vector3 v = {p.vertices[3 * i], p.vertices[3 * i + 1], p.vertices[3 * i + 2]};
            all_beyond = plane_distance(base, v) >= cam->far;
        }
        if (all_beyond) return nullptr;
    }

    frustum& record = free_frustum_of(*dest);
    frustum_from_portal(record, p);
    if (!frustum_clip(record, f.base_plane)) return nullptr;
    for (uint16_t i = 0; i < f.vertex_count; ++i)
        if (!frustum_clip(record, f.planes[i])) return nullptr;
    frustum_build_planes(record, cam);
    record.parent = &f;
    return &record;
}

void visibility_trace(portal& p, frustum& f, int depth) {
    if (depth >= visibility_max_depth) return;
    room* next = beyond(p);
    room* from = p.owner;
    if (!next) return;
    for (portal& pp : next->portals) {
        room* to = beyond(pp);
        if (to == from || !to) continue;
        frustum* g = portal_through(pp, f);
        if (!g) continue;
        visible_add_room(*to);
        visibility_trace(pp, *g, depth + 1);
    }
}

void visibility_update() {
    world* w = renderer.world;
    camera* cam = renderer.camera;
    if (!w || !cam || !cam->frustum) return;
    visible_reset();

    room* start = world_find_room_near(*w, cam->pos, cam->current_room);
    if (!start && w->player && w->player->ref) start = w->player->ref->room;
    cam->current_room = start;
    if (!start) {
        // Outside every room: the rooms whose boxes the camera can see.
        for (room& r : w->rooms)
            if (r.in_place && frustum_test_box(r.box_min, r.box_max, *cam->frustum)) visible_add_room(r);
        return;
    }
    if (start->frustums) {
        start->frustums->active = 0;
        start->frustums->parent = nullptr;
    }
    visible_add_room(*start);
    for (portal& p : start->portals) {
        room* to = beyond(p);
        if (!to) continue;
        frustum* g = portal_through(p, *cam->frustum);
        if (!g) continue;
        visible_add_room(*to);
        visibility_trace(p, *g);
    }
}
