#pragma once
// Loading a level: the one sequence that takes a level file to a drawn
// world. load_level reads the file into a level record, converts its pages,
// prints its summary and builds a world of its own from it; once that world
// is whole, lets the renderer, the game and the physics world let go of the
// old one and throws it away; puts the new world in its place with its
// physics bodies, its entities, its textures and its sound; and hands it to
// the renderer. The record lives only inside the call.

// False, with nothing changed, when the file is not recognised as a level:
// one console line and one d_log.txt line say whether it could not be
// opened (and why) or is no level. A recognised file with errors ends the
// program (fatal_error), as at start, where no game is running yet.
bool load_level(const char* path);
// The same for "map" and the saves of another level, which keep the game
// in progress: a file that fails at any stage of the read or the build is
// false as well, with nothing changed, its error (and where it was found)
// on the console and, as every fatal error, in d_log.txt.
bool load_level_keeping(const char* path);

// The loaded world let go of in the reverse order of its making: the
// renderer's reference, the level's sound, the entities with their bodies, the physics bodies
// of rooms, static meshes and balls, then the world itself.
void level_release_world();

// Keeps the memory a level frees for the next one: levels follow one
// another at much the same size, and memory given back to the system comes
// back one page fault at a time while the next level loads. Called once at
// start-up, before anything is allocated.
void level_memory_keep();
