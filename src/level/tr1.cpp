// First-generation level files (.PHD, .TUB): one pass in file order.
#include "console/log.h"
#include "level/box_records.h"
#include "level/level_file.h"
#include "level/mesh_records.h"
#include "level/primitives.h"
#include "level/room_records.h"
#include "level/sound_records.h"

namespace {

// Runs last in read_tr_level. No separate call reads the sample indices, because read_tr1_samples
// takes them itself, straight after the sample bytes they point into.
void read_tr1_sound_blocks(tr_level& level, SDL_RWops* src) {
    // 256 int16 entries, so the sound details start 512 bytes further on.
    read_tr_sound_map(level, src, 256);
    read_tr_sound_details(level, src, tr_gen::tr1);
    read_tr1_samples(level, src);
}

}  // namespace

// No block is looked up by offset: each reader starts where the previous one stopped, so the calls
// must keep the file's order. palette_early only chooses which of two places the palette is read
// from.
void read_tr_level(tr_level& level, SDL_RWops* src, bool palette_early) {
    if (!level_version_fits(level.game_version, read_bitu32(src))) fatal_error("Wrong level version");
    // The file gives one total page count and no split by kind, so the split counts are zeroed.
    level.num_room_textiles = level.num_obj_textiles = level.num_bump_textiles = 0;
    level.num_misc_textiles = 0;
    level.textiles32_loaded = 0;

    level.num_textiles = read_bitu32(src);
    read_tr_textiles8(level, src, level.num_textiles);
    if (read_bitu32(src) != 0) fatal_error("Bad value for 'unused'");

    read_tr_rooms(level, src, tr_gen::tr1);
    read_tr_floor_data(level, src);
    read_tr_mesh_data(level, src);
    read_tr_animations(level, src, tr_gen::tr1);
    read_tr_state_changes(level, src);
    read_tr_anim_dispatches(level, src);
    read_tr_anim_commands(level, src);
    read_tr_mesh_trees(level, src, "read_tr_level: num_mesh_trees % 4 != 0");
    read_tr_frame_data(level, src);
    read_tr_static_meshes(level, src);
    read_tr_object_textures(level, src, tr_gen::tr1);
    read_tr_sprite_textures(level, src);
    read_tr_sprite_sequences(level, src);
    if (palette_early) read_palette(src, level.palette);

    read_tr_cameras(level, src);
    read_tr_sound_sources(level, src);
    read_tr_boxes(level, src, tr_gen::tr1);
    read_tr_overlaps_and_zones(level, src, tr_gen::tr1);
    read_count_only32(src, level.animated_textures, 2);
    read_tr_entities(level, src, tr_gen::tr1);
    read_lightmap(src, level.lightmap);
    // The palette can come this late because the pages stay palette indices until convert_textiles
    // runs, after loading.
    if (!palette_early) read_palette(src, level.palette);

    // From here the counts are 16 bits wide, unlike the 32-bit one before the animated textures.
    read_count_only16(src, level.cinematic_frames, 16);
    read_count_only16(src, level.demo_data, 1);
    read_tr1_sound_blocks(level, src);
}
