#pragma once
// Small WAV files for the levels' sound samples: PCM of 8 or 16 bits, mono,
// synthesized from a few shapes.
#include <cstdint>
#include <vector>

namespace lw {

// A RIFF WAVE file of mono PCM; 8-bit samples are stored unsigned, as the
// format has them.
std::vector<uint8_t> wav_pcm16(const std::vector<int16_t>& samples, uint32_t rate);
std::vector<uint8_t> wav_pcm8(const std::vector<int16_t>& samples, uint32_t rate);

// A sine of `hertz` for `seconds`, at amplitude 0..1 of full scale, falling
// off exponentially with time constant `decay` seconds (0: steady). A steady
// tone of whole periods loops without a click.
std::vector<int16_t> tone(double hertz, double seconds, double amplitude, double decay, uint32_t rate);

}  // namespace lw
