#pragma once
// The sound blocks of every generation: the sound sources, the sound map,
// the sound details, the sample indices and the samples themselves.
//
// Where the samples are:
//   first generation   a block of bytes in the level, the sample indices
//                      byte offsets into it (each sample a whole WAV file)
//   second, third      MAIN.SFX in the level's folder: WAV files back to
//                      back, the sample indices their numbers in it
//   fourth, fifth      after the level data: a count, then per sample its
//                      uncompressed size, its stored size and that many
//                      bytes of a WAV file
// Every reader keeps only what sample_indices name (level.h: samples), as
// stored, each WAV of MAIN.SFX once however many indices name it;
// decoding is left to the sound system. Bad counts, offsets and
// sizes in the level file are fatal like every other block's; a missing or
// damaged MAIN.SFX leaves the level silent with one log line.
#include <SDL.h>

#include <cstdint>

#include "level/level.h"
#include "level/room_records.h"

// uint32 count, then 16 bytes each: position (3 x int32), sound id, flags.
void read_tr_sound_sources(tr_level& level, SDL_RWops* src);

// `entries` int16 sound map entries (256 in the first generation, 370 in the
// second to fourth, 2048 in the level editor's extended fourth, 450 in the
// fifth).
void read_tr_sound_map(tr_level& level, SDL_RWops* src, uint32_t entries);

// uint32 count, then 8 bytes each: the first and second generations'
// sample, volume, chance and flags (uint16 each), or the later ones'
// sample (uint16), volume, range, chance, pitch (a byte each) and flags.
void read_tr_sound_details(tr_level& level, SDL_RWops* src, tr_gen gen);

// uint32 count, then that many uint32 sample indices.
void read_tr_sample_indices(tr_level& level, SDL_RWops* src);

// First generation: the uint32 number of sample bytes and the bytes, then
// the sample indices. An offset at or past the end of the bytes is fatal
// "read_tr_level: sample offset past the samples"; each sample runs to the
// end of its WAV file's RIFF chunk, or of the block if that ends first.
void read_tr1_samples(tr_level& level, SDL_RWops* src);

// Fourth and fifth generation, at the end of the level data; a file that
// ends right there has no samples. `reader` names the generation's reader
// in the messages ("read_tr4_level: samples: SDL_RWread(buffer)").
void read_tr4_samples(tr_level& level, SDL_RWops* src, const char* reader);

// Second and third generation: the samples from MAIN.SFX in the folder of
// level_path, as sample_indices name them.
void read_main_sfx(tr_level& level, const char* level_path);
