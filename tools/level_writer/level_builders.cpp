/*
 * Level parts are built by appending to the vectors of the level or room passed in, and what comes
 * back is the finished piece, an index or a byte offset for the caller to store. Set game_version
 * before any call, because page formats, lighting values and the frame layout are chosen from it.
 * Room faces run from box_room through add_room_quad, which fixes the winding with order_corners
 * and then turns corners into shared indices with room_vertex_at. Portals and cube faces use the
 * same winding test. box_room returns its room without storing it, so the caller must put it in
 * the level's rooms before join_rooms_along_x can find it by index.
 */
#include "level_writer/level_builders.h"

#include <algorithm>
#include <stdexcept>

namespace lw {
namespace {

// 64 bits are needed: a difference of two int16 values reaches 65535, and a product of two such
// differences no longer fits 32 bits.
struct v64 {
    int64_t x, y, z;
};
v64 sub(const vertex16& a, const vertex16& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
v64 cross(const v64& a, const v64& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

int16_t as_i16(int32_t v) {
    if (v < -32768 || v > 32767) throw std::invalid_argument("coordinate does not fit 16 bits");
    return static_cast<int16_t>(v);
}

// Heights count in steps of 256, so -2048 becomes -8. The value -127 is accepted too, though it is
// also what a default sector holds in the solid outer ring.
int8_t height_byte(int32_t y) {
    if (y % 256 || y / 256 < -127 || y / 256 > 127)
        throw std::invalid_argument("sector height must be a multiple of 256 within a byte");
    return static_cast<int8_t>(y / 256);
}

}  // namespace

const std::vector<rgb8>& block_colours() {
    static const std::vector<rgb8> colours = {
        {248, 0, 0},     {0, 248, 0},     {0, 0, 248},     {248, 248, 0},
        {248, 0, 248},   {0, 248, 248},   {248, 248, 248}, {128, 0, 0},
        {0, 128, 0},     {0, 0, 128},     {128, 128, 0},   {128, 0, 128},
        {0, 128, 128},   {128, 128, 128}, {248, 128, 0},   {128, 248, 0},
    };
    return colours;
}

rgb6 to_rgb6(const rgb8& c) {
    return {static_cast<uint8_t>(c.r / 4), static_cast<uint8_t>(c.g / 4),
            static_cast<uint8_t>(c.b / 4)};
}

// The top bit is the alpha bit, set so that the pixel is opaque. {248, 128, 0} gives 31, 16 and 0
// in the three fields, which is 0xFE00.
uint16_t to_argb1555(const rgb8& c) {
    return static_cast<uint16_t>(0x8000 | ((c.r / 8) << 10) | ((c.g / 8) << 5) | (c.b / 8));
}

void add_colour_page(level& l) {
    const std::vector<rgb8>& colours = block_colours();
    int32_t v = l.game_version;
    // Pixel (70, 130) is in column 1 of block row 2, so it belongs to block 2 * 4 + 1 = 9.
    auto block_at = [](int x, int y) { return (y / block_pixels) * 4 + x / block_pixels; };
    // The first three generations get the 8-bit page and its palettes. The second and third also
    // pass the next test, which keeps their 8-bit and 16-bit page counts equal, while the fourth
    // and fifth get 16-bit and 32-bit pages.
    if (v < tr4) {
        page8 p(65536);
        // Indices start at 1, so palette entry 0 is used by no block and keeps whatever the level
        // had there.
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) p[y * 256 + x] = static_cast<uint8_t>(block_at(x, y) + 1);
        l.textiles8.push_back(p);
        for (int b = 0; b < block_count; ++b) {
            l.palette[b + 1] = to_rgb6(colours[b]);
            rgb6 c = to_rgb6(colours[b]);
            l.palette16[b + 1][0] = c.r;
            l.palette16[b + 1][1] = c.g;
            l.palette16[b + 1][2] = c.b;
        }
    }
    if (v != tr1 && v != tr1_palette_early && v != tr1_tub) {
        page16 p(65536);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) p[y * 256 + x] = to_argb1555(colours[block_at(x, y)]);
        l.textiles16.push_back(p);
    }
    if (v >= tr4) {
        page32 p(262144);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const rgb8& c = colours[block_at(x, y)];
                uint8_t* px = &p[(y * 256 + x) * 4];
                px[0] = c.b;
                px[1] = c.g;
                px[2] = c.r;
                px[3] = 255;
            }
        l.textiles32.push_back(p);
        page32 grey(262144, 128);
        // assign replaces any misc pages already present, whereas the texture pages are appended.
        l.misc_textiles.assign(v == tr5 ? 3 : 2, grey);
        l.num_room_textiles = static_cast<uint16_t>(l.textiles32.size());
    }
    // The textures keep the default tile 0, and block b is texture b only if the list was empty.
    // Call this before adding any other page or object texture.
    for (int b = 0; b < block_count; ++b) {
        object_texture t;
        uint8_t x0 = static_cast<uint8_t>((b % 4) * block_pixels + 4);
        uint8_t y0 = static_cast<uint8_t>((b / 4) * block_pixels + 4);
        // The texture is inset by four pixels on each side: block 5 spans x 64 to 127 and its
        // texture 68 to 123. Sampling slightly past the edge therefore still finds the block's own
        // colour.
        uint8_t x1 = static_cast<uint8_t>(x0 + block_pixels - 9);
        uint8_t y1 = static_cast<uint8_t>(y0 + block_pixels - 9);
        const uint8_t xs[4] = {x0, x1, x1, x0};
        const uint8_t ys[4] = {y0, y0, y1, y1};
        for (int k = 0; k < 4; ++k) {
            // The coordinate byte tells which edge a corner lies on: 1 for the left or top, -1 for
            // the right or bottom.
            t.vertices[k].x_coordinate = xs[k] == x0 ? 1 : -1;
            t.vertices[k].x_pixel = xs[k];
            t.vertices[k].y_coordinate = ys[k] == y0 ? 1 : -1;
            t.vertices[k].y_pixel = ys[k];
        }
        l.object_textures.push_back(t);
    }
}

uint16_t room_vertex_at(level& l, room& r, const vertex16& position) {
    // Only positions are compared, so a reused vertex keeps the lighting it already has. The
    // search is linear, which makes the cost of building a room grow with the square of its vertex
    // count.
    for (size_t i = 0; i < r.vertices.size(); ++i) {
        const vertex16& p = r.vertices[i].position;
        if (p.x == position.x && p.y == position.y && p.z == position.z)
            return static_cast<uint16_t>(i);
    }
    room_vertex v;
    v.position = position;
    // The fifth generation falls to the default, as its vertices carry the colour bytes set below
    // instead of lighting words.
    switch (l.game_version) {
    case tr1: case tr1_palette_early: case tr1_tub: v.lighting = 0x1000; break;
    case tr2: case tr2_lightmap_early: v.lighting = v.lighting2 = 0x1000; break;
    case tr3: v.lighting = v.lighting2 = 0x6000; break;
    case tr4: case tr4_alt: v.lighting = v.lighting2 = 0x3000; break;
    default: break;
    }
    v.colour_bgra[0] = v.colour_bgra[1] = v.colour_bgra[2] = 192;
    v.colour_bgra[3] = 255;
    r.vertices.push_back(v);
    // The limit of 65535 vertices keeps the highest index at 65534, within the 16 bits of a face's
    // vertex index.
    if (r.vertices.size() > 0xFFFF) throw std::invalid_argument("too many room vertices");
    return static_cast<uint16_t>(r.vertices.size() - 1);
}

// The world builder takes the corners in reverse order and uses
// (V1 - V0) x (V2 - V1); the axis change from file to world is a rotation,
// so the same test can be made in file axes.
void order_corners(vertex16 (&c)[4], const vertex16& facing) {
    // The corners must run around the outline of a flat face. For a floor cell going +x then +z, n
    // is (0, -1048576, 0); with facing (0, -1, 0) `along` is negative, so the winding is reversed.
    // The same outline as a ceiling, facing (0, 1, 0), stays as it is.
    v64 n = cross(sub(c[1], c[0]), sub(c[2], c[1]));
    int64_t along = -(n.x * facing.x + n.y * facing.y + n.z * facing.z);
    // Exchanging corners 1 and 3 reverses the direction while corner 0 stays first. If `along` is
    // 0, as for a face without area, the order is left alone.
    if (along < 0) std::swap(c[1], c[3]);
}

void add_room_quad(level& l, room& r, const vertex16 (&corners)[4], const vertex16& facing,
                   uint16_t texture) {
    // order_corners works in place, so it gets a copy of the caller's constant array.
    vertex16 c[4] = {corners[0], corners[1], corners[2], corners[3]};
    order_corners(c, facing);
    face4 f;
    for (int k = 0; k < 4; ++k) f.vertices[k] = room_vertex_at(l, r, c[k]);
    f.texture = texture;
    r.rectangles.push_back(f);
}

// The level is used only for its generation. A 4 x 4 room has four inner cells and gets 4 floor, 4
// ceiling and 8 wall rectangles over 18 vertices, since the walls reuse the floor and ceiling
// corners.
room box_room(level& l, const box_room_spec& s) {
    if (s.num_x < 3 || s.num_z < 3) throw std::invalid_argument("a box room needs inner cells");
    room r;
    r.x = s.x;
    r.z = s.z;
    r.y_bottom = s.floor_y;
    r.y_top = s.ceiling_y;
    r.num_x_sectors = s.num_x;
    r.num_z_sectors = s.num_z;
    // Heights go into the vertices as absolute file values, while x and z count from the room
    // origin.
    int16_t fy = as_i16(s.floor_y), cy = as_i16(s.ceiling_y);
    for (int ix = 0; ix < s.num_x; ++ix) {
        for (int iz = 0; iz < s.num_z; ++iz) {
            sector sec;
            bool inner = ix >= 1 && ix <= s.num_x - 2 && iz >= 1 && iz <= s.num_z - 2;
            if (inner) {
                sec.floor = height_byte(s.floor_y);
                sec.ceiling = height_byte(s.ceiling_y);
                sec.box_index = s.box_index;
            }
            // Every cell adds its sector before the outer ring is skipped, because sector (ix, iz)
            // must land at ix * num_z + iz. Ring cells keep the defaults: height -127 and box
            // 0xFFFF.
            r.sectors.push_back(sec);
            if (!inner) continue;
            // as_i16 limits a room to 32 sectors each way: in a wider one the last inner cell
            // would end at 32768 or beyond and throw.
            int16_t x0 = as_i16(ix * 1024), x1 = as_i16(ix * 1024 + 1024);
            int16_t z0 = as_i16(iz * 1024), z1 = as_i16(iz * 1024 + 1024);
            add_room_quad(l, r, {{x0, fy, z0}, {x1, fy, z0}, {x1, fy, z1}, {x0, fy, z1}},
                          {0, -1, 0}, s.floor_texture);
            add_room_quad(l, r, {{x0, cy, z0}, {x1, cy, z0}, {x1, cy, z1}, {x0, cy, z1}},
                          {0, 1, 0}, s.ceiling_texture);
            // The four wall tests are independent, so a corner cell gets two walls, and in a room
            // three sectors wide one cell gets both the west and the east wall. Each wall is a
            // single rectangle from floor to ceiling.
            if (ix == 1 && !(s.open_sides & west))
                add_room_quad(l, r, {{x0, fy, z0}, {x0, fy, z1}, {x0, cy, z1}, {x0, cy, z0}},
                              {1, 0, 0}, s.wall_texture);
            if (ix == s.num_x - 2 && !(s.open_sides & east))
                add_room_quad(l, r, {{x1, fy, z0}, {x1, fy, z1}, {x1, cy, z1}, {x1, cy, z0}},
                              {-1, 0, 0}, s.wall_texture);
            if (iz == 1 && !(s.open_sides & south))
                add_room_quad(l, r, {{x0, fy, z0}, {x1, fy, z0}, {x1, cy, z0}, {x0, cy, z0}},
                              {0, 0, 1}, s.wall_texture);
            if (iz == s.num_z - 2 && !(s.open_sides & north))
                add_room_quad(l, r, {{x0, fy, z1}, {x1, fy, z1}, {x1, cy, z1}, {x0, cy, z1}},
                              {0, 0, -1}, s.wall_texture);
        }
    }

    room_light light;
    // Unlike the vertices, the light has an absolute position, hence the added origin. It sits in
    // the middle of the room: with the default spec at (2048, -1024, 2048).
    light.position = {s.x + s.num_x * 512, (s.floor_y + s.ceiling_y) / 2, s.z + s.num_z * 512};
    int32_t v = l.game_version;
    if (is_tr1(v)) {
        r.ambient_intensity1 = 0x1000;
        light.intensity1 = 0x1000;
        light.fade1 = 4096;
    } else if (is_tr2(v)) {
        r.ambient_intensity1 = r.ambient_intensity2 = 0x1000;
        light.intensity1 = light.intensity2 = 0x1000;
        light.fade1 = light.fade2 = 4096;
    } else if (v == tr3) {
        r.ambient_intensity1 = r.ambient_intensity2 = 0x6000;
        light.intensity1 = light.intensity2 = 0x1800;
        light.fade1 = light.fade2 = 4096;
    } else if (is_tr4(v)) {
        r.ambient_intensity1 = r.ambient_intensity2 = 0x3000;
        light.colour[0] = light.colour[1] = light.colour[2] = 60;
        light.light_type = 1;
        light.intensity1 = 16;
        light.params[0] = 512;
        light.params[1] = 4096;
        // y grows downwards in file axes, so this direction points at the floor.
        light.direction = {0, 1, 0};
    } else {
        for (int k = 0; k < 3; ++k) r.colour_bgra[k] = 128;
        r.colour_bgra[3] = 255;
        light.light_type = 1;
        light.params[0] = 512;
        light.params[1] = 4096;
        light.direction = {0, 1, 0};
        light.position2 = light.position;
    }
    r.lights.push_back(light);
    return r;
}

void join_rooms_along_x(level& l, size_t west_room, size_t east_room) {
    // at() throws std::out_of_range when either room is not in the level yet.
    room& a = l.rooms.at(west_room);
    room& b = l.rooms.at(east_room);
    // The shared plane is the end of the west room's inner cells and the start of the east room's.
    // A west room at x = 0 with 4 sectors has it at 3072, so the east room must be at x = 2048:
    // the two rooms overlap by two sectors.
    int32_t xa = (a.num_x_sectors - 1) * 1024, xb = 1024;
    if (a.x + xa != b.x + xb) throw std::invalid_argument("rooms do not share a plane along x");
    // The opening is the part common to both rooms' inner cells, worked out in absolute
    // coordinates because the origins may differ in z.
    int32_t z_lo = std::max(a.z, b.z) + 1024;
    int32_t z_hi = std::min(a.z + (a.num_z_sectors - 1) * 1024, b.z + (b.num_z_sectors - 1) * 1024);
    // With y down, the lower of two ceilings is the larger value and the higher of two floors the
    // smaller. Ceilings at -2048 and -1024 give an opening that starts at -1024.
    int32_t top = std::max(a.y_top, b.y_top), bottom = std::min(a.y_bottom, b.y_bottom);
    if (z_lo >= z_hi || top >= bottom) throw std::invalid_argument("rooms do not overlap");
    auto make = [&](const room& owner, int32_t x, int16_t facing, size_t other) {
        portal p;
        p.adjoining_room = static_cast<uint16_t>(other);
        p.normal = {facing, 0, 0};
        int16_t px = as_i16(x), y0 = as_i16(bottom), y1 = as_i16(top);
        // Portal corners count from the origin of the room that owns them, so the same opening can
        // have different z values in its two portals.
        int16_t z0 = as_i16(z_lo - owner.z), z1 = as_i16(z_hi - owner.z);
        vertex16 c[4] = {{px, y0, z0}, {px, y0, z1}, {px, y1, z1}, {px, y1, z0}};
        order_corners(c, p.normal);
        for (int k = 0; k < 4; ++k) p.vertices[k] = c[k];
        return p;
    };
    // Each normal points back into the room that owns the portal: -x for the west room, +x for the
    // east one.
    a.portals.push_back(make(a, xa, -1, east_room));
    b.portals.push_back(make(b, xb, 1, west_room));
}

// `half` must be positive: 0 makes all corners coincide, and a negative value would turn the faces
// inwards.
mesh cube_mesh(int16_t half, uint16_t texture, bool with_lights) {
    mesh m;
    m.collision_size = half * 2;
    for (int i = 0; i < 8; ++i) {
        // The bits of the vertex index choose the signs: bit 0 for x, bit 1 for y, bit 2 for z.
        // Vertex 5 is (+half, -half, +half).
        int sx = (i & 1) ? 1 : -1, sy = (i & 2) ? 1 : -1, sz = (i & 4) ? 1 : -1;
        m.vertices.push_back({static_cast<int16_t>(sx * half), static_cast<int16_t>(sy * half),
                              static_cast<int16_t>(sz * half)});
        if (with_lights) {
            // Every vertex gets a different light, 0x1000 up to 0x1700, so a mix-up in their order
            // can be noticed.
            m.lights.push_back(static_cast<int16_t>(0x1000 + 0x100 * i));
        } else {
            const int16_t n = 9459;  // 16384 / sqrt(3)
            m.normals.push_back({static_cast<int16_t>(sx * n), static_cast<int16_t>(sy * n),
                                 static_cast<int16_t>(sz * n)});
        }
    }
    // Each face: the axis, its sign, and four corners (vertex index bits).
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = 0; sign < 2; ++sign) {
            int bit = 1 << axis;
            int u = 1 << ((axis + 1) % 3), w = 1 << ((axis + 2) % 3);
            int base = sign ? bit : 0;
            // One bit changes from each corner to the next, which walks around the face instead of
            // crossing it. The +y face (bit 2, u 4, w 1) gives 2, 6, 7, 3.
            int idx[4] = {base, base | u, base | u | w, base | w};
            vertex16 c[4];
            for (int k = 0; k < 4; ++k) c[k] = m.vertices[idx[k]];
            vertex16 facing;
            int16_t out = sign ? 1 : -1;
            if (axis == 0) facing.x = out;
            if (axis == 1) facing.y = out;
            if (axis == 2) facing.z = out;
            vertex16 ordered[4] = {c[0], c[1], c[2], c[3]};
            order_corners(ordered, facing);
            face4 f;
            // order_corners moves positions, not indices, so each ordered corner is looked up by
            // position to recover its vertex index.
            for (int k = 0; k < 4; ++k)
                for (int j = 0; j < 4; ++j)
                    if (c[j].x == ordered[k].x && c[j].y == ordered[k].y && c[j].z == ordered[k].z)
                        f.vertices[k] = static_cast<uint16_t>(idx[j]);
            f.texture = texture;
            m.textured_rectangles.push_back(f);
        }
    }
    return m;
}

uint8_t frame_words(int32_t game_version, size_t bones) {
    // Six box words and three root words make 9, the first generation adds a bone count, and each
    // bone takes two words: 15 bones give 40 or 39. The byte holds at most 122 bones in the first
    // generation and 123 in the others.
    return static_cast<uint8_t>((is_tr1(game_version) ? 10 : 9) + 2 * bones);
}

uint32_t add_key_frame(level& l, const std::vector<int>& y_degrees, int16_t half_box) {
    const int16_t nh = static_cast<int16_t>(-half_box);
    return add_key_frame(l, y_degrees, {nh, half_box, nh, half_box, nh, half_box}, vertex16{});
}

uint32_t add_key_frame(level& l, const std::vector<int>& y_degrees, const std::array<int16_t, 6>& box,
                       const vertex16& root) {
    // Taken before anything is appended, so it marks the start of this frame; doubled because
    // frame_data holds 16-bit words and offsets are in bytes.
    uint32_t offset = static_cast<uint32_t>(l.frame_data.size() * 2);
    for (int16_t w : box) l.frame_data.push_back(static_cast<uint16_t>(w));
    for (int16_t w : {root.x, root.y, root.z}) l.frame_data.push_back(static_cast<uint16_t>(w));
    bool first = is_tr1(l.game_version);
    if (first) l.frame_data.push_back(static_cast<uint16_t>(y_degrees.size()));
    for (int deg : y_degrees) {
        // A full turn is 1024 units. Adding 360 after the first remainder brings negative angles
        // into range: -90 becomes 270 and then 768. Fractions are cut off, so 1 degree gives 2.
        uint16_t units = static_cast<uint16_t>(((deg % 360 + 360) % 360) * 1024 / 360);
        if (first) {
            l.frame_data.push_back(units);  // y in the low bits of the first word
            l.frame_data.push_back(0);
        } else {
            l.frame_data.push_back(0);
            l.frame_data.push_back(units);  // y in the low bits of the second word
        }
    }
    return offset;
}

anim_command_words set_position_command(int16_t x, int16_t y, int16_t z) { return {1, x, y, z}; }
anim_command_words jump_velocity_command(int16_t vertical, int16_t horizontal) { return {2, vertical, horizontal}; }
anim_command_words empty_hands_command() { return {3}; }
anim_command_words kill_command() { return {4}; }
anim_command_words play_sound_command(uint16_t frame, uint16_t id) {
    // The casts keep the 16 bits, so an id above 32767 is stored as a negative word with the same
    // pattern.
    return {5, static_cast<int16_t>(frame), static_cast<int16_t>(id)};
}
anim_command_words effect_command(uint16_t frame, uint16_t id) {
    return {6, static_cast<int16_t>(frame), static_cast<int16_t>(id)};
}

// The offset counts words but the count is of commands, whatever their length. With 10 words
// present, a set position and a kill command give offset 10 and count 2, and the list grows to 15
// words. A second call for the same animation points it at the new run and leaves the old words in
// place.
void set_anim_commands(level& l, animation& a, const std::vector<anim_command_words>& commands) {
    if (l.anim_commands.size() > 0xFFFF) throw std::invalid_argument("too many command words for an offset");
    a.anim_command_offset = static_cast<uint16_t>(l.anim_commands.size());
    a.num_anim_commands = static_cast<uint16_t>(commands.size());
    for (const anim_command_words& c : commands) l.anim_commands.insert(l.anim_commands.end(), c.begin(), c.end());
}

}  // namespace lw
