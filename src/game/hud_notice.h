#pragma once
// A short line the HUD shows over the picture for a few seconds: what was
// just picked up, what a hole needs. It also goes to the console, so that
// con_echo carries it to standard output. One record, cleared at every
// level start.
void hud_notice_show(const char* text);
// The line shown now, "" for none.
const char* hud_notice_text();
// Its time runs while the game runs.
void hud_notice_update(float dt);
void hud_notice_clear();
