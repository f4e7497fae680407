// The level's ambient sources: each plays while the listener is within its
// sound's range and the level stands in the source's flip state.
#include "sound/sound_internal.h"
#include "world/flipmap.h"
#include "world/world.h"

namespace {

// The original games roll a one-shot source's chance at every frame of 30
// a second while it is silent.
constexpr float chance_period = 1.0f / 30.0f;

bool any_flipped(const world& w) {
    for (int n = 0; n < flip_count; ++n)
        if (world_is_flipped(w, n)) return true;
    return false;
}

// A source marked for one flip state only plays in that one.
bool plays_in(const tr_sound_source& s, bool flipped) {
    const uint16_t states = s.flags & (sound_source_normal | sound_source_flipped);
    if (states == sound_source_normal) return !flipped;
    if (states == sound_source_flipped) return flipped;
    return true;
}

}  // namespace

void sound_ambient_update(const world& w, float dt) {
    const bool flipped = any_flipped(w);
    for (sound_ambient& a : sound.ambient) {
        const tr_sound_details* d = sound_details_of(a.source.sound_id);
        const float gain =
            d && plays_in(a.source, flipped) ? sound_heard_gain(d->volume, d->range, a.source.position) : 0.0f;
        if (gain <= 0.0f) {
            if (a.voice >= 0) sound_voice_stop(a.voice);
            continue;
        }
        if (a.voice >= 0) continue;
        const bool looped = sound_loop_mode(*d) == sound_loop_looped;
        if (!looped) {
            a.wait -= dt;
            if (a.wait > 0.0f) continue;
            a.wait = chance_period;
            if (d->chance < 1.0f && sound_random() >= d->chance) continue;
        }
        sound_start(*d, a.source.sound_id, a.source.position, &a, looped);
        for (int v = 0; v < sound_voice_limit; ++v)
            if (sound.voices[v].busy && sound.voices[v].owner == &a) a.voice = v;
    }
}
