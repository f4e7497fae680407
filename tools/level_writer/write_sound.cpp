// The sound blocks of every generation, and MAIN.SFX.
#include <stdexcept>

#include "level_writer/write_level.h"
#include "level_writer/write_parts.h"

namespace lw {
namespace {

bool early_details(int32_t version) { return is_tr1(version) || is_tr2(version); }

// The indices as given, or one per sample: byte offsets into the first
// generation's block, numbers from 0 in the later ones.
std::vector<uint32_t> sample_indices_of(const level& l) {
    // Indices in the description win even when samples are present. With neither, the result is
    // empty and write_sample_indices falls back to its zeroed block.
    if (!l.sample_indices.empty() || l.samples.empty()) return l.sample_indices;
    std::vector<uint32_t> indices;
    uint32_t offset = 0;
    for (uint32_t k = 0; k < l.samples.size(); ++k) {
        // For samples of 100, 60 and 80 bytes the first generation gets 0, 100, 160 and the later
        // ones 0, 1, 2.
        indices.push_back(is_tr1(l.game_version) ? offset : k);
        offset += static_cast<uint32_t>(l.samples[k].size());
    }
    return indices;
}

}  // namespace

void write_sound_sources(byte_sink& out, const level& l) {
    if (l.sound_sources.empty()) {
        write_count_block(out, "sound_sources", l.count_only.sound_sources, 16);
        return;
    }
    out.mark("sound_sources");
    out.u32(static_cast<uint32_t>(l.sound_sources.size()));
    for (const sound_source& s : l.sound_sources) {
        out.v32(s.position);
        out.u16(s.sound_id);
        out.u16(s.flags);
    }
}

void write_sound_map(byte_sink& out, const level& l, size_t entries) {
    out.mark("sound_map");
    // An empty map is written as zeros, while a map that is merely short is filled up with -1
    // below, so adding a first entry changes all the others.
    if (l.sound_map.empty()) {
        out.zeros(2 * entries);
        return;
    }
    if (l.sound_map.size() > entries) throw std::invalid_argument("sound map larger than the generation's");
    for (int16_t v : l.sound_map) out.i16(v);
    for (size_t k = l.sound_map.size(); k < entries; ++k) out.i16(-1);
}

void write_sound_details(byte_sink& out, const level& l) {
    if (l.sound_details.empty()) {
        // A record takes 8 bytes in both forms below, so one size serves every generation.
        write_count_block(out, "sound_details", l.count_only.sound_details, 8);
        return;
    }
    out.mark("sound_details");
    out.u32(static_cast<uint32_t>(l.sound_details.size()));
    for (const sound_detail& d : l.sound_details) {
        out.u16(d.sample);
        // The early form gives volume and chance 16 bits each and has no range or pitch. The later
        // one packs all four into the same 4 bytes, so only the low byte of volume and chance
        // survives.
        if (early_details(l.game_version)) {
            out.u16(d.volume);
            out.u16(d.chance);
        } else {
            out.u8(static_cast<uint8_t>(d.volume));
            out.u8(d.range);
            out.u8(static_cast<uint8_t>(d.chance));
            out.i8(d.pitch);
        }
        out.u16(d.flags);
    }
}

void write_sample_indices(byte_sink& out, const level& l) {
    const std::vector<uint32_t> indices = sample_indices_of(l);
    if (indices.empty()) {
        write_count_block(out, "sample_indices", l.count_only.sample_indices, 4);
        return;
    }
    out.mark("sample_indices");
    out.u32(static_cast<uint32_t>(indices.size()));
    for (uint32_t v : indices) out.u32(v);
}

void write_tr1_samples(byte_sink& out, const level& l) {
    if (l.samples.empty()) {
        write_count_block(out, "samples", l.count_only.sample_bytes, 1);
    } else {
        out.mark("samples");
        size_t bytes = 0;
        for (const std::vector<uint8_t>& s : l.samples) bytes += s.size();
        // Counts bytes, not samples; the boundaries come from the indices written after the block,
        // which sample_indices_of derives by adding up the same sizes.
        out.u32(static_cast<uint32_t>(bytes));
        for (const std::vector<uint8_t>& s : l.samples) out.raw(s.data(), s.size());
    }
    write_sample_indices(out, l);
}

void write_late_samples(byte_sink& out, const level& l) {
    out.mark("samples");
    out.u32(static_cast<uint32_t>(l.samples.size()));
    for (size_t k = 0; k < l.samples.size(); ++k) {
        out.mark("sample" + std::to_string(k));
        // The sample is stored as given, without compression, so both size words hold the same
        // number.
        out.u32(static_cast<uint32_t>(l.samples[k].size()));
        out.u32(static_cast<uint32_t>(l.samples[k].size()));
        out.raw(l.samples[k].data(), l.samples[k].size());
    }
    out.mark("trailer");
    // The trailer has no length field and is written even when there are no samples, so it has to
    // stay last.
    out.raw(l.trailer.data(), l.trailer.size());
}

bool write_main_sfx(const level& l, const std::string& path) {
    std::vector<uint8_t> bytes;
    // Nothing is put between the samples, and their order matters: the default index k written
    // into the level means the k-th sample here. No samples give an empty file.
    for (const std::vector<uint8_t>& s : l.samples) bytes.insert(bytes.end(), s.begin(), s.end());
    return write_bytes_file(bytes, path);
}

}  // namespace lw
