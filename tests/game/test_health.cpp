// The player's hit points and air, without physics: what a landing costs
// by its speed (and the cvars that set it), hurting and healing with their
// bounds and the health bar's time, dying at 0, and the air that runs out
// under water, drowns, and refills at the surface.
#include <gtest/gtest.h>

#include <cmath>

#include "console/cvar.h"
#include "game/character_fall.h"
#include "game/death.h"
#include "game/entity.h"
#include "game/entity_fixture.h"
#include "game/health.h"
#include "world/world.h"

namespace {

// One step of the health rules, so that the tests can count in frames and compare with rates per
// frame.
constexpr float frame = 1.0f / health_frames_per_second;

class health_test : public ::testing::Test {
protected:
    void SetUp() override {
        // Cvars outlive a single test, so the defaults are registered just once, by whichever test
        // comes first.
        if (!cvar_find("player_health")) cvar_register_defaults();
        cvar_set_value("player_health", 1.0f);
        world_init(w);
        model = make_model({animation_spec{}});
        player = make_entity(model.get());
        player->movetype = movetype_floor;
        w.player = player.get();
    }
    void TearDown() override {
        // Members are destroyed in reverse order, the player before the world, so the world must
        // not keep pointing at it.
        w.player = nullptr;
        cvar_set_value("player_health", 0.0f);
        cvar_set_value("fall_hurt_speed", 140.0f);
        cvar_set_value("fall_death_speed", 154.0f);
        cvar_set_value("fall_gravity", 6.0f);
        cvar_set_value("fall_speed_fast", 128.0f);
        cvar_set_value("fall_gravity_fast", 1.0f);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) health_step(*player, frame);
    }

    world w;
    std::unique_ptr<animated_model> model;
    entity_ptr player;
};

}  // namespace

// Between the two speeds the cost is 1000 * ((speed - 140) / 14)^2. At 147, half way, that is 1000
// * 0.25 = 250; at 150 it is 1000 * 100 / 196 = 510.2. Slower or upward speeds cost nothing, and
// from 154 on the cost stays at 1000.
TEST_F(health_test, a_landing_costs_the_square_of_its_speed_over_140_and_kills_at_154) {
    struct row {
        float speed, damage;
    } rows[] = {{0, 0},          {-50, 0},       {140, 0},     {141, 1000.0f / 196},
                {147, 250},      {150, 510.204f}, {153.9f, 985.77f}, {154, 1000},
                {300, 1000}};
    for (const row& r : rows) EXPECT_NEAR(fall_damage(r.speed), r.damage, 0.01f) << r.speed;
    cvar_set_value("fall_hurt_speed", 100.0f);
    cvar_set_value("fall_death_speed", 120.0f);
    EXPECT_NEAR(fall_damage(110.0f), 250.0f, 0.01f) << "each number is a cvar";
    EXPECT_EQ(fall_damage(120.0f), 1000.0f);
}

TEST_F(health_test, the_falls_growth_comes_from_its_cvars_and_a_bad_value_counts_as_its_default) {
    cvar_set_value("char_jump_arcs", 1.0f);
    // 6 a frame to 128, then 1: 22 frames reach 128 + 4, 5 more 137.
    EXPECT_NEAR(fall_speed_after(0.0f, 10 * frame), 60.0f, 0.01f);
    // From 100 it takes 28 / 6 = 4.67 frames to reach 128, and the other 5.33 add 1 each: 133.33.
    EXPECT_NEAR(fall_speed_after(100.0f, 10 * frame), 128.0f + 10.0f - 28.0f / 6.0f, 0.01f);
    // Under constant growth the height is speed^2 / (2 * 6), so a fall of 1365.3 units reaches
    // 128.
    EXPECT_NEAR(fall_speed_after_height(128.0f * 128.0f / 12.0f), 128.0f, 0.01f);
    // In the second row, 3 a frame reaches 60 after 20 frames, and the remaining 20 frames add 2
    // each, giving 100 after 40.
    struct row {
        float gravity, speed_fast, gravity_fast;
        float after_10, after_40;  // from rest
    } rows[] = {
        {6, 128, 1, 60, 128 + 40 - 128.0f / 6},
        {3, 60, 2, 30, 60 + 2 * (40 - 20)},
        {6, 0, 1, 10, 40},           // always the fast gravity
        {0, 128, 1, 60, 128 + 40 - 128.0f / 6},   // no gravity: the default
        {-6, -1, 1e9f, 60, 128 + 40 - 128.0f / 6},  // out of range: the defaults
        {NAN, NAN, NAN, 60, 128 + 40 - 128.0f / 6},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.gravity << " " << r.speed_fast << " " << r.gravity_fast);
        cvar_set_value("fall_gravity", r.gravity);
        cvar_set_value("fall_speed_fast", r.speed_fast);
        cvar_set_value("fall_gravity_fast", r.gravity_fast);
        EXPECT_NEAR(fall_speed_after(0.0f, 10 * frame), r.after_10, 0.01f);
        EXPECT_NEAR(fall_speed_after(0.0f, 40 * frame), r.after_40, 0.01f);
        // The height fallen gives the speed reached: the mean speed of a
        // frame a frame, in the limit.
        float speed = 0.0f, height = 0.0f;
        // 4000 steps of a hundredth of a frame make 40 frames. Each step adds its mean speed times
        // its length to the height, and the speed carries over to the next step.
        for (int i = 0; i < 4000; ++i) {
            const float next = fall_speed_after(speed, 0.01f * frame);
            height += 0.5f * (speed + next) * 0.01f;
            speed = next;
        }
        EXPECT_NEAR(fall_speed_after_height(height), speed, 0.05f);
    }
    // TearDown does not put this cvar back, so the test does it itself.
    cvar_set_value("char_jump_arcs", 0.0f);
}

TEST_F(health_test, hurting_and_healing_stay_within_0_and_1000_and_show_the_bar) {
    EXPECT_FALSE(health_bar_shown(*player));
    player_hurt(w, 300.0f);
    EXPECT_EQ(player->vitals.health, 700.0f);
    EXPECT_TRUE(health_bar_shown(*player));
    EXPECT_FALSE(player_heal(w, -5.0f));
    EXPECT_TRUE(player_heal(w, 500.0f)) << "a small medipack";
    EXPECT_EQ(player->vitals.health, player_health_max) << "no more than full";
    EXPECT_FALSE(player_heal(w, 1000.0f)) << "nothing to heal";
    EXPECT_TRUE(health_bar_shown(*player)) << "full again, the bar stays a while";
    // The cast drops any fraction of a frame, and the extra frame carries the count past the end
    // of the bar's time.
    frames(static_cast<int>(health_bar_seconds * health_frames_per_second) + 1);
    EXPECT_FALSE(health_bar_shown(*player));

    cvar_set_value("player_health", 0.0f);
    player_hurt(w, 100.0f);
    EXPECT_EQ(player->vitals.health, player_health_max) << "without health nothing hurts";
    cvar_set_value("player_health", 1.0f);

    // Leaves 0.5 of the 1000 points: still alive, and shown rounded up so that a living player
    // never reads 0.
    player_hurt(w, 999.5f);
    EXPECT_FALSE(player_is_dead(*player));
    EXPECT_EQ(whole_points(player->vitals.health), 1) << "half a point shows as one";
    // Far more than is left, yet health must stop at exactly 0 and not go negative.
    player_hurt(w, 2000.0f);
    EXPECT_TRUE(player_is_dead(*player));
    EXPECT_EQ(player->vitals.health, 0.0f);
    EXPECT_FALSE(player_heal(w, 1000.0f)) << "the dead are not healed";
    EXPECT_EQ(player->vitals.health, 0.0f);
}

TEST_F(health_test, under_water_the_air_lasts_1800_frames_then_drowns_5_a_frame_and_refills_at_10) {
    player->movetype = movetype_underwater;
    frames(1000);
    // One unit of air goes each frame, 1800 - 1000 = 800. The tolerance allows for rounding over
    // many small float steps.
    EXPECT_NEAR(player->vitals.air, 800.0f, 0.01f);
    EXPECT_TRUE(air_bar_shown(*player));
    frames(800);
    EXPECT_NEAR(player->vitals.air, 0.0f, 0.01f);
    EXPECT_EQ(player->vitals.health, player_health_max) << "not a point lost while there was air";
    frames(10);
    // The air is gone, so ten frames cost 10 * 5 = 50 points.
    EXPECT_NEAR(player->vitals.health, 950.0f, 0.01f);
    player->movetype = movetype_on_water;
    frames(10);
    EXPECT_NEAR(player->vitals.air, 100.0f, 0.01f);
    EXPECT_NEAR(player->vitals.health, 950.0f, 0.01f) << "breathing again";
    EXPECT_TRUE(air_bar_shown(*player)) << "while it refills";
    // The 100 units regained plus 170 * 10 make exactly the full 1800, where the bar goes away.
    frames(170);
    EXPECT_EQ(player->vitals.air, player_air_max);
    EXPECT_FALSE(air_bar_shown(*player));

    // Long under water it drowns.
    player->movetype = movetype_underwater;
    // Surfacing gave back air but no health, so the player starts at 950. After 1800 frames of
    // air, 189 frames of drowning take 945 and leave 5.
    frames(1800 + 189);
    EXPECT_FALSE(player_is_dead(*player));
    // The first of these frames takes the last 5 points; the second leaves room for rounding.
    frames(2);
    EXPECT_TRUE(player_is_dead(*player));
}
