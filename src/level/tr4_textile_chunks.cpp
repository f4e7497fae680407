/*
 * Reads three page counts and then three chunks, each led by its uncompressed and compressed size.
 * The file's own pages fill the front of the page list and the misc pages its last slots. A chunk
 * with a compressed size of zero is absent, and which chunks were present decides whether the
 * later ones are inflated, skipped or given storage. The stream must therefore be consumed in this
 * order, including chunks whose content is not wanted.
 */
#include "level/tr4_textile_chunks.h"

#include <string>

#include "console/log.h"
#include "level/primitives.h"
#include "level/memory_stream.h"
#include "level/tr4_chunk.h"

namespace {

// 64-bit, so that a page count times a page size cannot wrap: 65536 pages of 262144 bytes already
// exceed 32 bits.
constexpr uint64_t page32_bytes = 256 * 256 * 4;
constexpr uint64_t page16_bytes = 256 * 256 * 2;

struct chunk_sizes {
    uint32_t uncomp = 0;
    uint32_t comp = 0;
};

// An uncompressed size of zero is fatal even for an absent chunk; only the compressed size may be
// zero.
chunk_sizes read_chunk_sizes(SDL_RWops* src, const char* reader, const char* name) {
    chunk_sizes sizes;
    sizes.uncomp = read_bitu32(src);
    sizes.comp = read_bitu32(src);
    if (sizes.uncomp == 0) fatal_error("%s: %s uncomp_size == 0", reader, name);
    return sizes;
}

std::string message(const char* reader, const char* what) { return std::string(reader) + ": " + what; }

}  // namespace

void read_tr4_textile_chunks(tr_level& level, SDL_RWops* src, const char* reader, uint32_t num_misc) {
    level.textiles32_loaded = 0;
    level.num_room_textiles = read_bitu16(src);
    level.num_obj_textiles = read_bitu16(src);
    level.num_bump_textiles = read_bitu16(src);
    level.num_misc_textiles = num_misc;
    // Three 16-bit counts and a small num_misc cannot overflow 32 bits. Counts of 10, 5 and 2 with
    // two misc pages give 19 slots, of which file_pages covers the first 17.
    level.num_textiles = level.num_room_textiles + level.num_obj_textiles + level.num_bump_textiles + num_misc;
    const uint32_t file_pages = level.num_textiles - num_misc;

    chunk_sizes c32 = read_chunk_sizes(src, reader, "textiles32");
    if (c32.comp != 0) {
        memory_stream chunk(tr4_read_chunk(src, c32.uncomp, c32.comp, reader, message(reader, "textiles32").c_str()),
                               reader);
        // The pages must be in the chunk before storage is taken for them.
        require_bytes(chunk.stream(), file_pages * page32_bytes, "read_tr4_textile32");
        array_resize_head_unset(level.textiles32, level.num_textiles, file_pages);
        for (uint32_t i = 0; i < file_pages; ++i) read_tr4_textile32(chunk.stream(), level.textiles32[i]);
        level.textiles32_loaded = 1;
    }

    chunk_sizes c16 = read_chunk_sizes(src, reader, "textiles16");
    if (c16.comp != 0) {
        // The 32-bit pages win. The packed bytes are still passed over, so that the misc chunk's
        // sizes are read from the right place.
        if (!level.textiles32.empty()) {
            skip_elements(src, c16.comp, 1);
        } else {
            memory_stream chunk(
                tr4_read_chunk(src, c16.uncomp, c16.comp, reader, message(reader, "textiles16").c_str()), reader);
            require_bytes(chunk.stream(), file_pages * page16_bytes, "read_tr2_textile16");
            array_resize(level.textiles16, level.num_textiles);
            for (uint32_t i = 0; i < file_pages; ++i) read_tr2_textile16(chunk.stream(), level.textiles16[i]);
        }
    }

    chunk_sizes misc = read_chunk_sizes(src, reader, "textiles32d");
    if (misc.comp != 0) {
        // Anything short of one page too many passes: with two misc pages the limit is 3 * 262144
        // = 786432 bytes, and that size itself is fatal.
        if (misc.uncomp >= (num_misc + 1) * page32_bytes)
            fatal_error("%s: num_misc_textiles > %u", reader, num_misc);
        if (level.textiles32.empty()) {
            // Without pages from either chunk the counts promise pages that
            // are nowhere in the file; converting them would index past the
            // 16-bit list, so stop here rather than take storage for them.
            if (file_pages > level.textiles16.count())
                array_out_of_bounds(level.textiles16.name(), file_pages - 1, level.textiles16.count());
            // Only the misc slots get filled below. textiles32_loaded stays 0, which marks the
            // front pages as not having come from the file in 32-bit form.
            array_resize(level.textiles32, level.num_textiles);
        }
        memory_stream chunk(tr4_read_chunk(src, misc.uncomp, misc.comp, reader, message(reader, "misc_textiles").c_str()),
                               reader);
        for (uint32_t i = file_pages; i < level.num_textiles; ++i) read_tr4_textile32(chunk.stream(), level.textiles32[i]);
    }
}
