#pragma once
// The blocks that follow the boxes: the overlaps, which say which boxes join,
// and the zones, which group the boxes each kind of creature can reach.
//
// The overlaps are a uint32 count and that many uint16 entries. The zones
// are whole arrays of one uint16 per box, for the normal rooms and then the
// same for the flipped ones: the first generation ground 1, ground 2 and
// fly (6 arrays), later ones ground 1 to 4 and fly (10 arrays).
#include <SDL.h>

#include "level/level.h"
#include "level/room_records.h"

// Reads both blocks right after the boxes; a block that runs past the end
// of the file is fatal with its own message.
void read_tr_overlaps_and_zones(tr_level& level, SDL_RWops* src, tr_gen gen);
