#pragma once
// The world of the save targets and their seeds: three rooms made in code
// and a player on a one-bone model, as the game tests build them.
#include <cstdint>
#include <memory>
#include <vector>

#include "game/entity.h"
#include "game/traps.h"
#include "math/matrix.h"
#include "world/model.h"
#include "world/world.h"

// The level the save seeds name; a save naming it is read without a loader.
inline const char* const fuzz_save_level = "data/fuzz.PHD";

// One bone; animation a has frames[a] key frames whose boxes differ.
inline std::unique_ptr<animated_model> fuzz_make_model(const std::vector<uint32_t>& frames) {
    auto m = std::make_unique<animated_model>();
    uint32_t total = 0;
    for (uint32_t n : frames) total += n;
    m->mesh_count = 1;
    m->bones.resize(1);
    m->frame_count = static_cast<uint16_t>(total);
    m->frames.resize(total);
    m->poses.resize(total);
    m->animation_count = static_cast<uint16_t>(frames.size());
    m->animations.resize(frames.size());
    uint32_t at = 0;
    for (size_t a = 0; a < frames.size(); ++a) {
        model_animation& anim = m->animations[a];
        anim.index = static_cast<int32_t>(a);
        anim.frame_rate = 1;
        anim.frame_count = frames[a];
        anim.frames = &m->frames[at];
        for (uint32_t k = 0; k < frames[a]; ++k) {
            key_frame& f = m->frames[at + k];
            f.bone_count = 1;
            f.poses = &m->poses[at + k];
            matrix_identity(f.poses->local);
            matrix_identity(f.poses->full);
            f.box_min = {100.0f * a + k, -1.0f, 0.0f};
            f.box_max = {100.0f * a + k + 1, 1.0f, 2.0f};
            f.center = (f.box_min + f.box_max) * 0.5f;
        }
        at += frames[a];
    }
    return m;
}

// Three rooms side by side along x, each 1000 wide, the player in room 1;
// three level items, the first with an entity of the same model in room 0
// and a creature's record, the second a dart emitter of room 1 with its
// darts waiting, the last a sprite item of room 2; two cameras.
inline entity* fuzz_make_world(world& w, animated_model* model) {
    world_init(w);
    w.rooms = std::vector<room>(3);
    w.room_count = 3;
    for (uint32_t i = 0; i < 3; ++i) {
        room& r = w.rooms[i];
        r.index = i;
        r.box_min = {1000.0f * i, -1000.0f, -1000.0f};
        r.box_max = {1000.0f * (i + 1), 1000.0f, 1000.0f};
        matrix_identity(r.transform);
    }
    entity* e = entity_new();
    e->model = model;
    volume_make_box(*e->volume, nullptr, nullptr);
    entity_set_animation(*e, 0, 0);
    entity_update_volume(*e);
    e->ref->room = &w.rooms[1];
    room_add_entity(w.rooms[1], *e);
    w.player = e;

    entity* thing = entity_new();
    thing->model = model;
    volume_make_box(*thing->volume, nullptr, nullptr);
    entity_set_animation(*thing, 0, 0);
    thing->ref->room = &w.rooms[0];
    room_add_entity(w.rooms[0], *thing);
    world_add_entity(w, *thing);
    w.level_items.resize(3);
    w.level_items[0].entity = thing;
    w.level_items[0].room = &w.rooms[0];
    // The thing is a creature too, whose line a save carries.
    w.level_items[0].creature = 0;
    w.creatures.resize(1);
    w.level_items[1].room = &w.rooms[1];
    w.level_items[1].darts = 0;
    for (int k = 0; k < darts_per_emitter; ++k) {
        entity* d = entity_new();
        d->model = model;
        d->hidden = 1;
        volume_make_box(*d->volume, nullptr, nullptr);
        entity_set_animation(*d, 0, 0);
        world_add_entity(w, *d);
        w.darts.push_back({d, 0.0f});
    }
    w.rooms[2].sprites.resize(1);
    w.level_items[2].room = &w.rooms[2];
    w.level_items[2].room_sprite = 0;
    w.cameras.resize(2);
    w.loaded = true;
    return e;
}

inline void fuzz_release_world(world& w) {
    entity_delete(w.player);
    for (entity* e = w.entities; e;) {
        entity* next = e->next;
        entity_delete(e);
        e = next;
    }
    w.entities = nullptr;
    world_release(w);
    world_init(w);
}
