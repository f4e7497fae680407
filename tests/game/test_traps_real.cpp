// The traps of the real first-generation level (ENGINE_TEST_LEVELS), played
// as the engine plays them: each of room 6's four rows of pads wakes the
// dart emitter its triggers name, which fires darts across the corridor,
// and a dart that meets the player costs 50 hit points.
#include <gtest/gtest.h>

#include <string>

#include "console/cvar.h"
#include "game/character.h"
#include "game/entity.h"
#include "game/game_update.h"
#include "game/health.h"
#include "game/traps.h"
#include "played_level.h"
#include "support/test_levels.h"
#include "world/model.h"
#include "world/world.h"

namespace {

constexpr float frame = 1.0f / 60.0f;
constexpr uint32_t emitter_id = 40;

class traps_real_test : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_TEST_LEVEL(path, "LEVEL1.PHD");
        played_level_open();
        for (const char* name : {"triggers", "traps", "player_health", "player_ground"}) cvar_set_value(name, 1.0f);
        cvar_set_value("step_height", 256.0f);
        ASSERT_EQ(played_level_load_file(level_, path), "");
    }
    void TearDown() override {
        for (const char* name : {"triggers", "traps", "player_health", "player_ground", "step_height"})
            cvar_set_value(name, 0.0f);
        played_level_close(level_);
    }
    static void play(float seconds) {
        for (float t = 0; t < seconds; t += frame) game_update(frame);
    }
    // Feet on the floor of room r's cell (x, z), as the level's listings
    // number them.
    static void stand_on(uint32_t r, int x, int z) {
        room& rm = engine_world.rooms[r];
        const sector* cell = nullptr;
        for (const sector& s : rm.sectors)
            if (s.index_x == x && s.index_y == z) cell = &s;
        ASSERT_NE(cell, nullptr);
        entity& p = *engine_world.player;
        character_stand(p);
        entity_set_position(p, {cell->center_x, cell->center_y, static_cast<float>(cell->floor) + 64.0f});
        p.ref->room = &rm;
        entity_place_body(engine_world, p);
    }

    tr_level level_;
};

}  // namespace

TEST_F(traps_real_test, room_6s_pads_wake_their_dart_emitters_whose_darts_hurt) {
    // Items 5 to 8, one for each row z = 1 .. 4 of the pads in x 2 .. 5,
    // alternately on the east side (5, 7), whose darts fly at head height
    // over the low pads there, and on the west (6, 8), over the high ones.
    for (uint32_t item = 5; item <= 8; ++item) {
        SCOPED_TRACE(testing::Message() << "emitter " << item);
        const level_item& emitter = engine_world.level_items[item];
        ASSERT_EQ(emitter.object_id, emitter_id);
        ASSERT_NE(emitter.entity, nullptr);
        vitals_reset(*engine_world.player);
        stand_on(6, item % 2 ? 4 : 2, static_cast<int>(item) - 4);
        bool woke = false, fired = false, flew = false;
        float hurt_at = -1.0f;
        for (float t = 0; t < 3.0f && hurt_at < 0.0f; t += frame) {
            game_update(frame);
            woke = woke || emitter.active;
            fired = fired || entity_animation(*emitter.entity)->state_id == 1;
            flew = flew || darts_in_flight(engine_world, emitter) > 0;
            if (engine_world.player->vitals.health < player_health_max) hurt_at = t;
        }
        EXPECT_TRUE(woke) << "the pad's trigger activates it";
        EXPECT_TRUE(fired) << "it plays its firing state";
        EXPECT_TRUE(flew) << "a dart leaves it";
        EXPECT_GE(hurt_at, 0.0f) << "the dart meets the player on the pad";
        EXPECT_EQ(engine_world.player->vitals.health, player_health_max - 50.0f);
    }
}
