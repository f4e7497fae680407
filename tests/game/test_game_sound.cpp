// The animations' play-sound commands as the entities play them, heard on a
// real OpenAL device (the wave writer, chosen by this test's own
// ALSOFT_CONF): each at its frame, also when a long frame passes over it;
// the one for land only on land, the one for water only in a water room.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>

#include "console/cvar.h"
#include "game/entity_fixture.h"
#include "game/game_sound.h"
#include "level/level_file.h"
#include "level_writer/sample_levels.h"
#include "level_writer/wav.h"
#include "level_writer/write_level.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "support/fatal_catcher.h"
#include "support/temp_workdir.h"

namespace {

// Sound ids of the commands.
enum : uint16_t { anywhere = 1, on_land = 2, in_water = 3 };

class game_sound_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = "/tmp/engine_game_sound_" + std::to_string(getpid());
        mkdir(dir_.c_str(), 0700);
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement, before any device reads it.
        std::ofstream(dir_ + "/alsoft.conf") << "[general]\ndrivers = wave\n[wave]\nfile = " << dir_ << "/heard.wav\n";
        // OpenAL Soft reads this variable when it starts, so it has to be set before the first
        // SetUp calls sound_init().
        setenv("ALSOFT_CONF", (dir_ + "/alsoft.conf").c_str(), 1);
    }
    static void TearDownTestSuite() {
        std::remove((dir_ + "/heard.wav").c_str());
        std::remove((dir_ + "/alsoft.conf").c_str());
        rmdir(dir_.c_str());
    }

    void SetUp() override {
        cvar_clear();
        cvar_register_defaults();
        cvar_set_value("snd_enable", 1.0f);
        sound_init();
        lw::level d = lw::sample_level(lw::tr1);
        // Indexed by sound id: id 0 has no sound, and ids 1, 2 and 3 lead to details 0, 1 and 2.
        // So in_water (3) ends at the third sample, the 900 Hz tone.
        d.sound_map = {-1, 0, 1, 2};
        d.sound_details = {{0, 32767, 0, 0, 0, 0x0004}, {1, 32767, 0, 0, 0, 0x0004}, {2, 32767, 0, 0, 0, 0x0004}};
        for (double hz : {300.0, 600.0, 900.0}) d.samples.push_back(lw::wav_pcm16(lw::tone(hz, 2.0, 0.3, 0, 22050), 22050));
        ASSERT_TRUE(lw::write_level_file(d, "SOUND.PHD"));
        tr_level level;
        ASSERT_EQ(fatal_message_of([&] { open_level(level, "SOUND.PHD", lw::tr1); }), "");
        sound_level_load(level, "SOUND.PHD");
        for (int f = 0; f < 2; ++f) sound_frame(w_, sound_listener{}, 1.0f / 30);
        // Without a working device the later checks would look like missing sounds, so setup stops
        // here instead.
        ASSERT_TRUE(sound_active());

        animation_spec cycle;
        cycle.frames = 12;
        // The animation loops onto itself, but the tests stop at frame 10 or 11 of 0 to 11, so no
        // command comes round a second time.
        cycle.next_animation = 0;
        model_ = make_model({cycle});
        model_animation& a = model_->animations[0];
        auto play = [](uint16_t frame, uint16_t id, uint8_t where) {
            anim_command c;
            c.kind = anim_play_sound;
            c.frame = frame;
            c.id = id;
            c.where = where;
            return c;
        };
        a.commands = {play(2, anywhere, 0), play(5, on_land, 1), play(8, in_water, 2)};
        rooms_[1].flags = 1;  // water
    }
    void TearDown() override {
        sound_release();
        cvar_clear();
    }

    // Collects the ids of the voices still playing. A sound that has already ended is not seen, so
    // the samples must outlast the checks, and two voices of one id count once.
    std::set<uint16_t> heard() const {
        std::set<uint16_t> ids;
        for (const sound_voice& v : sound.voices)
            if (v.busy) ids.insert(v.sound_id);
        return ids;
    }

    temp_workdir dir_in_{"game_sound"};
    world w_;
    room rooms_[2];
    std::unique_ptr<animated_model> model_;
    static std::string dir_;
};

std::string game_sound_test::dir_;

}  // namespace

TEST_F(game_sound_test, CommandsSoundAtTheirFramesOnLandOrInWater) {
    for (int wet = 0; wet < 2; ++wet) {
        SCOPED_TRACE(wet ? "in water" : "on land");
        entity_ptr e = make_entity(model_.get());
        e->ref->room = &rooms_[wet];
        // Each step of 1/30 s is one animation frame, so four of them pass the command at frame 2
        // and stop short of the one at 5.
        for (int k = 0; k < 4; ++k) entity_advance(*e, -1, 1.0f / 30);
        EXPECT_EQ(heard(), (std::set<uint16_t>{anywhere})) << "frame 2 only, by frame 4";
        for (int k = 0; k < 7; ++k) entity_advance(*e, -1, 1.0f / 30);
        // Frames 5 and 8 have both gone by and the room decides which of the two sounded. The
        // sound from frame 2 is expected still to be playing.
        const std::set<uint16_t> expected = {anywhere, wet ? in_water : on_land};
        EXPECT_EQ(heard(), expected);
        e.reset();
        // Voices left from the dry round would still be busy and would put on_land into the wet
        // round's set.
        for (int v = 0; v < sound_voice_limit; ++v)
            if (sound.voices[v].busy) sound_voice_stop(v);
    }
}

TEST_F(game_sound_test, ALongFrameStillSoundsTheFramesItPasses) {
    entity_ptr e = make_entity(model_.get());
    e->ref->room = &rooms_[0];
    // The step also passes frame 8, but room 0 is not water, so in_water stays silent.
    entity_advance(*e, -1, 10.0f / 30);  // from frame 0 to 10 at once
    EXPECT_EQ(heard(), (std::set<uint16_t>{anywhere, on_land}));
}
