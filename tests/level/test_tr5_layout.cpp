// Fifth-generation files: three misc pages, the uncompressed level data
// after the page chunks, and the 'XELA' rooms with their header, lights,
// layers (whose vertex indices become room-wide), float vertices with
// normals and colour bytes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/level_file.h"
#include "level/textiles.h"
#include "level_writer/level_builders.h"
#include "level_writer/sample_levels.h"
#include "level_writer/write_level.h"
#include "support/fatal_catcher.h"

namespace {

// Loads a level from bytes in memory and returns the fatal message raised on the way, or an empty
// string when the load completes, which is why tests compare the result with "".
// SDL_RWFromConstMem reads the caller's bytes in place, so the vector has to stay alive and
// unchanged for the whole call.
std::string read_bytes(tr_level& level, const std::vector<uint8_t>& bytes, int32_t code) {
    return fatal_message_of(
        [&] { read_level(level, SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), code); });
}

// Round trip of a description: it is written to bytes, then read back under the version code the
// writer used. The level is filled in place, so a test can inspect it once the returned message
// proves empty.
std::string read_desc(tr_level& level, const lw::level& desc) {
    return read_bytes(level, lw::write_level(desc), desc.game_version);
}

// Only position and blue differ between vertices, so blue can serve as a mark of which vertex was
// read. The bytes run blue, green, red, alpha: 51 comes back as green 51 / 255 = 0.2, and 255 as a
// full red in colour[0].
lw::room_vertex vertex(int16_t x, int16_t y, int16_t z, uint8_t blue) {
    lw::room_vertex v;
    v.position = {x, y, z};
    v.normal = {0.0f, -1.0f, 0.5f};
    v.colour_bgra[0] = blue;
    v.colour_bgra[1] = 51;
    v.colour_bgra[2] = 255;
    v.colour_bgra[3] = 0;
    return v;
}

// A room of two layers: ten vertices with two rectangles and a triangle,
// then six vertices with one rectangle and one triangle. Face indices in the
// description count from their layer's first vertex, as in the file.
lw::room layered_room() {
    lw::room r;
    r.x = 1024;
    r.y = 300;
    r.z = 2048;
    // Both heights change sign on load, to -512 and 1536, while the room's own y of 300 keeps its
    // sign. The values differ in size and sign so that a swap or a missed negation shows.
    r.y_bottom = 512;
    r.y_top = -1536;
    r.num_z_sectors = 2;
    r.num_x_sectors = 3;
    // One sector for each cell of the 2 by 3 grid. The marked sector is not the first, so a wrong
    // record size or count would move its index of 44 elsewhere.
    r.sectors.resize(6);
    r.sectors[4].fd_index = 44;
    // Blue comes first here and red first in the loaded room. All four bytes differ, so any mix-up
    // of channels is seen: red is expected as 102 / 255 and blue as 0.
    r.colour_bgra[0] = 0;
    r.colour_bgra[1] = 51;
    r.colour_bgra[2] = 102;
    r.colour_bgra[3] = 255;
    r.alternate_room = 5;
    r.flags = 0x0042;
    // Each vertex carries its own number in every part that varies: number 9 is written as (90,
    // -9, 27) with blue 9, and should load as (90, 9, -27).
    for (int i = 0; i < 16; ++i) r.vertices.push_back(vertex(int16_t(i * 10), int16_t(-i), int16_t(i * 3), uint8_t(i)));
    // The faces of all layers share these lists, in layer order. The first two rectangles belong
    // to the first layer and the third to the second, so {0, 1, 2, 5} there means room vertices
    // 10, 11, 12 and 15.
    r.rectangles = {{{0, 1, 2, 3}, 7, 1}, {{6, 7, 8, 9}, 8, 0}, {{0, 1, 2, 5}, 9, 2}};
    r.triangles = {{{3, 4, 5}, 10, 0}, {{0, 1, 2}, 11, 4}};
    lw::room_layer first;
    // The layer counts have to add up to the room's lists: 10 + 6 vertices, 2 + 1 rectangles and 1
    // + 1 triangles. Change a list above and these must change with it.
    first.num_vertices = 10;
    first.num_rectangles = 2;
    first.num_triangles = 1;
    first.layer_value1 = 0x1111;
    first.layer_value4 = 0x4444;
    first.bounds[0] = {1.0f, 2.0f, 3.0f};
    first.bounds[1] = {-4.0f, 5.0f, -6.0f};
    first.layer_tail[0] = -7;
    first.layer_tail[5] = 99;
    lw::room_layer second;
    second.num_vertices = 6;
    second.num_rectangles = 1;
    second.num_triangles = 1;
    r.layers = {first, second};

    lw::room_light light;
    // Three different values, so that each axis can be told apart: x keeps its sign on load, y and
    // z are negated, giving (100, 200, -300).
    light.position = {100, -200, 300};
    light.params[0] = 3.5f;
    light.params[1] = 4096.0f;
    light.direction = {0.0f, 1.0f, 0.0f};
    light.position2 = {1, 2, 3};
    light.direction2 = {-4, 5, -6};
    light.light_type = 3;
    r.lights.push_back(light);

    lw::room_static_mesh placed;
    placed.position = {1500, -100, 2500};
    // Half of the 16-bit circle: 0x8000 * 360 / 65536 is 180 degrees, and the loaded angle is
    // negated to -180.
    placed.rotation = 0x8000;
    placed.intensity1 = 0x1234;
    placed.intensity2 = 0x8000;
    placed.object_id = lw::sample::static_id;
    r.static_meshes.push_back(placed);
    return r;
}

lw::level layered_level() {
    lw::level l = lw::sample_level(lw::tr5);
    // The replaced room sits between two untouched ones, so a room block read too short or too
    // long would also disturb what follows it.
    l.rooms[1] = layered_room();
    return l;
}

TEST(Tr5Layout, PagesWithThreeMiscPages) {
    lw::level desc = lw::sample_level(lw::tr5);
    ASSERT_EQ(desc.misc_textiles.size(), 3u);
    tr_level level;
    ASSERT_EQ(read_desc(level, desc), "");
    EXPECT_EQ(level.num_misc_textiles, 3u);
    // The total includes the misc pages: one ordinary page at index 0, then the three misc pages
    // at 1 to 3, which the loop below checks by their grey value of 128.
    EXPECT_EQ(level.num_textiles, 4u);
    EXPECT_EQ(level.textiles32_loaded, 1);
    ASSERT_EQ(level.textiles32.count(), 4u);
    const lw::rgb8 c = lw::block_colours()[0];
    EXPECT_EQ(level.textiles32[0].pixels[1][1][0], c.r);
    EXPECT_EQ(level.textiles32[0].pixels[1][1][2], c.b);
    for (uint32_t p = 1; p < 4; ++p) EXPECT_EQ(level.textiles32[p].pixels[200][9][1], 128) << p;
}

TEST(Tr5Layout, SixteenBitPagesWithThreeMiscSlots) {
    lw::level desc = lw::sample_level(lw::tr5);
    // Without 32-bit pages the level has to supply its picture from the 16-bit ones. The 32-bit
    // list still has four slots after reading, but page 0 is compared only after convert_textiles
    // has run.
    desc.textiles32.clear();
    tr_level level;
    ASSERT_EQ(read_desc(level, desc), "");
    ASSERT_EQ(level.textiles16.count(), 4u);
    ASSERT_EQ(level.textiles32.count(), 4u);
    convert_textiles(level);
    const lw::rgb8 c = lw::block_colours()[0];
    // The match is exact, so the sample's block colour has to be one that survives being stored in
    // 16 bits. Alpha is expected to be fully opaque.
    EXPECT_EQ(level.textiles32[0].pixels[1][1][0], c.r);
    EXPECT_EQ(level.textiles32[0].pixels[1][1][3], 255);
    EXPECT_EQ(level.textiles32[1].pixels[1][1][0], 128);
}

TEST(Tr5Layout, RoomHeaderLightsAndStaticMeshes) {
    tr_level level;
    ASSERT_EQ(read_desc(level, layered_level()), "");
    ASSERT_EQ(level.rooms.count(), 3u);
    const tr_room& room = level.rooms[1];

    EXPECT_FLOAT_EQ(room.x, 1024.0f);
    EXPECT_FLOAT_EQ(room.y, 300.0f);
    // Of the room's position only z is negated; y keeps its sign here, unlike the y of lights,
    // meshes and vertices inside the room.
    EXPECT_FLOAT_EQ(room.z, -2048.0f);
    EXPECT_FLOAT_EQ(room.y_bottom, -512.0f);
    EXPECT_FLOAT_EQ(room.y_top, 1536.0f);
    EXPECT_EQ(room.num_z_sectors, 2);
    EXPECT_EQ(room.num_x_sectors, 3);
    ASSERT_EQ(room.sectors.count(), 6u);
    EXPECT_EQ(room.sectors[4].fd_index, 44);
    EXPECT_FLOAT_EQ(room.ambient_colour[0], 102 / 255.0f);
    EXPECT_FLOAT_EQ(room.ambient_colour[1], 51 / 255.0f);
    EXPECT_FLOAT_EQ(room.ambient_colour[2], 0.0f);
    EXPECT_FLOAT_EQ(room.ambient_colour[3], 1.0f);
    EXPECT_EQ(room.ambient_intensity1, 0x7FFF);
    EXPECT_EQ(room.ambient_intensity2, 0x7FFF);
    EXPECT_EQ(room.light_mode, 0);
    // Kept, unlike the classic reader's 0, so that "none" (-1) is not room 0.
    EXPECT_EQ(room.alternate_room, 5);
    EXPECT_EQ(room.flags, 0x0042);
    EXPECT_EQ(room.num_sprites, 0u);
    EXPECT_EQ(room.sprites.count(), 0u);

    ASSERT_EQ(room.lights.count(), 1u);
    const tr_room_light& light = room.lights[0];
    EXPECT_FLOAT_EQ(light.position.x, 100.0f);
    EXPECT_FLOAT_EQ(light.position.y, 200.0f);
    EXPECT_FLOAT_EQ(light.position.z, -300.0f);
    EXPECT_FLOAT_EQ(light.params[0], 3.5f);
    EXPECT_FLOAT_EQ(light.params[1], 4096.0f);
    EXPECT_FLOAT_EQ(light.params[2], 0.0f);
    EXPECT_FLOAT_EQ(light.direction.y, -1.0f);
    // The second position and direction are whole numbers in the description but follow the same
    // sign rule as the float ones: (1, 2, 3) becomes (1, -2, -3) and (-4, 5, -6) becomes (-4, -5,
    // 6).
    EXPECT_FLOAT_EQ(light.position2.x, 1.0f);
    EXPECT_FLOAT_EQ(light.position2.y, -2.0f);
    EXPECT_FLOAT_EQ(light.position2.z, -3.0f);
    EXPECT_FLOAT_EQ(light.direction2.x, -4.0f);
    EXPECT_FLOAT_EQ(light.direction2.y, -5.0f);
    EXPECT_FLOAT_EQ(light.direction2.z, 6.0f);
    EXPECT_EQ(light.light_type, 3);
    EXPECT_EQ(light.intensity1, 0);

    ASSERT_EQ(room.static_meshes.count(), 1u);
    const tr_room_static_mesh& placed = room.static_meshes[0];
    EXPECT_FLOAT_EQ(placed.position.z, -2500.0f);
    EXPECT_FLOAT_EQ(placed.rotation, -180.0f);
    EXPECT_EQ(placed.intensity1, 0x1234);
    EXPECT_EQ(placed.intensity2, 0x8000);
    EXPECT_EQ(placed.object_id, lw::sample::static_id);

    // The sample's portals between the rooms survive the room block.
    EXPECT_EQ(level.rooms[0].portals.count(), 1u);
}

TEST(Tr5Layout, LayersJoinIntoRoomWideLists) {
    lw::room desc = layered_room();
    tr_level level;
    ASSERT_EQ(read_desc(level, layered_level()), "");
    const tr_room& room = level.rooms[1];

    ASSERT_EQ(room.num_layers, 2u);
    ASSERT_EQ(room.layers.count(), 2u);
    const tr5_room_layer& first = room.layers[0];
    EXPECT_EQ(first.num_vertices, 10);
    EXPECT_EQ(first.num_rectangles, 2);
    EXPECT_EQ(first.num_triangles, 1);
    EXPECT_EQ(first.layer_value1, 0x1111);
    EXPECT_EQ(first.layer_value4, 0x4444);
    // The corners are negated in y and z where they stand and are not sorted again afterwards:
    // bounds[0] stays the corner that began as (1, 2, 3), although its y and z are now the
    // negative ones.
    EXPECT_FLOAT_EQ(first.bounds[0].y, -2.0f);
    EXPECT_FLOAT_EQ(first.bounds[0].z, -3.0f);
    EXPECT_FLOAT_EQ(first.bounds[1].x, -4.0f);
    EXPECT_FLOAT_EQ(first.bounds[1].z, 6.0f);
    EXPECT_EQ(first.layer_tail[0], -7);
    EXPECT_EQ(first.layer_tail[5], 99);
    EXPECT_EQ(room.layers[1].num_vertices, 6);

    ASSERT_EQ(room.num_rectangles, 3u);
    ASSERT_EQ(room.num_triangles, 2u);
    // First layer as in the file, second one shifted by ten vertices.
    const uint16_t rect_expected[3][4] = {{0, 1, 2, 3}, {6, 7, 8, 9}, {10, 11, 12, 15}};
    for (int f = 0; f < 3; ++f)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(room.rectangles[f].vertices[k], rect_expected[f][k]) << f << k;
    // Joining the layers shifts vertex indices only; texture and effects of a second-layer face
    // arrive as they were written.
    EXPECT_EQ(room.rectangles[2].texture, 9);
    EXPECT_EQ(room.rectangles[2].effects, 2);
    // The first layer's triangle {3, 4, 5} has a base of 0 and stays as it is, while {0, 1, 2}
    // from the second becomes {10, 11, 12}.
    EXPECT_EQ(room.triangles[0].vertices[2], 5);
    EXPECT_EQ(room.triangles[1].vertices[0], 10);
    EXPECT_EQ(room.triangles[1].vertices[2], 12);
    EXPECT_EQ(room.triangles[1].effects, 4);

    ASSERT_EQ(room.num_vertices, 16u);
    ASSERT_EQ(room.vertices.count(), 16u);
    // These are the first and last vertex of each layer, where a wrong count or a gap between the
    // layers' vertex blocks would show first.
    for (uint32_t i : {0u, 9u, 10u, 15u}) {
        SCOPED_TRACE(i);
        const tr_room_vertex& v = room.vertices[i];
        EXPECT_FLOAT_EQ(v.position.x, i * 10.0f);
        EXPECT_FLOAT_EQ(v.position.y, float(i));
        EXPECT_FLOAT_EQ(v.position.z, -3.0f * i);
        EXPECT_FLOAT_EQ(v.normal.y, 1.0f);
        EXPECT_FLOAT_EQ(v.normal.z, -0.5f);
        EXPECT_FLOAT_EQ(v.colour[0], 1.0f);
        EXPECT_FLOAT_EQ(v.colour[1], 51 / 255.0f);
        EXPECT_FLOAT_EQ(v.colour[2], i / 255.0f);
        EXPECT_FLOAT_EQ(v.colour[3], 0.0f);
        EXPECT_EQ(v.lighting, 0);
        EXPECT_EQ(v.attributes, 0);
        EXPECT_EQ(v.lighting2, 0);
    }
}

TEST(Tr5Layout, HeaderEdgeValuesAreAccepted) {
    // A triangle count of 0xCDCDCDCD means none; 512 lights are allowed.
    lw::level desc = lw::sample_level(lw::tr5);
    // The count patched in below will be taken as none, so the room must hold no triangle data;
    // otherwise those bytes would be left in the way of what is read next.
    ASSERT_TRUE(desc.rooms[0].triangles.empty());
    // The patch replaces the four bytes of the count after writing. They are all equal, so byte
    // order plays no part.
    desc.patches.push_back({"room0.num_triangles", 0, {0xCD, 0xCD, 0xCD, 0xCD}});
    desc.rooms[2].lights.assign(512, desc.rooms[2].lights[0]);
    tr_level level;
    ASSERT_EQ(read_desc(level, desc), "");
    EXPECT_EQ(level.rooms[0].num_triangles, 0u);
    EXPECT_EQ(level.rooms[2].lights.count(), 512u);
}

// A room whose layers hold the given rectangle and triangle counts, four
// vertices each; every face's texture is its room-wide index.
lw::room room_of_layers(const std::vector<std::pair<uint16_t, uint16_t>>& rectangles_triangles) {
    // Header, sectors, light and static mesh stay those of the layered room; only the geometry is
    // rebuilt, so a failure can be put down to the counts.
    lw::room r = layered_room();
    r.vertices.clear();
    r.rectangles.clear();
    r.triangles.clear();
    r.layers.clear();
    for (const auto& counts : rectangles_triangles) {
        // Four vertices are just enough for the face indices 0 to 3 used below, and they make each
        // layer's base 4 higher than the one before.
        for (int i = 0; i < 4; ++i) r.vertices.push_back(vertex(int16_t(i), 0, 0, 0));
        lw::room_layer layer;
        layer.num_vertices = 4;
        layer.num_rectangles = counts.first;
        layer.num_triangles = counts.second;
        // The texture is the list's size before the push, so numbering runs on across layers:
        // after a layer of 512 rectangles, the next one starts at texture 512.
        for (uint16_t i = 0; i < counts.first; ++i)
            r.rectangles.push_back({{0, 1, 2, 3}, uint16_t(r.rectangles.size()), 0});
        for (uint16_t i = 0; i < counts.second; ++i)
            r.triangles.push_back({{1, 2, 3}, uint16_t(r.triangles.size()), 0});
        r.layers.push_back(layer);
    }
    return r;
}

TEST(Tr5Layout, PolygonCountBoundsHoldForTheWholeRoom) {
    // The header's room-wide counts are bounded, not each layer's.
    struct bound_case {
        const char* name;
        std::vector<std::pair<uint16_t, uint16_t>> layers;  // rectangles, triangles
        std::string message;
    };
    const std::string room = "read_tr5_room: ";
    // The cases sit on each limit and one past it. Two layers of {512, 256} reach exactly 1024 and
    // 512 and must load, while 257 + 256 = 513 triangles must fail though neither layer is over by
    // itself.
    const bound_case cases[] = {
        {"512 triangles", {{0, 512}}, ""},
        {"1024 rectangles", {{1024, 0}}, ""},
        {"both bounds over two layers", {{512, 256}, {512, 256}}, ""},
        {"513 triangles", {{0, 513}}, room + "num_triangles > 512"},
        {"1025 rectangles", {{1025, 0}}, room + "num_rectangles > 1024"},
        {"513 triangles, no layer over", {{0, 257}, {0, 256}}, room + "num_triangles > 512"},
        {"1025 rectangles, no layer over", {{513, 0}, {512, 0}}, room + "num_rectangles > 1024"},
    };
    for (const bound_case& c : cases) {
        SCOPED_TRACE(c.name);
        lw::level desc = lw::sample_level(lw::tr5);
        desc.rooms[1] = room_of_layers(c.layers);
        tr_level level;
        ASSERT_EQ(read_desc(level, desc), c.message);
        // A case that expects a fatal error ends here, since its load was broken off and the level
        // holds no finished room to compare.
        if (!c.message.empty()) continue;

        const lw::room& want = desc.rooms[1];
        const tr_room& got = level.rooms[1];
        ASSERT_EQ(got.num_rectangles, want.rectangles.size());
        ASSERT_EQ(got.num_triangles, want.triangles.size());
        ASSERT_EQ(got.rectangles.count(), want.rectangles.size());
        ASSERT_EQ(got.triangles.count(), want.triangles.size());
        ASSERT_EQ(got.num_vertices, want.vertices.size());
        // Every face read in order; the last layer's shifted past the others' vertices.
        const uint16_t last_base = uint16_t(4 * (c.layers.size() - 1));
        for (uint32_t i = 0; i < got.num_rectangles; ++i) ASSERT_EQ(got.rectangles[i].texture, i);
        for (uint32_t i = 0; i < got.num_triangles; ++i) ASSERT_EQ(got.triangles[i].texture, i);
        // Some cases have no faces of one kind, and the unsigned count minus 1 would then wrap to
        // a huge index. With two layers the base is 4, so the last rectangle ends at vertex 7 and
        // the last triangle starts at vertex 5.
        if (got.num_rectangles > 0) {
            EXPECT_EQ(got.rectangles[got.num_rectangles - 1].vertices[3], last_base + 3);
        }
        if (got.num_triangles > 0) {
            EXPECT_EQ(got.triangles[got.num_triangles - 1].vertices[0], last_base + 1);
        }
        // The room after still loads where it should.
        EXPECT_EQ(level.rooms[2].num_x_sectors, desc.rooms[2].num_x_sectors);
    }
}

TEST(Tr5Layout, LevelRecordsAfterTheRooms) {
    lw::level desc = lw::sample_level(lw::tr5);
    desc.object_textures[2].tile_flags = 0x80;
    // A corner coordinate of 0 is not kept as it is: the reader is expected to turn it into 1.
    desc.object_textures[2].vertices[3].y_coordinate = 0;
    // These two lists are described by their number alone, so the checks below look at how many
    // records were loaded and not at what they hold.
    desc.count_only.flyby_cameras = 3;
    desc.count_only.ai_objects = 4;
    desc.byte_before_tex = 4;
    tr_level level;
    ASSERT_EQ(read_desc(level, desc), "");
    EXPECT_EQ(level.game_version, lw::tr5);
    EXPECT_EQ(level.object_textures.count(), desc.object_textures.size());
    EXPECT_EQ(level.object_textures[2].tile_flags, 0x80);
    EXPECT_EQ(level.object_textures[2].vertices[3].y_coordinate, 1);
    // A late record is compared as well, because an error in the record size grows with the index
    // and could go unnoticed in the first ones.
    EXPECT_EQ(level.object_textures[15].vertices[2].x_pixel, desc.object_textures[15].vertices[2].x_pixel);
    ASSERT_EQ(level.moveables.count(), 2u);
    EXPECT_EQ(level.moveables[1].object_id, uint32_t(lw::sample::creature_id));
    // The second moveable's animations start at index player_animations, so the animation checked
    // next, one before it, is the last ahead of them.
    EXPECT_EQ(level.moveables[1].animation_index, lw::sample::player_animations);
    EXPECT_EQ(level.animations[lw::sample::player_animations - 1].speed_lateral, -0x00010000);
    EXPECT_EQ(level.meshes.count(), 6u);
    EXPECT_EQ(level.sprite_sequences.count(), 2u);
    EXPECT_EQ(level.sprite_sequences[1].length, 1);
    EXPECT_EQ(level.boxes.count(), 3u);
    EXPECT_EQ(level.entities.count(), 3u);
    EXPECT_EQ(level.entities[1].intensity1, 0x1000);
    EXPECT_EQ(level.flyby_cameras.count(), 3u);
    EXPECT_EQ(level.ai_objects.count(), 4u);
    EXPECT_EQ(level.cameras.count(), 1u);
    EXPECT_EQ(level.floor_data_size, desc.floor_data.size());
}

}  // namespace
