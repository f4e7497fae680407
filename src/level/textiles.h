#pragma once
// Turning a level's texture pages into the 32-bit RGBA pages the world
// builder uploads.
//
// Called once after open_level, before the world is built. TR1 pages go
// through the palette (index 0 transparent); later generations convert
// their 16-bit pages (bit 15 clear transparent) unless the file already
// carried 32-bit pages. The misc pages of TR4/TR5 are left as read.
#include <cstdint>

#include "level/level.h"

void convert_textiles(tr_level& level);

// Single pages, exposed for the tests and the tools.
void convert_textile8(const tr_textile8& src, const tr_colour palette[256], tr4_textile32& dst);
void convert_textile16(const tr2_textile16& src, tr4_textile32& dst);
