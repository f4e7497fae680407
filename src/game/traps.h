#pragma once
// The level's traps, with the cvar traps 1 (0: they stay as the level
// placed them): dart emitters and swinging blades are controllers of the
// items layer (game/items.h, item_dart_emitter.cpp, item_swinging_blade.cpp)
// that their triggers wake; a cell whose floor data holds the kill function
// kills the player standing on it. A trap's darts and blades hurt only the
// player (game/health.h): the camera and the balls pass through them.
#include "math/vector.h"

#include <cstdint>

struct entity;
struct key_frame;
struct level_item;
struct world;

bool traps_on();

// The darts each dart emitter has (world::darts), so as many fly at once.
constexpr int darts_per_emitter = 4;
// How many of the emitter's darts fly now.
int darts_in_flight(const world& w, const level_item& emitter);
// A save's dart of emitter item `index` (game/save_items.h): one of its
// waiting darts flies on from `at` along `heading` (degrees), `flown`
// units out. Nothing for an item that is no emitter with darts, or when
// all of them fly.
void dart_restore(world& w, uint32_t index, const vector3& at, float heading, float flown);
// Every dart lands: none flies any more (a save loaded over the level).
void darts_land(world& w);

// After the character's step: a player on the floor of a killing cell
// dies. Nothing with traps 0.
void kill_floor_step(world& w, entity& player);

// Where along from -> to a ball of the radius first touches the player's
// capsule: the fraction in [0, 1], or a value above 1 when it does not.
float trap_path_meets_player(const world& w, const vector3& from, const vector3& to, float radius);
// Whether the player's capsule overlaps the box of the trap's key frame
// (in the trap's own axes, turned about z only).
bool trap_box_meets_player(const world& w, const entity& trap, const key_frame& frame);
