#pragma once
// The moves the real levels are built for, beyond the state machine's
// table, each with its cvar: climbs onto blocks of two and three clicks
// (char_climb), grabbing an edge from a jump, hanging, shimmying along it,
// pulling up and letting go (char_hang), and sliding down steep slopes
// (char_slide). They read the level's cells for walls, edges and slopes
// (game/character_edges.h) and play the player model's own animations,
// numbered as the first generation numbers them, each checked against its
// state; a model without one does not make that move. The climbs and the
// pull-up end on top through the animations' set-position commands
// (char_anim_commands 1).
//
// Each frame of character control on land, moves_step runs first. A move
// that starts or goes on has the frame: it picks the animation (the state
// machine does not run) and either drives the body as the floor step does
// (a slide) or holds it where the move put it (a climb, a hang).
#include <cstdint>

#include "math/vector.h"

struct control_record;
struct entity;

enum class move_frame : uint8_t {
    none,    // no move: the state machine and the floor step run as usual
    drives,  // the move picked the animation; the body moves as on a floor
    holds,   // the move picked the animation and holds the body still
};

move_frame moves_step(entity& player, control_record& c, float dt);

// The parts, each doing nothing (none) with its cvar at 0.
move_frame climb_step(entity& player, control_record& c, float dt);
move_frame hang_step(entity& player, control_record& c, float dt);
move_frame slide_step(entity& player, control_record& c, float dt);

// Shared by the parts. Whether the player's model has animation `anim` in
// `state`.
bool move_animation_fits(const entity& player, int anim, uint16_t state);
// The current animation's state, or 0xFFFF.
uint16_t move_current_state(const entity& player);
// Held where it is: no gravity, at rest. Released: gravity again.
void move_hold_body(entity& player);
void move_release_body(entity& player);
// The body's centre put at `centre`, the entity's position following.
void move_place_body(entity& player, const vector3& centre);
// Switches at once to the current animation's first change to `state`;
// false when it has none.
bool move_take_state(entity& player, uint16_t state);
