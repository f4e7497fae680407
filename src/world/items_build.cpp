/*
 * Turns the level's item records into world items, placed sprites and cameras. Each record first
 * gets an entry in w.level_items, and then a model lookup decides its path: with a model it
 * normally goes on to w.items, without one it may become a sprite in its room. The rooms, models
 * and sprites must already be in the world, since items keep pointers to them. Cameras are built
 * separately and share only the room lookup.
 */
#include "world/items_build.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "level/level.h"
#include "world/build_place.h"
#include "world/player_skin.h"
#include "world/render_mesh.h"
#include "world/scripts.h"
#include "world/world.h"

namespace {

constexpr uint32_t tr1_skipped_id = 83;

// world_find_sprite for many items: the sprites sorted by id, the first in
// table order ahead among equal ids, so the lowest index of an id answers.
class sprite_lookup {
public:
    // Indexes the sprites as they are now, and find returns pointers into w.sprites, so that list
    // must not change while the lookup or its results are in use.
    explicit sprite_lookup(const world& w) : w_(w) {
        by_id_.reserve(w.sprites.size());
        for (size_t i = 0; i < w.sprites.size(); ++i) by_id_.push_back({w.sprites[i].id, static_cast<uint32_t>(i)});
        std::sort(by_id_.begin(), by_id_.end());
    }
    const sprite* find(int32_t id) const {
        if (id < 0) return nullptr;
        // Index 0 is the smallest possible second half, so lower_bound lands on the first pair of
        // this id: among (5, 2) and (5, 7), a search for 5 finds sprite 2.
        const std::pair<uint32_t, uint32_t> key{static_cast<uint32_t>(id), 0};
        auto it = std::lower_bound(by_id_.begin(), by_id_.end(), key);
        if (it == by_id_.end() || it->first != key.first) return nullptr;
        return &w_.sprites[it->second];
    }

private:
    const world& w_;
    std::vector<std::pair<uint32_t, uint32_t>> by_id_;  // (id, sprite index)
};

// An item without a model shows as the sprite of its object id, if it has
// one and a room.
void place_sprite_item(const sprite_lookup& sprites, const world_item& item, level_item& kept) {
    const sprite* s = sprites.find(static_cast<int32_t>(item.object_id));
    room* r = item.room;
    if (!s || !r) return;
    room_sprite placed;
    placed.sprite = s;
    placed.position = item.position;
    placed.drawn = 0;
    // Taken before the push, so it is the index the new sprite is about to get.
    kept.room_sprite = static_cast<int32_t>(r->sprites.size());
    r->sprites.push_back(placed);
    // The count is stored apart from the vector and has to be brought up to date after each push.
    r->sprite_count = static_cast<uint32_t>(r->sprites.size());
}

animated_model* item_model(world& w, const tr_entity& item, int32_t game_version, const level_scripts& scripts) {
    // Widening through a signed type turns an id of -1 into 0xFFFFFFFF; place_sprite_item casts it
    // back, and find rejects it as negative.
    const uint32_t id = static_cast<uint32_t>(static_cast<int32_t>(item.object_id));
    // The item's own model wins; the override script is asked only when there is none.
    if (animated_model* m = world_find_model(w, id)) return m;
    if (!scripts.override_script) return nullptr;
    // A failed query answers 0, which must not hand every such item the
    // player's model: 0 means no stand-in.
    int32_t other = script_overrided_id(scripts, game_version, item.object_id);
    if (other == 0) return nullptr;
    return world_find_model(w, static_cast<uint32_t>(other));
}

// A negative or too large index gives null, which callers store as "no room" rather than dropping
// the record.
room* room_of_index(world& w, int16_t index) {
    return index >= 0 && static_cast<uint32_t>(index) < w.room_count && static_cast<size_t>(index) < w.rooms.size()
               ? &w.rooms[index]
               : nullptr;
}

}  // namespace

void items_build(world& w, const tr_level& level, const level_scripts& scripts) {
    const int32_t version = level.game_version;
    const uint32_t count = level.entities.count();
    const sprite_lookup sprites(w);
    bool player_skinned = false;
    // Sized once for the whole level, so entry i matches level entity i even for items dropped
    // later, and the reference taken in the loop stays valid.
    w.level_items.assign(count, level_item{});
    for (uint32_t i = 0; i < count; ++i) {
        build_place_at("item", i);
        const tr_entity& source = level.entities[i];
        world_item item;
        item.index = i;
        item.object_id = static_cast<uint32_t>(static_cast<int32_t>(source.object_id));
        item.position = world_position_from_level(source.position);
        item.angle = source.angle;
        item.room = room_of_index(w, source.room);
        level_item& kept = w.level_items[i];
        kept.object_id = item.object_id;
        kept.room = item.room;
        kept.position = item.position;
        kept.angle = item.angle;
        level_item_set_flags(kept, source.flags);
        item.model = item_model(w, source, version, scripts);
        // Without a model the item never reaches w.items; its level_items entry remains, and
        // room_sprite is set there only if a sprite was placed.
        if (!item.model) {
            place_sprite_item(sprites, item, kept);
            continue;
        }
        if (item.object_id == player_object_id) {
            // A second player item replaces the first; the model is skinned once.
            if (!player_skinned) player_skin_apply(w, *item.model, version);
            player_skinned = true;
        } else if (item.object_id == tr1_skipped_id && version < 3) {
            // Skips only the world item; the level_items entry filled above stays.
            continue;
        } else if (scripts.collide_script) {
            // Asked only for items other than the player and only with a collide script loaded;
            // otherwise collide keeps its default.
            item.collide = static_cast<int16_t>(script_entity_collide_flag(scripts, version, source.object_id));
        }
        w.items.push_back(item);
    }
}

// A camera with a bad room index is still added, with a null room, so positions in w.cameras keep
// matching the level's own camera indices.
void cameras_build(world& w, const tr_level& level) {
    w.cameras.clear();
    for (const tr_camera& c : level.cameras)
        w.cameras.push_back({world_position_from_level(c.position), room_of_index(w, c.room), c.flags});
}
