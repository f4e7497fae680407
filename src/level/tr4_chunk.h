#pragma once
// The zlib-compressed chunks of fourth- and fifth-generation level files.
//
// A chunk in the file is its uncompressed size, its compressed size and the
// compressed bytes. tr4_read_chunk reads the bytes and inflates them; the
// record readers then read them through a memory_stream. Every failure is
// fatal with the calling reader's name in the message ("<reader>:
// uncompress", "<reader>: uncompress size mismatch", ...).
#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "level/memory_stream.h"

// Largest uncompressed chunk accepted. Real chunks stay far below; a bigger
// declared size only comes from a corrupt or hostile file.
constexpr uint32_t tr4_max_chunk_size = 128u << 20;

// Reads comp_size compressed bytes from src (fewer is fatal read_message) and
// inflates them to exactly uncomp_size bytes; from a view stream they are
// inflated where they are, without a copy. Memory follows the output
// actually produced (beyond a few MiB), not the size the file declares.
// The check value (Adler-32) that a zlib stream carries for these bytes.
uint32_t chunk_adler32(const uint8_t* bytes, size_t size);

byte_block tr4_read_chunk(SDL_RWops* src, uint32_t uncomp_size, uint32_t comp_size,
                                    const char* reader, const char* read_message);

