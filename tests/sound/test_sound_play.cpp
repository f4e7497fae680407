// The sound system on a real OpenAL device: OpenAL Soft's wave writer,
// chosen by a configuration file of this test's own (ALSOFT_CONF), so the
// device opens on any machine. What a sound id plays (map, details, chance,
// loop modes, random samples, random pitch and volume), the later
// generations' pitch and range by ear, the bounded voices, the ambient
// sources by distance and flip state, the under-water filter, snd_enable,
// and on the real first level the sounds its player's animations name.
#include <AL/efx.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "console/cvar.h"
#include "level/anim_commands.h"
#include "level/level_file.h"
#include "level_writer/sample_levels.h"
#include "level_writer/wav.h"
#include "level_writer/write_level.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "support/fatal_catcher.h"
#include "support/temp_workdir.h"
#include "support/test_levels.h"
#include "world/world.h"

namespace {

// Sound ids of the test level.
enum : uint16_t { id_plain, id_silent, id_looped, id_wait, id_rare, id_three, id_restart, id_ambient };

lw::level sound_level(bool with_sources = false) {
    lw::level d = lw::sample_level(lw::tr1);
    d.sound_map = {0, -1, 1, 2, 3, 4, 5, 6};
    // sample, volume, range (unused here), chance, pitch, flags
    d.sound_details = {
        {0, 32767, 0, 0, 0, 0x0004},      // one sample
        {1, 32767, 0, 0, 0, 0x0007},      // looped
        {0, 32767, 0, 0, 0, 0x0005},      // waits while it plays
        {0, 32767, 0, 3277, 0, 0x0004},   // plays one time in ten
        {2, 32767, 0, 0, 0, 0x000C},      // one of three samples
        {0, 32767, 0, 0, 0, 0x0006},      // restarts
        {1, 32767, 0, 0, 0, 0x0007},      // the ambient loop
    };
    for (double hz : {440.0, 660.0, 880.0, 990.0, 1100.0})
        d.samples.push_back(lw::wav_pcm16(lw::tone(hz, 1.0, 0.3, 0, 22050), 22050));
    // Normal-state and flipped-state sources at the origin.
    if (with_sources) d.sound_sources = {{{0, 0, 0}, id_ambient, 0x40}, {{0, 0, 0}, id_ambient, 0x80}};
    return d;
}

class sound_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Before the first OpenAL call of the process, which reads it.
        const std::string dir = "/tmp/engine_sound_test_" + std::to_string(getpid());
        mkdir(dir.c_str(), 0700);
        conf_ = dir + "/alsoft.conf";
        std::ofstream(conf_) << "[general]\ndrivers = wave\nfrequency = 22050\nchannels = stereo\n"
                                "sample-type = int16\n[wave]\nfile = " << dir
                             << "/heard.wav\n";
        setenv("ALSOFT_CONF", conf_.c_str(), 1);
    }
    static void TearDownTestSuite() {
        const std::string dir = conf_.substr(0, conf_.rfind('/'));
        std::remove((dir + "/heard.wav").c_str());
        std::remove(conf_.c_str());
        rmdir(dir.c_str());
    }

    void SetUp() override {
        cvar_clear();
        cvar_register_defaults();
        cvar_set_value("snd_enable", 1.0f);
        sound_init();
    }
    void TearDown() override {
        sound_release();
        cvar_clear();
    }

    // The level read and handed over, the device opened (second frame).
    // The second and third generations' samples go to MAIN.SFX beside it.
    void load(const lw::level& d) {
        ASSERT_TRUE(lw::write_level_file(d, "SOUND.PHD"));
        if (d.game_version == lw::tr2 || d.game_version == lw::tr3) ASSERT_TRUE(lw::write_main_sfx(d, "MAIN.SFX"));
        tr_level level;
        ASSERT_EQ(fatal_message_of([&] { open_level(level, "SOUND.PHD", d.game_version); }), "");
        sound_level_load(level, "SOUND.PHD");
        frame();
        ASSERT_FALSE(sound_active()) << "the device opens off the first frame";
        frame();
        ASSERT_TRUE(sound_active());
    }
    void frame(float dt = 1.0f / 30) { sound_frame(w_, listener_, dt); }
    void stop_all() {
        for (int v = 0; v < sound_voice_limit; ++v)
            if (sound.voices[v].busy) sound_voice_stop(v);
    }

    temp_workdir dir_{"sound_test"};
    world w_;
    sound_listener listener_;
    static std::string conf_;
};

std::string sound_test::conf_;

const int owners[64] = {};

// The 16-bit values of a wave file's data (the writer's own format:
// stereo, 22,050 Hz), both channels in turn.
std::vector<int16_t> wave_values(const std::vector<char>& bytes) {
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id(bytes.data() + at, 4);
        uint32_t size;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (id == "data") {
            std::vector<int16_t> values(std::min<size_t>(size, bytes.size() - at - 8) / 2);
            std::memcpy(values.data(), bytes.data() + at + 8, values.size() * 2);
            return values;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

constexpr size_t values_per_tenth = 22050 / 10 * 2;

// The root mean square of the values per tenth of a second.
std::vector<double> rms_per_tenth(const std::vector<char>& bytes) {
    const std::vector<int16_t> values = wave_values(bytes);
    std::vector<double> out;
    for (size_t v = 0; v + values_per_tenth <= values.size(); v += values_per_tenth) {
        double sum = 0;
        for (size_t k = 0; k < values_per_tenth; ++k) sum += double(values[v + k]) * values[v + k];
        out.push_back(std::sqrt(sum / values_per_tenth));
    }
    return out;
}

// The tone heard in each tenth of a second, in hertz: the left channel's
// rises through zero.
std::vector<double> hertz_per_tenth(const std::vector<char>& bytes) {
    const std::vector<int16_t> values = wave_values(bytes);
    std::vector<double> out;
    for (size_t v = 0; v + values_per_tenth <= values.size(); v += values_per_tenth) {
        int rises = 0;
        for (size_t k = 2; k < values_per_tenth; k += 2) rises += values[v + k - 2] < 0 && values[v + k] >= 0;
        out.push_back(rises * 10.0);
    }
    return out;
}

}  // namespace

TEST_F(sound_test, TheSoundMapChoosesTheDetailAndMinusOneIsSilence) {
    load(sound_level());
    sound_play(id_silent, {0, 0, 0}, nullptr);
    sound_play(200, {0, 0, 0}, nullptr);  // past the level's sounds
    EXPECT_EQ(sound_busy_voices(), 0);
    EXPECT_EQ(sound_decoded_samples(), 0);
    sound_play(id_plain, {100, 0, 0}, nullptr);
    EXPECT_EQ(sound_busy_voices(), 1);
    EXPECT_EQ(sound_decoded_samples(), 1);
    // Out of its range (8 cells in the first generation) it is not heard.
    sound_play(id_plain, {9000, 0, 0}, &owners[1]);
    EXPECT_EQ(sound_busy_voices(), 1);
}

TEST_F(sound_test, LoopModesWaitRestartAndLoop) {
    load(sound_level());
    sound_play(id_wait, {0, 0, 0}, &owners[0]);
    sound_play(id_wait, {0, 0, 0}, &owners[0]);
    EXPECT_EQ(sound_busy_voices(), 1);
    sound_play(id_wait, {0, 0, 0}, &owners[1]);  // another owner's own
    EXPECT_EQ(sound_busy_voices(), 2);
    stop_all();
    sound_play(id_restart, {0, 0, 0}, &owners[0]);
    sound_play(id_restart, {10, 0, 0}, &owners[0]);
    EXPECT_EQ(sound_busy_voices(), 1);
    stop_all();
    sound_play(id_looped, {0, 0, 0}, &owners[2]);
    sound_play(id_plain, {0, 0, 0}, &owners[2]);
    for (int f = 0; f < 3; ++f) frame();
    EXPECT_EQ(sound_busy_voices(), 2);
    sound_end_loops(&owners[2]);  // the one-shot plays on
    EXPECT_EQ(sound_busy_voices(), 1);
}

TEST_F(sound_test, ChanceAndRandomSamples) {
    load(sound_level());
    int started = 0;
    for (int k = 0; k < 300; ++k) {
        sound_play(id_rare, {0, 0, 0}, nullptr);
        started += sound_busy_voices();
        stop_all();
    }
    EXPECT_GT(started, 10);
    EXPECT_LT(started, 60);
    for (int k = 0; k < 40; ++k) {
        sound_play(id_three, {0, 0, 0}, nullptr);
        stop_all();
    }
    EXPECT_EQ(sound_decoded_samples(), 1 + 3);  // the rare one's, and each of the three
}

// Indices naming the same bytes share one decoded buffer.
TEST_F(sound_test, SamplesOfTheSameBytesDecodeOnce) {
    lw::level d = sound_level();
    d.sample_indices = {0, 0, 0, 0, 0};
    load(d);
    for (int k = 0; k < 40; ++k) {
        sound_play(id_three, {0, 0, 0}, nullptr);
        EXPECT_EQ(sound_busy_voices(), 1);
        stop_all();
    }
    sound_play(id_plain, {0, 0, 0}, nullptr);
    EXPECT_EQ(sound_decoded_samples(), 1);
}

TEST_F(sound_test, VoicesAreBoundedAndTheLeastHeardGoes) {
    load(sound_level());
    for (int k = 0; k < sound_voice_limit; ++k) sound_play(id_plain, {100.0f * (k + 3), 0, 0}, &owners[k]);
    EXPECT_EQ(sound_busy_voices(), sound_voice_limit);
    auto playing_at = [](float x) {
        for (const sound_voice& v : sound.voices)
            if (v.busy && v.position.x == x) return true;
        return false;
    };
    sound_play(id_plain, {7000, 0, 0}, &owners[40]);  // heard less than any: dropped
    EXPECT_FALSE(playing_at(7000));
    sound_play(id_plain, {0, 0, 0}, &owners[41]);  // takes the farthest's voice
    EXPECT_TRUE(playing_at(0));
    EXPECT_FALSE(playing_at(100.0f * (sound_voice_limit + 2)));
    EXPECT_EQ(sound_busy_voices(), sound_voice_limit);
}

TEST_F(sound_test, AmbientSourcesLoopInTheirFlipStateWithinRange) {
    load(sound_level(true));
    auto ambient_voices = [] {
        int n = 0;
        for (const sound_ambient& a : sound.ambient) n += a.voice >= 0 ? 1 : 0;
        return n;
    };
    frame();
    EXPECT_EQ(ambient_voices(), 1);
    EXPECT_GE(sound.ambient[0].voice, 0);  // the normal state's
    EXPECT_TRUE(sound.voices[sound.ambient[0].voice].looped);
    w_.flipped[0] = 1;
    frame();
    EXPECT_EQ(ambient_voices(), 1);
    EXPECT_GE(sound.ambient[1].voice, 0);
    listener_.position = {9000, 0, 0};  // past the range
    frame();
    EXPECT_EQ(ambient_voices(), 0);
    EXPECT_EQ(sound_busy_voices(), 0);
    listener_.position = {0, 0, 0};
    frame();
    EXPECT_EQ(ambient_voices(), 1);
    sound_level_release();  // its sources are gone, and so are their loops
    EXPECT_EQ(sound_busy_voices(), 0);
}

// By ear: a high tone played on, first in the open and then under water,
// written by the wave writer; under water little of it is left.
TEST_F(sound_test, UnderWaterTheHighNotesAreMuffled) {
    lw::level d = sound_level();
    d.samples[1] = lw::wav_pcm16(lw::tone(4000, 1.0, 0.5, 0, 22050), 22050);
    load(d);
    ASSERT_TRUE(sound.filters) << "OpenAL Soft has the low-pass filter";
    sound_play(id_looped, {0, 0, 0}, nullptr);
    frame();
    usleep(600000);
    listener_.under_water = true;
    frame();
    usleep(600000);
    sound_release();  // the wave file is complete once its device closes
    std::ifstream f(conf_.substr(0, conf_.rfind('/')) + "/heard.wav", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const std::vector<double> level = rms_per_tenth(bytes);
    ASSERT_GE(level.size(), 10u);
    // The tenths well inside each half, away from the moment of the change.
    const size_t n = level.size();
    const double open = std::max(level[n / 2 - 3], level[n / 2 - 2]);
    const double muffled = std::max(level[n - 3], level[n - 2]);
    EXPECT_GT(open, 1000.0);
    EXPECT_LT(muffled, 0.3 * open);
}

// A detail's random pitch and volume flags: each play takes its own, the
// pitch within a tenth of the detail's, the volume down to a quarter
// below; without the flags every play is the same. Read at the voice's
// OpenAL source.
TEST_F(sound_test, RandomPitchAndVolumeVaryEachPlayWithinTheirSpread) {
    struct flag_case {
        const char* name;
        uint16_t flags;
        bool pitch_varies, volume_varies;
    } cases[] = {{"neither", 0x0004, false, false},
                 {"random pitch", 0x2004, true, false},
                 {"random volume", 0x4004, false, true},
                 {"both", 0x6004, true, true}};
    lw::level d = sound_level();
    d.sound_map = {0, 1, 2, 3};
    d.sound_details.clear();
    for (const flag_case& c : cases) d.sound_details.push_back({0, 16384, 0, 0, 0, c.flags});
    load(d);
    for (uint16_t id = 0; id < 4; ++id) {
        const flag_case& c = cases[id];
        SCOPED_TRACE(c.name);
        float low_pitch = 10, high_pitch = 0, low_gain = 10, high_gain = 0;
        for (int k = 0; k < 60; ++k) {
            sound_play(id, {0, 0, 0}, nullptr);
            ASSERT_EQ(sound_busy_voices(), 1);
            ALfloat pitch = 0, gain = 0;
            for (const sound_voice& v : sound.voices)
                if (v.busy) {
                    alGetSourcef(v.source, AL_PITCH, &pitch);
                    alGetSourcef(v.source, AL_GAIN, &gain);
                }
            low_pitch = std::min(low_pitch, pitch), high_pitch = std::max(high_pitch, pitch);
            low_gain = std::min(low_gain, gain), high_gain = std::max(high_gain, gain);
            stop_all();
        }
        const float volume = 16384 / 32767.0f;
        EXPECT_GE(low_pitch, 0.9f - 1e-4f);
        EXPECT_LE(high_pitch, 1.1f + 1e-4f);
        EXPECT_GE(low_gain, 0.75f * volume - 1e-4f);
        EXPECT_LE(high_gain, volume + 1e-4f);
        if (c.pitch_varies) {
            EXPECT_GT(high_pitch - low_pitch, 0.15f);
        } else {
            EXPECT_FLOAT_EQ(low_pitch, 1.0f);
            EXPECT_FLOAT_EQ(high_pitch, 1.0f);
        }
        if (c.volume_varies) {
            EXPECT_GT(high_gain - low_gain, 0.18f * volume);
        } else {
            EXPECT_FLOAT_EQ(low_gain, volume);
            EXPECT_FLOAT_EQ(high_gain, volume);
        }
    }
}

// By ear, on written levels of the third and fourth generations: a
// detail's pitch plays its sample at 1 + pitch / 128 of its rate (an 880 Hz
// tone at -64 is heard at 440 Hz), and its range, in cells, fades it
// linearly from 256 units to nothing there.
TEST_F(sound_test, LaterGenerationsPitchAndRangeByEar) {
    for (int32_t code : {lw::tr3, lw::tr4}) {
        SCOPED_TRACE(code);
        lw::level d = lw::sample_level(code);
        d.sound_map = {0, 1, 2};
        // sample, volume, range in cells, chance, pitch, flags (looped)
        d.sound_details = {{0, 255, 0, 0, 0, 0x0003}, {0, 255, 0, 0, -64, 0x0003}, {0, 255, 4, 0, 0, 0x0003}};
        d.samples = {lw::wav_pcm16(lw::tone(880, 1.0, 0.3, 0, 22050), 22050)};
        load(d);
        // Each for 0.4 s: the plain tone, the one pitched down, the ranged
        // one 2048 ahead (about halfway along its fade), then past its range.
        struct step {
            uint16_t id;
            float distance;
        } steps[] = {{0, 0}, {1, 0}, {2, 2048}, {2, 5000}};
        const auto opened = std::chrono::steady_clock::now();
        size_t starts[4];  // each step's first tenth in the heard file
        for (size_t k = 0; k < 4; ++k) {
            stop_all();
            const double since = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
            starts[k] = static_cast<size_t>(since * 10);
            sound_play(steps[k].id, {0, steps[k].distance, 0}, nullptr);  // ahead of the listener
            ASSERT_EQ(sound_busy_voices(), 1) << "a loop plays on out of its range, unheard";
            frame();
            usleep(400000);
        }
        sound_release();  // the wave file is complete once its device closes
        std::ifstream f(conf_.substr(0, conf_.rfind('/')) + "/heard.wav", std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        const std::vector<double> level = rms_per_tenth(bytes), hertz = hertz_per_tenth(bytes);
        ASSERT_GT(level.size(), starts[3] + 2);
        // The third tenth of each step, well inside it.
        auto at = [&](size_t step) { return starts[step] + 2; };
        EXPECT_NEAR(hertz[at(0)], 880, 40);
        EXPECT_NEAR(hertz[at(1)], 440, 40);
        EXPECT_NEAR(level[at(1)], level[at(0)], 0.15 * level[at(0)]);
        const double fade = (4096.0 - 2048.0) / (4096.0 - 256.0);
        EXPECT_NEAR(hertz[at(2)], 880, 40);
        EXPECT_NEAR(level[at(2)], fade * level[at(0)], 0.05 * level[at(0)]);
        EXPECT_LT(level[at(3)], 0.02 * level[at(0)]);
        // The next generation's level opens a device of its own.
        sound_init();
    }
}

TEST_F(sound_test, SoundOffIsSilence) {
    load(sound_level());
    sound_play(id_looped, {0, 0, 0}, nullptr);
    frame();
    EXPECT_GT(sound_busy_voices(), 0);
    cvar_set_value("snd_enable", 0.0f);
    frame();
    EXPECT_EQ(sound_busy_voices(), 0);
    sound_play(id_plain, {0, 0, 0}, nullptr);
    EXPECT_EQ(sound_busy_voices(), 0);
    EXPECT_FALSE(sound_active());
}

// Every sound the first level's player animations play maps to a detail
// whose samples the level has, or to -1 (silence), as 61 and 145 do.
TEST(SoundRealLevel, ThePlayersAnimationSoundsAllHaveSamplesOrSilence) {
    REQUIRE_TEST_LEVELS(files);
    for (const std::string& path : files) {
        if (path.find("LEVEL1.PHD") == std::string::npos) continue;
        tr_level l;
        ASSERT_EQ(fatal_message_of([&] { open_level(l, path.c_str(), 0); }), "");
        ASSERT_GT(l.moveables.count(), 0u);
        const tr_moveable& player = l.moveables[0];
        ASSERT_EQ(player.object_id, 0u);
        const uint32_t end = l.moveables.count() > 1 ? l.moveables[1].animation_index : l.animations.count();
        std::set<uint16_t> silent, heard;
        std::vector<anim_command> commands;
        for (uint32_t a = player.animation_index; a < end; ++a) {
            const tr_animation& anim = l.animations[a];
            ASSERT_TRUE(anim_commands_decode(l.anim_commands.count() ? &l.anim_commands[0] : nullptr,
                                             l.anim_commands.count(), anim.anim_command_offset,
                                             anim.num_anim_commands, false, commands));
            for (const anim_command& c : commands) {
                if (c.kind != anim_play_sound) continue;
                ASSERT_LT(c.id, l.sound_map.count());
                const int16_t d = l.sound_map[c.id];
                if (d < 0) {
                    silent.insert(c.id);
                    continue;
                }
                ASSERT_LT(static_cast<uint32_t>(d), l.sound_details.count()) << c.id;
                const tr_sound_details& details = l.sound_details[static_cast<uint32_t>(d)];
                for (uint32_t k = 0; k < sound_sample_count(details); ++k)
                    ASSERT_GT(l.samples[details.sample + k].size, 0u) << "sound " << c.id;
                heard.insert(c.id);
            }
        }
        EXPECT_EQ(silent, (std::set<uint16_t>{61, 145}));
        EXPECT_GT(heard.size(), 10u);
        EXPECT_TRUE(heard.count(0)) << "the footsteps";
        return;
    }
    GTEST_SKIP() << "no LEVEL1.PHD among the test levels";
}

// Music from the folder beside the level: the track the soundtrack action
// names, streamed to its end, once per level; none without its file.
TEST_F(sound_test, MusicTracksFromTheFolderBesideTheLevel) {
    ASSERT_EQ(mkdir("music", 0700), 0);
    ASSERT_TRUE(lw::write_bytes_file(lw::wav_pcm16(lw::tone(330, 0.3, 0.4, 0, 22050), 22050), "music/02.wav"));
    ASSERT_TRUE(lw::write_bytes_file(lw::wav_pcm16(lw::tone(330, 5.0, 0.4, 0, 22050), 22050), "music/3.wav"));
    ASSERT_TRUE(lw::write_bytes_file({1, 2, 3}, "music/4.wav"));  // no sound file
    load(sound_level());
    music_play(7);  // no such track: nothing, no message
    EXPECT_EQ(music_track(), -1);
    music_play(4);
    EXPECT_EQ(music_track(), -1);
    music_play(2);
    EXPECT_EQ(music_track(), 2);
    // A 0.3 s track has played out within a second.
    for (int k = 0; k < 100 && music_track() == 2; ++k) {
        usleep(10000);
        frame();
    }
    EXPECT_EQ(music_track(), -1);
    music_play(2);  // once per level
    EXPECT_EQ(music_track(), -1);
    music_play(3);
    EXPECT_EQ(music_track(), 3);
    sound_level_load(*std::make_unique<tr_level>(), "SOUND.PHD");  // the next level stops it
    EXPECT_EQ(music_track(), -1);
    music_play(2);  // and may play the track again
    EXPECT_EQ(music_track(), 2);
}
