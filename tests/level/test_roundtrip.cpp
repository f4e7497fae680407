// Files written by the level writer read back into exactly the records the
// writer described, for every generation code: counts, raw fields and the
// reader's conversions (positions (x, y, z) -> (x, -y, -z), angles,
// intensities, colours, box corners, mesh pointer sharing, the fourth-
// generation texture corner fix-up and fifth-generation layer bases).
// Expected values are computed here from the file values, independently of
// the reader's own helpers.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "level/level_file.h"
#include "level/textiles.h"
#include "level_writer/level_builders.h"
#include "level_writer/sample_levels.h"
#include "level_writer/write_level.h"
#include "support/fatal_catcher.h"

namespace {

// Each TEST_P below runs once per code in this list. The helpers after it sort a code into its
// generation, and the expected values branch on them.
const int32_t all_codes[] = {lw::tr1, lw::tr1_palette_early, lw::tr1_tub, lw::tr2,
                             lw::tr2_lightmap_early, lw::tr3, lw::tr4, lw::tr4_alt, lw::tr5};

// Relies on the first-generation codes being the lowest ones, with lw::tr1_tub the last of them.
bool first_gen(int32_t v) { return v <= lw::tr1_tub; }
bool second_gen(int32_t v) { return v == lw::tr2 || v == lw::tr2_lightmap_early; }
bool fourth_gen(int32_t v) { return v == lw::tr4 || v == lw::tr4_alt; }
// Takes in the fifth generation as well as both fourth-generation codes, so it is wider than
// fourth_gen.
bool late_gen(int32_t v) { return v >= lw::tr4; }

// (8191 - v) * 4, kept to 16 bits.
int16_t tr1_light(uint16_t v) {
    // The subtraction is done in 32 bits because it can go below zero; the cast to unsigned then
    // keeps the low 16 bits. 300 gives 7891 * 4 = 31564, and 0xFFFF gives -229376, whose low bits
    // are 0x8000, read as -32768.
    return static_cast<int16_t>(static_cast<uint16_t>((8191 - int32_t(v)) * 4));
}
// Converted unless bit 15 is set.
int16_t tr1_light_unless_bit15(uint16_t v) {
    // 100 becomes 32364, while 0x9000 has bit 15 set and keeps its bits, which read as -28672.
    return (v & 0x8000) ? static_cast<int16_t>(v) : tr1_light(v);
}
// 16384 file units make a quarter turn, so 0x4000 gives -90 degrees.
float angle_deg(uint16_t a) { return float(a) * (1.0f / 16384.0f) * -90.0f; }

// Takes the coordinates as the file has them and applies the sign change to y and z itself. It is
// a macro so that a failure is reported at the caller's line, and the do/while makes it one
// statement, usable as the body of an unbraced loop. The first argument is evaluated three times,
// so it must have no side effects.
#define EXPECT_POS(got, fx, fy, fz)             \
    do {                                        \
        EXPECT_FLOAT_EQ((got).x, float(fx));    \
        EXPECT_FLOAT_EQ((got).y, -float(fy));   \
        EXPECT_FLOAT_EQ((got).z, -float(fz));   \
    } while (0)

// What a read left behind. The level may be partly filled when fatal is not empty, so tests look
// at fatal before they touch the level.
struct read_result {
    // Kept on the heap, so returning the result moves a pointer rather than the whole record.
    std::unique_ptr<tr_level> level = std::make_unique<tr_level>();
    std::string fatal;
};

// Takes its own copy of the bytes: SDL_RWFromMem reads from the given memory without copying it,
// so the vector has to live until read_level is done.
read_result read_bytes(std::vector<uint8_t> bytes, int32_t code) {
    read_result r;
    r.fatal = fatal_message_of([&] {
        SDL_RWops* src = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
        // The generation is passed in by the caller; nothing is detected from the bytes here.
        read_level(*r.level, src, code);
    });
    return r;
}

// Writes the description and reads it with the code it was written for, so any difference comes
// from the writer, the reader or the expectation.
read_result read_back(const lw::level& d) { return read_bytes(lw::write_level(d), d.game_version); }

// GoogleTest accepts letters, digits and underscores in parameter names and needs them to be
// unique; the code number meets both.
std::string code_name(const testing::TestParamInfo<int32_t>& info) {
    return "code" + std::to_string(info.param);
}

class roundtrip : public testing::TestWithParam<int32_t> {};
INSTANTIATE_TEST_SUITE_P(all_generations, roundtrip, testing::ValuesIn(all_codes), code_name);

// Values the sample does not exercise: signs, bit 15 and edge intensities.
lw::level varied_sample(int32_t v) {
    // Starts from the sample and overwrites single fields, so the lists keep their lengths and
    // cross references. It sets fields for all generations at once; the expect functions know
    // which of them a given generation carries.
    lw::level d = lw::sample_level(v);
    // Converted as the unsigned 0xFFFF, this gives -32768 in the first two generations and stays
    // -1 in the others that keep vertex lighting.
    d.rooms[0].vertices[0].lighting = -1;
    d.rooms[0].vertices[1].lighting = 0;
    // 8191 is the file value that converts to exactly 0, the other end of the range from the 0 in
    // lighting.
    d.rooms[0].vertices[1].lighting2 = 8191;
    d.rooms[0].vertices[2].attributes = 0x1234;
    d.rooms[0].vertices[2].normal = {0.5f, -0.25f, 1.0f};
    // Blue 51 and red 255 become 0.2 and 1.0, so mixed-up channels show.
    d.rooms[0].vertices[2].colour_bgra[0] = 51;
    d.rooms[0].vertices[2].colour_bgra[2] = 255;
    d.rooms[0].ambient_intensity1 = 100;
    d.rooms[0].ambient_intensity2 = 200;
    d.rooms[0].light_mode = 3;
    d.rooms[0].alternate_room = 2;
    d.rooms[0].flags = 0x0041;
    // Times four in eight bits these are 0xFC, 0x00 (wrapped) and 0xFC.
    d.rooms[0].extra_bytes[0] = 0x3F;
    d.rooms[0].extra_bytes[1] = 0x40;
    d.rooms[0].extra_bytes[2] = 0xFF;
    d.rooms[0].colour_bgra[0] = 255;
    d.rooms[0].colour_bgra[1] = 0;
    d.rooms[0].colour_bgra[2] = 51;
    d.rooms[0].colour_bgra[3] = 102;
    // Not zero, so that a generation that keeps y differs from those that leave it at 0.
    d.rooms[0].y = 512;
    d.rooms[1].extra_data_words = 3;  // the reader goes on at the declared end
    d.byte_before_tex = 4;
    lw::room_light& light = d.rooms[0].lights[0];
    // 300 is 0x12C, more than a byte holds, which shows where a reader keeps only the low byte.
    light.intensity1 = 300;
    light.intensity2 = 0x9000;
    // Does not fit 16 bits, so a fade read too narrow would show.
    light.fade1 = 70000;
    light.fade2 = 5;
    light.colour[0] = 0x3F;
    light.colour[1] = 0x41;
    light.colour[2] = 2;
    light.light_extra = 7;
    // Fourth-generation lights keep this third parameter, while a fifth-generation light is
    // expected to read back 0 here.
    light.params[2] = -1.5f;
    light.params[3] = 2.25f;
    light.direction = {0.0f, 0.5f, -0.5f};
    light.direction2 = {1, 2, -3};
    lw::room_static_mesh& placed = d.rooms[1].static_meshes[0];
    // Has bit 15 set and must pass unconverted; the 100 beside it must become 32364 in the second
    // generation.
    placed.intensity1 = 0xFFFF;
    placed.intensity2 = 100;
    // The smallest value with bit 15 set, so it stays as it is and reads back as -32768.
    d.entities[0].intensity1 = 0x8000;
    d.entities[0].intensity2 = 100;
    d.entities[1].flags = 0x3E00;
    return d;
}

// Compares one read room with its description. Where generations differ, the expected value is
// worked out first, from the raw field through the rule of that generation, and then compared.
void expect_room(const lw::room& d, const tr_room& r, int32_t v) {
    bool tr5 = v == lw::tr5;
    EXPECT_FLOAT_EQ(r.x, float(d.x));
    // The fifth generation keeps the file's y, taken as unsigned and without a change of sign; the
    // others leave it at 0.
    EXPECT_FLOAT_EQ(r.y, tr5 ? float(uint32_t(d.y)) : 0.0f);
    EXPECT_FLOAT_EQ(r.z, -float(d.z));
    EXPECT_FLOAT_EQ(r.y_bottom, -float(d.y_bottom));
    EXPECT_FLOAT_EQ(r.y_top, -float(d.y_top));

    // An ASSERT returns from this function at once, which keeps the loops below from indexing
    // lists of the wrong length. The count field and the list's own length are separate and must
    // agree.
    ASSERT_EQ(r.num_vertices, d.vertices.size());
    ASSERT_EQ(r.vertices.count(), d.vertices.size());
    for (uint32_t i = 0; i < r.num_vertices; ++i) {
        const lw::room_vertex& dv = d.vertices[i];
        const tr_room_vertex& rv = r.vertices[i];
        EXPECT_POS(rv.position, dv.position.x, dv.position.y, dv.position.z);
        if (tr5) {
            EXPECT_POS(rv.normal, dv.normal.x, dv.normal.y, dv.normal.z);
            // The file stores blue first, so red is byte 2. The division maps 0 to 255 onto 0 to
            // 1.
            EXPECT_FLOAT_EQ(rv.colour[0], dv.colour_bgra[2] / 255.0f);
            EXPECT_FLOAT_EQ(rv.colour[1], dv.colour_bgra[1] / 255.0f);
            EXPECT_FLOAT_EQ(rv.colour[2], dv.colour_bgra[0] / 255.0f);
            EXPECT_FLOAT_EQ(rv.colour[3], dv.colour_bgra[3] / 255.0f);
            // Fifth-generation vertices carry a normal and a colour, so the integer lighting
            // checks below do not apply.
            continue;
        }
        int16_t lighting = dv.lighting, lighting2 = dv.lighting2;
        uint16_t attributes = dv.attributes;
        // The starting values suit the third and fourth generations, where lighting stays as the
        // file has it. The fourth divides by 16383 to get a colour, the others by 32767.
        float divisor = fourth_gen(v) ? 16383.0f : 32767.0f, alpha = 255.0f;
        if (first_gen(v)) {
            // The first generation has a single light value per vertex: it is converted and used
            // for both fields, and no attributes are read.
            lighting = lighting2 = tr1_light(uint16_t(dv.lighting));
            attributes = 0;
            alpha = 1.0f;
        } else if (second_gen(v)) {
            // The second generation has two light values, each converted on its own.
            lighting = tr1_light(uint16_t(dv.lighting));
            lighting2 = tr1_light(uint16_t(dv.lighting2));
        }
        EXPECT_EQ(rv.lighting, lighting) << "vertex " << i;
        EXPECT_EQ(rv.attributes, attributes);
        EXPECT_EQ(rv.lighting2, lighting2);
        // The three colour channels are the same grey. In the first generation a file value of 0
        // gives 32764 / 32767, just under 1.
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(rv.colour[k], lighting / divisor);
        // Alpha is expected unscaled: 1 in the first generation and 255 in the others that reach
        // this line.
        EXPECT_FLOAT_EQ(rv.colour[3], alpha);
    }

    ASSERT_EQ(r.num_rectangles, d.rectangles.size());
    for (uint32_t i = 0; i < r.num_rectangles; ++i) {
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(r.rectangles[i].vertices[k], d.rectangles[i].vertices[k]);
        EXPECT_EQ(r.rectangles[i].texture, d.rectangles[i].texture);
        // Room rectangles carry an effects word in the fifth generation alone; the others read
        // back 0.
        EXPECT_EQ(r.rectangles[i].effects, tr5 ? d.rectangles[i].effects : 0);
    }
    ASSERT_EQ(r.num_triangles, d.triangles.size());
    for (uint32_t i = 0; i < r.num_triangles; ++i) {
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(r.triangles[i].vertices[k], d.triangles[i].vertices[k]);
        EXPECT_EQ(r.triangles[i].texture, d.triangles[i].texture);
    }
    // The fifth generation is expected to have no sprites, even when the description lists some,
    // and the loop then does nothing.
    ASSERT_EQ(r.num_sprites, tr5 ? 0u : d.sprites.size());
    for (uint32_t i = 0; i < r.num_sprites; ++i) {
        EXPECT_EQ(r.sprites[i].vertex, d.sprites[i].vertex);
        EXPECT_EQ(r.sprites[i].texture, d.sprites[i].texture);
    }

    ASSERT_EQ(r.num_portals, d.portals.size());
    for (uint32_t i = 0; i < r.num_portals; ++i) {
        const lw::portal& dp = d.portals[i];
        EXPECT_EQ(r.portals[i].adjoining_room, dp.adjoining_room);
        // Portal normals take the same sign change as positions, so a portal keeps facing the same
        // way relative to its corners.
        EXPECT_POS(r.portals[i].normal, dp.normal.x, dp.normal.y, dp.normal.z);
        for (int k = 0; k < 4; ++k)
            EXPECT_POS(r.portals[i].vertices[k], dp.vertices[k].x, dp.vertices[k].y,
                       dp.vertices[k].z);
    }

    EXPECT_EQ(r.num_z_sectors, d.num_z_sectors);
    EXPECT_EQ(r.num_x_sectors, d.num_x_sectors);
    // Sector fields have no conversion in any generation, so they are compared as written.
    ASSERT_EQ(r.sectors.count(), d.sectors.size());
    for (uint32_t i = 0; i < r.sectors.count(); ++i) {
        EXPECT_EQ(r.sectors[i].fd_index, d.sectors[i].fd_index);
        EXPECT_EQ(r.sectors[i].box_index, d.sectors[i].box_index);
        EXPECT_EQ(r.sectors[i].room_below, d.sectors[i].room_below);
        EXPECT_EQ(r.sectors[i].floor, d.sectors[i].floor);
        EXPECT_EQ(r.sectors[i].room_above, d.sectors[i].room_above);
        EXPECT_EQ(r.sectors[i].ceiling, d.sectors[i].ceiling);
    }

    // The description's values stand unchanged for the third and fourth generations. The first
    // uses one value for both fields, the second converts each: 100 gives 32364 and 200 gives
    // 31964.
    int16_t ambient1 = d.ambient_intensity1, ambient2 = d.ambient_intensity2, mode = 0;
    if (first_gen(v)) ambient1 = ambient2 = tr1_light(uint16_t(d.ambient_intensity1));
    if (second_gen(v)) {
        ambient1 = tr1_light(uint16_t(d.ambient_intensity1));
        ambient2 = tr1_light(uint16_t(d.ambient_intensity2));
        mode = d.light_mode;
    }
    // Fifth-generation rooms have a colour instead of an ambient intensity, and both fields are
    // set to the fixed 0x7FFF.
    if (tr5) ambient1 = ambient2 = 0x7FFF;
    EXPECT_EQ(r.ambient_intensity1, ambient1);
    EXPECT_EQ(r.ambient_intensity2, ambient2);
    EXPECT_EQ(r.light_mode, mode);
    if (tr5) {
        // Swapped from blue-first to red-first like the vertex colours; here alpha comes from the
        // file too.
        EXPECT_FLOAT_EQ(r.ambient_colour[0], d.colour_bgra[2] / 255.0f);
        EXPECT_FLOAT_EQ(r.ambient_colour[1], d.colour_bgra[1] / 255.0f);
        EXPECT_FLOAT_EQ(r.ambient_colour[2], d.colour_bgra[0] / 255.0f);
        EXPECT_FLOAT_EQ(r.ambient_colour[3], d.colour_bgra[3] / 255.0f);
    } else {
        // Derived from the converted intensity, not the raw one: 32364 / 32767 is about 0.988.
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(r.ambient_colour[k], ambient1 / 32767.0f);
        EXPECT_FLOAT_EQ(r.ambient_colour[3], 1.0f);
    }

    ASSERT_EQ(r.num_lights, d.lights.size());
    for (uint32_t i = 0; i < r.num_lights; ++i) {
        const lw::room_light& dl = d.lights[i];
        const tr_room_light& rl = r.lights[i];
        EXPECT_POS(rl.position, dl.position.x, dl.position.y, dl.position.z);
        if (first_gen(v)) {
            // First-generation lights have one intensity and one fade, and each is expected in
            // both of its fields.
            EXPECT_EQ(rl.intensity1, tr1_light(dl.intensity1));
            EXPECT_EQ(rl.intensity2, tr1_light(dl.intensity1));
            EXPECT_EQ(rl.fade1, dl.fade1);
            EXPECT_EQ(rl.fade2, dl.fade1);
        } else if (fourth_gen(v)) {
            // Light colours are stored red first, so they are scaled without a swap: 0x41 * 4 is
            // 0x104 and keeps 4.
            EXPECT_EQ(rl.colour.r, uint8_t(dl.colour[0] * 4));
            EXPECT_EQ(rl.colour.g, uint8_t(dl.colour[1] * 4));
            EXPECT_EQ(rl.colour.b, uint8_t(dl.colour[2] * 4));
            EXPECT_EQ(rl.colour.pad, 0);
            EXPECT_EQ(rl.light_type, dl.light_type);
            EXPECT_EQ(rl.light_extra, dl.light_extra);
            // Only the low byte counts in the fourth generation: 300 is 0x12C, which leaves 0x2C,
            // or 44.
            EXPECT_EQ(rl.intensity1, int16_t(dl.intensity1 & 0xFF));
            EXPECT_EQ(rl.intensity2, 0);
            for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(rl.params[k], dl.params[k]);
            EXPECT_POS(rl.direction, dl.direction.x, dl.direction.y, dl.direction.z);
        } else if (tr5) {
            EXPECT_FLOAT_EQ(rl.params[0], dl.params[0]);
            EXPECT_FLOAT_EQ(rl.params[1], dl.params[1]);
            // Expected as 0 although the varied sample describes -1.5 for its first light.
            EXPECT_FLOAT_EQ(rl.params[2], 0.0f);
            EXPECT_POS(rl.direction, dl.direction.x, dl.direction.y, dl.direction.z);
            EXPECT_POS(rl.position2, dl.position2.x, dl.position2.y, dl.position2.z);
            EXPECT_POS(rl.direction2, dl.direction2.x, dl.direction2.y, dl.direction2.z);
            EXPECT_EQ(rl.light_type, dl.light_type);
        } else {
            // The second and third generations arrive here. Unlike vertex lighting, light
            // intensities are not converted, so 0x9000 reads back as -28672.
            EXPECT_EQ(rl.intensity1, int16_t(dl.intensity1));
            EXPECT_EQ(rl.intensity2, int16_t(dl.intensity2));
            EXPECT_EQ(rl.fade1, dl.fade1);
            EXPECT_EQ(rl.fade2, dl.fade2);
        }
    }

    ASSERT_EQ(r.num_static_meshes, d.static_meshes.size());
    for (uint32_t i = 0; i < r.num_static_meshes; ++i) {
        const lw::room_static_mesh& ds = d.static_meshes[i];
        const tr_room_static_mesh& rs = r.static_meshes[i];
        EXPECT_POS(rs.position, ds.position.x, ds.position.y, ds.position.z);
        EXPECT_FLOAT_EQ(rs.rotation, angle_deg(ds.rotation));
        uint16_t i1 = ds.intensity1, i2 = ds.intensity2;
        // Bit 15 decides for each value: 0xFFFF stays, 100 would become 32364. In the first
        // generation the second field repeats the first and intensity2 of the description is not
        // used.
        if (first_gen(v)) i1 = i2 = uint16_t(tr1_light_unless_bit15(ds.intensity1));
        if (second_gen(v)) {
            i1 = uint16_t(tr1_light_unless_bit15(ds.intensity1));
            i2 = uint16_t(tr1_light_unless_bit15(ds.intensity2));
        }
        EXPECT_EQ(rs.intensity1, i1);
        EXPECT_EQ(rs.intensity2, i2);
        EXPECT_EQ(rs.object_id, ds.object_id);
    }

    EXPECT_EQ(r.alternate_room, d.alternate_room);
    EXPECT_EQ(r.flags, d.flags);
    bool extra = v == lw::tr3 || fourth_gen(v);
    // Third- and fourth-generation rooms have three extra bytes, each times four and cut to eight
    // bits. For the other generations they must be 0 although the description sets them.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(r.extra_bytes[k], extra ? uint8_t(d.extra_bytes[k] * 4) : 0);
    EXPECT_EQ(r.extra_bytes[3], 0);
}

// Serves rectangles and triangles, hence the corner count as an argument. The effects flag says
// whether the generation and kind of face carry that word; without it the read field must be 0,
// whatever the description holds.
template <typename Face, typename TrFace>
void expect_faces(const std::vector<Face>& d, const array<TrFace>& r, int corners, bool effects) {
    ASSERT_EQ(r.count(), d.size());
    for (uint32_t i = 0; i < r.count(); ++i) {
        for (int k = 0; k < corners; ++k) EXPECT_EQ(r[i].vertices[k], d[i].vertices[k]);
        EXPECT_EQ(r[i].texture, d[i].texture);
        EXPECT_EQ(r[i].effects, effects ? d[i].effects : 0);
    }
}

// Compares one read mesh with its description. A mesh has either normals or lights, and the
// description chooses lights by filling that list.
void expect_mesh(const lw::mesh& d, const tr_mesh& r, int32_t v) {
    EXPECT_POS(r.centre, d.centre.x, d.centre.y, d.centre.z);
    EXPECT_EQ(r.collision_size, d.collision_size);
    // The record keeps its counts as signed 16-bit numbers, so the description's sizes are cut to
    // that before the comparison.
    ASSERT_EQ(r.num_vertices, int16_t(d.vertices.size()));
    ASSERT_EQ(r.vertices.count(), d.vertices.size());
    for (size_t i = 0; i < d.vertices.size(); ++i)
        EXPECT_POS(r.vertices[i], d.vertices[i].x, d.vertices[i].y, d.vertices[i].z);
    // When lights are given, the count of normals must be 0 even if the description lists normals
    // too.
    EXPECT_EQ(r.num_normals, int16_t(d.lights.empty() ? d.normals.size() : 0));
    EXPECT_EQ(r.num_lights, int16_t(d.lights.size()));
    if (d.lights.empty()) {
        ASSERT_EQ(r.normals.count(), d.normals.size());
        for (size_t i = 0; i < d.normals.size(); ++i)
            EXPECT_POS(r.normals[i], d.normals[i].x, d.normals[i].y, d.normals[i].z);
    } else {
        ASSERT_EQ(r.lights.count(), d.lights.size());
        for (size_t i = 0; i < d.lights.size(); ++i) EXPECT_EQ(r.lights[i], d.lights[i]);
    }
    // Textured faces have an effects word from the fourth generation on; coloured faces are
    // expected without one throughout.
    bool late = late_gen(v);
    EXPECT_EQ(r.num_textured_rectangles, int16_t(d.textured_rectangles.size()));
    expect_faces(d.textured_rectangles, r.textured_rectangles, 4, late);
    EXPECT_EQ(r.num_textured_triangles, int16_t(d.textured_triangles.size()));
    expect_faces(d.textured_triangles, r.textured_triangles, 3, late);
    EXPECT_EQ(r.num_coloured_rectangles, int16_t(d.coloured_rectangles.size()));
    expect_faces(d.coloured_rectangles, r.coloured_rectangles, 4, false);
    EXPECT_EQ(r.num_coloured_triangles, int16_t(d.coloured_triangles.size()));
    expect_faces(d.coloured_triangles, r.coloured_triangles, 3, false);
}

}  // namespace

TEST_P(roundtrip, rooms_read_back_with_their_conversions) {
    int32_t v = GetParam();
    // The varied sample is used because the plain one has no signs, high bits or wrapping values
    // that would tell one conversion from another.
    lw::level d = varied_sample(v);
    read_result got = read_back(d);
    ASSERT_EQ(got.fatal, "");
    const tr_level& l = *got.level;
    EXPECT_EQ(l.game_version, v);
    ASSERT_EQ(l.rooms.count(), d.rooms.size());
    for (uint32_t i = 0; i < l.rooms.count(); ++i) {
        // Names the room in every failure reported from inside expect_room.
        SCOPED_TRACE("room " + std::to_string(i));
        // A failed ASSERT in there ends the comparison of this room alone; the loop goes on with
        // the next one.
        expect_room(d.rooms[i], l.rooms[i], v);
    }
    // The size field and the vector are separate and are compared separately.
    EXPECT_EQ(l.floor_data_size, d.floor_data.size());
    EXPECT_EQ(l.floor_data, d.floor_data);
}

TEST_P(roundtrip, meshes_models_and_animations_read_back) {
    int32_t v = GetParam();
    lw::level d = varied_sample(v);
    // Must read back as 3 from the fourth generation on and as 0 before it.
    d.meshes[1].textured_rectangles[0].effects = 3;
    // Speeds and accelerations are 32-bit values with something in both halves and with either
    // sign, so swapped halves or a lost sign would show.
    d.animations[5].speed = -0x00012345;
    d.animations[5].accel = 0x7FFF0001;
    d.animations[5].speed_lateral = 0x00030000;
    d.animations[5].accel_lateral = -2;
    d.animations[5].num_anim_commands = 4;
    // 9 + 4 is 13, the number of command words, so this range ends exactly at the end of the list.
    d.animations[5].anim_command_offset = 9;
    // Words 9 to 12: four commands without operands.
    d.anim_commands = {1, 0, -512, 128, 2, -100, 75, 5, 3, 3, 4, 3, 4};
    // Outside the 16-bit range in x and z, so the offsets must be read as 32-bit values.
    d.mesh_trees[1].offset = {-70000, 5, 123456};
    read_result got = read_back(d);
    ASSERT_EQ(got.fatal, "");
    const tr_level& l = *got.level;

    // Pointers 0, 1, 2, 3, 4, 0: five distinct offsets, one shared mesh.
    ASSERT_EQ(l.mesh_indices.count(), d.mesh_pointers.size());
    // The pointers first appear in ascending order without gaps, so here each index equals its
    // pointer number. Other orders are covered by shared_mesh_pointers_become_mesh_indices.
    for (uint32_t i = 0; i < l.mesh_indices.count(); ++i)
        EXPECT_EQ(l.mesh_indices[i], d.mesh_pointers[i]);
    // There is one read mesh per pointer, not per distinct mesh; the slots after the distinct ones
    // are not compared here.
    ASSERT_EQ(l.meshes.count(), d.mesh_pointers.size());
    for (uint32_t i = 0; i < d.meshes.size(); ++i) {
        SCOPED_TRACE("mesh " + std::to_string(i));
        expect_mesh(d.meshes[i], l.meshes[i], v);
    }

    ASSERT_EQ(l.animations.count(), d.animations.size());
    for (uint32_t i = 0; i < l.animations.count(); ++i) {
        const lw::animation& da = d.animations[i];
        const tr_animation& ra = l.animations[i];
        EXPECT_EQ(ra.frame_offset, da.frame_offset);
        EXPECT_EQ(ra.frame_rate, da.frame_rate);
        EXPECT_EQ(ra.frame_size, da.frame_size);
        EXPECT_EQ(ra.state_id, da.state_id);
        EXPECT_EQ(ra.speed, da.speed);
        EXPECT_EQ(ra.accel, da.accel);
        // Lateral movement exists from the fourth generation on; earlier readers must leave it at
        // 0 although the description sets it.
        EXPECT_EQ(ra.speed_lateral, late_gen(v) ? da.speed_lateral : 0);
        EXPECT_EQ(ra.accel_lateral, late_gen(v) ? da.accel_lateral : 0);
        EXPECT_EQ(ra.frame_start, da.frame_start);
        EXPECT_EQ(ra.frame_end, da.frame_end);
        EXPECT_EQ(ra.next_animation, da.next_animation);
        EXPECT_EQ(ra.next_frame, da.next_frame);
        EXPECT_EQ(ra.num_state_changes, da.num_state_changes);
        EXPECT_EQ(ra.state_change_offset, da.state_change_offset);
        EXPECT_EQ(ra.num_anim_commands, da.num_anim_commands);
        EXPECT_EQ(ra.anim_command_offset, da.anim_command_offset);
    }
    ASSERT_EQ(l.state_changes.count(), d.state_changes.size());
    for (uint32_t i = 0; i < l.state_changes.count(); ++i) {
        EXPECT_EQ(l.state_changes[i].state_id, d.state_changes[i].state_id);
        EXPECT_EQ(l.state_changes[i].num_anim_dispatches, d.state_changes[i].num_anim_dispatches);
        EXPECT_EQ(l.state_changes[i].anim_dispatch, d.state_changes[i].anim_dispatch);
    }
    ASSERT_EQ(l.anim_dispatches.count(), d.anim_dispatches.size());
    for (uint32_t i = 0; i < l.anim_dispatches.count(); ++i) {
        EXPECT_EQ(l.anim_dispatches[i].low, d.anim_dispatches[i].low);
        EXPECT_EQ(l.anim_dispatches[i].high, d.anim_dispatches[i].high);
        EXPECT_EQ(l.anim_dispatches[i].next_animation, d.anim_dispatches[i].next_animation);
        EXPECT_EQ(l.anim_dispatches[i].next_frame, d.anim_dispatches[i].next_frame);
    }
    ASSERT_EQ(l.anim_commands.count(), d.anim_commands.size());
    // Commands are kept as a flat list of signed words, so operands such as -512 are compared like
    // any other word.
    for (uint32_t i = 0; i < l.anim_commands.count(); ++i) EXPECT_EQ(l.anim_commands[i], d.anim_commands[i]);

    ASSERT_EQ(l.mesh_trees.count(), d.mesh_trees.size());
    for (uint32_t i = 0; i < l.mesh_trees.count(); ++i) {
        const lw::mesh_tree& dt = d.mesh_trees[i];
        EXPECT_EQ(l.mesh_trees[i].flags, dt.flags);
        EXPECT_POS(l.mesh_trees[i].offset, dt.offset.x, dt.offset.y, dt.offset.z);
    }
    EXPECT_EQ(l.frame_data_size, d.frame_data.size());
    EXPECT_EQ(l.frame_data, d.frame_data);

    ASSERT_EQ(l.moveables.count(), d.moveables.size());
    for (uint32_t i = 0; i < l.moveables.count(); ++i) {
        const lw::moveable& dm = d.moveables[i];
        EXPECT_EQ(l.moveables[i].object_id, dm.object_id);
        EXPECT_EQ(l.moveables[i].num_meshes, dm.num_meshes);
        EXPECT_EQ(l.moveables[i].starting_mesh, dm.starting_mesh);
        // The file's offset counts 32-bit words and a tree node has four of them (flags, x, y, z),
        // so an offset of 8 means node 2.
        EXPECT_EQ(l.moveables[i].mesh_tree_index, dm.mesh_tree_offset / 4);
        EXPECT_EQ(l.moveables[i].frame_offset, dm.frame_offset);
        EXPECT_EQ(l.moveables[i].animation_index, dm.animation_index);
    }

    ASSERT_EQ(l.static_meshes.count(), d.static_meshes.size());
    for (uint32_t i = 0; i < l.static_meshes.count(); ++i) {
        const lw::static_mesh& ds = d.static_meshes[i];
        const tr_static_mesh& rs = l.static_meshes[i];
        EXPECT_EQ(rs.object_id, ds.object_id);
        EXPECT_EQ(rs.mesh, ds.mesh);
        // The file groups box values by axis: x pair, y pair, z pair. Corner 0 takes the first of
        // each pair and corner 1 the second, and the sign change does not make the reader put them
        // in order again.
        const int16_t* b = ds.visibility_box;
        EXPECT_POS(rs.visibility_box[0], b[0], b[2], b[4]);
        EXPECT_POS(rs.visibility_box[1], b[1], b[3], b[5]);
        b = ds.collision_box;
        EXPECT_POS(rs.collision_box[0], b[0], b[2], b[4]);
        EXPECT_POS(rs.collision_box[1], b[1], b[3], b[5]);
        EXPECT_EQ(rs.flags, ds.flags);
    }
}

TEST_P(roundtrip, textures_sprites_boxes_and_entities_read_back) {
    int32_t v = GetParam();
    lw::level d = varied_sample(v);
    d.static_meshes[0].visibility_box[2] = 300;  // first y above the second
    d.static_meshes[0].flags = 2;
    d.object_textures[3].attribute = 2;
    d.object_textures[3].vertices[2].x_coordinate = 0;  // fixed up to 1 from TR4 on
    // Another corner and the other axis, so the fix-up is seen to work on x and y independently.
    d.object_textures[3].vertices[1].y_coordinate = 0;
    d.object_textures[3].flags = 0x8001;
    d.object_textures[3].extra[2] = 0xDEADBEEF;
    // Set for late generations only, because tile_flags is compared below without regard to the
    // generation.
    if (late_gen(v)) d.object_textures[3].tile_flags = 0x80;
    d.sprite_textures[1].left = -7;
    d.sprite_textures[1].bottom = 9;
    // The file holds the length negated, so this reads back as 3.
    d.sprite_sequences[1].negative_length = -3;
    d.boxes[1].floor = -512;
    d.boxes[1].overlap_index = 0x4001;
    // These blocks are described by their number of elements alone. The numbers are mostly
    // different, so a count stored in the wrong list is noticed.
    d.count_only.cameras = 4;
    d.count_only.sound_sources = 2;
    d.count_only.animated_texture_words = 5;
    d.count_only.sound_details = 6;
    d.count_only.sample_indices = 7;
    d.count_only.demo_data = 9;
    d.count_only.cinematic_frames = 3;
    d.count_only.sample_bytes = 11;
    d.count_only.flyby_cameras = 2;
    d.count_only.ai_objects = 1;
    read_result got = read_back(d);
    ASSERT_EQ(got.fatal, "");
    const tr_level& l = *got.level;

    ASSERT_EQ(l.object_textures.count(), d.object_textures.size());
    for (uint32_t i = 0; i < l.object_textures.count(); ++i) {
        const lw::object_texture& dt = d.object_textures[i];
        const tr_object_texture& rt = l.object_textures[i];
        EXPECT_EQ(rt.attribute, dt.attribute);
        EXPECT_EQ(rt.tile, dt.tile);
        EXPECT_EQ(rt.tile_flags, dt.tile_flags);
        // Texture flags and the extra words exist from the fourth generation on and must be 0
        // before it.
        EXPECT_EQ(rt.flags, late_gen(v) ? dt.flags : 0);
        for (int k = 0; k < 4; ++k) {
            // Works out the fix-up: a coordinate of 0 becomes 1 in late generations, and any other
            // value stays.
            int8_t xc = dt.vertices[k].x_coordinate, yc = dt.vertices[k].y_coordinate;
            if (late_gen(v) && xc == 0) xc = 1;
            if (late_gen(v) && yc == 0) yc = 1;
            EXPECT_EQ(rt.vertices[k].x_coordinate, xc) << "texture " << i << " corner " << k;
            EXPECT_EQ(rt.vertices[k].x_pixel, dt.vertices[k].x_pixel);
            EXPECT_EQ(rt.vertices[k].y_coordinate, yc);
            EXPECT_EQ(rt.vertices[k].y_pixel, dt.vertices[k].y_pixel);
            EXPECT_EQ(rt.extra[k], late_gen(v) ? dt.extra[k] : 0);
        }
    }

    ASSERT_EQ(l.sprite_textures.count(), d.sprite_textures.size());
    for (uint32_t i = 0; i < l.sprite_textures.count(); ++i) {
        const lw::sprite_texture& ds = d.sprite_textures[i];
        const tr_sprite_texture& rs = l.sprite_textures[i];
        EXPECT_EQ(rs.tile, ds.tile);
        EXPECT_EQ(rs.x, ds.x);
        EXPECT_EQ(rs.y, ds.y);
        EXPECT_EQ(rs.width, ds.width);
        EXPECT_EQ(rs.height, ds.height);
        EXPECT_EQ(rs.left, ds.left);
        EXPECT_EQ(rs.top, ds.top);
        EXPECT_EQ(rs.right, ds.right);
        EXPECT_EQ(rs.bottom, ds.bottom);
    }
    ASSERT_EQ(l.sprite_sequences.count(), d.sprite_sequences.size());
    for (uint32_t i = 0; i < l.sprite_sequences.count(); ++i) {
        EXPECT_EQ(l.sprite_sequences[i].object_id, d.sprite_sequences[i].object_id);
        // Sequence 1 is written with -3 and must read back with a length of 3.
        EXPECT_EQ(l.sprite_sequences[i].length, -d.sprite_sequences[i].negative_length);
        EXPECT_EQ(l.sprite_sequences[i].offset, d.sprite_sequences[i].offset);
    }

    // The first generation stores box edges in world units, the later ones in units of 1024.
    int32_t unit = first_gen(v) ? 1 : 1024;
    ASSERT_EQ(l.boxes.count(), d.boxes.size());
    for (uint32_t i = 0; i < l.boxes.count(); ++i) {
        const lw::box& db = d.boxes[i];
        // Negating z turns the order round, so the second file value becomes the minimum. With 1
        // and 3 in units of 1024 the box runs from -3072 to -1024.
        EXPECT_EQ(l.boxes[i].z_min, -db.z_second * unit);
        EXPECT_EQ(l.boxes[i].z_max, -db.z_first * unit);
        EXPECT_LE(l.boxes[i].z_min, l.boxes[i].z_max);
        EXPECT_EQ(l.boxes[i].x_min, db.x_min * unit);
        EXPECT_EQ(l.boxes[i].x_max, db.x_max * unit);
        // The floor is a height in world units in every generation: it is negated but not
        // multiplied, so -512 gives 512.
        EXPECT_EQ(l.boxes[i].true_floor, -db.floor);
        EXPECT_EQ(l.boxes[i].overlap_index, db.overlap_index);
    }

    ASSERT_EQ(l.entities.count(), d.entities.size());
    for (uint32_t i = 0; i < l.entities.count(); ++i) {
        const lw::entity& de = d.entities[i];
        const tr_entity& re = l.entities[i];
        EXPECT_EQ(re.object_id, de.object_id);
        EXPECT_EQ(re.room, de.room);
        EXPECT_POS(re.position, de.position.x, de.position.y, de.position.z);
        EXPECT_FLOAT_EQ(re.angle, angle_deg(de.angle));
        // The raw bits as signed numbers, which is what generations after the second keep.
        int16_t i1 = int16_t(de.intensity1), i2 = int16_t(de.intensity2);
        // The first generation has one intensity for both fields. Entity 0 has 0x8000, so bit 15
        // leaves it unconverted.
        if (first_gen(v)) i1 = i2 = tr1_light_unless_bit15(de.intensity1);
        if (second_gen(v)) {
            i1 = tr1_light_unless_bit15(de.intensity1);
            i2 = tr1_light_unless_bit15(de.intensity2);
        }
        EXPECT_EQ(re.intensity1, i1) << "entity " << i;
        EXPECT_EQ(re.intensity2, i2);
        EXPECT_EQ(re.flags, de.flags);
    }

    const lw::counts& c = d.count_only;
    EXPECT_EQ(l.cameras.count(), c.cameras);
    EXPECT_EQ(l.sound_sources.count(), c.sound_sources);
    // Overlaps are written from a real list in the description, not from a bare count.
    EXPECT_EQ(l.overlaps.count(), d.overlaps.size());
    EXPECT_EQ(l.animated_textures.count(), c.animated_texture_words);
    EXPECT_EQ(l.sound_details.count(), c.sound_details);
    EXPECT_EQ(l.sample_indices.count(), c.sample_indices);
    EXPECT_EQ(l.demo_data.count(), c.demo_data);
    // Late generations have flyby cameras and AI objects where the earlier ones have cinematic
    // frames, so the description's other count must not turn up.
    EXPECT_EQ(l.cinematic_frames.count(), late_gen(v) ? 0u : c.cinematic_frames);
    // The first generation's sample bytes are its level's, one sample per
    // index; the others' samples are elsewhere (none here).
    EXPECT_EQ(l.sample_data.size(), first_gen(v) ? c.sample_bytes : 0u);
    EXPECT_EQ(l.samples.count(), first_gen(v) ? c.sample_indices : 0u);
    EXPECT_EQ(l.flyby_cameras.count(), late_gen(v) ? c.flyby_cameras : 0u);
    EXPECT_EQ(l.ai_objects.count(), late_gen(v) ? c.ai_objects : 0u);
}

// Written cameras read back with their positions, rooms and flags.
TEST_P(roundtrip, cameras_read_back) {
    lw::level d = lw::sample_level(GetParam());
    // Camera 1 has a z beyond 16 bits and flags with the top bit set, so narrow or signed reads
    // would show.
    d.cameras = {{{1024, -2048, 3072}, 1, 0}, {{-7, 5, 70000}, 2, 0x8001}};
    read_result got = read_back(d);
    ASSERT_EQ(got.fatal, "");
    const tr_level& l = *got.level;
    ASSERT_EQ(l.cameras.count(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        const lw::camera& dc = d.cameras[i];
        EXPECT_POS(l.cameras[i].position, dc.position.x, dc.position.y, dc.position.z);
        EXPECT_EQ(l.cameras[i].room, dc.room);
        EXPECT_EQ(l.cameras[i].flags, dc.flags);
    }
}

// Every generation's sample converts to the same 32-bit colour blocks,
// from 8-bit pages with the palette, 16-bit pages or the file's 32-bit pages.
TEST_P(roundtrip, colour_pages_convert_to_the_block_colours) {
    int32_t v = GetParam();
    lw::level d = lw::sample_level(v);
    d.palette[0] = {63, 0, 0};  // index 0 stays transparent whatever its colour
    // The fourth byte of a 16-bit palette entry is scaled like the colours: 0x21 * 4 is 0x84.
    d.palette16[5][3] = 0x21;
    d.lightmap[0] = 7;
    d.lightmap[8191] = 9;
    // Puts index 0 into the first pixel. It is done for the first generation, whose colours come
    // from the 8-bit page.
    if (first_gen(v)) d.textiles8[0][0] = 0;
    read_result got = read_back(d);
    ASSERT_EQ(got.fatal, "");
    tr_level& l = *got.level;
    // The number of misc pages the reader adds after the ordinary ones: three in the fifth
    // generation, two in the fourth.
    uint32_t misc = v == lw::tr5 ? 3 : fourth_gen(v) ? 2 : 0;
    EXPECT_EQ(l.num_textiles, 1 + misc);
    EXPECT_EQ(l.num_misc_textiles, misc);
    EXPECT_EQ(l.textiles32_loaded, late_gen(v) ? 1 : 0);
    // Late generations are written with 32-bit pages here, so neither of the narrower lists may be
    // filled. The second and third have an 8-bit and a 16-bit page each.
    EXPECT_EQ(l.textiles8.count(), late_gen(v) ? 0u : 1u);
    EXPECT_EQ(l.textiles16.count(), first_gen(v) || late_gen(v) ? 0u : 1u);
    if (!late_gen(v)) {
        // The palette is compared before the conversion, as the reader left it.
        EXPECT_EQ(l.palette[1].r, d.palette[1].r * 4);
        EXPECT_EQ(l.palette[0].r, 252);
        EXPECT_EQ(l.lightmap[0], 7);
        EXPECT_EQ(l.lightmap[8191], 9);
    }
    if (!first_gen(v) && !late_gen(v)) {
        EXPECT_EQ(l.palette16[1].r, d.palette16[1][0] * 4);
        EXPECT_EQ(l.palette16[5].a, 0x84);
    }
    convert_textiles(l);
    // After the conversion every generation has its pages in the 32-bit list, misc pages included.
    ASSERT_EQ(l.textiles32.count(), 1 + misc);
    for (int b = 0; b < lw::block_count; ++b) {
        // Blocks lie four to a row, so block 5 is column 1, row 1. The offsets of 10 and 20 move
        // the probe off the block's corner.
        int x = (b % 4) * lw::block_pixels + 10, y = (b / 4) * lw::block_pixels + 20;
        const uint8_t* px = l.textiles32[0].pixels[y][x];
        const lw::rgb8& c = lw::block_colours()[b];
        EXPECT_EQ(px[0], c.r) << "block " << b;
        EXPECT_EQ(px[1], c.g);
        EXPECT_EQ(px[2], c.b);
        EXPECT_EQ(px[3], 255);
    }
    if (first_gen(v)) {
        // All four channels are 0, alpha too, although palette entry 0 was made bright red above.
        for (int k = 0; k < 4; ++k) EXPECT_EQ(l.textiles32[0].pixels[0][0][k], 0);
    }
    // Misc pages follow the ordinary one, so they start at index 1; the loop does nothing where
    // there are none.
    for (uint32_t m = 1; m <= misc; ++m) EXPECT_EQ(l.textiles32[m].pixels[7][9][0], 128);
}

// Without a 32-bit chunk the fourth and fifth generations read the 16-bit
// pages, and the misc chunk sizes the 32-bit list for its last slots.
TEST(roundtrip_pages, late_generations_fall_back_to_16_bit_pages) {
    for (int32_t v : {lw::tr4, lw::tr5}) {
        SCOPED_TRACE(v);
        lw::level d = lw::minimal_level(v);
        // With no 32-bit pages in the description the reader has to use the 16-bit ones.
        d.textiles32.clear();
        read_result got = read_back(d);
        ASSERT_EQ(got.fatal, "");
        tr_level& l = *got.level;
        uint32_t misc = v == lw::tr5 ? 3 : 2;
        EXPECT_EQ(l.textiles32_loaded, 0);
        ASSERT_EQ(l.textiles16.count(), 1 + misc);
        // Still in the packed 16-bit form, since nothing has been converted yet.
        EXPECT_EQ(l.textiles16[0].pixels[0][0], lw::to_argb1555(lw::block_colours()[0]));
        // The list already has all its slots before the conversion: the last ones hold the misc
        // pages and the first waits for the converted page.
        ASSERT_EQ(l.textiles32.count(), 1 + misc);
        convert_textiles(l);
        // Column 70 lies in the second block of the first row.
        EXPECT_EQ(l.textiles32[0].pixels[0][70][1], lw::block_colours()[1].g);
        // The last misc page must come through the conversion unchanged.
        EXPECT_EQ(l.textiles32[misc].pixels[0][0][0], 128);
    }
}

// Mesh pointers that repeat and come out of order: meshes are read once per
// distinct offset in ascending order; the rest are copies of the last one.
TEST_P(roundtrip, shared_mesh_pointers_become_mesh_indices) {
    int32_t v = GetParam();
    lw::level d = lw::minimal_level(v);
    for (int16_t half : {10, 20, 30}) d.meshes.push_back(lw::cube_mesh(half, 0));
    // Gives the meshes different numbers of vertices, so that num_vertices alone tells which one
    // was read into a slot.
    d.meshes[1].vertices.pop_back();
    d.meshes[2].vertices.resize(3);
    // The pointers as written, the index expected for each of them, and the described mesh
    // expected in each read slot.
    struct pointer_case {
        std::vector<uint32_t> pointers;
        std::vector<uint32_t> indices;
        std::vector<size_t> meshes;  // description mesh behind each read mesh
    };
    // For {2, 1, 2} the distinct offsets in ascending order are those of meshes 1 and 2. They fill
    // slots 0 and 1, so the indices become {1, 0, 1}, and the third slot repeats mesh 2.
    const pointer_case cases[] = {
        {{0, 0, 1, 0, 2}, {0, 0, 1, 0, 2}, {0, 1, 2, 2, 2}},
        {{2, 1, 2}, {1, 0, 1}, {1, 2, 2}},
        {{1}, {0}, {1}},
    };
    for (const pointer_case& c : cases) {
        // Only the pointers change between cases; the described meshes stay the same.
        d.mesh_pointers = c.pointers;
        read_result got = read_back(d);
        ASSERT_EQ(got.fatal, "");
        const tr_level& l = *got.level;
        ASSERT_EQ(l.mesh_indices.count(), c.indices.size());
        for (uint32_t i = 0; i < c.indices.size(); ++i) EXPECT_EQ(l.mesh_indices[i], c.indices[i]);
        ASSERT_EQ(l.meshes.count(), c.meshes.size());
        for (uint32_t i = 0; i < c.meshes.size(); ++i)
            EXPECT_EQ(size_t(l.meshes[i].num_vertices), d.meshes[c.meshes[i]].vertices.size());
    }
}

// Fifth-generation rooms keep each layer's polygons on its own vertices:
// the reader adds the vertex count of the earlier layers.
TEST(roundtrip_tr5, layer_polygons_are_rebased_on_the_room_vertices) {
    lw::level d = lw::minimal_level(lw::tr5);
    lw::room& r = d.rooms[0];
    r.vertices.resize(16);
    // Each vertex carries its own index as x, so its place in the joined list can be checked.
    for (size_t i = 0; i < 16; ++i) r.vertices[i].position = {int16_t(i), 0, 0};
    r.rectangles.clear();
    r.triangles.clear();
    lw::face4 q;
    // Corners 2 to 5, counted within the layer. Both rectangles are identical, so any difference
    // after reading comes from the layer they belong to.
    for (uint16_t k = 0; k < 4; ++k) q.vertices[k] = k + 2;
    q.effects = 5;
    r.rectangles = {q, q};
    lw::face3 t;
    for (uint16_t k = 0; k < 3; ++k) t.vertices[k] = k + 3;
    r.triangles = {t, t};
    lw::room_layer a, b;
    // The layers' vertex counts, 10 and 6, add up to the 16 vertices of the room, and each layer
    // owns one rectangle and one triangle.
    a.num_vertices = 10;
    a.num_rectangles = 1;
    a.num_triangles = 1;
    a.bounds[0] = {1, 2, 3};
    a.layer_value3 = 77;
    b.num_vertices = 6;
    b.num_rectangles = 1;
    b.num_triangles = 1;
    // The last field of the second layer, which goes wrong if either layer record is read with the
    // wrong size.
    b.layer_tail[5] = -9;
    r.layers = {a, b};
    read_result got = read_back(d);
    ASSERT_EQ(got.fatal, "");
    const tr_room& room = got.level->rooms[0];
    ASSERT_EQ(room.num_layers, 2u);
    ASSERT_EQ(room.layers.count(), 2u);
    EXPECT_EQ(room.layers[0].num_vertices, 10);
    EXPECT_EQ(room.layers[0].layer_value3, 77);
    EXPECT_POS(room.layers[0].bounds[0], 1, 2, 3);
    EXPECT_EQ(room.layers[1].layer_tail[5], -9);
    ASSERT_EQ(room.num_vertices, 16u);
    EXPECT_FLOAT_EQ(room.vertices[15].position.x, 15.0f);
    ASSERT_EQ(room.num_rectangles, 2u);
    ASSERT_EQ(room.num_triangles, 2u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(room.rectangles[0].vertices[k], k + 2);
        // Layer 1 starts after the 10 vertices of layer 0, so corner 2 becomes 12. Layer 0 has
        // nothing before it and stays as written.
        EXPECT_EQ(room.rectangles[1].vertices[k], k + 12);
    }
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(room.triangles[0].vertices[k], k + 3);
        EXPECT_EQ(room.triangles[1].vertices[k], k + 13);
    }
    // Only the corners are shifted; the effects word keeps its value.
    EXPECT_EQ(room.rectangles[1].effects, 5);
}

// A triangle count word of 0xCDCDCDCD in a fifth-generation room means none.
TEST(roundtrip_tr5, filler_triangle_count_reads_as_none) {
    lw::level d = lw::minimal_level(lw::tr5);
    ASSERT_TRUE(d.rooms[0].triangles.empty());
    // Overwrites the four bytes of the count that the writer had put there. The room is described
    // without triangles, so the rest of the file still fits.
    d.patches.push_back({"room0.num_triangles", 0, {0xCD, 0xCD, 0xCD, 0xCD}});
    read_result got = read_back(d);
    ASSERT_EQ(got.fatal, "");
    EXPECT_EQ(got.level->rooms[0].num_triangles, 0u);
    // The rectangles must still be counted as described, so the filler affects the triangles
    // alone.
    EXPECT_EQ(got.level->rooms[0].num_rectangles, d.rooms[0].rectangles.size());
}

// A patch at a named place turns a good file into the corrupt one a check
// is about; the same corruption is reported by every generation's reader.
TEST_P(roundtrip, patched_mesh_tree_count_is_reported_by_the_generation) {
    int32_t v = GetParam();
    // The message starts with the name of the reader that handles the generation, so it also shows
    // that the code was sent to the right one.
    const char* reader = first_gen(v)    ? "read_tr_level"
                         : second_gen(v) ? "read_tr2_level"
                         : v == lw::tr3  ? "read_tr3_level"
                         : fourth_gen(v) ? "read_tr4_level"
                                         : "read_tr5_level";
    lw::level d = lw::sample_level(v);
    // The fourth generation's block carries a prefix in its mark.
    std::string mark = fourth_gen(v) ? "geometry.mesh_trees" : "mesh_trees";
    // A little-endian count of 6 words, which is one node of four and a half node: 6 % 4 is 2.
    d.patches.push_back({mark, 0, {6, 0, 0, 0}});
    EXPECT_EQ(read_back(d).fatal, std::string(reader) + ": num_mesh_trees % 4 != 0");

    lw::level w = lw::minimal_level(v);
    // The file's version word no longer fits, while read_back still passes the generation's own
    // code.
    w.patches.push_back({"version", 0, {0x2E, 0, 0, 0}});
    EXPECT_EQ(read_back(w).fatal, "Wrong level version");
}

TEST(roundtrip_writer, unknown_patch_marks_are_refused) {
    // Without the exception a misspelt mark would leave the file intact, and a test about
    // corruption would check a good file.
    lw::level d = lw::minimal_level(lw::tr1);
    d.patches.push_back({"no_such_block", 0, {1}});
    EXPECT_THROW(lw::write_level(d), std::invalid_argument);
}

// Written files are recognised by their name ending and first bytes.
TEST(roundtrip_files, written_files_are_detected_by_name_and_version) {
    // mkdtemp replaces the Xs in place, so this must be a writable array and not a pointer to a
    // literal.
    char dir_template[] = "/tmp/roundtrip_XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    std::string dir = dir_template;
    // A fourth-generation file named .TRC passes detection (same first
    // bytes) and is then refused by the fifth-generation reader.
    const struct {
        // The generation written, the file name, the code expected from detection (127 when name
        // and first bytes do not go together) and the fatal message expected on opening. Both .TR2
        // rows have the same ending and are told apart by their version, and level1.phd shows that
        // case does not matter.
        int32_t version;
        const char* name;
        int32_t detected;
        const char* fatal;
    } cases[] = {
        {lw::tr1, "LEVEL1.PHD", 0, ""},    {lw::tr1_tub, "LEVEL1.TUB", 2, ""},
        {lw::tr1, "level1.phd", 0, ""},    {lw::tr2, "WALL.TR2", 3, ""},
        {lw::tr3, "JUNGLE.TR2", 5, ""},    {lw::tr4, "KARNAK.TR4", 6, ""},
        {lw::tr5, "RICH1.TRC", 8, ""},     {lw::tr4, "KARNAK.TRC", 8, "read_tr4_textile32"},
        {lw::tr2, "WALL.PHD", 127, ""},    {lw::tr4, "TR4C.TR4", 6, ""},
        {lw::tr4, "TR4C.TRC", 127, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir + "/" + c.name;
        lw::level d = lw::minimal_level(c.version);
        // rfind with position 0 is a test for a prefix. The word is little-endian, so the file
        // begins with the bytes 54 52 34 63; the table expects it to be accepted under .TR4 and
        // refused under .TRC.
        if (std::string(c.name).rfind("TR4C", 0) == 0) d.version_word = 0x63345254;  // "TR4c"
        ASSERT_TRUE(lw::write_level_file(d, path));
        EXPECT_EQ(detect_level_version(path.c_str()), c.detected);
        // A file that was not recognised has no generation to open it with.
        if (c.detected != 127) {
            tr_level level;
            // Opens with the detected code instead of the written one, which is how KARNAK.TRC
            // gets to the fifth-generation reader.
            EXPECT_EQ(fatal_message_of([&] { open_level(level, path.c_str(), c.detected); }),
                      c.fatal);
            if (!*c.fatal) {
                EXPECT_EQ(level.rooms.count(), 1u);
            }
            // Also runs after a fatal open, when the level may be partly filled.
            release_level(level);
        }
        // Each file is removed in its own round because rmdir below works on an empty directory
        // only.
        std::remove(path.c_str());
    }
    rmdir(dir.c_str());
}
