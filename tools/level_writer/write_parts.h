#pragma once
// Record writers shared by the generation layouts (write_level.cpp).
// Each takes the generation code and writes the record the way that
// generation's files hold it.
#include "level_writer/byte_sink.h"
#include "level_writer/level_desc.h"

namespace lw {

// Rooms (write_rooms.cpp): count excluded. `index` names the marks.
void write_room(byte_sink& out, const room& r, int32_t version, size_t index);
void write_tr5_room(byte_sink& out, const room& r, size_t index);

// Level records (write_records.cpp), each with its count.
void write_floor_data(byte_sink& out, const level& l);
void write_mesh_block(byte_sink& out, const level& l);
void write_animations(byte_sink& out, const level& l);  // also state changes,
                                                         // dispatches, commands
void write_mesh_trees(byte_sink& out, const level& l);
void write_frames_and_moveables(byte_sink& out, const level& l);
void write_static_meshes(byte_sink& out, const level& l);
void write_object_textures(byte_sink& out, const level& l);
void write_sprites(byte_sink& out, const level& l);  // textures and sequences
void write_boxes_and_zones(byte_sink& out, const level& l);  // with overlaps
void write_entities(byte_sink& out, const level& l);
void write_cameras(byte_sink& out, const level& l);  // or count_only.cameras zeroed ones

// Sound blocks (write_sound.cpp), each with its count; the map without.
void write_sound_sources(byte_sink& out, const level& l);
void write_sound_map(byte_sink& out, const level& l, size_t entries);
void write_sound_details(byte_sink& out, const level& l);
void write_sample_indices(byte_sink& out, const level& l);
void write_tr1_samples(byte_sink& out, const level& l);   // the block, then the indices
void write_late_samples(byte_sink& out, const level& l);  // fourth and fifth generation, with the trailer

// A count field followed by count * size zero bytes.
void write_count_block(byte_sink& out, const char* name, uint32_t count, uint32_t size);
void write_count_block16(byte_sink& out, const char* name, uint16_t count, uint32_t size);

}  // namespace lw
