// Samples become OpenAL buffers the first time they are played.
#include "sound/sound_internal.h"

// Returns 0 for silence. Samples of the same bytes are led to one shared entry, so they also share
// its failure.
ALuint sound_sample_buffer(uint32_t k) {
    if (k >= sound.buffers.size()) return 0;
    k = sound.alike[k];
    sound_buffer& b = sound.buffers[k];
    if (b.buffer || b.failed) return b.buffer;
    // Marked failed until the buffer is complete, so each early return below leaves the mark and a
    // bad sample is not decoded again at every play.
    b.failed = true;
    const tr_sample& s = sound.samples[k];
    if (s.size == 0 || uint64_t{s.offset} + s.size > sound.sample_data.size()) return 0;
    decoded_sound& d = sound.scratch;
    if (!sound_decode(sound.sample_data.data() + s.offset, s.size, d)) return 0;
    // Clears any older error, so the check below sees only those of this upload.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, d.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, d.pcm.data(),
                 static_cast<ALsizei>(d.pcm.size() * sizeof(int16_t)), d.rate);
    if (alGetError() != AL_NO_ERROR) {
        if (buffer) alDeleteBuffers(1, &buffer);
        return 0;
    }
    b.buffer = buffer;
    b.failed = false;
    ++sound.decoded;
    return buffer;
}
