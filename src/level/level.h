#pragma once
// tr_level: the in-memory content of one level file of any generation.
//
// The generation readers (level_file.h) fill a zeroed record, convert_textiles
// (textiles.h) completes its 32-bit pages, the world builder turns it into
// the engine's world, and release_level frees it. The record is
// generation-neutral: every position is stored as (x, -y, -z) of the file's
// (x, y, z), angles in degrees, and fields a generation lacks stay zero.
// Cross-references between records are indices, never pointers.
//
// Which reader fills what (readers in room_records.h, mesh_records.h and
// primitives.h; the order of the blocks per generation in level_file.h):
//   textiles8          read_tr_textiles8 (read_tr_textile8 per page)
//   textiles16         read_tr2_textiles16 (read_tr2_textile16 per page)
//   textiles32         read_tr4_textile32 per page; otherwise convert_textiles
//   rooms              read_tr_rooms -> read_tr_room (TR1-TR4); TR5 its own
//   floor_data         read_tr_floor_data
//   meshes, mesh_indices  read_tr_mesh_data -> read_tr_mesh
//   animations         read_tr_animations
//   state_changes      read_tr_state_changes
//   anim_dispatches    read_tr_anim_dispatches
//   anim_commands      read_tr_anim_commands (raw words, every list checked)
//   mesh_trees         read_tr_mesh_trees
//   frame_data, moveables  read_tr_frame_data -> read_tr_moveable
//   static_meshes      read_tr_static_meshes
//   object_textures    read_tr_object_textures (TR1-TR4), read_tr4_object_texture
//   sprite_textures    read_tr_sprite_textures
//   sprite_sequences   read_tr_sprite_sequences
//   boxes              read_tr_boxes
//   overlaps, zones    read_tr_overlaps_and_zones (box_records.h)
//   entities           read_tr_entities
//   cameras            read_tr_cameras
//   palette, palette16, lightmap  read_palette, read_palette16, read_lightmap
//   sound_map, sound_details, sound_sources, samples, sample_data,
//   sample_indices     level/sound_records.h
//   count-only lists   read_count_only32 / read_count_only16
#include <cstdint>
#include <vector>

#include "level/array.h"
#include "math/vector.h"

// A file angle (0x4000 = a quarter turn) in degrees: a * (1/16384) * -90.
inline float angle_from_tr(uint16_t a) { return static_cast<float>(a) * (1.0f / 16384.0f) * -90.0f; }

// A first-generation intensity (0 brightest, 8191 darkest) turned into
// 0 dark .. 32764 bright, kept to 16 bits.
inline int16_t intensity_from_tr1(uint16_t v) {
    return static_cast<int16_t>(static_cast<uint16_t>((8191 - static_cast<int32_t>(v)) * 4));
}

// The same for an intensity whose bit 15 marks it as kept as it is.
inline uint16_t intensity_from_tr1_unless_kept(uint16_t v) {
    return (v & 0x8000) ? v : static_cast<uint16_t>(intensity_from_tr1(v));
}

struct tr_colour {
    uint8_t r = 0, g = 0, b = 0, pad = 0;
};

// An entry of the 16-bit palette: each of the four file bytes times 4.
struct tr_colour4 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

// Texture pages of 256 x 256 pixels.
struct tr_textile8 {
    uint8_t pixels[256][256];  // palette indices, 0 transparent
};
struct tr2_textile16 {
    uint16_t pixels[256][256];  // bit 15 alpha, 5 bits each red, green, blue
};
struct tr4_textile32 {
    uint8_t pixels[256][256][4];  // red, green, blue, alpha
};

// Faces: vertex indices into the owning room's or mesh's vertex list.
struct tr_face4 {
    uint16_t vertices[4] = {0, 0, 0, 0};
    uint16_t texture = 0;
    uint16_t effects = 0;
};
struct tr_face3 {
    uint16_t vertices[3] = {0, 0, 0};
    uint16_t texture = 0;
    uint16_t effects = 0;
};

struct tr_room_vertex {
    vector3 position{};
    int16_t lighting = 0;
    uint16_t attributes = 0;
    int16_t lighting2 = 0;
    vector3 normal{};                      // TR5 only
    float colour[4] = {0, 0, 0, 0};        // r, g, b, a
};

struct tr_room_sprite {
    int16_t vertex = 0;   // room vertex index
    int16_t texture = 0;  // sprite texture index
};

struct tr_room_portal {
    uint16_t adjoining_room = 0;
    vector3 normal{};  // always a unit world axis
    vector3 vertices[4] = {};
};

struct tr_room_sector {
    uint16_t fd_index = 0;
    uint16_t box_index = 0;
    uint8_t room_below = 0;  // 255 = none
    int8_t floor = 0;
    uint8_t room_above = 0;  // 255 = none
    int8_t ceiling = 0;
};

struct tr_room_light {
    vector3 position{};
    tr_colour colour;  // TR4
    int16_t intensity1 = 0;
    int16_t intensity2 = 0;
    uint32_t fade1 = 0;
    uint32_t fade2 = 0;
    uint8_t light_type = 0;   // TR4, TR5
    uint8_t light_extra = 0;  // TR4
    float params[4] = {0, 0, 0, 0};
    vector3 direction{};   // TR4, TR5
    vector3 position2{};   // TR5
    vector3 direction2{};  // TR5
    float file_colour[3] = {0, 0, 0};  // TR4 (bytes / 255), TR5: red, green, blue as the file gives them
};

struct tr_room_static_mesh {
    vector3 position{};
    float rotation = 0;  // degrees
    uint16_t intensity1 = 0;
    uint16_t intensity2 = 0;
    uint16_t object_id = 0;  // matched against tr_static_mesh.object_id
};

struct tr5_room_layer {
    uint16_t num_vertices = 0;
    uint16_t layer_value1 = 0;
    uint16_t layer_value2 = 0;
    uint16_t num_rectangles = 0;
    uint16_t num_triangles = 0;
    uint16_t layer_value3 = 0;
    uint16_t layer_value4 = 0;
    vector3 bounds[2] = {};
    int16_t layer_tail[6] = {0, 0, 0, 0, 0, 0};
};

struct tr_room {
    float x = 0;
    float y = 0;  // TR5 only
    float z = 0;
    float y_bottom = 0;
    float y_top = 0;
    uint32_t num_layers = 0;
    array<tr5_room_layer> layers{"rooms[].layers"};
    uint32_t num_vertices = 0;
    array<tr_room_vertex> vertices{"rooms[].vertices"};
    uint32_t num_rectangles = 0;
    array<tr_face4> rectangles{"rooms[].rectangles"};
    uint32_t num_triangles = 0;
    array<tr_face3> triangles{"rooms[].triangles"};
    uint32_t num_sprites = 0;
    array<tr_room_sprite> sprites{"rooms[].sprites"};
    uint16_t num_portals = 0;
    array<tr_room_portal> portals{"rooms[].portals"};
    uint16_t num_z_sectors = 0;
    uint16_t num_x_sectors = 0;
    array<tr_room_sector> sectors{"rooms[].sectors"};  // num_z_sectors * num_x_sectors, file order
    int16_t ambient_intensity1 = 0;
    int16_t ambient_intensity2 = 0;
    int16_t light_mode = 0;
    uint16_t num_lights = 0;
    array<tr_room_light> lights{"rooms[].lights"};
    uint16_t num_static_meshes = 0;
    array<tr_room_static_mesh> static_meshes{"rooms[].static_meshes"};
    int16_t alternate_room = 0;
    uint16_t flags = 0;
    uint8_t extra_bytes[4] = {0, 0, 0, 0};  // TR3, TR4
    uint8_t alternate_group = 0;  // TR4: the flip that swaps it with its alternate, raw
    float ambient_colour[4] = {0, 0, 0, 0};
};

struct tr_mesh {
    vector3 centre{};
    int32_t collision_size = 0;
    int16_t num_vertices = 0;
    array<vector3> vertices{"meshes[].vertices"};
    int16_t num_normals = 0;
    int16_t num_lights = 0;
    array<vector3> normals{"meshes[].normals"};
    array<int16_t> lights{"meshes[].lights"};
    int16_t num_textured_rectangles = 0;
    array<tr_face4> textured_rectangles{"meshes[].textured_rectangles"};
    int16_t num_textured_triangles = 0;
    array<tr_face3> textured_triangles{"meshes[].textured_triangles"};
    int16_t num_coloured_rectangles = 0;
    array<tr_face4> coloured_rectangles{"meshes[].coloured_rectangles"};
    int16_t num_coloured_triangles = 0;
    array<tr_face3> coloured_triangles{"meshes[].coloured_triangles"};
};

struct tr_mesh_tree {
    uint32_t flags = 0;
    vector3 offset{};
};

struct tr_moveable {
    uint32_t object_id = 0;
    uint16_t num_meshes = 0;
    uint16_t starting_mesh = 0;    // index into mesh_indices
    uint32_t mesh_tree_index = 0;  // first tr_mesh_tree (file offset / 4)
    uint32_t frame_offset = 0;
    uint16_t animation_index = 0;
};

struct tr_static_mesh {
    uint32_t object_id = 0;
    uint16_t mesh = 0;  // index into mesh_indices
    vector3 visibility_box[2] = {};
    vector3 collision_box[2] = {};
    uint16_t flags = 0;
};

struct tr_object_texture_vertex {
    int8_t x_coordinate = 0;
    uint8_t x_pixel = 0;
    int8_t y_coordinate = 0;
    uint8_t y_pixel = 0;
};

struct tr_object_texture {
    uint16_t attribute = 0;
    uint8_t tile = 0;  // page index, at most 64
    uint8_t tile_flags = 0;
    uint16_t flags = 0;  // TR4, TR5
    tr_object_texture_vertex vertices[4];
    uint32_t extra[4] = {0, 0, 0, 0};  // TR4, TR5
};

struct tr_sprite_texture {
    uint16_t tile = 0;  // at most 64
    uint8_t x = 0;
    uint8_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;
};

struct tr_sprite_sequence {
    int32_t object_id = 0;
    int16_t length = 0;  // number of sprite textures
    int16_t offset = 0;  // first sprite texture
};

struct tr_animation {
    uint32_t frame_offset = 0;  // bytes into frame_data
    uint8_t frame_rate = 0;
    uint8_t frame_size = 0;
    uint16_t state_id = 0;
    int32_t speed = 0;
    int32_t accel = 0;
    int32_t speed_lateral = 0;  // TR4, TR5
    int32_t accel_lateral = 0;  // TR4, TR5
    uint16_t frame_start = 0;
    uint16_t frame_end = 0;
    uint16_t next_animation = 0;
    uint16_t next_frame = 0;
    uint16_t num_state_changes = 0;
    uint16_t state_change_offset = 0;
    uint16_t num_anim_commands = 0;
    uint16_t anim_command_offset = 0;
};

struct tr_state_change {
    uint16_t state_id = 0;
    uint16_t num_anim_dispatches = 0;
    uint16_t anim_dispatch = 0;  // first dispatch
};

struct tr_anim_dispatch {
    int16_t low = 0;
    int16_t high = 0;
    int16_t next_animation = 0;
    int16_t next_frame = 0;
};

// z_min <= z_max in engine coordinates. overlap_index holds the box's first
// entry in the overlaps (box_overlap_first) and two flags above it.
struct tr_box {
    int32_t z_min = 0;
    int32_t z_max = 0;
    int32_t x_min = 0;
    int32_t x_max = 0;
    int16_t true_floor = 0;
    int16_t overlap_index = 0;
};

constexpr uint16_t box_overlap_first = 0x3FFF;
constexpr uint16_t box_blocked = 0x4000;    // something stands in it now
constexpr uint16_t box_blockable = 0x8000;  // something can come to stand in it

// An entry of the overlaps: a neighbouring box (overlap_box) and, on the last
// neighbour of a box's run, overlap_run_end.
constexpr uint16_t overlap_box = 0x7FFF;
constexpr uint16_t overlap_run_end = 0x8000;

// The kinds of creature a level groups its boxes for: ground creatures by
// how high they step and how deep they drop, and flyers. The first
// generation has the first two ground kinds only; the others stay zero.
enum zone_kind : uint8_t {
    zone_ground1 = 0,
    zone_ground2 = 1,
    zone_ground3 = 2,
    zone_ground4 = 3,
    zone_fly = 4,
    zone_kind_count = 5,
};

// One box's zone numbers by zone_kind: boxes of equal number are reachable
// from one another by that kind, in the normal rooms and with the rooms
// flipped.
struct tr_box_zones {
    uint16_t normal[zone_kind_count] = {};
    uint16_t flipped[zone_kind_count] = {};
};

struct tr_entity {
    int16_t object_id = 0;
    int16_t room = 0;
    vector3 position{};
    float angle = 0;  // degrees
    int16_t intensity1 = 0;
    int16_t intensity2 = 0;
    uint16_t flags = 0;
};

// A fixed camera that triggers cut to (file axes, as the items).
struct tr_camera {
    vector3 position{};
    int16_t room = 0;
    uint16_t flags = 0;
};

// Sound details in common units. The first and second generations carry
// no range and no pitch: their range is sound_range_default, their pitch 0.
struct tr_sound_details {
    uint16_t sample = 0;  // its first sample: a position in sample_indices
    float volume = 0;     // 0..1
    float range = 0;      // world units from the sound to where it is gone
    float chance = 1;     // the chance that it plays, 0..1
    int8_t pitch = 0;     // file value: the playing rate is 1 + pitch / 128
    uint16_t flags = 0;   // file value: sound_loop_mode, sound_sample_count, the random flags
};

constexpr float sound_range_default = 8.0f * 1024.0f;
// Bits of tr_sound_details.flags.
constexpr uint16_t sound_random_pitch = 0x2000;
constexpr uint16_t sound_random_volume = 0x4000;
// How a sound plays again while it plays (bits 0-1 of the flags).
enum sound_loop : uint8_t { sound_loop_none = 0, sound_loop_wait = 1, sound_loop_restart = 2, sound_loop_looped = 3 };
inline sound_loop sound_loop_mode(const tr_sound_details& d) { return static_cast<sound_loop>(d.flags & 3); }
// The number of samples the sound picks one from at random (bits 2-5; 0
// counts as 1): those at sample, sample + 1, ... of sample_indices.
inline uint32_t sound_sample_count(const tr_sound_details& d) {
    const uint32_t n = (d.flags >> 2) & 15u;
    return n ? n : 1;
}

// An ambient sound placed in a room.
struct tr_sound_source {
    vector3 position{};
    uint16_t sound_id = 0;  // through the sound map
    uint16_t flags = 0;     // file value: sound_source_normal, sound_source_flipped
};
// A source with only one of these bits plays only in that flip state.
constexpr uint16_t sound_source_normal = 0x40;
constexpr uint16_t sound_source_flipped = 0x80;

// One sound sample: a whole WAV file, sample_data[offset .. offset + size).
// An empty one is a sample the level names but does not have.
struct tr_sample {
    uint32_t offset = 0;
    uint32_t size = 0;
};

// A block the engine passes over: only the number of its elements is kept,
// no storage.
struct tr_count_only {
    uint32_t n = 0;
    uint32_t count() const { return n; }
};

struct tr_level {
    int32_t game_version = 0;
    array<tr_textile8> textiles8{"textiles8"};
    array<tr2_textile16> textiles16{"textiles16"};
    array<tr4_textile32> textiles32{"textiles32"};
    array<tr_room> rooms{"rooms"};
    uint32_t floor_data_size = 0;
    std::vector<uint16_t> floor_data;  // floor_data_size raw words
    array<tr_mesh> meshes{"meshes"};
    array<uint32_t> mesh_indices{"mesh_indices"};  // indices into meshes
    array<tr_animation> animations{"animations"};
    array<tr_state_change> state_changes{"state_changes"};
    array<tr_anim_dispatch> anim_dispatches{"anim_dispatches"};
    array<int16_t> anim_commands{"anim_commands"};  // raw words (level/anim_commands.h)
    array<tr_mesh_tree> mesh_trees{"mesh_trees"};
    array<tr_moveable> moveables{"moveables"};
    array<tr_static_mesh> static_meshes{"static_meshes"};
    array<tr_object_texture> object_textures{"object_textures"};
    tr_count_only animated_textures;  // 16-bit words
    array<tr_sprite_texture> sprite_textures{"sprite_textures"};
    array<tr_sprite_sequence> sprite_sequences{"sprite_sequences"};
    array<tr_camera> cameras{"cameras"};
    tr_count_only flyby_cameras;
    array<tr_sound_source> sound_sources{"sound_sources"};
    array<tr_box> boxes{"boxes"};
    array<uint16_t> overlaps{"overlaps"};
    array<tr_box_zones> zones{"zones"};  // one per box
    array<tr_entity> entities{"entities"};
    uint8_t lightmap[8192] = {};  // 32 rows of 256
    tr_colour palette[256];
    tr_colour4 palette16[256];
    tr_count_only ai_objects;
    tr_count_only cinematic_frames;
    tr_count_only demo_data;
    // Sound id -> index into sound_details, or -1: silence.
    array<int16_t> sound_map{"sound_map"};
    array<tr_sound_details> sound_details{"sound_details"};
    // File values: the first generation's byte offsets into its sample
    // block, the second and third generations' numbers of samples in
    // MAIN.SFX, the later ones' numbers in the original game's list.
    array<uint32_t> sample_indices{"sample_indices"};
    // samples[k] is the sample that sample_indices[k] names (the fourth and
    // fifth generations store theirs in that order, and may hold a
    // different number of them). The bytes are kept as stored, compressed
    // or not; they are decoded when played.
    array<tr_sample> samples{"samples"};
    std::vector<uint8_t> sample_data;
    uint32_t frame_data_size = 0;
    std::vector<uint16_t> frame_data;  // frame_data_size raw words
    uint32_t num_textiles = 0;
    uint32_t num_room_textiles = 0;
    uint32_t num_obj_textiles = 0;
    uint32_t num_bump_textiles = 0;
    uint32_t num_misc_textiles = 0;
    uint8_t textiles32_loaded = 0;
};

// Frees every list and both raw buffers, leaving each empty; safe on a
// record that was never filled or is released twice.
void release_level(tr_level& level);

// Frees frame_data alone; the world builder calls it once the skeletal
// models have parsed their frames.
void release_frame_data(tr_level& level);

// The first static mesh definition with the given object id, or nullptr.
const tr_static_mesh* find_static_mesh(const tr_level& level, uint32_t object_id);
