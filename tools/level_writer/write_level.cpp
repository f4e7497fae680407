// Block order of each generation's level file, the compressed chunks of the
// fourth and fifth generations, and patching.
#include "level_writer/write_level.h"

#include <zlib.h>

#include <cstdio>
#include <stdexcept>

#include "level_writer/write_parts.h"

namespace lw {
namespace {

const size_t page8_bytes = 256 * 256;
const size_t page32_bytes = 256 * 256 * 4;

// Applies the patches whose mark lies in this sink; `applied` remembers them.
void apply_patches(byte_sink& out, const level& l, std::vector<bool>& applied) {
    for (size_t i = 0; i < l.patches.size(); ++i) {
        const patch& p = l.patches[i];
        if (applied[i]) continue;
        // A mark that this sink lacks leaves the patch pending, for a later sink or for the final
        // check in write_level.
        auto m = out.named.find(p.mark);
        if (m == out.named.end()) continue;
        // Signed 64-bit, so that an offset reaching back past the first byte shows as negative
        // instead of wrapping to a huge position.
        int64_t at = int64_t(m->second) + p.offset;
        if (at < 0 || size_t(at) + p.bytes.size() > out.size())
            throw std::invalid_argument("patch outside the written bytes: " + p.mark);
        // Overwrites in place and never inserts, so sizes already written and the positions of all
        // marks stay valid. Where two patches overlap, the later one in the list wins.
        for (size_t k = 0; k < p.bytes.size(); ++k) out.bytes[size_t(at) + k] = p.bytes[k];
        applied[i] = true;
    }
}

// Writes no count; the caller has to put it in front. The file does not store a page's size
// either, so a page of another length would shift everything after it, hence the throw.
void write_page8s(byte_sink& out, const level& l) {
    for (const page8& p : l.textiles8) {
        if (p.size() != page8_bytes) throw std::invalid_argument("8-bit page of wrong size");
        out.raw(p.data(), p.size());
    }
}

// As many 16-bit pages as 8-bit ones; missing ones are written blank.
void write_page16s(byte_sink& out, const level& l, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // With a count of 3 and one 16-bit page, page 0 is copied and pages 1 and 2 become 131072
        // zero bytes each. Pages beyond the count are left out.
        if (i < l.textiles16.size()) {
            // Here page8_bytes counts elements, not bytes: 65536 values of two bytes each.
            if (l.textiles16[i].size() != page8_bytes)
                throw std::invalid_argument("16-bit page of wrong size");
            for (uint16_t v : l.textiles16[i]) out.u16(v);
        } else {
            out.zeros(2 * page8_bytes);
        }
    }
}

void write_palette(byte_sink& out, const level& l) {
    out.mark("palette");
    for (const rgb6& c : l.palette) {
        out.u8(c.r);
        out.u8(c.g);
        out.u8(c.b);
    }
}

void write_lightmap(byte_sink& out, const level& l) {
    out.mark("lightmap");
    // sizeof covers the whole table only while the member is a plain array; the same holds for
    // palette16.
    out.raw(l.lightmap, sizeof l.lightmap);
}

// A non-zero word in the description wins over the generation's own. The last return also catches
// codes of no generation, which write_level rejects right after writing this word.
uint32_t version_word(const level& l) {
    if (l.version_word) return l.version_word;
    if (is_tr1(l.game_version)) return 32;
    if (is_tr2(l.game_version)) return 45;
    if (l.game_version == tr3) return 0xFF180038u;
    return 0x00345254u;
}

void write_tr1(byte_sink& out, const level& l) {
    // Of the first generation's codes, tr1 alone has its palette after the lightmap; the others
    // have it right after the sprites.
    bool palette_early = l.game_version != tr1;
    // The blocks follow each other with no table of positions, so a reader reaches one only by
    // walking through those before it. The order of these calls is therefore the file format, and
    // a block without records must still write its count.
    out.mark("num_textiles");
    out.u32(static_cast<uint32_t>(l.textiles8.size()));
    write_page8s(out, l);
    out.mark("unused");
    out.u32(0);
    out.mark("num_rooms");
    out.u16(static_cast<uint16_t>(l.rooms.size()));
    for (size_t i = 0; i < l.rooms.size(); ++i) write_room(out, l.rooms[i], l.game_version, i);
    write_floor_data(out, l);
    write_mesh_block(out, l);
    write_animations(out, l);
    write_mesh_trees(out, l);
    write_frames_and_moveables(out, l);
    write_static_meshes(out, l);
    write_object_textures(out, l);
    write_sprites(out, l);
    if (palette_early) write_palette(out, l);
    write_cameras(out, l);
    write_sound_sources(out, l);
    write_boxes_and_zones(out, l);
    write_count_block(out, "animated_textures", l.count_only.animated_texture_words, 2);
    write_entities(out, l);
    write_lightmap(out, l);
    if (!palette_early) write_palette(out, l);
    write_count_block16(out, "cinematic_frames", l.count_only.cinematic_frames, 16);
    write_count_block16(out, "demo_data", l.count_only.demo_data, 1);
    // The map has no count in the file; its length is fixed by the generation: 256 entries here,
    // 370 in the second to fourth and 450 in the fifth, apart from the fourth's extended map.
    write_sound_map(out, l, 256);
    write_sound_details(out, l);
    write_tr1_samples(out, l);
}

// Second and third generation; they differ in the room records, the
// position of the object textures and the lightmap.
void write_tr2_tr3(byte_sink& out, const level& l) {
    bool third = l.game_version == tr3;
    bool lightmap_early = l.game_version == tr2_lightmap_early;
    write_palette(out, l);
    out.mark("palette16");
    out.raw(l.palette16, sizeof l.palette16);
    out.mark("num_textiles");
    out.u32(static_cast<uint32_t>(l.textiles8.size()));
    write_page8s(out, l);
    // The 16-bit pages have no count of their own. The one written above governs both sets, which
    // is why missing pages must be filled in.
    write_page16s(out, l, l.textiles8.size());
    out.mark("unused");
    out.u32(0);
    out.mark("num_rooms");
    out.u16(static_cast<uint16_t>(l.rooms.size()));
    for (size_t i = 0; i < l.rooms.size(); ++i) write_room(out, l.rooms[i], l.game_version, i);
    write_floor_data(out, l);
    write_mesh_block(out, l);
    write_animations(out, l);
    write_mesh_trees(out, l);
    write_frames_and_moveables(out, l);
    write_static_meshes(out, l);
    if (!third) write_object_textures(out, l);
    write_sprites(out, l);
    if (lightmap_early) write_lightmap(out, l);
    write_cameras(out, l);
    write_sound_sources(out, l);
    write_boxes_and_zones(out, l);
    write_count_block(out, "animated_textures", l.count_only.animated_texture_words, 2);
    if (third) write_object_textures(out, l);
    write_entities(out, l);
    if (!lightmap_early) write_lightmap(out, l);
    write_count_block16(out, "cinematic_frames", l.count_only.cinematic_frames, 16);
    write_count_block16(out, "demo_data", l.count_only.demo_data, 1);
    write_sound_map(out, l, 370);
    write_sound_details(out, l);
    // Only the indices go into the level; the sample bytes themselves are written separately by
    // write_main_sfx.
    write_sample_indices(out, l);
}

// Uncompressed size, compressed size, zlib stream. An empty payload gives
// a chunk with compressed size 0 (the uncompressed size must stay non-zero).
void write_chunk(byte_sink& out, const char* name, const std::vector<uint8_t>& payload,
                 size_t empty_size) {
    out.mark(name);
    if (payload.empty()) {
        out.u32(static_cast<uint32_t>(empty_size));
        out.u32(0);
        return;
    }
    // Goes into compress2 as the buffer's capacity and comes back as the length used. The vector
    // keeps its larger size, so the writes below must take packed_size and not packed.size().
    uLongf packed_size = compressBound(payload.size());
    std::vector<uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, payload.data(), payload.size(),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib compress2 failed");
    out.u32(static_cast<uint32_t>(payload.size()));
    out.u32(static_cast<uint32_t>(packed_size));
    out.raw(packed.data(), packed_size);
}

// Joins the pages into one run of 262144 bytes each. No pages give an empty payload, which
// write_chunk turns into a chunk without a stream.
std::vector<uint8_t> page32_payload(const std::vector<page32>& pages) {
    std::vector<uint8_t> bytes;
    for (const page32& p : pages) {
        if (p.size() != page32_bytes) throw std::invalid_argument("32-bit page of wrong size");
        bytes.insert(bytes.end(), p.begin(), p.end());
    }
    return bytes;
}

void write_texture_chunks(byte_sink& out, const level& l) {
    out.mark("num_textiles");
    // The three counts are taken as the description gives them and not from the page vectors, so a
    // change to the pages may need a change here too.
    out.u16(l.num_room_textiles);
    out.u16(l.num_obj_textiles);
    out.u16(l.num_bump_textiles);
    write_chunk(out, "chunk32", page32_payload(l.textiles32), page32_bytes);
    // A sink of its own, since write_chunk needs the finished bytes before it can compress them.
    // The count passed is the vector's own size, so no blank pages arise.
    byte_sink pages16;
    write_page16s(pages16, l, l.textiles16.size());
    write_chunk(out, "chunk16", pages16.bytes, 2 * page8_bytes);
    write_chunk(out, "chunk_misc", page32_payload(l.misc_textiles), page32_bytes);
}

// Everything after the rooms up to the static meshes, shared by TR4 and TR5.
void write_models(byte_sink& out, const level& l) {
    write_floor_data(out, l);
    write_mesh_block(out, l);
    write_animations(out, l);
    write_mesh_trees(out, l);
    write_frames_and_moveables(out, l);
    write_static_meshes(out, l);
}

// Fills a sink that holds nothing but the geometry, so the marks set here count from the start of
// the uncompressed data and not from the start of the file.
void write_tr4_geometry(byte_sink& out, const level& l) {
    out.mark("unused");
    out.u32(0);
    out.mark("num_rooms");
    out.u16(static_cast<uint16_t>(l.rooms.size()));
    for (size_t i = 0; i < l.rooms.size(); ++i) write_room(out, l.rooms[i], l.game_version, i);
    write_models(out, l);
    out.mark("spr_marker");
    out.text("SPR");
    write_sprites(out, l);
    write_cameras(out, l);
    write_count_block(out, "flyby_cameras", l.count_only.flyby_cameras, 40);
    write_sound_sources(out, l);
    write_boxes_and_zones(out, l);
    write_count_block(out, "animated_textures", l.count_only.animated_texture_words, 2);
    out.mark("before_tex");
    out.u8(l.byte_before_tex);
    out.mark("tex_marker");
    out.text("TEX");
    write_object_textures(out, l);
    write_entities(out, l);
    write_count_block(out, "ai_objects", l.count_only.ai_objects, 24);
    // The extended form reuses the demo data's count field for the number of map entries, 2048,
    // and no demo bytes follow. Demo data and an extended map therefore exclude each other.
    if (l.count_only.extended_sound_map) {
        if (l.count_only.demo_data != 0) throw std::invalid_argument("demo data beside an extended sound map");
        out.mark("demo_data");
        out.u16(2048);
        if (l.sound_map.empty()) {
            out.mark("sound_map");
            // 4096 bytes of 0xFF make 2048 entries of -1. write_sound_map would fill an empty map
            // with zeros instead, so it is called only for a map that has entries.
            out.bytes.insert(out.bytes.end(), 4096, 0xFF);
        } else {
            write_sound_map(out, l, 2048);
        }
    } else {
        write_count_block16(out, "demo_data", l.count_only.demo_data, 1);
        write_sound_map(out, l, 370);
    }
    write_sound_details(out, l);
    write_sample_indices(out, l);
    out.mark("fillers");
    out.zeros(3 * 2);
}

void write_tr4(byte_sink& out, const level& l, std::vector<bool>& applied) {
    write_texture_chunks(out, l);
    byte_sink geometry;
    geometry.prefix = "geometry.";
    write_tr4_geometry(geometry, l);
    // Has to run before write_chunk, while the bytes at the marks are still uncompressed.
    apply_patches(geometry, l, applied);
    // Handed on for the caller's marks only: these positions do not fit the bytes of `out`. A
    // patch naming one of them has been applied or has thrown by now, so the second pass in
    // write_level skips it.
    for (const auto& m : geometry.named) out.named[m.first] = m.second;
    write_chunk(out, "chunk_geometry", geometry.bytes, 0);
    write_late_samples(out, l);
}

// The level data goes straight into `out` uncompressed, so the single pass of patches in
// write_level reaches all of it and no second sink is needed.
void write_tr5(byte_sink& out, const level& l) {
    write_texture_chunks(out, l);
    out.mark("level_data");
    out.u16(0);
    out.u16(0);
    out.mark("flags");
    out.zeros(7 * 4);
    out.zeros(2 * 4);
    out.mark("unused");
    out.u32(0);
    out.mark("num_rooms");
    // The room count takes 32 bits here and 16 in the earlier generations.
    out.u32(static_cast<uint32_t>(l.rooms.size()));
    for (size_t i = 0; i < l.rooms.size(); ++i) write_tr5_room(out, l.rooms[i], i);
    write_models(out, l);
    out.mark("spr_marker");
    // A length of 4 takes in the literal's terminating zero, which belongs to the marker.
    out.raw("SPR", 4);
    write_sprites(out, l);
    write_cameras(out, l);
    write_count_block(out, "flyby_cameras", l.count_only.flyby_cameras, 40);
    write_sound_sources(out, l);
    write_boxes_and_zones(out, l);
    write_count_block(out, "animated_textures", l.count_only.animated_texture_words, 2);
    out.mark("before_tex");
    out.u8(l.byte_before_tex);
    out.mark("tex_marker");
    out.raw("TEX", 4);
    write_object_textures(out, l);
    write_entities(out, l);
    write_count_block(out, "ai_objects", l.count_only.ai_objects, 24);
    write_count_block16(out, "demo_data", l.count_only.demo_data, 1);
    write_sound_map(out, l, 450);
    write_sound_details(out, l);
    write_sample_indices(out, l);
    out.mark("fillers");
    out.zeros(3 * 2);
    write_late_samples(out, l);
}

}  // namespace

std::vector<uint8_t> write_level(const level& l, marks* marks_out) {
    byte_sink out;
    // Shared by both passes of a fourth-generation level, so that a patch made inside the geometry
    // is neither repeated nor reported as missing.
    std::vector<bool> applied(l.patches.size(), false);
    out.mark("version");
    out.u32(version_word(l));
    if (is_tr1(l.game_version)) {
        write_tr1(out, l);
    } else if (is_tr2(l.game_version) || l.game_version == tr3) {
        write_tr2_tr3(out, l);
    } else if (is_tr4(l.game_version)) {
        write_tr4(out, l, applied);
    } else if (l.game_version == tr5) {
        write_tr5(out, l);
    } else {
        throw std::invalid_argument("no such generation code");
    }
    apply_patches(out, l, applied);
    // A patch still unapplied names a mark that no sink had. Throwing here keeps a misspelt mark
    // from passing as an unpatched level.
    for (size_t i = 0; i < applied.size(); ++i)
        if (!applied[i]) throw std::invalid_argument("patch at unknown mark: " + l.patches[i].mark);
    // Reached only when nothing has thrown, so the caller's marks stay as they were on failure.
    if (marks_out) *marks_out = out.named;
    return out.bytes;
}

bool write_bytes_file(const std::vector<uint8_t>& bytes, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, because buffered bytes may fail only when they are flushed.
    return std::fclose(f) == 0 && ok;
}

bool write_level_file(const level& desc, const std::string& path) {
    // The bytes are complete before the file is opened, so a description that throws leaves an
    // existing file untouched.
    return write_bytes_file(write_level(desc), path);
}

const char* level_file_ending(int32_t game_version) {
    if (game_version == tr1_tub) return ".TUB";
    if (is_tr1(game_version)) return ".PHD";
    if (is_tr2(game_version) || game_version == tr3) return ".TR2";
    if (is_tr4(game_version)) return ".TR4";
    // Every code not matched above ends here, an unknown one included; this function does not
    // throw.
    return ".TRC";
}

}  // namespace lw
