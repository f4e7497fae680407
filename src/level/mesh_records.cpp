#include "level/mesh_records.h"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

#include "console/log.h"
#include "level/primitives.h"

namespace {

// Raw 16-bit words in one read; a stream too short for them is `message`.
void read_words(SDL_RWops* src, std::vector<uint16_t>& words, uint32_t count, const char* message) {
    uint64_t bytes = 2ull * count;
    require_bytes(src, bytes, message);
    std::vector<uint16_t>(count).swap(words);
    if (count == 0) return;
    if (SDL_RWread(src, words.data(), 2, static_cast<int>(count)) != static_cast<int>(count))
        fatal_error("%s", message);
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
    for (uint16_t& w : words) w = SDL_Swap16(w);
#endif
}

// Mesh counts other than the normals count are never negative in real
// files; a negative one can only come from a corrupt file.
int16_t read_mesh_count(SDL_RWops* src) {
    int16_t n = read_bit16(src);
    if (n < 0) fatal_error("read_tr_mesh: negative count");
    return n;
}

template <typename Face>
void read_mesh_faces(SDL_RWops* src, int16_t& count, array<Face>& faces, bool with_effects) {
    int16_t n = read_mesh_count(src);
    const char* layout = std::is_same<Face, tr_face4>::value ? (with_effects ? tr4_face4_layout : tr_face4_layout)
                                                              : (with_effects ? tr4_face3_layout : tr_face3_layout);
    record_block block(src, static_cast<uint32_t>(n), layout);
    count = n;
    array_resize(faces, static_cast<uint32_t>(n));
    for (Face& f : faces) {
        if constexpr (std::is_same<Face, tr_face4>::value)
            block.face4(f, with_effects);
        else
            block.face3(f, with_effects);
    }
}

// Bytes the meshes of one mesh data block may read in total, re-reads and
// copies included. Meshes in real files lie side by side, so they read the
// block about once; overlapping offsets or masses of copies could otherwise
// turn a small file into gigabytes of meshes.
uint64_t mesh_read_budget(uint64_t block_bytes) { return 16 * block_bytes + (1u << 20); }

// Memory stream over the mesh data block; SDL will not make one of size 0,
// and an empty block holds no meshes anyway.
struct mesh_block_stream {
    SDL_RWops* stream = nullptr;
    ~mesh_block_stream() {
        if (stream) SDL_RWclose(stream);
    }
};

void seek_in_block(SDL_RWops* src, uint32_t offset, uint64_t block_bytes) {
    if (offset >= block_bytes)
        SDL_RWseek(src, 0, RW_SEEK_END);
    else
        SDL_RWseek(src, static_cast<int>(offset), RW_SEEK_SET);
}

void decode_animation(record_block& b, tr_animation& a, bool lateral) {
    a.frame_offset = b.u32();
    a.frame_rate = b.u8();
    a.frame_size = b.u8();
    a.state_id = b.u16();
    a.speed = b.i32();
    a.accel = b.i32();
    a.speed_lateral = lateral ? b.i32() : 0;
    a.accel_lateral = lateral ? b.i32() : 0;
    a.frame_start = b.u16();
    a.frame_end = b.u16();
    a.next_animation = b.u16();
    a.next_frame = b.u16();
    a.num_state_changes = b.u16();
    a.state_change_offset = b.u16();
    a.num_anim_commands = b.u16();
    a.anim_command_offset = b.u16();
}

void decode_object_texture(record_block& b, tr_object_texture& t, bool tr4) {
    t.attribute = b.u16();
    t.tile = b.u8();
    if (t.tile > 64) fatal_error("object_texture.tile > 64");
    t.tile_flags = b.u8();
    if (tr4) {
        if (t.tile_flags != 0 && t.tile_flags != 0x80) fatal_error("object_texture.tile_flags != 0 && 128");
        t.flags = b.u16();
    } else {
        if (t.tile_flags != 0) fatal_error("object_texture.tile_flags != 0");
        t.flags = 0;
    }
    for (tr_object_texture_vertex& v : t.vertices) {
        v.x_coordinate = b.i8();
        v.x_pixel = b.u8();
        v.y_coordinate = b.i8();
        v.y_pixel = b.u8();
        if (tr4) {
            if (v.x_coordinate == 0) v.x_coordinate = 1;
            if (v.y_coordinate == 0) v.y_coordinate = 1;
        }
    }
    for (uint32_t& e : t.extra) e = tr4 ? b.u32() : 0;
}

const char* const tr1_object_texture_layout = "HBB" "bBbB" "bBbB" "bBbB" "bBbB";
const char* const tr4_object_texture_layout = "HBBH" "bBbB" "bBbB" "bBbB" "bBbB" "IIII";

uint16_t tr1_intensity_unless_flagged(uint16_t v) {
    return (v & 0x8000) ? v : static_cast<uint16_t>(intensity_from_tr1(v));
}

}  // namespace

void read_tr_floor_data(tr_level& level, SDL_RWops* src) {
    uint32_t n = read_bitu32(src);
    read_words(src, level.floor_data, n, "read_bitu16");
    level.floor_data_size = n;
}

void read_tr_mesh(SDL_RWops* src, tr_mesh& mesh, bool tr4_layout) {
    record_block head(src, 1, "hhhi");
    mesh.centre = head.vertex16();
    mesh.collision_size = head.i32();

    int16_t nv = read_mesh_count(src);
    record_block verts(src, static_cast<uint32_t>(nv), "hhh");
    mesh.num_vertices = nv;
    array_resize(mesh.vertices, static_cast<uint32_t>(nv));
    for (vector3& v : mesh.vertices) v = verts.vertex16();

    int16_t c = read_bit16(src);
    if (c == -32768) fatal_error("read_tr_mesh: negative count");
    if (c < 0) {
        record_block lights(src, static_cast<uint32_t>(-c), "h");
        mesh.num_lights = static_cast<int16_t>(-c);
        mesh.num_normals = 0;
        array_resize(mesh.lights, static_cast<uint32_t>(-c));
        for (int16_t& l : mesh.lights) l = lights.i16();
    } else {
        record_block normals(src, static_cast<uint32_t>(c), "hhh");
        mesh.num_normals = c;
        mesh.num_lights = 0;
        array_resize(mesh.normals, static_cast<uint32_t>(c));
        for (vector3& n : mesh.normals) n = normals.vertex16();
    }

    read_mesh_faces(src, mesh.num_textured_rectangles, mesh.textured_rectangles, tr4_layout);
    read_mesh_faces(src, mesh.num_textured_triangles, mesh.textured_triangles, tr4_layout);
    if (tr4_layout) {
        mesh.num_coloured_rectangles = 0;
        mesh.num_coloured_triangles = 0;
        return;
    }
    read_mesh_faces(src, mesh.num_coloured_rectangles, mesh.coloured_rectangles, false);
    read_mesh_faces(src, mesh.num_coloured_triangles, mesh.coloured_triangles, false);
}

void read_tr_mesh_data(tr_level& level, SDL_RWops* src) {
    uint32_t words = read_bitu32(src);
    uint64_t block_bytes = 2ull * words;
    require_bytes(src, block_bytes, "read_tr_mesh_data: SDL_RWread(buffer)");
    std::vector<uint8_t> buffer(static_cast<size_t>(block_bytes));
    if (block_bytes > 0 &&
        SDL_RWread(src, buffer.data(), 1, static_cast<int>(block_bytes)) != static_cast<int>(block_bytes))
        fatal_error("read_tr_mesh_data: SDL_RWread(buffer)");
    mesh_block_stream mem;
    if (block_bytes > 0) {
        mem.stream = SDL_RWFromMem(buffer.data(), static_cast<int>(block_bytes));
        if (!mem.stream) fatal_error("read_tr_mesh_data: SDL_RWFromMem");
    }

    uint32_t m = read_bitu32(src);
    record_block pointers(src, m, "I");
    array_resize(level.mesh_indices, m);
    for (uint32_t& p : level.mesh_indices) p = pointers.u32();
    array_resize(level.meshes, m);
    if (m == 0) return;
    if (!mem.stream) fatal_error("read_bit16");  // a mesh to read from an empty block

    // Pointer slots ordered by offset, so each distinct offset is read once.
    std::vector<std::pair<uint32_t, uint32_t>> order(m);
    for (uint32_t i = 0; i < m; ++i) order[i] = {level.mesh_indices[i], i};
    std::sort(order.begin(), order.end());

    const bool tr4_layout = level.game_version >= 6;
    const uint64_t budget = mesh_read_budget(block_bytes);
    uint64_t read_total = 0;
    uint64_t last_mesh_bytes = 0;
    uint32_t k = 0;
    for (uint32_t i = 0; i < m; ++k) {
        uint32_t offset = order[i].first;
        seek_in_block(mem.stream, offset, block_bytes);
        read_tr_mesh(mem.stream, level.meshes[k], tr4_layout);
        int end = SDL_RWseek(mem.stream, 0, RW_SEEK_CUR);
        last_mesh_bytes = static_cast<uint64_t>(end) - std::min<uint64_t>(offset, block_bytes);
        read_total += last_mesh_bytes;
        if (read_total > budget) fatal_error("read_tr_mesh_data: mesh data read too often");
        for (; i < m && order[i].first == offset; ++i) level.mesh_indices[order[i].second] = k;
    }
    // The remaining slots repeat the last mesh read; a copy is what reading
    // it again would give.
    for (uint32_t slot = k; slot < m; ++slot) {
        read_total += last_mesh_bytes;
        if (read_total > budget) fatal_error("read_tr_mesh_data: mesh data read too often");
        level.meshes[slot] = level.meshes[k - 1];
    }
}

void read_tr_animations(tr_level& level, SDL_RWops* src, tr_gen gen) {
    bool lateral = gen == tr_gen::tr4 || gen == tr_gen::tr5;
    uint32_t n = read_bitu32(src);
    record_block block(src, n, lateral ? "IBBHiiii" "HHHHHHHH" : "IBBHii" "HHHHHHHH");
    array_resize(level.animations, n);
    for (tr_animation& a : level.animations) decode_animation(block, a, lateral);
}

void read_tr_state_changes(tr_level& level, SDL_RWops* src) {
    uint32_t n = read_bitu32(src);
    record_block block(src, n, "HHH");
    array_resize(level.state_changes, n);
    for (tr_state_change& s : level.state_changes) {
        s.state_id = block.u16();
        s.num_anim_dispatches = block.u16();
        s.anim_dispatch = block.u16();
    }
}

void read_tr_anim_dispatches(tr_level& level, SDL_RWops* src) {
    uint32_t n = read_bitu32(src);
    record_block block(src, n, "hhhh");
    array_resize(level.anim_dispatches, n);
    for (tr_anim_dispatch& d : level.anim_dispatches) {
        d.low = block.i16();
        d.high = block.i16();
        d.next_animation = block.i16();
        d.next_frame = block.i16();
    }
}

void read_tr_mesh_trees(tr_level& level, SDL_RWops* src, const char* count_message) {
    uint32_t words = read_bitu32(src);
    if (words % 4 != 0) fatal_error("%s", count_message);
    uint32_t n = words / 4;
    record_block block(src, n, "Iiii");
    array_resize(level.mesh_trees, n);
    for (tr_mesh_tree& t : level.mesh_trees) {
        t.flags = block.u32();
        t.offset = block.vertex32();
    }
}

void read_tr_frame_data(tr_level& level, SDL_RWops* src) {
    uint32_t n = read_bitu32(src);
    read_words(src, level.frame_data, n, "read_tr_level: frame_data: SDL_RWread(buffer)");
    level.frame_data_size = n;

    bool tr5 = level.game_version > 7;
    uint32_t count = read_bitu32(src);
    record_block block(src, count, tr5 ? "IHHIIHH" : "IHHIIH");
    array_resize(level.moveables, count);
    for (tr_moveable& m : level.moveables) {
        m.object_id = block.u32();
        m.num_meshes = block.u16();
        m.starting_mesh = block.u16();
        uint32_t tree = block.u32();
        if (tree % 4 != 0) fatal_error("read_tr_moveable: mesh_tree_index");
        m.mesh_tree_index = tree / 4;
        m.frame_offset = block.u32();
        m.animation_index = block.u16();
        if (tr5 && block.u16() != 0xFFEF) fatal_error("read_tr5_moveable: filler has wrong value");
    }
}

void read_tr_static_meshes(tr_level& level, SDL_RWops* src) {
    uint32_t n = read_bitu32(src);
    record_block block(src, n, "IH" "hhhhhh" "hhhhhh" "H");
    array_resize(level.static_meshes, n);
    auto read_box = [&block](vector3 box[2]) {
        int16_t x1 = block.i16(), x2 = block.i16();
        int16_t y1 = block.i16(), y2 = block.i16();
        int16_t z1 = block.i16(), z2 = block.i16();
        box[0] = {static_cast<float>(x1), static_cast<float>(-y1), static_cast<float>(-z1)};
        box[1] = {static_cast<float>(x2), static_cast<float>(-y2), static_cast<float>(-z2)};
    };
    for (tr_static_mesh& s : level.static_meshes) {
        s.object_id = block.u32();
        s.mesh = block.u16();
        read_box(s.visibility_box);
        read_box(s.collision_box);
        s.flags = block.u16();
    }
}

void read_tr_object_textures(tr_level& level, SDL_RWops* src, tr_gen gen) {
    bool tr4 = gen == tr_gen::tr4 || gen == tr_gen::tr5;
    uint32_t n = read_bitu32(src);
    record_block block(src, n, tr4 ? tr4_object_texture_layout : tr1_object_texture_layout);
    array_resize(level.object_textures, n);
    for (tr_object_texture& t : level.object_textures) decode_object_texture(block, t, tr4);
}

void read_tr4_object_texture(SDL_RWops* src, tr_object_texture& texture) {
    record_block block(src, 1, tr4_object_texture_layout);
    decode_object_texture(block, texture, true);
}

void read_tr_sprite_textures(tr_level& level, SDL_RWops* src) {
    uint32_t n = read_bitu32(src);
    record_block block(src, n, "HBBHHhhhh");
    array_resize(level.sprite_textures, n);
    for (tr_sprite_texture& t : level.sprite_textures) {
        t.tile = block.u16();
        if (t.tile > 64) fatal_error("sprite_texture.tile > 64");
        t.x = block.u8();
        t.y = block.u8();
        t.width = block.u16();
        t.height = block.u16();
        t.left = block.i16();
        t.top = block.i16();
        t.right = block.i16();
        t.bottom = block.i16();
    }
}

void read_tr_sprite_sequences(tr_level& level, SDL_RWops* src) {
    uint32_t n = read_bitu32(src);
    record_block block(src, n, "ihh");
    array_resize(level.sprite_sequences, n);
    for (tr_sprite_sequence& s : level.sprite_sequences) {
        s.object_id = block.i32();
        s.length = static_cast<int16_t>(-block.i16());
        s.offset = block.i16();
    }
}

void read_tr_boxes(tr_level& level, SDL_RWops* src, tr_gen gen) {
    bool tr1 = gen == tr_gen::tr1;
    uint32_t n = read_bitu32(src);
    record_block block(src, n, tr1 ? "iiiihh" : "BBBBhh");
    array_resize(level.boxes, n);
    // Negation in 64 bits, kept to 32 like the stored field.
    auto neg = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(-v)); };
    for (tr_box& b : level.boxes) {
        if (tr1) {
            int32_t z1 = block.i32(), z2 = block.i32();
            b.z_max = neg(z1);
            b.z_min = neg(z2);
            b.x_min = block.i32();
            b.x_max = block.i32();
        } else {
            int32_t z1 = block.u8() * 1024, z2 = block.u8() * 1024;
            b.z_max = -z1;
            b.z_min = -z2;
            b.x_min = block.u8() * 1024;
            b.x_max = block.u8() * 1024;
        }
        b.true_floor = static_cast<int16_t>(-block.i16());
        b.overlap_index = block.i16();
    }
}

void read_tr_entities(tr_level& level, SDL_RWops* src, tr_gen gen) {
    bool tr1 = gen == tr_gen::tr1;
    uint32_t n = read_bitu32(src);
    record_block block(src, n, tr1 ? "hhiiiHHH" : "hhiiiHHHH");
    array_resize(level.entities, n);
    for (tr_entity& e : level.entities) {
        e.object_id = block.i16();
        e.room = block.i16();
        e.position = block.vertex32();
        e.angle = angle_from_tr(block.u16());
        uint16_t i1 = block.u16();
        uint16_t i2 = tr1 ? i1 : block.u16();
        if (tr1 || gen == tr_gen::tr2) {
            i1 = tr1_intensity_unless_flagged(i1);
            i2 = tr1_intensity_unless_flagged(i2);
        }
        e.intensity1 = static_cast<int16_t>(i1);
        e.intensity2 = static_cast<int16_t>(i2);
        e.flags = block.u16();
    }
}
