#pragma once
// A level file described in code, for every generation, in the file's own
// units: file coordinates (y down), 16-bit file angles, raw intensities,
// 6-bit palette colours, raw texture pixels. write_level (write_level.h)
// turns it into the bytes of a level file; the reader's conversions can then
// be checked against these raw values.
//
// Counts are never stored: the writer takes them from the vector sizes.
// A generation writes only the fields its records carry; the rest are
// ignored. To make a corrupt file, add patches (below) that overwrite bytes
// at named places of the output.
#include <cstdint>
#include <string>
#include <vector>

namespace lw {

// Generation codes, the same as the reader's game_version.
enum : int32_t {
    tr1 = 0,
    tr1_palette_early = 1,
    tr1_tub = 2,
    tr2 = 3,
    tr2_lightmap_early = 4,
    tr3 = 5,
    tr4 = 6,
    tr4_alt = 7,
    tr5 = 8,
};

struct vertex16 {
    int16_t x = 0, y = 0, z = 0;
};
struct vertex32 {
    int32_t x = 0, y = 0, z = 0;
};
struct vecf {
    float x = 0, y = 0, z = 0;
};

// Rectangles and triangles. `effects` is written only where the record has
// it (fourth- and fifth-generation meshes, fifth-generation rooms).
struct face4 {
    uint16_t vertices[4] = {0, 0, 0, 0};
    uint16_t texture = 0;
    uint16_t effects = 0;
};
struct face3 {
    uint16_t vertices[3] = {0, 0, 0};
    uint16_t texture = 0;
    uint16_t effects = 0;
};

// Room vertex. The fifth generation writes `position` as floats, followed by
// `normal` and the colour bytes; the others write `position` as int16 and the
// lighting words (the first generation only `lighting`).
struct room_vertex {
    vertex16 position;
    int16_t lighting = 0;
    uint16_t attributes = 0;
    int16_t lighting2 = 0;
    vecf normal;
    uint8_t colour_bgra[4] = {0, 0, 0, 0};
};

struct room_sprite {
    int16_t vertex = 0;
    int16_t texture = 0;
};

// Vertices relative to the room origin, as in the file.
struct portal {
    uint16_t adjoining_room = 0;
    vertex16 normal;
    vertex16 vertices[4];
};

struct sector {
    uint16_t fd_index = 0;
    uint16_t box_index = 0xFFFF;
    uint8_t room_below = 255;
    int8_t floor = -127;
    uint8_t room_above = 255;
    int8_t ceiling = -127;
};

// One record for every generation's room light:
//   TR1      position, intensity1, fade1
//   TR2, TR3 position, intensity1, intensity2, fade1, fade2
//   TR4      position, colour, light_type, light_extra, intensity1 (low
//            byte), params[0..3], direction
//   TR5      position and colour (as floats, the colour 0..1 of the
//            bytes), params[0..1], direction, position2, direction2,
//            light_type
struct room_light {
    vertex32 position;
    uint8_t colour[3] = {0, 0, 0};
    uint16_t intensity1 = 0;
    uint16_t intensity2 = 0;
    uint32_t fade1 = 0;
    uint32_t fade2 = 0;
    uint8_t light_type = 0;
    uint8_t light_extra = 0;
    float params[4] = {0, 0, 0, 0};
    vecf direction;
    vertex32 position2;
    vertex32 direction2;
};

// Absolute position. The first generation writes intensity1 only.
struct room_static_mesh {
    vertex32 position;
    uint16_t rotation = 0;
    uint16_t intensity1 = 0;
    uint16_t intensity2 = 0;
    uint16_t object_id = 0;
};

// Fifth-generation geometry layer: it takes the next `num_vertices`
// vertices, `num_rectangles` rectangles and `num_triangles` triangles of the
// room's lists, whose vertex indices count from the layer's first vertex.
struct room_layer {
    uint16_t num_vertices = 0;
    uint16_t layer_value1 = 0;
    uint16_t layer_value2 = 0;
    uint16_t num_rectangles = 0;
    uint16_t num_triangles = 0;
    uint16_t layer_value3 = 0;
    uint16_t layer_value4 = 0;
    vecf bounds[2];
    int16_t layer_tail[6] = {0, 0, 0, 0, 0, 0};
};

struct room {
    int32_t x = 0;
    int32_t y = 0;  // written by the fifth generation only
    int32_t z = 0;
    int32_t y_bottom = 0;
    int32_t y_top = 0;
    std::vector<room_vertex> vertices;
    std::vector<face4> rectangles;
    std::vector<face3> triangles;
    std::vector<room_sprite> sprites;  // not in fifth-generation files
    uint32_t extra_data_words = 0;     // padding words after the sprites
    std::vector<portal> portals;
    uint16_t num_z_sectors = 0;
    uint16_t num_x_sectors = 0;
    std::vector<sector> sectors;  // num_z_sectors * num_x_sectors, x-major
    int16_t ambient_intensity1 = 0;
    int16_t ambient_intensity2 = 0;  // second to fourth generation
    int16_t light_mode = 0;          // second generation
    std::vector<room_light> lights;
    std::vector<room_static_mesh> static_meshes;
    int16_t alternate_room = -1;
    uint16_t flags = 0;
    uint8_t extra_bytes[3] = {0, 0, 0};  // third and fourth generation
    uint8_t colour_bgra[4] = {0, 0, 0, 0};  // fifth generation
    // Fifth generation; empty means one layer holding the whole room.
    std::vector<room_layer> layers;
};

// Either normals or per-vertex lights: a mesh with lights writes the
// negated light count and the lights, otherwise the normals.
// The fourth and fifth generations have no coloured faces.
struct mesh {
    vertex16 centre;
    int32_t collision_size = 0;
    std::vector<vertex16> vertices;
    std::vector<vertex16> normals;
    std::vector<int16_t> lights;
    std::vector<face4> textured_rectangles;
    std::vector<face3> textured_triangles;
    std::vector<face4> coloured_rectangles;
    std::vector<face3> coloured_triangles;
};

struct animation {
    uint32_t frame_offset = 0;  // bytes into frame_data
    uint8_t frame_rate = 1;
    uint8_t frame_size = 0;     // in 16-bit words
    uint16_t state_id = 0;
    int32_t speed = 0;
    int32_t accel = 0;
    int32_t speed_lateral = 0;  // fourth and fifth generation
    int32_t accel_lateral = 0;  // fourth and fifth generation
    uint16_t frame_start = 0;
    uint16_t frame_end = 0;
    uint16_t next_animation = 0;
    uint16_t next_frame = 0;
    uint16_t num_state_changes = 0;
    uint16_t state_change_offset = 0;
    uint16_t num_anim_commands = 0;
    uint16_t anim_command_offset = 0;
};

struct state_change {
    uint16_t state_id = 0;
    uint16_t num_anim_dispatches = 0;
    uint16_t anim_dispatch = 0;
};

struct anim_dispatch {
    int16_t low = 0;
    int16_t high = 0;
    int16_t next_animation = 0;
    int16_t next_frame = 0;
};

struct mesh_tree {
    uint32_t flags = 0;
    vertex32 offset;
};

struct moveable {
    uint32_t object_id = 0;
    uint16_t num_meshes = 0;
    uint16_t starting_mesh = 0;    // index into mesh_pointers
    uint32_t mesh_tree_offset = 0; // bytes: 4 * first mesh tree word
    uint32_t frame_offset = 0;
    uint16_t animation_index = 0;
};

// Boxes as six int16 in the file order x1, x2, y1, y2, z1, z2.
struct static_mesh {
    uint32_t object_id = 0;
    uint16_t mesh = 0;  // index into mesh_pointers
    int16_t visibility_box[6] = {0, 0, 0, 0, 0, 0};
    int16_t collision_box[6] = {0, 0, 0, 0, 0, 0};
    uint16_t flags = 0;
};

struct object_texture_vertex {
    int8_t x_coordinate = 0;
    uint8_t x_pixel = 0;
    int8_t y_coordinate = 0;
    uint8_t y_pixel = 0;
};

// `flags` and `extra` exist from the fourth generation on.
struct object_texture {
    uint16_t attribute = 0;
    uint8_t tile = 0;
    uint8_t tile_flags = 0;
    uint16_t flags = 0;
    object_texture_vertex vertices[4];
    uint32_t extra[4] = {0, 0, 0, 0};
};

struct sprite_texture {
    uint16_t tile = 0;
    uint8_t x = 0;
    uint8_t y = 0;
    uint16_t width = 0;   // pixels * 256 (fractions of a page * 65536)
    uint16_t height = 0;
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;
};

// `negative_length` is the file value: minus the number of sprites.
struct sprite_sequence {
    int32_t object_id = 0;
    int16_t negative_length = 0;
    int16_t offset = 0;
};

// File units: the first generation in world units, later ones in
// 1024-unit cells (written as uint8). Zone numbers by kind: ground 1 to 4,
// then fly; the first generation writes ground 1, ground 2 and fly only.
struct box {
    int32_t z_first = 0;
    int32_t z_second = 0;
    int32_t x_min = 0;
    int32_t x_max = 0;
    int16_t floor = 0;
    int16_t overlap_index = 0;
    uint16_t zones[5] = {};
    uint16_t flipped_zones[5] = {};
};

// The first generation writes intensity1 only.
struct entity {
    int16_t object_id = 0;
    int16_t room = 0;
    vertex32 position;
    uint16_t angle = 0;
    uint16_t intensity1 = 0;
    uint16_t intensity2 = 0;
    uint16_t flags = 0;
};

struct sound_source {
    vertex32 position;
    uint16_t sound_id = 0;
    uint16_t flags = 0;
};

// The first and second generations write sample, volume, chance and flags
// (uint16 each); the later ones sample, then volume, range, chance and pitch
// as one byte each (volume and chance keep their low byte), then flags.
struct sound_detail {
    uint16_t sample = 0;
    uint16_t volume = 0;
    uint8_t range = 0;
    uint16_t chance = 0;
    int8_t pitch = 0;
    uint16_t flags = 0;
};

struct rgb6 {
    uint8_t r = 0, g = 0, b = 0;  // 0..63
};

// Texture pages, pixels in the file's own format.
using page8 = std::vector<uint8_t>;    // 65536 palette indices
using page16 = std::vector<uint16_t>;  // 65536 ARGB 1-5-5-5 pixels
using page32 = std::vector<uint8_t>;   // 262144 bytes: b, g, r, a per pixel

// Overwrites bytes at a named place of the output (mark + offset) before any
// compression; see write_level.h for the marks.
struct patch {
    std::string mark;
    int32_t offset = 0;
    std::vector<uint8_t> bytes;
};

// A fixed camera: file position, room and flags.
struct camera {
    vertex32 position;
    int16_t room = 0;
    uint16_t flags = 0;
};

// Count-only blocks: only the count is kept by the reader; the writer puts
// zero bytes of the block's size.
struct counts {
    uint32_t cameras = 0;         // used when level::cameras is empty
    uint32_t flyby_cameras = 0;   // fourth and fifth generation
    uint32_t sound_sources = 0;
    uint32_t animated_texture_words = 0;
    uint32_t anim_commands = 0;   // used when level::anim_commands is empty
    uint32_t ai_objects = 0;      // fourth and fifth generation
    uint16_t cinematic_frames = 0;  // first to third generation
    uint16_t demo_data = 0;
    // Fourth generation: the level editor's extended sound map, a count of
    // 2048 in the demo data's place followed by 4096 bytes of map (every
    // entry -1, no sound), instead of the demo data and the 740-byte map.
    bool extended_sound_map = false;
    uint32_t sound_details = 0;
    uint32_t sample_bytes = 0;    // first generation
    uint32_t sample_indices = 0;
};

struct level {
    int32_t game_version = tr1;
    uint32_t version_word = 0;  // 0: the generation's usual value

    // First to third generation: 8-bit pages with the 6-bit palette;
    // second and third also 16-bit pages (as many as 8-bit ones) and the
    // 16-bit palette (raw bytes, 4 per entry).
    std::vector<page8> textiles8;
    rgb6 palette[256];
    uint8_t palette16[256][4] = {};
    uint8_t lightmap[8192] = {};
    std::vector<page16> textiles16;

    // Fourth and fifth generation: page counts as written, the 32-bit and
    // 16-bit chunks (an empty list writes the chunk with compressed size 0)
    // and the misc pages (2 for TR4, 3 for TR5 at most).
    uint16_t num_room_textiles = 0;
    uint16_t num_obj_textiles = 0;
    uint16_t num_bump_textiles = 0;
    std::vector<page32> textiles32;
    std::vector<page32> misc_textiles;
    uint8_t byte_before_tex = 0;

    std::vector<room> rooms;
    std::vector<uint16_t> floor_data;
    std::vector<mesh> meshes;
    std::vector<uint32_t> mesh_pointers;  // indices into `meshes`
    std::vector<animation> animations;
    std::vector<state_change> state_changes;
    std::vector<anim_dispatch> anim_dispatches;
    std::vector<int16_t> anim_commands;
    std::vector<mesh_tree> mesh_trees;
    std::vector<uint16_t> frame_data;
    std::vector<moveable> moveables;
    std::vector<static_mesh> static_meshes;
    std::vector<object_texture> object_textures;
    std::vector<sprite_texture> sprite_textures;
    std::vector<sprite_sequence> sprite_sequences;
    std::vector<box> boxes;
    std::vector<uint16_t> overlaps;  // as written: box indices, 0x8000 on each run's last
    std::vector<entity> entities;
    std::vector<camera> cameras;
    counts count_only;

    // Sound. The map is written as given and filled up to the generation's
    // size with -1 (no sound); an empty one writes the count_only form
    // (zero bytes, or the extended map's -1 entries). Sources and details,
    // when given, take the place of count_only's zero records.
    std::vector<int16_t> sound_map;
    std::vector<sound_source> sound_sources;
    std::vector<sound_detail> sound_details;
    // Whole WAV files (wav.h). The first generation writes them into the
    // level's sample block, the fourth and fifth after the level data; the
    // second and third keep them in MAIN.SFX (write_main_sfx).
    std::vector<std::vector<uint8_t>> samples;
    // Written as given; when empty and there are samples, one per sample in
    // order: the first generation's byte offsets into its block, the later
    // generations' numbers 0, 1, 2, ...
    std::vector<uint32_t> sample_indices;
    // Fourth and fifth generation: bytes after the samples, such as a level
    // editor leaves.
    std::vector<uint8_t> trailer;

    std::vector<patch> patches;
};

// True for the generation codes of each family.
inline bool is_tr1(int32_t v) { return v >= tr1 && v <= tr1_tub; }
inline bool is_tr2(int32_t v) { return v == tr2 || v == tr2_lightmap_early; }
inline bool is_tr4(int32_t v) { return v == tr4 || v == tr4_alt; }

}  // namespace lw
