// Corrupt first-generation files: each corruption ends the read with exactly
// its fatal message, never with a crash, an absurd allocation or a hang.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "level/level_file.h"
#include "level/mesh_records.h"
#include "level_bytes.h"
#include "level_writer/sample_levels.h"
#include "level_writer/write_level.h"
#include "support/fatal_catcher.h"
#include "support/test_levels.h"

namespace {

using bytes_t = std::vector<uint8_t>;
using edit_desc = std::function<void(lw::level&)>;
using edit_bytes = std::function<void(bytes_t&, const lw::marks&)>;

struct corruption {
    const char* what;
    edit_desc desc;
    edit_bytes bytes;
    const char* message;
};

// Cuts the file `offset` bytes after a mark.
edit_bytes cut_at(const char* mark, size_t offset) {
    return [=](bytes_t& b, const lw::marks& m) { b.resize(m.at(mark) + offset); };
}
edit_bytes set32(const char* mark, size_t offset, uint32_t v) {
    return [=](bytes_t& b, const lw::marks& m) { put_u32(b, m.at(mark) + offset, v); };
}
edit_bytes set16(const char* mark, size_t offset, uint16_t v) {
    return [=](bytes_t& b, const lw::marks& m) { put_u16(b, m.at(mark) + offset, v); };
}
edit_bytes both(edit_bytes a, edit_bytes b) {
    return [=](bytes_t& bytes, const lw::marks& m) {
        a(bytes, m);
        b(bytes, m);
    };
}

std::string read_corrupted(const corruption& c) {
    lw::level d = lw::sample_level(lw::tr1);
    if (c.desc) c.desc(d);
    lw::marks marks;
    bytes_t bytes = lw::write_level(d, &marks);
    if (c.bytes) c.bytes(bytes, marks);
    return read_level_bytes(bytes, 0).fatal;
}

// Every message a first-generation read may end with.
const std::set<std::string>& tr1_messages() {
    static const std::set<std::string> messages = {
        "", "read_bit8", "read_bitu8", "read_bit16", "read_bitu16", "read_bit32", "read_bitu32",
        "read_tr_textile8", "Wrong level version", "Bad value for 'unused'",
        "read_tr_level: num_mesh_trees % 4 != 0", "read_tr_room_portal: normal not on world axis",
        "read_tr_mesh_data: SDL_RWread(buffer)", "read_tr_level: frame_data: SDL_RWread(buffer)",
        "read_tr_moveable: mesh_tree_index", "object_texture.tile > 64", "object_texture.tile_flags != 0",
        "sprite_texture.tile > 64", "read_tr_mesh: negative count", "read_tr_mesh_data: mesh data read too often",
        "read_tr_anim_commands: an animation's commands run past the end of the block",
        "read_tr_anim_commands: the animations' command lists overlap",
        "read_tr_level: samples: SDL_RWread(buffer)", "read_tr_level: sample offset past the samples",
    };
    return messages;
}

// Damages a file at random after `from`: a few bytes overwritten, and
// sometimes the end cut off. Each read must end with a known message.
void expect_random_damage_ends_cleanly(const bytes_t& file, size_t from, int rounds, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int round = 0; round < rounds; ++round) {
        bytes_t bytes = file;
        std::uniform_int_distribution<size_t> where(from, bytes.size() - 1);
        int damage = 1 + static_cast<int>(rng() % 8);
        for (int k = 0; k < damage; ++k) {
            size_t at = where(rng);
            bytes[at] = (rng() % 4 == 0) ? 0xFF : static_cast<uint8_t>(rng());
        }
        if (rng() % 3 == 0) bytes.resize(where(rng));
        std::string message = read_level_bytes(bytes, 0).fatal;
        EXPECT_TRUE(tr1_messages().count(message)) << "round " << round << ": " << message;
    }
}

}  // namespace

TEST(CorruptTr1, SampleReadsCleanly) {
    EXPECT_EQ(read_corrupted({"none", nullptr, nullptr, ""}), "");
}

TEST(CorruptTr1, EachCorruptionEndsWithItsMessage) {
    const corruption cases[] = {
        // Layout checks.
        {"TR2 version word", [](lw::level& d) { d.version_word = 0x2D; }, nullptr, "Wrong level version"},
        {"unused word", nullptr, set32("unused", 0, 1), "Bad value for 'unused'"},
        {"mesh tree words", nullptr, set32("mesh_trees", 0, 6), "read_tr_level: num_mesh_trees % 4 != 0"},
        // Record checks.
        {"portal normal zero", [](lw::level& d) { d.rooms[0].portals[0].normal = {0, 0, 0}; }, nullptr,
         "read_tr_room_portal: normal not on world axis"},
        {"portal normal diagonal", [](lw::level& d) { d.rooms[1].portals[1].normal = {1, 1, 0}; }, nullptr,
         "read_tr_room_portal: normal not on world axis"},
        {"moveable mesh tree offset", [](lw::level& d) { d.moveables[0].mesh_tree_offset = 6; }, nullptr,
         "read_tr_moveable: mesh_tree_index"},
        {"object texture tile", [](lw::level& d) { d.object_textures[3].tile = 65; }, nullptr,
         "object_texture.tile > 64"},
        {"object texture flags", [](lw::level& d) { d.object_textures[0].tile_flags = 0x80; }, nullptr,
         "object_texture.tile_flags != 0"},
        {"sprite texture tile", [](lw::level& d) { d.sprite_textures[0].tile = 65; }, nullptr,
         "sprite_texture.tile > 64"},
        // Blocks read in one piece.
        {"mesh data cut", nullptr, cut_at("mesh0", 3), "read_tr_mesh_data: SDL_RWread(buffer)"},
        {"mesh data words beyond the file", nullptr, set32("mesh_data", 0, 0x7FFFFFFF),
         "read_tr_mesh_data: SDL_RWread(buffer)"},
        {"frame data cut", nullptr, cut_at("frame_data", 7), "read_tr_level: frame_data: SDL_RWread(buffer)"},
        {"frame words beyond the file", nullptr, set32("frame_data", 0, 0xFFFFFFFF),
         "read_tr_level: frame_data: SDL_RWread(buffer)"},
        // Files that end early stop at the primitive that runs out.
        {"cut in the version", nullptr, [](bytes_t& b, const lw::marks&) { b.resize(2); }, "read_bitu32"},
        {"cut in a page", nullptr, cut_at("num_textiles", 4 + 100), "read_tr_textile8"},
        {"cut in a room header", nullptr, cut_at("room0", 2), "read_bit32"},
        {"cut in a room count", nullptr, cut_at("room2.vertices", 1), "read_bitu16"},
        {"cut in a room vertex", nullptr, cut_at("room2.vertices", 3), "read_bit16"},
        {"cut in a texture corner", nullptr, cut_at("object_textures", 8), "read_bit8"},
        // An animation's 32-bit speeds are read as two 16-bit halves.
        {"cut in a speed's low half", nullptr, cut_at("animations", 4 + 9), "read_bitu16"},
        {"cut in a speed's high half", nullptr, cut_at("animations", 4 + 11), "read_bit16"},
        {"cut in an acceleration", nullptr, cut_at("animations", 4 + 15), "read_bit16"},
        // A list the file cannot hold is read as far as it goes: the
        // checks of the records before the end still come first.
        {"bad tile, then the file ends", [](lw::level& d) { d.object_textures[0].tile = 65; },
         cut_at("object_textures", 4 + 20 + 5), "object_texture.tile > 64"},
        {"good tiles, then the file ends", nullptr, cut_at("object_textures", 4 + 20 + 5), "read_bitu8"},
        {"bad tile in the record the file ends in", [](lw::level& d) { d.object_textures[1].tile = 65; },
         cut_at("object_textures", 4 + 20 + 3), "object_texture.tile > 64"},
        {"cut in the palette", nullptr, cut_at("palette", 10), "read_bitu8"},
        {"cut in the lightmap", nullptr, cut_at("lightmap", 8000), "read_bitu8"},
        {"cut in the sample indices count", nullptr, cut_at("sample_indices", 3), "read_bitu32"},
        // Counts beyond what the file holds are short reads found before
        // any storage is taken for them.
        {"page count", nullptr, set32("num_textiles", 0, 0xFFFFFFFF), "read_tr_textile8"},
        // Rooms beyond the real ones are read from the blocks that follow.
        {"room count", nullptr, set16("num_rooms", 0, 0xFFFF), "read_tr_room_portal: normal not on world axis"},
        {"room count, file cut in a later room", nullptr,
         both(set16("num_rooms", 0, 0xFFFF), cut_at("room2.vertices", 1)), "read_bitu16"},
        {"room count, file cut after it", nullptr,
         both(set16("num_rooms", 0, 0xFFFF), cut_at("num_rooms", 2)), "read_bit32"},
        {"sector grid, file cut after it", nullptr,
         both(both(set16("room0.sectors", 0, 0xFFFF), set16("room0.sectors", 2, 0xFFFF)),
              cut_at("room0.sectors", 4)),
         "read_bitu16"},
        {"entity count, file cut after it", nullptr,
         both(set32("entities", 0, 0xFFFFFFFF), cut_at("entities", 4)), "read_bit16"},
        {"room data words beyond the file", nullptr, set32("room0.data_words", 0, 0xFFFFFFFF), "read_bitu16"},
        {"mesh pointer beyond the mesh data", nullptr, set32("mesh_pointers", 4, 0xFFFFFFF0), "read_bit16"},
        {"negative mesh vertex count", nullptr, set16("mesh1", 10, 0xFFFF), "read_tr_mesh: negative count"},
        {"a mass of pointers to one mesh",
         [](lw::level& d) { d.mesh_pointers.assign(20000, 0); }, nullptr,
         "read_tr_mesh_data: mesh data read too often"},
    };
    for (const corruption& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read_corrupted(c), c.message);
    }
}

// Every count of the file set to its largest value: the read ends in a
// short read (or, for the trailing skipped blocks, succeeds), and memory
// stays bounded by the file's size.
TEST(CorruptTr1, LargestCountsStayBounded) {
    struct count_field {
        const char* mark;
        size_t offset;
        int width;
    };
    const count_field counts[] = {
        {"num_textiles", 0, 4},      {"num_rooms", 0, 2},         {"room0.data_words", 0, 4},
        {"room0.vertices", 0, 2},    {"room0.rectangles", 0, 2},  {"room0.triangles", 0, 2},
        {"room0.sprites", 0, 2},     {"room0.portals", 0, 2},     {"room0.sectors", 0, 2},
        {"room0.sectors", 2, 2},     {"room0.lights", 0, 2},      {"room0.static_meshes", 0, 2},
        {"floor_data", 0, 4},        {"mesh_data", 0, 4},         {"mesh_pointers", 0, 4},
        {"mesh0", 10, 2},            {"animations", 0, 4},        {"state_changes", 0, 4},
        {"anim_dispatches", 0, 4},   {"anim_commands", 0, 4},     {"frame_data", 0, 4},
        {"moveables", 0, 4},         {"static_meshes", 0, 4},     {"object_textures", 0, 4},
        {"sprite_textures", 0, 4},   {"sprite_sequences", 0, 4},  {"cameras", 0, 4},
        {"sound_sources", 0, 4},     {"boxes", 0, 4},             {"overlaps", 0, 4},
        {"animated_textures", 0, 4}, {"entities", 0, 4},          {"cinematic_frames", 0, 2},
        {"demo_data", 0, 2},         {"sound_details", 0, 4},     {"samples", 0, 4},
        {"sample_indices", 0, 4},
    };
    for (uint32_t value : {0xFFFFFFFFu, 0x7FFFFFFCu, 0x10000u}) {
        for (const count_field& f : counts) {
            SCOPED_TRACE(std::string(f.mark) + " = " + std::to_string(value));
            uint32_t v = f.width == 2 ? (value > 0xFFFF ? 0xFFFF : value) : value;
            edit_bytes edit = f.width == 2 ? set16(f.mark, f.offset, static_cast<uint16_t>(v))
                                           : set32(f.mark, f.offset, v);
            rusage before, after;
            getrusage(RUSAGE_SELF, &before);
            std::string message = read_corrupted({f.mark, nullptr, edit, ""});
            getrusage(RUSAGE_SELF, &after);
            EXPECT_NE(message, "array[] not enough memory");
            EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024);  // KiB
        }
    }
}

TEST(CorruptTr1, DispatchRefusesMissingStreamsAndUnknownCodes) {
    tr_level level;
    EXPECT_EQ(fatal_message_of([&] { open_level(level, "/tmp/no_such_folder_for_levels/LEVEL1.PHD", 0); }),
              "Invalid SDL_RWops");
    EXPECT_EQ(fatal_message_of([&] { read_level(level, nullptr, 0); }), "Invalid SDL_RWops");
    bytes_t bytes = lw::write_level(lw::sample_level(lw::tr1));
    EXPECT_EQ(read_level_bytes(bytes, 9).fatal, "Invalid game version");
    EXPECT_EQ(read_level_bytes(bytes, 127).fatal, "Invalid game version");
    EXPECT_EQ(read_level_bytes(bytes, -1).fatal, "Invalid game version");
}

// Record variants a first-generation file cannot carry, on hand-built bytes.
TEST(CorruptTr1, SharedRecordChecksOfLaterGenerations) {
    // A normals count of -32768 has no light count that fits the record.
    {
        bytes_t mesh(12, 0);
        put_u16(mesh, 10, 0);  // no vertices
        mesh.push_back(0x00);
        mesh.push_back(0x80);
        byte_stream s(mesh);
        tr_mesh m;
        EXPECT_EQ(fatal_message_of([&] { read_tr_mesh(s.get(), m, false); }), "read_tr_mesh: negative count");
    }
    // Fourth-generation object textures allow tile flags 0 and 0x80 only.
    for (uint8_t flags : {0x00, 0x80, 0x81, 0x01}) {
        bytes_t tex(38, 0);
        tex[3] = flags;
        byte_stream s(tex);
        tr_object_texture t;
        std::string expected = (flags == 0 || flags == 0x80) ? "" : "object_texture.tile_flags != 0 && 128";
        EXPECT_EQ(fatal_message_of([&] { read_tr4_object_texture(s.get(), t); }), expected);
    }
    // A record cut short still has the checks of the fields before the cut.
    {
        struct cut_texture {
            std::vector<uint8_t> bytes;
            const char* message;
        };
        const cut_texture cuts[] = {
            {{0, 0, 65}, "object_texture.tile > 64"},
            {{0, 0, 64}, "read_bitu8"},
            {{0, 0, 1, 0x81}, "object_texture.tile_flags != 0 && 128"},
            {{0, 0, 1, 0x80, 0}, "read_bitu16"},
        };
        for (const cut_texture& c : cuts) {
            byte_stream s(c.bytes);
            tr_object_texture t;
            EXPECT_EQ(fatal_message_of([&] { read_tr4_object_texture(s.get(), t); }), c.message);
        }
    }
    // Fifth-generation moveables end in the filler 0xFFEF.
    for (uint16_t filler : {0xFFEF, 0xFFEE}) {
        bytes_t frames = {0, 0, 0, 0, 1, 0, 0, 0};  // no frame words, one moveable
        frames.resize(frames.size() + 20, 0);
        put_u16(frames, 8 + 18, filler);
        byte_stream s(frames);
        tr_level level;
        level.game_version = 8;
        EXPECT_EQ(fatal_message_of([&] { read_tr_frame_data(level, s.get()); }),
                  filler == 0xFFEF ? "" : "read_tr5_moveable: filler has wrong value");
    }
}

TEST(CorruptTr1, RandomDamageEndsWithKnownMessages) {
    lw::marks marks;
    bytes_t file = lw::write_level(lw::sample_level(lw::tr1), &marks);
    expect_random_damage_ends_cleanly(file, marks.at("unused"), 600, 1);
}

TEST(CorruptTr1, RandomDamageToRealLevels) {
    REQUIRE_TEST_LEVELS(files);
    for (const std::string& path : files) {
        if (detect_level_version(path.c_str()) != 0) continue;
        SCOPED_TRACE(path);
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        bytes_t file;
        uint8_t chunk[65536];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) file.insert(file.end(), chunk, chunk + got);
        std::fclose(f);
        // Past the version word and the texture pages, where damage changes
        // what the reader does.
        uint32_t pages = file[4] | (file[5] << 8) | (file[6] << 16) | (uint32_t(file[7]) << 24);
        size_t from = 8 + size_t(pages) * 65536;
        ASSERT_LT(from, file.size());
        expect_random_damage_ends_cleanly(file, from, 150, 2);
    }
}

// Mesh pointers at every other byte of a block in which each offset parses
// as a mesh reaching far ahead: the meshes would read the block hundreds of
// times over and grow with the square of the file.
TEST(CorruptTr1, OverlappingMeshesAreBounded) {
    const uint32_t block_bytes = 65536;
    bytes_t bytes;
    auto u32 = [&bytes](uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    u32(block_bytes / 2);
    for (uint32_t i = 0; i < block_bytes / 2; ++i) {
        bytes.push_back(0x10);
        bytes.push_back(0x00);
    }
    const uint32_t pointers = (block_bytes - 1024) / 2;
    u32(pointers);
    for (uint32_t i = 0; i < pointers; ++i) u32(2 * i);
    byte_stream s(bytes);
    tr_level level;
    EXPECT_EQ(fatal_message_of([&] { read_tr_mesh_data(level, s.get()); }),
              "read_tr_mesh_data: mesh data read too often");
}

// Mesh data blocks, empty ones included: a pointer into an empty block or
// past the end of one is a short read of the mesh's first field.
TEST(CorruptTr1, MeshPointersIntoSmallBlocks) {
    struct block_case {
        const char* what;
        uint32_t meshes_in_block;  // minimal meshes of 22 bytes each
        std::vector<uint32_t> pointers;
        const char* message;
    };
    const block_case cases[] = {
        {"empty block, no pointers", 0, {}, ""},
        {"empty block, one pointer", 0, {0}, "read_bit16"},
        {"one mesh, two pointers to it", 1, {0, 0}, ""},
        {"one mesh, a pointer past it", 1, {0, 22}, "read_bit16"},
        {"one mesh, a pointer into its last field", 1, {20}, "read_bit16"},
    };
    for (const block_case& c : cases) {
        SCOPED_TRACE(c.what);
        bytes_t bytes;
        auto u32 = [&bytes](uint32_t v) {
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        u32(c.meshes_in_block * 11);
        bytes.resize(bytes.size() + 22 * c.meshes_in_block, 0);
        u32(static_cast<uint32_t>(c.pointers.size()));
        for (uint32_t p : c.pointers) u32(p);
        byte_stream s(bytes);
        tr_level level;
        EXPECT_EQ(fatal_message_of([&] { read_tr_mesh_data(level, s.get()); }), c.message);
        if (!c.message[0]) {
            EXPECT_EQ(level.meshes.count(), c.pointers.size());
            for (uint32_t index : level.mesh_indices) EXPECT_EQ(index, 0u);
        }
    }
}

// An animation's four 32-bit values are two 16-bit halves each, low half
// first: a record cut inside one ends in the half's reader.
TEST(CorruptTr1, AnimationValuesAreReadInHalves) {
    struct cut_case {
        tr_gen gen;
        size_t bytes;  // of the one animation record
        const char* message;
    };
    const cut_case cases[] = {
        {tr_gen::tr1, 7, "read_bitu16"},  {tr_gen::tr1, 9, "read_bitu16"}, {tr_gen::tr1, 11, "read_bit16"},
        {tr_gen::tr1, 15, "read_bit16"},  {tr_gen::tr1, 31, "read_bitu16"}, {tr_gen::tr1, 32, ""},
        {tr_gen::tr4, 17, "read_bitu16"}, {tr_gen::tr4, 23, "read_bit16"}, {tr_gen::tr4, 40, ""},
        {tr_gen::tr5, 19, "read_bit16"},
    };
    for (const cut_case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.gen)) + " cut at " + std::to_string(c.bytes));
        bytes_t bytes = {1, 0, 0, 0};
        for (size_t i = 0; i < c.bytes; ++i) bytes.push_back(static_cast<uint8_t>(0xF0 + i));
        byte_stream s(bytes);
        tr_level level;
        EXPECT_EQ(fatal_message_of([&] { read_tr_animations(level, s.get(), c.gen); }), c.message);
    }
    // The halves make the signed value a 32-bit read would.
    bytes_t bytes = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x34, 0x12, 0xFE, 0xFF, 0x01, 0x00, 0x00, 0x80};
    bytes.resize(4 + 32, 0);
    byte_stream s(bytes);
    tr_level level;
    read_tr_animations(level, s.get(), tr_gen::tr1);
    EXPECT_EQ(level.animations[0].speed, -126412);  // 0xFFFE1234
    EXPECT_EQ(level.animations[0].accel, INT32_MIN + 1);
}
