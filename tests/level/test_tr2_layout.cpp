// Second- and third-generation files: the parts that differ from the first
// generation and from each other (palettes and 16-bit pages up front, room,
// light, static mesh, box and entity variants, the lightmap position, the
// place of the object textures, the pages-only third-generation variant).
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

// Reads bytes as a level of generation `code`; returns the fatal message,
// "" when the read succeeded.
std::string read_bytes(tr_level& level, const std::vector<uint8_t>& bytes, int32_t code) {
    return fatal_message_of(
        [&] { read_level(level, SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), code); });
}

// The sample level with distinctive values in the fields whose conversion
// depends on the generation.
lw::level distinct_level(int32_t code) {
    lw::level l = lw::sample_level(code);
    l.palette[7] = {63, 1, 32};
    for (int k = 0; k < 4; ++k) l.palette16[9][k] = static_cast<uint8_t>(10 * k + 1);
    for (int i = 0; i < 8192; ++i) l.lightmap[i] = static_cast<uint8_t>(i * 7 + 3);

    lw::room& r = l.rooms[0];
    r.vertices[0].lighting = 100;
    r.vertices[0].attributes = 0x8011;
    r.vertices[0].lighting2 = 8191;
    r.ambient_intensity1 = 200;
    r.ambient_intensity2 = 300;
    r.light_mode = 2;
    r.extra_bytes[0] = 1;
    r.extra_bytes[1] = 2;
    r.extra_bytes[2] = 63;
    r.lights[0].intensity1 = 0x1234;
    r.lights[0].intensity2 = 0x8765;
    r.lights[0].fade1 = 70000;
    r.lights[0].fade2 = 80000;

    lw::room_static_mesh& placed = l.rooms[1].static_meshes[0];
    placed.intensity1 = 100;
    placed.intensity2 = 0x8000;

    l.entities[0].intensity1 = 100;
    l.entities[0].intensity2 = 0x8000;
    l.boxes[0].z_first = 3;
    l.boxes[0].z_second = 5;
    l.boxes[0].x_min = 2;
    l.boxes[0].x_max = 9;
    l.boxes[0].floor = 256;

    l.object_textures[5].vertices[2].x_coordinate = 0;
    l.object_textures[5].vertices[2].y_pixel = 77;

    l.count_only.sound_sources = 4;
    l.count_only.animated_texture_words = 6;
    l.count_only.cinematic_frames = 2;
    l.count_only.demo_data = 9;
    l.count_only.sound_details = 5;
    l.count_only.sample_indices = 3;
    return l;
}

TEST(Tr2Layout, PalettesPagesAndCountOnlyBlocks) {
    for (int32_t code : {lw::tr2, lw::tr2_lightmap_early, lw::tr3}) {
        SCOPED_TRACE(code);
        lw::level desc = distinct_level(code);
        tr_level level;
        ASSERT_EQ(read_bytes(level, lw::write_level(desc), code), "");

        EXPECT_EQ(level.game_version, code);
        EXPECT_EQ(level.palette[7].r, 252);
        EXPECT_EQ(level.palette[7].g, 4);
        EXPECT_EQ(level.palette[7].b, 128);
        EXPECT_EQ(level.palette[7].pad, 0);
        EXPECT_EQ(level.palette16[9].r, 4);
        EXPECT_EQ(level.palette16[9].g, 44);
        EXPECT_EQ(level.palette16[9].b, 84);
        EXPECT_EQ(level.palette16[9].a, 124);  // 31 * 4

        // Both page lists have the file's page count; no TR4 bookkeeping.
        EXPECT_EQ(level.num_textiles, 1u);
        EXPECT_EQ(level.textiles8.count(), 1u);
        EXPECT_EQ(level.textiles16.count(), 1u);
        EXPECT_EQ(level.textiles32.count(), 0u);
        EXPECT_EQ(level.num_misc_textiles, 0u);
        EXPECT_EQ(level.textiles32_loaded, 0);
        EXPECT_EQ(std::memcmp(level.textiles16[0].pixels, desc.textiles16[0].data(), 131072), 0);

        // The lightmap sits elsewhere for each variant; each must find it.
        EXPECT_EQ(std::memcmp(level.lightmap, desc.lightmap, 8192), 0);

        EXPECT_EQ(level.cameras.count(), 1u);
        EXPECT_EQ(level.sound_sources.count(), 4u);
        EXPECT_EQ(level.overlaps.count(), 4u);
        EXPECT_EQ(level.animated_textures.count(), 6u);
        EXPECT_EQ(level.cinematic_frames.count(), 2u);
        EXPECT_EQ(level.demo_data.count(), 9u);
        EXPECT_EQ(level.sound_details.count(), 5u);
        EXPECT_EQ(level.sample_indices.count(), 3u);
        EXPECT_EQ(level.samples.count(), 0u);
        EXPECT_EQ(level.flyby_cameras.count(), 0u);

        // Object textures come before the sprites (TR2) or after the
        // animated textures (TR3); either way all of them read back.
        ASSERT_EQ(level.object_textures.count(), desc.object_textures.size());
        EXPECT_EQ(level.object_textures[5].vertices[2].x_coordinate, 0);  // no TR4 fix-up
        EXPECT_EQ(level.object_textures[5].vertices[2].y_pixel, 77);
        EXPECT_EQ(level.sprite_textures.count(), 2u);
        EXPECT_EQ(level.entities.count(), 3u);
        EXPECT_EQ(level.rooms.count(), 3u);
        EXPECT_EQ(level.moveables.count(), 2u);
    }
}

TEST(Tr2Layout, SecondGenerationConvertsIntensities) {
    for (int32_t code : {lw::tr2, lw::tr2_lightmap_early}) {
        SCOPED_TRACE(code);
        tr_level level;
        ASSERT_EQ(read_bytes(level, lw::write_level(distinct_level(code)), code), "");

        const tr_room& room = level.rooms[0];
        const tr_room_vertex& v = room.vertices[0];
        EXPECT_EQ(v.lighting, (8191 - 100) * 4);
        EXPECT_EQ(v.attributes, 0x8011);
        EXPECT_EQ(v.lighting2, 0);
        EXPECT_FLOAT_EQ(v.colour[0], (8191 - 100) * 4 / 32767.0f);
        EXPECT_FLOAT_EQ(v.colour[2], v.colour[0]);
        EXPECT_FLOAT_EQ(v.colour[3], 255.0f);

        EXPECT_EQ(room.ambient_intensity1, (8191 - 200) * 4);
        EXPECT_EQ(room.ambient_intensity2, (8191 - 300) * 4);
        EXPECT_EQ(room.light_mode, 2);
        EXPECT_FLOAT_EQ(room.ambient_colour[0], (8191 - 200) * 4 / 32767.0f);
        EXPECT_FLOAT_EQ(room.ambient_colour[3], 1.0f);
        for (uint8_t b : room.extra_bytes) EXPECT_EQ(b, 0);

        // Lights keep their file values.
        const tr_room_light& light = room.lights[0];
        EXPECT_EQ(static_cast<uint16_t>(light.intensity1), 0x1234);
        EXPECT_EQ(static_cast<uint16_t>(light.intensity2), 0x8765);
        EXPECT_EQ(light.fade1, 70000u);
        EXPECT_EQ(light.fade2, 80000u);

        // Bit 15 keeps an intensity as read.
        const tr_room_static_mesh& placed = level.rooms[1].static_meshes[0];
        EXPECT_EQ(placed.intensity1, (8191 - 100) * 4);
        EXPECT_EQ(placed.intensity2, 0x8000);
        const tr_entity& e = level.entities[0];
        EXPECT_EQ(e.intensity1, 32364);
        EXPECT_EQ(static_cast<uint16_t>(e.intensity2), 0x8000);
    }
}

TEST(Tr2Layout, ThirdGenerationKeepsFileValues) {
    tr_level level;
    ASSERT_EQ(read_bytes(level, lw::write_level(distinct_level(lw::tr3)), lw::tr3), "");

    const tr_room& room = level.rooms[0];
    const tr_room_vertex& v = room.vertices[0];
    EXPECT_EQ(v.lighting, 100);
    EXPECT_EQ(v.attributes, 0x8011);
    EXPECT_EQ(v.lighting2, 8191);
    EXPECT_FLOAT_EQ(v.colour[0], 100 / 32767.0f);
    EXPECT_FLOAT_EQ(v.colour[3], 255.0f);
    EXPECT_EQ(room.ambient_intensity1, 200);
    EXPECT_EQ(room.ambient_intensity2, 300);
    EXPECT_EQ(room.light_mode, 0);
    EXPECT_EQ(room.extra_bytes[0], 4);
    EXPECT_EQ(room.extra_bytes[1], 8);
    EXPECT_EQ(room.extra_bytes[2], 252);
    EXPECT_EQ(room.extra_bytes[3], 0);

    const tr_room_static_mesh& placed = level.rooms[1].static_meshes[0];
    EXPECT_EQ(placed.intensity1, 100);
    EXPECT_EQ(placed.intensity2, 0x8000);
    EXPECT_EQ(level.entities[0].intensity1, 100);
    EXPECT_EQ(static_cast<uint16_t>(level.entities[0].intensity2), 0x8000);
}

TEST(Tr2Layout, BoxesAreInCellsOf1024) {
    for (int32_t code : {lw::tr2, lw::tr3}) {
        SCOPED_TRACE(code);
        tr_level level;
        ASSERT_EQ(read_bytes(level, lw::write_level(distinct_level(code)), code), "");
        const tr_box& b = level.boxes[0];
        EXPECT_EQ(b.z_min, -5120);
        EXPECT_EQ(b.z_max, -3072);
        EXPECT_EQ(b.x_min, 2048);
        EXPECT_EQ(b.x_max, 9216);
        EXPECT_EQ(b.true_floor, -256);
    }
}

TEST(Tr2Layout, LightmapPositionIsChosenByTheCodeOnly) {
    // A file written with the lightmap after the entities, read as if it came
    // before the cameras, takes other bytes for it (and then fails further on
    // or reads different counts) — the file itself does not tell.
    lw::level desc = distinct_level(lw::tr2);
    std::vector<uint8_t> bytes = lw::write_level(desc);
    tr_level late;
    ASSERT_EQ(read_bytes(late, bytes, lw::tr2), "");
    EXPECT_EQ(std::memcmp(late.lightmap, desc.lightmap, 8192), 0);

    tr_level early;
    read_bytes(early, bytes, lw::tr2_lightmap_early);
    EXPECT_NE(std::memcmp(early.lightmap, desc.lightmap, 8192), 0);
}

TEST(Tr2Layout, ThirdGenerationVersionWords) {
    for (uint32_t word : {0xFF080038u, 0xFF180038u}) {
        SCOPED_TRACE(word);
        lw::level desc = distinct_level(lw::tr3);
        desc.version_word = word;
        tr_level level;
        EXPECT_EQ(read_bytes(level, lw::write_level(desc), lw::tr3), "");
        EXPECT_EQ(level.rooms.count(), 3u);
    }
}

TEST(Tr2Layout, PagesOnlyVariantStopsAfterThePages) {
    lw::level desc = distinct_level(lw::tr3);
    desc.version_word = 0xFF180034u;
    std::vector<uint8_t> bytes = lw::write_level(desc);
    lw::marks marks;
    lw::write_level(desc, &marks);
    // Whatever follows the pages is not looked at.
    bytes.resize(marks.at("unused"));
    bytes.push_back(0xEE);

    tr_level level;
    ASSERT_EQ(read_bytes(level, bytes, lw::tr3), "");
    EXPECT_EQ(level.palette[7].r, 252);
    EXPECT_EQ(level.textiles8.count(), 1u);
    EXPECT_EQ(level.textiles16.count(), 1u);
    EXPECT_EQ(level.rooms.count(), 0u);
    EXPECT_EQ(level.meshes.count(), 0u);
    EXPECT_EQ(level.moveables.count(), 0u);
    EXPECT_EQ(level.entities.count(), 0u);

    convert_textiles(level);
    EXPECT_EQ(level.textiles32.count(), 1u);
}

TEST(Tr2Layout, ThirtyTwoBitPagesComeFromTheSixteenBitOnes) {
    lw::level desc = lw::sample_level(lw::tr2);
    tr_level level;
    ASSERT_EQ(read_bytes(level, lw::write_level(desc), lw::tr2), "");
    convert_textiles(level);
    ASSERT_EQ(level.textiles32.count(), 1u);
    // Block 5 sits at pixel (64, 64); 16-bit pixels carry its colour.
    const lw::rgb8 c = lw::block_colours()[5];
    const uint8_t* px = level.textiles32[0].pixels[64 + 10][64 + 10];
    EXPECT_EQ(px[0], c.r);
    EXPECT_EQ(px[1], c.g);
    EXPECT_EQ(px[2], c.b);
    EXPECT_EQ(px[3], 255);
}

}  // namespace
