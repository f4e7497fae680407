/*
 * Gives each frame to at most one of the player's special moves, and holds the helpers they share
 * for animation states and the body. Gravity switched off by a hold stays off until the body is
 * released, so a move that ends must release it.
 */
#include "game/character_moves.h"

#include "game/character_state_machine.h"
#include "game/entity.h"
#include "physics/physics.h"
#include "world/model.h"

bool move_animation_fits(const entity& player, int anim, uint16_t state) {
    const animated_model* m = player.model;
    return m && anim >= 0 && static_cast<size_t>(anim) < m->animations.size() && m->animations[anim].state_id == state;
}

uint16_t move_current_state(const entity& player) {
    const model_animation* a = entity_animation(player);
    return a ? static_cast<uint16_t>(a->state_id) : player_state::none;
}

void move_hold_body(entity& player) {
    if (!player.body) return;
    physics_body_set_gravity(player.body, false);
    physics_body_set_velocity(player.body, {0.0f, 0.0f, 0.0f});
}

void move_release_body(entity& player) {
    if (player.body) physics_body_set_gravity(player.body, true);
}

void move_place_body(entity& player, const vector3& centre) {
    if (player.body) physics_body_set_origin(player.body, centre);
    entity_set_position(player, centre - vector3{0.0f, 0.0f, player_capsule_half_height});
}

// True does not prove the state was reached: try_grab checks the current state again and restores
// its animation if it differs.
bool move_take_state(entity& player, uint16_t state) {
    return entity_take_change(player, entity_find_change(player, state));
}

move_frame moves_step(entity& player, control_record& c, float dt) {
    // Hanging goes first and writes c.edge_in_reach even when it returns none.
    move_frame f = hang_step(player, c, dt);
    if (f == move_frame::none) f = climb_step(player, c, dt);
    if (f == move_frame::none) f = slide_step(player, c, dt);
    return f;
}
