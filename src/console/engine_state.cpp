/*
 * Holds the program-wide state, at its defaults until the shell writes it.
 */
#include "console/engine_state.h"

screen_settings_t screen_settings;
float frame_time = 0.0f;
bool exit_requested = false;
