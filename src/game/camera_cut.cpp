#include "game/camera_cut.h"

#include <algorithm>
#include <cmath>

#include "console/cvar.h"
#include "game/camera.h"
#include "game/entity.h"
#include "world/floor_data.h"
#include "world/model.h"
#include "world/world.h"

namespace {

cvar_cached cuts_cvar{"cam_cuts"};
cvar_cached free_look_cvar{"free_look"};
cvar_cached noclip_cvar{"noclip"};

constexpr uint16_t seconds_bits = 0x00FF;
constexpr uint16_t once_bit = 0x0100;
constexpr float least_time = 1.0f;
// An item is looked at this high above its position when it has no model.
constexpr float item_eye_height = 512.0f;

struct cut_state {
    int camera = -1;           // the fixed camera shown, -1 none
    float time_left = 0.0f;    // of the cut
    int target = -1;           // the item looked at, -1 none: the player
    float look_left = 0.0f;    // of a look without a cut
    const world_trigger* source = nullptr;  // the trigger that cut last
    bool source_fired = false;              // and it fired this frame
};

cut_state cut;

// Where the view turns to look at item index: its box's centre.
bool item_point(const world& w, int index, vector3& at) {
    if (index < 0 || static_cast<size_t>(index) >= w.level_items.size()) return false;
    const level_item& item = w.level_items[index];
    const entity* e = item.entity;
    const key_frame* f = e ? entity_key_frame(*e) : nullptr;
    if (f) {
        transform_point(at, e->transform, f->center);
    } else {
        at = item.position + vector3{0.0f, 0.0f, item_eye_height};
    }
    return true;
}

bool player_point(const world& w, vector3& at) {
    if (!w.player) return false;
    at = entity_position(*w.player) + vector3{0.0f, 0.0f, item_eye_height};
    return true;
}

void look_from_to(camera& cam, const vector3& from, const vector3& to) {
    const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    const float across = std::sqrt(dx * dx + dy * dy);
    // The view at yaw a runs along (sin a, -cos a); a positive pitch looks down.
    const float yaw = across > 0.0f ? static_cast<float>(std::atan2(dx, -dy)) : cam.angles.x;
    const float pitch = static_cast<float>(std::atan2(-dz, across));
    camera_set_angles(cam, {yaw, pitch, 0.0f});
}

bool character_mode(const world& w) {
    return w.player && free_look_cvar.value() != 1.0f && noclip_cvar.value() != 1.0f;
}

}  // namespace

bool camera_cuts_enabled() { return cuts_cvar.value() != 0.0f; }

void camera_cut_reset() { cut = cut_state{}; }

int camera_cut_current() { return cut.camera; }

void camera_cut_fire(world& w, const world_trigger& t, const floor_action& a) {
    if (a.action == action_look_at) {
        cut.target = a.parameter;
        cut.look_left = std::max(static_cast<float>(t.timer), least_time);
        return;
    }
    if (a.action != action_camera) return;
    const bool again = &t == cut.source;
    cut.source = &t;
    cut.source_fired = true;
    if (again || a.parameter >= w.cameras.size()) return;
    world_camera& c = w.cameras[a.parameter];
    if ((a.extra & once_bit) && c.cut_once) return;
    if (a.extra & once_bit) c.cut_once = 1;
    cut.camera = a.parameter;
    cut.time_left = std::max(static_cast<float>(a.extra & seconds_bits), least_time);
}

void camera_cut_update(world& w, camera& cam, float dt) {
    if (!cut.source_fired) cut.source = nullptr;
    cut.source_fired = false;
    if (cut.camera >= 0 && static_cast<size_t>(cut.camera) >= w.cameras.size()) cut.camera = -1;
    if (cut.camera >= 0) {
        cut.time_left -= dt;
        if (cut.time_left <= 0.0f) {
            cut.camera = -1;
            cut.target = -1;
            cut.look_left = 0.0f;
        }
    } else if (cut.look_left > 0.0f) {
        cut.look_left -= dt;
        if (cut.look_left <= 0.0f) cut.target = -1;
    }
    if (!character_mode(w)) return;
    vector3 at;
    if (cut.camera >= 0) {
        const world_camera& c = w.cameras[cut.camera];
        cam.pos = c.position;
        if (c.room) cam.current_room = c.room;
        if (item_point(w, cut.target, at) || player_point(w, at)) look_from_to(cam, cam.pos, at);
    } else if (cut.target >= 0 && item_point(w, cut.target, at)) {
        look_from_to(cam, cam.pos, at);
    }
}
