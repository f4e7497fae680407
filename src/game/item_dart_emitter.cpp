// Dart emitters (the first generation's 40), with traps 1. While active
// (their pads' triggers hold them so) an emitter heads for its firing state
// and, each time it enters it, shoots a dart (39) along its heading from
// the middle of its mesh; in the firing state it heads back to rest, so an
// emitter held active fires once a cycle of its animation. One dart per
// emitter flies at a time, straight on at its model's speed (units a frame
// at 30 frames a second), until it meets what the camera's sweep meets
// (rooms, static meshes, items' bodies) or the player's capsule, which
// costs the player 50 hit points; then it is gone. The dart is an entity of
// the world's list, made with the level (traps 1) and hidden between shots.
#include <cmath>

#include "game/entity.h"
#include "game/health.h"
#include "game/items.h"
#include "game/traps.h"
#include "physics/physics.h"
#include "world/model.h"
#include "world/world.h"

namespace {

constexpr uint32_t resting_state = 0, firing_state = 1;
constexpr uint32_t dart_id = 39;
constexpr float dart_hurt = 50.0f;
constexpr float dart_radius = 8.0f;
constexpr float dart_default_speed = 130.0f;  // units a frame, the first generation's dart model's
constexpr float frames_per_second = 30.0f;
constexpr float dart_range = 32768.0f;  // gone past this, whatever it met

// Emitter state in level_item::step: 1 while the emitter was in its firing
// state at the last update; step_value: how far the dart in flight has come.

uint32_t state_of(const entity& e) {
    const model_animation* a = entity_animation(e);
    return a ? a->state_id : resting_state;
}

vector3 heading_dir(float degrees) {
    const double h = degrees * M_PI / 180.0;
    return {static_cast<float>(-std::sin(h)), static_cast<float>(std::cos(h)), 0.0f};
}

// The item's dart, made once; none where the level has no dart model.
entity* dart_of(world& w, level_item& item) {
    if (item.shot) return item.shot;
    animated_model* m = world_find_model(w, dart_id);
    if (!m) return nullptr;
    entity* d = entity_new();
    d->model = m;
    d->id = item.entity ? item.entity->id : 0;
    d->hidden = 1;
    volume_make_box(*d->volume, nullptr, nullptr);
    entity_set_animation(*d, 0, 0);
    world_add_entity(w, *d);
    item.shot = d;
    return d;
}

void put_in_room(world& w, entity& d, room* r) {
    if (!d.ref || r == d.ref->room) return;
    if (d.ref->room) room_remove_object(*d.ref->room, &d);
    if (r) room_add_entity(*r, d);
    d.ref->room = r;
}

void land(world& w, level_item& item) {
    entity* d = item.shot;
    if (!d) return;
    d->hidden = 1;
    put_in_room(w, *d, nullptr);
}

void shoot(world& w, level_item& item) {
    const entity& emitter = *item.entity;
    entity* d = dart_of(w, item);
    const key_frame* f = entity_key_frame(emitter);
    if (!d || !d->hidden || !f) return;
    vector3 from;
    transform_point(from, emitter.transform, f->center);
    d->rot = emitter.rot;
    entity_update_transform(*d);
    entity_set_position(*d, from);
    entity_update_volume(*d);
    put_in_room(w, *d, world_find_room_near(w, from, emitter.ref ? emitter.ref->room : nullptr));
    d->hidden = 0;
    item.step_value = 0.0f;
}

void fly(world& w, level_item& item, float dt) {
    entity* d = item.shot;
    if (!d || d->hidden) return;
    const float speed = (d->speed > 0.0f ? d->speed : dart_default_speed) * frames_per_second;
    const vector3 from = entity_position(*d);
    const vector3 to = from + heading_dir(d->rot.x) * (speed * dt);
    const float wall = sweep_sphere(dart_radius, from, to);
    const float player = trap_path_meets_player(w, from, to, dart_radius);
    if (player <= wall && player <= 1.0f) {
        player_hurt(w, dart_hurt);
        land(w, item);
        return;
    }
    item.step_value += speed * dt;
    room* r = world_find_room_near(w, to, d->ref ? d->ref->room : nullptr);
    if (wall < 1.0f || !r || item.step_value > dart_range) {
        land(w, item);
        return;
    }
    entity_set_position(*d, to);
    entity_update_volume(*d);
    put_in_room(w, *d, r);
}

void emitter_update(world& w, uint32_t index, float dt) {
    level_item& item = w.level_items[index];
    entity* e = item.entity;
    if (!e || !traps_on()) {
        land(w, item);
        return;
    }
    const uint32_t state = state_of(*e);
    const bool firing = state == firing_state;
    if (firing && !item.step) shoot(w, item);
    item.step = firing ? 1 : 0;
    e->goal_state = static_cast<int16_t>(item.active && !firing ? firing_state : resting_state);
    fly(w, item, dt);
}

// The dart made with the level, so that no frame makes one; one whose
// traps are turned on later gets it at its first shot.
void emitter_start(world& w, uint32_t index) {
    if (traps_on()) dart_of(w, w.level_items[index]);
}

}  // namespace

const item_controller item_dart_emitter = {emitter_start, nullptr, emitter_update};
