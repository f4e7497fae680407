#pragma once
// Skeletal models and small worlds built in code for the entity tests: one
// bone per model, key frames whose boxes tell them apart (frame k of
// animation a spans x from 100·a + k to 100·a + k + 1), and rooms that are
// plain boxes.
#include <memory>
#include <vector>

#include "game/entity.h"
#include "world/model.h"
#include "world/world.h"

struct dispatch_spec {
    int low, high, next_animation, next_frame;
};

struct animation_spec {
    uint32_t frames = 1;
    uint8_t frame_rate = 1;
    int32_t speed = 0;
    int32_t accel = 0;
    int next_animation = -1;  // none
    uint32_t next_frame = 0;
    std::vector<std::vector<dispatch_spec>> state_changes;
    std::vector<uint16_t> change_states;  // state id of change n; 0 past its end
};

inline vector3 frame_box_min(int a, int k) { return {100.0f * a + k, -1.0f, 0.0f}; }
inline vector3 frame_box_max(int a, int k) { return {100.0f * a + k + 1, 1.0f, 2.0f}; }

inline std::unique_ptr<animated_model> make_model(const std::vector<animation_spec>& specs) {
    auto m = std::make_unique<animated_model>();
    uint32_t total = 0;
    for (const animation_spec& s : specs) total += s.frames;
    m->mesh_count = 1;
    m->bones.resize(1);
    m->frame_count = static_cast<uint16_t>(total);
    m->frames.resize(total);
    m->poses.resize(total);
    m->animation_count = static_cast<uint16_t>(specs.size());
    m->animations.resize(specs.size());
    uint32_t at = 0;
    for (size_t a = 0; a < specs.size(); ++a) {
        const animation_spec& s = specs[a];
        model_animation& anim = m->animations[a];
        anim.index = static_cast<int32_t>(a);
        anim.frame_rate = s.frame_rate;
        anim.speed_high = s.speed;
        anim.accel_high = s.accel;
        anim.frame_count = s.frames;
        anim.frames = &m->frames[at];
        for (uint32_t k = 0; k < s.frames; ++k) {
            key_frame& f = m->frames[at + k];
            f.bone_count = 1;
            f.poses = &m->poses[at + k];
            matrix_identity(f.poses->local);
            matrix_identity(f.poses->full);
            f.box_min = frame_box_min(static_cast<int>(a), static_cast<int>(k));
            f.box_max = frame_box_max(static_cast<int>(a), static_cast<int>(k));
            f.center = (f.box_min + f.box_max) * 0.5f;
        }
        at += s.frames;
        anim.state_change_count = static_cast<uint32_t>(s.state_changes.size());
        for (const auto& change : s.state_changes) {
            state_change c;
            const size_t n = anim.state_changes.size();
            c.state_id = n < s.change_states.size() ? s.change_states[n] : 0;
            for (const dispatch_spec& d : change)
                c.dispatches.push_back({static_cast<uint16_t>(d.next_animation), static_cast<int16_t>(d.next_frame),
                                        static_cast<int16_t>(d.low), static_cast<int16_t>(d.high)});
            c.dispatch_count = static_cast<uint16_t>(c.dispatches.size());
            anim.state_changes.push_back(std::move(c));
        }
    }
    for (size_t a = 0; a < specs.size(); ++a) {
        if (specs[a].next_animation >= 0) {
            m->animations[a].next_animation = &m->animations[specs[a].next_animation];
            m->animations[a].next_frame = specs[a].next_frame;
        }
    }
    return m;
}

struct entity_deleter {
    void operator()(entity* e) const { entity_delete(e); }
};
using entity_ptr = std::unique_ptr<entity, entity_deleter>;

// An entity on the model with a box volume, in animation 0 at frame 0.
inline entity_ptr make_entity(animated_model* model) {
    entity_ptr e(entity_new());
    e->model = model;
    volume_make_box(*e->volume, nullptr, nullptr);
    entity_set_animation(*e, 0, 0);
    entity_update_volume(*e);
    return e;
}

// Rooms side by side along x, each 1000 wide: room i holds x in [1000 i, 1000 (i + 1)).
inline void make_rooms(world& w, int count) {
    w.rooms = std::vector<room>(count);
    w.room_count = static_cast<uint32_t>(count);
    for (int i = 0; i < count; ++i) {
        room& r = w.rooms[i];
        r.index = static_cast<uint32_t>(i);
        r.box_min = {1000.0f * i, -1000.0f, -1000.0f};
        r.box_max = {1000.0f * (i + 1), 1000.0f, 1000.0f};
        matrix_identity(r.transform);
    }
}

// How many refs of the room's object list lead to the entity.
inline int times_listed(const room& r, const entity& e) {
    int n = 0;
    for (const object_ref* ref = r.objects; ref; ref = ref->next)
        if (ref->object == &e) n++;
    return n;
}
