#pragma once
// The three texture-page chunks at the start of fourth- and fifth-generation
// files: 32-bit pages, 16-bit pages (only used when the 32-bit chunk is
// empty) and the misc pages, which take the last num_misc slots.
//
// Reads the page counts first and sets num_textiles and num_misc_textiles.
// Messages carry `reader` ("read_tr4_level" or "read_tr5_level").
#include <SDL.h>

#include <cstdint>

#include "level/level.h"

void read_tr4_textile_chunks(tr_level& level, SDL_RWops* src, const char* reader, uint32_t num_misc);
