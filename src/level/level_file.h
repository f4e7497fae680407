#pragma once
// Level files: which generation a file is, and reading one whole.
//
// detect_level_version looks at the name ending and the first four bytes
// and never fails hard. open_level reads the file into memory and parses it
// from a memory stream; read_level stores the code, runs the generation's
// reader and closes the stream. Any error in the file is fatal (console/log.h)
// with the reader's message; a level loads completely or not at all.
//
// Generation codes (tr_level.game_version):
//   0 TR1, palette at the end        1 TR1, palette before the cameras
//   2 TR1 .TUB (palette early)       3 TR2, lightmap after the entities
//   4 TR2, lightmap before cameras   5 TR3      6, 7 TR4      8 TR5
//   127 not recognised (detection only)
#include <SDL.h>

#include <cstdint>

#include "level/level.h"

constexpr int32_t level_version_unknown = 127;

int32_t detect_level_version(const char* path);

// A file that cannot be opened is fatal "Invalid SDL_RWops".
void open_level(tr_level& level, const char* path, int32_t code);

// Fatal "Invalid SDL_RWops" for a null stream, "Invalid game version" for a
// code of 9 or more. Closes the stream.
void read_level(tr_level& level, SDL_RWops* src, int32_t code);

// The generation readers, one pass over the file in its block order.
void read_tr_level(tr_level& level, SDL_RWops* src, bool palette_early);   // tr1.cpp
void read_tr2_level(tr_level& level, SDL_RWops* src, bool lightmap_early); // tr2.cpp
void read_tr3_level(tr_level& level, SDL_RWops* src);                      // tr2.cpp
void read_tr4_level(tr_level& level, SDL_RWops* src);                      // tr4.cpp
void read_tr5_level(tr_level& level, SDL_RWops* src);                      // tr5.cpp
