/*
 * Turns the held keys into one control record per frame and uses it to drive the player, then
 * places the camera. Swimming gets the first chance at the frame; when it declines, the land path
 * runs a special move or the state machine, then the fall, then the body's velocity. The steps
 * share character_record and the player's movetype, so their order matters: the record is built
 * before anything reads it, and the transform is rebuilt before the camera follows. Teleports and
 * noclip flight place the player directly through the last two functions.
 */
#include "game/character.h"

#include <cmath>

#include "console/cvar.h"
#include "game/camera.h"
#include "game/camera_follow.h"
#include "game/character_fall.h"
#include "game/character_ground.h"
#include "game/character_moves.h"
#include "game/character_state_machine.h"
#include "game/character_swim.h"
#include "game/death.h"
#include "game/entity.h"
#include "game/weapons.h"
#include "game/health.h"
#include "game/traps.h"
#include "physics/physics.h"
#include "world/world.h"

control_record character_record;

namespace {

constexpr double turn_degrees_per_second = 114.59155902616465;  // two radians
constexpr float carry_drop = 512.0f;

cvar_cached ground_cvar{"player_ground"};

// The moves or the state machine, the fall, then the body moved by
// movetype; a move that holds the body leaves it where it is.
void land_step(entity& player, control_record& c, float dt) {
    const move_frame move = moves_step(player, c, dt);
    // A frame owned by a move skips the state machine, which would otherwise pick an animation
    // over the move's own.
    if (move == move_frame::none) character_state_machine(player, c, dt);
    if (move == move_frame::holds) return;
    fall_step(player, dt);
    if (ground_cvar.value() != 0.0f && player.body) {
        ground_update(player, dt);
        // Tested after ground_update, so a movetype changed there already counts this frame.
        if (player.movetype == movetype_floor) {
            movement_step(player, c);
            if (move == move_frame::none) ground_steps(player, c, dt);
        }
    } else if (player.movetype == movetype_floor) {
        movement_step(player, c);
    } else if (player.movetype != movetype_freefall || player.body) {
        // Without the ground step, other movetypes go back to the floor here and movement resumes
        // next frame; only a bodiless freefall stays as it is.
        player.movetype = movetype_floor;
    }
}

void build_record(control_record& c, const entity& player, float dt) {
    const control_state_t& k = control_state;
    // While the look key is held the movement keys turn the camera.
    const bool moving = !k.key_look;
    const int forward = moving ? k.key_forward - k.key_back : 0;
    const int turn = moving ? k.key_right - k.key_left : 0;
    const int step = moving ? k.key_step_right - k.key_step_left : 0;
    // Must precede this frame's movement_step, which sets moved again; leaving the floor clears
    // it.
    c.moved = c.moved && player.movetype == movetype_floor;
    c.forward = static_cast<int8_t>(forward);
    // A sidestep outranks a turn: with both held, side takes the step and turn becomes 0. Opposite
    // keys cancel out.
    c.side = static_cast<int8_t>(step != 0 ? step : turn);
    c.roll = moving && ((k.key_forward && k.key_back) || k.key_roll);
    c.jump = k.key_jump;
    c.walk = k.key_shift != 0 || k.key_walk != 0 || step != 0;
    // A weapon out takes Ctrl: it fires.
    c.action = k.key_ctrl && !weapons_hold_ctrl();
    // Degrees for this frame: turning right with dt 0.02 gives about 2.29.
    c.turn = static_cast<float>((step != 0 ? 0 : turn) * static_cast<double>(dt) * turn_degrees_per_second);
}

void set_horizontal_velocity(physics_body* body, float x, float y) {
    // The vertical speed is read back and kept, so walking doesn't cancel a fall.
    vector3 v = physics_body_velocity(body);
    v.x = x;
    v.y = y;
    physics_body_set_velocity(body, v);
}

}  // namespace

void character_control(entity& player, float dt) {
    control_record& c = character_record;
    build_record(c, player, dt);
    death_step(player, c);
    // In water the swim picks the animations and drives the body.
    if (!swim_step(player, c, dt)) {
        swim_leave_animation(player);
        land_step(player, c, dt);
    }
    health_step(player, dt);
    kill_floor_step(engine_world, player);
    entity_update_transform(player);
    entity_update_volume(player);
    // Eases camera_angles, which camera_follow reads next; swapped, the view would lag a frame.
    camera_ease_behind(player, dt);
    camera_follow(engine_camera, player);
}
void movement_step(entity& player, control_record& c) {
    if (!player.body) return;
    c.moved = 1;
    // A speed of 30 gives 1000 units per second.
    const float v = player.speed * movement_units_per_speed;
    // Still the axes from before this frame's turn, since rot.x changes below but the transform is
    // rebuilt later.
    const float* m = player.transform.m;
    float dx = 0.0f, dy = 0.0f, signed_speed = 0.0f;
    // The lowest set bit wins: a move_dir of 3 is handled as 1.
    if (player.move_dir & 1) {
        player.rot.x -= c.turn;
        dx = m[4], dy = m[5], signed_speed = v;
    } else if (player.move_dir & 2) {
        // Runs against the same axis as bit 1, and the turn's sign flips too.
        player.rot.x += c.turn;
        dx = m[4], dy = m[5], signed_speed = -v;
    } else if (player.move_dir & 4) {
        dx = m[0], dy = m[1], signed_speed = -v;
    } else if (player.move_dir & 8) {
        dx = m[0], dy = m[1], signed_speed = v;
    } else {
        // Turning on the spot: the zero speed below also stops any horizontal drift.
        player.rot.x -= c.turn;
    }
    set_horizontal_velocity(player.body, dx * signed_speed, dy * signed_speed);
}

void character_stand(entity& player) {
    entity_set_animation(player, player_start_animation, 0);
    player.anim_mode = 0;
    player.move_dir = 0;
    player.movetype = movetype_floor;
    player.air_time = 0.0f;
    player.in_arc = 0;
    player.falling = 0;
    player.fall_speed = 0.0f;
    player.vitals.airborne = 0;
    player.vitals.push_time = 0.0f;
    if (!player.body) return;
    physics_body_set_gravity(player.body, true);
    physics_body_set_velocity(player.body, {0.0f, 0.0f, 0.0f});
}

void carry_player(entity& player, const camera& cam) {
    player.rot.x = static_cast<float>(heading_from_yaw(camera_angles.x));
    if (!player.body) return;
    const vector3 view = {cam.view_dir[0], cam.view_dir[1], cam.view_dir[2]};
    // With a level view and the camera at height 2000, the body hangs at 1488.
    physics_body_set_origin(player.body,
                            cam.pos + view * camera_follow_distance() - vector3{0.0f, 0.0f, carry_drop});
    physics_body_set_velocity(player.body, {0.0f, 0.0f, 0.0f});
}
