#pragma once
// The player's weapons, in the first generation's levels while the cvar
// "weapons" is 1 (0: the player carries none). The pistols are always
// carried and never run out; the shotgun, the magnums and the uzis once the
// inventory holds them (pickups 85-87) fire while it holds their ammunition
// (88-91's kinds: each pickup a clip of rounds).
//
// A weapon's key (key_action pistols .. uzis; the draw key: the weapon
// last drawn) draws it on land, and again holsters it; another weapon's
// key holsters the one drawn and draws that one. The arms play the level's
// own arms model (object 1: its animations 0 raise to aim, 1 reach for the
// holsters, 2 come up from them, 3 recoil) over the player's animation, and
// the weapon's model (1 to 4) gives the meshes: the thighs wear the
// holsters with the guns while they are put away, the hands hold the guns
// once drawn. Drawn, the arms turn toward the nearest live creature ahead
// (within aim_cone of the heading) within weapon_range that the player can
// see, else hold the guns straight ahead; Ctrl fires at the weapon's rate,
// the two guns by turns, each shot recoiling its arm and flashing at its
// muzzle (the level's flash model, 166), and every shot hits the creature
// aimed at (game/creature.h) for the weapon's damage. While a weapon is
// out, Ctrl belongs to it: the player works, takes and climbs nothing.
// Swimming or dying puts the weapon away at once.
#include <cstdint>

#include "game/entity.h"

struct world;

enum class weapon : uint8_t { none, pistols, shotgun, magnums, uzis };
enum class arms_phase : uint8_t { holstered, drawing, ready, holstering };

struct player_weapons {
    weapon current = weapon::pistols;  // drawn, or drawn last
    weapon next = weapon::none;        // to draw once the current one is put away
    arms_phase phase = arms_phase::holstered;
    float phase_time = 0.0f;   // seconds into the drawing or the holstering
    int32_t target = -1;       // the item aimed at; -1 none
    float fire_wait = 0.0f;    // seconds until the next shot may go
    float recoil_time[2] = {-1.0f, -1.0f};  // per arm (right, left): seconds into its recoil; below 0 none
    float flash_time[2] = {0.0f, 0.0f};     // seconds its muzzle flash still shows
    vector3 aim[2] = {};       // each arm's aim, in its parent bone's frame; zero: not turned yet
    uint32_t shots = 0;        // fired since the level started
    int32_t rounds[5] = {};    // rounds left in each weapon's open clip
    bone_overrides arms;       // how the player is drawn (entity::overrides)
};

extern player_weapons weapons_state;

// The cvar "weapons" is 1 and the level is of the first generation.
bool weapons_on(const world& w);
// A level's start: put away, nothing aimed at, the pistols chosen.
void weapons_start(world& w);
// One frame of dt seconds after the player's step: the weapon keys
// (control_state.weapon_press, then cleared), the arms' way in or out, the
// aim and Ctrl's shots, and the player's drawing overrides.
void weapons_update(world& w, float dt);
// A weapon is out (or on its way): Ctrl is the weapon's.
bool weapons_hold_ctrl();
// Their names as `pos` gives them: "pistols", "ready".
const char* weapon_name(weapon w);
const char* arms_phase_name(arms_phase p);
