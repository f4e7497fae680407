// Fifth-generation level files (.TRC): the texture chunks of the fourth
// generation with three misc pages, then the level data uncompressed, with
// 'XELA' rooms and separator words that must hold their fixed values.
#include "console/log.h"
#include "level/box_records.h"
#include "level/level_file.h"
#include "level/mesh_records.h"
#include "level/primitives.h"
#include "level/room_records.h"
#include "level/sound_records.h"
#include "level/tr4_textile_chunks.h"
#include "level/tr5_room.h"

namespace {

// Smallest size of one record, handed to read_stream_list together with the count from the file.
constexpr uint32_t tr5_room_min_bytes = 8;    // tag and size
constexpr uint32_t tr5_object_texture_bytes = 40;

// A marker of four bytes, checked one at a time.
void expect_marker(SDL_RWops* src, const char (&marker)[4], const char* message) {
    // The array reference takes exactly four characters, so a closing zero is compared like the
    // letters. The first mismatch is fatal.
    for (char c : marker)
        if (read_bit8(src) != c) fatal_error("%s", message);
}

// Each object texture is followed by a 16-bit word that must be zero.
void read_tr5_object_textures(tr_level& level, SDL_RWops* src) {
    // The trailing word is consumed inside the callback, so that the next texture starts at its
    // own first byte.
    read_stream_list(src, level.object_textures, read_bitu32(src), tr5_object_texture_bytes, "read_bitu16",
                  [src](tr_object_texture& texture) {
                      read_tr4_object_texture(src, texture);
                      if (read_bitu16(src) != 0) fatal_error("read_tr5_level: obj_tex trailing bitu16 != 0");
                  });
}

// The level data may end, as the fourth generation's does, in three words
// of 0 or 0xCDCD before the samples; anything else is the samples' count.
void skip_level_data_fillers(SDL_RWops* src) {
    if (stream_bytes_left(src) < 6) return;
    const int at = SDL_RWseek(src, 0, RW_SEEK_CUR);
    for (int k = 0; k < 3; ++k) {
        const uint16_t filler = read_bitu16(src);
        if (filler != 0 && filler != 0xCDCD) {
            SDL_RWseek(src, at, RW_SEEK_SET);
            return;
        }
    }
}

}  // namespace

void read_tr5_level(tr_level& level, SDL_RWops* src) {
    if (!level_version_fits(level.game_version, read_bitu32(src))) fatal_error("Wrong level version");
    read_tr4_textile_chunks(level, src, "read_tr5_level", 3);

    read_bitu16(src);
    read_bitu16(src);
    static const char* const flag_messages[7] = {"Bad value for flags[1]", "Bad value for flags[2]",
                                                 "Bad value for flags[3]", "Bad value for flags[4]",
                                                 "Bad value for flags[5]", "Bad value for flags[6]",
                                                 "Bad value for flags[7]"};
    for (const char* message : flag_messages)
        if (read_bitu32(src) != 0) fatal_error("%s", message);
    read_bitu32(src);
    read_bitu32(src);
    if (read_bitu32(src) != 0) fatal_error("Bad value for 'unused'");

    read_stream_list(src, level.rooms, read_bitu32(src), tr5_room_min_bytes, "read_bitu32",
                  [src](tr_room& room) { read_tr5_room(src, room); });

    read_tr_floor_data(level, src);
    read_tr_mesh_data(level, src);
    read_tr_animations(level, src, tr_gen::tr5);
    read_tr_state_changes(level, src);
    read_tr_anim_dispatches(level, src);
    read_tr_anim_commands(level, src);
    read_tr_mesh_trees(level, src, "read_tr5_level: num_mesh_trees % 4 != 0");
    read_tr_frame_data(level, src);
    read_tr_static_meshes(level, src);
    expect_marker(src, {'S', 'P', 'R', 0}, "read_tr5_level: 'SPR' not found");
    read_tr_sprite_textures(level, src);
    read_tr_sprite_sequences(level, src);
    read_tr_cameras(level, src);
    read_count_only32(src, level.flyby_cameras, 40);
    read_tr_sound_sources(level, src);
    read_tr_boxes(level, src, tr_gen::tr5);
    read_tr_overlaps_and_zones(level, src, tr_gen::tr5);
    read_count_only32(src, level.animated_textures, 2);
    if (static_cast<uint8_t>(read_bit8(src)) >= 5) fatal_error("read_tr5_level: unknown before TEX has bad value");
    expect_marker(src, {'T', 'E', 'X', 0}, "read_tr5_level: '\\0TEX' not found");
    read_tr5_object_textures(level, src);
    read_tr_entities(level, src, tr_gen::tr5);
    read_count_only32(src, level.ai_objects, 24);
    read_count_only16(src, level.demo_data, 1);
    read_tr_sound_map(level, src, 450);
    read_tr_sound_details(level, src, tr_gen::tr5);
    read_tr_sample_indices(level, src);
    skip_level_data_fillers(src);
    read_tr4_samples(level, src, "read_tr5_level");
}
