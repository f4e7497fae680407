// Fourth-generation files: the compressed page chunks and which page lists
// they fill, the compressed geometry, and the fourth-generation record
// variants (lights, vertex colours, faces with effects, object texture
// corners, lateral speeds, flyby cameras and AI objects, the byte before the
// TEX marker and the closing fillers), and the level editor's extended
// sound map.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "level/level_file.h"
#include "level/textiles.h"
#include "level_writer/level_builders.h"
#include "level_writer/sample_levels.h"
#include "level_writer/write_level.h"
#include "support/fatal_catcher.h"

namespace {

// Returns an empty string when the read completes, and level then holds the result for the caller
// to inspect. The code is a separate argument so that one file can be read under different game
// versions.
std::string read_bytes(tr_level& level, const std::vector<uint8_t>& bytes, int32_t code) {
    return fatal_message_of(
        [&] { read_level(level, SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), code); });
}

// Reads with the description's own version, so the writer and the reader agree on the format.
std::string read_desc(tr_level& level, const lw::level& desc) {
    return read_bytes(level, lw::write_level(desc), desc.game_version);
}

// A 32-bit page in file order (blue, green, red, alpha) where pixel p has
// the bytes p, p + 1, p + 2, p + 3 of a running counter.
lw::page32 counting_page(uint8_t seed) {
    // 256 x 256 pixels of 4 bytes make 262144.
    lw::page32 page(262144);
    // Byte i is seed + 13 * i, cut to 8 bits: seed 1 starts 1, 14, 27, 40. The four channels of a
    // pixel therefore differ, which exposes a wrong channel order, and different seeds tell the
    // pages apart.
    for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(seed + i * 13);
    return page;
}

TEST(Tr4Layout, ThirtyTwoBitChunkFillsThePagesAndSkipsTheSixteenBitOne) {
    lw::level desc = lw::sample_level(lw::tr4);
    desc.textiles32 = {counting_page(1), counting_page(2), counting_page(3)};
    // The three counts have to add up to the three pages of the 32-bit chunk; the misc pages are
    // counted apart from them.
    desc.num_room_textiles = 1;
    desc.num_obj_textiles = 1;
    desc.num_bump_textiles = 1;
    desc.misc_textiles = {counting_page(8), counting_page(9)};
    // Without any 16-bit page in the file, the empty list checked below would not show that the
    // chunk was skipped.
    ASSERT_FALSE(desc.textiles16.empty());

    tr_level level;
    ASSERT_EQ(read_desc(level, desc), "");
    EXPECT_EQ(level.num_room_textiles, 1u);
    EXPECT_EQ(level.num_obj_textiles, 1u);
    EXPECT_EQ(level.num_bump_textiles, 1u);
    EXPECT_EQ(level.num_misc_textiles, 2u);
    // One room, one object and one bump page plus the two misc pages.
    EXPECT_EQ(level.num_textiles, 5u);
    EXPECT_EQ(level.textiles32_loaded, 1);
    EXPECT_EQ(level.textiles16.count(), 0u);
    ASSERT_EQ(level.textiles32.count(), 5u);

    // Pages 0-2 from the 32-bit chunk, 3-4 from the misc chunk; blue and
    // red trade places.
    const lw::page32 file_pages[5] = {desc.textiles32[0], desc.textiles32[1], desc.textiles32[2],
                                      desc.misc_textiles[0], desc.misc_textiles[1]};
    for (uint32_t p = 0; p < 5; ++p) {
        SCOPED_TRACE(p);
        // The first pixel, one inside and the last: 777 is row 3, column 9, since 3 * 256 + 9 =
        // 777, and 65535 is row 255, column 255.
        for (size_t pixel : {size_t(0), size_t(777), size_t(65535)}) {
            const uint8_t* got = level.textiles32[p].pixels[pixel / 256][pixel % 256];
            const uint8_t* file = &file_pages[p][pixel * 4];
            // The file has blue first and the list has red first, so bytes 0 and 2 cross over
            // while green and alpha keep their places.
            EXPECT_EQ(got[0], file[2]);
            EXPECT_EQ(got[1], file[1]);
            EXPECT_EQ(got[2], file[0]);
            EXPECT_EQ(got[3], file[3]);
        }
    }

    // The pages are final: conversion leaves them alone.
    tr4_textile32 before = level.textiles32[0];
    convert_textiles(level);
    EXPECT_EQ(std::memcmp(before.pixels, level.textiles32[0].pixels, sizeof before.pixels), 0);
}

TEST(Tr4Layout, SixteenBitChunkIsUsedWhenThereAreNoThirtyTwoBitPages) {
    lw::level desc = lw::sample_level(lw::tr4);
    desc.textiles32.clear();
    // The counts below rest on these two facts: one 16-bit page for the one room page, which with
    // two misc pages makes three.
    ASSERT_EQ(desc.textiles16.size(), 1u);
    ASSERT_EQ(desc.num_room_textiles, 1u);

    tr_level level;
    ASSERT_EQ(read_desc(level, desc), "");
    EXPECT_EQ(level.textiles32_loaded, 0);
    EXPECT_EQ(level.num_textiles, 3u);
    // The list has a slot for each of the three pages, though the chunk fills just the first; the
    // misc pages arrive as 32-bit data.
    ASSERT_EQ(level.textiles16.count(), 3u);
    // 256 x 256 pixels of 2 bytes make 131072, compared unchanged because conversion has not run
    // yet.
    EXPECT_EQ(std::memcmp(level.textiles16[0].pixels, desc.textiles16[0].data(), 131072), 0);
    // The misc chunk sized the 32-bit list and filled its last two slots.
    ASSERT_EQ(level.textiles32.count(), 3u);
    EXPECT_EQ(level.textiles32[2].pixels[100][100][0], 128);

    // Conversion has to fill slot 0 from the 16-bit page without resizing the list or touching
    // slots 1 and 2, which already hold the misc pages.
    convert_textiles(level);
    ASSERT_EQ(level.textiles32.count(), 3u);
    const lw::rgb8 c = lw::block_colours()[6];  // block 6 at pixel (128, 64)
    // Pixels are indexed by row and then column, so y comes first. The 3 added to each moves the
    // sample off the block's edge.
    const uint8_t* px = level.textiles32[0].pixels[64 + 3][128 + 3];
    EXPECT_EQ(px[0], c.r);
    EXPECT_EQ(px[1], c.g);
    EXPECT_EQ(px[2], c.b);
    EXPECT_EQ(px[3], 255);
    EXPECT_EQ(level.textiles32[1].pixels[5][5][1], 128);  // misc pages kept
}

TEST(Tr4Layout, EmptyMiscChunkLeavesTheLastSlotsEmpty) {
    lw::level desc = lw::sample_level(lw::tr4);
    desc.misc_textiles.clear();
    tr_level level;
    ASSERT_EQ(read_desc(level, desc), "");
    // The two misc slots are counted even when the chunk brings no pages: one room page plus two
    // makes three. Their alpha stays 0, as checked at the first pixel of one and the last pixel of
    // the other.
    ASSERT_EQ(level.textiles32.count(), 3u);
    EXPECT_EQ(level.textiles32[1].pixels[0][0][3], 0);
    EXPECT_EQ(level.textiles32[2].pixels[255][255][3], 0);
}

TEST(Tr4Layout, VersionWordsAndCodes) {
    // Read low byte first, both words spell TR4; the fourth byte is 0 in one and the letter c in
    // the other. Each has to load under both game codes.
    for (uint32_t word : {0x00345254u, 0x63345254u}) {
        for (int32_t code : {lw::tr4, lw::tr4_alt}) {
            SCOPED_TRACE(std::to_string(word) + " code " + std::to_string(code));
            lw::level desc = lw::minimal_level(lw::tr4);
            desc.version_word = word;
            tr_level level;
            EXPECT_EQ(read_bytes(level, lw::write_level(desc), code), "");
            // The version comes from the caller's code and not from the word in the file, which is
            // the same for both codes here.
            EXPECT_EQ(level.game_version, code);
            EXPECT_EQ(level.rooms.count(), 1u);
        }
    }
}

// Distinctive values for the fourth-generation record variants.
lw::level distinct_level() {
    // Starts from the sample so that the rest of the level stays valid. The values are picked so
    // that a swapped field, a lost sign or a missed conversion gives a different number in the
    // tests.
    lw::level l = lw::sample_level(lw::tr4);
    lw::room& r = l.rooms[0];
    r.vertices[0].lighting = 8000;
    r.vertices[0].attributes = 0x4001;
    // Negative, so that reading it as unsigned would give 65531 instead.
    r.vertices[0].lighting2 = -5;
    r.ambient_intensity1 = 0x1111;
    r.ambient_intensity2 = 0x2222;
    // The reader multiplies by 4, and 63 is the largest value that survives this in 8 bits: 252.
    r.extra_bytes[0] = 63;
    r.extra_bytes[1] = 0;
    r.extra_bytes[2] = 64;  // times 4 kept to 8 bits: 0
    lw::room_light& light = r.lights[0];
    light.colour[0] = 10;
    light.colour[1] = 20;
    light.colour[2] = 70;  // 280 kept to 8 bits: 24
    light.light_type = 2;
    light.light_extra = 0x5A;
    // The top bit is set, so widening it as a signed byte would give -56 instead of 200.
    light.intensity1 = 0xC8;
    light.params[0] = 1.5f;
    light.params[1] = -2.0f;
    light.params[2] = 1024.0f;
    light.params[3] = 0.25f;
    // The reader negates y and z but not x, so all three components are nonzero and a missing or
    // extra negation shows.
    light.direction = {0.5f, -0.25f, 1.0f};

    lw::object_texture& t = l.object_textures[3];
    t.tile_flags = 0x80;
    t.flags = 0xBEEF;
    // A zero in x, a zero in y and a -1 cover both coordinates that get corrected and one that has
    // to stay.
    t.vertices[0].x_coordinate = 0;
    t.vertices[1].y_coordinate = 0;
    t.vertices[2].x_coordinate = -1;
    t.extra[0] = 11;
    t.extra[3] = 0xFFFFFFFFu;

    l.meshes[1].textured_rectangles[0].effects = 3;
    l.meshes[1].textured_triangles.push_back({{0, 1, 2}, 4, 5});
    // Three different counts for neighbouring kinds of record, so that lists exchanged by the
    // reader would show.
    l.count_only.flyby_cameras = 7;
    l.count_only.ai_objects = 2;
    l.count_only.sound_sources = 1;
    return l;
}

// Checks the values set by distinct_level after their trip through writer and reader. Some return
// as written, others scaled, shifted, negated or corrected.
TEST(Tr4Layout, RecordVariantsOfTheFourthGeneration) {
    lw::level desc = distinct_level();
    tr_level level;
    ASSERT_EQ(read_desc(level, desc), "");

    const tr_room& room = level.rooms[0];
    const tr_room_vertex& v = room.vertices[0];
    EXPECT_EQ(v.lighting, 8000);
    EXPECT_EQ(v.attributes, 0x4001);
    EXPECT_EQ(v.lighting2, -5);
    // The file has a single lighting value, which is scaled by 16383 and spread over the colour
    // channels: 8000 / 16383 is about 0.488.
    EXPECT_FLOAT_EQ(v.colour[0], 8000 / 16383.0f);
    EXPECT_FLOAT_EQ(v.colour[1], 8000 / 16383.0f);
    EXPECT_FLOAT_EQ(v.colour[3], 255.0f);
    EXPECT_EQ(room.ambient_intensity1, 0x1111);
    EXPECT_EQ(room.ambient_intensity2, 0x2222);
    // Ambient light uses a different divisor from the vertices: 0x1111 is 4369, and 4369 / 32767
    // is about 0.133.
    EXPECT_FLOAT_EQ(room.ambient_colour[0], 0x1111 / 32767.0f);
    EXPECT_EQ(room.extra_bytes[0], 252);
    EXPECT_EQ(room.extra_bytes[1], 0);
    EXPECT_EQ(room.extra_bytes[2], 0);
    EXPECT_EQ(room.extra_bytes[3], 0);

    const tr_room_light& light = room.lights[0];
    // Light colours are multiplied by 4 and cut to 8 bits: 10 gives 40, 20 gives 80, and 70 gives
    // 280 - 256 = 24.
    EXPECT_EQ(light.colour.r, 40);
    EXPECT_EQ(light.colour.g, 80);
    EXPECT_EQ(light.colour.b, 24);
    EXPECT_EQ(light.colour.pad, 0);
    EXPECT_EQ(light.light_type, 2);
    EXPECT_EQ(light.light_extra, 0x5A);
    EXPECT_EQ(light.intensity1, 0xC8);  // zero-extended
    EXPECT_EQ(light.intensity2, 0);
    EXPECT_FLOAT_EQ(light.params[0], 1.5f);
    EXPECT_FLOAT_EQ(light.params[1], -2.0f);
    EXPECT_FLOAT_EQ(light.params[2], 1024.0f);
    EXPECT_FLOAT_EQ(light.params[3], 0.25f);
    EXPECT_FLOAT_EQ(light.direction.x, 0.5f);
    // Written as -0.25 and 1.0; y and z come back with the opposite sign.
    EXPECT_FLOAT_EQ(light.direction.y, 0.25f);
    EXPECT_FLOAT_EQ(light.direction.z, -1.0f);
    EXPECT_EQ(light.fade1, 0u);

    // Corners with a zero coordinate become 1; others stay.
    const tr_object_texture& t = level.object_textures[3];
    EXPECT_EQ(t.tile_flags, 0x80);
    EXPECT_EQ(t.flags, 0xBEEF);
    EXPECT_EQ(t.vertices[0].x_coordinate, 1);
    EXPECT_EQ(t.vertices[1].y_coordinate, 1);
    EXPECT_EQ(t.vertices[2].x_coordinate, -1);
    // The correction applies to the coordinate part alone, so the pixel part has to match what was
    // written.
    EXPECT_EQ(t.vertices[2].x_pixel, desc.object_textures[3].vertices[2].x_pixel);
    EXPECT_EQ(t.extra[0], 11u);
    EXPECT_EQ(t.extra[3], 0xFFFFFFFFu);

    // Meshes: faces carry effects, there are no coloured faces.
    const tr_mesh& m = level.meshes[1];
    EXPECT_EQ(m.textured_rectangles[0].effects, 3);
    ASSERT_EQ(m.num_textured_triangles, 1);
    EXPECT_EQ(m.textured_triangles[0].texture, 4);
    EXPECT_EQ(m.textured_triangles[0].effects, 5);
    EXPECT_EQ(m.num_coloured_rectangles, 0);
    EXPECT_EQ(m.num_coloured_triangles, 0);
    EXPECT_EQ(level.meshes[4].num_textured_rectangles, 6);  // the creature's cube

    const tr_animation& last = level.animations[lw::sample::player_animations - 1];
    EXPECT_EQ(last.speed, 0x00018000);
    EXPECT_EQ(last.accel, 0x00000800);
    // Sideways motion has its own pair of fields beside speed and accel; the negative value shows
    // that the sign is kept.
    EXPECT_EQ(last.speed_lateral, -0x00010000);
    EXPECT_EQ(last.accel_lateral, 0x00004000);
    EXPECT_EQ(last.frame_start, lw::sample::player_animations);

    EXPECT_EQ(level.flyby_cameras.count(), 7u);
    EXPECT_EQ(level.ai_objects.count(), 2u);
    EXPECT_EQ(level.sound_sources.count(), 1u);
    EXPECT_EQ(level.cameras.count(), 1u);
    EXPECT_EQ(level.cinematic_frames.count(), 0u);
    EXPECT_EQ(level.boxes[0].z_max, -1024);
    EXPECT_EQ(level.entities.count(), 3u);
    EXPECT_EQ(level.moveables[1].mesh_tree_index, 2u);
}

TEST(Tr4Layout, AcceptedBytesBeforeTexAndFillers) {
    // These are all the values the tests expect to pass; 3, 5 and 0x80 are refused in the error
    // tests, so the check is neither a range nor a test of single bits.
    for (uint8_t before_tex : {0, 1, 2, 4}) {
        SCOPED_TRACE(int(before_tex));
        lw::level desc = lw::minimal_level(lw::tr4);
        desc.byte_before_tex = before_tex;
        tr_level level;
        EXPECT_EQ(read_desc(level, desc), "");
    }
    lw::level desc = lw::minimal_level(lw::tr4);
    // Six bytes for three 16-bit fillers: 0xCDCD, 0, 0xCDCD. Each may be either value, whatever
    // the others hold.
    desc.patches.push_back({"geometry.fillers", 0, {0xCD, 0xCD, 0, 0, 0xCD, 0xCD}});
    tr_level level;
    EXPECT_EQ(read_desc(level, desc), "");
}

TEST(Tr4Layout, NothingAfterTheGeometryChunkIsRead) {
    std::vector<uint8_t> bytes = lw::write_level(lw::minimal_level(lw::tr4));
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5});  // where the samples would be
    tr_level level;
    EXPECT_EQ(read_bytes(level, bytes, lw::tr4), "");
}

// The level editor's extended target: a count of 2048 and a sound map of
// 4096 bytes where the layout has the demo data and a 740-byte map. The
// reading that ends at the geometry chunk's end is taken, the layout's when
// both would.
struct sound_map_case {
    // One file and what it should load as. The fillers are patched in when given, and an empty
    // list keeps those the writer puts there.
    const char* what;
    bool extended;
    uint16_t demo_data;
    std::vector<uint8_t> fillers;
    // Differs in meaning from demo_data, which is what gets written: in an extended file the count
    // of 2048 announces the larger map, so no demo data is expected.
    uint32_t demo_data_read;
};

TEST(Tr4Layout, ExtendedSoundMapsAndTheLayoutsOwnCountOf2048Load) {
    const sound_map_case cases[] = {
        {"extended sound map", true, 0, {}, 0},
        {"extended sound map, fillers 0xCDCD", true, 0, {0xCD, 0xCD, 0, 0, 0xCD, 0xCD}, 0},
        {"2048 demo data bytes and the layout's map", false, 2048, {}, 2048},
        {"2048 demo data bytes, fillers 0xCDCD", false, 2048, {0, 0, 0xCD, 0xCD, 0xCD, 0xCD}, 2048},
        {"the layout's usual file", false, 12, {}, 12},
    };
    for (const sound_map_case& k : cases) {
        SCOPED_TRACE(k.what);
        lw::level desc = distinct_level();
        desc.count_only.extended_sound_map = k.extended;
        desc.count_only.demo_data = k.demo_data;
        // Both lists lie behind the sound map. Taking 4096 bytes for 740 or the reverse would
        // shift the read by 3356 bytes, and the counts 3 and 5 would not come out.
        desc.count_only.sound_details = 3;
        desc.count_only.sample_indices = 5;
        if (!k.fillers.empty()) desc.patches.push_back({"geometry.fillers", 0, k.fillers});
        tr_level level;
        ASSERT_EQ(read_desc(level, desc), "");
        // The count that separates the two readings: 2048 for a layout file with that much demo
        // data, 0 for an extended one.
        EXPECT_EQ(level.demo_data.count(), k.demo_data_read);
        EXPECT_EQ(level.sound_details.count(), 3u);
        EXPECT_EQ(level.sample_indices.count(), 5u);
        // From here on the lists are those ahead of the map; they have to be complete whichever
        // reading is taken in the end.
        EXPECT_EQ(level.ai_objects.count(), 2u);
        EXPECT_EQ(level.rooms.count(), desc.rooms.size());
        EXPECT_EQ(level.moveables.count(), desc.moveables.size());
        EXPECT_EQ(level.mesh_indices.count(), desc.mesh_pointers.size());
        EXPECT_EQ(level.entities.count(), desc.entities.size());
        EXPECT_EQ(level.object_textures.count(), desc.object_textures.size());
    }
}

}  // namespace
