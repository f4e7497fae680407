#include "game/game_update.h"

#include "console/console.h"
#include "console/cvar.h"
#include "game/camera.h"
#include "game/camera_cut.h"
#include "game/character.h"
#include "game/control.h"
#include "game/entity.h"
#include "game/hud_notice.h"
#include "game/inventory_screen.h"
#include "game/items.h"
#include "game/level_end.h"
#include "game/triggers.h"
#include "game/weapons.h"
#include "physics/physics.h"
#include "world/world.h"

namespace {

constexpr double look_speed = 2.2;  // radians per second for the arrow keys
constexpr double mouse_look_rate = 0.015;

cvar_cached mlook_cvar{"mlook"};
cvar_cached sensitivity_cvar{"mouse_sensetivity"};
cvar_cached speed_cvar{"free_look_speed"};
cvar_cached free_look_cvar{"free_look"};
cvar_cached noclip_cvar{"noclip"};

float turn(float angle, int keys, float dt) { return static_cast<float>(angle + keys * look_speed * dt); }

void fly(float dt, bool track_room) {
    const double v = speed_cvar.value();
    const control_state_t& c = control_state;
    camera_set_angles(engine_camera, camera_angles);
    camera_move_forward(engine_camera, static_cast<float>((c.key_forward - c.key_back) * v * dt));
    camera_move_right(engine_camera, static_cast<float>((c.key_right - c.key_left) * v * dt));
    camera_move_up(engine_camera, static_cast<float>((c.key_up - c.key_down) * v * dt));
    if (track_room)
        engine_camera.current_room = world_find_room_near(engine_world, engine_camera.pos, engine_camera.current_room);
}

}  // namespace

void game_update(float dt) {
    if (console_is_shown()) return;
    // A frame longer than physics steps (a stall on a busy machine) slows the
    // whole game down instead: moves, falls and animations keep in step with
    // the bodies.
    if (dt > physics_longest_step()) dt = physics_longest_step();
    level_end_update(dt);
    if (level_end_showing()) return;
    if (inventory_screen_update(engine_world, dt)) return;
    hud_notice_update(dt);
    look_and_fly(dt);
    triggers_update(engine_world, dt);
    camera_cut_update(engine_world, engine_camera, dt);
    weapons_update(engine_world, dt);
    control_frame_read();
    game_advance_entities(engine_world, dt);
    game_follow_player_body(engine_world);
    physics_step(dt);
}

void game_advance_entities(world& w, float dt) {
    items_update(w, dt);
    entities_advance(w, dt);
}

void entities_advance(world& w, float dt) {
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
    // No entity_update_bones: the player has no bone bodies, and its room
    // is the capsule's, found above.
    // Faster than this the capsule can pass a whole floor within one
    // substep and fall out of the level.
    vector3 v = physics_body_velocity(player->body);
    if (v.z < -player_fall_speed_limit) {
        v.z = -player_fall_speed_limit;
        physics_body_set_velocity(player->body, v);
    }
}

void look_and_fly(float dt) {
    control_state_t& c = control_state;
    // The look key turns the movement keys into look keys.
    const int look_x = c.look_left - c.look_right + (c.key_look ? c.key_left - c.key_right : 0);
    const int look_y = c.look_up - c.look_down + (c.key_look ? c.key_forward - c.key_back : 0);
    camera_angles.x = turn(camera_angles.x, look_x, dt);
    camera_angles.y = turn(camera_angles.y, look_y, dt);
    if (mlook_cvar.value() != 0.0f) {
        const double s = sensitivity_cvar.value();
        camera_angles.x = static_cast<float>(camera_angles.x - c.mouse_dx * s * mouse_look_rate);
        camera_angles.y = static_cast<float>(camera_angles.y + c.mouse_dy * s * mouse_look_rate);
    }
    const bool looked = look_x != 0 || look_y != 0 ||
                        (mlook_cvar.value() != 0.0f && (c.mouse_dx != 0.0f || c.mouse_dy != 0.0f));
    look_idle_time = looked ? 0.0f : look_idle_time + dt;
    c.mouse_dx = 0.0f;
    c.mouse_dy = 0.0f;

    // Without a level every mode flies; a level without a player can only
    // be flown through.
    world& w = engine_world;
    // Noclip carries the player anywhere; once it ends, a player outside the
    // rooms goes back to where it last was inside.
    if (w.player) physics_body_keep_in_level(w.player->body, noclip_cvar.value() != 1.0f);
    if (!w.loaded) {
        fly(dt, false);
    } else if (free_look_cvar.value() == 1.0f || !w.player) {
        fly(dt, true);
        // The character is not steered now: its body stops where it is
        // instead of sliding on, frictionless, with its last velocity.
        if (w.player && w.player->body) {
            vector3 v = physics_body_velocity(w.player->body);
            physics_body_set_velocity(w.player->body, {0.0f, 0.0f, v.z});
        }
    } else if (noclip_cvar.value() == 1.0f) {
        fly(dt, true);
        carry_player(*w.player, engine_camera);
    } else {
        character_control(*w.player, dt);
    }
}

void camera_look_into_room(camera& cam, const room& r) {
    const vector3 centre = (r.box_min + r.box_max) * 0.5f;
    // Three tenths of the way from the corner, so that the eye stays inside even
    // in a room of one inner cell.
    const vector3 eye = {r.box_min.x + 0.3f * (r.box_max.x - r.box_min.x),
                         r.box_min.y + 0.3f * (r.box_max.y - r.box_min.y), centre.z};
    const float dx = centre.x - eye.x;
    const float dy = centre.y - eye.y;
    // The view at yaw a runs along (sin a, -cos a).
    const float yaw = dx == 0.0f && dy == 0.0f ? 0.0f : static_cast<float>(std::atan2(dx, -dy));
    camera_angles = {yaw, 0.0f, 0.0f};
    cam.pos = eye;
    camera_set_angles(cam, camera_angles);
}
