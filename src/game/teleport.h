#pragma once
// "tp": puts the player, or the camera in free look and noclip flight, on a
// floor spot of a room, at a point, or where an item is used from: a switch
// or keyhole (an item a switch or key trigger works) in its own cell facing
// its wall squarely, any other item from a cell beside it, facing it. A
// room, item or point that gives no place (a room a flipmap has swapped out
// gives none) is answered on the console and moves nothing.
#include "math/vector.h"

struct room;
struct world;

// A place on the floor: the feet's position and the room that holds it.
struct floor_spot {
    vector3 position = {0, 0, 0};
    room* in_room = nullptr;  // none: no place
};

// The room's central-most inner cell that is not solid (nor a shut
// doorway), not in water, leads through no portal, has no room below and
// head room for the player's capsule, a level one before a sloped one; at
// the floor's height under the cell's centre.
floor_spot room_floor_spot(world& w, room& r);

// Registers "tp" (game_register_commands calls it).
void teleport_register_command();
