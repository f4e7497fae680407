/*
 * Holds the life of an entity: creation, animation playback, volume, room membership and physics
 * bodies. Playback runs on time: entity_advance adds the elapsed seconds, derives a key frame from
 * them, and then holds, switches or steps the animation. The key frame lookups return null for
 * anything outside the model, and the volume and bone code rely on that to do nothing. An entity's
 * ref is the link used in its room's object list, while its own next field links the world's list,
 * so it can be in one of each. Transform, volume and bodies are separate copies of the placement,
 * and moving one does not move the others by itself.
 */
#include "game/entity.h"

#include <algorithm>
#include <cstdint>

#include "game/entity_commands.h"
#include "game/game_sound.h"
#include "physics/physics.h"
#include "world/model.h"
#include "world/render_mesh.h"
#include "world/world.h"

namespace {

// Key frames of rate r last r/30 s; a rate of 0 plays like 8.
float frame_period_of(const model_animation& a) {
    return a.frame_rate == 0 ? 0.26666668f : 2.0f * a.frame_rate / 60.0f;
}

// anim_time / frame_period truncated toward zero, kept inside the int range
// (a time that is no number counts as negative).
int32_t frame_index_at(float anim_time, float frame_period) {
    float q = anim_time / frame_period;
    // A quotient between -1 and 0 still truncates to frame 0. Writing the test negated also sends
    // NaN here, such as the 0 / 0 of a period not yet set.
    if (!(q > -1.0f)) return -1;
    // This is the largest float below 2^31; casting a float past the int range would be undefined.
    if (q >= 2147483520.0f) return INT32_MAX;
    return static_cast<int32_t>(q);
}

bool dispatch_matches(const anim_range& d, int old) {
    // A range with high below low wraps around the end of the animation: low 20 and high 5 accepts
    // frames 20 and up as well as 5 and below.
    if (d.high >= d.low) return d.low <= old && old <= d.high;
    return old >= d.low || old <= d.high;
}

// anim_mode 3: the animation just entered starts at its last key frame.
void start_at_last_frame(entity& e) {
    // Call it after entity_set_animation, since it needs the new animation's frame count and
    // period. Mode 3 works for one switch, then returns to normal.
    if (e.anim_mode != 3) return;
    const model_animation* a = entity_animation(e);
    if (!a) return;
    e.frame = static_cast<int16_t>(a->frame_count - 1);
    e.anim_time = e.frame * e.frame_period;
    e.anim_mode = 0;
}

void hold_last_frame(entity& e, uint32_t count) {
    // Pulls the time back to the start of the last key frame, so it does not pile up while the
    // frame is held. With 12 frames of 0.1 s it stays at 1.1 s. The count must not be zero.
    e.frame = static_cast<int16_t>(count - 1);
    e.anim_time = e.frame_period * (count - 1);
}

}  // namespace

entity* entity_new() {
    entity* e = new entity{};
    matrix_identity(e->transform);
    e->ref = new object_ref{};
    e->ref->kind = object_entity;
    e->ref->object = e;
    e->volume = volume_new();
    // The volume points into this record and the ref points back at it, so copying or moving the
    // entity would leave both aimed at the old one.
    e->volume->matrix = &e->transform;
    return e;
}

void entity_release(entity& e) {
    sound_end_loops(&e);  // a sound that loops for it stops with it
    volume_delete(e.volume);
    e.volume = nullptr;
    for (physics_body*& b : e.bone_bodies) {
        physics_body_delete(b);
        b = nullptr;
    }
    std::vector<physics_body*>().swap(e.bone_bodies);
    physics_body_delete(e.body);
    e.body = nullptr;
    // The bone bodies and the player's body were created with this ref, so it is freed after them.
    delete e.ref;
    e.ref = nullptr;
}

void entity_delete(entity* e) {
    if (!e) return;
    entity_release(*e);
    delete e;
}

const model_animation* entity_animation(const entity& e) {
    if (!e.model || e.anim < 0 || static_cast<size_t>(e.anim) >= e.model->animations.size()) return nullptr;
    return &e.model->animations[e.anim];
}

const key_frame* entity_key_frame(const entity& e) {
    const model_animation* a = entity_animation(e);
    // entity_set_animation stores whatever frame it is given, so the range is checked here at each
    // read. The sign test comes before the unsigned cast, which would turn -1 into a huge index.
    if (!a || !a->frames || e.frame < 0 || static_cast<uint32_t>(e.frame) >= a->frame_count) return nullptr;
    return &a->frames[e.frame];
}

vector3 entity_position(const entity& e) {
    return {e.transform.m[12], e.transform.m[13], e.transform.m[14]};
}

void entity_set_animation(entity& e, int a, int f) {
    if (!e.model || e.model->animations.empty()) return;
    // Only the animation falls back to 0; the requested frame is kept as it is.
    if (a < 0 || static_cast<size_t>(a) >= e.model->animations.size()) a = 0;
    const model_animation& anim = e.model->animations[a];
    e.frame_period = frame_period_of(anim);
    e.anim = static_cast<int16_t>(a);
    // Drops the acceleration gathered in the previous animation. A kill is not undone here: only
    // ended is cleared.
    e.speed = static_cast<float>(anim.speed_high);
    e.frame = static_cast<int16_t>(f);
    // The time must match the frame, or the next advance would jump. At rate 4 a frame lasts
    // 0.1333 s, so frame 3 starts at 0.4 s.
    e.anim_time = f * e.frame_period;
    e.ended = 0;
}

bool entity_take_change(entity& e, int n) {
    const model_animation* a = entity_animation(e);
    if (!a || n < 0 || static_cast<size_t>(n) >= a->state_changes.size()) return false;
    const state_change& change = a->state_changes[n];
    if (change.dispatches.empty()) return false;
    // No frame range is tested, and unlike a switch in entity_advance, no sounds are started and a
    // pending anim_mode 3 stays pending.
    const anim_range& d = change.dispatches.front();
    entity_set_animation(e, d.next_animation, d.next_frame);
    return true;
}

int entity_advance(entity& e, int n, float dt) {
    const model_animation* a = entity_animation(e);
    if (!a || a->frame_count == 0 || e.still) return 0;
    const uint32_t count = a->frame_count;
    const int old = e.frame;

    e.anim_time += dt;
    // With a period of 0.1 s, a time of 0.25 s plus a dt of 0.1 s gives 0.35 s and key frame 3. A
    // long dt can skip several frames.
    int32_t k = frame_index_at(e.anim_time, e.frame_period);
    if (k < 0) {
        e.anim_time = 0.0f;
        k = 0;
    }
    // Added once per call in which the frame changes, however many frames were skipped.
    if (k != old) e.speed += static_cast<float>(a->accel_high);

    // Tested before the state changes, so a held or killed entity follows none of them.
    if (e.anim_mode == 2 || e.killed) {
        hold_last_frame(e, count);
        return 0;
    }

    if (n >= 0 && static_cast<size_t>(n) < a->state_changes.size()) {
        for (const anim_range& d : a->state_changes[n].dispatches) {
            // Matched against the frame shown before this step, not the new one: a range of 10 to
            // 12 still takes the change when the step goes from 12 to 13. The first match wins.
            if (!dispatch_matches(d, old)) continue;
            entity_set_animation(e, d.next_animation, d.next_frame);
            start_at_last_frame(e);
            entity_animation_sounds(e);
            return 2;
        }
    }

    // Covers the frames passed over too, but none beyond the last: from 3 to 6 in a 6-frame
    // animation it hands over 4 to 5.
    if (k > old) entity_frame_sounds(e, static_cast<uint32_t>(old + 1), std::min<uint32_t>(k, count - 1));
    if (static_cast<uint32_t>(k) < count) {
        e.frame = static_cast<int16_t>(k);
        entity_update_volume(e);
        return k != old ? 1 : 0;
    }

    // A finished animation without a successor comes back here as its time runs out again; ended
    // keeps its commands from running twice.
    if (!e.ended) entity_end_commands(e, *a);
    // The commands just run may have set killed, which must stop the switch to the next animation.
    if (a->next_animation && !e.killed) {
        entity_set_animation(e, a->next_animation->index, static_cast<int>(a->next_frame));
        start_at_last_frame(e);
        entity_animation_sounds(e);
        entity_update_volume(e);
        return 2;
    }
    e.ended = 1;
    hold_last_frame(e, count);
    entity_update_volume(e);
    return 0;
}

int entity_find_change(const entity& e, uint32_t state) {
    const model_animation* a = entity_animation(e);
    if (!a) return -1;
    for (size_t i = 0; i < a->state_changes.size(); ++i)
        if (a->state_changes[i].state_id == state) return static_cast<int>(i);
    return -1;
}

int entity_goal_change(const entity& e) {
    const model_animation* a = entity_animation(e);
    if (!a || e.goal_state < 0 || a->state_id == static_cast<uint32_t>(e.goal_state)) return -1;
    return entity_find_change(e, static_cast<uint32_t>(e.goal_state));
}

void entity_update_transform(entity& e) {
    // matrix_identity wipes the translation along with the old rotation, so the position is saved
    // first.
    const float t[3] = {e.transform.m[12], e.transform.m[13], e.transform.m[14]};
    matrix_identity(e.transform);
    matrix_set_angles(e.transform, e.rot);
    e.transform.m[12] = t[0];
    e.transform.m[13] = t[1];
    e.transform.m[14] = t[2];
}

void entity_update_volume(entity& e) {
    const key_frame* f = entity_key_frame(e);
    // Without a valid key frame the volume keeps its last shape.
    if (!f || !e.volume) return;
    bounding_volume& v = *e.volume;
    switch (v.kind) {
    case volume_box:
        volume_set_box(v, f->box_min, f->box_max);
        volume_transform(v);
        break;
    case volume_sphere:
        transform_point(v.world_centre, e.transform, v.centre);
        break;
    case volume_cylinder:
        // The lower value is raised by the radius: a box bottom at 0 with radius 100 passes 100.
        volume_set_cylinder_height(v, f->box_min.z + v.radius, f->box_max.z);
        break;
    case volume_fixed_polygons:
        volume_transform(v);
        break;
    default:
        break;
    }
}

// Room tracking for the items with a nonzero collide flag; the player and
// the other items keep the room they were placed in.
void entity_update_bones(world& w, entity& e) {
    const key_frame* f = entity_key_frame(e);
    if (!f || !e.ref || e.collide == 0 || &e == w.player) return;
    if (!e.body && !e.fixed_room) {
        vector3 p;
        transform_point(p, e.transform, f->center);
        entity_set_room(e, world_find_room_near(w, p, e.ref->room));
    }
    if (!f->poses) return;
    // The bodies are counted by the model and the poses by the key frame, so the smaller count
    // bounds both arrays.
    const size_t bones = std::min<size_t>(e.bone_bodies.size(), f->bone_count);
    for (size_t k = 0; k < bones; ++k) {
        physics_body* body = e.bone_bodies[k];
        if (!body) continue;
        matrix4 placed;
        matrix_multiply(placed, e.transform, f->poses[k].full);
        physics_body_set_transform(body, placed);
        physics_body_make_kinematic(body);
    }
}

void entity_build_bone_bodies(entity& e) {
    const key_frame* f = entity_key_frame(e);
    // Existing bodies are left alone, so a second call cannot replace and leak them.
    if (!physics_ready() || !e.model || !f || !f->poses || !e.bone_bodies.empty()) return;
    const size_t bones = std::min<size_t>(e.model->bones.size(), f->bone_count);
    // Sized for every bone and filled with null, so that index k means bone k even where no body
    // is made.
    e.bone_bodies.assign(e.model->bones.size(), nullptr);
    for (size_t k = 0; k < bones; ++k) {
        const render_mesh* mesh = e.model->bones[k].mesh;
        physics_shape* shape = mesh ? mesh_collision_shape(*mesh) : nullptr;
        if (!shape) continue;
        matrix4 placed;
        matrix_multiply(placed, e.transform, f->poses[k].full);
        e.bone_bodies[k] = static_body_new(placed, shape, e.ref);
    }
}

void entity_place_body(world& w, entity& e) {
    if (!e.model || !e.body) return;
    // The capsule's centre, where the game update looks for it: the next
    // frame puts the entity back on the position it was given.
    vector3 p;
    transform_point(p, e.transform, {0.0f, 0.0f, player_capsule_half_height});
    // Written straight to the ref, because make_player never links the player into a room's object
    // list.
    if (e.ref) e.ref->room = world_find_room_near(w, p, e.ref->room);
    physics_body_set_origin(e.body, p);
    // Placed on purpose: where it was inside before does not hold it.
    physics_body_forget_inside(e.body);
}

// Moves the transform only; a caller with a body or volume to keep in step must update those
// itself.
void entity_set_position(entity& e, const vector3& p) {
    e.transform.m[12] = p.x;
    e.transform.m[13] = p.y;
    e.transform.m[14] = p.z;
}

void entity_set_room(entity& e, room* r) {
    if (!e.ref || r == e.ref->room) return;
    // Both lists link through the same ref, so the entity must leave the old one before the push
    // overwrites its next pointer.
    if (e.ref->room) room_remove_object(*e.ref->room, &e);
    if (r) room_add_entity(*r, e);
    e.ref->room = r;
}

void room_add_entity(room& r, entity& e) {
    object_ref* ref = e.ref;
    if (!ref) return;
    ref->kind = object_entity;
    ref->object = &e;
    ref->next = r.objects;
    r.objects = ref;
}

void world_add_entity(world& w, entity& e) {
    // Pushing at the front leaves the list in reverse item order. From here entities_release finds
    // and frees the entity.
    e.next = w.entities;
    w.entities = &e;
    w.entity_count++;
}
