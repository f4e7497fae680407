#pragma once
// The camera that follows the player character in character mode: behind
// and above it along the look yaw, kept out of walls. Character control
// calls camera_follow once a frame after the player moved; a new level, a
// load or a tp starts it behind the player (camera_behind_player). The view
// maths (the camera record and its angles) are game/camera.h's.
struct camera;
struct entity;

// Behind and above the character at cam_distance along the look yaw,
// pulled in where a sphere swept from the pivot above the character first
// touches the level; only static and kinematic objects stop it. With
// cam_min_distance above 0 the pivot is kept under the ceiling and a camera
// pulled in closer than that rises above the pivot instead; with cam_tight
// 1 it stays where the walls let it, closer, and looks down between the
// pivot and the body's middle, keeping the player in view.
void camera_follow(camera& cam, const entity& player);

// With cam_follow 1, while the player moves and the look has rested for a
// second, the look yaw eases behind the heading, and with cam_level_pitch 1
// the look pitch eases back to level. Character control calls it before
// camera_follow.
void camera_ease_behind(const entity& player, float dt);

// A new level, a load or a tp in character mode starts with the look yaw
// behind the character's heading and the camera following it, so the next
// frame shows it from behind; free look and noclip keep the look as it was.
void camera_behind_player(camera& cam, const entity& player);
// The same after a tp or a load put the player somewhere, with
// cam_behind_on_tp 1; with 0 the look stays as it was.
void camera_behind_player_after_move(camera& cam, const entity& player);

// The distance cam_distance sets.
float camera_follow_distance();
