// The level's things on the real first-generation level (ENGINE_TEST_LEVELS):
// a small medipack, drawn as a sprite, taken with Ctrl; walking onto the end
// trigger of room 11 ends the level; the rope bridge of room 14 is walked
// across.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "console/cvar.h"
#include "game/control.h"
#include "game/entity.h"
#include "game/game_update.h"
#include "game/inventory.h"
#include "game/level_end.h"
#include "game/triggers.h"
#include "level/level_file.h"
#include "physics/physics.h"
#include "played_level.h"
#include "support/test_levels.h"
#include "world/world.h"

namespace {

// Length of one simulated step in seconds; both the fixture's play loop and the bridge loop
// advance by it, whatever the real time taken.
constexpr float frame = 1.0f / 60.0f;

// Loads the level afresh for each test with three cvars on, and sets them back to 0 afterwards.
// The helpers act on the global engine_world, so they need a loaded level.
class items_real_test : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_TEST_LEVEL(path, "LEVEL1.PHD");
        path_ = path;
        played_level_open();
        for (const char* name : {"triggers", "items_pickup", "game_level_list"}) cvar_set_value(name, 1.0f);
        ASSERT_EQ(played_level_load_file(level_, path_), "");
        // Reached only when the load passed its assertion: a first load that fails leaves this
        // false, and TearDown, which still runs, skips the close.
        opened_ = true;
    }
    void TearDown() override {
        if (opened_) played_level_close(level_);
        for (const char* name : {"triggers", "items_pickup", "game_level_list"}) cvar_set_value(name, 0.0f);
    }
    static entity& player() { return *engine_world.player; }
    // Moves the player in dependency order: heading and position first, then the transform, then
    // the physics body. Zeroing the velocity keeps motion from an earlier play out of the new
    // spot. The movetype is left as it was.
    static void place(const vector3& feet, float heading) {
        player().rot = {heading, 0, 0};
        entity_set_position(player(), feet);
        entity_update_transform(player());
        entity_place_body(engine_world, player());
        physics_body_set_velocity(player().body, {0, 0, 0});
    }
    // Runs whole frames until the time is used up, so play(0.2f) is about 12 steps. Entities
    // advance before the player follows the body, and physics steps last, so its result is picked
    // up in the next frame.
    static void play(float seconds) {
        for (float t = 0; t < seconds; t += frame) {
            triggers_update(engine_world, frame);
            game_advance_entities(engine_world, frame);
            game_follow_player_body(engine_world);
            physics_step(frame);
        }
    }
    // Sectors lie column by column, y running fastest: cell(11, 2, 4) is index 4 + 2 * sectors_y.
    // Keep iy below sectors_y, or the index lands in the next column.
    static const sector& cell(int room, int ix, int iy) {
        const ::room& r = engine_world.rooms.at(room);
        return r.sectors.at(iy + ix * r.sectors_y);
    }

    std::string path_;
    tr_level level_;
    bool opened_ = false;
};

TEST_F(items_real_test, a_sprite_medipack_is_taken) {
    // The index is fixed by the level file, so the assertions below confirm the item before the
    // test relies on it.
    level_item& medipack = engine_world.level_items.at(29);
    ASSERT_EQ(medipack.object_id, 93u);
    ASSERT_EQ(medipack.entity, nullptr) << "not a sprite";
    ASSERT_GE(medipack.room_sprite, 0);
    place(medipack.position + vector3{0, -300, 16}, 0);  // south of it, facing north
    player().movetype = movetype_floor;
    play(0.2f);
    control_state.key_ctrl = 1;
    play(0.1f);
    // control_state is global, so the key has to be let go here or it would stay pressed beyond
    // this test.
    control_state.key_ctrl = 0;
    EXPECT_TRUE(medipack.taken);
    EXPECT_EQ(medipack.room->sprites[medipack.room_sprite].hidden, 1);
    EXPECT_EQ(inventory_count(93), 1);
}

TEST_F(items_real_test, the_end_trigger_of_room_11_ends_the_level) {
    for (int ix : {1, 2}) {
        SCOPED_TRACE(ix);
        // The fixture has already loaded the level once, so it is closed before reloading. Each
        // column thus starts from a new load, as the check that no end is showing requires.
        TearDown();
        SetUp();
        const sector& end = cell(11, ix, 4);
        ASSERT_EQ(end.end_level_trigger, 1);
        // Two cells short of the trigger in the same column: standing here first shows that merely
        // loading and playing does not end the level.
        const sector& before = cell(11, ix, 2);
        place({before.center_x, before.center_y, static_cast<float>(before.floor) + 16.0f}, 0);
        play(0.5f);
        EXPECT_FALSE(level_end_showing());
        place({end.center_x, end.center_y, static_cast<float>(end.floor) + 16.0f}, 0);
        play(0.2f);
        EXPECT_TRUE(level_end_showing());
    }
}

// Room 14's first bridge: six parts (ids 70, 69, 68, 68, 69, 70) from cell
// (12, 3) to (12, 8), dipping from -4352 to -5120 between floors 1500 below.
// Run across north by W it holds the player; without bridges it drops.
TEST(bridges_real, the_rope_bridge_of_room_14_is_walked_across) {
    REQUIRE_TEST_LEVEL(path, "LEVEL1.PHD");
    const char* const cvars[] = {"triggers", "char_state_ids", "player_ground", "char_anim_commands", "items_bridges"};
    for (const bool bridges : {true, false}) {
        SCOPED_TRACE(bridges ? "bridges" : "no bridges");
        tr_level level;
        played_level_open();
        // The two passes differ only in this last argument, so a different outcome comes down to
        // items_bridges.
        played_cvars_set(cvars, true, bridges ? "" : "items_bridges");
        cvar_set_value("step_height", 256.0f);
        ASSERT_EQ(played_level_load_file(level, path), "");
        entity& p = *engine_world.player;
        const room& r = engine_world.rooms.at(14);
        const sector& start = r.sectors.at(3 + 12 * r.sectors_y);
        const sector& end = r.sectors.at(8 + 12 * r.sectors_y);
        p.rot = {0, 0, 0};
        // Starts 64 above the bridge's high end and 300 short of the cell's centre, in free fall,
        // so the player has to land before running.
        entity_set_position(p, {start.center_x, start.center_y - 300.0f, -4352.0f + 64.0f});
        entity_update_transform(p);
        entity_set_animation(p, 103, 0);
        p.movetype = movetype_freefall;
        entity_place_body(engine_world, p);
        physics_body_set_velocity(p.body, {0, 0, 0});
        control_state.key_forward = 1;
        float lowest = 1e9f;
        // Stops 512 past the last cell's centre, beyond what the check below asks for, or after 6
        // seconds if the player never gets there.
        for (float t = 0; t < 6.0f && entity_position(p).y < end.center_y + 512.0f; t += frame) {
            game_update(frame);
            lowest = std::fmin(lowest, entity_position(p).z);
        }
        control_state = control_state_t{};
        if (bridges) {
            EXPECT_GT(entity_position(p).y, end.center_y) << "not across";
            // Allows 96 below the lowest part, so the limit is -5216.
            EXPECT_GT(lowest, -5120.0f - 96.0f) << "fell off the bridge";
        } else {
            // 680 below the bridge's lowest point, a depth reached only by dropping past it.
            EXPECT_LT(lowest, -5800.0f) << "walked on air";
        }
        played_cvars_set(cvars, false);
        cvar_set_value("step_height", 0.0f);
        played_level_close(level);
    }
}

}  // namespace
