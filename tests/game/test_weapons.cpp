// The player's pistols on the real first level (ENGINE_TEST_LEVELS), with
// its own arms and gun models: the key draws them into the hands, the arms
// turn toward the nearest creature ahead, Ctrl's shots kill it and then
// aim at the next; nothing behind the player is aimed at or hit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "console/cvar.h"
#include "game/control.h"
#include "game/creature.h"
#include "game/entity.h"
#include "game/game_update.h"
#include "game/inventory.h"
#include "game/weapons.h"
#include "physics/physics.h"
#include "played_level.h"
#include "support/test_levels.h"
#include "world/model.h"
#include "world/world.h"

namespace {

constexpr float frame = 1.0f / 60.0f;
constexpr uint32_t near_wolf = 26, far_wolf = 27;  // asleep in room 14

void play(float seconds) {
    for (float t = 0; t < seconds; t += frame) game_update(frame);
}

class weapons_real_test : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_TEST_LEVEL(path, "LEVEL1.PHD");
        played_level_open();
        for (const char* name : {"creatures", "triggers", "weapons"}) cvar_set_value(name, 1.0f);
        ASSERT_EQ(played_level_load_file(level_, path), "");
        loaded_ = true;
    }
    void TearDown() override {
        if (loaded_) played_level_close(level_);
        for (const char* name : {"creatures", "triggers", "weapons"}) cvar_set_value(name, 0.0f);
    }
    // On room 14's floor east of the wolves, facing along the heading.
    static void place(float heading) {
        played_level_place_player(24064, 50688, -6656, heading);
        play(0.5f);
    }
    static void draw() {
        control_state.weapon_press = 1;  // the pistols' key
        play(1.5f);
    }
    static const creature_record& wolf(uint32_t i) { return *creature_of(engine_world, i); }
    tr_level level_;
    bool loaded_ = false;
};

// The angle at the shoulder between the right arm, as the overrides pose
// it, and the line to the point.
float arm_off_target(const vector3& target) {
    const entity& p = *engine_world.player;
    const key_frame& body = *entity_key_frame(p);
    const bone_overrides& o = weapons_state.arms;
    matrix4 parent, m, next;
    matrix_multiply_inverse(parent, body.poses[8].full, body.poses[8].local);
    matrix_multiply(m, p.transform, parent);
    vector3 shoulder, hand;
    transform_point(shoulder, m, {o.local[8].m[12], o.local[8].m[13], o.local[8].m[14]});
    for (int b = 8; b <= 10; ++b) {
        matrix_multiply(next, m, o.local[b]);
        m = next;
    }
    transform_point(hand, m, {0, 0, 0});
    const vector3 arm = vector_normalize(hand - shoulder), to = vector_normalize(target - shoulder);
    return std::acos(std::fmin(1.0f, vector_dot(arm, to))) * 180.0f / 3.14159265f;
}

vector3 centre(uint32_t item) {
    const entity& e = *engine_world.level_items[item].entity;
    vector3 c;
    transform_point(c, e.transform, entity_key_frame(e)->center);
    return c;
}

}  // namespace

TEST_F(weapons_real_test, the_key_draws_the_levels_own_pistols_into_the_hands_and_holsters_them) {
    place(90);
    const animated_model& gun = *world_find_model(engine_world, 1);
    const bone_overrides& o = weapons_state.arms;
    EXPECT_EQ(engine_world.player->overrides, &o);
    EXPECT_EQ(weapons_state.phase, arms_phase::holstered);
    EXPECT_EQ(o.mesh[1], gun.bones[1].named_mesh) << "the holsters hold the guns";
    EXPECT_EQ(o.mesh[10], nullptr);
    EXPECT_NE(gun.bones[10].named_mesh, gun.bones[10].mesh) << "the level's own hand with its gun";
    draw();
    EXPECT_EQ(weapons_state.phase, arms_phase::ready);
    EXPECT_EQ(o.mesh[10], gun.bones[10].named_mesh);
    EXPECT_EQ(o.mesh[13], gun.bones[13].named_mesh);
    EXPECT_EQ(o.mesh[1], nullptr) << "the holsters empty";
    EXPECT_EQ(o.posed, 0x3F00u) << "both arms posed";
    EXPECT_TRUE(weapons_hold_ctrl());
    control_state.weapon_press = 1;
    play(1.5f);
    EXPECT_EQ(weapons_state.phase, arms_phase::holstered);
    EXPECT_EQ(o.posed, 0u);
    EXPECT_EQ(o.mesh[4], gun.bones[4].named_mesh);
    EXPECT_FALSE(weapons_hold_ctrl());
}

TEST_F(weapons_real_test, the_arms_aim_at_the_nearest_creature_ahead_and_the_shots_kill_it) {
    place(100);  // the near wolf 10 degrees to the right of the heading
    draw();
    ASSERT_EQ(weapons_state.target, static_cast<int32_t>(near_wolf));
    EXPECT_LT(arm_off_target(centre(near_wolf)), 6.0f) << "the arm turned toward it";
    control_state.key_ctrl = 1;
    play(1.0f);
    EXPECT_GT(weapons_state.shots, 0u);
    EXPECT_EQ(wolf(near_wolf).hit_points, 6 - static_cast<int>(weapons_state.shots)) << "every shot hits";
    play(2.0f);
    control_state.key_ctrl = 0;
    EXPECT_EQ(wolf(near_wolf).mode, creature_mode::dead);
    play(0.2f);
    EXPECT_EQ(weapons_state.target, static_cast<int32_t>(far_wolf)) << "on to the next";
}

TEST_F(weapons_real_test, nothing_behind_the_player_is_aimed_at_or_hit) {
    place(270);  // facing away from the wolves
    draw();
    EXPECT_EQ(weapons_state.target, -1);
    control_state.key_ctrl = 1;
    play(1.5f);
    control_state.key_ctrl = 0;
    EXPECT_GT(weapons_state.shots, 2u) << "it fires at nothing";
    EXPECT_EQ(wolf(near_wolf).hit_points, 6);
    EXPECT_EQ(wolf(far_wolf).hit_points, 6);
}

TEST_F(weapons_real_test, a_shot_flashes_at_the_firing_muzzle) {
    place(90);
    draw();
    control_state.key_ctrl = 1;
    game_update(frame);
    control_state.key_ctrl = 0;
    const bone_overrides& o = weapons_state.arms;
    ASSERT_EQ(o.extra_count, 1);
    EXPECT_EQ(o.extra_mesh[0], world_find_model(engine_world, 166)->bones[0].mesh);
    play(0.2f);
    EXPECT_EQ(o.extra_count, 0) << "the flash is gone";
}

// The other weapons the inventory holds: the uzis draw only with a clip
// carried, fire on it at their own rate, and the pistols' key changes back.
TEST_F(weapons_real_test, the_uzis_draw_once_carried_with_a_clip_and_fire_at_their_rate) {
    inventory_clear(engine_world.game_version);
    place(100);
    control_state.weapon_press = 4;
    play(1.0f);
    EXPECT_EQ(weapons_state.phase, arms_phase::holstered) << "not carried";
    inventory_add(87);  // the uzis
    control_state.weapon_press = 4;
    play(1.0f);
    EXPECT_EQ(weapons_state.phase, arms_phase::holstered) << "no clip";
    inventory_add(91);  // a clip
    control_state.weapon_press = 4;
    play(1.5f);
    ASSERT_EQ(weapons_state.phase, arms_phase::ready);
    EXPECT_EQ(weapons_state.current, weapon::uzis);
    EXPECT_EQ(weapons_state.arms.mesh[10], world_find_model(engine_world, 4)->bones[10].named_mesh);
    control_state.key_ctrl = 1;
    play(0.5f);
    control_state.key_ctrl = 0;
    const uint32_t shots = weapons_state.shots;
    EXPECT_GE(shots, 4u) << "faster than the pistols' three a second";
    EXPECT_EQ(inventory_count(91), 0) << "the clip opened";
    EXPECT_EQ(weapons_state.rounds[static_cast<int>(weapon::uzis)], 100 - static_cast<int>(shots));
    EXPECT_EQ(wolf(near_wolf).hit_points, 6 - static_cast<int>(std::min(shots, 6u)));
    control_state.weapon_press = 1;
    play(2.5f);
    EXPECT_EQ(weapons_state.current, weapon::pistols) << "the uzis put away, the pistols out";
    EXPECT_EQ(weapons_state.phase, arms_phase::ready);
    inventory_clear(engine_world.game_version);
}
