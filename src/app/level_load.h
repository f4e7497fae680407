#pragma once
// Loading a level: the one sequence that takes a level file to a drawn
// world. load_level reads the file into a level record, converts its pages
// and prints its summary; lets the renderer and the game let go of the old
// world and throws it away; builds the new world, its entities and its
// textures; and hands the world to the renderer. The record lives only
// inside the call.

// False, with nothing changed, when the file is not recognised as a level.
// A recognised file with errors ends the program (fatal_error).
bool load_level(const char* path);
