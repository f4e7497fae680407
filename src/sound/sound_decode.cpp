/*
 * Turns an encoded sound held in memory into interleaved 16-bit values. sound_decode wraps the
 * caller's bytes in a memory_file on its stack, and libsndfile reads them through the callbacks,
 * which share the position `at`. The bytes are borrowed, so they must stay valid for the whole
 * call; the file handle is closed before the memory_file goes.
 */
#include "sound/sound_decode.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace {

// A file of bytes in memory, as libsndfile's virtual I/O reads it.
struct memory_file {
    const uint8_t* bytes;
    sf_count_t size;
    sf_count_t at;
};

sf_count_t file_length(void* user) { return static_cast<memory_file*>(user)->size; }

sf_count_t file_seek(sf_count_t offset, int whence, void* user) {
    memory_file& f = *static_cast<memory_file*>(user);
    const sf_count_t from = whence == SEEK_CUR ? f.at : whence == SEEK_END ? f.size : 0;
    // Seeking exactly to the end is allowed and makes the next read return 0; a refused seek
    // leaves the position where it was.
    const sf_count_t to = from + offset;
    if (to < 0 || to > f.size) return -1;
    f.at = to;
    return f.at;
}

sf_count_t file_read(void* out, sf_count_t count, void* user) {
    memory_file& f = *static_cast<memory_file*>(user);
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, f.size - f.at));
    if (n > 0) std::memcpy(out, f.bytes + f.at, static_cast<size_t>(n));
    f.at += n;
    return n;
}

sf_count_t file_write(const void*, sf_count_t, void*) { return 0; }
sf_count_t file_tell(void* user) { return static_cast<memory_file*>(user)->at; }

// No codec makes more than four 16-bit values of a byte (4-bit ADPCM gives
// two); the margin covers headers of tiny files.
constexpr size_t values_per_byte = 4;
constexpr size_t values_margin = 4096;
constexpr sf_count_t read_frames = 4096;

}  // namespace

bool sound_decode(const uint8_t* bytes, size_t size, decoded_sound& out) {
    out.pcm.clear();
    out.channels = out.rate = 0;
    if (!bytes || size == 0) return false;
    memory_file f{bytes, static_cast<sf_count_t>(size), 0};
    SF_VIRTUAL_IO io{file_length, file_seek, file_read, file_write, file_tell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &f);
    if (!file) return false;
    bool ok = info.channels >= 1 && info.channels <= 2 && info.samplerate > 0;
    const size_t most = size * values_per_byte + values_margin;
    while (ok) {
        const size_t at = out.pcm.size();
        const size_t want = static_cast<size_t>(read_frames) * static_cast<size_t>(info.channels);
        // Checked before growing, so the storage stays bounded whatever the header claims. A mono
        // file of 10000 bytes may fill 44096 values: ten full blocks give 40960, and an eleventh
        // would need 45056 and is refused.
        if (at + want > most) {
            ok = false;
            break;
        }
        out.pcm.resize(at + want);
        const sf_count_t got = sf_readf_short(file, out.pcm.data() + at, read_frames);
        // Cuts the block to the frames really read; an error counts as none.
        out.pcm.resize(at + static_cast<size_t>(std::max<sf_count_t>(got, 0)) * static_cast<size_t>(info.channels));
        if (got < read_frames) break;
    }
    sf_close(file);
    if (!ok || out.pcm.empty()) {
        out.pcm.clear();
        return false;
    }
    out.channels = info.channels;
    out.rate = info.samplerate;
    return true;
}
