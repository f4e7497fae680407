#pragma once
// The inventory screen's picture (game/inventory_screen.h) over the drawn
// scene: the scene darkened, the carried items in a ring turning to the
// selected one, each as its inventory model (game/item_kinds.h) where the
// world has it, and the selected one's name and count below. Nothing while
// the screen is closed.
void inventory_draw();
