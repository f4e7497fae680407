// Level records outside the rooms, each block with its count, in the form
// of the description's generation.
#include <stdexcept>

#include "level_writer/write_parts.h"

namespace lw {
namespace {

// Rests on the numeric order of the codes: those of the fourth and fifth generations must not lie
// below tr4, and all earlier ones must.
bool is_late(int32_t version) { return version >= tr4; }  // TR4, TR5

uint32_t count_of(size_t n) { return static_cast<uint32_t>(n); }

void write_mesh(byte_sink& out, const mesh& m, bool late) {
    out.v16(m.centre);
    out.i32(m.collision_size);
    out.i16(static_cast<int16_t>(m.vertices.size()));
    for (const vertex16& v : m.vertices) out.v16(v);
    // One count field serves both kinds, told apart by its sign: 8 lights are written as -8, 8
    // normals as 8. If the description has both, the lights win and the normals are dropped; with
    // neither, the count is 0.
    if (!m.lights.empty()) {
        // Made signed before it is negated, since size() is unsigned and its negation would wrap.
        out.i16(static_cast<int16_t>(-static_cast<int32_t>(m.lights.size())));
        for (int16_t l : m.lights) out.i16(l);
    } else {
        out.i16(static_cast<int16_t>(m.normals.size()));
        for (const vertex16& n : m.normals) out.v16(n);
    }
    // The effects word exists only in the late form; for the earlier generations a value in the
    // description is ignored.
    auto rectangles = [&](const std::vector<face4>& faces, bool effects) {
        out.i16(static_cast<int16_t>(faces.size()));
        for (const face4& f : faces) {
            for (uint16_t v : f.vertices) out.u16(v);
            out.u16(f.texture);
            if (effects) out.u16(f.effects);
        }
    };
    auto triangles = [&](const std::vector<face3>& faces, bool effects) {
        out.i16(static_cast<int16_t>(faces.size()));
        for (const face3& f : faces) {
            for (uint16_t v : f.vertices) out.u16(v);
            out.u16(f.texture);
            if (effects) out.u16(f.effects);
        }
    };
    rectangles(m.textured_rectangles, late);
    triangles(m.textured_triangles, late);
    // The earlier generations need both coloured lists even when empty, each then a count of 0.
    // The late form has no field for them, so such faces throw instead of vanishing silently.
    if (!late) {
        rectangles(m.coloured_rectangles, false);
        triangles(m.coloured_triangles, false);
    } else if (!m.coloured_rectangles.empty() || !m.coloured_triangles.empty()) {
        throw std::invalid_argument("fourth- and fifth-generation meshes have no coloured faces");
    }
}

}  // namespace

void write_count_block(byte_sink& out, const char* name, uint32_t count, uint32_t size) {
    out.mark(name);
    out.u32(count);
    // Widened before multiplying, so that a large count does not wrap at 32 bits.
    out.zeros(size_t(count) * size);
}

void write_count_block16(byte_sink& out, const char* name, uint16_t count, uint32_t size) {
    out.mark(name);
    out.u16(count);
    out.zeros(size_t(count) * size);
}

void write_floor_data(byte_sink& out, const level& l) {
    out.mark("floor_data");
    // Counts 16-bit words, not bytes.
    out.u32(count_of(l.floor_data.size()));
    for (uint16_t w : l.floor_data) out.u16(w);
}

// Meshes are laid out in description order, each padded to four bytes;
// the pointers are the byte offsets of the meshes they name.
void write_mesh_block(byte_sink& out, const level& l) {
    out.mark("mesh_data");
    // The length is known only once the meshes are written, so its place is held here and filled
    // in below. `start` is taken after it, which makes the first mesh's offset 0.
    size_t words_at = out.placeholder32();
    size_t start = out.size();
    std::vector<uint32_t> offsets;
    for (size_t i = 0; i < l.meshes.size(); ++i) {
        offsets.push_back(static_cast<uint32_t>(out.size() - start));
        out.mark("mesh" + std::to_string(i));
        write_mesh(out, l.meshes[i], is_late(l.game_version));
        while ((out.size() - start) % 4) out.u8(0);
    }
    // Counts 16-bit words, padding included. Two meshes of 50 and 30 bytes are padded to 52 and
    // 32, so their offsets are 0 and 52 and the count is 84 / 2 = 42.
    out.set_u32(words_at, static_cast<uint32_t>((out.size() - start) / 2));
    out.mark("mesh_pointers");
    out.u32(count_of(l.mesh_pointers.size()));
    // The description names meshes by index. With the offsets 0 and 52, pointers 1, 0, 1 are
    // written as 52, 0, 52; several pointers may share a mesh.
    for (uint32_t p : l.mesh_pointers) {
        if (p >= offsets.size()) throw std::invalid_argument("mesh pointer names no mesh");
        out.u32(offsets[p]);
    }
}

// Offsets and counts that link animations, state changes, dispatches and commands are written as
// described, neither derived nor checked. Inserting a record in one list means adjusting the
// fields that point past it.
void write_animations(byte_sink& out, const level& l) {
    out.mark("animations");
    out.u32(count_of(l.animations.size()));
    for (const animation& a : l.animations) {
        out.u32(a.frame_offset);
        out.u8(a.frame_rate);
        out.u8(a.frame_size);
        out.u16(a.state_id);
        out.i32(a.speed);
        out.i32(a.accel);
        // The two lateral fields sit in the middle of the record and lengthen it from 32 to 40
        // bytes.
        if (is_late(l.game_version)) {
            out.i32(a.speed_lateral);
            out.i32(a.accel_lateral);
        }
        out.u16(a.frame_start);
        out.u16(a.frame_end);
        out.u16(a.next_animation);
        out.u16(a.next_frame);
        out.u16(a.num_state_changes);
        out.u16(a.state_change_offset);
        out.u16(a.num_anim_commands);
        out.u16(a.anim_command_offset);
    }
    out.mark("state_changes");
    out.u32(count_of(l.state_changes.size()));
    for (const state_change& s : l.state_changes) {
        out.u16(s.state_id);
        out.u16(s.num_anim_dispatches);
        out.u16(s.anim_dispatch);
    }
    out.mark("anim_dispatches");
    out.u32(count_of(l.anim_dispatches.size()));
    for (const anim_dispatch& d : l.anim_dispatches) {
        out.i16(d.low);
        out.i16(d.high);
        out.i16(d.next_animation);
        out.i16(d.next_frame);
    }
    out.mark("anim_commands");
    // Without commands of its own, the description can still ask for a number of zeroed ones.
    if (l.anim_commands.empty()) {
        out.u32(l.count_only.anim_commands);
        out.zeros(2 * size_t(l.count_only.anim_commands));
    } else {
        out.u32(count_of(l.anim_commands.size()));
        for (int16_t c : l.anim_commands) out.i16(c);
    }
}

void write_mesh_trees(byte_sink& out, const level& l) {
    out.mark("mesh_trees");
    // The count is in 32-bit words, four to a node (the flags and three offsets), so 14 nodes give
    // 56.
    out.u32(count_of(4 * l.mesh_trees.size()));
    for (const mesh_tree& t : l.mesh_trees) {
        out.u32(t.flags);
        out.v32(t.offset);
    }
}

void write_frames_and_moveables(byte_sink& out, const level& l) {
    out.mark("frame_data");
    out.u32(count_of(l.frame_data.size()));
    for (uint16_t w : l.frame_data) out.u16(w);
    out.mark("moveables");
    out.u32(count_of(l.moveables.size()));
    for (const moveable& m : l.moveables) {
        out.u32(m.object_id);
        out.u16(m.num_meshes);
        out.u16(m.starting_mesh);
        out.u32(m.mesh_tree_offset);
        out.u32(m.frame_offset);
        out.u16(m.animation_index);
        // Brings the fifth generation's record from 18 to 20 bytes.
        if (l.game_version == tr5) out.u16(0xFFEF);
    }
}

void write_static_meshes(byte_sink& out, const level& l) {
    out.mark("static_meshes");
    out.u32(count_of(l.static_meshes.size()));
    for (const static_mesh& s : l.static_meshes) {
        out.u32(s.object_id);
        out.u16(s.mesh);
        for (int16_t v : s.visibility_box) out.i16(v);
        for (int16_t v : s.collision_box) out.i16(v);
        out.u16(s.flags);
    }
}

void write_object_textures(byte_sink& out, const level& l) {
    out.mark("object_textures");
    out.u32(count_of(l.object_textures.size()));
    for (const object_texture& t : l.object_textures) {
        out.u16(t.attribute);
        out.u8(t.tile);
        out.u8(t.tile_flags);
        // The record grows with the generation: the flags before the vertices and the extra words
        // after them from the fourth on, and a closing zero word in the fifth alone.
        if (is_late(l.game_version)) out.u16(t.flags);
        for (const object_texture_vertex& v : t.vertices) {
            out.i8(v.x_coordinate);
            out.u8(v.x_pixel);
            out.i8(v.y_coordinate);
            out.u8(v.y_pixel);
        }
        if (is_late(l.game_version))
            for (uint32_t e : t.extra) out.u32(e);
        if (l.game_version == tr5) out.u16(0);
    }
}

void write_sprites(byte_sink& out, const level& l) {
    out.mark("sprite_textures");
    out.u32(count_of(l.sprite_textures.size()));
    for (const sprite_texture& t : l.sprite_textures) {
        out.u16(t.tile);
        out.u8(t.x);
        out.u8(t.y);
        out.u16(t.width);
        out.u16(t.height);
        out.i16(t.left);
        out.i16(t.top);
        out.i16(t.right);
        out.i16(t.bottom);
    }
    out.mark("sprite_sequences");
    out.u32(count_of(l.sprite_sequences.size()));
    for (const sprite_sequence& s : l.sprite_sequences) {
        out.i32(s.object_id);
        // Written as it stands, with no change of sign here, so the description must already hold
        // the negative value.
        out.i16(s.negative_length);
        out.i16(s.offset);
    }
}

void write_boxes_and_zones(byte_sink& out, const level& l) {
    bool first = is_tr1(l.game_version);
    out.mark("boxes");
    out.u32(count_of(l.boxes.size()));
    for (const box& b : l.boxes) {
        // The first generation's box takes 20 bytes, the later ones' 8. The casts keep only the
        // low byte, so for later generations the edges must be given in units that fit 0..255;
        // 10240 would come out as 0.
        if (first) {
            out.i32(b.z_first);
            out.i32(b.z_second);
            out.i32(b.x_min);
            out.i32(b.x_max);
        } else {
            out.u8(static_cast<uint8_t>(b.z_first));
            out.u8(static_cast<uint8_t>(b.z_second));
            out.u8(static_cast<uint8_t>(b.x_min));
            out.u8(static_cast<uint8_t>(b.x_max));
        }
        out.i16(b.floor);
        out.i16(b.overlap_index);
    }
    out.mark("overlaps");
    out.u32(count_of(l.overlaps.size()));
    for (uint16_t entry : l.overlaps) out.u16(entry);
    out.mark("zones");
    // The description keeps five zone kinds for each box; the first generation's files hold three
    // of them, slots 0, 1 and 4.
    static const int tr1_kinds[] = {0, 1, 4};
    static const int kinds[] = {0, 1, 2, 3, 4};
    // All normal zones come before all flipped ones, and within each half one kind runs through
    // every box before the next begins. No count is written, since the size follows from the
    // boxes: 4 boxes give 2 * 3 * 4 = 24 words in the first generation and 40 later.
    for (bool flipped : {false, true})
        for (int i = 0; i < (first ? 3 : 5); ++i)
            for (const box& b : l.boxes) {
                int k = first ? tr1_kinds[i] : kinds[i];
                out.u16(flipped ? b.flipped_zones[k] : b.zones[k]);
            }
}

void write_entities(byte_sink& out, const level& l) {
    out.mark("entities");
    out.u32(count_of(l.entities.size()));
    for (const entity& e : l.entities) {
        out.i16(e.object_id);
        out.i16(e.room);
        out.v32(e.position);
        out.u16(e.angle);
        out.u16(e.intensity1);
        // The second intensity makes the record 24 bytes long instead of the first generation's
        // 22.
        if (!is_tr1(l.game_version)) out.u16(e.intensity2);
        out.u16(e.flags);
    }
}

void write_cameras(byte_sink& out, const level& l) {
    if (l.cameras.empty()) {
        // 16 is the size of one camera record: 12 bytes of position, 2 of room and 2 of flags.
        write_count_block(out, "cameras", l.count_only.cameras, 16);
        return;
    }
    out.mark("cameras");
    out.u32(count_of(l.cameras.size()));
    for (const camera& c : l.cameras) {
        out.v32(c.position);
        out.i16(c.room);
        out.u16(c.flags);
    }
}

}  // namespace lw
