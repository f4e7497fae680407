/*
 * Turns one tagged room block from the level stream into the lists and fields of a tr_room.
 * Control starts in read_tr5_room, which checks the tag and size, opens a stream over the block
 * and lets read_header store the counts in the room and hand back the section offsets. The
 * sections are then read by seeking to those offsets, except for the lights and portals, which
 * follow the data before them. Layers have to be read before polygons and vertices, because their
 * per-layer counts drive both loops. Format checks go through expect, which ends in fatal_error
 * with a fixed message.
 */
#include "level/tr5_room.h"

#include <vector>

#include "console/log.h"
#include "level/primitives.h"
#include "level/room_records.h"
#include "level/memory_stream.h"

namespace {

constexpr uint32_t xela_tag = 0x414C4558;  // 'X', 'E', 'L', 'A'
constexpr uint32_t separator = 0xCDCDCDCD;
// The fields consumed by read_header add up to exactly this many bytes, so the stream then stands
// at the first light. Adding or dropping a read there breaks the lights as well as this constant.
constexpr uint32_t header_size = 208;
// Three position floats, three normal floats and four colour bytes: 12 + 12 + 4, matching what
// read_layer_vertices consumes per vertex.
constexpr uint32_t vertex_size = 28;
constexpr uint32_t layer_size = 56;

void expect(bool ok, const char* message) {
    // The message is passed as an argument to "%s", so a percent sign in it would not be taken as
    // a format. Callers go on using the checked value afterwards, so they count on fatal_error not
    // returning.
    if (!ok) fatal_error("%s", message);
}

// Offsets in the header count from its end.
void seek_body(SDL_RWops* src, uint32_t offset) { seek_within(src, static_cast<uint64_t>(header_size) + offset); }

// Room colours are four bytes blue, green, red, alpha, each 0..255.
void read_bgra(SDL_RWops* src, float colour[4]) {
    // The stream order differs from the order in colour, so the four bytes are read into locals
    // first. The bytes 0, 51, 255, 255 give the colour {1.0, 0.2, 0.0, 1.0}.
    float b = read_bitu8(src) / 255.0f;
    float g = read_bitu8(src) / 255.0f;
    float r = read_bitu8(src) / 255.0f;
    float a = read_bitu8(src) / 255.0f;
    colour[0] = r;
    colour[1] = g;
    colour[2] = b;
    colour[3] = a;
}

// The header's offsets and sizes that the body is read with.
struct tr5_room_header {
    // The offsets are kept as stored, counted from the end of the header; seek_body adds the 208
    // bytes. vertices_size is a length in bytes, not a vertex count.
    uint32_t sector_offset = 0;
    uint32_t static_mesh_offset = 0;
    uint32_t layer_offset = 0;
    uint32_t vertex_offset = 0;
    uint32_t polygon_offset = 0;
    uint32_t vertices_size = 0;
};

// Reads strictly in stream order. Values whose result is dropped must still be read, since each
// one moves the stream on to the next field. The limits checked here hold before the caller sizes
// any list from the counts.
tr5_room_header read_header(SDL_RWops* src, tr_room& room) {
    tr5_room_header h;
    expect(read_bitu32(src) == separator, "read_tr5_room: seperator1 has wrong value");
    read_bit32(src);  // end of sector data
    h.sector_offset = read_bitu32(src);
    uint32_t s2 = read_bitu32(src);
    // This field may hold either zero or the filler pattern, unlike the separators that must match
    // exactly.
    expect(s2 == 0 || s2 == separator, "read_tr5_room: seperator2 has wrong value");
    // The end of the portal data doubles as the start of the static meshes, so it is kept as their
    // offset.
    h.static_mesh_offset = read_bitu32(src);  // end of portal data
    room.x = static_cast<float>(read_bit32(src));
    room.y = static_cast<float>(read_bitu32(src));
    // The sign flips, so a stored 1024 becomes -1024. Widening to 64 bits first matters for
    // -2147483648, whose negation does not fit in 32 bits. The two heights below are handled the
    // same way.
    room.z = static_cast<float>(-static_cast<int64_t>(read_bit32(src)));
    room.y_bottom = static_cast<float>(-static_cast<int64_t>(read_bit32(src)));
    room.y_top = static_cast<float>(-static_cast<int64_t>(read_bit32(src)));
    room.num_z_sectors = read_bitu16(src);
    room.num_x_sectors = read_bitu16(src);
    read_bgra(src, room.ambient_colour);
    room.num_lights = read_bitu16(src);
    expect(room.num_lights <= 512, "read_tr5_room: num_lights > 512");
    room.num_static_meshes = read_bitu16(src);
    expect(room.num_static_meshes <= 512, "read_tr5_room: num_static_meshes > 512");
    read_bitu16(src);
    read_bitu16(src);
    expect(read_bitu32(src) == 0x7FFF, "read_tr5_room: filler1 has wrong value");
    expect(read_bitu32(src) == 0x7FFF, "read_tr5_room: filler2 has wrong value");
    expect(read_bitu32(src) == separator, "read_tr5_room: seperator4 has wrong value");
    expect(read_bitu32(src) == separator, "read_tr5_room: seperator5 has wrong value");
    expect(read_bitu32(src) == 0xFFFFFFFF, "read_tr5_room: seperator6 has wrong value");
    room.alternate_room = read_bit16(src);  // -1 for none, as in the other generations
    room.flags = read_bitu16(src);
    for (int i = 0; i < 3; ++i) read_bitu32(src);
    uint32_t s7 = read_bitu32(src);
    expect(s7 == 0 || s7 == separator, "read_tr5_room: seperator7 has wrong value");
    read_bitu16(src);
    read_bitu16(src);
    read_float(src);
    read_bitu32(src);
    read_float(src);
    static const char* const separators8to11[4] = {
        "read_tr5_room: seperator8 has wrong value", "read_tr5_room: seperator9 has wrong value",
        "read_tr5_room: seperator10 has wrong value", "read_tr5_room: seperator11 has wrong value"};
    for (const char* message : separators8to11) expect(read_bitu32(src) == separator, message);
    uint32_t s12 = read_bitu32(src);
    expect(s12 == 0 || s12 == separator, "read_tr5_room: seperator12 has wrong value");
    expect(read_bitu32(src) == separator, "read_tr5_room: seperator13 has wrong value");
    uint32_t triangles = read_bitu32(src);
    // A count field left at the filler pattern means no triangles. It has to be replaced before
    // the range check, which the pattern would fail. The rectangle count gets the same treatment.
    if (triangles == separator) triangles = 0;
    expect(triangles <= 512, "read_tr5_room: num_triangles > 512");
    room.num_triangles = triangles;
    uint32_t rectangles = read_bitu32(src);
    if (rectangles == separator) rectangles = 0;
    expect(rectangles <= 1024, "read_tr5_room: num_rectangles > 1024");
    room.num_rectangles = rectangles;
    expect(read_bitu32(src) == 0, "read_tr5_room: seperator14 has wrong value");
    read_bitu32(src);  // light data size
    // The light count is stored twice and both copies must agree; the first one sizes the list.
    expect(read_bitu32(src) == room.num_lights, "read_tr5_room: room.num_lights2 != room.num_lights");
    read_bitu32(src);
    read_float(src);
    read_float(src);
    room.num_layers = read_bitu32(src);
    h.layer_offset = read_bitu32(src);
    h.vertex_offset = read_bitu32(src);
    h.polygon_offset = read_bitu32(src);
    expect(read_bitu32(src) == h.polygon_offset, "read_tr5_room: poly_offset != poly_offset2");
    h.vertices_size = read_bitu32(src);
    // With the remainder ruled out here, the later division by vertex_size is exact: 2800 bytes
    // are 100 vertices, while 2810 would stop the load.
    expect(h.vertices_size % vertex_size == 0, "read_tr5_room: vertices_size has wrong value");
    static const char* const separators15to18[4] = {
        "read_tr5_room: seperator15 has wrong value", "read_tr5_room: seperator16 has wrong value",
        "read_tr5_room: seperator17 has wrong value", "read_tr5_room: seperator18 has wrong value"};
    for (const char* message : separators15to18) expect(read_bitu32(src) == separator, message);
    return h;
}

// Each layer's rectangles, then its triangles; vertex indices count from the
// layer's first vertex in the file and from the room's first one here.
void read_layer_polygons(SDL_RWops* src, tr_room& room) {
    // Both indices run on across layers, so the room's lists fill without gaps. The lists must
    // already have their final size when this is called.
    uint32_t next_rectangle = 0;
    uint32_t next_triangle = 0;
    uint16_t vertex_base = 0;
    for (const tr5_room_layer& layer : room.layers) {
        for (uint32_t i = 0; i < layer.num_rectangles; ++i) {
            tr_face4& face = room.rectangles[next_rectangle++];
            read_tr4_face4(src, face);
            // With 100 vertices in the first layer, index 3 of the second layer becomes 103. The
            // sum is cast back to the 16 bits in which indices are stored.
            for (uint16_t& v : face.vertices) v = static_cast<uint16_t>(v + vertex_base);
        }
        for (uint32_t i = 0; i < layer.num_triangles; ++i) {
            tr_face3& face = room.triangles[next_triangle++];
            read_tr4_face3(src, face);
            for (uint16_t& v : face.vertices) v = static_cast<uint16_t>(v + vertex_base);
        }
        // Moves on only after both kinds of face are done, as rectangles and triangles of a layer
        // count from the same first vertex.
        vertex_base = static_cast<uint16_t>(vertex_base + layer.num_vertices);
    }
}

void read_layer_vertices(SDL_RWops* src, tr_room& room) {
    // Runs on across layers in the same order as in read_layer_polygons. That shared order is what
    // makes the shifted vertex indices point at the right entries.
    uint32_t next = 0;
    for (const tr5_room_layer& layer : room.layers) {
        for (uint32_t i = 0; i < layer.num_vertices; ++i) {
            tr_room_vertex& vertex = room.vertices[next++];
            vertex.position = read_vector_float(src);
            vertex.normal = read_vector_float(src);
            read_bgra(src, vertex.colour);
        }
    }
}

}  // namespace

// Reads one light in stream order; the values not stored are skipped by reading them.
void read_tr5_room_light(SDL_RWops* src, tr_room_light& light) {
    light.position = read_vector_float(src);
    for (float& c : light.file_colour) c = read_float(src);
    read_bitu32(src);
    light.params[0] = read_float(src);
    light.params[1] = read_float(src);
    for (int i = 0; i < 3; ++i) read_float(src);
    light.direction = read_vector_float(src);
    light.position2 = read_vertex32(src);
    light.direction2 = read_vertex32(src);
    light.light_type = read_bitu8(src);
    // The light type takes one byte, and three filler bytes complete the group of four.
    expect(read_bitu8(src) == 0xCD, "read_tr5_room_light: seperator2 has wrong value");
    expect(read_bitu8(src) == 0xCD, "read_tr5_room_light: seperator3 has wrong value");
    expect(read_bitu8(src) == 0xCD, "read_tr5_room_light: seperator4 has wrong value");
}

// The three counts stored here later decide how many vertices, rectangles and triangles are taken
// for this layer. The remaining values are kept as read.
void read_tr5_room_layer(SDL_RWops* src, tr5_room_layer& layer) {
    layer.num_vertices = read_bitu16(src);
    layer.layer_value1 = read_bitu16(src);
    layer.layer_value2 = read_bitu16(src);
    layer.num_rectangles = read_bitu16(src);
    layer.num_triangles = read_bitu16(src);
    layer.layer_value3 = read_bitu16(src);
    layer.layer_value4 = read_bitu16(src);
    expect(read_bitu16(src) == 0, "read_tr5_room_layer: filler2 has wrong value");
    layer.bounds[0] = read_vector_float(src);
    layer.bounds[1] = read_vector_float(src);
    expect(read_bitu32(src) == 0, "read_tr5_room_layer: filler3 has wrong value");
    for (int16_t& v : layer.layer_tail) v = read_bit16(src);
}

void read_tr5_room(SDL_RWops* src, tr_room& room) {
    expect(read_bitu32(src) == xela_tag, "read_tr5_room: 'XELA' not found");
    uint32_t size = read_bitu32(src);
    // The claimed size is checked against the level stream before a block stream is opened over
    // it.
    require_bytes(src, size, "read_tr5_room: room_data");
    block_stream block(src, size, "read_tr5_room", "read_tr5_room: room_data");
    SDL_RWops* s = block.stream();

    // The block supplies an ambient colour but none of these three values, so they are set to
    // constants.
    room.ambient_intensity1 = room.ambient_intensity2 = 0x7FFF;
    room.light_mode = 0;
    tr5_room_header h = read_header(s, room);

    // No seek is needed here, because the lights start right where the header ends.
    array_resize(room.lights, room.num_lights);
    for (tr_room_light& light : room.lights) read_tr5_room_light(s, light);

    seek_body(s, h.sector_offset);
    read_tr_room_sectors(s, room);
    // The portal count is the 16-bit value directly after the sectors, so this relies on
    // read_tr_room_sectors having consumed exactly its own data.
    read_tr_room_portals(s, room, static_cast<uint16_t>(read_bit16(s)));

    seek_body(s, h.static_mesh_offset);
    read_tr_room_static_meshes(s, room, room.num_static_meshes, tr_gen::tr5);

    seek_body(s, h.layer_offset);
    read_stream_list(s, room.layers, room.num_layers, layer_size, "read_bitu16",
                  [s](tr5_room_layer& layer) { read_tr5_room_layer(s, layer); });

    // Each section has its own offset, so polygons can be read before vertices whatever their
    // order in the block.
    seek_body(s, h.polygon_offset);
    array_resize(room.rectangles, room.num_rectangles);
    array_resize(room.triangles, room.num_triangles);
    read_layer_polygons(s, room);

    seek_body(s, h.vertex_offset);
    // The declared vertex block must lie inside the room block.
    require_bytes(s, h.vertices_size, "read_float");
    // The total comes from the block's byte size; the layers' own counts then divide these
    // vertices among them.
    room.num_vertices = h.vertices_size / vertex_size;
    array_resize(room.vertices, room.num_vertices);
    read_layer_vertices(s, room);
}
