#pragma once
// Level records outside the rooms, shared by every generation: floor data,
// meshes with their pointers, animations, state changes, dispatches, mesh
// trees, frame data with the moveables, static meshes, object and sprite
// textures, sprite sequences, boxes and entities.
//
// Each list reader reads its count (uint32) and the records in file order;
// the generation code picks the variant where the generations differ.
// Variants picked from level.game_version instead: the mesh layout (TR4 from
// code 6 on) and the moveable layout (TR5 for code 8).
#include <SDL.h>

#include <cstdint>

#include "level/level.h"
#include "level/room_records.h"

// uint32 word count, then the raw words into floor_data.
void read_tr_floor_data(tr_level& level, SDL_RWops* src);

// Mesh data words and mesh pointers: meshes are read once per distinct
// offset, in ascending order, and mesh_indices end up as indices into
// meshes. Extra slots (fewer distinct offsets than pointers) hold copies of
// the last mesh read.
void read_tr_mesh_data(tr_level& level, SDL_RWops* src);

// One mesh at the stream's position; TR4/TR5 meshes have faces with effects
// and no coloured faces.
void read_tr_mesh(SDL_RWops* src, tr_mesh& mesh, bool tr4_layout);

void read_tr_animations(tr_level& level, SDL_RWops* src, tr_gen gen);
void read_tr_state_changes(tr_level& level, SDL_RWops* src);
void read_tr_anim_dispatches(tr_level& level, SDL_RWops* src);
// The command words (level/anim_commands.h), after the animations: every
// animation's list must lie inside them, else fatal.
void read_tr_anim_commands(tr_level& level, SDL_RWops* src);

// The mesh tree word count must be a multiple of 4, else fatal
// `count_message` (each generation names itself); a quarter of it records.
void read_tr_mesh_trees(tr_level& level, SDL_RWops* src, const char* count_message);

// Frame words into frame_data (kept raw), then the moveables.
void read_tr_frame_data(tr_level& level, SDL_RWops* src);

void read_tr_static_meshes(tr_level& level, SDL_RWops* src);

// TR1-TR3 layout (20 bytes) or TR4 layout (38 bytes); TR5 reads its own
// list record by record with read_tr4_object_texture.
void read_tr_object_textures(tr_level& level, SDL_RWops* src, tr_gen gen);
void read_tr4_object_texture(SDL_RWops* src, tr_object_texture& texture);

void read_tr_sprite_textures(tr_level& level, SDL_RWops* src);
void read_tr_sprite_sequences(tr_level& level, SDL_RWops* src);

// TR1 boxes in world units (20 bytes); TR2-TR5 in 1024-unit cells (8 bytes).
void read_tr_boxes(tr_level& level, SDL_RWops* src, tr_gen gen);

// TR1 22 bytes; TR2-TR5 24 bytes (TR2 converts intensities, later ones not).
void read_tr_entities(tr_level& level, SDL_RWops* src, tr_gen gen);
// The fixed cameras: a 32-bit count, then position, room and flags each.
void read_tr_cameras(tr_level& level, SDL_RWops* src);
