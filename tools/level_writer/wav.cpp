/*
 * Synthesizes sine tones as 16-bit samples and packs samples into mono PCM WAV files held in
 * memory. Both packers turn the samples into data bytes of their own width and leave the 44-byte
 * header to one shared routine. A tone can go straight into either packer, which must be given the
 * same rate or the pitch shifts.
 */
#include "level_writer/wav.h"

#include <cmath>

#include "level_writer/byte_sink.h"

namespace lw {
namespace {

std::vector<uint8_t> wav(uint32_t rate, uint16_t bits, const std::vector<uint8_t>& data) {
    byte_sink out;
    const uint16_t block = bits / 8;
    out.raw("RIFF", 4);
    // Leaves out the 8 bytes of the tag and of this field: 44 - 8 = 36.
    out.u32(static_cast<uint32_t>(36 + data.size()));
    out.raw("WAVE", 4);
    out.raw("fmt ", 4);
    out.u32(16);
    out.u16(1);  // PCM
    out.u16(1);  // mono
    out.u32(rate);
    out.u32(rate * block);
    out.u16(block);
    out.u16(bits);
    out.raw("data", 4);
    out.u32(static_cast<uint32_t>(data.size()));
    out.raw(data.data(), data.size());
    return out.bytes;
}

}  // namespace

std::vector<uint8_t> wav_pcm16(const std::vector<int16_t>& samples, uint32_t rate) {
    byte_sink data;
    for (int16_t s : samples) data.i16(s);
    return wav(rate, 16, data.bytes);
}

std::vector<uint8_t> wav_pcm8(const std::vector<int16_t>& samples, uint32_t rate) {
    std::vector<uint8_t> data;
    // Keeps the high byte and shifts it to unsigned: -32768 gives 0, 0 gives 128, 32767 gives 255.
    for (int16_t s : samples) data.push_back(static_cast<uint8_t>((s >> 8) + 128));
    return wav(rate, 8, data);
}

std::vector<int16_t> tone(double hertz, double seconds, double amplitude, double decay, uint32_t rate) {
    const size_t n = static_cast<size_t>(seconds * rate);
    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double envelope = decay > 0 ? std::exp(-t / decay) : 1.0;
        out[i] = static_cast<int16_t>(std::lround(32767.0 * amplitude * envelope * std::sin(2 * M_PI * hertz * t)));
    }
    return out;
}

}  // namespace lw
