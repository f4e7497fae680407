/*
 * Reads the level blocks for floor data, meshes, animations, frames and moveables, static meshes,
 * textures, sprites, boxes, entities and cameras into tr_level. Most readers take a 32-bit count
 * from the stream and pass read_record_list a layout string with a decoder that takes the fields
 * in that same order. Coordinates, indices and intensities are converted during decoding, and data
 * that breaks a rule ends in fatal_error. The stream only moves forward through these blocks, so
 * the caller must call the readers in file order; read_tr_anim_commands also relies on
 * level.animations being filled already.
 */
#include "level/mesh_records.h"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

#include "console/log.h"
#include "level/anim_commands.h"
#include "level/memory_stream.h"
#include "level/primitives.h"

namespace {

// Raw 16-bit words in one read; a stream too short for them is `message`.
void read_words(SDL_RWops* src, std::vector<uint16_t>& words, uint32_t count, const char* message) {
    // Computed in 64 bits, since doubling a large 32-bit count would wrap. The check comes before
    // the allocation, so a corrupt count fails without reserving memory for it.
    uint64_t bytes = 2ull * count;
    require_bytes(src, bytes, message);
    std::vector<uint16_t>(count).swap(words);
    if (count == 0) return;
    if (SDL_RWread(src, words.data(), 2, static_cast<int>(count)) != static_cast<int>(count))
        fatal_error("%s", message);
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
    // The file's words are little-endian, so only a big-endian machine has to swap them.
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

// Reads a face count and its list; the face type picks rectangles or triangles at compile time.
// with_effects selects both the layout and the decoder's behaviour, and the two must agree, or the
// fields would be taken from the wrong bytes.
template <typename Face>
void read_mesh_faces(SDL_RWops* src, int16_t& count, array<Face>& faces, bool with_effects) {
    int16_t n = read_mesh_count(src);
    if constexpr (std::is_same<Face, tr_face4>::value)
        read_record_list(src, faces, static_cast<uint32_t>(n), with_effects ? tr4_face4_layout : tr_face4_layout,
                         [with_effects](record_block& b, tr_face4& f) { b.face4(f, with_effects); });
    else
        read_record_list(src, faces, static_cast<uint32_t>(n), with_effects ? tr4_face3_layout : tr_face3_layout,
                         [with_effects](record_block& b, tr_face3& f) { b.face3(f, with_effects); });
    count = n;
}

// Bytes the meshes of one mesh data block may read in total, re-reads and
// copies included. Meshes in real files lie side by side, so they read the
// block about once; overlapping offsets or masses of copies could otherwise
// turn a small file into gigabytes of meshes.
uint64_t mesh_read_budget(uint64_t block_bytes) { return 16 * block_bytes + (1u << 20); }

// The reads follow the layout strings in read_tr_animations: 32 bytes a record, or 40 with the two
// lateral values. A field added or moved here needs the same change there. Without lateral the two
// fields are set to 0 and no bytes are taken.
void decode_animation(record_block& b, tr_animation& a, bool lateral) {
    a.frame_offset = b.u32();
    a.frame_rate = b.u8();
    a.frame_size = b.u8();
    a.state_id = b.u16();
    a.speed = b.i32_halves();
    a.accel = b.i32_halves();
    a.speed_lateral = lateral ? b.i32_halves() : 0;
    a.accel_lateral = lateral ? b.i32_halves() : 0;
    a.frame_start = b.u16();
    a.frame_end = b.u16();
    a.next_animation = b.u16();
    a.next_frame = b.u16();
    a.num_state_changes = b.u16();
    a.state_change_offset = b.u16();
    a.num_anim_commands = b.u16();
    a.anim_command_offset = b.u16();
}

// Handles both record forms: the TR4 one has a second flags word and four trailing 32-bit values,
// which are set to 0 for the older form. Tile 64 is still accepted and 65 is fatal.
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
            // Only the TR4 form has a 0 here replaced by 1; other values, negative ones included,
            // stay as read.
            if (v.x_coordinate == 0) v.x_coordinate = 1;
            if (v.y_coordinate == 0) v.y_coordinate = 1;
        }
    }
    for (uint32_t& e : t.extra) e = tr4 ? b.u32() : 0;
}

// The sizes must match what decode_object_texture takes: 20 bytes here and 38 for the TR4 layout.
const char* const tr1_object_texture_layout = "HBB" "bBbB" "bBbB" "bBbB" "bBbB";
const char* const tr4_object_texture_layout = "HBBH" "bBbB" "bBbB" "bBbB" "bBbB" "IIII";


}  // namespace

void read_tr_floor_data(tr_level& level, SDL_RWops* src) {
    uint32_t n = read_bitu32(src);
    read_words(src, level.floor_data, n, "read_bitu16");
    level.floor_data_size = n;
}

// Reads one mesh from the stream's current position and leaves the stream just behind it, which
// read_tr_mesh_data uses to measure the mesh. Lists of variable length follow one another, so a
// wrong count would shift everything after it.
void read_tr_mesh(SDL_RWops* src, tr_mesh& mesh, bool tr4_layout) {
    record_block head(src, 1, "hhhi");
    mesh.centre = head.vertex16();
    mesh.collision_size = head.i32();

    auto decode_vertex = [](record_block& b, vector3& v) { v = b.vertex16(); };
    int16_t nv = read_mesh_count(src);
    read_record_list(src, mesh.vertices, static_cast<uint32_t>(nv), "hhh", decode_vertex);
    mesh.num_vertices = nv;

    // The sign of this count chooses the list: 8 means eight normals of three words each, -8 means
    // eight light values of one word each. It therefore can't go through read_mesh_count, which
    // refuses negatives.
    int16_t c = read_bit16(src);
    // Its negation, 32768, does not fit the 16-bit num_lights.
    if (c == -32768) fatal_error("read_tr_mesh: negative count");
    if (c < 0) {
        read_record_list(src, mesh.lights, static_cast<uint32_t>(-c), "h",
                         [](record_block& b, int16_t& l) { l = b.i16(); });
        mesh.num_lights = static_cast<int16_t>(-c);
        mesh.num_normals = 0;
    } else {
        read_record_list(src, mesh.normals, static_cast<uint32_t>(c), "hhh", decode_vertex);
        mesh.num_normals = c;
        mesh.num_lights = 0;
    }

    read_mesh_faces(src, mesh.num_textured_rectangles, mesh.textured_rectangles, tr4_layout);
    read_mesh_faces(src, mesh.num_textured_triangles, mesh.textured_triangles, tr4_layout);
    // The TR4 layout ends after the textured faces; reading on would take the next bytes as
    // coloured face counts.
    if (tr4_layout) {
        mesh.num_coloured_rectangles = 0;
        mesh.num_coloured_triangles = 0;
        return;
    }
    read_mesh_faces(src, mesh.num_coloured_rectangles, mesh.coloured_rectangles, false);
    read_mesh_faces(src, mesh.num_coloured_triangles, mesh.coloured_triangles, false);
}

// Loads the mesh block and the list of byte offsets into it, then replaces each offset in
// mesh_indices with an index into level.meshes. Offsets 40, 0, 40 sort to 0, 40, 40: meshes[0] is
// read at 0 and meshes[1] at 40, the indices become 1, 0, 1, and meshes[2] is filled with a copy
// of meshes[1]. The meshes array thus always has as many entries as the offset list.
void read_tr_mesh_data(tr_level& level, SDL_RWops* src) {
    uint32_t words = read_bitu32(src);
    uint64_t block_bytes = 2ull * words;
    // block_stream expects its caller to have made sure that the bytes are there.
    require_bytes(src, block_bytes, "read_tr_mesh_data: SDL_RWread(buffer)");
    block_stream block(src, block_bytes, "read_tr_mesh_data", "read_tr_mesh_data: SDL_RWread(buffer)");
    SDL_RWops* mem = block.stream();

    uint32_t m = read_bitu32(src);
    read_record_list(src, level.mesh_indices, m, "I", [](record_block& b, uint32_t& p) { p = b.u32(); });
    array_resize(level.meshes, m);
    if (m == 0) return;

    // Pointer slots ordered by offset, so each distinct offset is read once.
    std::vector<std::pair<uint32_t, uint32_t>> order(m);
    for (uint32_t i = 0; i < m; ++i) order[i] = {level.mesh_indices[i], i};
    std::sort(order.begin(), order.end());

    // Codes 6 and 7 are TR4 and 8 is TR5; both use the mesh form without coloured faces.
    const bool tr4_layout = level.game_version >= 6;
    const uint64_t budget = mesh_read_budget(block_bytes);
    uint64_t read_total = 0;
    uint64_t last_mesh_bytes = 0;
    uint32_t k = 0;
    for (uint32_t i = 0; i < m; ++k) {
        uint32_t offset = order[i].first;
        seek_within(mem, offset);
        read_tr_mesh(mem, level.meshes[k], tr4_layout);
        int end = SDL_RWseek(mem, 0, RW_SEEK_CUR);
        // An offset past the end of the block counts from the end, where the stream stops, so the
        // unsigned difference can't wrap to a huge number.
        last_mesh_bytes = static_cast<uint64_t>(end) - std::min<uint64_t>(offset, block_bytes);
        read_total += last_mesh_bytes;
        if (read_total > budget) fatal_error("read_tr_mesh_data: mesh data read too often");
        // Slots sharing an offset are neighbours after sorting, so this run gives them all the
        // same mesh and moves i to the next distinct offset. Overwriting mesh_indices is harmless
        // here because order holds its own copy of the offsets.
        for (; i < m && order[i].first == offset; ++i) level.mesh_indices[order[i].second] = k;
    }
    // The remaining slots repeat the last mesh read; a copy is what reading
    // it again would give.
    for (uint32_t slot = k; slot < m; ++slot) {
        // Charged before the copy is made, so the copy that would exceed the budget never takes
        // place. k is at least 1 here, because m is not 0 and the loop above has read a mesh.
        read_total += last_mesh_bytes;
        if (read_total > budget) fatal_error("read_tr_mesh_data: mesh data read too often");
        level.meshes[slot] = level.meshes[k - 1];
    }
}

// The lateral flag picks the layout and is handed to the decoder as well, so record size and
// fields read stay in step.
void read_tr_animations(tr_level& level, SDL_RWops* src, tr_gen gen) {
    bool lateral = gen == tr_gen::tr4 || gen == tr_gen::tr5;
    read_record_list(src, level.animations, read_bitu32(src), lateral ? "IBBHHhHhHhHh" "HHHHHHHH" : "IBBHHhHh" "HHHHHHHH",
                     [lateral](record_block& b, tr_animation& a) { decode_animation(b, a, lateral); });
}

void read_tr_state_changes(tr_level& level, SDL_RWops* src) {
    read_record_list(src, level.state_changes, read_bitu32(src), "HHH", [](record_block& b, tr_state_change& s) {
        s.state_id = b.u16();
        s.num_anim_dispatches = b.u16();
        s.anim_dispatch = b.u16();
    });
}

void read_tr_anim_dispatches(tr_level& level, SDL_RWops* src) {
    read_record_list(src, level.anim_dispatches, read_bitu32(src), "hhhh", [](record_block& b, tr_anim_dispatch& d) {
        d.low = b.i16();
        d.high = b.i16();
        d.next_animation = b.i16();
        d.next_frame = b.i16();
    });
}

// Stores the command words, then decodes the list of every animation only to prove that it lies
// within the block; the decoded commands themselves are dropped. The animations must have been
// read before, or there would be nothing to check against.
void read_tr_anim_commands(tr_level& level, SDL_RWops* src) {
    read_record_list(src, level.anim_commands, read_bitu32(src), "h",
                     [](record_block& b, int16_t& w) { w = b.i16(); });
    const uint32_t size = level.anim_commands.count();
    // Real lists lie side by side; many animations naming one long list
    // could otherwise make a small file decode for ever.
    const uint64_t budget = 16ull * size + (1u << 16);
    uint64_t decoded = 0;
    const bool marked_ids = level.game_version >= 3;
    std::vector<anim_command> commands;
    for (const tr_animation& a : level.animations) {
        // Counted before decoding, so a list that goes over the budget is refused without being
        // walked.
        decoded += a.num_anim_commands;
        if (decoded > budget) fatal_error("read_tr_anim_commands: the animations' command lists overlap");
        if (!anim_commands_decode(level.anim_commands.data(), size, a.anim_command_offset, a.num_anim_commands,
                                  marked_ids, commands))
            fatal_error("read_tr_anim_commands: an animation's commands run past the end of the block");
    }
}

// The stored count is in 32-bit words and a node takes four, so 8 words are two nodes and 10 words
// are fatal with the caller's message.
void read_tr_mesh_trees(tr_level& level, SDL_RWops* src, const char* count_message) {
    uint32_t words = read_bitu32(src);
    if (words % 4 != 0) fatal_error("%s", count_message);
    read_record_list(src, level.mesh_trees, words / 4, "Iiii", [](record_block& b, tr_mesh_tree& t) {
        t.flags = b.u32();
        t.offset = b.vertex32();
    });
}

// Reads two neighbouring blocks: the frame words, kept raw, and the moveables whose frame_offset
// is stored as read.
void read_tr_frame_data(tr_level& level, SDL_RWops* src) {
    uint32_t n = read_bitu32(src);
    read_words(src, level.frame_data, n, "read_tr_level: frame_data: SDL_RWread(buffer)");
    level.frame_data_size = n;

    bool tr5 = level.game_version > 7;
    auto decode = [tr5](record_block& b, tr_moveable& m) {
        m.object_id = b.u32();
        m.num_meshes = b.u16();
        m.starting_mesh = b.u16();
        uint32_t tree = b.u32();
        if (tree % 4 != 0) fatal_error("read_tr_moveable: mesh_tree_index");
        // The file counts tree positions in words, while mesh_trees holds whole four-word nodes:
        // 12 becomes node 3. A position inside a node has no such index and is fatal.
        m.mesh_tree_index = tree / 4;
        m.frame_offset = b.u32();
        m.animation_index = b.u16();
        // The test order matters: only a TR5 record has this extra word, and the short circuit
        // keeps the others from reading past their layout.
        if (tr5 && b.u16() != 0xFFEF) fatal_error("read_tr5_moveable: filler has wrong value");
    };
    read_record_list(src, level.moveables, read_bitu32(src), tr5 ? "IHHIIHH" : "IHHIIH", decode);
}

void read_tr_static_meshes(tr_level& level, SDL_RWops* src) {
    auto read_box = [](record_block& b, vector3 box[2]) {
        // Variables in one declaration are initialised left to right, so two reads on a line keep
        // the file order.
        int16_t x1 = b.i16(), x2 = b.i16();
        int16_t y1 = b.i16(), y2 = b.i16();
        int16_t z1 = b.i16(), z2 = b.i16();
        // Negating y and z turns a file range of -512 to 0 into 512 to 0, so box[0] is the first
        // stored corner and not always the smaller one. The 16-bit values widen to int before the
        // minus, which lets -32768 become 32768.
        box[0] = {static_cast<float>(x1), static_cast<float>(-y1), static_cast<float>(-z1)};
        box[1] = {static_cast<float>(x2), static_cast<float>(-y2), static_cast<float>(-z2)};
    };
    auto decode = [&read_box](record_block& b, tr_static_mesh& s) {
        s.object_id = b.u32();
        s.mesh = b.u16();
        read_box(b, s.visibility_box);
        read_box(b, s.collision_box);
        s.flags = b.u16();
    };
    read_record_list(src, level.static_meshes, read_bitu32(src), "IH" "hhhhhh" "hhhhhh" "H", decode);
}

void read_tr_object_textures(tr_level& level, SDL_RWops* src, tr_gen gen) {
    bool tr4 = gen == tr_gen::tr4 || gen == tr_gen::tr5;
    read_record_list(src, level.object_textures, read_bitu32(src),
                     tr4 ? tr4_object_texture_layout : tr1_object_texture_layout,
                     [tr4](record_block& b, tr_object_texture& t) { decode_object_texture(b, t, tr4); });
}

// Reads a single TR4 record with no count in front, sharing the decoder with
// read_tr_object_textures.
void read_tr4_object_texture(SDL_RWops* src, tr_object_texture& texture) {
    // A record cut short still has its tile checks made before the read
    // runs out, as a field-by-field read would.
    record_block block(src, 1, tr4_object_texture_layout, record_block::up_to_end);
    decode_object_texture(block, texture, true);
}

void read_tr_sprite_textures(tr_level& level, SDL_RWops* src) {
    auto decode = [](record_block& b, tr_sprite_texture& t) {
        t.tile = b.u16();
        // The same limit as for object textures: 64 passes and 65 is fatal.
        if (t.tile > 64) fatal_error("sprite_texture.tile > 64");
        t.x = b.u8();
        t.y = b.u8();
        t.width = b.u16();
        t.height = b.u16();
        t.left = b.i16();
        t.top = b.i16();
        t.right = b.i16();
        t.bottom = b.i16();
    };
    read_record_list(src, level.sprite_textures, read_bitu32(src), "HBBHHhhhh", decode);
}

void read_tr_sprite_sequences(tr_level& level, SDL_RWops* src) {
    read_record_list(src, level.sprite_sequences, read_bitu32(src), "ihh", [](record_block& b, tr_sprite_sequence& s) {
        s.object_id = b.i32();
        // The file holds the length negated: -4 becomes 4.
        s.length = static_cast<int16_t>(-b.i16());
        s.offset = b.i16();
    });
}

// TR1 stores box edges as 32-bit coordinates, later generations as bytes counting units of 1024.
// Negating z reverses its order, so the first stored edge becomes z_max and the second z_min:
// bytes 2 and 5 give z_max -2048 and z_min -5120.
void read_tr_boxes(tr_level& level, SDL_RWops* src, tr_gen gen) {
    bool tr1 = gen == tr_gen::tr1;
    // Negation in 64 bits, kept to 32 like the stored field.
    auto neg = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(-v)); };
    auto decode = [tr1, &neg](record_block& b, tr_box& box) {
        if (tr1) {
            int32_t z1 = b.i32(), z2 = b.i32();
            box.z_max = neg(z1);
            box.z_min = neg(z2);
            box.x_min = b.i32();
            box.x_max = b.i32();
        } else {
            int32_t z1 = b.u8() * 1024, z2 = b.u8() * 1024;
            // A byte times 1024 is at most 261120, so a plain minus can't overflow and the 64-bit
            // neg isn't needed.
            box.z_max = -z1;
            box.z_min = -z2;
            box.x_min = b.u8() * 1024;
            box.x_max = b.u8() * 1024;
        }
        // Height changes sign as z does, so a stored -1024 becomes 1024.
        box.true_floor = static_cast<int16_t>(-b.i16());
        box.overlap_index = b.i16();
    };
    read_record_list(src, level.boxes, read_bitu32(src), tr1 ? "iiiihh" : "BBBBhh", decode);
}

// A TR1 record is 22 bytes with one intensity, later ones are 24 bytes with two.
void read_tr_entities(tr_level& level, SDL_RWops* src, tr_gen gen) {
    bool tr1 = gen == tr_gen::tr1;
    auto decode = [tr1, gen](record_block& b, tr_entity& e) {
        e.object_id = b.i16();
        e.room = b.i16();
        e.position = b.vertex32();
        e.angle = angle_from_tr(b.u16());
        uint16_t i1 = b.u16();
        // Copied before the conversion below, so that in TR1 both intensities are converted
        // exactly once.
        uint16_t i2 = tr1 ? i1 : b.u16();
        if (tr1 || gen == tr_gen::tr2) {
            i1 = intensity_from_tr1_unless_kept(i1);
            i2 = intensity_from_tr1_unless_kept(i2);
        }
        e.intensity1 = static_cast<int16_t>(i1);
        e.intensity2 = static_cast<int16_t>(i2);
        e.flags = b.u16();
    };
    read_record_list(src, level.entities, read_bitu32(src), tr1 ? "hhiiiHHH" : "hhiiiHHHH", decode);
}

// Sixteen bytes a record: a position of three 32-bit values, then the room and the flags as
// stored.
void read_tr_cameras(tr_level& level, SDL_RWops* src) {
    auto decode = [](record_block& b, tr_camera& c) {
        c.position = b.vertex32();
        c.room = b.i16();
        c.flags = b.u16();
    };
    read_record_list(src, level.cameras, read_bitu32(src), "iiihH", decode);
}
