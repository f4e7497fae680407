#pragma once
// Screenshots: the Print key asks for one; the frame drawing takes the
// requests after the frame is complete and before the buffers swap, the one
// moment the pixels can be read back reliably.

// One more screenshot for the end of this frame.
void screenshot_request();

// Takes every requested screenshot of this frame.
void take_pending_screenshots();

// Writes the current GL viewport's pixels to "screen_NNNNN.tga", counted
// from 00000 in every run.
void take_screenshot();
