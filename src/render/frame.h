#pragma once
// One drawn frame: the 3-D scene, then the 2-D overlay (the game's bars
// and death screen of render/hud_bars.h, its notices of render/hud_draw.h,
// console, frame rate, crosshair), then the buffer swap. The frame loop calls draw_frame once per
// frame after the game update.
//
// The overlay projection maps pixels with the origin at the lower left
// corner of the window; overlay_mode switches it on and off (nesting the
// "on" is harmless, the first "off" restores the 3-D matrices).

extern bool overlay_active;

void draw_frame();    // nothing while exit_requested is set
void draw_scene();
void draw_overlay();
void overlay_mode(bool on);

// A line of the console's bitmap font at pixel (x, y) from the lower left.
void draw_text(int x, int y, const char* text);
