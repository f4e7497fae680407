/*
 * Owns the OpenAL device and the level's sound tables, and decides which requested sounds start.
 * sound_frame drives it: it opens the device late, moves the listener, then looks after voices,
 * ambient sounds and music. A request goes through sound_play, which looks up the details, rolls
 * the chance and handles repeats, and then sound_start, which picks sample, volume, pitch and
 * voice. Everything shares the global record sound; a level's data must be released while the
 * device is still open, as its buffers belong to it.
 */
#include "sound/sound.h"

#include <AL/efx.h>

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "console/console.h"
#include "console/cvar.h"
#include "console/log.h"
#include "sound/music.h"
#include "sound/sound_internal.h"
#include "world/render_mesh.h"

sound_system sound;

namespace {

cvar_cached enable_cvar{"snd_enable"};
cvar_cached volume_cvar{"snd_volume"};

// Under water the low notes come through and the high ones hardly at all.
constexpr float under_water_gain = 0.8f;
// The two gains multiply: high notes come through at 0.8 × 0.05 = 0.04 of their level.
constexpr float under_water_gain_hf = 0.05f;

void say(const char* line) {
    console_print(line);
    log_append("d_log.txt", "%s\n", line);
}

// Needs a current context. The EFX functions are fetched at run time, and sound.filters turns true
// when the extension, all three functions and every call succeeded.
void make_under_water_filter() {
    if (!alcIsExtensionPresent(sound.device, "ALC_EXT_EFX")) return;
    auto gen = reinterpret_cast<LPALGENFILTERS>(alGetProcAddress("alGenFilters"));
    auto set_int = reinterpret_cast<LPALFILTERI>(alGetProcAddress("alFilteri"));
    auto set_float = reinterpret_cast<LPALFILTERF>(alGetProcAddress("alFilterf"));
    if (!gen || !set_int || !set_float) return;
    alGetError();
    gen(1, &sound.under_water_filter);
    set_int(sound.under_water_filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    set_float(sound.under_water_filter, AL_LOWPASS_GAIN, under_water_gain);
    set_float(sound.under_water_filter, AL_LOWPASS_GAINHF, under_water_gain_hf);
    sound.filters = alGetError() == AL_NO_ERROR;
}

// Also cleans up after a half-finished open_device, so each handle is tested first. Sources go
// before buffers, because OpenAL will not delete a buffer still attached to a source.
void close_device() {
    music_device_release();
    for (sound_voice& v : sound.voices) {
        if (v.source) alDeleteSources(1, &v.source);
        v = sound_voice{};
    }
    for (sound_buffer& b : sound.buffers) {
        if (b.buffer) alDeleteBuffers(1, &b.buffer);
        b = sound_buffer{};
    }
    if (sound.under_water_filter) {
        if (auto del = reinterpret_cast<LPALDELETEFILTERS>(alGetProcAddress("alDeleteFilters")))
            del(1, &sound.under_water_filter);
        sound.under_water_filter = 0;
    }
    sound.filters = false;
    // The order is fixed: a context must not be current when destroyed, and a device cannot close
    // while it has contexts.
    alcMakeContextCurrent(nullptr);
    if (sound.context) alcDestroyContext(sound.context);
    if (sound.device) alcCloseDevice(sound.device);
    sound.context = nullptr;
    sound.device = nullptr;
}

void open_device() {
    sound.device = alcOpenDevice(nullptr);
    if (sound.device) sound.context = alcCreateContext(sound.device, nullptr);
    if (!sound.context || !alcMakeContextCurrent(sound.context)) {
        close_device();
        // Keeps sound_frame from trying to open a device again every frame.
        sound.device_failed = true;
        say("Sound: no sound device, the engine is silent");
        return;
    }
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    for (sound_voice& v : sound.voices) {
        // Clears older errors, so that a failure is charged to this voice alone.
        alGetError();
        alGenSources(1, &v.source);
        if (alGetError() != AL_NO_ERROR) v.source = 0;  // a device with fewer voices
    }
    make_under_water_filter();
    sound.under_water = false;
}

void stop_all_voices() {
    for (int v = 0; v < sound_voice_limit; ++v)
        if (sound.voices[v].busy) sound_voice_stop(v);
}

}  // namespace

float sound_random() {
    // xorshift32: the same sequence every run, no allocation, no lock.
    uint32_t x = sound.random;
    // A state of 0 would stay 0 through all three steps, so the seed must be nonzero.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    sound.random = x;
    // The upper 24 bits fit a float exactly; the largest result is 16777215 / 16777216, so 1 is
    // never reached.
    return static_cast<float>(x >> 8) * (1.0f / 16777216.0f);
}

// Overwrites the record without freeing OpenAL objects, so it must not run while a device is open.
void sound_init() { sound = sound_system{}; }

void sound_release() {
    sound_level_release();
    close_device();
    sound = sound_system{};
}

void sound_level_load(tr_level& level, const std::string& level_path) {
    sound_level_release();
    sound.sound_map.assign(level.sound_map.begin(), level.sound_map.end());
    sound.details.assign(level.sound_details.begin(), level.sound_details.end());
    sound.samples.assign(level.samples.begin(), level.samples.end());
    // Takes the sample bytes over instead of copying them; the level has none afterwards.
    sound.sample_data = std::move(level.sample_data);
    level.sample_data = std::vector<uint8_t>();
    sound.buffers.assign(sound.samples.size(), sound_buffer{});
    sound.alike.resize(sound.samples.size());
    std::unordered_map<uint64_t, uint32_t> first;
    for (uint32_t k = 0; k < sound.samples.size(); ++k) {
        const tr_sample& s = sound.samples[k];
        // Maps each sample to the first one with the same offset and size, as emplace keeps an
        // existing entry. If samples 3 and 7 share both, alike[7] is 3; a unique sample maps to
        // itself.
        sound.alike[k] = first.emplace(uint64_t{s.offset} << 32 | s.size, k).first->second;
    }
    for (const tr_sound_source& s : level.sound_sources) {
        sound_ambient a{s, -1};
        // Converts the copy; the level's own record keeps its level coordinates.
        a.source.position = world_position_from_level(s.position);
        sound.ambient.push_back(a);
    }
    music_level_load(level_path);
}

void sound_level_release() {
    // Playback stops before the buffers go, since a buffer in use by a source cannot be deleted.
    stop_all_voices();
    music_stop();
    for (sound_buffer& b : sound.buffers)
        if (b.buffer) alDeleteBuffers(1, &b.buffer);
    // Swapping with an empty temporary gives the memory back, where clear would keep the capacity.
    std::vector<sound_buffer>().swap(sound.buffers);
    std::vector<uint32_t>().swap(sound.alike);
    std::vector<int16_t>().swap(sound.sound_map);
    std::vector<tr_sound_details>().swap(sound.details);
    std::vector<tr_sample>().swap(sound.samples);
    std::vector<uint8_t>().swap(sound.sample_data);
    std::vector<sound_ambient>().swap(sound.ambient);
    decoded_sound().pcm.swap(sound.scratch.pcm);
    sound.decoded = 0;
}

bool sound_enabled() { return enable_cvar.value() != 0.0f; }
// False until sound_frame has opened the device, so requests made before that are dropped, not
// kept for later.
bool sound_active() { return sound.device && sound_enabled(); }

void sound_frame(const world& w, const sound_listener& l, float dt) {
    ++sound.frames;
    const bool enabled = enable_cvar.value() != 0.0f;
    if (!sound.device) {
        // Not in the first frame: opening a device takes its time.
        if (!enabled || sound.device_failed || sound.frames < 2) return;
        open_device();
        if (!sound.device) return;
    }
    // The device stays open for switching back on. A track cut off here does not resume, since
    // music_play has marked it as played.
    if (!enabled) {
        stop_all_voices();
        music_stop();
        return;
    }
    sound.listener = l.position;
    const float orientation[6] = {l.forward.x, l.forward.y, l.forward.z, l.up.x, l.up.y, l.up.z};
    alListener3f(AL_POSITION, l.position.x, l.position.y, l.position.z);
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerf(AL_GAIN, std::clamp(volume_cvar.value(), 0.0f, 1.0f));
    // open_device sets the flag to false, so a listener already under water in the first frame
    // counts as a change too.
    if (l.under_water != sound.under_water) {
        sound.under_water = l.under_water;
        sound_voices_apply_filter();
    }
    sound_voices_reap();
    sound_ambient_update(w, dt);
    music_frame();
}

void sound_play(uint16_t sound_id, const vector3& position, const void* owner) {
    if (!sound_active()) return;
    const tr_sound_details* d = sound_details_of(sound_id);
    if (!d) return;  // not mapped, or -1: silence
    // With a chance of 0.25 a draw of 0.1 plays and 0.25 does not; a chance of 1 makes no draw.
    if (d->chance < 1.0f && sound_random() >= d->chance) return;
    const sound_loop mode = sound_loop_mode(*d);
    // Looks for a voice already playing this sound for the same owner; null owners match each
    // other. Waiting and looped sounds then drop the request, and a restarting one begins again at
    // the new position with its old volume and pitch. In other modes a further voice starts beside
    // it.
    for (int v = 0; v < sound_voice_limit; ++v) {
        sound_voice& voice = sound.voices[v];
        if (!voice.busy || voice.owner != owner || voice.sound_id != sound_id) continue;
        if (mode == sound_loop_wait || mode == sound_loop_looped) return;
        if (mode == sound_loop_restart) {
            voice.position = position;
            alSource3f(voice.source, AL_POSITION, position.x, position.y, position.z);
            alSourceRewind(voice.source);
            alSourcePlay(voice.source);
            return;
        }
    }
    sound_start(*d, sound_id, position, owner, mode == sound_loop_looped);
}

void sound_start(const tr_sound_details& d, uint16_t sound_id, const vector3& position, const void* owner,
                 bool looped) {
    const uint32_t count = sound_sample_count(d);
    // Picks one of a run of consecutive samples: first sample 10, count 4 and a draw of 0.6 give
    // 10 + 2 = 12.
    const uint32_t k = d.sample + (count > 1 ? std::min(count - 1, static_cast<uint32_t>(sound_random() * count)) : 0);
    float volume = d.volume;
    // Lowers the volume by up to a quarter.
    if (d.flags & sound_random_volume) volume *= 1.0f - 0.25f * sound_random();
    // A pitch field of 32 gives 1.25. The random factor of 0.9 to 1.1 comes after the clamp, so
    // the result can leave 0.5 to 2 and lies between 0.45 and 2.2.
    float pitch = std::clamp(1.0f + d.pitch / 128.0f, 0.5f, 2.0f);
    if (d.flags & sound_random_pitch) pitch *= 0.9f + 0.2f * sound_random();
    const float gain = sound_heard_gain(volume, d.range, position);
    if (gain <= 0.0f && !looped) return;  // out of its range: not heard at all
    // Fetched before a voice is taken, so a sample without a buffer does not cost one.
    const ALuint buffer = sound_sample_buffer(k);
    if (!buffer) return;
    const int v = sound_voice_take(gain);
    if (v < 0) return;
    sound_voice& voice = sound.voices[v];
    voice.owner = owner;
    voice.sound_id = sound_id;
    voice.position = position;
    voice.volume = volume;
    voice.range = d.range;
    voice.looped = looped;
    sound_voice_start(v, buffer, pitch);
}

// Ends the owner's looped sounds; its one-shot sounds play out. The pointer is just compared here,
// not followed.
void sound_end_loops(const void* owner) {
    for (int v = 0; v < sound_voice_limit; ++v)
        if (sound.voices[v].busy && sound.voices[v].looped && sound.voices[v].owner == owner) sound_voice_stop(v);
}

// Follows id to map entry to details, null when either step is out of range. The pointer leads
// into the level's table and dies with it at sound_level_release.
const tr_sound_details* sound_details_of(uint16_t sound_id) {
    if (sound_id >= sound.sound_map.size()) return nullptr;
    const int16_t d = sound.sound_map[sound_id];
    if (d < 0 || static_cast<size_t>(d) >= sound.details.size()) return nullptr;
    return &sound.details[static_cast<size_t>(d)];
}

int sound_busy_voices() {
    int n = 0;
    for (const sound_voice& v : sound.voices) n += v.busy ? 1 : 0;
    return n;
}

int sound_decoded_samples() { return sound.decoded; }
