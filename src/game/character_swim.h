#pragma once
// The player in water, with player_swim 1: a room with flag bit 0 is water,
// and a player whose capsule centre is in one swims, buoyant (no gravity)
// with drag. W swims along the heading, A and D turn, Space swims up and C
// down. The surface is the water room's ceiling where a dry room lies above
// it; there the player treads water with its head out, swims on with W, dives
// with C, and climbs out with Ctrl onto an edge at most one click above the
// surface. A jump or a fall into the water dives, and the dive plays out
// under the surface before the player floats up. The animations are the first generation's, each checked against
// its state in the player's model: swimming (86, state 17), stopping
// underwater (108, state 13), surfacing (114, state 33), treading (110,
// state 33), swimming at the surface (116, state 34), diving (112, state 35)
// and climbing out (111, state 55); wading out of water too shallow to swim
// it stands (11, state 2) and walks on.
#include <cstdint>

struct control_record;
struct entity;

// The capsule's centre while treading: the head out of the water.
constexpr float tread_depth = 300.0f;

// Decides whether the player swims this frame and, when it does, drives its
// body, picks its animation and plays dt seconds of it; true when it swims
// (the state machine and the floor step do not run then); a dead swimmer
// only drifts to a stop. Nothing (false) without a body or with
// player_swim 0.
bool swim_step(entity& player, const control_record& c, float dt);

// A player out of water whose animation is still one of swimming (a save,
// the key that plays 110): it stands again (the first generation's 11), so
// the rows for land steer it; the body falls as any body does. Nothing for
// a player in a water room, or one in another animation.
void swim_leave_animation(entity& player);
