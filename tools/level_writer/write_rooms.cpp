// Room records: the first-to-fourth-generation room with its data block,
// and the fifth-generation 'XELA' room with its offset header and layers.
#include <stdexcept>

#include "level_writer/write_parts.h"

namespace lw {
namespace {

// Builds room records in two forms. The older form is written straight into the output in file
// order, with one size word filled in after the data it measures. The fifth-generation form is
// first assembled as a separate body, whose part offsets are noted on the way, and then follows a
// fixed header that quotes them. Both share the portal, sector, static mesh and face writers, and
// both throw when the sectors do not fill the grid. The constant here is the filler for header
// words that get no value from the description.
const uint32_t cd = 0xCDCDCDCDu;

void write_portal(byte_sink& out, const portal& p) {
    out.u16(p.adjoining_room);
    out.v16(p.normal);
    for (const vertex16& v : p.vertices) out.v16(v);
}

void write_sector(byte_sink& out, const sector& s) {
    out.u16(s.fd_index);
    out.u16(s.box_index);
    out.u8(s.room_below);
    out.i8(s.floor);
    out.u8(s.room_above);
    out.i8(s.ceiling);
}

void write_sectors(byte_sink& out, const room& r) {
    // A 3 by 4 grid needs exactly 12 sectors. The sizes are not written here: write_room puts them
    // just before the sectors, write_tr5_room in its header.
    if (r.sectors.size() != size_t(r.num_z_sectors) * r.num_x_sectors)
        throw std::invalid_argument("room sectors do not match the sector grid");
    for (const sector& s : r.sectors) write_sector(out, s);
}

// Handles the lights of write_room, in three layouts chosen by generation; fifth-generation lights
// go through write_tr5_light.
void write_light(byte_sink& out, const room_light& l, int32_t version) {
    out.v32(l.position);
    if (is_tr1(version)) {
        out.u16(l.intensity1);
        out.u32(l.fade1);
    } else if (is_tr4(version)) {
        out.raw(l.colour, 3);
        out.u8(l.light_type);
        out.u8(l.light_extra);
        // This layout has one byte for the intensity, so just the low eight bits of intensity1 are
        // stored.
        out.u8(static_cast<uint8_t>(l.intensity1));
        for (float p : l.params) out.f32(p);
        out.vf(l.direction);
    } else {
        out.u16(l.intensity1);
        out.u16(l.intensity2);
        out.u32(l.fade1);
        out.u32(l.fade2);
    }
}

void write_room_static(byte_sink& out, const room_static_mesh& s, int32_t version) {
    out.v32(s.position);
    out.u16(s.rotation);
    out.u16(s.intensity1);
    if (!is_tr1(version)) out.u16(s.intensity2);
    out.u16(s.object_id);
}

// write_room passes false for effects in every generation it handles; write_tr5_room passes true,
// which adds one word per face.
void write_face4(byte_sink& out, const face4& f, bool effects) {
    for (uint16_t v : f.vertices) out.u16(v);
    out.u16(f.texture);
    if (effects) out.u16(f.effects);
}

void write_face3(byte_sink& out, const face3& f, bool effects) {
    for (uint16_t v : f.vertices) out.u16(v);
    out.u16(f.texture);
    if (effects) out.u16(f.effects);
}

// Each light must come to 88 bytes, because the room header states the size of the light block as
// the light count times 88. A field added or removed here has to change that number too.
void write_tr5_light(byte_sink& out, const room_light& l) {
    out.f32(float(l.position.x));
    out.f32(float(l.position.y));
    out.f32(float(l.position.z));
    // Scales a colour byte to the range 0 to 1: 255 becomes 1.0 and 51 becomes 0.2.
    for (uint8_t c : l.colour) out.f32(c / 255.0f);
    out.zeros(4);
    out.f32(l.params[0]);
    out.f32(l.params[1]);
    out.zeros(3 * 4);
    out.vf(l.direction);
    out.v32(l.position2);
    out.v32(l.direction2);
    out.u8(l.light_type);
    out.fill(3, 0xCD);
}

// The three counts say how many entries of the room's vertex, rectangle and triangle lists belong
// to this layer; write_tr5_room has checked their sums beforehand.
void write_tr5_layer(byte_sink& out, const room_layer& y) {
    out.u16(y.num_vertices);
    out.u16(y.layer_value1);
    out.u16(y.layer_value2);
    out.u16(y.num_rectangles);
    out.u16(y.num_triangles);
    out.u16(y.layer_value3);
    out.u16(y.layer_value4);
    out.u16(0);
    out.vf(y.bounds[0]);
    out.vf(y.bounds[1]);
    out.u32(0);
    for (int16_t t : y.layer_tail) out.i16(t);
}

}  // namespace

void write_room(byte_sink& out, const room& r, int32_t version, size_t index) {
    const std::string name = "room" + std::to_string(index);
    out.mark(name);
    out.i32(r.x);
    out.i32(r.z);
    out.i32(r.y_bottom);
    out.i32(r.y_top);

    out.mark(name + ".data_words");
    // Reserved for the length of the block that runs from the vertex count to the end of the extra
    // words.
    size_t words_at = out.placeholder32();
    size_t data_start = out.size();
    out.mark(name + ".vertices");
    out.u16(static_cast<uint16_t>(r.vertices.size()));
    for (const room_vertex& v : r.vertices) {
        out.v16(v.position);
        out.i16(v.lighting);
        // First-generation vertices stop after one lighting value and take 8 bytes; the others
        // take 12.
        if (!is_tr1(version)) {
            out.u16(v.attributes);
            out.i16(v.lighting2);
        }
    }
    out.mark(name + ".rectangles");
    out.u16(static_cast<uint16_t>(r.rectangles.size()));
    for (const face4& f : r.rectangles) write_face4(out, f, false);
    out.mark(name + ".triangles");
    out.u16(static_cast<uint16_t>(r.triangles.size()));
    for (const face3& f : r.triangles) write_face3(out, f, false);
    out.mark(name + ".sprites");
    out.u16(static_cast<uint16_t>(r.sprites.size()));
    for (const room_sprite& s : r.sprites) {
        out.i16(s.vertex);
        out.i16(s.texture);
    }
    // The extra words lie inside the measured block, so the size below includes them.
    out.zeros(2 * size_t(r.extra_data_words));
    // Counted in 16-bit words without the size field itself. A first-generation room with 3
    // vertices and 1 triangle has 26 + 2 + 10 + 2 = 40 bytes here, so 20 is stored.
    out.set_u32(words_at, static_cast<uint32_t>((out.size() - data_start) / 2));

    out.mark(name + ".portals");
    out.u16(static_cast<uint16_t>(r.portals.size()));
    for (const portal& p : r.portals) write_portal(out, p);
    out.mark(name + ".sectors");
    out.u16(r.num_z_sectors);
    out.u16(r.num_x_sectors);
    write_sectors(out, r);

    out.mark(name + ".ambient");
    out.i16(r.ambient_intensity1);
    if (!is_tr1(version)) out.i16(r.ambient_intensity2);
    if (is_tr2(version)) out.i16(r.light_mode);

    out.mark(name + ".lights");
    out.u16(static_cast<uint16_t>(r.lights.size()));
    for (const room_light& l : r.lights) write_light(out, l, version);
    out.mark(name + ".static_meshes");
    out.u16(static_cast<uint16_t>(r.static_meshes.size()));
    for (const room_static_mesh& s : r.static_meshes) write_room_static(out, s, version);
    out.mark(name + ".alternate_room");
    out.i16(r.alternate_room);
    out.u16(r.flags);
    if (version == tr3 || is_tr4(version)) out.raw(r.extra_bytes, 3);
}

// The room block is built in its own sink so that the header can hold the
// offsets of the parts; offsets count from the end of the 208-byte header.
void write_tr5_room(byte_sink& out, const room& r, size_t index) {
    const std::string name = "room" + std::to_string(index);
    // A copy, so that a default layer can be added without touching the description.
    std::vector<room_layer> layers = r.layers;
    if (layers.empty()) {
        // A room described without layers gets one that spans all its lists.
        room_layer whole;
        whole.num_vertices = static_cast<uint16_t>(r.vertices.size());
        whole.num_rectangles = static_cast<uint16_t>(r.rectangles.size());
        whole.num_triangles = static_cast<uint16_t>(r.triangles.size());
        layers.push_back(whole);
    }
    size_t layer_vertices = 0, layer_rectangles = 0, layer_triangles = 0;
    for (const room_layer& y : layers) {
        layer_vertices += y.num_vertices;
        layer_rectangles += y.num_rectangles;
        layer_triangles += y.num_triangles;
    }
    // The face loops below index the room's lists by these counts, so the sums must match to stay
    // within bounds. It also catches a default layer cut to 16 bits: 70000 vertices would give
    // 4464 and throw.
    if (layer_vertices != r.vertices.size() || layer_rectangles != r.rectangles.size() ||
        layer_triangles != r.triangles.size())
        throw std::invalid_argument("room layers do not cover the room's lists");

    byte_sink body;
    for (const room_light& l : r.lights) write_tr5_light(body, l);
    uint32_t sectors_at = static_cast<uint32_t>(body.size());
    write_sectors(body, r);
    // Also where the portal count begins. With 2 lights and 16 sectors of 8 bytes, sectors_at is
    // 176 and sectors_end is 304.
    uint32_t sectors_end = static_cast<uint32_t>(body.size());
    body.i16(static_cast<int16_t>(r.portals.size()));
    for (const portal& p : r.portals) write_portal(body, p);
    uint32_t statics_at = static_cast<uint32_t>(body.size());
    for (const room_static_mesh& s : r.static_meshes) write_room_static(body, s, tr5);
    uint32_t layers_at = static_cast<uint32_t>(body.size());
    for (const room_layer& y : layers) write_tr5_layer(body, y);
    uint32_t polygons_at = static_cast<uint32_t>(body.size());
    // These indices run on across layers: with 2 and 3 rectangles, the first layer takes entries 0
    // and 1, the second 2 to 4. Each layer's rectangles are followed directly by its triangles.
    size_t next_rectangle = 0, next_triangle = 0;
    for (const room_layer& y : layers) {
        for (size_t i = 0; i < y.num_rectangles; ++i)
            write_face4(body, r.rectangles[next_rectangle++], true);
        for (size_t i = 0; i < y.num_triangles; ++i)
            write_face3(body, r.triangles[next_triangle++], true);
    }
    uint32_t vertices_at = static_cast<uint32_t>(body.size());
    for (const room_vertex& v : r.vertices) {
        body.f32(v.position.x);
        body.f32(v.position.y);
        body.f32(v.position.z);
        body.vf(v.normal);
        body.raw(v.colour_bgra, 4);
    }

    out.mark(name);
    out.u32(0x414C4558u);  // "XELA"
    out.mark(name + ".size");
    // Counts the bytes after this word: the 208 of the header plus the body.
    out.u32(static_cast<uint32_t>(208 + body.size()));
    out.mark(name + ".header");
    // From here to the body mark exactly 208 bytes must be written; any change to a field's width
    // breaks the size above and the offsets that count from the header's end.
    out.u32(cd);
    out.i32(static_cast<int32_t>(sectors_end));
    out.u32(sectors_at);
    out.u32(cd);
    out.u32(statics_at);
    out.i32(r.x);
    out.u32(static_cast<uint32_t>(r.y));
    out.i32(r.z);
    out.i32(r.y_bottom);
    out.i32(r.y_top);
    out.u16(r.num_z_sectors);
    out.u16(r.num_x_sectors);
    out.raw(r.colour_bgra, 4);
    out.u16(static_cast<uint16_t>(r.lights.size()));
    out.u16(static_cast<uint16_t>(r.static_meshes.size()));
    out.u16(0);
    out.u16(0);
    out.u32(0x7FFF);
    out.u32(0x7FFF);
    out.u32(cd);
    out.u32(cd);
    out.u32(0xFFFFFFFFu);
    out.i16(r.alternate_room);
    out.u16(r.flags);
    out.zeros(3 * 4);
    out.u32(cd);
    out.zeros(2 * 2);
    out.zeros(3 * 4);
    for (int i = 0; i < 4; ++i) out.u32(cd);
    out.u32(cd);
    out.u32(cd);
    out.mark(name + ".num_triangles");
    out.u32(static_cast<uint32_t>(r.triangles.size()));
    out.u32(static_cast<uint32_t>(r.rectangles.size()));
    out.u32(0);
    out.u32(static_cast<uint32_t>(r.lights.size() * 88));
    out.mark(name + ".num_lights2");
    out.u32(static_cast<uint32_t>(r.lights.size()));
    out.zeros(3 * 4);
    out.mark(name + ".num_layers");
    out.u32(static_cast<uint32_t>(layers.size()));
    out.u32(layers_at);
    out.u32(vertices_at);
    out.u32(polygons_at);
    out.u32(polygons_at);
    out.mark(name + ".vertices_size");
    // Each vertex takes 28 bytes: three position floats, three normal floats and four colour
    // bytes.
    out.u32(static_cast<uint32_t>(r.vertices.size() * 28));
    for (int i = 0; i < 4; ++i) out.u32(cd);
    out.mark(name + ".body");
    out.raw(body.bytes.data(), body.size());
}

}  // namespace lw
