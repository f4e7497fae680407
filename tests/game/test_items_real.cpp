// The level's things on the real first-generation level (ENGINE_TEST_LEVELS):
// a small medipack, drawn as a sprite, taken with Ctrl; walking onto the end
// trigger of room 11 ends the level.
#include <gtest/gtest.h>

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

constexpr float frame = 1.0f / 60.0f;

class items_real_test : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_TEST_LEVEL(path, "LEVEL1.PHD");
        path_ = path;
        played_level_open();
        for (const char* name : {"triggers", "items_pickup", "game_level_list"}) cvar_set_value(name, 1.0f);
        ASSERT_EQ(played_level_load_file(level_, path_), "");
        opened_ = true;
    }
    void TearDown() override {
        if (opened_) played_level_close(level_);
        for (const char* name : {"triggers", "items_pickup", "game_level_list"}) cvar_set_value(name, 0.0f);
    }
    static entity& player() { return *engine_world.player; }
    static void place(const vector3& feet, float heading) {
        player().rot = {heading, 0, 0};
        entity_set_position(player(), feet);
        entity_update_transform(player());
        entity_place_body(engine_world, player());
        physics_body_set_velocity(player().body, {0, 0, 0});
    }
    static void play(float seconds) {
        for (float t = 0; t < seconds; t += frame) {
            triggers_update(engine_world, frame);
            game_advance_entities(engine_world, frame);
            game_follow_player_body(engine_world);
            physics_step(frame);
        }
    }
    static const sector& cell(int room, int ix, int iy) {
        const ::room& r = engine_world.rooms.at(room);
        return r.sectors.at(iy + ix * r.sectors_y);
    }

    std::string path_;
    tr_level level_;
    bool opened_ = false;
};

TEST_F(items_real_test, a_sprite_medipack_is_taken) {
    level_item& medipack = engine_world.level_items.at(29);
    ASSERT_EQ(medipack.object_id, 93u);
    ASSERT_EQ(medipack.entity, nullptr) << "not a sprite";
    ASSERT_GE(medipack.room_sprite, 0);
    place(medipack.position + vector3{0, -300, 16}, 0);  // south of it, facing north
    player().movetype = movetype_floor;
    play(0.2f);
    control_state.key_ctrl = 1;
    play(0.1f);
    control_state.key_ctrl = 0;
    EXPECT_TRUE(medipack.taken);
    EXPECT_EQ(medipack.room->sprites[medipack.room_sprite].hidden, 1);
    EXPECT_EQ(inventory_count(93), 1);
}

TEST_F(items_real_test, the_end_trigger_of_room_11_ends_the_level) {
    for (int ix : {1, 2}) {
        SCOPED_TRACE(ix);
        TearDown();
        SetUp();
        const sector& end = cell(11, ix, 4);
        ASSERT_EQ(end.end_level_trigger, 1);
        const sector& before = cell(11, ix, 2);
        place({before.center_x, before.center_y, static_cast<float>(before.floor) + 16.0f}, 0);
        play(0.5f);
        EXPECT_FALSE(level_end_showing());
        place({end.center_x, end.center_y, static_cast<float>(end.floor) + 16.0f}, 0);
        play(0.2f);
        EXPECT_TRUE(level_end_showing());
    }
}

}  // namespace
