#pragma once
// The per-frame game step the frame loop runs after the events: nothing at
// all while the console is shown, nothing but their time while a level's
// figures are shown (game/level_end.h), nothing but the inventory screen
// while it is open (game/inventory_screen.h); otherwise the camera look and the mode's
// step (flight, or character control of the player), the level's triggers
// (game/triggers.h) and a camera cut they started (game/camera_cut.h), the
// player's weapons (game/weapons.h), the items' controllers (game/items.h) and the animation of every entity of
// the world's list, the player placed on its body, and last the physics
// step. Entities and the player are placed from the bodies as the
// previous physics step left them, so the picture lags the physics by one
// step.

struct world;

void game_update(float dt);

// Camera look from the arrow keys and the mouse, then the mode, for one
// frame of dt seconds, run only while the console is hidden: without a level
// free flight; with free_look 1 flight that tracks the camera's room; with
// noclip 1 the same, carrying the player; else character control.
void look_and_fly(float dt);

struct room;
struct camera;
// Puts the camera inside the room, between a corner of its box and the
// centre at half height, looking level at the centre (the start of a level
// without a player).
void camera_look_into_room(camera& cam, const room& r);

// The items' controllers (game/items.h), then entities_advance.
void game_advance_entities(world& w, float dt);
// dt seconds of every entity in w's list, heading for its goal state where
// it has one; for each one whose key frame or animation changed,
// entity_update_bones; one with a body stands at its body's origin.
void entities_advance(world& w, float dt);

// The player's room from its body's origin and its position 360 below it
// (the bottom of the capsule); its fall is held to player_fall_speed_limit.
// Nothing without a body.
void game_follow_player_body(world& w);
constexpr float player_fall_speed_limit = 6000.0f;  // units per second
