// Pushable blocks, while the cvar "items_blocks" is 1: a floor 1024 high
// with a body, whatever the collide script says, that the player climbs and
// hangs from. Standing in the cell beside a block and facing it, holding
// Ctrl readies it (state 38, animation 120): the player is put square to
// its face. W then pushes it (state 36, animation 123) and S pulls it
// (state 37, animation 122) one cell: the block follows the player's hands
// (the root of the player's key frames) and the player ends a cell on,
// where its animation's set position command puts it. A block moves only
// into a flat cell of its floor's height with 1024 of head room that holds
// no other block; a pull also needs such a cell behind the player. A move
// that cannot be made is not started. Come to rest, the block fires the
// heavy triggers of its new cell.
#include <cmath>

#include "console/cvar.h"
#include "game/control.h"
#include "game/entity.h"
#include "game/item_kinds.h"
#include "game/items.h"
#include "game/triggers.h"
#include "physics/physics.h"
#include "world/model.h"
#include "world/world.h"

namespace {

cvar_cached blocks_cvar{"items_blocks"};

enum phase : uint8_t { resting, ready, pushed, pulled };
constexpr uint32_t state_stop = 2, state_push = 36, state_pull = 37, state_ready = 38, state_pickup = 39;
constexpr int anim_ready = 120, anim_pull = 122, anim_push = 123;
constexpr float cell = 1024.0f, half_cell = 512.0f;
constexpr float head_room = 1024.0f, player_head_room = 768.0f;
// The player stands square to the face this far from the block's centre.
constexpr float face_distance = half_cell + player_capsule_radius + 8.0f;
constexpr float facing_cos = 0.86f;  // within 30 degrees of the face's axis

entity* block_entity(world& w, uint32_t index) {
    entity* e = w.level_items[index].entity;
    return blocks_cvar.value() != 0.0f && e && e->model ? e : nullptr;
}

uint32_t player_state(const entity& player) {
    const model_animation* a = entity_animation(player);
    return a ? a->state_id : 0;
}

// The axis from the player toward the block (a unit step along x or y),
// when the player stands in the next cell facing it; false otherwise.
bool facing_block(const entity& player, const level_item& block, vector3& axis) {
    const vector3 p = entity_position(player);
    const float dx = block.position.x - p.x, dy = block.position.y - p.y;
    const bool along_x = std::fabs(dx) >= std::fabs(dy);
    const float along = along_x ? std::fabs(dx) : std::fabs(dy), across = along_x ? std::fabs(dy) : std::fabs(dx);
    if (along < half_cell || along > cell + 256.0f || across > 256.0f) return false;
    if (std::fabs(p.z - block.position.z) > 128.0f) return false;
    axis = along_x ? vector3{dx > 0 ? 1.0f : -1.0f, 0, 0} : vector3{0, dy > 0 ? 1.0f : -1.0f, 0};
    return axis.x * player.transform.m[4] + axis.y * player.transform.m[5] >= facing_cos;
}

// The player's facing, rounded to the axis it is readied along.
vector3 player_axis(const entity& player) {
    const float fx = player.transform.m[4], fy = player.transform.m[5];
    if (std::fabs(fx) >= std::fabs(fy)) return {fx > 0 ? 1.0f : -1.0f, 0, 0};
    return {0, fy > 0 ? 1.0f : -1.0f, 0};
}

bool block_in(const world& w, uint32_t self, const vector3& centre) {
    for (uint32_t i = 0; i < w.level_items.size(); ++i) {
        const level_item& other = w.level_items[i];
        if (i == self || static_cast<item_kind>(other.kind) != item_kind::block || !other.entity) continue;
        if (std::fabs(other.position.x - centre.x) < half_cell && std::fabs(other.position.y - centre.y) < half_cell &&
            std::fabs(other.position.z - centre.z) < cell)
            return true;
    }
    return false;
}

// A free cell at centre with its floor at floor_z and that much head room.
bool free_cell(world& w, uint32_t self, room* r, const vector3& centre, float floor_z, float room_above) {
    const sector* s = trigger_floor_sector(w, r, centre);
    if (!s || sector_is_solid(*s)) return false;
    if (std::fabs(static_cast<float>(s->floor) - floor_z) > 1.0f) return false;
    if (static_cast<float>(s->ceiling - s->floor) < room_above) return false;
    return !block_in(w, self, centre);
}

bool can_move(world& w, uint32_t index, const vector3& axis, bool pull) {
    const level_item& block = w.level_items[index];
    room* r = block.entity->ref ? block.entity->ref->room : block.room;
    const vector3 at = block.position;
    if (!pull) return free_cell(w, index, r, at + axis * cell, at.z, head_room);
    // The block takes the player's cell, the player the one behind it.
    return free_cell(w, index, r, at - axis * cell, at.z, head_room) &&
           free_cell(w, index, r, at - axis * (2.0f * cell), at.z, player_head_room);
}

void make_ready(world& w, uint32_t index, entity& player, const vector3& axis) {
    const level_item& block = w.level_items[index];
    player.rot.x = static_cast<float>(std::atan2(-axis.x, axis.y) * 180.0 / M_PI);
    entity_set_position(player, {block.position.x - axis.x * face_distance, block.position.y - axis.y * face_distance,
                                 entity_position(player).z});
    entity_update_transform(player);
    entity_place_body(w, player);
    physics_body_set_velocity(player.body, {0, 0, 0});
    entity_set_animation(player, anim_ready, 0);
}

// How far the player's hands have gone, 0..1 of a cell, from the root of
// its key frame against the move's first.
float hands_progress(const entity& player, bool pull) {
    const model_animation* a = entity_animation(player);
    const key_frame* f = entity_key_frame(player);
    if (!a || !f || a->frame_count == 0) return 0.0f;
    const float moved = (f->offset.y - a->frames[0].offset.y) * (pull ? -1.0f : 1.0f) / cell;
    return std::fmax(0.0f, std::fmin(1.0f, moved));
}

void place_block(world& w, level_item& block, entity& e, const vector3& at) {
    entity_set_position(e, at);
    block.position = at;
    entity_update_bones(w, e);
}

// A block at rest is the floor of its cell, 1024 higher, for the climbs and
// hangs (world/floor_height.h); moving, it is none.
void raise_floor(world& w, level_item& block, entity& e) {
    sector* under = nullptr;
    if (block.step == resting || block.step == ready) under = trigger_floor_sector(w, e.ref ? e.ref->room : block.room, block.position);
    if (under == block.raised) return;
    if (block.raised) block.raised->thing_height = 0;
    if (under) under->thing_height = static_cast<int16_t>(cell);
    block.raised = under;
}

void block_start(world& w, uint32_t index) {
    entity* e = block_entity(w, index);
    if (!e || e->collide != 0) return;
    e->collide = 1;
    entity_build_bone_bodies(*e);
}

void block_update(world& w, uint32_t index, float) {
    entity* e = block_entity(w, index);
    if (!e) return;
    level_item& block = w.level_items[index];
    raise_floor(w, block, *e);
    entity* player = w.player;
    if (!player || !player->body) return;
    const uint32_t state = player_state(*player);
    vector3 axis;
    switch (block.step) {
    case resting:
        if (!control_state.key_ctrl || (state != state_stop && state != state_pickup)) return;
        if (player->movetype != movetype_floor || !facing_block(*player, block, axis)) return;
        make_ready(w, index, *player, axis);
        block.step = ready;
        break;
    case ready: {
        if (state != state_ready && state != state_push && state != state_pull) {
            block.step = resting;
            return;
        }
        if (state == state_ready) return;
        const bool pull = state == state_pull;
        axis = player_axis(*player);
        if (!can_move(w, index, axis, pull)) {
            entity_set_animation(*player, anim_ready, 0);
            return;
        }
        block.step = pull ? pulled : pushed;
        block.step_value = 0.0f;
        raise_floor(w, block, *e);
        break;
    }
    default: {
        const bool pull = block.step == pulled;
        const int moving_anim = pull ? anim_pull : anim_push;
        axis = player_axis(*player) * (pull ? -1.0f : 1.0f);
        const model_animation* a = entity_animation(*player);
        // The start of the move: the block's place before it.
        const vector3 from = block.position - axis * (block.step_value * cell);
        if (a && a->index == moving_anim) {
            block.step_value = std::fmax(block.step_value, hands_progress(*player, pull));
            place_block(w, block, *e, from + axis * (block.step_value * cell));
            return;
        }
        // The move is over: a cell on, at rest.
        place_block(w, block, *e, from + axis * cell);
        block.step = resting;
        block.step_value = 0.0f;
        raise_floor(w, block, *e);
        if (const sector* s = trigger_floor_sector(w, e->ref ? e->ref->room : block.room, block.position))
            triggers_fire_heavy(w, *s);
        break;
    }
    }
}

}  // namespace

const item_controller item_block = {block_start, nullptr, block_update};
