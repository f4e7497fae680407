#include "game/game_update.h"

#include "console/console.h"
#include "game/control.h"
#include "game/entity.h"
#include "game/triggers.h"
#include "physics/physics.h"
#include "world/world.h"

void game_update(float dt) {
    if (console_is_shown()) return;
    look_and_fly(dt);
    triggers_update(engine_world, dt);
    control_frame_read();
    game_advance_entities(engine_world, dt);
    game_follow_player_body(engine_world);
    physics_step(dt);
}

void game_advance_entities(world& w, float dt) {
    for (entity* e = w.entities; e; e = e->next) {
        if (entity_advance(*e, entity_goal_change(*e), dt) != 0) entity_update_bones(w, *e);
        if (e->body) entity_set_position(*e, physics_body_origin(e->body));
    }
}

void game_follow_player_body(world& w) {
    entity* player = w.player;
    if (!player || !player->body) return;
    const vector3 origin = physics_body_origin(player->body);
    if (player->ref) player->ref->room = world_find_room_near(w, origin, player->ref->room);
    entity_set_position(*player, origin - vector3{0.0f, 0.0f, player_capsule_half_height});
    entity_update_bones(w, *player);
    // Faster than this the capsule can pass a whole floor within one
    // substep and fall out of the level.
    vector3 v = physics_body_velocity(player->body);
    if (v.z < -player_fall_speed_limit) {
        v.z = -player_fall_speed_limit;
        physics_body_set_velocity(player->body, v);
    }
}
