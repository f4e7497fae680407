#pragma once
// The game's marks over the picture, drawn in the overlay under the
// console: with player_health 1 the player's health bar in the upper left
// corner (while below full, or for a few seconds after a change) and its
// air bar in the upper right (under water, and while the air refills),
// each a dark frame filled in proportion (game/health.h); after dying, the
// death screen: the picture darkened, and what the keys do then.
// Both need the overlay projection (pixels, origin lower left).

// The bars' place and size, for a window of width w and height h: the
// frame's lower left corner and its size in pixels.
struct hud_bar_place {
    int x, y, width, height;
};
hud_bar_place hud_health_bar_place(int w, int h);
hud_bar_place hud_air_bar_place(int w, int h);

// The bars of the renderer's world's player, and the death screen.
void hud_bars_draw();

// The bars' colours (red, green, blue in 0..1).
constexpr float hud_health_colour[3] = {0.85f, 0.12f, 0.08f};
constexpr float hud_air_colour[3] = {0.15f, 0.45f, 0.95f};
constexpr float hud_frame_colour[3] = {0.05f, 0.05f, 0.05f};
