// Swinging blades (the first generation's 36), with traps 1: while active
// a blade heads for its swinging state (2), which loops, and back to rest
// (0) when it is not. A player whose capsule touches the blade's box (its
// current key frame's, in the blade's axes) while it swings loses 100 hit
// points and staggers away from it (right under it, along its swing); a
// touch hurts once, and again only once the player has been clear of the
// blade for a moment.
#include <cmath>

#include "game/entity.h"
#include "game/health.h"
#include "game/items.h"
#include "game/traps.h"
#include "world/model.h"
#include "world/world.h"

namespace {

constexpr uint32_t resting_state = 0, swinging_state = 2;
constexpr float blade_hurt = 100.0f;
constexpr float clear_seconds = 0.5f;  // apart this long, the next touch hurts again

// level_item::step: 1 while the blade touches the player;
// step_value: seconds since they last touched.

void blade_update(world& w, uint32_t index, float dt) {
    level_item& item = w.level_items[index];
    entity* e = item.entity;
    if (!e || !traps_on()) return;
    e->goal_state = static_cast<int16_t>(item.active ? swinging_state : resting_state);
    const model_animation* a = entity_animation(*e);
    const key_frame* f = entity_key_frame(*e);
    const bool touching = a && f && a->state_id == swinging_state && trap_box_meets_player(w, *e, *f);
    if (!touching) {
        item.step_value += dt;
        if (item.step_value >= clear_seconds) item.step = 0;
        return;
    }
    item.step_value = 0.0f;
    if (item.step) return;
    item.step = 1;
    // Away from the blade; right under it, along its swing.
    vector3 blade;
    transform_point(blade, e->transform, f->center);
    vector3 away = entity_position(*w.player) - blade;
    if (std::hypot(away.x, away.y) < 1.0f) away = {e->transform.m[4], e->transform.m[5], 0.0f};
    player_hurt_pushed(w, blade_hurt, away);
}

}  // namespace

const item_controller item_swinging_blade = {nullptr, nullptr, blade_update};
