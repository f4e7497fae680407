#include "game/death.h"

#include "game/character_ground.h"
#include "game/character_state_machine.h"
#include "game/control.h"
#include "game/entity.h"
#include "game/health.h"
#include "world/model.h"
#include "world/world.h"

namespace {

// On a floor this long after dying without a death animation, the player
// falls dead where it stands.
constexpr float fallback_seconds = 1.0f;

unsigned state_of(const entity& player) {
    const model_animation* a = entity_animation(player);
    return a ? a->state_id : 0xFFFFFFFFu;
}

// The animation if the model has it in the state, else the model's first
// one in that state; nothing when it has none.
void play_death(entity& player, int animation, unsigned state) {
    const animated_model* m = player.model;
    if (!m) return;
    if (animation < m->animation_count && m->animations[animation].state_id == state) {
        entity_set_animation(player, animation, 0);
        return;
    }
    for (const model_animation& a : m->animations)
        if (a.state_id == state) {
            entity_set_animation(player, a.index, 0);
            return;
        }
}

}  // namespace

bool player_is_dead(const entity& player) { return player.vitals.dead_time >= 0.0f; }

void player_die(entity& player) {
    player.vitals.health = 0.0f;
    player.vitals.dead_time = 0.0f;
}

void death_step(entity& player, control_record& c) {
    if (!player_is_dead(player)) return;
    const uint8_t moved = c.moved;
    c = control_record{};
    c.moved = moved;
    const unsigned state = state_of(player);
    if (state == death_state || state == underwater_death_state) {
        // Played through, it lies still on its last key frame.
        const model_animation* a = entity_animation(player);
        if (a && a->frame_count > 0 && static_cast<uint32_t>(player.frame) + 1 >= a->frame_count) player.anim_mode = 2;
        return;
    }
    if (player.movetype == movetype_underwater || player.movetype == movetype_on_water) {
        play_death(player, underwater_death_animation, underwater_death_state);
        return;
    }
    // The change the model places, taken where its frames allow it.
    const int n = character_find_change(player, death_state);
    if (n >= 0 && entity_advance(player, n, 0.0f) == 2) return;
    if (player.movetype == movetype_floor && !state_in_air(state) && player.vitals.dead_time >= fallback_seconds)
        play_death(player, standing_death_animation, death_state);
}

bool death_screen_shown(const world& w) {
    return w.player && player_is_dead(*w.player) && w.player->vitals.dead_time >= death_screen_delay;
}
