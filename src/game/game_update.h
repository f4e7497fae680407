#pragma once
// The per-frame game step the frame loop runs after the events: nothing at
// all while the console is shown; otherwise the camera look and the mode's
// step (flight, or character control of the player), the level's triggers
// (game/triggers.h), the animation of every entity of the world's list, the player placed on its body, and last the
// physics step. Entities and the player are placed from the bodies as the
// previous physics step left them, so the picture lags the physics by one
// step.

struct world;

void game_update(float dt);

// Plays dt seconds of every entity in w's list, heading for its goal state
// where it has one; for each one whose key frame or animation changed,
// entity_update_bones; one with a body stands at its body's origin.
void game_advance_entities(world& w, float dt);

// The player's room from its body's origin, its position 360 below it (the
// bottom of the capsule), then its bones; its fall is held to
// player_fall_speed_limit. Nothing without a body.
void game_follow_player_body(world& w);
constexpr float player_fall_speed_limit = 6000.0f;  // units per second
