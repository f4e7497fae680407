// The demo level as the engine's reader sees it: written in memory and read
// back, its counts are the ones the writer declares; its portals join every
// room, with a loop and a room on top of another; the cistern alone is a
// water room; its pages convert with transparent and blended parts where
// the leaves and the water are; in every later generation's layout it gives
// the same light and pictures; and level_info, run as a process on the
// files make_samples writes in every generation, reads each whole.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "level/level.h"
#include "level/level_file.h"
#include "level/level_light.h"
#include "level/textiles.h"
#include "level_writer/demo_level.h"
#include "level_writer/write_level.h"
#include "support/fatal_catcher.h"
#include "support/build_dir.h"
#include "support/temp_workdir.h"

namespace {

namespace demo = lw::demo;

// The demo, written and read back once for every test here.
class demo_level_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        level_ = new tr_level;
        std::vector<uint8_t> bytes = lw::write_level(lw::demo_level());
        fatal_ = fatal_message_of([&] {
            read_level(*level_, SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size())), lw::tr1);
            convert_textiles(*level_);
        });
    }
    static void TearDownTestSuite() {
        release_level(*level_);
        delete level_;
    }
    void SetUp() override { ASSERT_EQ(fatal_, "") << "the reader refused the demo"; }

    static const tr_level& level() { return *level_; }
    static const tr_moveable* moveable(uint32_t id) {
        for (const tr_moveable& m : level_->moveables)
            if (m.object_id == id) return &m;
        return nullptr;
    }

    static tr_level* level_;
    static std::string fatal_;
};
tr_level* demo_level_test::level_ = nullptr;
std::string demo_level_test::fatal_;

TEST_F(demo_level_test, counts_are_the_ones_the_writer_declares) {
    const tr_level& l = level();
    struct count_case {
        const char* what;
        uint32_t read, declared;
    } cases[] = {
        {"rooms", l.rooms.count(), demo::room_count},
        {"8-bit pages", l.textiles8.count(), demo::page_count},
        {"32-bit pages", l.textiles32.count(), demo::page_count},
        {"meshes", l.meshes.count(), demo::mesh_count},
        {"models", l.moveables.count(), demo::model_count},
        {"static meshes", l.static_meshes.count(), demo::static_mesh_count},
        {"sprite textures", l.sprite_textures.count(), demo::sprite_texture_count},
    };
    for (const count_case& c : cases) EXPECT_EQ(c.read, c.declared) << c.what;
    EXPECT_EQ(l.game_version, lw::tr1);

    // The player: its bones, and as many animations as the first
    // generation's player has up to the roll.
    const tr_moveable* player = moveable(demo::player_id);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->num_meshes, demo::player_bones);
    EXPECT_EQ(player->animation_index, 0);
    ASSERT_GT(l.moveables.count(), 1u);
    EXPECT_EQ(l.moveables[1].animation_index - player->animation_index, demo::player_animations);
    EXPECT_GE(l.mesh_trees.count(), static_cast<uint32_t>(demo::player_bones - 1));
    for (uint32_t id : {demo::door_id, demo::ornament_id, demo::lantern_id})
        EXPECT_NE(moveable(id), nullptr) << "model " << id;
    for (uint32_t id : {demo::crate_id, demo::pillar_id, demo::pedestal_id})
        EXPECT_NE(find_static_mesh(l, id), nullptr) << "static mesh " << id;
}

TEST_F(demo_level_test, items_stand_in_their_rooms_and_the_player_at_the_start) {
    const tr_level& l = level();
    std::map<int, int> by_id;
    for (const tr_entity& e : l.entities) {
        ++by_id[e.object_id];
        EXPECT_GE(e.room, 0);
        EXPECT_LT(e.room, static_cast<int>(l.rooms.count()));
    }
    EXPECT_EQ(by_id[static_cast<int>(demo::player_id)], 1);
    EXPECT_GE(by_id[static_cast<int>(demo::door_id)], 1);
    EXPECT_GE(by_id[static_cast<int>(demo::ornament_id)], 1);
    EXPECT_GE(by_id[demo::plant_item_id], 1);
    for (const tr_entity& e : l.entities) {
        if (e.object_id != static_cast<int>(demo::player_id)) continue;
        const demo::place s = demo::start_place();
        EXPECT_EQ(e.room, s.room);
        // The reader stores the file's (x, -y, -z): world (x, y, z) is (x, z, -y) there.
        EXPECT_FLOAT_EQ(e.position.x, static_cast<float>(s.x));
        EXPECT_FLOAT_EQ(e.position.y, static_cast<float>(s.z));
        EXPECT_FLOAT_EQ(-e.position.z, static_cast<float>(s.y));
    }
    bool sequence = false;
    for (const tr_sprite_sequence& q : l.sprite_sequences)
        sequence = sequence || (q.object_id == demo::plant_item_id && q.offset >= 0 &&
                                q.offset < static_cast<int>(l.sprite_textures.count()));
    EXPECT_TRUE(sequence) << "the plant item has a sprite";
}

TEST_F(demo_level_test, portals_join_every_room_with_a_loop_and_one_room_over_another) {
    const tr_level& l = level();
    std::map<uint32_t, std::set<uint32_t>> next;
    for (uint32_t r = 0; r < l.rooms.count(); ++r)
        for (const tr_room_portal& p : l.rooms[r].portals) {
            ASSERT_LT(p.adjoining_room, l.rooms.count());
            next[r].insert(p.adjoining_room);
        }
    // Every portal has its way back.
    for (const auto& [r, to] : next)
        for (uint32_t t : to) EXPECT_TRUE(next[t].count(r)) << r << " -> " << t << " has no way back";

    auto reachable = [&](uint32_t from, int without) {
        std::set<uint32_t> seen = {from};
        std::vector<uint32_t> todo = {from};
        while (!todo.empty()) {
            uint32_t r = todo.back();
            todo.pop_back();
            for (uint32_t t : next[r])
                if (static_cast<int>(t) != without && seen.insert(t).second) todo.push_back(t);
        }
        return seen;
    };
    EXPECT_EQ(reachable(demo::entrance_hall, -1).size(), l.rooms.count()) << "every room from the start";
    // Two ways from the entrance to the pool hall: either corridor alone does.
    EXPECT_TRUE(reachable(demo::entrance_hall, demo::north_corridor).count(demo::pool_hall));
    EXPECT_TRUE(reachable(demo::entrance_hall, demo::east_corridor).count(demo::pool_hall));

    // The pool hall lies on the cistern: a floor portal one way, a ceiling
    // portal the other, and cells that name each other.
    auto portal_to = [&](uint32_t owner, uint32_t to) -> const tr_room_portal* {
        for (const tr_room_portal& p : l.rooms[owner].portals)
            if (p.adjoining_room == to) return &p;
        return nullptr;
    };
    const tr_room_portal* down = portal_to(demo::pool_hall, demo::cistern);
    const tr_room_portal* up = portal_to(demo::cistern, demo::pool_hall);
    ASSERT_NE(down, nullptr);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(down->normal.x, 0.0f);
    EXPECT_EQ(down->normal.z, 0.0f);
    EXPECT_NE(down->normal.y, 0.0f) << "a horizontal portal";
    EXPECT_EQ(up->normal.y, -down->normal.y);
    int below = 0, above = 0;
    for (const tr_room_sector& s : l.rooms[demo::pool_hall].sectors) below += s.room_below == demo::cistern;
    for (const tr_room_sector& s : l.rooms[demo::cistern].sectors) above += s.room_above == demo::pool_hall;
    EXPECT_GT(below, 0);
    EXPECT_EQ(below, above);
}

TEST_F(demo_level_test, only_the_cistern_and_the_dangers_flooded_rooms_are_water) {
    const tr_level& l = level();
    for (uint32_t r = 0; r < l.rooms.count(); ++r)
        EXPECT_EQ(l.rooms[r].flags & 1, r == demo::cistern || r == demo::tunnel || r == demo::shaft ? 1 : 0)
            << demo::room_names[r];
}

TEST_F(demo_level_test, pages_have_transparent_leaves_and_blended_water) {
    const tr_level& l = level();
    // Palette index 0 turns transparent; the leaves' page is the only one
    // that uses it, and its faces are alpha-tested.
    std::vector<uint32_t> transparent(l.textiles32.count(), 0);
    std::set<uint32_t> colours;
    for (uint32_t p = 0; p < l.textiles32.count(); ++p)
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const uint8_t* px = l.textiles32[p].pixels[y][x];
                if (px[3] == 0) ++transparent[p];
                else colours.insert(uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2]);
            }
    std::set<uint32_t> attributes;
    std::set<uint8_t> alpha_pages;
    for (const tr_object_texture& t : l.object_textures) {
        attributes.insert(t.attribute);
        if (t.attribute == 1) alpha_pages.insert(t.tile);
    }
    EXPECT_EQ(attributes, (std::set<uint32_t>{0, 1, 2})) << "opaque, alpha-tested and blended faces";
    ASSERT_EQ(alpha_pages.size(), 1u);
    for (uint32_t p = 0; p < transparent.size(); ++p)
        EXPECT_EQ(transparent[p] > 0, alpha_pages.count(static_cast<uint8_t>(p)) > 0) << "page " << p;
    EXPECT_GT(colours.size(), 100u) << "shaded textures, not flat colours";
    for (const tr_sprite_texture& s : l.sprite_textures) EXPECT_EQ(alpha_pages.count(static_cast<uint8_t>(s.tile)), 1u);
}

TEST_F(demo_level_test, rooms_hold_their_scenery_and_light) {
    const tr_level& l = level();
    uint32_t statics = 0, sprites = 0;
    std::set<int16_t> lighting;
    for (const tr_room& r : l.rooms) {
        statics += r.static_meshes.count();
        sprites += r.sprites.count();
        EXPECT_GT(r.rectangles.count(), 0u);
        EXPECT_GT(r.lights.count(), 0u);
        if (r.vertices.count()) lighting.insert(r.vertices[0].lighting);
        for (const tr_room_static_mesh& s : r.static_meshes)
            EXPECT_NE(find_static_mesh(l, s.object_id), nullptr) << "placed static mesh " << s.object_id;
    }
    EXPECT_GE(statics, 8u);
    EXPECT_GE(sprites, 8u);
    EXPECT_GE(lighting.size(), 4u) << "vertex light differs between rooms";
}

// --- the demo in the later generations' layouts ------------------------------

tr_level* read_demo(int32_t version) {
    auto* level = new tr_level;
    std::vector<uint8_t> bytes = lw::write_level(lw::demo_level(version));
    EXPECT_EQ(fatal_message_of([&] {
                  read_level(*level, SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size())), version);
                  convert_textiles(*level);
              }),
              "");
    return level;
}

void expect_near(const light_rgb& got, const light_rgb& want, const char* what) {
    const float step = 1.0f / 31;  // the coarsest of the generations' light values
    EXPECT_NEAR(got.r, want.r, step) << what;
    EXPECT_NEAR(got.g, want.g, step) << what;
    EXPECT_NEAR(got.b, want.b, step) << what;
}

// Each generation's light values, decoded the generation's way, are the
// first generation's; the pages convert to the same pixels.
TEST(demo_level_generations, every_generation_gives_the_same_light_and_pictures) {
    std::unique_ptr<tr_level> first(read_demo(lw::tr1));
    for (int32_t version : demo::generations) {
        if (version == lw::tr1) continue;
        SCOPED_TRACE(demo::file_name(version));
        std::unique_ptr<tr_level> later(read_demo(version));
        ASSERT_EQ(later->rooms.count(), first->rooms.count());
        for (uint32_t r = 0; r < first->rooms.count(); ++r) {
            SCOPED_TRACE(demo::room_names[r]);
            const tr_room& a = first->rooms[r];
            const tr_room& b = later->rooms[r];
            ASSERT_EQ(b.vertices.count(), a.vertices.count());
            for (uint32_t k = 0; k < a.vertices.count(); ++k)
                expect_near(room_vertex_light(b.vertices[k], version), room_vertex_light(a.vertices[k], lw::tr1),
                            "vertex");
            expect_near(room_ambient_light(b, version), room_ambient_light(a, lw::tr1), "ambient");
            ASSERT_EQ(b.static_meshes.count(), a.static_meshes.count());
            for (uint32_t k = 0; k < a.static_meshes.count(); ++k)
                expect_near(static_mesh_light(b.static_meshes[k], version),
                            static_mesh_light(a.static_meshes[k], lw::tr1), "static mesh");
            ASSERT_EQ(b.lights.count(), a.lights.count());
            for (uint32_t k = 0; k < a.lights.count(); ++k) {
                level_lamp la, lb;
                ASSERT_TRUE(room_lamp(a.lights[k], lw::tr1, la));
                ASSERT_TRUE(room_lamp(b.lights[k], version, lb));
                expect_near(lb.colour, la.colour, "lamp");
                EXPECT_GT(lamp_falloff(lb, 1000.0f), 0.0f) << "the lamp reaches across the room";
            }
        }
        ASSERT_GE(later->textiles32.count(), first->textiles32.count());
        for (uint32_t p = 0; p < first->textiles32.count(); ++p) {
            // 16-bit pages keep five bits a channel.
            int differ = 0;
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x)
                    for (int c = 0; c < 4; ++c)
                        differ += std::abs(later->textiles32[p].pixels[y][x][c] - first->textiles32[p].pixels[y][x][c]) > 7;
            EXPECT_EQ(differ, 0) << "page " << p;
        }
        release_level(*later);
    }
    release_level(*first);
}

// --- the file make_samples writes, read by level_info -----------------------

int run(const std::string& command) {
    int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// In every generation, with the same counts; the fourth and fifth add
// their misc pages to the page count.
TEST(demo_level_file, make_samples_writes_it_and_level_info_reads_it_whole) {
    temp_workdir dir("demo_level_file");
    const std::string tools = build_dir();
    ASSERT_EQ(run("'" + tools + "/make_samples' data"), 0);
    for (int32_t version : demo::generations) {
        const std::string file = std::string("data/demo/") + demo::file_name(version);
        SCOPED_TRACE(file);
        ASSERT_EQ(run("'" + tools + "/level_info' " + file + " >info.txt 2>err.txt"), 0) << read_file("err.txt");
        const std::string info = read_file("info.txt");
        const int misc_pages = version == lw::tr4 ? 2 : version == lw::tr5 ? 3 : 0;
        const std::pair<const char*, int> lines[] = {
            {"Tomb engine version = ", version},
            {"Rooms = ", demo::room_count},
            {"Num textures = ", demo::page_count + misc_pages},
            {"Num sprite textures = ", demo::sprite_texture_count},
            {"Num meshes = ", demo::mesh_count},
            {"Movables = ", demo::model_count},
            {"Static meshes = ", demo::static_mesh_count},
        };
        for (const auto& [head, value] : lines)
            EXPECT_NE(info.find(std::string("\n") + head + std::to_string(value) + "\n"), std::string::npos)
                << head << value << " in\n" << info;
    }

    // Its places, one line per room and the jump's start.
    std::istringstream places(read_file("data/demo/places.txt"));
    std::string word, name;
    int rooms = 0;
    bool jump = false;
    while (places >> word) {
        if (word == "room") {
            int index = -1;
            places >> index >> name;
            EXPECT_EQ(index, rooms);
            EXPECT_EQ(name, demo::room_names[rooms]);
            ++rooms;
        }
        jump = jump || word == "jump_start";
        std::getline(places, name);
    }
    EXPECT_EQ(rooms, demo::room_count);
    EXPECT_TRUE(jump);
}

}  // namespace
