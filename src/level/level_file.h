#pragma once
// Level files: which generation a file is, and reading one whole.
//
// detect_level_version looks at the name ending and the first four bytes
// and never fails hard. open_level reads the file into memory and parses it
// from there; read_level stores the code, runs the generation's reader over
// the stream's bytes in memory and closes the stream. Any error in the file is fatal (console/log.h)
// with the reader's message; a level loads completely or not at all.
//
// No level file is larger than level_file_max_bytes: detection refuses a
// larger one from its size, and open_level stops reading a stream (a FIFO,
// a device) once it has delivered that much. open_level checks the version
// word as soon as it has read it, before the rest of the file.
//
// Generation codes (tr_level.game_version):
//   0 TR1, palette at the end        1 TR1, palette before the cameras
//   2 TR1 .TUB (palette early)       3 TR2, lightmap after the entities
//   4 TR2, lightmap before cameras   5 TR3      6, 7 TR4      8 TR5
//   127 not recognised (detection only)
#include <SDL.h>

#include <cstdint>

#include "level/level.h"

#include <string>

constexpr int32_t level_version_unknown = 127;

// Far above the largest level of any generation.
constexpr uint64_t level_file_max_bytes = uint64_t{256} << 20;

// The version words that open the files of each generation (the first four
// bytes, little-endian); the fifth generation's is the fourth's first one.
constexpr uint32_t tr1_version = 0x20;
constexpr uint32_t tr2_version = 0x2D;
constexpr uint32_t tr3_version_a = 0xFF080038;
constexpr uint32_t tr3_version_b = 0xFF180038;
constexpr uint32_t tr3_version_pages_only = 0xFF180034;  // palettes and pages only
constexpr uint32_t tr4_version = 0x00345254;             // "TR4\0"
constexpr uint32_t tr4_version_c = 0x63345254;           // "TR4c"

// Whether the reader of generation code takes a file that opens with word.
bool level_version_fits(int32_t code, uint32_t word);

// 127 for a file that is not a level. When cannot_open is given it tells
// the two apart: it says why the file could not be read at all ("can not
// be opened (No such file or directory)", "is a directory", "is not a
// regular file", "is larger than 256 MiB"), and stays empty for a file that
// was read but is no level. Nothing but a regular file is read, and a FIFO
// is opened without waiting for its writer, so detection cannot block or
// read without end.
int32_t detect_level_version(const char* path, std::string* cannot_open = nullptr);

// A level file held open from its detection to its reading, so that the
// file read is the one detected: a path swapped for a FIFO or another file
// in between changes nothing.
struct level_file {
    int fd = -1;        // blocking once detected; -1 when none is held
    uint64_t size = 0;  // as detection saw it
    std::string path;   // for the place of a fatal error
};

// detect_level_version, keeping the file open in `file` when it is a level
// (and leaving `file` closed otherwise).
int32_t detect_level_file(const char* path, level_file& file, std::string* cannot_open = nullptr);
void level_file_close(level_file& file);

// A file that cannot be opened is fatal "Invalid SDL_RWops"; a code of 9 or
// more "Invalid game version"; a first word that does not fit the code
// "Wrong level version"; more than level_file_max_bytes "Level file larger
// than 256 MiB". A second- or third-generation level takes its samples from
// MAIN.SFX in its folder (read_main_sfx, level/sound_records.h); a level
// read from a stream has none.
void open_level(tr_level& level, const char* path, int32_t code);
// The same for a file held from its detection, read from its start; the
// file is closed (and `file` left closed) whatever the outcome.
void open_level(tr_level& level, level_file& file, int32_t code);

// Fatal "Invalid SDL_RWops" for a null stream, "Invalid game version" for a
// code of 9 or more. A stream that is not a view (level/memory_stream.h) is
// first read whole into memory from its position, with the bounds and
// messages of open_level. Closes the stream.
void read_level(tr_level& level, SDL_RWops* src, int32_t code);

// The generation readers, one pass over the file in its block order.
void read_tr_level(tr_level& level, SDL_RWops* src, bool palette_early);   // tr1.cpp
void read_tr2_level(tr_level& level, SDL_RWops* src, bool lightmap_early); // tr2.cpp
void read_tr3_level(tr_level& level, SDL_RWops* src);                      // tr2.cpp
void read_tr4_level(tr_level& level, SDL_RWops* src);                      // tr4.cpp
void read_tr5_level(tr_level& level, SDL_RWops* src);                      // tr5.cpp
