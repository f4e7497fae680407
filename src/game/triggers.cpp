#include "game/triggers.h"

#include <cmath>

#include "console/console.h"
#include "console/cvar.h"
#include "game/control.h"
#include "game/entity.h"
#include "physics/physics.h"
#include "world/flipmap.h"
#include "world/floor_data.h"
#include "world/model.h"
#include "world/world.h"

namespace {

cvar_cached triggers_cvar{"triggers"};

bool triggers_on() { return triggers_cvar.value() != 0.0f; }

// The first generation's own numbering of the items triggers move.
constexpr uint32_t tr1_switch_first = 55, tr1_switch_last = 56;
constexpr uint32_t tr1_door_first = 57, tr1_door_last = 64;
constexpr uint32_t tr1_trapdoor_last = 66;
constexpr uint32_t tr1_bridge_first = 68, tr1_bridge_last = 70;

// A pad fires for a player this close above its floor.
constexpr float on_floor_distance = 256.0f;
// Wall portals and rooms below followed at most, against loops in bad files.
constexpr int floor_search_limit = 16;
// The action key works a switch this close to its item, the switch's model
// within this angle of the heading.
constexpr float switch_reach = 640.0f;
constexpr float switch_facing_cos = 0.5f;  // 60 degrees

// The action key as the previous frame left it: a switch moves once per press.
bool action_held = false;

bool is_tr1(const world& w) { return w.game_version >= 0 && w.game_version <= 2; }

level_item* item_at(world& w, uint32_t index) {
    return index < w.level_items.size() ? &w.level_items[index] : nullptr;
}

// Every state of its animations and their changes is 0 or 1, and there is
// a change between them.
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

const animated_model* item_model(const level_item& item) {
    return item.entity ? item.entity->model : nullptr;
}

bool is_bridge(const world& w, const level_item& item) {
    return is_tr1(w) && item.object_id >= tr1_bridge_first && item.object_id <= tr1_bridge_last;
}

// Doors stand in a doorway cell; switches and trapdoors do not mark cells.
bool marks_doorway(const world& w, const level_item& item) {
    if (is_tr1(w)) return item.object_id >= tr1_door_first && item.object_id <= tr1_door_last;
    return true;
}

// The state a door kind shows when active: the one its first animation
// does not have (doors start shut in state 0; the first generation's
// switches start in state 1, their off position).
int16_t on_state(const animated_model& m) {
    return m.animations.empty() || m.animations[0].state_id != 0 ? 0 : 1;
}

int16_t off_state(const animated_model& m) { return static_cast<int16_t>(1 - on_state(m)); }

// A door's panel stands on an edge of its item's cell: the doorway is the
// cell beyond that edge, found from where the model's box lies.
sector* doorway_cell(const level_item& item) {
    const entity* e = item.entity;
    const key_frame* f = e ? entity_key_frame(*e) : nullptr;
    if (!item.room || !f) return nullptr;
    vector3 centre;
    transform_point(centre, e->transform, f->center);
    vector3 at = item.position;
    const float dx = centre.x - at.x, dy = centre.y - at.y;
    constexpr float half_cell = 512.0f, quarter_cell = 256.0f;
    if (std::fabs(dx) >= std::fabs(dy) && std::fabs(dx) > quarter_cell) at.x += dx > 0 ? 2 * half_cell : -2 * half_cell;
    if (std::fabs(dy) > std::fabs(dx) && std::fabs(dy) > quarter_cell) at.y += dy > 0 ? 2 * half_cell : -2 * half_cell;
    return room_find_sector(*item.room, at);
}

// A shut door is solid for the player in its doorway cell and, through
// that cell's wall portal, in the matching cell of the room beyond.
void mark_doorway(world& w, const level_item& item, bool shut) {
    if (!marks_doorway(w, item)) return;
    sector* cell = doorway_cell(item);
    if (!cell) return;
    cell->door_solid = shut ? 1 : 0;
    if (cell->portal_room < 0 || static_cast<uint32_t>(cell->portal_room) >= w.rooms.size()) return;
    const vector3 centre = {cell->center_x, cell->center_y, 0.0f};
    if (sector* beyond = room_find_sector(w.rooms[cell->portal_room], centre)) beyond->door_solid = shut ? 1 : 0;
}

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

void log_action(const floor_action& a) {
    const char* name = trigger_action_name(a.action);
    if (a.action == action_end_level) {
        console_print("Trigger: end of level");
    } else if (name) {
        console_printf("Trigger: %s %u (not acted on)", name, a.parameter);
    } else {
        console_printf("Trigger: action %u %u (not acted on)", a.action, a.parameter);
    }
}

// Flipmap n takes the trigger's mask as an item would and stands flipped
// while it is full; flip on and flip off flip it one way only.
void fire_flip(world& w, const world_trigger& t, const floor_action& a, trigger_mask_op op) {
    const int n = a.parameter;
    if (n >= flip_count) return;
    bool want = world_is_flipped(w, n);
    if (a.action == action_flip_on) {
        want = true;
    } else if (a.action == action_flip_off) {
        want = false;
    } else {
        if (w.flip_once[n]) return;
        uint8_t& mask = w.flip_masks[n];
        if (op == trigger_mask_op::toggle) mask ^= t.mask;
        else if (op == trigger_mask_op::clear) mask &= static_cast<uint8_t>(~t.mask);
        else mask |= t.mask;
        mask &= item_mask_full;
        want = mask == item_mask_full;
        if (want && t.once) w.flip_once[n] = 1;
    }
    if (want != world_is_flipped(w, n)) trigger_flip(w, n);
}

void fire_sector(world& w, const sector& s, bool player, bool on_floor) {
    for (uint32_t i = 0; i < s.trigger_count; ++i) {
        const uint32_t k = s.first_trigger + i;
        if (k >= w.triggers.size()) return;
        world_trigger& t = w.triggers[k];
        switch (t.type) {
        case trigger_plain:
            if (player) trigger_fire(w, t, trigger_mask_op::set);
            break;
        case trigger_pad:
            if (player && on_floor) trigger_fire(w, t, trigger_mask_op::set);
            break;
        case trigger_antipad:
            if (player && on_floor) trigger_fire(w, t, trigger_mask_op::clear);
            break;
        case trigger_antitrigger:
            if (player && w.game_version >= 3) trigger_fire(w, t, trigger_mask_op::clear);
            break;
        case trigger_heavy:
            if (!player) trigger_fire(w, t, trigger_mask_op::set);
            break;
        default:
            break;  // switches fire from the action key; keys, pickups, combat and dummies never
        }
    }
}

void fire_heavy(const matrix4& transform, const object_ref* ref, void* user) {
    if (!ref || ref->kind != object_free_body || !ref->room) return;
    world& w = *static_cast<world*>(user);
    const vector3 p = {transform.m[12], transform.m[13], transform.m[14]};
    if (const sector* s = trigger_floor_sector(w, ref->room, p)) fire_sector(w, *s, false, true);
}

// The player stands by the switch item and faces its model.
bool player_at_switch(const entity& player, const level_item& item) {
    const entity* e = item.entity;
    const key_frame* f = e ? entity_key_frame(*e) : nullptr;
    if (!f) return false;
    const vector3 p = entity_position(player);
    const float dx = item.position.x - p.x, dy = item.position.y - p.y;
    if (dx * dx + dy * dy > switch_reach * switch_reach) return false;
    vector3 centre;
    transform_point(centre, e->transform, f->center);
    const float vx = centre.x - p.x, vy = centre.y - p.y;
    const float length = std::sqrt(vx * vx + vy * vy);
    if (length < 1.0f) return true;
    const float ahead = (vx * player.transform.m[4] + vy * player.transform.m[5]) / length;
    return ahead >= switch_facing_cos;
}

// The first switch trigger of the sector whose switch the player is at
// fires, toggling the masks of the switch and of what it names.
void press_switch(world& w, const entity& player, const sector& s) {
    for (uint32_t i = 0; i < s.trigger_count; ++i) {
        const uint32_t k = s.first_trigger + i;
        if (k >= w.triggers.size()) return;
        world_trigger& t = w.triggers[k];
        if (t.type != trigger_switch || t.action_count == 0 || t.first_action >= w.trigger_actions.size()) continue;
        const floor_action& first = w.trigger_actions[t.first_action];
        const level_item* item = item_at(w, first.parameter);
        if (first.action != action_item || !item || !player_at_switch(player, *item)) continue;
        trigger_fire(w, t, trigger_mask_op::toggle);
        return;
    }
}

void run_timers(world& w, float dt) {
    for (uint32_t i = 0; i < w.level_items.size(); ++i) {
        level_item& item = w.level_items[i];
        if (item.timer <= 0.0f) continue;
        item.timer -= dt;
        if (item.timer > 0.0f) continue;
        item.timer = 0.0f;
        item.mask = 0;
        item_set_active(w, i, item.reversed != 0);
    }
}

}  // namespace

bool item_is_door_kind(const world& w, uint32_t index) {
    if (index >= w.level_items.size()) return false;
    const level_item& item = w.level_items[index];
    if (is_tr1(w) && (item.object_id < tr1_switch_first || item.object_id > tr1_trapdoor_last)) return false;
    const animated_model* m = item_model(item);
    return m && two_state_model(*m);
}

void item_set_active(world& w, uint32_t index, bool active) {
    level_item* item = item_at(w, index);
    if (!item) return;
    item->active = active ? 1 : 0;
    if (active) item->invisible = 0;
    entity* e = item->entity;
    if (e) e->hidden = item->invisible;
    if (!item_is_door_kind(w, index) || !e || !e->model) return;
    e->goal_state = active ? on_state(*e->model) : off_state(*e->model);
    mark_doorway(w, *item, !active);
}

void item_trigger(world& w, uint32_t index, uint8_t mask, uint8_t timer, uint8_t once, trigger_mask_op op) {
    level_item* item = item_at(w, index);
    if (!item || item->once || is_bridge(w, *item)) return;
    switch (op) {
    case trigger_mask_op::set:
        item->mask |= mask;
        break;
    case trigger_mask_op::toggle:
        item->mask ^= mask;
        break;
    case trigger_mask_op::clear:
        item->mask &= static_cast<uint8_t>(~mask);
        break;
    }
    item->mask &= item_mask_full;
    if (once) item->once = 1;
    const bool full = item->mask == item_mask_full;
    item->timer = (full && !once && op != trigger_mask_op::clear) ? static_cast<float>(timer) : 0.0f;
    item_set_active(w, index, full != (item->reversed != 0));
}

void trigger_fire(world& w, world_trigger& t, trigger_mask_op op) {
    bool log = !t.logged;
    for (uint32_t i = 0; i < t.action_count; ++i) {
        const uint32_t k = t.first_action + i;
        if (k >= w.trigger_actions.size()) break;
        const floor_action& a = w.trigger_actions[k];
        if (a.action == action_item)
            item_trigger(w, a.parameter, t.mask, t.timer, t.once, op);
        else if (a.action == action_flipmap || a.action == action_flip_on || a.action == action_flip_off)
            fire_flip(w, t, a, op);
        else if (log)
            log_action(a);
    }
    // Each trigger logs what it does not act on the first time it fires.
    t.logged = 1;
}

bool trigger_flip(world& w, int n) {
    const bool changed = n < 0 ? world_flip_all(w) : world_flip(w, n);
    if (changed) physics_sync_rooms();
    return changed;
}

sector* trigger_floor_sector(world& w, room* r, const vector3& p) {
    if (!r) return nullptr;
    sector* s = room_find_sector(*r, p);
    for (int i = 0; s && i < floor_search_limit; ++i) {
        if (s->portal_room >= 0 && static_cast<uint32_t>(s->portal_room) < w.rooms.size() &&
            &w.rooms[s->portal_room] != s->room) {
            sector* beyond = room_find_sector(w.rooms[s->portal_room], p);
            if (!beyond) break;
            s = beyond;
        } else if (s->below) {
            s = s->below;
        } else {
            break;
        }
    }
    return s;
}

void triggers_start(world& w) {
    action_held = false;
    if (!triggers_on()) return;
    for (uint32_t i = 0; i < w.level_items.size(); ++i) {
        level_item& item = w.level_items[i];
        entity* e = item.entity;
        if (!e) continue;
        if (item_is_door_kind(w, i) && e->model) {
            // Bodies that follow the animation, whatever the collide script says.
            if (e->collide == 0) {
                e->collide = 1;
                entity_build_bone_bodies(*e);
            }
            // Found again from its box, a door would land in no room, and a
            // body in no room collides with nothing.
            e->fixed_room = 1;
            item_set_active(w, i, item.active != 0);
            snap_to_goal(w, *e);
        } else {
            item_set_active(w, i, item.active != 0);
        }
    }
}

void triggers_update(world& w, float dt) {
    if (!triggers_on()) return;
    run_timers(w, dt);
    const bool pressed = control_state.key_ctrl && !action_held;
    action_held = control_state.key_ctrl != 0;
    const entity* player = w.player;
    if (player && player->ref && player->ref->room) {
        const vector3 p = entity_position(*player);
        if (const sector* s = trigger_floor_sector(w, player->ref->room, p)) {
            fire_sector(w, *s, true, p.z - static_cast<float>(s->floor) <= on_floor_distance);
            if (pressed) press_switch(w, *player, *s);
        }
    }
    physics_visit_moving_bodies(fire_heavy, &w);
}
