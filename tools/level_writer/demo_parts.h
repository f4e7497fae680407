#pragma once
// The pieces the demo level (demo_level.h) is assembled from: its palette
// and texture pages with the object textures cut from them
// (demo_textures.cpp), its rooms (demo_rooms.cpp), and its models, static
// meshes and items (demo_models.cpp). Geometry is made in world axes (x
// east, y north, z up, the engine's frame) and turned into file axes
// (x, -z, y) only when it is stored.
#include <array>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "level_writer/level_desc.h"

namespace lw {
namespace demo_parts {

struct vec3 {
    double x = 0, y = 0, z = 0;
};
inline vec3 operator+(vec3 a, vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline vec3 operator-(vec3 a, vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline vec3 operator*(vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(vec3 a, vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline vec3 cross(vec3 a, vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A point of the plan (x, y on the map's grid, a height above the ground)
// in world coordinates.
vec3 world_at(double x, double y, double height);

// World position to a 16-bit file vertex; throws when it does not fit.
vertex16 file_vertex(vec3 world);
// World position to a 32-bit file position.
vertex32 file_position(vec3 world);

// --- textures ------------------------------------------------------------

// Colour ramps of the palette, 16 shades each from dark to bright.
enum ramp : int {
    stone, stone_cool, terracotta, slate, wood, sandstone, mosaic_blue, earth, leaf_green,
    water_cyan, skin_tone, shirt_teal, cloth_olive, gold_metal, hair_brown, ramp_count
};
// Palette index of shade 0..15 (clamped) of a ramp; index 0 stays
// transparent.
uint8_t shade(ramp r, int level);

// Square regions of the pages that faces take their texture from.
enum tile : int {
    wall_lit, wall_dark, floor_lit, floor_dark,       // page 0, 128 px
    ceiling_planks, paving, mosaic, yard_wall,         // page 1, 128 px
    grass, rock, leaves, water,                        // page 2, 128 px
    crate_side, pillar_stone, door_planks, gold,       // page 3, 64 px
    skin, shirt, shorts, boots,
    hair, face, trim, crate_top,
    metal, lantern_glow, banner, moss,
    tile_count
};

// The pages, the palette and an object texture per distinct use of a tile.
class texture_set {
public:
    // Paints every page and the palette into l.
    void paint(level& l);
    // The object texture that shows the part of tile t between the
    // texture corners uv (0..1 across the tile, v downwards), one per face
    // vertex in file order; made once per distinct use.
    uint16_t face_texture(level& l, tile t, const std::array<double, 8>& uv, int corners = 4);
    // A sprite texture over the leaf tile of that size (one per size);
    // returns its index.
    uint16_t plant_sprite(level& l, int16_t half_width, int16_t height) {
        return tile_sprite(l, leaves, half_width, height);
    }
    // The same over any tile, standing on its base.
    uint16_t tile_sprite(level& l, tile t, int16_t half_width, int16_t height);

private:
    std::map<std::vector<int>, uint16_t> made_;
    std::map<std::tuple<int, int, int>, uint16_t> sprites_;
};

// --- meshes --------------------------------------------------------------

// Appends a face of three or four vertices, in file order, to the rectangles
// or the triangles with the object texture `texture`.
void push_face(const std::vector<uint16_t>& vertices, uint16_t texture, std::vector<face4>& rectangles,
               std::vector<face3>& triangles);

// A mesh made in world axes around its own origin.
class mesh_maker {
public:
    mesh_maker(level& l, texture_set& t) : level_(l), textures_(t) {}
    // A face given in world axes, counter-clockwise as seen from its front,
    // with the tile's corners in the same order (uv 0..1).
    void face(const std::vector<vec3>& corners, tile t, const std::vector<std::array<double, 2>>& uv);
    // A quad with the whole tile, corners counter-clockwise from the front
    // starting at the tile's bottom left.
    void quad(vec3 a, vec3 b, vec3 c, vec3 d, tile t);
    // An n-sided prism along z from z0 to z1 around (cx, cy), with
    // elliptic cross-sections of radii (rx0, ry0) at z0 and (rx1, ry1) at
    // z1, capped at both ends. `front` (if not tile_count) textures the side
    // that faces +y.
    void prism(double cx, double cy, double z0, double z1, double rx0, double ry0, double rx1,
               double ry1, int sides, tile side, tile cap, tile front = tile_count);
    // An axis-aligned box.
    void box(vec3 lo, vec3 hi, tile side, tile top, tile front = tile_count);
    // Ends the mesh: vertex normals from the faces (or per-vertex light
    // values when with_lights), centre and size; appends it to the level and
    // returns its index.
    uint16_t finish(bool with_lights = false);

private:
    uint16_t vertex(vec3 p);
    level& level_;
    texture_set& textures_;
    mesh mesh_;
    std::vector<vec3> positions_;
    std::vector<vec3> normal_sums_;
};

// --- rooms and models ------------------------------------------------------

// Builds the rooms with their portals, sectors, lights, static meshes and
// sprites; fills the places of demo_level.h.
void build_rooms(level& l, texture_set& t);
// The floor data: the shrine switch's trigger and the vault doorway's
// portals; after the rooms.
void build_floor_data(level& l);
// Static meshes (the scenery records the rooms place).
void build_static_meshes(level& l, texture_set& t);
// The player's model and animations, and the items' models.
void build_models(level& l, texture_set& t);
// Items: the player, the door, the turning ornament, the lanterns, a
// plant sprite item, the vault's door and the switch.
void build_items(level& l, texture_set& t);

// The items and the floor data of the level's things (demo_things.cpp),
// after the others'.
void build_thing_items(level& l, texture_set& t);
void build_thing_floor_data(level& l);
// In a later generation's layout the block and the key that open the
// things' two doors are inert (only the first generation's table names
// their ids): there the doors start open, so the far hall and the end of
// the level are reached on foot.
void open_thing_doors(level& l);
// The dangers' items and floor data (demo_dangers.cpp), after the things'.
void build_danger_items(level& l, texture_set& t);
void build_danger_floor_data(level& l);
// The den's items, its pad's floor data and its boxes: one a cell, joined
// and zoned (demo_creatures.cpp), after the rooms' own.
void build_den_items(level& l);
void build_den_floor_data(level& l);
void build_den_boxes(level& l);

// The sound map, details, samples and sources, and the play-sound
// commands of the run and the door; after the models.
void build_sound(level& l);

// For a later generation (l.game_version), fills in what its records carry
// in place of the first generation's values: pages in its pixel formats,
// room and light values in its ranges, boxes in sectors; its player's
// state-change lists hold only the changes that lead somewhere. Nothing for
// the first generation.
void fit_generation(level& l);

}  // namespace demo_parts
}  // namespace lw
