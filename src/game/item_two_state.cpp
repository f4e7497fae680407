#include "game/item_two_state.h"

#include <cmath>

#include "game/entity.h"
#include "game/triggers.h"
#include "world/model.h"
#include "world/world.h"

namespace {

// The state a two-state item shows when active: the one its first
// animation does not have (doors start shut in state 0; the first
// generation's switches start in state 1, their off position).
int16_t on_state(const animated_model& m) {
    return m.animations.empty() || m.animations[0].state_id != 0 ? 0 : 1;
}

int16_t off_state(const animated_model& m) { return static_cast<int16_t>(1 - on_state(m)); }

// Straight to the goal state's resting animation, without playing the way.
void snap_to_goal(world& w, entity& e) {
    const int n = entity_goal_change(e);
    if (n < 0 || !entity_take_change(e, n)) return;
    const model_animation* a = entity_animation(e);
    if (a && a->next_animation && a->next_animation->state_id == static_cast<uint32_t>(e.goal_state))
        entity_set_animation(e, a->next_animation->index, static_cast<int>(a->next_frame));
    entity_update_volume(e);
    entity_update_bones(w, e);
}

level_item* two_state_at(world& w, uint32_t index) {
    if (index >= w.level_items.size() || !triggers_enabled()) return nullptr;
    level_item& item = w.level_items[index];
    return two_state_item(item) ? &item : nullptr;
}

}  // namespace

bool two_state_model(const animated_model& m) {
    bool changes = false;
    for (const model_animation& a : m.animations) {
        if (a.state_id > 1) return false;
        for (const state_change& c : a.state_changes) {
            if (c.state_id > 1) return false;
            if (c.state_id != a.state_id) changes = true;
        }
    }
    return changes;
}

bool two_state_item(const level_item& item) {
    return item.entity && item.entity->model && two_state_model(*item.entity->model);
}

item_kind two_state_kind_by_model(const level_item& item) {
    const key_frame* f = two_state_rest_frame(item);
    if (!two_state_item(item) || !f) return item_kind::none;
    const vector3 size = f->box_max - f->box_min;
    const float across = std::fmax(size.x, size.y), narrow = std::fmin(size.x, size.y);
    vector3 centre;
    transform_point(centre, item.entity->transform, f->center);
    const float off = std::fmax(std::fabs(centre.x - item.position.x), std::fabs(centre.y - item.position.y));
    // A leaf that fills a doorway stands on an edge of its item's cell; a
    // trapdoor lies flat over its own cell; anything smaller is a switch.
    constexpr float half_cell = 512.0f, quarter_cell = 256.0f;
    if (size.z >= half_cell && across >= half_cell && off > quarter_cell) return item_kind::door;
    if (narrow >= half_cell && size.z * 4.0f <= narrow && off <= quarter_cell) return item_kind::trapdoor;
    return item_kind::switch_lever;
}

const key_frame* two_state_rest_frame(const level_item& item) {
    const animated_model* m = item.entity ? item.entity->model : nullptr;
    if (!m || m->animations.empty() || m->animations[0].frame_count == 0) return nullptr;
    return m->animations[0].frames;
}

void two_state_start(world& w, uint32_t index) {
    level_item* item = two_state_at(w, index);
    if (!item) return;
    entity& e = *item->entity;
    // Bodies that follow the animation, whatever the collide script says.
    if (e.collide == 0) {
        e.collide = 1;
        entity_build_bone_bodies(e);
    }
    // Found again from its box, a door would land in no room, and a body in
    // no room collides with nothing.
    e.fixed_room = 1;
    two_state_follow(w, index);
    snap_to_goal(w, e);
}

void two_state_follow(world& w, uint32_t index) {
    level_item* item = two_state_at(w, index);
    if (!item) return;
    entity& e = *item->entity;
    e.goal_state = item->active ? on_state(*e.model) : off_state(*e.model);
}
