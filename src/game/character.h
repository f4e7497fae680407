#pragma once
// Character control: each frame in character mode the held keys become the
// player's control_record, the state machine picks its animation, the
// movement step drives its capsule through the physics world and the camera
// follows it from behind (game/camera_follow.h). The character has no
// collision code of its own: floors, walls, slopes and falling are the
// physics world's contacts.
#include "game/control.h"

struct camera;
struct entity;

// The record kept from frame to frame (moved survives while on the floor).
extern control_record character_record;

// The whole character step for dt seconds: record (empty once the player
// is dead, game/death.h), state machine, movement by movetype, health
// (game/health.h) and a killing floor (game/traps.h), transform and
// volume, camera follow (game/camera_follow.h).
void character_control(entity& player, float dt);

// move_dir, speed and the record's turn to the body's velocity and the
// heading. Nothing without a body. The velocity is the animation's speed
// in units per second, whatever dt is, so the distance covered does not
// depend on the frame rate.
void movement_step(entity& player, control_record& c);

// The player put down somewhere from outside (tp): standing at rest in its
// start animation (player_start_animation), on the floor, whatever it was doing (a fall
// it was in costs nothing); its body, at rest, falls under gravity again.
void character_stand(entity& player);

// Noclip flight carries the character in front of the camera: its heading
// follows the look yaw and its body hangs cam_distance ahead, at rest.
void carry_player(entity& player, const camera& cam);

// Player speed to world units per second: the movement the original timing
// gives at 60 frames per second.
constexpr float movement_units_per_speed = 40.0f / 60.0f * 50.0f;
