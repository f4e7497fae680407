// The demo's den (level_writer/demo_creatures.cpp) played by the game
// update with the real physics and the shipped settings: the runner and
// the flyer wait until the player steps on the pad inside the doorway, then
// come for it round the pillars and over the pit; the player's pistols,
// the level writer's own arms model, come out into the hands, aim at the
// nearest creature ahead and kill it, and aim at nothing behind.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "console/cvar.h"
#include "game/control.h"
#include "game/creature.h"
#include "game/entity.h"
#include "game/game_update.h"
#include "game/weapons.h"
#include "level_writer/demo_level.h"
#include "level_writer/write_level.h"
#include "physics/physics.h"
#include "played_level.h"
#include "support/cvar_setting.h"
#include "world/model.h"
#include "world/world.h"

namespace {

namespace demo = lw::demo;
namespace den = lw::demo::den;
// Every test steps the game by this fixed sixtieth of a second, so a length in seconds becomes a
// count of updates: 0.5 is about 30 of them.
constexpr float frame = 1.0f / 60.0f;

// SetUp sets each of these to 1 and TearDown to 0, not to the value found before, so a later test
// can't count on an earlier setting.
const char* const shipped_on[] = {"triggers", "char_state_ids", "player_ground", "char_anim_commands",
                                  "creatures", "weapons", "player_health"};

class demo_den_test : public ::testing::Test {
protected:
    void SetUp() override {
        played_level_open();
        for (const char* name : shipped_on) cvar_set_value(name, 1.0f);
        bytes_ = lw::write_level(lw::demo_level(lw::tr1));
        // A failed assertion here ends SetUp and skips the test body, but TearDown still runs and
        // closes the level.
        ASSERT_EQ(played_level_load_bytes(level_, bytes_, lw::tr1), "");
        ASSERT_NE(engine_world.player, nullptr);
    }
    void TearDown() override {
        played_level_close(level_);
        for (const char* name : shipped_on) cvar_set_value(name, 0.0f);
        // The control state is global and the tests leave weapon_press set, so without this the
        // next test would start with it pressed.
        control_state = control_state_t{};
    }
    // The middle of a 1024-unit grid square: cell(16, 13) gives x 16896 and y 13824 plus plan_y.
    static vector3 cell(int gx, int gy, float height = 0.0f) {
        return {gx * 1024.0f + 512.0f, gy * 1024.0f + 512.0f + demo::plan_y, demo::ground + height};
    }
    // Starts the player 16 units above p and plays half a second, in which triggers run too, so a
    // pad at p may already have fired on return.
    static void place(const vector3& p, float heading) {
        played_level_place_player(p.x, p.y, p.z + 16, heading);
        play(0.5f);
    }
    static void play(float seconds) {
        for (float t = 0; t < seconds; t += frame) game_update(frame);
    }
    // Tests the condition before each update and once more after the last, so what the final
    // update brings about still counts.
    template <typename Condition>
    static bool play_until(float seconds, Condition done) {
        for (float t = 0; t < seconds; t += frame) {
            if (done()) return true;
            game_update(frame);
        }
        return done();
    }
    static const creature_record& runner() { return *creature_of(engine_world, den::runner_item); }
    static const creature_record& flyer() { return *creature_of(engine_world, den::flyer_item); }
    // Distance in plan only: a flyer straight overhead would read as near 0.
    static float apart(int item) {
        const vector3 d = entity_position(*engine_world.level_items[static_cast<size_t>(item)].entity) -
                          entity_position(*engine_world.player);
        return std::hypot(d.x, d.y);
    }
    std::vector<uint8_t> bytes_;
    tr_level level_;
};

}  // namespace

TEST_F(demo_den_test, the_pad_wakes_the_runner_and_the_flyer_and_they_come_for_the_player) {
    // With the runner's bites costing nothing, the health lost by the end can be put down to the
    // flyer.
    cvar_setting bites_off("wolf_bite", "0");
    place(cell(den::doorway_x[0], den::first_cell_y), 0);
    play(1.0f);
    EXPECT_EQ(runner().mode, creature_mode::waits) << "not on the pad yet";
    place(cell(den::doorway_x[0], den::pad_y), 0);
    EXPECT_EQ(runner().mode, creature_mode::awake);
    EXPECT_EQ(flyer().mode, creature_mode::awake);
    EXPECT_TRUE(play_until(15.0f, [] { return runner().bites > 0; }))
        << "the runner at " << apart(den::runner_item) << " from the player";
    EXPECT_TRUE(play_until(10.0f, [] { return flyer().bites > 0; }));
    EXPECT_LT(engine_world.player->vitals.health, 1000.0f) << "the flyer's bites hurt";
}

TEST_F(demo_den_test, the_pistols_come_out_aim_at_the_nearest_creature_ahead_and_kill_it) {
    place(cell(16, 13), 0);  // the sleeping runner three cells north
    control_state.weapon_press = 1;
    play(1.5f);
    EXPECT_EQ(weapons_state.phase, arms_phase::ready);
    const animated_model& arms = *world_find_model(engine_world, demo::arms_id);
    EXPECT_EQ(weapons_state.arms.mesh[10], arms.bones[10].named_mesh) << "the gun in the right hand";
    // The target is an index into the level's items, with -1 for none.
    EXPECT_EQ(weapons_state.target, den::runner_item) << "the flyer, up by the ceiling, is farther";
    control_state.key_ctrl = 1;
    // Stops at the first update that leaves the runner dead, so the shot count below takes in no
    // later fire.
    EXPECT_TRUE(play_until(4.0f, [] { return runner().mode == creature_mode::dead; })) << runner().hit_points;
    control_state.key_ctrl = 0;
    EXPECT_EQ(weapons_state.shots, 6u) << "six shots kill it";
}

TEST_F(demo_den_test, nothing_behind_the_player_is_aimed_at) {
    // The same cell as in the pistols test, so only the heading differs.
    place(cell(16, 13), 180);  // the runner behind
    control_state.weapon_press = 1;
    play(1.5f);
    EXPECT_EQ(weapons_state.target, -1);
    control_state.key_ctrl = 1;
    play(1.0f);
    control_state.key_ctrl = 0;
    // Still the full 6 points, which the pistols test takes off with six shots.
    EXPECT_EQ(runner().hit_points, 6);
}
