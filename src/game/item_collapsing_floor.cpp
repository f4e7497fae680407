// Collapsing floors, while the cvar "items_collapse" is 1: a slab with a
// body, so it is a floor the player can drop onto. A player standing on it
// makes it shake (state 1); its model then plays on to the fall (state 2),
// and it drops under gravity onto the floor below, lies there (state 3) and
// fires the heavy triggers of the sector it landed on. One with no floor
// under it stops at the level's lowest floor.
#include <cmath>

#include "console/cvar.h"
#include "game/entity.h"
#include "game/items.h"
#include "game/triggers.h"
#include "physics/physics.h"
#include "world/model.h"
#include "world/world.h"

namespace {

cvar_cached collapse_cvar{"items_collapse"};

enum phase : uint8_t { standing, shaking, falling, landed };
constexpr uint16_t state_shake = 1, state_fall = 2, state_landed = 3;
constexpr float gravity = 4096.0f;          // units per second squared, as the physics world's
constexpr float half_cell = 512.0f;
constexpr float standing_height = 64.0f;    // feet this close above the slab's top stand on it
constexpr float fall_speed_limit = 6000.0f;

entity* slab(world& w, uint32_t index) {
    entity* e = w.level_items[index].entity;
    return collapse_cvar.value() != 0.0f && e && e->model ? e : nullptr;
}

bool player_on(const world& w, const entity& e) {
    const entity* p = w.player;
    const key_frame* f = entity_key_frame(e);
    if (!p || !f || p->movetype != movetype_floor) return false;
    const vector3 feet = entity_position(*p), at = entity_position(e);
    const float top = at.z + f->box_max.z;
    return std::fabs(feet.x - at.x) < half_cell && std::fabs(feet.y - at.y) < half_cell &&
           std::fabs(feet.z - top) < standing_height;
}

void collapse_start(world& w, uint32_t index) {
    entity* e = slab(w, index);
    if (!e) return;
    if (e->collide == 0) {
        e->collide = 1;
        entity_build_bone_bodies(*e);
    }
}

// The lowest floor of the level: the bottom of its lowest room.
float lowest_floor(const world& w) {
    float lowest = 0.0f;
    for (size_t i = 0; i < w.rooms.size(); ++i)
        if (i == 0 || w.rooms[i].box_min.z < lowest) lowest = w.rooms[i].box_min.z;
    return lowest;
}

// Down by this frame's fall; on the floor under it, it lands. With no floor
// under it (out of every room's cells) it comes to rest at the level's
// lowest floor, out of the way, and fires nothing.
void fall(world& w, uint32_t index, entity& e, float dt) {
    level_item& item = w.level_items[index];
    const key_frame* f = entity_key_frame(e);
    vector3 at = entity_position(e);
    const float was = at.z;
    const sector* below = trigger_floor_sector(w, e.ref ? e.ref->room : item.room, at);
    item.step_value = std::fmin(item.step_value + gravity * dt, fall_speed_limit);
    at.z -= item.step_value * dt;
    const float bottom = f ? f->box_min.z : 0.0f;
    const float floor = below ? static_cast<float>(below->floor) : lowest_floor(w);
    if (at.z + bottom <= floor) {
        // One already below that floor (placed outside every room) stays.
        at.z = std::fmin(was, floor - bottom);
        item.step = landed;
        item.step_value = 0.0f;
        e.goal_state = state_landed;
    }
    entity_set_position(e, at);
    item.position = at;
    entity_update_bones(w, e);
    if (item.step == landed && below) triggers_fire_heavy(w, *below);
}

void collapse_update(world& w, uint32_t index, float dt) {
    entity* e = slab(w, index);
    if (!e) return;
    level_item& item = w.level_items[index];
    const model_animation* a = entity_animation(*e);
    switch (item.step) {
    case standing:
        if (!player_on(w, *e)) return;
        item.step = shaking;
        e->goal_state = state_shake;
        break;
    case shaking:
        if (a && a->state_id == state_fall) item.step = falling;
        break;
    case falling:
        fall(w, index, *e, dt);
        break;
    default:
        break;
    }
}

}  // namespace

const item_controller item_collapsing_floor = {collapse_start, nullptr, collapse_update};
