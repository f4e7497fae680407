#pragma once
// The world's GL textures, renderer.textures: one texture name per 256 × 256
// page of the level's 32-bit pages, with a full mipmap chain, followed by
// one entry 0 that untextured faces bind. The world's faces keep page
// numbers; only these two need a current GL context.
struct tr_level;

// Deletes the names of a previous level first.
void textures_build(const tr_level& level);
// Deletes the names (nothing when the table is empty) and empties the table.
void textures_release();
