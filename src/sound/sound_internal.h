#pragma once
// The sound system's record and the pieces of it that its files share;
// only src/sound includes this.
#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <vector>

#include "level/level.h"
#include "sound/sound.h"
#include "sound/sound_decode.h"

// A voice: one OpenAL source and what it plays for whom.
struct sound_voice {
    ALuint source = 0;
    bool busy = false;
    bool looped = false;
    const void* owner = nullptr;  // an entity, an ambient source, or null
    uint16_t sound_id = 0;
    vector3 position{};
    float volume = 0;  // the detail's, with its random part
    float range = 1;
};

// A level sample once played: its OpenAL buffer, or why there is none.
struct sound_buffer {
    ALuint buffer = 0;
    bool failed = false;  // no sample, or not decodable: silent
};

// An ambient source and the voice that plays it while it is heard.
struct sound_ambient {
    tr_sound_source source;
    int voice = -1;
    float wait = 0;  // seconds to the next roll of a one-shot's chance
};

struct sound_system {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool device_failed = false;  // tried once and none opened: silent for good
    int frames = 0;              // sound_frame calls so far
    bool filters = false;        // the device has the low-pass filter
    ALuint under_water_filter = 0;
    bool under_water = false;
    vector3 listener{};

    sound_voice voices[sound_voice_limit];

    // The level's sound (sound_level_load), empty without a level.
    std::vector<int16_t> sound_map;
    std::vector<tr_sound_details> details;
    std::vector<tr_sample> samples;
    std::vector<uint8_t> sample_data;
    std::vector<sound_buffer> buffers;  // one per sample, made when first played
    std::vector<uint32_t> alike;        // per sample, the first one with its bytes: one buffer serves both
    std::vector<sound_ambient> ambient;
    decoded_sound scratch;  // kept between decodes
    int decoded = 0;

    uint32_t random = 0x9E3779B9u;
};

extern sound_system sound;

// A number in [0, 1) from the system's own generator.
float sound_random();

// Voices (sound_voices.cpp). The gain a voice is heard at from the
// listener, its detail's volume faded linearly to 0 at its range.
float sound_heard_gain(float volume, float range, const vector3& position);
// A free voice, or the one heard least if a sound heard at `gain` would be
// heard more; -1 when the sound is dropped. A taken voice is stopped.
int sound_voice_take(float gain);
// Starts buffer on voice v, whose owner, sound, position, volume, range
// and loop are set, at pitch and with the listener's filter.
void sound_voice_start(int v, ALuint buffer, float pitch);
void sound_voice_stop(int v);
void sound_voices_apply_filter();
void sound_voices_reap();

// The detail sound_id maps to, or null (not mapped, or -1: silence).
const tr_sound_details* sound_details_of(uint16_t sound_id);
// Starts a sound of detail d on a voice (one of its samples at random,
// its random volume and pitch); nothing when it is not heard or no voice
// is to be had.
void sound_start(const tr_sound_details& d, uint16_t sound_id, const vector3& position, const void* owner,
                 bool looped);

// The buffer of sample k, decoded now if this is its first play; 0 when it
// has none.
ALuint sound_sample_buffer(uint32_t k);

// Ambient sources (sound_sources.cpp), each frame of dt seconds once the
// listener is set.
void sound_ambient_update(const world& w, float dt);

// Music (music.cpp), fed each frame; released with the device.
void music_frame();
void music_device_release();
