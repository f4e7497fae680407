#pragma once
// The creatures' boxes (render flag render_boxes_ai, the "r_boxes_ai"
// toggle): every box that a cell of the rooms drawn this frame names is
// outlined on its floor and filled at half alpha in a tint of its zone
// (the first ground zone: boxes of one tint are the floors a wolf or a bear
// can walk between), a blocked one darkened; lines join each box's middle
// to those of the boxes its overlaps name; and every creature that hunts
// (game/creature.h) shows its path, box by box to the player's box and on
// to the player, and a mark at the point it heads for.
#include <cstdint>

// The tint of a zone number, red, green and blue in 0..1 (zone 0, none,
// grey).
void box_zone_colour(uint16_t zone, float rgb[3]);
extern const float box_link_colour[3];
extern const float box_path_colour[3];

// The view over the visible rooms (the camera's matrices loaded).
void draw_box_view();
