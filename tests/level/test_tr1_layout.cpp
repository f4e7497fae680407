// The first-generation block order and its edge cases, on written files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "level/level_file.h"
#include "level_bytes.h"
#include "level_writer/level_builders.h"
#include "level_writer/sample_levels.h"
#include "level_writer/write_level.h"

namespace {

// Builds level descriptions in memory, writes them out as first-generation files, reads those back
// and checks the loaded structures against hand-worked values. A test usually starts from an
// empty, minimal or sample description, edits the fields it is about, and passes it through the
// write-and-read helper. The generation code given to the reader is separate from the version in
// the description, so a test can make the two disagree on purpose. The outcome carries a fatal
// message and the level, and tests assert that the message is empty before they look into the
// level. The last test takes the same route through real files on disk.
level_outcome read_desc(const lw::level& d, int32_t code) { return read_level_bytes(lw::write_level(d), code); }

// A file with no rooms and every list after them empty.
lw::level empty_tr1(int32_t version) {
    lw::level d;
    d.game_version = version;
    // First and last entries are marked in the lightmap, and the last one in the palette, so a
    // block read from a shifted position or cut short shows up at its ends.
    d.palette[255] = {1, 2, 63};
    d.palette[3] = {10, 20, 30};
    d.lightmap[0] = 7;
    d.lightmap[8191] = 5;
    return d;
}

}  // namespace

TEST(Tr1Layout, EmptyListsStillReadLightmapAndPalette) {
    level_outcome r = read_desc(empty_tr1(lw::tr1), 0);
    ASSERT_EQ(r.fatal, "");
    const tr_level& l = *r.level;
    EXPECT_EQ(l.game_version, 0);
    EXPECT_EQ(l.rooms.count(), 0u);
    EXPECT_EQ(l.meshes.count(), 0u);
    EXPECT_EQ(l.mesh_trees.count(), 0u);
    EXPECT_EQ(l.num_textiles, 0u);
    EXPECT_EQ(l.lightmap[0], 7);
    EXPECT_EQ(l.lightmap[8191], 5);
    // Palette components are scaled by 4 on reading: {1, 2, 63} becomes 4, 8, 252, and the 30 in
    // entry 3 becomes 120.
    EXPECT_EQ(l.palette[255].r, 4);
    EXPECT_EQ(l.palette[255].g, 8);
    EXPECT_EQ(l.palette[255].b, 252);
    EXPECT_EQ(l.palette[3].b, 120);

    std::vector<uint8_t> bytes = lw::write_level(empty_tr1(lw::tr1));
    // Dropping one byte leaves three of the four bytes of the closing 32-bit count, so the failure
    // must carry the name of the primitive that ran short.
    bytes.resize(bytes.size() - 1);
    EXPECT_EQ(read_level_bytes(bytes, 0).fatal, "read_bitu32");  // inside the last count
}

// Only the generation code tells where the palette lies.
TEST(Tr1Layout, PalettePositionFollowsTheCode) {
    // Pairs the layout a file is written in with the code it is read under; palette_ok says
    // whether the two agree on the palette's place.
    struct palette_case {
        int32_t written;
        int32_t read_as;
        bool palette_ok;
    };
    const palette_case cases[] = {
        {lw::tr1, 0, true},
        {lw::tr1_palette_early, 1, true},
        {lw::tr1_tub, 2, true},
        {lw::tr1_palette_early, 0, false},
    };
    for (const palette_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.written) + " read as " + std::to_string(c.read_as));
        lw::level d = empty_tr1(c.written);
        d.count_only.cameras = 0;
        level_outcome r = read_desc(d, c.read_as);
        if (c.palette_ok) {
            // A fatal assertion leaves the whole test, not just this case, which keeps the lines
            // below from using a level that failed to load.
            ASSERT_EQ(r.fatal, "");
            EXPECT_EQ(r.level->palette[3].r, 40);
            EXPECT_EQ(r.level->palette[255].b, 252);
        } else {
            // The palette bytes are taken for the counts that follow the
            // sprite sequences, which runs the read off the end of the file.
            EXPECT_NE(r.fatal, "");
        }
    }
}

TEST(Tr1Layout, RoomsContinueAtTheDeclaredEndOfTheirData) {
    lw::level d = lw::sample_level(lw::tr1);
    // The first two rooms declare more data words than their lists use. The reader has to jump to
    // the declared end; if it went on from the last list it used, room 1 would start 9 words early
    // and its counts would be wrong.
    d.rooms[0].extra_data_words = 9;
    d.rooms[1].extra_data_words = 1;
    level_outcome r = read_desc(d, 0);
    ASSERT_EQ(r.fatal, "");
    for (uint32_t i = 0; i < 3; ++i) {
        const tr_room& room = r.level->rooms[i];
        EXPECT_EQ(room.num_portals, d.rooms[i].portals.size());
        EXPECT_EQ(room.sectors.count(), d.rooms[i].sectors.size());
        EXPECT_EQ(room.num_lights, d.rooms[i].lights.size());
        EXPECT_EQ(room.alternate_room, d.rooms[i].alternate_room);
    }
}

TEST(Tr1Layout, RoomRecordConversions) {
    lw::level d = lw::minimal_level(lw::tr1);
    lw::room& room = d.rooms[0];
    room.vertices.resize(3);
    // Lighting converts as (8191 - v) * 4, so 0 gives 32764 and 8191 gives 0. The -1 gives 8192 *
    // 4 = 32768, which wraps to -32768 in 16 bits.
    room.vertices[0].lighting = 0;
    room.vertices[1].lighting = 8191;
    room.vertices[2].lighting = -1;
    room.ambient_intensity1 = 100;
    // One zero dimension makes the sector product 0, so no sector records are written, yet both
    // dimensions must still be read back as 0 and 5.
    room.num_x_sectors = 0;
    room.num_z_sectors = 5;
    room.sectors.clear();
    // With no faces left, nothing can index past the three vertices set above.
    room.rectangles.clear();
    room.triangles.clear();
    room.portals.resize(1);
    room.portals[0].normal = {0, 1, 0};
    lw::room_static_mesh kept;
    // Bit 15 is set, so this intensity must come through unconverted, while the 100 below becomes
    // (8191 - 100) * 4 = 32364.
    kept.intensity1 = 0xFFFF;
    lw::room_static_mesh converted;
    converted.intensity1 = 100;
    // A full turn is 0x10000, so 0x4000 is 90 degrees; reading also flips the sign, giving -90.
    converted.rotation = 0x4000;
    room.static_meshes = {kept, converted};
    level_outcome r = read_desc(d, 0);
    ASSERT_EQ(r.fatal, "");
    const tr_room& got = r.level->rooms[0];

    struct vertex_case {
        int16_t lighting;
        float colour;
    };
    // Colour is the converted lighting divided by 32767 and is not clamped, so the wrapped value
    // ends slightly below -1.
    const vertex_case vertices[] = {{32764, 32764.0f / 32767.0f}, {0, 0.0f}, {-32768, -32768.0f / 32767.0f}};
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got.vertices[i].lighting, vertices[i].lighting);
        EXPECT_EQ(got.vertices[i].lighting2, vertices[i].lighting);
        EXPECT_EQ(got.vertices[i].attributes, 0);
        EXPECT_FLOAT_EQ(got.vertices[i].colour[0], vertices[i].colour);
        EXPECT_FLOAT_EQ(got.vertices[i].colour[2], vertices[i].colour);
        EXPECT_EQ(got.vertices[i].colour[3], 1.0f);
    }
    EXPECT_EQ(got.ambient_intensity1, 32364);
    // The test sets just the first ambient intensity; the second is expected to mirror its
    // converted value.
    EXPECT_EQ(got.ambient_intensity2, 32364);
    EXPECT_FLOAT_EQ(got.ambient_colour[0], 32364.0f / 32767.0f);
    EXPECT_EQ(got.ambient_colour[3], 1.0f);
    EXPECT_EQ(got.num_z_sectors, 5);
    EXPECT_EQ(got.num_x_sectors, 0);
    EXPECT_EQ(got.sectors.count(), 0u);
    // The y axis is negated on reading, for normals as well as positions.
    EXPECT_EQ(got.portals[0].normal.y, -1.0f);
    EXPECT_EQ(got.static_meshes[0].intensity1, 0xFFFF);
    EXPECT_EQ(got.static_meshes[0].intensity2, 0xFFFF);
    EXPECT_EQ(got.static_meshes[1].intensity1, 32364);
    EXPECT_EQ(got.static_meshes[1].intensity2, 32364);
    EXPECT_FLOAT_EQ(got.static_meshes[1].rotation, -90.0f);
}

// Pointers to one offset share one mesh; the spare slots copy the last mesh.
TEST(Tr1Layout, MeshPointersShareMeshesAndSpareSlotsCopyTheLast) {
    lw::level d = lw::minimal_level(lw::tr1);
    d.meshes = {lw::cube_mesh(10, 0), lw::cube_mesh(20, 0, true), lw::cube_mesh(30, 0)};
    // Seven vertices instead of eight make the last mesh recognisable when its copies are checked.
    d.meshes[2].vertices.pop_back();
    // Five pointers name three distinct meshes. The mesh list still gets five slots: 0 to 2 hold
    // the meshes and 3 and 4 are the spare ones.
    d.mesh_pointers = {0, 0, 1, 0, 2};
    level_outcome r = read_desc(d, 0);
    ASSERT_EQ(r.fatal, "");
    const tr_level& l = *r.level;
    ASSERT_EQ(l.meshes.count(), 5u);
    const uint32_t indices[] = {0, 0, 1, 0, 2};
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(l.mesh_indices[i], indices[i]);
    EXPECT_EQ(l.meshes[0].vertices[7].x, 10.0f);
    EXPECT_EQ(l.meshes[1].num_lights, 8);
    EXPECT_EQ(l.meshes[1].num_normals, 0);
    EXPECT_EQ(l.meshes[1].normals.count(), 0u);
    for (uint32_t copy : {2u, 3u, 4u}) {
        SCOPED_TRACE(copy);
        EXPECT_EQ(l.meshes[copy].num_vertices, 7);
        EXPECT_EQ(l.meshes[copy].vertices[6].y, -30.0f);
        EXPECT_EQ(l.meshes[copy].textured_rectangles.count(), l.meshes[2].textured_rectangles.count());
    }
}

TEST(Tr1Layout, ModelsAndCountOnlyBlocks) {
    lw::level d = lw::sample_level(lw::tr1);
    // The file offset counts words and a tree node takes four of them, so offset 8 becomes index
    // 2.
    d.moveables[0].mesh_tree_offset = 8;
    // The counts set from here on all differ, so a block read in another's place cannot pass by
    // coincidence.
    d.count_only.cameras = 2;
    d.count_only.sound_sources = 3;
    d.overlaps.assign(5, 0x8000);
    d.count_only.animated_texture_words = 6;
    d.count_only.cinematic_frames = 7;
    d.count_only.demo_data = 9;
    d.count_only.sound_details = 10;
    d.count_only.sample_bytes = 11;
    d.count_only.sample_indices = 12;
    d.anim_commands = {1, 2, 3, 4};
    level_outcome r = read_desc(d, 0);
    ASSERT_EQ(r.fatal, "");
    const tr_level& l = *r.level;
    EXPECT_EQ(l.moveables[0].mesh_tree_index, 2u);
    EXPECT_EQ(l.cameras.count(), 2u);
    EXPECT_EQ(l.sound_sources.count(), 3u);
    EXPECT_EQ(l.overlaps.count(), 5u);
    EXPECT_EQ(l.animated_textures.count(), 6u);
    EXPECT_EQ(l.cinematic_frames.count(), 7u);
    EXPECT_EQ(l.demo_data.count(), 9u);
    EXPECT_EQ(l.sound_details.count(), 10u);
    // Twelve samples named, each at offset 0 of the 11 bytes.
    EXPECT_EQ(l.sample_data.size(), 11u);
    EXPECT_EQ(l.samples.count(), 12u);
    EXPECT_EQ(l.sample_indices.count(), 12u);
    EXPECT_EQ(l.anim_commands.count(), 4u);
    // Lists that the first generation does not fill must end up empty.
    EXPECT_EQ(l.flyby_cameras.count(), 0u);
    EXPECT_EQ(l.ai_objects.count(), 0u);
    EXPECT_EQ(l.num_misc_textiles, 0u);
    EXPECT_EQ(l.textiles32_loaded, 0);
    EXPECT_EQ(l.boxes.count(), 3u);
    // Negating z swaps the order of the edges: the one 1024 from the origin becomes the maximum
    // and the one at 3072 the minimum.
    EXPECT_EQ(l.boxes[0].z_max, -(lw::sample::origin_z + 1024));
    EXPECT_EQ(l.boxes[0].z_min, -(lw::sample::origin_z + 3072));
    EXPECT_EQ(l.frame_data_size, d.frame_data.size());
    EXPECT_EQ(l.frame_data.size(), d.frame_data.size());
}

TEST(Tr1Layout, EntityIntensitiesConvertUnlessBit15IsSet) {
    lw::level d = lw::sample_level(lw::tr1);
    d.entities[0].intensity1 = 0x8000;
    d.entities[1].intensity1 = 100;
    d.entities[1].angle = 0x4000;
    level_outcome r = read_desc(d, 0);
    ASSERT_EQ(r.fatal, "");
    const tr_level& l = *r.level;
    // The field is signed, so without the cast 0x8000 would compare as -32768 and not match.
    EXPECT_EQ(uint16_t(l.entities[0].intensity1), 0x8000);
    EXPECT_EQ(uint16_t(l.entities[0].intensity2), 0x8000);
    EXPECT_EQ(l.entities[1].intensity1, 32364);
    EXPECT_EQ(l.entities[1].intensity2, 32364);
    EXPECT_FLOAT_EQ(l.entities[1].angle, -90.0f);
}

TEST(Tr1Layout, OpenLevelReadsTheFileFromDisk) {
    char dir[] = "/tmp/tr1_open_XXXXXX";
    // mkdtemp writes the generated name over the X characters, which is why the path is a writable
    // array and not a string literal.
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string level_path = std::string(dir) + "/LEVEL.PHD";
    const std::string empty_path = std::string(dir) + "/EMPTY.PHD";
    ASSERT_TRUE(lw::write_level_file(lw::sample_level(lw::tr1), level_path));
    ASSERT_TRUE(lw::write_bytes_file({}, empty_path));

    tr_level level;
    EXPECT_EQ(detect_level_version(level_path.c_str()), 0);
    EXPECT_EQ(fatal_message_of([&] { open_level(level, level_path.c_str(), 0); }), "");
    EXPECT_EQ(level.rooms.count(), 3u);
    EXPECT_EQ(level.entities.count(), 3u);
    release_level(level);

    tr_level empty;
    // With no bytes at all, the very first 32-bit read already fails.
    EXPECT_EQ(fatal_message_of([&] { open_level(empty, empty_path.c_str(), 0); }), "read_bitu32");
    // A folder opens as a stream that reports a size but delivers no bytes.
    tr_level folder;
    EXPECT_EQ(fatal_message_of([&] { open_level(folder, dir, 0); }), "read_bitu32");
    EXPECT_EQ(detect_level_version(dir), 127);
    tr_level wrong_code;
    // The file is the one that loaded above, so the code 9 alone causes this message.
    EXPECT_EQ(fatal_message_of([&] { open_level(wrong_code, level_path.c_str(), 9); }), "Invalid game version");

    // rmdir removes only an empty directory, so both files have to go first.
    std::remove(level_path.c_str());
    std::remove(empty_path.c_str());
    rmdir(dir);
}
