#pragma once
// The game's lines over the picture, in the overlay (render/frame.h) under
// the console: the notice of what was just picked up or is needed
// (game/hud_notice.h) near the bottom, and a level's figures at its end
// (game/level_end.h) in the middle, each line over a dark band.
void hud_draw();
// A line centred on x with its baseline at y (overlay pixels), white over a
// dark band; nothing without a font.
void hud_centred_line(float x, float y, const char* text);
