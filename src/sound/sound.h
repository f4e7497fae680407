#pragma once
// The level's own sound in 3-D: its samples played through OpenAL at the
// places the game names, heard by a listener at the camera.
//
// One process-wide record (sound.cpp), set up by sound_init at start-up and
// released by sound_release on the exit path. The device opens in the
// second sound_frame, off the first frame's path, once snd_enable is 1
// (code default 0, shipped 1); with no device the engine stays silent and
// says so in one log line. snd_volume (0..1) scales everything heard.
// Nothing above this layer holds an OpenAL name.
//
// A level hands its sound blocks over at load (sound_level_load takes the
// map, the details, the sources and the samples out of the level record);
// sound_level_release stops every voice and frees the samples. A sample is
// decoded when it is first played and kept decoded until its level goes;
// samples of the same bytes share one decoding.
//
// A sound id goes through the level's sound map to a sound detail (-1:
// silence), which gives the volume, the range it carries (it fades
// linearly to nothing there), the chance it plays, its pitch and the
// samples it picks one from at random, and how it plays again while it
// plays (level.h: sound_loop). Voices are bounded (sound_voice_limit): a
// sound that finds none free takes the one heard least, or is dropped when
// it would be heard less still. Under water (the listener's room) every
// voice is muffled, with the device's low-pass filter where it has one.
#include <cstdint>
#include <string>

#include "math/vector.h"

struct tr_level;
struct world;

constexpr int sound_voice_limit = 32;

void sound_init();
void sound_release();

// Takes the level's sound blocks (the record keeps the rest); level_path
// names the level, for its music folder (sound/music.h).
void sound_level_load(tr_level& level, const std::string& level_path);
void sound_level_release();

// The listener, each frame: the camera's position, its unit forward and
// up directions, and whether it is under water.
struct sound_listener {
    vector3 position{};
    vector3 forward{0, 1, 0};
    vector3 up{0, 0, 1};
    bool under_water = false;
};

// Once a frame of dt seconds, after the game step, whether or not the game
// moved: opens the device when due, places the listener, starts and stops
// the ambient sources of w's current flip state by distance, frees
// finished voices and feeds the music.
void sound_frame(const world& w, const sound_listener& listener, float dt);

// snd_enable is 1 (the device may not be open yet).
bool sound_enabled();
// Whether sounds are heard at all: snd_enable 1 and an open device.
bool sound_active();

// Plays sound id at a position for an owner (an entity, or null): nothing
// when the sound is off, the id is not mapped, or its chance says no. A
// looped sound loops until sound_end_loops of its owner.
void sound_play(uint16_t sound_id, const vector3& position, const void* owner);
// Stops the looped voices of an owner (its animation moved on, or it went).
void sound_end_loops(const void* owner);

// Busy voices and the samples decoded so far, for tests and benchmarks.
int sound_busy_voices();
int sound_decoded_samples();
