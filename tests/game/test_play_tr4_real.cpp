// The real fourth-generation level of today's editor (ENGINE_TEST_LEVELS,
// tr4/title_v1.tr4) as the engine loads it with the shipped scripts and the
// shipped player settings, without a window: read and built with its counts, every
// face taking its page and corners inside that page, the player where the
// item is placed, the rooms' light, the door leaves' bodies, and the player
// standing, running and jumping with its state changes found by state, and
// every state the state machine asks for in the player's lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "game/character_state_machine.h"
#include "game/control.h"
#include "game/entity.h"
#include "game/game_update.h"
#include "level/level.h"
#include "physics/physics.h"
#include "played_level.h"
#include "state_rules_check.h"
#include "support/cvar_setting.h"
#include "support/temp_workdir.h"
#include "support/test_levels.h"
#include "world/model.h"
#include "world/render_mesh.h"
#include "world/world.h"

namespace {

constexpr float frame = 1.0f / 60.0f;

// The player item of the file: (37376, -1024, 73216) in file axes.
const vector3 player_item = {37376, 73216, 1024};

// Every corner of every textured face lies on its page.
int corners_off_their_page(const render_mesh& m) {
    int off = 0;
    for (uint32_t i = 0; i < m.polygon_count; ++i) {
        const polygon& p = m.polygons[i];
        for (uint32_t k = 0; k < 2 * p.vertex_count; ++k) off += p.tex_coords[k] < 0.0f || p.tex_coords[k] > 1.0f;
    }
    return off;
}

class tr4_real_test : public ::testing::Test {
protected:
    void load(const char* corner_fraction) {
        REQUIRE_TEST_LEVEL(path, "tr4/title_v1.tr4");
        const char* source = std::getenv("ENGINE_SOURCE_DIR");
        if (source && !scripts_) std::filesystem::copy(std::filesystem::path(source) / "runtime" / "scripts", "scripts");
        scripts_ = source != nullptr;
        played_level_open();
        cvar_set_value("char_state_ids", 1.0f);
        corners_.emplace("tex_corner_fraction", corner_fraction);
        ASSERT_EQ(played_level_load_file(level_, path), "");
        ASSERT_NE(engine_world.player, nullptr);
        ASSERT_NE(engine_world.player->body, nullptr);
        loaded_ = true;
    }
    void SetUp() override { load("1"); }
    void TearDown() override {
        if (loaded_) played_level_close(level_);
    }

    static void play(float seconds) {
        for (float t = 0; t < seconds; t += frame) game_update(frame);
    }
    static entity& player() { return *engine_world.player; }

    // Set first and put back last, around the whole load.
    cvar_setting shipped_[6] = {{"player_ground", "1"}, {"step_height", "256"},   {"key_taps", "1"},
                                {"triggers", "1"},      {"r_dark_room_ambient", "1"}, {"player_swim", "1"}};
    std::optional<cvar_setting> corners_;
    temp_workdir dir_{"tr4_real"};
    bool scripts_ = false;
    bool loaded_ = false;
    tr_level level_;
};

}  // namespace

TEST_F(tr4_real_test, reads_and_builds_with_its_counts) {
    EXPECT_EQ(level_.game_version, 6);
    EXPECT_EQ(level_.rooms.count(), 2u);
    EXPECT_EQ(level_.num_room_textiles, 1u);
    EXPECT_EQ(level_.num_obj_textiles, 34u);
    EXPECT_EQ(level_.textiles32.count(), 37u);
    EXPECT_EQ(level_.meshes.count(), 398u);
    EXPECT_EQ(level_.moveables.count(), 70u);
    EXPECT_EQ(level_.entities.count(), 8u);
    EXPECT_EQ(level_.animations.count(), 560u);
    EXPECT_EQ(level_.object_textures.count(), 2839u);
    EXPECT_EQ(engine_world.room_count, 2u);
    EXPECT_EQ(engine_world.mesh_count, 398u);
    EXPECT_NE(engine_world.sky_model, nullptr);
    EXPECT_EQ(engine_world.player->model->id, 0u);
}

// Each room face takes the page and corners of its object texture, read
// as the editor wrote them: inside page 0's one picture, the 144-pixel
// opaque square its two textures come from, and every face of every room
// and mesh has its corners on its page. By the earlier generations' rule
// the corners leave it.
TEST_F(tr4_real_test, every_face_takes_its_own_page_and_corners) {
    for (const room& r : engine_world.rooms) {
        SCOPED_TRACE(testing::Message() << "room " << r.index);
        const tr_room& src = level_.rooms[r.index];
        ASSERT_NE(r.mesh, nullptr);
        ASSERT_EQ(r.mesh->polygon_count, src.rectangles.count());
        ASSERT_EQ(src.triangles.count(), 0u);
        for (uint32_t i = 0; i < r.mesh->polygon_count; ++i) {
            const polygon& p = r.mesh->polygons[i];
            const tr_object_texture& t = level_.object_textures[src.rectangles[i].texture & 0x0FFF];
            EXPECT_EQ(p.texture, t.tile) << "face " << i;
            EXPECT_EQ(p.texture, 0u) << "face " << i;
            for (uint32_t k = 0; k < 4; ++k) {
                const tr_object_texture_vertex& c = t.vertices[3 - k];
                EXPECT_FLOAT_EQ(p.tex_coords[2 * k], (c.x_pixel + static_cast<uint8_t>(c.x_coordinate) / 256.0f) / 256);
                EXPECT_FLOAT_EQ(p.tex_coords[2 * k + 1],
                                (c.y_pixel + static_cast<uint8_t>(c.y_coordinate) / 256.0f) / 256);
                EXPECT_LT(p.tex_coords[2 * k] * 256, 144.0f);
                EXPECT_LT(p.tex_coords[2 * k + 1] * 256, 144.0f);
                EXPECT_EQ(level_.textiles32[0].pixels[static_cast<int>(p.tex_coords[2 * k + 1] * 256)]
                                                      [static_cast<int>(p.tex_coords[2 * k] * 256)][3],
                          255);
            }
        }
        EXPECT_EQ(corners_off_their_page(*r.mesh), 0);
    }
    int off = 0;
    for (const render_mesh& m : engine_world.meshes) off += corners_off_their_page(m);
    EXPECT_EQ(off, 0);

    played_level_close(level_);
    loaded_ = false;
    load("0");
    off = corners_off_their_page(*engine_world.rooms[0].mesh);
    for (const render_mesh& m : engine_world.meshes) off += corners_off_their_page(m);
    EXPECT_GT(off, 1000) << "the earlier generations' rule";
}

// The player item stands 1024 above the flat floor of room 0, with nothing
// under it: the player starts there, falls and stands on the floor.
TEST_F(tr4_real_test, the_player_starts_where_the_level_places_it_and_falls_to_the_floor) {
    const vector3 start = entity_position(player());
    EXPECT_FLOAT_EQ(start.x, player_item.x);
    EXPECT_FLOAT_EQ(start.y, player_item.y);
    EXPECT_FLOAT_EQ(start.z, player_item.z);
    EXPECT_EQ(player().ref->room, &engine_world.rooms[0]);
    play(0.25f);
    EXPECT_LT(entity_position(player()).z, player_item.z - 100.0f) << "falling";
    play(2.0f);
    const vector3 p = entity_position(player());
    EXPECT_NEAR(p.z, 0.0f, 8.0f);
    EXPECT_NEAR(p.z, floor_under(p), 8.0f);
    EXPECT_FLOAT_EQ(p.x, player_item.x);
    EXPECT_FLOAT_EQ(p.y, player_item.y);
    EXPECT_EQ(player().movetype, movetype_floor);
    EXPECT_EQ(player().anim, 103);
}

// Room 0 has its own colour, and its one light is a sun, which lights no
// place of its own; room 1's colour is black, it has no lights and the
// file's vertex colours there are black too, so even their mean leaves what
// moves in it black.
TEST_F(tr4_real_test, the_rooms_light_is_the_files) {
    const room& lit = engine_world.rooms[0];
    EXPECT_FLOAT_EQ(lit.ambient.r, 0x3C / 255.0f);
    EXPECT_FLOAT_EQ(lit.ambient.g, 0x3C / 255.0f);
    EXPECT_FLOAT_EQ(lit.ambient.b, 0x3C / 255.0f);
    ASSERT_EQ(level_.rooms[0].lights.count(), 1u);
    EXPECT_EQ(level_.rooms[0].lights[0].light_type, 0);
    EXPECT_TRUE(lit.lamps.empty());
    const room& dark = engine_world.rooms[1];
    EXPECT_TRUE(dark.lamps.empty());
    for (const tr_room_vertex& v : level_.rooms[1].vertices) ASSERT_EQ(v.lighting2, 0);
    EXPECT_FLOAT_EQ(dark.ambient.r + dark.ambient.g + dark.ambient.b, 0.0f);
}

// The two leaves of the swinging door (ids 322 and 323, three and one of
// them) collide by the shipped script; the other items do not.
TEST_F(tr4_real_test, the_door_leaves_collide_by_the_shipped_script) {
    if (!scripts_) GTEST_SKIP() << "ENGINE_SOURCE_DIR is not set";
    int leaves = 0;
    for (const entity* e = engine_world.entities; e; e = e->next) {
        if (e == engine_world.player || !e->model) continue;
        bool bodies = false;
        for (const physics_body* b : e->bone_bodies) bodies |= b != nullptr;
        const bool leaf = e->model->id == 322 || e->model->id == 323;
        leaves += leaf;
        EXPECT_EQ(bodies, leaf) << "model " << e->model->id;
    }
    EXPECT_EQ(leaves, 4);
}

// With the changes found by their state, the player stands, runs on W and
// jumps from the run: up off the floor, forward, and down on it again.
TEST_F(tr4_real_test, the_player_stands_runs_and_jumps) {
    play(2.0f);
    EXPECT_EQ(player().anim, 103);
    // From the south end of room 0, facing its length (6 cells) northwards.
    entity_set_position(player(), {player_item.x, 68608 + 512, 0});
    entity_update_transform(player());
    entity_place_body(engine_world, player());
    play(0.5f);
    EXPECT_EQ(player().anim, 103);
    const vector3 start = entity_position(player());
    control_state.key_forward = 1;
    play(1.0f);
    const vector3 running = entity_position(player());
    EXPECT_EQ(player().anim, 0) << "the run";
    EXPECT_GT(running.y - start.y, 500.0f) << "north, as the player faces";
    EXPECT_NEAR(running.z, 0.0f, 16.0f);
    control_state.key_jump = 1;
    float highest = running.z;
    for (float t = 0; t < 1.0f; t += frame) {
        game_update(frame);
        highest = std::max(highest, entity_position(player()).z);
    }
    control_state.key_jump = 0;
    control_state.key_forward = 0;
    play(2.0f);
    const vector3 landed = entity_position(player());
    EXPECT_GT(highest, 128.0f) << "off the floor";
    EXPECT_GT(landed.y - running.y, 1024.0f) << "forward";
    EXPECT_NEAR(landed.z, 0.0f, 16.0f) << "on the floor again";
    EXPECT_EQ(player().movetype, movetype_floor);
}

// The rules name the states they ask for and their place in the first
// generation's lists. The real fourth-generation player keeps every state
// they ask for in the animation's list, but not always at that place: by
// state (char_state_ids 1) each is found, by place some take another change.
TEST_F(tr4_real_test, every_state_the_rules_ask_for_is_in_the_players_lists) {
    const animated_model& model = *player().model;
    int asked = 0, elsewhere = 0;
    for (size_t a = 0; a < model.animations.size(); ++a) {
        const std::vector<state_change>& list = model.animations[a].state_changes;
        for (uint16_t movetype : {movetype_floor, movetype_freefall})
            for (const control_record& c : every_control_record()) {
                const state_decision d = character_decide(static_cast<int>(a), movetype, c);
                if ((d.outcome != state_outcome::change && d.outcome != state_outcome::take) ||
                    d.state == player_state::none)
                    continue;
                ++asked;
                int found = -1;
                for (size_t n = 0; n < list.size() && found < 0; ++n)
                    if (list[n].state_id == d.state) found = static_cast<int>(n);
                ASSERT_GE(found, 0) << "animation " << a << " has no change to state " << d.state;
                elsewhere += found != d.value;
            }
    }
    EXPECT_GT(asked, 10000);
    EXPECT_GT(elsewhere, 0) << "the lists keep the first generation's places";
}
