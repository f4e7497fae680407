// The level's things in the demo's rooms north of the shrine
// (level_writer/demo_things.cpp), played by the game update with the keys
// as a player holds them and the real physics: a floor that collapses under
// the player, a bridge walked on, ...
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/cvar.h"
#include "game/control.h"
#include "game/entity.h"
#include "game/game_update.h"
#include "level_writer/demo_level.h"
#include "level_writer/write_level.h"
#include "physics/physics.h"
#include "played_level.h"
#include "world/model.h"
#include "world/world.h"

namespace {

namespace demo = lw::demo;
namespace things = lw::demo::things;
constexpr float frame = 1.0f / 60.0f;

// The shipped values of the cvars the things play with.
const char* const shipped_on[] = {"triggers", "char_state_ids", "player_ground", "char_anim_commands",
                                  "items_collapse", "items_bridges", "items_pickup", "items_blocks"};

class demo_things_test : public ::testing::Test {
protected:
    void SetUp() override { load(); }
    // The demo loaded with the shipped values, but for one cvar.
    void load(const char* off = "") {
        played_level_open();
        for (const char* name : shipped_on) cvar_set_value(name, std::string(name) == off ? 0.0f : 1.0f);
        cvar_set_value("step_height", 256.0f);
        bytes_ = lw::write_level(lw::demo_level(lw::tr1));
        ASSERT_EQ(played_level_load_bytes(level_, bytes_, lw::tr1), "");
        ASSERT_NE(engine_world.player, nullptr);
    }
    void TearDown() override {
        played_level_close(level_);
        for (const char* name : shipped_on) cvar_set_value(name, 0.0f);
        cvar_set_value("step_height", 0.0f);
    }

    static entity& player() { return *engine_world.player; }
    static level_item& item(int index) { return engine_world.level_items.at(index); }
    // World position of plan cell (gx, gy)'s centre at a height above the ground.
    static vector3 cell(int gx, int gy, float height = 0.0f) {
        return {gx * 1024.0f + 512.0f, gy * 1024.0f + 512.0f + demo::plan_y, demo::ground + height};
    }
    // Standing at p facing heading (degrees: 0 north, 90 west, 270 east),
    // settled on the floor.
    static void place(const vector3& p, float heading) {
        entity& e = player();
        e.rot = {heading, 0, 0};
        entity_set_position(e, p + vector3{0, 0, 16});
        entity_update_transform(e);
        entity_set_animation(e, demo::anim::stand, 0);
        e.movetype = movetype_freefall;
        entity_place_body(engine_world, e);
        physics_body_set_velocity(e.body, {0, 0, 0});
        play(0.5f);
    }
    static void play(float seconds) {
        for (float t = 0; t < seconds; t += frame) game_update(frame);
    }
    static uint32_t state_of(const entity& e) { return entity_animation(e)->state_id; }

    std::vector<uint8_t> bytes_;
    tr_level level_;
};

TEST_F(demo_things_test, a_floor_collapses_under_the_player_into_its_pit) {
    const level_item& slab = item(things::collapsing_floor_item);
    ASSERT_NE(slab.entity, nullptr);
    ASSERT_FALSE(slab.entity->bone_bodies.empty()) << "no body to stand on";
    const vector3 on = cell(things::collapse_cell[0], things::collapse_cell[1]);
    place(on, 90);
    EXPECT_NEAR(entity_position(player()).z, on.z, 8.0f) << "the slab did not hold the player";
    EXPECT_EQ(state_of(*slab.entity), 1u) << "not shaking";
    play(3.0f);
    EXPECT_EQ(state_of(*slab.entity), 3u) << "not landed";
    const float pit = demo::ground + things::pit_floor;
    EXPECT_NEAR(entity_position(*slab.entity).z, pit + 48.0f, 1.0f);
    EXPECT_NEAR(entity_position(player()).z, pit + 48.0f, 16.0f) << "the player did not come down with it";
}

TEST_F(demo_things_test, a_floor_without_the_cvar_stays) {
    TearDown();
    load("items_collapse");
    const level_item& slab = item(things::collapsing_floor_item);
    place(cell(things::collapse_cell[0] + 1, things::collapse_cell[1]), 90);
    control_state.key_forward = 1;
    play(1.0f);
    control_state.key_forward = 0;
    play(2.0f);
    EXPECT_EQ(state_of(*slab.entity), 0u);
    EXPECT_NEAR(entity_position(*slab.entity).z, demo::ground, 1.0f);
}

// Running east along the bridge's row: over the bridge without falling into
// its pit; without bodies (no collide script here, the cvar off) the
// player drops in.
TEST_F(demo_things_test, the_bridge_is_walked_on) {
    for (bool bridges : {true, false}) {
        SCOPED_TRACE(bridges ? "bridges" : "no bridges");
        TearDown();
        load(bridges ? "" : "items_bridges");
        place(cell(things::bridge_cell[0] - 2, things::bridge_cell[1]), 270);
        control_state.key_forward = 1;
        float lowest = 1e9f;
        for (float t = 0; t < 4.0f && entity_position(player()).x < cell(things::bridge_cell[0] + 1, 0).x; t += frame) {
            game_update(frame);
            lowest = std::fmin(lowest, entity_position(player()).z);
        }
        control_state.key_forward = 0;
        if (bridges) {
            EXPECT_GT(entity_position(player()).x, cell(things::bridge_cell[0], 0).x + 400.0f) << "not across";
            EXPECT_GT(lowest, demo::ground - 64.0f) << "fell off the bridge";
        } else {
            EXPECT_LT(lowest, demo::ground + things::pit_floor + 64.0f) << "walked on air";
        }
    }
}

}  // namespace
