// The bounded set of voices: taking one, starting, stopping, the under-water
// filter, and freeing those that have played to their end.
#include <AL/efx.h>

#include <cmath>

#include "sound/sound_internal.h"

namespace {

// Within this distance a sound is heard at its full volume.
constexpr float full_volume_distance = 256.0f;

// Filter 0 takes the low-pass off again when the listener is out of the water.
void set_filter(const sound_voice& v) {
    if (!sound.filters) return;
    alSourcei(v.source, AL_DIRECT_FILTER, sound.under_water ? static_cast<ALint>(sound.under_water_filter) : 0);
}

}  // namespace

float sound_heard_gain(float volume, float range, const vector3& position) {
    const float dx = position.x - sound.listener.x, dy = position.y - sound.listener.y,
                dz = position.z - sound.listener.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (d >= range) return 0.0f;
    // A range within the full-volume distance has no fade, which also keeps the divisor below
    // positive. Otherwise, with volume 0.8 and range 1280, a sound 768 away is heard at 0.8 * 512
    // / 1024 = 0.4.
    if (d <= full_volume_distance || range <= full_volume_distance) return volume;
    return volume * (range - d) / (range - full_volume_distance);
}

// A free voice ends the search at once, with nothing stopped. Otherwise the quietest voice
// strictly below `gain` is stopped: against 0.3, voices at 0.5, 0.2 and 0.1 give up the last.
// Equal loudness displaces nobody.
int sound_voice_take(float gain) {
    int least = -1;
    float least_gain = gain;
    for (int v = 0; v < sound_voice_limit; ++v) {
        const sound_voice& voice = sound.voices[v];
        if (!voice.source) continue;
        if (!voice.busy) return v;
        const float heard = sound_heard_gain(voice.volume, voice.range, voice.position);
        if (heard < least_gain) {
            least = v;
            least_gain = heard;
        }
    }
    if (least >= 0) sound_voice_stop(least);
    return least;
}

void sound_voice_start(int v, ALuint buffer, float pitch) {
    sound_voice& voice = sound.voices[v];
    voice.busy = true;
    const ALuint s = voice.source;
    // OpenAL refuses a new buffer on a playing source, so the voice must be stopped first, as
    // sound_voice_take leaves it.
    alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
    alSource3f(s, AL_POSITION, voice.position.x, voice.position.y, voice.position.z);
    alSourcef(s, AL_GAIN, voice.volume);
    alSourcef(s, AL_PITCH, pitch);
    alSourcef(s, AL_REFERENCE_DISTANCE, full_volume_distance);
    // Kept above the reference distance, so the span between the two is never zero.
    alSourcef(s, AL_MAX_DISTANCE, voice.range > full_volume_distance ? voice.range : full_volume_distance + 1.0f);
    alSourcef(s, AL_ROLLOFF_FACTOR, 1.0f);
    alSourcei(s, AL_LOOPING, voice.looped ? AL_TRUE : AL_FALSE);
    set_filter(voice);
    alSourcePlay(s);
}

void sound_voice_stop(int v) {
    sound_voice& voice = sound.voices[v];
    if (voice.source) {
        alSourceStop(voice.source);
        // Detached because OpenAL will not delete a buffer that a source still holds.
        alSourcei(voice.source, AL_BUFFER, 0);
    }
    // An ambient source must forget the voice, or it would count as still playing and could later
    // stop another sound there.
    for (sound_ambient& a : sound.ambient)
        if (a.voice == v) a.voice = -1;
    const ALuint source = voice.source;
    voice = sound_voice{};
    voice.source = source;
}

// A playing source keeps the filter it was given, so a change of sound.under_water reaches busy
// voices only through this; idle ones get theirs when started.
void sound_voices_apply_filter() {
    for (const sound_voice& v : sound.voices)
        if (v.busy) set_filter(v);
}

void sound_voices_reap() {
    for (int v = 0; v < sound_voice_limit; ++v) {
        const sound_voice& voice = sound.voices[v];
        // Looped voices do not run out; they end only by being stopped.
        if (!voice.busy || voice.looped) continue;
        ALint state = AL_STOPPED;
        alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED) sound_voice_stop(v);
    }
}
