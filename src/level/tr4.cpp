// Fourth-generation level files (.TR4): three compressed chunks of texture
// pages, then one compressed chunk with the whole level geometry, then the
// sound samples (level/sound_records.h). Files of the level editor's
// extended target, with a larger sound map, read as well.
#include "console/log.h"
#include "level/box_records.h"
#include "level/level_file.h"
#include "level/mesh_records.h"
#include "level/primitives.h"
#include "level/room_records.h"
#include "level/sound_records.h"
#include "level/memory_stream.h"
#include "level/tr4_chunk.h"
#include "level/tr4_textile_chunks.h"

namespace {

// A marker of three bytes, checked one at a time.
void expect_marker(SDL_RWops* src, const char* marker, const char* message) {
    for (int i = 0; i < 3; ++i)
        if (read_bit8(src) != marker[i]) fatal_error("%s", message);
}

// The level editor's extended target writes a count of 2048 where the
// layout has the demo data's length, then a sound map of 4096 bytes in place
// of the demo data and the 740-byte map.
constexpr uint16_t extended_map_count = 2048;
constexpr uint32_t extended_map_bytes = 4096;
constexpr uint32_t layout_map_bytes = 740;

// Whether the sound details, the sample indices and the three fillers,
// starting `from` bytes into v, end exactly at v's end.
bool sound_tail_ends_at_chunk_end(const view_bytes& v, uint64_t from) {
    uint64_t at = from;
    for (uint32_t record : {8u, 4u}) {
        if (at + 4 > v.left) return false;
        at += 4 + uint64_t{le32(v.here + at)} * record;
    }
    if (at + 6 != v.left) return false;
    for (int k = 0; k < 3; ++k) {
        const uint16_t filler = le16(v.here + at + 2 * k);
        if (filler != 0 && filler != 0xCDCD) return false;
    }
    return true;
}

// At the demo data's count: whether the extended reading ends exactly at
// the chunk's end and the layout's does not (a count of 2048 followed by
// the layout's content reads as the layout says).
bool extended_sound_map(SDL_RWops* src) {
    view_bytes v;
    if (!view_of(src, v) || v.left < 2 || le16(v.here) != extended_map_count) return false;
    return !sound_tail_ends_at_chunk_end(v, 2 + uint64_t{extended_map_count} + layout_map_bytes) &&
           sound_tail_ends_at_chunk_end(v, 2 + uint64_t{extended_map_bytes});
}

void read_tr4_geometry(tr_level& level, SDL_RWops* src) {
    if (read_bitu32(src) != 0) fatal_error("Bad value for 'unused'");
    read_tr_rooms(level, src, tr_gen::tr4);
    read_tr_floor_data(level, src);
    read_tr_mesh_data(level, src);
    read_tr_animations(level, src, tr_gen::tr4);
    read_tr_state_changes(level, src);
    read_tr_anim_dispatches(level, src);
    read_tr_anim_commands(level, src);
    read_tr_mesh_trees(level, src, "read_tr4_level: num_mesh_trees % 4 != 0");
    read_tr_frame_data(level, src);
    read_tr_static_meshes(level, src);
    expect_marker(src, "SPR", "read_tr4_level: 'SPR' not found");
    read_tr_sprite_textures(level, src);
    read_tr_sprite_sequences(level, src);
    read_tr_cameras(level, src);
    read_count_only32(src, level.flyby_cameras, 40);
    read_tr_sound_sources(level, src);
    read_tr_boxes(level, src, tr_gen::tr4);
    read_tr_overlaps_and_zones(level, src, tr_gen::tr4);
    read_count_only32(src, level.animated_textures, 2);
    uint8_t before_tex = static_cast<uint8_t>(read_bit8(src));
    if (before_tex > 4 || before_tex == 3) fatal_error("read_tr4_level: unknown before TEX has bad value");
    expect_marker(src, "TEX", "read_tr4_level: '\\0TEX' not found");
    read_tr_object_textures(level, src, tr_gen::tr4);
    read_tr_entities(level, src, tr_gen::tr4);
    read_count_only32(src, level.ai_objects, 24);
    if (extended_sound_map(src)) {
        read_bitu16(src);  // the map's entry count: no demo data
        level.demo_data.n = 0;
        read_tr_sound_map(level, src, extended_map_bytes / 2);
    } else {
        read_count_only16(src, level.demo_data, 1);
        read_tr_sound_map(level, src, layout_map_bytes / 2);
    }
    read_tr_sound_details(level, src, tr_gen::tr4);
    read_tr_sample_indices(level, src);
    static const char* const filler_messages[3] = {"read_tr4_level: filler1 has wrong value",
                                                   "read_tr4_level: filler2 has wrong value",
                                                   "read_tr4_level: filler3 has wrong value"};
    for (const char* filler_message : filler_messages) {
        uint16_t filler = read_bitu16(src);
        if (filler != 0 && filler != 0xCDCD) fatal_error("%s", filler_message);
    }
}

}  // namespace

void read_tr4_level(tr_level& level, SDL_RWops* src) {
    if (!level_version_fits(level.game_version, read_bitu32(src))) fatal_error("Wrong level version");
    read_tr4_textile_chunks(level, src, "read_tr4_level", 2);

    uint32_t uncomp_size = read_bitu32(src);
    uint32_t comp_size = read_bitu32(src);
    if (comp_size == 0) fatal_error("read_tr4_level: packed geometry");
    memory_stream geometry(tr4_read_chunk(src, uncomp_size, comp_size, "read_tr4_level", "read_tr4_level: packed geometry"),
                              "read_tr4_level");
    read_tr4_geometry(level, geometry.stream());
    read_tr4_samples(level, src, "read_tr4_level");
}
