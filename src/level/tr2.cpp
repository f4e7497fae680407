// Second- and third-generation level files (.TR2). Both are one pass in file
// order like the first generation; they add the two palettes and 16-bit
// pages up front, and differ from each other in the room variant, the place
// of the object textures, the entity variant and the lightmap position.
#include "console/log.h"
#include "level/box_records.h"
#include "level/level_file.h"
#include "level/mesh_records.h"
#include "level/primitives.h"
#include "level/room_records.h"
#include "level/sound_records.h"

namespace {

// Palettes, page counts and the 8- and 16-bit pages shared by both layouts.
void read_tr2_pages(tr_level& level, SDL_RWops* src) {
    read_palette(src, level.palette);
    read_palette16(src, level.palette16);
    level.num_room_textiles = level.num_obj_textiles = level.num_bump_textiles = 0;
    level.num_misc_textiles = 0;
    level.textiles32_loaded = 0;
    level.num_textiles = read_bitu32(src);
    read_tr_textiles8(level, src, level.num_textiles);
    read_tr2_textiles16(level, src, level.num_textiles);
}

// Everything from the 'unused' word to the static meshes.
void read_tr2_geometry(tr_level& level, SDL_RWops* src, tr_gen gen, const char* mesh_trees_message) {
    if (read_bitu32(src) != 0) fatal_error("Bad value for 'unused'");
    read_tr_rooms(level, src, gen);
    read_tr_floor_data(level, src);
    read_tr_mesh_data(level, src);
    read_tr_animations(level, src, gen);
    read_tr_state_changes(level, src);
    read_tr_anim_dispatches(level, src);
    read_tr_anim_commands(level, src);
    read_tr_mesh_trees(level, src, mesh_trees_message);
    read_tr_frame_data(level, src);
    read_tr_static_meshes(level, src);
}

// Cameras to animated textures.
void read_tr2_ai_blocks(tr_level& level, SDL_RWops* src, tr_gen gen) {
    read_tr_cameras(level, src);
    read_tr_sound_sources(level, src);
    read_tr_boxes(level, src, gen);
    read_tr_overlaps_and_zones(level, src, gen);
    read_count_only32(src, level.animated_textures, 2);
}

// Cinematic frames to sample indices, the tail of both layouts.
void read_tr2_tail(tr_level& level, SDL_RWops* src) {
    read_count_only16(src, level.cinematic_frames, 16);
    read_count_only16(src, level.demo_data, 1);
    read_tr_sound_map(level, src, 370);
    read_tr_sound_details(level, src, tr_gen_of(level.game_version));
    read_tr_sample_indices(level, src);  // of MAIN.SFX (read_main_sfx)
}

}  // namespace

void read_tr2_level(tr_level& level, SDL_RWops* src, bool lightmap_early) {
    if (!level_version_fits(level.game_version, read_bitu32(src))) fatal_error("Wrong level version");
    read_tr2_pages(level, src);
    read_tr2_geometry(level, src, tr_gen::tr2, "read_tr2_level: num_mesh_trees % 4 != 0");
    read_tr_object_textures(level, src, tr_gen::tr2);
    read_tr_sprite_textures(level, src);
    read_tr_sprite_sequences(level, src);
    if (lightmap_early) read_lightmap(src, level.lightmap);
    read_tr2_ai_blocks(level, src, tr_gen::tr2);
    read_tr_entities(level, src, tr_gen::tr2);
    if (!lightmap_early) read_lightmap(src, level.lightmap);
    read_tr2_tail(level, src);
}

void read_tr3_level(tr_level& level, SDL_RWops* src) {
    uint32_t version = read_bitu32(src);
    if (!level_version_fits(level.game_version, version)) fatal_error("Wrong level version");
    read_tr2_pages(level, src);
    if (version == tr3_version_pages_only) return;  // nothing follows that we read
    read_tr2_geometry(level, src, tr_gen::tr3, "read_tr3_level: num_mesh_trees % 4 != 0");
    read_tr_sprite_textures(level, src);
    read_tr_sprite_sequences(level, src);
    read_tr2_ai_blocks(level, src, tr_gen::tr3);
    read_tr_object_textures(level, src, tr_gen::tr3);
    read_tr_entities(level, src, tr_gen::tr3);
    read_lightmap(src, level.lightmap);
    read_tr2_tail(level, src);
}
