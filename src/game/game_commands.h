#pragma once
// The game's console commands: "goto", "save", "load" and "room_info", and
// the help lines of the camera cvars.
void game_register_commands();
