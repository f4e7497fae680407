// Samples decoded from memory through libsndfile: PCM of 8 and 16 bits,
// IMA and Microsoft ADPCM, stereo; bytes that are no sample; a header that
// promises more than its file holds; and every sample of the real levels.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "level/level_file.h"
#include "level_writer/wav.h"
#include "sound/sound_decode.h"
#include "support/fatal_catcher.h"
#include "support/temp_workdir.h"
#include "support/test_levels.h"

namespace {

// A WAV file of the given format written by libsndfile into memory.
struct memory_out {
    std::vector<uint8_t> bytes;
    // The one position that reading, writing and seeking share, as in a file.
    sf_count_t at = 0;
};

sf_count_t out_length(void* u) { return static_cast<sf_count_t>(static_cast<memory_out*>(u)->bytes.size()); }
// The position is not held to the file's length. Past the end a read gives nothing, and a write
// fills the gap with zeros.
sf_count_t out_seek(sf_count_t offset, int whence, void* u) {
    memory_out& m = *static_cast<memory_out*>(u);
    const sf_count_t from = whence == SEEK_CUR ? m.at : whence == SEEK_END ? out_length(u) : 0;
    m.at = from + offset;
    return m.at;
}
sf_count_t out_read(void* p, sf_count_t n, void* u) {
    memory_out& m = *static_cast<memory_out*>(u);
    // At 90 of 100 bytes a request for 20 gives 10. Past the end the difference is negative and
    // the result is 0.
    const sf_count_t got = std::max<sf_count_t>(0, std::min<sf_count_t>(n, out_length(u) - m.at));
    if (got > 0) std::memcpy(p, m.bytes.data() + m.at, static_cast<size_t>(got));
    m.at += got;
    return got;
}
sf_count_t out_write(const void* p, sf_count_t n, void* u) {
    memory_out& m = *static_cast<memory_out*>(u);
    // The buffer grows only when the write passes its end. Writing 4 bytes at 40 of 100 replaces
    // them in place, which libsndfile needs when it goes back to fill in the header's sizes.
    if (static_cast<size_t>(m.at + n) > m.bytes.size()) m.bytes.resize(static_cast<size_t>(m.at + n));
    std::memcpy(m.bytes.data() + m.at, p, static_cast<size_t>(n));
    m.at += n;
    return n;
}
sf_count_t out_tell(void* u) { return static_cast<memory_out*>(u)->at; }

// Returns no bytes if libsndfile cannot open the format; the size check in the test then catches
// it.
std::vector<uint8_t> encoded(const std::vector<int16_t>& pcm, int format, int channels, int rate) {
    memory_out m;
    SF_VIRTUAL_IO io{out_length, out_seek, out_read, out_write, out_tell};
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &m);
    if (!f) return {};
    // The count is in frames, not values: 2000 stereo values are 1000 frames.
    sf_writef_short(f, pcm.data(), static_cast<sf_count_t>(pcm.size() / static_cast<size_t>(channels)));
    // Closing writes the last block and the final header, so the bytes are complete only after it.
    sf_close(f);
    return m.bytes;
}

// Root of the mean square difference, over the original's length, in
// parts of full scale.
double difference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    double sum = 0;
    // Only the common length is compared, so the padding of a last block does not count. A steady
    // difference of 328 gives about 0.01. The original must not be empty, as its length is the
    // divisor.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) sum += std::pow((a[i] - b[i]) / 32768.0, 2);
    return std::sqrt(sum / static_cast<double>(a.size()));
}

}  // namespace

TEST(SoundDecode, PcmAndAdpcmFromMemory) {
    const std::vector<int16_t> tone = lw::tone(440, 0.25, 0.5, 0.2, 22050);
    struct format_case {
        const char* name;
        std::vector<uint8_t> bytes;
        double tolerance;  // how far from the original the decoded sound may be
    };
    // 16-bit PCM must come back exactly. One step of 8-bit PCM is 1/128 = 0.0078 of full scale, so
    // 0.005 allows less than a step; ADPCM loses more.
    const format_case cases[] = {
        {"16-bit PCM", lw::wav_pcm16(tone, 22050), 0.0},
        {"8-bit PCM", lw::wav_pcm8(tone, 22050), 0.005},
        {"IMA ADPCM", encoded(tone, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 22050), 0.03},
        {"Microsoft ADPCM", encoded(tone, SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 1, 22050), 0.03},
    };
    // One result serves all the cases, so each decode has to replace what the last one left.
    decoded_sound out;
    for (const format_case& c : cases) {
        SCOPED_TRACE(c.name);
        // More than the 44 bytes of a plain PCM header, so there is some sound behind it.
        ASSERT_GT(c.bytes.size(), 44u);
        ASSERT_TRUE(sound_decode(c.bytes.data(), c.bytes.size(), out));
        EXPECT_EQ(out.channels, 1);
        EXPECT_EQ(out.rate, 22050);
        // ADPCM fills its last block.
        EXPECT_GE(out.pcm.size(), tone.size());
        EXPECT_LT(out.pcm.size(), tone.size() + 2048);
        EXPECT_LE(difference(tone, out.pcm), c.tolerance);
    }
    // The compressed ones are a quarter of the size.
    EXPECT_LT(cases[2].bytes.size(), cases[0].bytes.size() / 3);
}

TEST(SoundDecode, StereoKeepsItsChannels) {
    std::vector<int16_t> pcm;
    // The right channel is the left one negated, so swapped or mixed channels would show.
    for (int i = 0; i < 1000; ++i) {
        pcm.push_back(static_cast<int16_t>(i));
        pcm.push_back(static_cast<int16_t>(-i));
    }
    const std::vector<uint8_t> bytes = encoded(pcm, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100);
    decoded_sound out;
    ASSERT_TRUE(sound_decode(bytes.data(), bytes.size(), out));
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(out.rate, 44100);
    EXPECT_EQ(out.pcm, pcm);
}

TEST(SoundDecode, BytesThatAreNoSampleFail) {
    const std::vector<uint8_t> wav = lw::wav_pcm16(lw::tone(300, 0.1, 0.5, 0, 8000), 8000);
    std::vector<uint8_t> noise(5000);
    // A fixed formula, so the bytes are the same on every run. The first is 0, not the R of a RIFF
    // header.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 7919 >> 3);
    std::vector<uint8_t> no_frames = lw::wav_pcm16({}, 8000);
    std::vector<uint8_t> six_channels = wav;
    // Byte 22 is the low byte of the WAV header's channel count; the rest still describes a mono
    // file.
    six_channels[22] = 6;
    struct bad_case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The 20 bytes of the second case end right after the header of the format chunk, before any
    // of its fields.
    const bad_case cases[] = {
        {"noise", noise},
        {"a header only", std::vector<uint8_t>(wav.begin(), wav.begin() + 20)},
        {"no frames", no_frames},
        {"six channels", six_channels},
    };
    decoded_sound out;
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(sound_decode(c.bytes.data(), c.bytes.size(), out));
        EXPECT_TRUE(out.pcm.empty());
    }
    EXPECT_FALSE(sound_decode(nullptr, 0, out));
}

// A data chunk that claims far more than the file holds decodes what is
// there, no more.
TEST(SoundDecode, AHeaderThatLiesDecodesWhatIsThere) {
    std::vector<uint8_t> wav = lw::wav_pcm16(lw::tone(300, 0.1, 0.5, 0, 8000), 8000);
    // The size becomes 0x7F7F7F7F, over two thousand million bytes, where the file holds 1600.
    for (int k = 0; k < 4; ++k) wav[40 + k] = 0x7F;  // data size
    for (int k = 0; k < 4; ++k) wav[4 + k] = 0x7F;   // RIFF size
    decoded_sound out;
    ASSERT_TRUE(sound_decode(wav.data(), wav.size(), out));
    // 0.1 s at 8000 Hz is 800 values, the whole tone.
    EXPECT_EQ(out.pcm.size(), 800u);
}

TEST(SoundDecode, EverySampleOfTheRealLevels) {
    REQUIRE_TEST_LEVELS(files);
    const std::string title = test_levels_dir(&why_not_) + "/tr4/title_v1.tr4";
    // The title level is an extra: without its file the test goes on with the others.
    if (file_exists(title.c_str())) files.push_back(title);
    decoded_sound out;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        tr_level l;
        ASSERT_EQ(fatal_message_of([&] { open_level(l, path.c_str(), detect_level_version(path.c_str())); }), "");
        uint32_t decoded = 0;
        for (uint32_t k = 0; k < l.samples.count(); ++k) {
            const tr_sample& s = l.samples[k];
            EXPECT_TRUE(sound_decode(l.sample_data.data() + s.offset, s.size, out)) << "sample " << k;
            EXPECT_EQ(out.channels, 1);
            EXPECT_EQ(out.rate, 22050);
            // An empty result does not add to the count, even if the decoder reported success.
            decoded += out.pcm.empty() ? 0 : 1;
        }
        // For these two files the count is fixed, since a level read with no samples would
        // otherwise pass the loop unchecked.
        if (path.find("LEVEL1.PHD") != std::string::npos) {
            EXPECT_EQ(decoded, 84u);
        } else if (path == title) {
            EXPECT_EQ(decoded, 7u);
        }
    }
}
