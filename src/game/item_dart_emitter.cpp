// Dart emitters (the first generation's 40), with traps 1. While active
// (their pads' triggers hold them so) an emitter heads for its firing state
// and, each time it enters it, shoots a dart (39) along its heading from
// the middle of its mesh; in the firing state it heads back to rest, so an
// emitter held active fires once a cycle of its animation. Each dart flies
// straight on at its model's speed (units a frame at 30 frames a second),
// until it meets what the camera's sweep meets (rooms, static meshes,
// items' bodies) or the player's capsule, which costs the player 50 hit
// points; then it is gone. An emitter has darts_per_emitter darts, entities
// of the world's list made with the level (traps 1) and hidden between
// shots; a shot while all of them fly is skipped.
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
// state at the last update.

uint32_t state_of(const entity& e) {
    const model_animation* a = entity_animation(e);
    return a ? a->state_id : resting_state;
}

vector3 heading_dir(float degrees) {
    const double h = degrees * M_PI / 180.0;
    return {static_cast<float>(-std::sin(h)), static_cast<float>(std::cos(h)), 0.0f};
}

// The item's darts, made once; none where the level has no dart model.
dart_record* darts_of(world& w, level_item& item) {
    if (item.darts >= 0) return &w.darts[static_cast<size_t>(item.darts)];
    animated_model* m = world_find_model(w, dart_id);
    if (!m) return nullptr;
    item.darts = static_cast<int32_t>(w.darts.size());
    for (int k = 0; k < darts_per_emitter; ++k) {
        entity* d = entity_new();
        d->model = m;
        d->id = item.entity ? item.entity->id : 0;
        d->hidden = 1;
        volume_make_box(*d->volume, nullptr, nullptr);
        entity_set_animation(*d, 0, 0);
        world_add_entity(w, *d);
        w.darts.push_back({d, 0.0f});
    }
    return &w.darts[static_cast<size_t>(item.darts)];
}

void put_in_room(entity& d, room* r) {
    if (!d.ref || r == d.ref->room) return;
    if (d.ref->room) room_remove_object(*d.ref->room, &d);
    if (r) room_add_entity(*r, d);
    d.ref->room = r;
}

void land(dart_record& dart) {
    dart.entity->hidden = 1;
    put_in_room(*dart.entity, nullptr);
}

void land_all(world& w, const level_item& item) {
    if (item.darts < 0) return;
    for (int k = 0; k < darts_per_emitter; ++k) land(w.darts[static_cast<size_t>(item.darts + k)]);
}

// The dart flies from `from` along `heading` (degrees), `flown` units out.
void launch(world& w, dart_record& dart, const vector3& from, float heading, float flown, room* near) {
    entity& d = *dart.entity;
    d.rot = {heading, 0.0f, 0.0f};
    entity_update_transform(d);
    entity_set_position(d, from);
    entity_update_volume(d);
    put_in_room(d, world_find_room_near(w, from, near));
    d.hidden = 0;
    dart.flown = flown;
}

void shoot(world& w, level_item& item) {
    const entity& emitter = *item.entity;
    dart_record* darts = darts_of(w, item);
    const key_frame* f = entity_key_frame(emitter);
    if (!darts || !f) return;
    for (int k = 0; k < darts_per_emitter; ++k) {
        if (!darts[k].entity->hidden) continue;
        vector3 from;
        transform_point(from, emitter.transform, f->center);
        launch(w, darts[k], from, emitter.rot.x, 0.0f, emitter.ref ? emitter.ref->room : nullptr);
        return;
    }
}

void fly(world& w, dart_record& dart, float dt) {
    entity& d = *dart.entity;
    if (d.hidden) return;
    const float speed = (d.speed > 0.0f ? d.speed : dart_default_speed) * frames_per_second;
    const vector3 from = entity_position(d);
    const vector3 to = from + heading_dir(d.rot.x) * (speed * dt);
    const float wall = sweep_sphere(dart_radius, from, to);
    const float player = trap_path_meets_player(w, from, to, dart_radius);
    if (player <= wall && player <= 1.0f) {
        player_hurt(w, dart_hurt);
        land(dart);
        return;
    }
    dart.flown += speed * dt;
    room* r = world_find_room_near(w, to, d.ref ? d.ref->room : nullptr);
    if (wall < 1.0f || !r || dart.flown > dart_range) {
        land(dart);
        return;
    }
    entity_set_position(d, to);
    entity_update_volume(d);
    put_in_room(d, r);
}

void emitter_update(world& w, uint32_t index, float dt) {
    level_item& item = w.level_items[index];
    entity* e = item.entity;
    if (!e || !traps_on()) {
        land_all(w, item);
        return;
    }
    const uint32_t state = state_of(*e);
    const bool firing = state == firing_state;
    if (firing && !item.step) shoot(w, item);
    item.step = firing ? 1 : 0;
    e->goal_state = static_cast<int16_t>(item.active && !firing ? firing_state : resting_state);
    if (item.darts < 0) return;
    for (int k = 0; k < darts_per_emitter; ++k) fly(w, w.darts[static_cast<size_t>(item.darts + k)], dt);
}

// The darts made with the level, so that no frame makes one; an emitter
// whose traps are turned on later gets them at its first shot.
void emitter_start(world& w, uint32_t index) {
    if (traps_on()) darts_of(w, w.level_items[index]);
}

}  // namespace

int darts_in_flight(const world& w, const level_item& emitter) {
    if (emitter.darts < 0) return 0;
    int n = 0;
    for (int k = 0; k < darts_per_emitter; ++k) n += w.darts[static_cast<size_t>(emitter.darts + k)].entity->hidden ? 0 : 1;
    return n;
}

void dart_restore(world& w, uint32_t index, const vector3& at, float heading, float flown) {
    if (index >= w.level_items.size()) return;
    level_item& item = w.level_items[index];
    if (item.darts < 0) return;
    for (int k = 0; k < darts_per_emitter; ++k) {
        dart_record& dart = w.darts[static_cast<size_t>(item.darts + k)];
        if (!dart.entity->hidden) continue;
        launch(w, dart, at, heading, flown, item.room);
        return;
    }
}

void darts_land(world& w) {
    for (dart_record& dart : w.darts) land(dart);
}

const item_controller item_dart_emitter = {emitter_start, nullptr, emitter_update};
