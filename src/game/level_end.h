#pragma once
// The level's figures and its end. While a level runs the game counts its
// time, the pickups taken and the secrets found (secret actions fired, of
// the level's total: its distinct secret numbers). With the cvar
// "game_level_list" 1 the end-level action finishes the level: the game
// stops, the HUD shows the figures, which are also one console line
// "Level complete: ...", and a few seconds later the next level of the
// level list (world/level_list.h) is due; the application shell loads it.
// Weapons, ammunition and medipacks go on to it, keys and puzzle items do
// not (game/inventory.h). Past the end of the list, or for a level that is
// not in it, the console says so and the figures stay. With the cvar 0 the
// action is logged, as the other actions the engine does not act on.
//
// One record for the level played now: level_end_start at every level
// start (entities_build) sets it up and empties the inventory, unless the
// level is the one the last end went on to (by its game_level), and that
// only at the first level start after the end.
#include <cstdint>
#include <string>
#include <vector>

struct world;

bool level_end_enabled();
void level_end_start(const world& w);
void level_end_count_pickup();
void level_end_secret(uint16_t number);
// The end-level action fired.
void level_end_reached(const world& w);
// The figures gone and the game running again (a save loaded over them);
// the time and the counts go on as they are.
void level_end_resume();
// While the figures are shown the game does not run; dt seconds of it.
bool level_end_showing();
void level_end_update(float dt);
// The figures as the HUD shows them, one line each (empty when none):
// made once when the level ends, not every frame they are drawn.
const std::vector<std::string>& level_end_figures();
// The level due now ("" none); taking it readies the carrying over.
std::string level_end_take_next();

// The figures kept, for the saves.
struct level_figures {
    float time = 0.0f;  // seconds played
    int32_t pickups = 0;
    std::vector<uint16_t> secrets_found;
};
level_figures& level_end_figures_record();
