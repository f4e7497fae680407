/*
 * Keeps the player's hit points, air, fall height and stagger, all in the entity's vitals. Losses
 * from drowning, landings and callers' hits all go through take, which starts the death when
 * health reaches 0. health_step runs after the character's step: it settles a landing first, then
 * applies the push, then the air, so a player killed by the landing no longer breathes.
 */
#include "game/health.h"

#include <algorithm>
#include <cmath>

#include "console/cvar.h"
#include "game/character_fall.h"
#include "game/character_state_machine.h"
#include "game/death.h"
#include "game/entity.h"
#include "physics/physics.h"
#include "world/model.h"
#include "world/world.h"

namespace {

cvar_cached health_cvar{"player_health"};
cvar_cached hurt_speed_cvar{"fall_hurt_speed"};
cvar_cached death_speed_cvar{"fall_death_speed"};

constexpr float air_loss = 1.0f;      // a frame under water
constexpr float air_refill = 10.0f;   // a frame at the surface
constexpr float drowning_loss = 5.0f;  // hit points a frame without air
constexpr float push_speed = 1200.0f;  // a stagger, units a second
constexpr float push_seconds = 0.25f;

void take(entity& player, float hit_points) {
    player_vitals& v = player.vitals;
    // Written as a negated comparison, the last test turns away NaN as well as zero and negative
    // amounts.
    if (!health_on() || player_is_dead(player) || !(hit_points > 0.0f)) return;
    v.health = std::max(0.0f, v.health - hit_points);
    v.bar_time = health_bar_seconds;
    if (v.health <= 0.0f) player_die(player);
}

void breathe(entity& player, float frames) {
    player_vitals& v = player.vitals;
    if (player.movetype != movetype_underwater) {
        v.air = std::min(player_air_max, v.air + air_refill * frames);
        return;
    }
    // With 2 frames of air left and a step of 5 frames, air falls to -3, so 3 frames drown and
    // cost 15 hit points.
    v.air -= air_loss * frames;
    if (v.air > 0.0f) return;
    // The frames past the last breath drown.
    const float without = -v.air / air_loss;
    v.air = 0.0f;
    take(player, drowning_loss * std::min(frames, without));
}

// Caught by the hands at an edge (game/character_moves.h): no landing.
bool grabbed(const entity& player) {
    const model_animation* a = entity_animation(player);
    const uint32_t s = a ? a->state_id : 0xFFFFFFFFu;
    return s == player_state::hang || s == player_state::hang_left || s == player_state::hang_right;
}

// A time in the air paid for on a floor, by the height it fell.
void land(entity& player) {
    player_vitals& v = player.vitals;
    // Only the difference to fall_top counts, so the body's origin serves as well as the feet.
    const float z = player.body ? physics_body_origin(player.body).z : entity_position(player).z;
    if (player.movetype == movetype_freefall) {
        v.fall_top = std::max(v.fall_top, z);
        v.airborne = 1;
        return;
    }
    if (v.airborne && player.movetype == movetype_floor && !grabbed(player))
        take(player, fall_damage(fall_speed_after_height(v.fall_top - z)));
    // Cleared whatever ended the fall, so water or a caught edge wipes it without cost and a later
    // step onto a floor does not charge for it.
    v.airborne = 0;
    // Off the floor for a moment it is not yet falling, but falls from here.
    v.fall_top = player.air_time > 0.0f ? std::max(v.fall_top, z) : z;
}

// Overwrites the horizontal velocity on each step while the push lasts, so it must follow the
// character's step, whose steering it replaces. The vertical part is kept and the body goes on
// falling.
void stagger(entity& player, float dt) {
    player_vitals& v = player.vitals;
    if (v.push_time <= 0.0f) return;
    v.push_time -= dt;
    if (!player.body) return;
    vector3 velocity = physics_body_velocity(player.body);
    velocity.x = v.push.x;
    velocity.y = v.push.y;
    physics_body_set_velocity(player.body, velocity);
}

}  // namespace

// Any value other than 0 counts as on, not just 1.
bool health_on() { return health_cvar.value() != 0.0f; }

void player_hurt(world& w, float hit_points) {
    if (w.player) take(*w.player, hit_points);
}

void player_hurt_pushed(world& w, float hit_points, const vector3& away) {
    entity* player = w.player;
    if (!player || !health_on() || player_is_dead(*player)) return;
    // Death is tested before this call only, so a hit that kills still sets the push below.
    take(*player, hit_points);
    const float length = std::sqrt(away.x * away.x + away.y * away.y);
    if (!(length > 0.0f)) return;
    // Scaled to a fixed speed whatever the length of away: (3, 4) has length 5 and gives (720,
    // 960).
    player->vitals.push = {away.x / length * push_speed, away.y / length * push_speed, 0.0f};
    player->vitals.push_time = push_seconds;
}

bool player_heal(world& w, float hit_points) {
    entity* player = w.player;
    if (!player || !health_on() || player_is_dead(*player) || !(hit_points > 0.0f)) return false;
    player_vitals& v = player->vitals;
    // The false at full health is what lets the inventory screen keep the medipack.
    if (v.health >= player_health_max) return false;
    v.health = std::min(player_health_max, v.health + hit_points);
    v.bar_time = health_bar_seconds;
    return true;
}

void vitals_reset(entity& player) { player.vitals = player_vitals{}; }

int whole_points(float value) {
    if (!(value > 0.0f)) return 0;
    // Capped before the cast, because converting a float too large for int is undefined. 0.2 gives
    // 1.
    return static_cast<int>(std::ceil(std::min(value, 1e6f)));
}

float fall_speed_after_height(float height) {
    if (!(height > 0.0f)) return 0.0f;
    // The square root is in units a second, hence the division to get units a frame.
    if (!jump_arcs_on()) return std::sqrt(2.0f * physics_gravity * height) / health_frames_per_second;
    // Speeds grow by the gravity a frame up to the fast speed, then by the
    // fast gravity; over a frame the body falls the mean speed.
    const fall_rates r = fall_rates_now();
    // The height at which the fast speed is reached, from v² = 2gh. With sample rates of gravity
    // 6, fast speed 120 and fast gravity 1 it is 1200; a fall of 2450 then ends at the root of
    // 14400 + 2500, which is 130.
    const float to_fast = r.speed_fast * r.speed_fast / (2.0f * r.gravity);
    if (height <= to_fast) return std::sqrt(2.0f * r.gravity * height);
    return std::sqrt(r.speed_fast * r.speed_fast + 2.0f * r.gravity_fast * (height - to_fast));
}

float fall_damage(float fall_speed) {
    const float hurt = hurt_speed_cvar.value(140.0f), death = death_speed_cvar.value(154.0f);
    if (!(fall_speed > hurt)) return 0.0f;
    // When the death speed is not above the hurt speed, anything over the hurt speed kills; this
    // also keeps the division below from a zero or negative span.
    if (!(death > hurt) || fall_speed >= death) return player_health_max;
    // At 140 and 154, a speed of 147 is half way, and its square costs 250 hit points.
    const float over = (fall_speed - hurt) / (death - hurt);
    return over * over * player_health_max;
}

void health_step(entity& player, float dt) {
    if (!health_on() || !(dt > 0.0f)) return;
    player_vitals& v = player.vitals;
    if (v.bar_time > 0.0f) v.bar_time = std::max(0.0f, v.bar_time - dt);
    if (player_is_dead(player)) v.dead_time += dt;
    land(player);
    stagger(player, dt);
    if (!player_is_dead(player)) breathe(player, dt * health_frames_per_second);
}

bool health_bar_shown(const entity& player) {
    const player_vitals& v = player.vitals;
    return health_on() && (v.health < player_health_max || v.bar_time > 0.0f);
}

bool air_bar_shown(const entity& player) {
    return health_on() && (player.movetype == movetype_underwater || player.vitals.air < player_air_max);
}
