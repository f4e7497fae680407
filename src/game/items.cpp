/*
 * Finds what kind each level item is and drives it through that kind's start, use and update
 * functions. items_start stores the kind as a byte in the item, and items_update looks the
 * controller up from that byte, so items_start has to run first for a level. The other functions
 * serve the controllers: the test whether the player reaches an item, the firing of triggers that
 * name it, and its removal from the level.
 */
#include "game/items.h"

#include <cmath>

#include "game/control.h"
#include "game/creature.h"
#include "game/death.h"
#include "game/entity.h"
#include "game/item_two_state.h"
#include "game/triggers.h"
#include "game/weapons.h"
#include "physics/physics.h"
#include "world/model.h"
#include "world/world.h"

namespace {

// Reads the stored kind, so it is of use only once items_start has set it. The index is not
// checked; callers stay below level_items.size().
const item_controller* controller_at(const world& w, uint32_t index) {
    return item_controller_of(static_cast<item_kind>(w.level_items[index].kind));
}

}  // namespace

const item_controller* item_controller_of(item_kind kind) {
    switch (kind) {
    case item_kind::door: return &item_door;
    case item_kind::trapdoor: return &item_trapdoor;
    case item_kind::switch_lever: return &item_switch;
    case item_kind::camera_target: return &item_camera_target;
    case item_kind::bridge: return &item_bridge;
    case item_kind::collapsing_floor: return &item_collapsing_floor;
    case item_kind::pickup: return &item_pickup;
    case item_kind::puzzle_hole:
    case item_kind::key_hole: return &item_hole;
    case item_kind::block: return &item_block;
    case item_kind::wolf: return &item_wolf;
    case item_kind::bear: return &item_bear;
    case item_kind::bat: return &item_bat;
    case item_kind::dart_emitter: return &item_dart_emitter;
    case item_kind::swinging_blade: return &item_swinging_blade;
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a kind added without one.
    case item_kind::none:
    case item_kind::count: break;
    }
    return nullptr;
}

vector3 item_look_point(const level_item& item) {
    const entity* e = item.entity;
    const key_frame* f = e ? entity_key_frame(*e) : nullptr;
    if (!f) return item.position;
    vector3 centre;
    transform_point(centre, e->transform, f->center);
    return centre;
}

// Reach is measured from the item's position, facing from its look point, both on x and y only:
// height plays no part.
bool player_reaches(const entity& player, const level_item& item) {
    constexpr float facing_cos = 0.5f;  // 60 degrees
    constexpr float reach = item_reach;
    const vector3 look = item_look_point(item);
    const vector3 p = entity_position(player);
    const float dx = item.position.x - p.x, dy = item.position.y - p.y;
    if (dx * dx + dy * dy > reach * reach) return false;
    const float vx = look.x - p.x, vy = look.y - p.y;
    const float length = std::sqrt(vx * vx + vy * vy);
    // Nearer than 160 units the direction says little, and this return also keeps a zero length
    // out of the division below.
    if (length < 0.25f * reach) return true;
    // The cosine of the angle between the player's heading and the look point. A point 200 ahead
    // and 400 aside gives 200 / 447 = 0.45 and fails; 300 ahead and 300 aside gives 0.71 and
    // passes.
    const float ahead = (vx * player.transform.m[4] + vy * player.transform.m[5]) / length;
    return ahead >= facing_cos;
}

void items_fire_naming(world& w, uint32_t index, const entity& player, uint8_t type) {
    const level_item& item = w.level_items[index];
    const sector* under_player = trigger_floor_sector(w, player.ref ? player.ref->room : nullptr, entity_position(player));
    const sector* under_item = trigger_floor_sector(w, item.room, item.position);
    // When both stand on the same sector the second entry becomes null, so its trigger fires once,
    // not twice.
    for (const sector* s : {under_player, under_item == under_player ? nullptr : under_item})
        if (s) trigger_fire_for_item(w, *s, type, index, trigger_mask_op::set);
}

bool items_use_at_hole(world& w, uint32_t object_id) {
    for (uint32_t i = 0; i < w.level_items.size(); ++i) {
        const item_kind kind = static_cast<item_kind>(w.level_items[i].kind);
        // The hole's own use has the last word: if it refuses, the search goes on to the next hole
        // that takes the same object.
        if ((kind == item_kind::key_hole || kind == item_kind::puzzle_hole) &&
            hole_fitting_pickup(w.game_version, w.level_items[i].object_id) == object_id && item_hole.use(w, i))
            return true;
    }
    return false;
}

void item_remove_from_level(world&, level_item& item) {
    item.taken = 1;
    if (entity* e = item.entity) {
        e->hidden = 1;
        // A reference to the pointer, so that the null lands in the entity's own list and no
        // deleted body stays reachable from it.
        for (physics_body*& b : e->bone_bodies) {
            physics_body_delete(b);
            b = nullptr;
        }
    }
    // The sprite is hidden in place, not erased, which keeps the room_sprite indices of other
    // items valid.
    if (item.room && item.room_sprite >= 0 && static_cast<size_t>(item.room_sprite) < item.room->sprites.size())
        item.room->sprites[item.room_sprite].hidden = 1;
}

item_kind item_kind_find(const world& w, uint32_t index) {
    if (index >= w.level_items.size()) return item_kind::none;
    const level_item& item = w.level_items[index];
    const item_kind kind = item_kind_of_id(w.game_version, item.object_id);
    // The first generation's table is whole; the later ones name only what
    // a level here shows.
    if (kind != item_kind::none || item_table_is_whole(w.game_version)) return kind;
    return two_state_kind_by_model(item);
}

void items_start(world& w) {
    // A key already held down when the level starts counts as a new press in the first update.
    control_state.action_seen = 0;
    for (uint32_t i = 0; i < w.level_items.size(); ++i) {
        level_item& item = w.level_items[i];
        item.kind = static_cast<uint8_t>(item_kind_find(w, i));
        // Activation comes before start because a start may read it: two_state_start picks the
        // goal state from item.active and snaps to its pose. Items are done one by one, so a start
        // can't rely on the kind of a later item.
        if (triggers_enabled()) item_set_active(w, i, item.active != 0);
        const item_controller* c = controller_at(w, i);
        if (c && c->start) c->start(w, i);
    }
}

void items_update(world& w, float dt) {
    // An item is worked once per press of the key, however long it is held.
    // A dead player works nothing, and a weapon out fires instead.
    bool pressed = control_state.key_ctrl && !control_state.action_seen && !(w.player && player_is_dead(*w.player)) &&
                   !weapons_hold_ctrl();
    // Recorded even when the press was refused, so a key held while a weapon is out does not work
    // an item once the weapon is away.
    control_state.action_seen = control_state.key_ctrl;
    for (uint32_t i = 0; pressed && i < w.level_items.size(); ++i) {
        const item_controller* c = controller_at(w, i);
        if (c && c->use && c->use(w, i)) pressed = false;
    }
    creatures_frame(w);
    // Taken items are not skipped here; a controller with an update has to look at the item's
    // fields itself.
    for (uint32_t i = 0; i < w.level_items.size(); ++i) {
        const item_controller* c = controller_at(w, i);
        if (c && c->update) c->update(w, i, dt);
    }
}
