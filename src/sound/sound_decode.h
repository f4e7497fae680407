#pragma once
// A sound sample decoded from memory by libsndfile: any WAV file it reads
// (PCM of any width, IMA and Microsoft ADPCM and the rest), to 16-bit PCM.
#include <cstddef>
#include <cstdint>
#include <vector>

struct decoded_sound {
    std::vector<int16_t> pcm;  // frames * channels values, interleaved
    int channels = 0;
    int rate = 0;
};

// False, with out.pcm empty, for bytes libsndfile cannot read, a sample of
// no frames or of more than two channels, or one that would decode to more
// than such a file can hold (a header that lies about its length). The
// storage of out is kept for the next sample.
bool sound_decode(const uint8_t* bytes, size_t size, decoded_sound& out);
