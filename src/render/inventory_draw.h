#pragma once
// The inventory screen's picture (game/inventory_screen.h) over the drawn
// scene: the scene darkened, the carried items in a ring turning to the
// selected one, each as its inventory model (game/item_kinds.h) where the
// world has it, and every carried item's name and count below. Nothing
// while the screen is closed.
#include <cstddef>

#include "math/vector.h"

void inventory_draw();
// Where entry i of n stands on the ring turned by `turn` entries, in the
// eye's frame (x right, y up, looking along -z): the entry at the turn in
// front, the ring tilted so the ones behind it show above it.
vector3 inventory_ring_place(size_t i, size_t n, float turn);
