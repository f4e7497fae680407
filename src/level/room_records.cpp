/*
 * Turns the room blocks of a level stream into tr_room structures, with the generation code
 * choosing layouts and value conversions. A room is read strictly in stream order: fixed header,
 * geometry block, then portals, sectors, ambient light, lights, static meshes and trailing fields,
 * since each reader starts where the previous one stopped. Lists pair a layout string with a
 * decode function that takes the same fields in the same order; the layout sizes the block, the
 * decoder consumes it. A short stream or a bad portal normal ends in a fatal error, so no reader
 * returns a status.
 */
#include "level/room_records.h"

#include "console/log.h"
#include "level/primitives.h"

namespace {

const char* const portal_layout = "Hhhhhhhhhhhhhhhh";
const char* const sector_layout = "HHBbBb";
const char* const sprite_layout = "hh";

// Fewest bytes a TR1-TR4 room takes from the stream (header, data word
// count and the fields after the data block, all lists empty): reading goes
// on at the declared end of the data block, never before its start.
uint32_t min_room_bytes(tr_gen gen) {
    switch (gen) {
        case tr_gen::tr1: return 36;
        case tr_gen::tr2: return 40;
        default: return 41;
    }
}

// Consumes 8 bytes for TR1 and 12 otherwise, matching the two layouts in read_room_geometry; a
// field added here must be added there too.
void decode_vertex(record_block& block, tr_room_vertex& v, tr_gen gen) {
    v.position = block.vertex16();
    int16_t lighting = block.i16();
    if (gen == tr_gen::tr1) {
        v.lighting = intensity_from_tr1(static_cast<uint16_t>(lighting));
        v.attributes = 0;
        v.lighting2 = v.lighting;
    } else {
        v.attributes = block.u16();
        int16_t lighting2 = block.i16();
        if (gen == tr_gen::tr2) {
            v.lighting = intensity_from_tr1(static_cast<uint16_t>(lighting));
            v.lighting2 = intensity_from_tr1(static_cast<uint16_t>(lighting2));
        } else {
            v.lighting = lighting;
            v.lighting2 = lighting2;
        }
    }
    // Uses the lighting after conversion, so it must follow the branches above. TR4 reaches 1.0 at
    // 16383, the others at 32767.
    float c = v.lighting / (gen == tr_gen::tr4 ? 16383.0f : 32767.0f);
    v.colour[0] = v.colour[1] = v.colour[2] = c;
    v.colour[3] = gen == tr_gen::tr1 ? 1.0f : 255.0f;
}

void read_room_geometry(SDL_RWops* src, tr_room& room, tr_gen gen) {
    uint16_t count = read_bitu16(src);
    read_record_list(src, room.vertices, count, gen == tr_gen::tr1 ? "hhhh" : "hhhhHh",
                     [gen](record_block& b, tr_room_vertex& v) { decode_vertex(b, v, gen); });
    room.num_vertices = count;

    count = read_bitu16(src);
    read_record_list(src, room.rectangles, count, tr_face4_layout,
                     [](record_block& b, tr_face4& f) { b.face4(f, false); });
    room.num_rectangles = count;

    count = read_bitu16(src);
    read_record_list(src, room.triangles, count, tr_face3_layout,
                     [](record_block& b, tr_face3& f) { b.face3(f, false); });
    room.num_triangles = count;

    count = read_bitu16(src);
    read_record_list(src, room.sprites, count, sprite_layout, [](record_block& b, tr_room_sprite& s) {
        s.vertex = b.i16();
        s.texture = b.i16();
    });
    room.num_sprites = count;
}

// Exact float comparison is sound because the components come from 16-bit integers. (0, -1, 0)
// passes; (0, 0, 0), (1, 1, 0) and (2, 0, 0) do not.
bool on_world_axis(const vector3& n) {
    auto unit = [](float v) { return v == 1.0f || v == -1.0f; };
    return (unit(n.x) && n.y == 0.0f && n.z == 0.0f) || (n.x == 0.0f && unit(n.y) && n.z == 0.0f) ||
           (n.x == 0.0f && n.y == 0.0f && unit(n.z));
}

void decode_portal(record_block& block, tr_room_portal& portal) {
    portal.adjoining_room = block.u16();
    portal.normal = block.vertex16();
    for (vector3& v : portal.vertices) v = block.vertex16();
    // Tested after the vertices are taken, so a stream ending inside the portal reports the short
    // read instead.
    if (!on_world_axis(portal.normal)) fatal_error("read_tr_room_portal: normal not on world axis");
}

void decode_light(record_block& block, tr_room_light& l, tr_gen gen) {
    l.position = block.vertex32();
    if (gen == tr_gen::tr1) {
        l.intensity1 = l.intensity2 = intensity_from_tr1(block.u16());
        l.fade1 = l.fade2 = block.u32();
    } else if (gen == tr_gen::tr4) {
        // colour keeps the bytes times 4 cut to 8 bits; file_colour the bytes.
        uint8_t rgb[3];
        // A file byte of 100 gives file_colour 100 / 255, about 0.39, and colour 400 cut to 144.
        for (int c = 0; c < 3; ++c) {
            rgb[c] = block.u8();
            l.file_colour[c] = rgb[c] / 255.0f;
        }
        l.colour.r = static_cast<uint8_t>(rgb[0] * 4);
        l.colour.g = static_cast<uint8_t>(rgb[1] * 4);
        l.colour.b = static_cast<uint8_t>(rgb[2] * 4);
        l.colour.pad = 0;
        l.light_type = block.u8();
        l.light_extra = block.u8();
        l.intensity1 = block.u8();
        for (float& p : l.params) p = block.f32();
        l.direction = block.vector_float();
    } else {
        // The 16 bits are reinterpreted as signed, 0xFFFF becoming -1, and TR2 lights skip the
        // intensity conversion its vertices get.
        l.intensity1 = static_cast<int16_t>(block.u16());
        l.intensity2 = static_cast<int16_t>(block.u16());
        l.fade1 = block.u32();
        l.fade2 = block.u32();
    }
}

void read_room_lights(SDL_RWops* src, tr_room& room, tr_gen gen) {
    uint16_t count = read_bitu16(src);
    // 18 bytes per light for TR1, 46 for TR4 and 24 for TR2 and TR3, each in the order
    // decode_light takes them.
    const char* layout = gen == tr_gen::tr1 ? "iiiHI" : gen == tr_gen::tr4 ? "iiiBBBBBBfffffff" : "iiiHHII";
    read_record_list(src, room.lights, count, layout,
                     [gen](record_block& b, tr_room_light& l) { decode_light(b, l, gen); });
    room.num_lights = count;
}

}  // namespace

// Total over all integers: negative codes fall to TR1 and anything above 7 to TR5.
tr_gen tr_gen_of(int32_t game_version) {
    if (game_version <= 2) return tr_gen::tr1;
    if (game_version <= 4) return tr_gen::tr2;
    if (game_version == 5) return tr_gen::tr3;
    if (game_version <= 7) return tr_gen::tr4;
    return tr_gen::tr5;
}

void read_tr_room_portal(SDL_RWops* src, tr_room_portal& portal) {
    record_block block(src, 1, portal_layout);
    decode_portal(block, portal);
}

void read_tr_room_portals(SDL_RWops* src, tr_room& room, uint16_t count) {
    read_record_list(src, room.portals, count, portal_layout, decode_portal);
    room.num_portals = count;
}

void read_tr_room_sectors(SDL_RWops* src, tr_room& room) {
    // Both sector counts must already be set. The cast keeps the product unsigned: 65535 * 65535 =
    // 4294836225 fits in 32 bits but would overflow a signed int.
    uint32_t count = static_cast<uint32_t>(room.num_z_sectors) * room.num_x_sectors;
    read_record_list(src, room.sectors, count, sector_layout, [](record_block& b, tr_room_sector& s) {
        s.fd_index = b.u16();
        s.box_index = b.u16();
        s.room_below = b.u8();
        s.floor = b.i8();
        s.room_above = b.u8();
        s.ceiling = b.i8();
    });
}

void read_tr_room_static_meshes(SDL_RWops* src, tr_room& room, uint16_t count, tr_gen gen) {
    bool tr1 = gen == tr_gen::tr1;
    auto decode = [gen, tr1](record_block& b, tr_room_static_mesh& m) {
        m.position = b.vertex32();
        m.rotation = angle_from_tr(b.u16());
        uint16_t i1 = static_cast<uint16_t>(b.i16());
        // TR1 stores one intensity, used for both; reading a second would shift object_id by two
        // bytes.
        uint16_t i2 = tr1 ? i1 : static_cast<uint16_t>(b.i16());
        if (gen == tr_gen::tr1 || gen == tr_gen::tr2) {
            i1 = intensity_from_tr1_unless_kept(i1);
            i2 = intensity_from_tr1_unless_kept(i2);
        }
        m.intensity1 = i1;
        m.intensity2 = i2;
        m.object_id = b.u16();
    };
    read_record_list(src, room.static_meshes, count, tr1 ? "iiiHhH" : "iiiHhhH", decode);
    room.num_static_meshes = count;
}

void read_tr_room(SDL_RWops* src, tr_room& room, tr_gen gen) {
    record_block header(src, 1, "iiiiI");
    room.x = static_cast<float>(header.i32());
    // Widened before negation, so -2147483648 becomes 2147483648 instead of overflowing.
    room.z = static_cast<float>(-static_cast<int64_t>(header.i32()));
    room.y_bottom = static_cast<float>(-static_cast<int64_t>(header.i32()));
    room.y_top = static_cast<float>(-static_cast<int64_t>(header.i32()));
    room.y = 0;
    room.num_layers = 0;
    uint32_t data_words = header.u32();
    // Taken right after the word count and before any geometry, as the declared size is measured
    // from here.
    int data_start = SDL_RWseek(src, 0, RW_SEEK_CUR);

    read_room_geometry(src, room, gen);
    // Moves forward over unread data or back if the lists ran past the declared end: start 100
    // with 10 words always resumes at 120. The 64-bit sum cannot wrap.
    seek_within(src, static_cast<uint64_t>(data_start < 0 ? 0 : data_start) + 2ull * data_words);

    read_tr_room_portals(src, room, read_bitu16(src));
    room.num_z_sectors = read_bitu16(src);
    room.num_x_sectors = read_bitu16(src);
    read_tr_room_sectors(src, room);

    int16_t a1 = read_bit16(src);
    if (gen == tr_gen::tr1) {
        room.ambient_intensity1 = room.ambient_intensity2 = intensity_from_tr1(static_cast<uint16_t>(a1));
        room.light_mode = 0;
    } else {
        // Only TR2 stores a light mode after this value; reading one for TR3 or TR4 would misalign
        // the light count.
        int16_t a2 = read_bit16(src);
        if (gen == tr_gen::tr2) {
            room.ambient_intensity1 = intensity_from_tr1(static_cast<uint16_t>(a1));
            room.ambient_intensity2 = intensity_from_tr1(static_cast<uint16_t>(a2));
            room.light_mode = read_bit16(src);
        } else {
            room.ambient_intensity1 = a1;
            room.ambient_intensity2 = a2;
            room.light_mode = 0;
        }
    }

    read_room_lights(src, room, gen);
    read_tr_room_static_meshes(src, room, read_bitu16(src), gen);
    room.alternate_room = read_bit16(src);
    room.flags = read_bitu16(src);
    if (gen == tr_gen::tr3 || gen == tr_gen::tr4) {
        uint8_t raw[3];
        for (uint8_t& b : raw) b = read_bitu8(src);
        room.extra_bytes[0] = static_cast<uint8_t>(raw[0] * 4);
        room.extra_bytes[1] = static_cast<uint8_t>(raw[1] * 4);
        room.extra_bytes[2] = static_cast<uint8_t>(raw[2] * 4);
        room.extra_bytes[3] = 0;
        // The fourth generation's third byte names the room's flip group.
        if (gen == tr_gen::tr4) room.alternate_group = raw[2];
    }
    float c = room.ambient_intensity1 / 32767.0f;
    room.ambient_colour[0] = room.ambient_colour[1] = room.ambient_colour[2] = c;
    room.ambient_colour[3] = 1.0f;
}

void read_tr_rooms(tr_level& level, SDL_RWops* src, tr_gen gen) {
    // The count is consumed before the remaining bytes are measured. Ten TR1 rooms need at least
    // 360 bytes, so with 300 left they are parsed into scratch rooms until a read fails, and
    // level.rooms is never sized.
    read_stream_list(src, level.rooms, read_bitu16(src), min_room_bytes(gen), "read_bit32",
                     [src, gen](tr_room& room) { read_tr_room(src, room, gen); });
}
