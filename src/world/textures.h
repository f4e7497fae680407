#pragma once
// The world's GL textures: one texture name per 256 × 256 page of the level's
// 32-bit pages, with a full mipmap chain, followed by one entry 0 that
// untextured faces bind. These two need a current GL context; the rest of the
// world builds without one.
struct world;
struct tr_level;

void textures_build(world& w, const tr_level& level);
// Deletes the names (nothing when the table is empty) and empties the table.
void textures_release(world& w);
