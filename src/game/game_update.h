#pragma once
// The per-frame game step the frame loop runs after the events: nothing at
// all while the console is shown; otherwise the camera look and flight, then
// the animation of every entity of the world's list.
//
// The player is not in that list: its animation is played by character
// control, which steers it.

struct world;

void game_update(float dt);

// Plays dt seconds of every entity in w's list and, for each one whose key
// frame or animation changed, entity_update_bones.
void game_advance_entities(world& w, float dt);
