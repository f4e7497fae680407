/*
 * Loads a level's sound data: sources, the sound map, details, and samples kept as offset and size
 * ranges into one shared buffer, level.sample_data. The samples come from a block with an offset
 * list, from size-prefixed records, or from MAIN.SFX beside the level. That last route picks its
 * samples through level.sample_indices, so the indices must be read first. Level data that ends
 * early is fatal, while a MAIN.SFX that cannot be read or is damaged is only logged.
 */
#include "level/sound_records.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/log.h"
#include "console/read_file.h"
#include "level/level_file.h"
#include "level/memory_stream.h"
#include "level/primitives.h"

namespace {

constexpr uint32_t tr4_sample_header_bytes = 8;  // uncompressed and stored size

// The bytes of the WAV file at offset of data: its RIFF chunk, or what is
// left of data when that is shorter or no RIFF chunk starts there.
uint32_t wav_extent(const std::vector<uint8_t>& data, uint32_t offset) {
    // The offset must not exceed data.size(), or this unsigned subtraction wraps.
    const uint64_t left = data.size() - offset;
    // The RIFF size field leaves out its own 8-byte header, so a field of 36 gives 44 bytes. The
    // sum is made in 64 bits so that a huge field cannot wrap, then is cut to what is left.
    if (left >= 8 && std::memcmp(data.data() + offset, "RIFF", 4) == 0)
        return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{le32(data.data() + offset + 4)} + 8, left));
    return static_cast<uint32_t>(left);
}

// Appends `size` bytes of the stream to sample_data as the sample s: from
// a view's own bytes in one copy, else through a read.
void read_sample_bytes(tr_level& level, SDL_RWops* src, uint32_t size, tr_sample& s, const char* message) {
    // Checked before the buffer grows, so a false size fails without allocating for it.
    require_bytes(src, size, message);
    s.offset = static_cast<uint32_t>(level.sample_data.size());
    s.size = size;
    view_bytes v;
    if (view_of(src, v)) {
        level.sample_data.insert(level.sample_data.end(), v.here, v.here + size);
        // Copying from the view does not move the stream, so it has to be advanced by hand.
        SDL_RWseek(src, static_cast<int>(size), RW_SEEK_CUR);
        return;
    }
    level.sample_data.resize(level.sample_data.size() + size);
    if (size && SDL_RWread(src, level.sample_data.data() + s.offset, 1, static_cast<int>(size)) != static_cast<int>(size))
        fatal_error("%s", message);
}

// Keeps the trailing slash so that a file name can be appended directly: "data/x.TR2" gives
// "data/".
std::string folder_of(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? std::string(path, static_cast<size_t>(slash - path + 1)) : std::string();
}

}  // namespace

void read_tr_sound_sources(tr_level& level, SDL_RWops* src) {
    read_record_list(src, level.sound_sources, read_bitu32(src), "iiiHH", [](record_block& b, tr_sound_source& s) {
        // vertex32 flips y and z: a stored (100, 200, -300) becomes (100, -200, 300).
        s.position = b.vertex32();
        s.sound_id = b.u16();
        s.flags = b.u16();
    });
}

// The map has no count of its own in the stream, so the caller supplies the number of entries.
void read_tr_sound_map(tr_level& level, SDL_RWops* src, uint32_t entries) {
    read_record_list(src, level.sound_map, entries, "h", [](record_block& b, int16_t& v) { v = b.i16(); });
}

void read_tr_sound_details(tr_level& level, SDL_RWops* src, tr_gen gen) {
    const bool early = gen == tr_gen::tr1 || gen == tr_gen::tr2;
    auto decode = [early](record_block& b, tr_sound_details& d) {
        d.sample = b.u16();
        if (early) {
            // Values above 32767 are clamped, so 40000 gives full volume 1.0.
            d.volume = std::min<uint16_t>(b.u16(), 32767) / 32767.0f;
            const uint16_t chance = b.u16();
            // A stored chance of 0 means the sound always plays, hence 1.0; 16384 gives about 0.5.
            d.chance = chance == 0 ? 1.0f : std::min<uint16_t>(chance, 32767) / 32767.0f;
            d.range = sound_range_default;
            d.pitch = 0;
        } else {
            d.volume = b.u8() / 255.0f;
            const uint8_t range = b.u8();
            // The byte counts 1024-unit cells: 8 becomes 8192 units, and 0 selects the default
            // range.
            d.range = range == 0 ? sound_range_default : range * 1024.0f;
            const uint8_t chance = b.u8();
            d.chance = chance == 0 ? 1.0f : chance / 255.0f;
            d.pitch = b.i8();
        }
        d.flags = b.u16();
    };
    // Both layouts take 8 bytes, but their fields differ, so the choice here must match the branch
    // taken in decode.
    read_record_list(src, level.sound_details, read_bitu32(src), early ? "HHHH" : "HBBBbH", decode);
}

void read_tr_sample_indices(tr_level& level, SDL_RWops* src) {
    read_record_list(src, level.sample_indices, read_bitu32(src), "I", [](record_block& b, uint32_t& v) { v = b.u32(); });
}

// The indices are byte offsets into the block just read and are stored unshifted, so sample_data
// must be empty on entry.
void read_tr1_samples(tr_level& level, SDL_RWops* src) {
    const uint32_t bytes = read_bitu32(src);
    tr_sample block;
    read_sample_bytes(level, src, bytes, block, "read_tr_level: samples: SDL_RWread(buffer)");
    read_tr_sample_indices(level, src);
    array_resize(level.samples, level.sample_indices.count());
    for (uint32_t k = 0; k < level.samples.count(); ++k) {
        const uint32_t offset = level.sample_indices[k];
        // Keeps wav_extent's subtraction from wrapping; with an empty block, any index is fatal.
        if (offset >= bytes) fatal_error("read_tr_level: sample offset past the samples");
        level.samples[k] = {offset, wav_extent(level.sample_data, offset)};
    }
}

void read_tr4_samples(tr_level& level, SDL_RWops* src, const char* reader) {
    const uint64_t left = stream_bytes_left(src);
    // A stream already at its end simply has no samples, which is not an error.
    if (left == 0) return;
    const std::string message = std::string(reader) + ": samples: SDL_RWread(buffer)";
    // The samples take at most what is left of the file.
    level.sample_data.reserve(static_cast<size_t>(left));
    read_stream_list(src, level.samples, read_bitu32(src), tr4_sample_header_bytes, "read_bitu32",
                     [&](tr_sample& s) {
                         read_bitu32(src);  // the size decoded, which the decoder finds itself
                         read_sample_bytes(level, src, read_bitu32(src), s, message.c_str());
                     });
}

void read_main_sfx(tr_level& level, const char* level_path) {
    if (level.sample_indices.count() == 0 || !level_path) return;
    const std::string path = folder_of(level_path) + "MAIN.SFX";
    std::vector<uint8_t> bytes;
    const file_read r = read_file(path.c_str(), bytes, level_file_max_bytes);
    if (!r.ok()) {
        log_append("d_log.txt", "Sound: \"%s\" %s, the level is silent\n", path.c_str(), file_read_problem(r).c_str());
        return;
    }
    // WAV files back to back; a damaged one ends the list there.
    std::vector<tr_sample> wavs;
    size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < 8 || std::memcmp(bytes.data() + at, "RIFF", 4) != 0) break;
        const uint64_t size = uint64_t{le32(bytes.data() + at + 4)} + 8;
        // A WAV that claims more than the remaining bytes is dropped whole, not shortened.
        if (size > bytes.size() - at) break;
        wavs.push_back({static_cast<uint32_t>(at), static_cast<uint32_t>(size)});
        at += static_cast<size_t>(size);
    }
    if (at < bytes.size())
        log_append("d_log.txt", "Sound: \"%s\" is damaged after its first %zu samples\n", path.c_str(), wavs.size());

    // Each WAV is copied once, however many indices name it, so the
    // samples never take more than MAIN.SFX itself.
    std::vector<bool> copied(wavs.size(), false);
    array_resize(level.samples, level.sample_indices.count());
    // samples[k] belongs to sample_indices[k], so an index without a WAV keeps its slot and later
    // entries do not shift.
    for (uint32_t k = 0; k < level.samples.count(); ++k) {
        const uint32_t n = level.sample_indices[k];
        if (n >= wavs.size()) continue;  // named but not there: silent
        if (!copied[n]) {
            // The offset changes meaning here, from a place in MAIN.SFX to one in sample_data, so
            // the old value is saved for the copy. With indices 3, 3 the second pass finds
            // copied[3] set and reuses the same range.
            const uint32_t from = wavs[n].offset;
            wavs[n].offset = static_cast<uint32_t>(level.sample_data.size());
            level.sample_data.insert(level.sample_data.end(), bytes.begin() + from, bytes.begin() + from + wavs[n].size);
            copied[n] = true;
        }
        level.samples[k] = wavs[n];
    }
}
