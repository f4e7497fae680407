// The level's light decoded per generation, from file bytes built by hand:
// one room with one vertex and one lamp for each of the first four
// generations, read by the room reader; for the fifth, the vertex colour and
// the lamp colour are written by hand into a written room. The level writer
// never supplies the light words, so the writer and the decoder cannot share
// one wrong field.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "level/level_light.h"
#include "level/room_records.h"
#include "level_bytes.h"
#include "level_writer/sample_levels.h"
#include "level_writer/write_level.h"

namespace {

struct bytes {
    std::vector<uint8_t> b;
    bytes& u8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    bytes& u16(uint16_t v) { return u8(static_cast<uint8_t>(v)).u8(static_cast<uint8_t>(v >> 8)); }
    bytes& u32(uint32_t v) { return u16(static_cast<uint16_t>(v)).u16(static_cast<uint16_t>(v >> 16)); }
    bytes& f32(float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return u32(u);
    }
    bytes& add(const std::vector<uint8_t>& more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
};

// The file words of one light case.
struct light_case {
    const char* name;
    int32_t game_version;
    tr_gen gen;
    std::vector<uint8_t> vertex_light;  // the words after the vertex position
    std::vector<uint8_t> ambient;
    std::vector<uint8_t> lamp;          // after the lamp's position
    light_rgb vertex, ambient_rgb, lamp_rgb;
};

std::vector<uint8_t> words(std::initializer_list<uint16_t> w) {
    bytes b;
    for (uint16_t v : w) b.u16(v);
    return b.b;
}

// A room of one vertex at the origin and one lamp, in the generation's layout.
std::vector<uint8_t> room_bytes(const light_case& c) {
    bytes data;
    data.u16(1).u16(0).u16(0).u16(0).add(c.vertex_light);  // one vertex at 0, 0, 0
    data.u16(0).u16(0).u16(0);                               // no faces, no sprites
    bytes room;
    room.u32(0).u32(0).u32(0).u32(static_cast<uint32_t>(-1024));
    room.u32(static_cast<uint32_t>(data.b.size() / 2)).add(data.b);
    room.u16(0).u16(0).u16(0);  // portals, sectors along z and x
    room.add(c.ambient);
    room.u16(1).u32(0).u32(0).u32(0).add(c.lamp);
    room.u16(0).u16(0).u16(0);  // static meshes, alternate room, flags
    if (c.gen == tr_gen::tr3 || c.gen == tr_gen::tr4) room.u8(0).u8(0).u8(0);
    return room.b;
}

void expect_rgb(const light_rgb& got, const light_rgb& want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 1e-3f) << what;
    EXPECT_NEAR(got.g, want.g, 1e-3f) << what;
    EXPECT_NEAR(got.b, want.b, 1e-3f) << what;
}

std::vector<uint8_t> tr4_lamp(uint8_t type) {
    bytes b;
    b.u8(200).u8(100).u8(50).u8(type).u8(0).u8(16);
    b.f32(512.0f).f32(4096.0f).f32(0.0f).f32(0.0f);
    b.f32(0.0f).f32(0.0f).f32(0.0f);
    return b.b;
}

}  // namespace

TEST(level_light, each_generation_decodes_its_own_light_words) {
    const float q = 16380.0f / 32764.0f;  // TR1/TR2 file light 4096 after the reader
    const light_case cases[] = {
        // Light word 4096 of 0 (bright) .. 8191 (dark): half; lamp brightness 6144 of 8191.
        {"TR1", 0, tr_gen::tr1, words({4096}), words({4096}), bytes().u16(6144).u32(2048).b,
         {q, q, q}, {q, q, q}, {0.75f, 0.75f, 0.75f}},
        // lighting 1024 is three quarters; lighting2 (here a 15-bit colour) is not read.
        {"TR2", 3, tr_gen::tr2, words({1024, 0, 0x7C00}), words({1024, 0, 0}),
         bytes().u16(2048).u16(0).u32(2048).u32(0).b, {28668 / 32764.0f, 28668 / 32764.0f, 28668 / 32764.0f},
         {28668 / 32764.0f, 28668 / 32764.0f, 28668 / 32764.0f}, {2048 / 8191.0f, 2048 / 8191.0f, 2048 / 8191.0f}},
        // The colour in lighting2: red 31, green 16, blue 1; lamp bytes red 255, green 128 | blue 64.
        {"TR3", 5, tr_gen::tr3, words({0x1234, 0, (31 << 10) | (16 << 5) | 1}), words({16383, 0}),
         bytes().u16(0x80FF).u16(0x0040).u32(2048).u32(0).b, {1.0f, 16 / 31.0f, 1 / 31.0f},
         {16383 / 32767.0f, 16383 / 32767.0f, 16383 / 32767.0f}, {1.0f, 128 / 255.0f, 64 / 255.0f}},
        // Room colour 0x??RRGGBB over the two ambient words; lamp bytes as given.
        {"TR4", 6, tr_gen::tr4, words({0, 0, (8 << 10) | (24 << 5) | 31}), words({0x4080, 0x00C0}), tr4_lamp(1),
         {8 / 31.0f, 24 / 31.0f, 1.0f}, {0xC0 / 255.0f, 0x40 / 255.0f, 0x80 / 255.0f},
         {200 / 255.0f, 100 / 255.0f, 50 / 255.0f}},
    };
    for (const light_case& c : cases) {
        SCOPED_TRACE(c.name);
        tr_room room;
        byte_stream stream(room_bytes(c));
        const std::string fatal = fatal_message_of([&] { read_tr_room(stream.get(), room, c.gen); });
        ASSERT_EQ(fatal, "");
        ASSERT_EQ(room.vertices.count(), 1u);
        ASSERT_EQ(room.lights.count(), 1u);
        expect_rgb(room_vertex_light(room.vertices[0], c.game_version), c.vertex, "vertex");
        expect_rgb(room_ambient_light(room, c.game_version), c.ambient_rgb, "ambient");
        level_lamp lamp;
        ASSERT_TRUE(room_lamp(room.lights[0], c.game_version, lamp));
        expect_rgb(lamp.colour, c.lamp_rgb, "lamp");
    }
}

TEST(level_light, the_fifth_generation_takes_the_colours_the_file_gives) {
    lw::level d = lw::minimal_level(lw::tr5);
    lw::marks marks;
    std::vector<uint8_t> file = lw::write_level(d, &marks);
    const size_t body = marks.at("room0.body");
    // Header: layer count, layer offset, then the vertex offset.
    const size_t vertex_at = marks.at("room0.num_layers") + 8;
    const uint32_t vertices = file[vertex_at] | file[vertex_at + 1] << 8 | file[vertex_at + 2] << 16 |
                              static_cast<uint32_t>(file[vertex_at + 3]) << 24;
    const uint8_t bgra[4] = {51, 102, 204, 255};
    std::memcpy(&file[body + vertices + 24], bgra, 4);  // after position and normal
    const std::vector<uint8_t> colour = bytes().f32(0.25f).f32(0.5f).f32(1.0f).b;
    std::memcpy(&file[body + 12], colour.data(), colour.size());  // the first lamp, after its position

    level_outcome out = read_level_bytes(file, lw::tr5);
    ASSERT_EQ(out.fatal, "");
    const tr_room& room = out.level->rooms[0];
    ASSERT_GT(room.vertices.count(), 0u);
    expect_rgb(room_vertex_light(room.vertices[0], lw::tr5), {204 / 255.0f, 102 / 255.0f, 51 / 255.0f}, "vertex");
    level_lamp lamp;
    ASSERT_TRUE(room_lamp(room.lights[0], lw::tr5, lamp));
    expect_rgb(lamp.colour, {0.25f, 0.5f, 1.0f}, "lamp");
}

// Suns, shadows and fog bulbs light nothing near them; lamps fade with
// distance each by its generation's rule.
TEST(level_light, lamps_fade_by_their_generations_rule) {
    tr_room_light l;
    l.light_type = 0;
    level_lamp lamp;
    EXPECT_FALSE(room_lamp(l, 6, lamp)) << "a sun";
    l.light_type = 1;
    l.params[0] = 512.0f;
    l.params[1] = 1536.0f;
    ASSERT_TRUE(room_lamp(l, 6, lamp));
    EXPECT_FLOAT_EQ(lamp_falloff(lamp, 256.0f), 1.0f);
    EXPECT_FLOAT_EQ(lamp_falloff(lamp, 1024.0f), 0.5f);
    EXPECT_FLOAT_EQ(lamp_falloff(lamp, 2000.0f), 0.0f);

    l.fade1 = 1024;
    ASSERT_TRUE(room_lamp(l, 0, lamp));
    EXPECT_FLOAT_EQ(lamp_falloff(lamp, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(lamp_falloff(lamp, 1024.0f), 0.5f);  // I·f²/(d² + f²)
    l.fade1 = 0;
    ASSERT_TRUE(room_lamp(l, 3, lamp));
    EXPECT_FLOAT_EQ(lamp_falloff(lamp, 0.0f), 0.0f) << "no fade, no reach";
}

TEST(level_light, static_meshes_take_an_intensity_then_a_colour) {
    tr_room_static_mesh s;
    s.intensity1 = static_cast<uint16_t>(intensity_from_tr1(7168));
    EXPECT_NEAR(static_mesh_light(s, 0).r, 4092 / 32764.0f, 1e-4f);
    s.intensity1 = 0xFFFF;  // kept as read: the texture as it is
    EXPECT_FLOAT_EQ(static_mesh_light(s, 3).g, 0.5f);
    s.intensity1 = (31 << 10) | 31;
    expect_rgb(static_mesh_light(s, 5), {1.0f, 0.0f, 1.0f}, "TR3 colour");
}

// A lamp of the fourth or fifth generation with a float that is no finite
// number in its place, colour or radii lights nothing, so its room keeps
// the light it has without it; no falloff is ever NaN.
TEST(level_light, a_lamp_with_a_float_that_is_no_number_lights_nothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* label;
        size_t at;  // in the fifth generation's lamp record
        float value;
    } cases[] = {
        {"NaN position", 4, nan},    {"NaN red", 12, nan},         {"NaN blue", 20, nan},
        {"infinite green", 16, inf}, {"NaN inner radius", 28, nan}, {"NaN outer radius", 32, nan},
        {"infinite outer radius", 32, inf}, {"negative infinite inner radius", 28, -inf},
    };
    lw::level d = lw::minimal_level(lw::tr5);
    lw::marks marks;
    const std::vector<uint8_t> written = lw::write_level(d, &marks);
    const size_t lamp_at = marks.at("room0.body");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<uint8_t> file = written;
        const std::vector<uint8_t> value = bytes().f32(c.value).b;
        std::memcpy(&file[lamp_at + c.at], value.data(), value.size());
        level_outcome out = read_level_bytes(file, lw::tr5);
        ASSERT_EQ(out.fatal, "");
        level_lamp lamp;
        EXPECT_FALSE(room_lamp(out.level->rooms[0].lights[0], lw::tr5, lamp));
    }
    // The fourth generation's radii are raw floats too.
    tr_room_light l;
    l.light_type = 1;
    l.params[0] = 512.0f;
    l.params[1] = nan;
    level_lamp lamp;
    EXPECT_FALSE(room_lamp(l, 6, lamp));

    // A lamp that lights reaches a place that is no number not at all.
    l.params[1] = 1536.0f;
    ASSERT_TRUE(room_lamp(l, 6, lamp));
    EXPECT_EQ(lamp_falloff(lamp, nan), 0.0f);
    l.fade1 = 1024;
    ASSERT_TRUE(room_lamp(l, 0, lamp));
    EXPECT_EQ(lamp_falloff(lamp, nan), 0.0f);
}
