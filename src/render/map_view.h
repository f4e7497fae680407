#pragma once
// The map ("map_view", or the key M; the same again goes back): in place
// of the 3-D scene a top-down view of the rooms around the player (the
// camera in flight or without a player), north up, drawn from the rooms'
// own cells and shaded by their floor's height against the player's (higher
// is lighter, water rooms bluish), the rooms nearest the player's height
// drawn last, with the portals as lines, the items as marks and the player
// as an arrow at the centre pointing along its heading. The mouse wheel
// zooms between map_min_scale and map_max_scale world units per pixel.
#include "math/vector.h"

constexpr float map_default_scale = 16.0f;  // world units per pixel
constexpr float map_min_scale = 2.0f;
constexpr float map_max_scale = 256.0f;
constexpr float map_zoom_step = 1.25f;  // per wheel step

void map_view_toggle();
bool map_view_shown();
// Steps > 0 zoom out (more units per pixel), < 0 in.
void map_view_zoom(int steps);
float map_view_scale();
// The map's centre: what the arrow marks.
vector3 map_view_centre();
// The window pixel (from the lower left) where the map draws world point p.
void map_view_pixel(const vector3& p, float& x, float& y);

// The map in the overlay projection, the picture cleared before.
void draw_map_view();
