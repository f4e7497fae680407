/*
 * Turns the world's items into live entities at level load and frees them again at its end. Each
 * item gets a new entity with its placement, model and first animation, and a unique_ptr holds it
 * until it passes either to w.player or to the world's linked list. The resets and start calls for
 * the other game parts run once every item has its entity. Release walks the list, then clears the
 * pointers that level items and darts held into it, and deletes the player separately because it
 * is not in the list.
 */
#include "game/entities_build.h"

#include <memory>
#include <utility>

#include "game/camera_cut.h"
#include "game/entity.h"
#include "game/hud_notice.h"
#include "game/inventory_screen.h"
#include "game/level_end.h"
#include "game/items.h"
#include "game/weapons.h"
#include "physics/physics.h"
#include "world/world.h"

namespace {

struct entity_deleter {
    void operator()(entity* e) const { entity_delete(e); }
};
using entity_ptr = std::unique_ptr<entity, entity_deleter>;

void make_player(world& w, entity_ptr e) {
    e->movetype = movetype_freefall;
    e->collide = 4;
    volume_make_box(*e->volume, nullptr, nullptr);
    e->body = player_body_new(e->transform, e->ref);
    // A second player item replaces the first.
    entity_delete(w.player);
    w.player = e.release();
    entity_set_animation(*w.player, player_start_animation, 0);
    // The volume starts from the first key frame rather than unset corners.
    entity_update_volume(*w.player);
}

void place_item(world& w, entity_ptr e, const world_item& item) {
    e->collide = item.collide;
    // Reads the current key frame's poses, so the model and animation must already be set.
    if (e->collide != 0) entity_build_bone_bodies(*e);
    volume_make_box(*e->volume, nullptr, nullptr);
    entity_update_volume(*e);
    // The ref already names this room, so entity_set_room would see no change and never link it.
    if (e->ref->room) room_add_entity(*e->ref->room, *e);
    if (item.index < w.level_items.size()) w.level_items[item.index].entity = e.get();
    world_add_entity(w, *e.release());
}

}  // namespace

void entities_build(world& w) {
    for (const world_item& item : w.items) {
        entity_ptr e(entity_new());
        e->id = item.index;
        e->transform.m[12] = item.position.x;
        e->transform.m[13] = item.position.y;
        e->transform.m[14] = item.position.z;
        e->ref->room = item.room;
        e->rot = {item.angle, 0.0f, 0.0f};
        // Rebuilds the rotation from rot and keeps the translation, so both are written before it.
        entity_update_transform(*e);
        e->model = item.model;
        entity_set_animation(*e, 0, 0);
        if (item.object_id == player_object_id)
            make_player(w, std::move(e));
        else
            place_item(w, std::move(e), item);
    }
    camera_cut_reset();
    hud_notice_clear();
    inventory_screen_reset();
    level_end_start(w);
    items_start(w);
    weapons_start(w);
}

void entities_release(world& w) {
    for (entity* e = w.entities; e;) {
        // Read first, since the delete frees the record holding the link.
        entity* next = e->next;
        entity_delete(e);
        e = next;
    }
    w.entities = nullptr;
    w.entity_count = 0;
    for (level_item& item : w.level_items) {
        item.entity = nullptr;
        item.darts = -1;
    }
    w.darts.clear();  // their entities were in the list
    entity_delete(w.player);
    w.player = nullptr;
}
