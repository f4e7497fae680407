// The sound blocks of every generation: sound map, details in their two
// layouts, sources, sample indices and the samples in the level (first
// generation), in MAIN.SFX beside it (second, third) or after the level
// data (fourth, fifth, with a level editor's trailer); and their errors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "level/level_file.h"
#include "level/primitives.h"
#include "level/level_bytes.h"
#include "level_writer/sample_levels.h"
#include "level_writer/wav.h"
#include "level_writer/write_level.h"
#include "support/fatal_catcher.h"
#include "support/temp_workdir.h"
#include "support/test_levels.h"

namespace {

// Both helpers compare version codes by number, so they hold only while the codes keep the order
// of the generations. A code added between lw::tr2 and lw::tr3 would be given a MAIN.SFX by
// open_written.
bool in_main_sfx(int32_t code) { return code >= lw::tr2 && code <= lw::tr3; }
// Picks which of the two detail layouts with_sound fills in, and which scale the expectations use
// for volume and chance.
bool early_details(int32_t code) { return code <= lw::tr2_lightmap_early; }

// The tones differ in pitch and the middle one is 8-bit, so a byte comparison in the tests tells
// which sample was read, not just that one was.
std::vector<std::vector<uint8_t>> three_samples() {
    return {lw::wav_pcm16(lw::tone(440, 0.05, 0.5, 0, 22050), 22050),
            lw::wav_pcm8(lw::tone(1000, 0.02, 0.8, 0.01, 11025), 11025),
            lw::wav_pcm16(lw::tone(220, 0.1, 0.3, 0, 22050), 22050)};
}

// One set of sounds for every generation, so that the tests can expect the same values whatever
// the file layout. Tests change the returned level before writing it.
lw::level with_sound(int32_t code) {
    lw::level d = lw::sample_level(code);
    // The position is the sound id and the value the detail it plays: id 0 plays detail 2, id 1
    // has none, id 2 plays detail 0.
    d.sound_map = {2, -1, 0, 1};
    d.sound_sources = {{{1024, -512, 2048}, 2, 0x40}, {{-3000, 0, 7}, 0, 0x80}};
    // The fields are sample, volume, range, chance, pitch and flags. Early volume and chance have
    // 32767 as full scale, so 16384 is about a half and 40000 is past the end. Range and pitch
    // stay 0 here because the tests expect nothing of them from this layout.
    if (early_details(code)) {
        d.sound_details = {{0, 16384, 0, 16383, 0, 0x6004}, {1, 32767, 0, 0, 0, 0x0003}, {2, 40000, 0, 40000, 0, 0x0008}};
    } else {
        // In this layout volume and chance are out of 255 and range counts units of 1024: 51 is a
        // chance of 0.2, and 5 is a range of 5120. In the flags, 0x6004 means one sample with
        // random pitch and volume, 0x0003 looped, and 0x0008 two samples.
        d.sound_details = {{0, 128, 5, 51, -20, 0x6004}, {1, 255, 0, 0, 64, 0x0003}, {2, 0, 13, 255, 0, 0x0008}};
    }
    d.samples = three_samples();
    return d;
}

// An empty fatal means the level opened. After a fatal error the level may be only partly filled,
// so tests check fatal first.
struct read_sound {
    std::unique_ptr<tr_level> level = std::make_unique<tr_level>();
    std::string fatal;
};

// Written into the working folder (with MAIN.SFX for the second and third
// generations) and opened by path, as the engine opens a level.
read_sound open_written(const lw::level& d, const std::string& name, bool with_main_sfx = true) {
    read_sound r;
    const std::string path = name + lw::level_file_ending(d.game_version);
    // A failed write is reported through the same string, so the caller's check on fatal catches
    // it too.
    if (!lw::write_level_file(d, path)) {
        r.fatal = "cannot write " + path;
        return r;
    }
    // Passing false only skips the writing. A MAIN.SFX left in the folder by an earlier call would
    // still be there, so a test that wants none needs a fresh folder.
    if (in_main_sfx(d.game_version) && with_main_sfx) lw::write_main_sfx(d, "MAIN.SFX");
    r.fatal = fatal_message_of([&] { open_level(*r.level, path.c_str(), d.game_version); });
    return r;
}

// Copies the sample out of the shared block by its offset and size. k must be below the sample
// count; a sample of size 0 gives an empty vector.
std::vector<uint8_t> sample_bytes(const tr_level& l, uint32_t k) {
    const tr_sample& s = l.samples[k];
    return {l.sample_data.begin() + s.offset, l.sample_data.begin() + s.offset + s.size};
}

}  // namespace

TEST(SoundRecords, EveryGenerationReadsItsSoundBlocks) {
    struct gen_case {
        const char* name;
        int32_t code;
        bool extended_map;
        uint32_t map_entries;
    };
    const gen_case cases[] = {
        {"first", lw::tr1, false, 256},           {"first, palette early", lw::tr1_palette_early, false, 256},
        {"second", lw::tr2, false, 370},          {"third", lw::tr3, false, 370},
        {"fourth", lw::tr4, false, 370},          {"fourth, extended map", lw::tr4, true, 2048},
        {"fifth", lw::tr5, false, 450},
    };
    temp_workdir wd("sound_records");
    for (const gen_case& c : cases) {
        SCOPED_TRACE(c.name);
        lw::level d = with_sound(c.code);
        d.count_only.extended_sound_map = c.extended_map;
        // The samples must be found by their count and sizes alone: a reader that took everything
        // to the end of the file would pick up these bytes.
        if (c.code >= lw::tr4) d.trailer.assign(38400, 0xAB);  // as an editor leaves it
        read_sound r = open_written(d, "LEVEL");
        ASSERT_EQ(r.fatal, "");
        const tr_level& l = *r.level;

        ASSERT_EQ(l.sound_map.count(), c.map_entries);
        EXPECT_EQ(l.sound_map[0], 2);
        EXPECT_EQ(l.sound_map[1], -1);
        EXPECT_EQ(l.sound_map[3], 1);
        // with_sound sets four entries only, so the last one shows that the rest of the map reads
        // as -1, meaning no sound.
        EXPECT_EQ(l.sound_map[c.map_entries - 1], -1);

        ASSERT_EQ(l.sound_sources.count(), 2u);
        // The file's y and z change sign on reading and x does not: (1024, -512, 2048) becomes
        // (1024, 512, -2048).
        EXPECT_EQ(l.sound_sources[0].position.x, 1024.0f);
        EXPECT_EQ(l.sound_sources[0].position.y, 512.0f);
        EXPECT_EQ(l.sound_sources[0].position.z, -2048.0f);
        EXPECT_EQ(l.sound_sources[0].sound_id, 2);
        EXPECT_EQ(l.sound_sources[0].flags, sound_source_normal);
        EXPECT_EQ(l.sound_sources[1].flags, sound_source_flipped);

        ASSERT_EQ(l.sound_details.count(), 3u);
        const tr_sound_details& d0 = l.sound_details[0];
        const tr_sound_details& d1 = l.sound_details[1];
        const tr_sound_details& d2 = l.sound_details[2];
        EXPECT_EQ(d2.sample, 2);
        EXPECT_EQ(sound_sample_count(d0), 1u);
        EXPECT_EQ(sound_sample_count(d2), 2u);
        EXPECT_EQ(sound_loop_mode(d1), sound_loop_looped);
        EXPECT_EQ(d0.flags & (sound_random_pitch | sound_random_volume), sound_random_pitch | sound_random_volume);
        EXPECT_EQ(d1.chance, 1.0f);  // a chance of 0 plays every time
        EXPECT_EQ(d1.volume, 1.0f);
        if (early_details(c.code)) {
            // 16384 / 32767 is 0.500015 and 16383 / 32767 is 0.499985, hence a wider tolerance
            // than for the later layout.
            EXPECT_NEAR(d0.volume, 0.5f, 1e-4);
            EXPECT_NEAR(d0.chance, 0.5f, 1e-4);
            EXPECT_EQ(d2.volume, 1.0f);  // past full scale: full
            EXPECT_EQ(d2.chance, 1.0f);
            EXPECT_EQ(d0.range, sound_range_default);
            EXPECT_EQ(d0.pitch, 0);
        } else {
            EXPECT_NEAR(d0.volume, 128 / 255.0f, 1e-6);
            EXPECT_NEAR(d0.chance, 0.2f, 1e-6);
            EXPECT_EQ(d0.range, 5 * 1024.0f);
            EXPECT_EQ(d1.range, sound_range_default);  // 0: the default
            EXPECT_EQ(d2.range, 13 * 1024.0f);
            EXPECT_EQ(d0.pitch, -20);
            EXPECT_EQ(d1.pitch, 64);
        }

        ASSERT_EQ(l.sample_indices.count(), 3u);
        ASSERT_EQ(l.samples.count(), 3u);
        for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(sample_bytes(l, k), d.samples[k]) << "sample " << k;
        // First-generation indices are byte offsets into the sample block, so the second equals
        // the size of the first sample. Later ones are plain numbers.
        if (c.code <= lw::tr1_tub) EXPECT_EQ(l.sample_indices[1], d.samples[0].size());  // a byte offset
        else EXPECT_EQ(l.sample_indices[2], 2u);
    }
}

// The indices name samples in any order and more than once; a second- or
// third-generation index past the end of MAIN.SFX is a sample the level
// does not have.
TEST(SoundRecords, SampleIndicesPickTheirSamples) {
    temp_workdir wd("sound_indices");
    for (int32_t code : {lw::tr1, lw::tr2, lw::tr3}) {
        SCOPED_TRACE(code);
        lw::level d = with_sound(code);
        const uint32_t second = static_cast<uint32_t>(d.samples[0].size());
        // In the first case no index names the third WAV, so the offsets alone do not tell where
        // the second one ends. In the other case 7 is past the three WAVs of MAIN.SFX.
        d.sample_indices = code == lw::tr1 ? std::vector<uint32_t>{second, 0, second}
                                           : std::vector<uint32_t>{1, 0, 1, 7};
        read_sound r = open_written(d, "PICK");
        ASSERT_EQ(r.fatal, "");
        const tr_level& l = *r.level;
        EXPECT_EQ(sample_bytes(l, 0), d.samples[1]);
        EXPECT_EQ(sample_bytes(l, 1), d.samples[0]);
        EXPECT_EQ(sample_bytes(l, 2), d.samples[1]);
        if (code != lw::tr1) EXPECT_EQ(l.samples[3].size, 0u);
    }
}

// A small level can name one WAV of MAIN.SFX from every index it holds: the
// samples share one copy, so they never take more than MAIN.SFX itself.
TEST(SoundRecords, ManyIndicesNamingOneWavShareOneCopy) {
    temp_workdir wd("sound_shared");
    for (int32_t code : {lw::tr2, lw::tr3}) {
        SCOPED_TRACE(code);
        lw::level d = with_sound(code);
        d.sample_indices.assign(200000, 2);
        // One different index among the equal ones: entry 8 must find the shared copy again after
        // it.
        d.sample_indices[7] = 0;
        read_sound r = open_written(d, "SHARED");
        ASSERT_EQ(r.fatal, "");
        const tr_level& l = *r.level;
        ASSERT_EQ(l.samples.count(), 200000u);
        // The second WAV is named by no index, so it takes no room either.
        EXPECT_EQ(l.sample_data.size(), d.samples[2].size() + d.samples[0].size());
        EXPECT_EQ(sample_bytes(l, 7), d.samples[0]);
        for (uint32_t k : {0u, 8u, 199999u}) EXPECT_EQ(sample_bytes(l, k), d.samples[2]) << k;
    }
}

TEST(SoundRecords, BadOffsetsAndSizesAreTheReadersErrors) {
    temp_workdir wd("sound_errors");
    struct error_case {
        const char* name;
        int32_t code;
        // Runs on the finished level before it is written. It changes the data itself or adds a
        // patch, which overwrites bytes of the written file at a named mark plus an offset.
        void (*edit)(lw::level&);
        const char* message;
    };
    // Patched numbers are little-endian: 00 00 01 00 is a size of 65536. The first case uses the
    // total size as an offset, one past the last valid byte.
    const error_case cases[] = {
        {"first generation: an offset at the end of the samples", lw::tr1,
         [](lw::level& d) {
             uint32_t total = 0;
             for (const auto& s : d.samples) total += static_cast<uint32_t>(s.size());
             d.sample_indices = {0, total};
         },
         "read_tr_level: sample offset past the samples"},
        {"first generation: more sample bytes than the file", lw::tr1,
         [](lw::level& d) { d.patches.push_back({"samples", 0, {0xFF, 0xFF, 0xFF, 0x0F}}); },
         "read_tr_level: samples: SDL_RWread(buffer)"},
        {"fourth generation: a sample larger than the file", lw::tr4,
         [](lw::level& d) { d.patches.push_back({"sample1", 4, {0xFF, 0xFF, 0xFF, 0x7F}}); },
         "read_tr4_level: samples: SDL_RWread(buffer)"},
        {"fifth generation: a sample larger than the file", lw::tr5,
         [](lw::level& d) { d.patches.push_back({"sample2", 4, {0x00, 0x00, 0x01, 0x00}}); },
         "read_tr5_level: samples: SDL_RWread(buffer)"},
        {"fourth generation: more samples than the file holds", lw::tr4,
         [](lw::level& d) { d.patches.push_back({"samples", 0, {0xFF, 0xFF, 0xFF, 0xFF}}); }, "read_bitu32"},
        {"fourth generation: the file ends in a sample's sizes", lw::tr4,
         [](lw::level& d) {
             // One sample is written but the count is patched to 2, so the reader takes the
             // trailer for the second sample. Its first size reads as 1, and the next has only two
             // of its four bytes.
             d.samples.resize(1);
             d.trailer = {1, 0, 0, 0, 2, 0};
             d.patches.push_back({"samples", 0, {2}});
         },
         "read_bitu32"},
    };
    for (const error_case& c : cases) {
        SCOPED_TRACE(c.name);
        lw::level d = with_sound(c.code);
        c.edit(d);
        EXPECT_EQ(open_written(d, "BAD").fatal, c.message);
    }
}

// Files that end where the samples would start have none, as do fifth-
// generation files whose level data ends without the three filler words.
TEST(SoundRecords, LateFilesWithoutSamplesOrFillersRead) {
    for (int32_t code : {lw::tr4, lw::tr5}) {
        SCOPED_TRACE(code);
        lw::marks m;
        std::vector<uint8_t> bytes = lw::write_level(with_sound(code), &m);
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(m.at("samples")));
        level_outcome r = read_level_bytes(cut, code);
        ASSERT_EQ(r.fatal, "");
        EXPECT_EQ(r.level->samples.count(), 0u);
        EXPECT_EQ(r.level->sound_details.count(), 3u);
    }
    lw::marks m;
    std::vector<uint8_t> bytes = lw::write_level(with_sound(lw::tr5), &m);
    // The sample count now follows the level data directly. A reader that skipped three words
    // regardless would lose its place and not find the three samples.
    bytes.erase(bytes.begin() + static_cast<long>(m.at("fillers")), bytes.begin() + static_cast<long>(m.at("samples")));
    level_outcome r = read_level_bytes(bytes, lw::tr5);
    ASSERT_EQ(r.fatal, "");
    EXPECT_EQ(r.level->samples.count(), 3u);
}

TEST(SoundRecords, WithoutMainSfxTheLevelIsSilentWithOneLogLine) {
    temp_workdir wd("sound_main_sfx");
    for (int32_t code : {lw::tr2, lw::tr3}) {
        SCOPED_TRACE(code);
        // Emptied before each open, since the lines are counted afterwards.
        write_file("d_log.txt", "");
        read_sound r = open_written(with_sound(code), "NOSFX", false);
        ASSERT_EQ(r.fatal, "");
        EXPECT_EQ(r.level->samples.count(), 0u);
        EXPECT_EQ(r.level->sound_details.count(), 3u);
        const std::string log = read_file("d_log.txt");
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find("MAIN.SFX"), std::string::npos) << log;
    }
    // A damaged MAIN.SFX keeps the samples before the damage.
    lw::level d = with_sound(lw::tr2);
    // Written directly, because open_written would put a whole MAIN.SFX beside it.
    ASSERT_TRUE(lw::write_level_file(d, "CUT.TR2"));
    std::vector<uint8_t> sfx = d.samples[0];
    // Twenty bytes end inside the second WAV's header, well short of the size it states.
    sfx.insert(sfx.end(), d.samples[1].begin(), d.samples[1].begin() + 20);
    ASSERT_TRUE(lw::write_bytes_file(sfx, "MAIN.SFX"));
    write_file("d_log.txt", "");
    tr_level l;
    ASSERT_EQ(fatal_message_of([&] { open_level(l, "CUT.TR2", lw::tr2); }), "");
    // The count stays at three, with size 0 for what could not be read, so the numbers in the
    // sound details still point at the right entries.
    ASSERT_EQ(l.samples.count(), 3u);
    EXPECT_EQ(sample_bytes(l, 0), d.samples[0]);
    EXPECT_EQ(l.samples[1].size, 0u);
    const std::string log = read_file("d_log.txt");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

TEST(SoundRecords, RealLevelsSamples) {
    // Declares files, which the lines below add to and loop over.
    REQUIRE_TEST_LEVELS(files);
    const std::string title = test_levels_dir(&why_not_) + "/tr4/title_v1.tr4";
    if (file_exists(title.c_str())) files.push_back(title);
    for (const std::string& path : files) {
        const int32_t code = detect_level_version(path.c_str());
        SCOPED_TRACE(path);
        tr_level l;
        ASSERT_EQ(fatal_message_of([&] { open_level(l, path.c_str(), code); }), "");
        // The length check comes first because size() - 10 would wrap round on a shorter path and
        // compare would throw.
        if (path.size() >= 10 && path.compare(path.size() - 10, 10, "LEVEL1.PHD") == 0) {
            EXPECT_EQ(l.sample_indices.count(), 84u);
            EXPECT_EQ(l.sound_map.count(), 256u);
            EXPECT_EQ(l.sound_details.count(), 71u);
        } else if (path.find("title_v1.tr4") != std::string::npos) {
            EXPECT_EQ(l.samples.count(), 7u);
        }
        // Compared with the block for the late codes only. Samples from MAIN.SFX may share bytes,
        // and their sizes could then add up to more than the block.
        size_t bytes = 0;
        for (uint32_t k = 0; k < l.samples.count(); ++k) {
            const tr_sample& s = l.samples[k];
            // A plain PCM WAV header takes 44 bytes. Stopping here on less also keeps the two
            // header reads below inside the sample.
            ASSERT_GE(s.size, 44u) << k;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(l.sample_data.data() + s.offset), 4), "RIFF") << k;
            // The RIFF size field leaves out the first eight bytes, the tag and the field itself.
            EXPECT_EQ(le32(l.sample_data.data() + s.offset + 4) + 8, s.size) << k;
            bytes += s.size;
        }
        // Each sample is a whole WAV file, the block nothing else (the
        // title's 38,400 bytes after its samples are left).
        if (code >= 6) EXPECT_EQ(bytes, l.sample_data.size());
        // A detail plays a run of consecutive indices: sample 10 with a count of 3 uses 10 to 12
        // and needs at least 13 indices.
        for (const tr_sound_details& d : l.sound_details)
            EXPECT_LE(d.sample + sound_sample_count(d), l.sample_indices.count());
    }
}
