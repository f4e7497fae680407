#pragma once
// Helpers that fill a level description (level_desc.h) with common pieces:
// a texture page of solid colour blocks with one object texture per block,
// box-shaped rooms with their sectors, portals between neighbouring rooms,
// cube meshes, and the key frames of the frame data. All values are file
// values of the description's generation (set game_version first).
#include <array>
#include <cstdint>
#include <vector>

#include "level_writer/level_desc.h"

namespace lw {

struct rgb8 {
    uint8_t r = 0, g = 0, b = 0;
};
inline bool operator==(const rgb8& a, const rgb8& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// 16 distinct colours, none black, whose channels (0, 128 or 248) survive
// the 6-bit palette and the 5-bit pixels unchanged.
const std::vector<rgb8>& block_colours();
const int block_count = 16;
const int block_pixels = 64;  // blocks are 64 x 64, four per page row

// Adds texture page 0: block b at pixel (64 * (b % 4), 64 * (b / 4)) in
// colour b, written in every pixel format the generation has (8-bit with
// palette entry b + 1, 16-bit, 32-bit pages) and, for the fourth and fifth
// generations, grey misc pages; sets the page counts. Object texture b
// (attribute 0) covers block b.
void add_colour_page(level& l);

// The palette index and pixel encodings of a colour.
rgb6 to_rgb6(const rgb8& c);
uint16_t to_argb1555(const rgb8& c);

// Adds a room vertex (reusing an equal one) and returns its index.
uint16_t room_vertex_at(level& l, room& r, const vertex16& position);

// Adds a rectangle over four corners, ordered so that the world builder's
// face normal points along `facing` (file axes, y down).
void add_room_quad(level& l, room& r, const vertex16 (&corners)[4], const vertex16& facing,
                   uint16_t texture);

// Orders four corners in place so that their face normal points along
// `facing` as the world builder computes it.
void order_corners(vertex16 (&corners)[4], const vertex16& facing);

enum side : unsigned { west = 1, east = 2, south = 4, north = 8 };  // -x, +x, -z, +z

struct box_room_spec {
    int32_t x = 0, z = 0;           // room origin
    uint16_t num_x = 4, num_z = 4;  // sectors, including the outer wall ring
    int32_t floor_y = 0;            // file y (down): floor below ceiling
    int32_t ceiling_y = -2048;
    uint16_t floor_texture = 0, wall_texture = 1, ceiling_texture = 2;
    unsigned open_sides = 0;        // sides left without walls (portals)
    uint16_t box_index = 0;
};

// A room whose inner cells have floor and ceiling faces and whose inner
// border has walls facing inwards (except the open sides); the outer ring of
// sectors is solid. Adds one light and the generation's ambient values.
room box_room(level& l, const box_room_spec& spec);

// Portals between two rooms made by box_room: `east_room` lies along +x of
// `west_room`, sharing the plane where the first one's inner cells end.
// Both must leave that side open.
void join_rooms_along_x(level& l, size_t west_room, size_t east_room);

// A cube mesh of half size `half` around the origin, faces pointing out,
// every face with `texture`; normals, or lights when `with_lights`.
mesh cube_mesh(int16_t half, uint16_t texture, bool with_lights = false);

// Appends one key frame in the generation's frame layout, one bone per entry
// of y_degrees (a rotation about y each), with a cube box of half size
// half_box and no root offset; returns its byte offset in frame_data.
// frame_words gives the size of such a frame in words.
uint32_t add_key_frame(level& l, const std::vector<int>& y_degrees, int16_t half_box);
// The same with the box (x1, x2, y1, y2, z1, z2 in file axes) and the
// root's translation given.
uint32_t add_key_frame(level& l, const std::vector<int>& y_degrees, const std::array<int16_t, 6>& box,
                       const vertex16& root);
uint8_t frame_words(int32_t game_version, size_t bones);

// Animation commands as the file holds them: the kind word, then its
// operands (set position x, y, z with y down; jump velocity vertical,
// horizontal; play sound and effect frame, id).
using anim_command_words = std::vector<int16_t>;
anim_command_words set_position_command(int16_t x, int16_t y, int16_t z);
anim_command_words jump_velocity_command(int16_t vertical, int16_t horizontal);
anim_command_words empty_hands_command();
anim_command_words kill_command();
anim_command_words play_sound_command(uint16_t frame, uint16_t id);
anim_command_words effect_command(uint16_t frame, uint16_t id);
// Appends the commands to the level's command words and gives them to
// animation a (its count and first word).
void set_anim_commands(level& l, animation& a, const std::vector<anim_command_words>& commands);

}  // namespace lw
