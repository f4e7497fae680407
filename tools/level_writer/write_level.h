#pragma once
// Writes a described level (level_desc.h) as the bytes of a level file of
// its generation, to memory or to a file. Typical use in a test:
//
//   lw::level d = lw::sample_level(lw::tr4);     // sample_levels.h
//   d.rooms[0].flags = 1;                         // raw file values
//   d.patches.push_back({"geometry.mesh_trees", 0, {6, 0, 0, 0}});
//   std::vector<uint8_t> bytes = lw::write_level(d);
//   lw::write_level_file(d, dir + "/TEST.TR4");
//
// Marks: byte positions of the blocks in the output, by name: "version",
// "num_textiles", "unused", "num_rooms", "room<i>" (record start) with
// ".data_words", ".vertices", ".rectangles", ".triangles", ".sprites",
// ".portals", ".sectors", ".ambient", ".lights", ".static_meshes",
// ".alternate_room" (fifth generation: "room<i>" at the 'XELA' tag, ".size",
// ".header", ".num_triangles", ".num_lights2", ".num_layers",
// ".vertices_size", ".body"), "floor_data", "mesh_data", "mesh<i>",
// "mesh_pointers", "animations", "state_changes", "anim_dispatches",
// "anim_commands", "mesh_trees", "frame_data", "moveables",
// "static_meshes", "object_textures", "sprite_textures",
// "sprite_sequences", "palette", "palette16", "lightmap", "cameras",
// "flyby_cameras", "sound_sources", "boxes", "overlaps", "zones",
// "animated_textures", "entities", "ai_objects", "cinematic_frames",
// "demo_data", "sound_map", "sound_details", "samples", "sample_indices";
// fourth and fifth generation after the level data: "samples" (the count),
// "sample<k>" (its two sizes), "trailer";
// fourth and fifth generation: "chunk32", "chunk16", "chunk_misc" (each at
// the uncompressed size word), "spr_marker", "before_tex", "tex_marker",
// fifth: "flags", "level_data"; fourth: "chunk_geometry" and everything
// inside the geometry chunk prefixed "geometry." (positions within the
// uncompressed geometry, e.g. "geometry.room0").
// Patches of the description are applied at these marks, inside the
// geometry before it is compressed; an unknown mark throws
// std::invalid_argument, as does an inconsistent description.
#include <cstdint>
#include <string>
#include <vector>

#include "level_writer/byte_sink.h"
#include "level_writer/level_desc.h"

namespace lw {

std::vector<uint8_t> write_level(const level& desc, marks* marks_out = nullptr);

// False when the file cannot be written.
bool write_level_file(const level& desc, const std::string& path);
bool write_bytes_file(const std::vector<uint8_t>& bytes, const std::string& path);

// The second and third generations' samples, back to back as MAIN.SFX,
// which the reader looks for in the level's folder.
bool write_main_sfx(const level& desc, const std::string& path);

// The usual file name ending of a generation (".PHD", ".TUB", ".TR2",
// ".TR4", ".TRC").
const char* level_file_ending(int32_t game_version);

}  // namespace lw
