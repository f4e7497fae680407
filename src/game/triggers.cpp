/*
 * Turns the places of the player and of moving bodies into changes of items, rooms, view and
 * music. A frame first runs down the item timers, then finds the floor sector under the player and
 * under each moving free body and fires the triggers that suit them. Firing goes through
 * trigger_fire, which hands each action to the function that carries it out. Masks, timers and
 * once flags are kept in the world, so a trigger fires again each frame it is stood on and the
 * masks still settle.
 */
#include "game/triggers.h"

#include "console/console.h"
#include "console/cvar.h"
#include "game/camera_cut.h"
#include "game/entity.h"
#include "game/item_kinds.h"
#include "game/level_end.h"
#include "physics/physics.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "world/flipmap.h"
#include "world/floor_data.h"
#include "world/world.h"

namespace {

cvar_cached triggers_cvar{"triggers"};

// A pad fires for a player this close above its floor.
constexpr float on_floor_distance = 256.0f;
// Wall portals and rooms below followed at most, against loops in bad files.
constexpr int floor_search_limit = 16;

level_item* item_at(world& w, uint32_t index) {
    return index < w.level_items.size() ? &w.level_items[index] : nullptr;
}

// Reached for an action that no branch of trigger_fire took, which includes known ones whose cvar
// or sound is off.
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
        // A used-up flip ignores masks from here on, but flip on and flip off can still turn it,
        // as they never come this way.
        if (w.flip_once[n]) return;
        uint8_t& mask = w.flip_masks[n];
        if (op == trigger_mask_op::toggle) mask ^= t.mask;
        else if (op == trigger_mask_op::clear) mask &= static_cast<uint8_t>(~t.mask);
        else mask |= t.mask;
        mask &= item_mask_full;
        want = mask == item_mask_full;
        if (want && t.once) w.flip_once[n] = 1;
    }
    // The trigger may fire every frame, so the rooms are swapped only when the wanted state
    // differs from the present one; otherwise they would flip back and forth.
    if (want != world_is_flipped(w, n)) trigger_flip(w, n);
}

// Uses only set and clear because it runs each frame: repeating those leaves a mask as it is,
// while a toggle would turn it over every time.
void fire_sector(world& w, const sector& s, bool player, bool on_floor) {
    for (uint32_t i = 0; i < s.trigger_count; ++i) {
        const uint32_t k = s.first_trigger + i;
        // A sector's triggers lie in one run of the array, so once one index is past the end the
        // rest are too.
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
            break;  // switches fire from their items (game/items.h); keys, pickups, combat and dummies never
        }
    }
}

void fire_heavy(const matrix4& transform, const object_ref* ref, void* user) {
    if (!ref || ref->kind != object_free_body || !ref->room) return;
    world& w = *static_cast<world*>(user);
    const vector3 p = {transform.m[12], transform.m[13], transform.m[14]};
    // Starts from the room stored with the body, so that room must be current for the right cell
    // to be found.
    if (const sector* s = trigger_floor_sector(w, ref->room, p)) fire_sector(w, *s, false, true);
}

void run_timers(world& w, float dt) {
    for (uint32_t i = 0; i < w.level_items.size(); ++i) {
        level_item& item = w.level_items[i];
        // Zero means no countdown, so an item without a timer is never switched off here.
        if (item.timer <= 0.0f) continue;
        item.timer -= dt;
        if (item.timer > 0.0f) continue;
        item.timer = 0.0f;
        item.mask = 0;
        // With the mask emptied the item goes back to its resting state, which for a reversed item
        // is active.
        item_set_active(w, i, item.reversed != 0);
    }
}

}  // namespace

bool triggers_enabled() { return triggers_cvar.value() != 0.0f; }

void item_set_active(world& w, uint32_t index, bool active) {
    level_item* item = item_at(w, index);
    if (!item) return;
    item->active = active ? 1 : 0;
    // Deactivating does not set this again, so an item once shown stays shown.
    if (active) item->invisible = 0;
    if (item->entity) item->entity->hidden = item->invisible;
}

void item_trigger(world& w, uint32_t index, uint8_t mask, uint8_t timer, uint8_t once, trigger_mask_op op) {
    level_item* item = item_at(w, index);
    if (!item || item->once) return;
    if (!item_kind_takes_triggers(item_kind_of_id(w.game_version, item->object_id))) return;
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
    // Each firing sets the full time again, so with a timer of 5 the item stays active while the
    // player stands on the trigger and for about 5 seconds after. Zero cancels a countdown already
    // running.
    item->timer = (full && !once && op != trigger_mask_op::clear) ? static_cast<float>(timer) : 0.0f;
    // A full mask gives active for a normal item and inactive for a reversed one; a partial mask
    // gives the opposite.
    item_set_active(w, index, full != (item->reversed != 0));
}

void trigger_fire(world& w, world_trigger& t, trigger_mask_op op) {
    // Read once before the loop, so the first firing logs each of its unhandled actions and not
    // just the first.
    bool log = !t.logged;
    for (uint32_t i = 0; i < t.action_count; ++i) {
        const uint32_t k = t.first_action + i;
        if (k >= w.trigger_actions.size()) break;
        const floor_action& a = w.trigger_actions[k];
        if (a.action == action_item)
            item_trigger(w, a.parameter, t.mask, t.timer, t.once, op);
        else if (a.action == action_flipmap || a.action == action_flip_on || a.action == action_flip_off)
            fire_flip(w, t, a, op);
        else if ((a.action == action_camera || a.action == action_look_at) && camera_cuts_enabled())
            camera_cut_fire(w, t, a);
        else if (a.action == action_end_level && level_end_enabled())
            level_end_reached(w);
        else if (a.action == action_secret && level_end_enabled())
            level_end_secret(a.parameter);
        else if (a.action == action_music && sound_enabled())
            music_play(a.parameter);
        else if (log)
            log_action(a);
    }
    // Each trigger logs what it does not act on the first time it fires.
    t.logged = 1;
}

bool trigger_flip(world& w, int n) {
    const bool changed = n < 0 ? world_flip_all(w) : world_flip(w, n);
    // Collision must follow the swapped rooms, or bodies would still meet the old ones.
    if (changed) physics_sync_rooms();
    return changed;
}

sector* trigger_floor_sector(world& w, room* r, const vector3& p) {
    if (!r) return nullptr;
    sector* s = room_find_sector(*r, p);
    for (int i = 0; s && i < floor_search_limit; ++i) {
        // A portal that leads to the sector's own room is passed over, as following it would get
        // nowhere.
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

bool trigger_fire_for_item(world& w, const sector& s, uint8_t type, uint32_t index, trigger_mask_op op) {
    bool fired = false;
    for (uint32_t i = 0; i < s.trigger_count && s.first_trigger + i < w.triggers.size(); ++i) {
        world_trigger& t = w.triggers[s.first_trigger + i];
        // Only the first action is compared, but a match fires the whole trigger with its other
        // actions.
        if (t.type != type || t.action_count == 0 || t.first_action >= w.trigger_actions.size()) continue;
        const floor_action& first = w.trigger_actions[t.first_action];
        if (first.action != action_item || first.parameter != index) continue;
        trigger_fire(w, t, op);
        fired = true;
    }
    return fired;
}

void triggers_fire_heavy(world& w, const sector& s) {
    if (triggers_enabled()) fire_sector(w, s, false, true);
}

void triggers_update(world& w, float dt) {
    if (!triggers_enabled()) return;
    // Has to come before the firing: an item that runs out this frame while its trigger is still
    // held is then activated again at once.
    run_timers(w, dt);
    const entity* player = w.player;
    if (player && player->ref && player->ref->room) {
        const vector3 p = entity_position(*player);
        // Height is measured from the floor of the sector found, which may be in a lower room:
        // feet 200 above it work a pad, feet 300 above do not.
        if (const sector* s = trigger_floor_sector(w, player->ref->room, p))
            fire_sector(w, *s, true, p.z - static_cast<float>(s->floor) <= on_floor_distance);
    }
    physics_visit_moving_bodies(fire_heavy, &w);
}
