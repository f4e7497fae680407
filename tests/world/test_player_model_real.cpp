// The first-generation player model of the real LEVEL1.PHD
// (ENGINE_TEST_LEVELS): the climbs', pull-up's and jumps' commands and the
// hang and shimmy states that the moves rely on.
#include <gtest/gtest.h>

#include <string>

#include "support/test_levels.h"
#include "world_fixtures.h"

namespace {

using namespace world_test;

// The match is on the last ten characters and is case-sensitive, so a path ending in level1.phd is
// passed over. Shorter paths are ruled out first, since the unsigned f.size() - 10 would wrap. The
// empty string for no match makes the test skip rather than fail.
std::string level1_path() {
    std::string why_not;
    for (const std::string& f : test_level_files(&why_not))
        if (f.size() >= 10 && f.compare(f.size() - 10, 10, "LEVEL1.PHD") == 0) return f;
    return "";
}

// Gives the first command of that kind as a pointer into the animation's own list, so it holds
// only while that list is unchanged. Null means the animation has none.
const anim_command* find(const model_animation& a, uint16_t kind) {
    for (const anim_command& c : a.commands)
        if (c.kind == kind) return &c;
    return nullptr;
}

TEST(player_model_real, the_moves_commands_and_states_are_where_the_moves_expect_them) {
    const std::string path = level1_path();
    if (path.empty()) GTEST_SKIP() << "LEVEL1.PHD is not among the test levels (ENGINE_TEST_LEVELS)";
    built_world b(path, detect_level_version(path.c_str()));
    animated_model* lara = world_find_model(b.w, 0);
    ASSERT_NE(lara, nullptr);
    // The tables below index animations directly, up to 137, so a smaller model has to stop the
    // test here.
    ASSERT_GE(lara->animation_count, 160);

    const struct {
        int anim;
        int16_t x, y, z;
    } positions[] = {{50, 0, -512, 128}, {42, 0, -768, 128}, {97, 0, -735, 0}, {102, 0, 0, 200}, {29, 0, -138, 0}};
    for (const auto& p : positions) {
        SCOPED_TRACE("animation " + std::to_string(p.anim));
        const anim_command* c = find(lara->animations[p.anim], anim_set_position);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->x, p.x);
        EXPECT_EQ(c->y, p.y);
        EXPECT_EQ(c->z, p.z);
    }
    // Animation 50 hands over to 51, which must carry no shift of its own, or the climb would move
    // by more than the 512 and 128 given by 50. The pair 97 and 102 splits its shift instead: -735
    // in y, then 200 in z.
    EXPECT_EQ(find(lara->animations[51], anim_set_position), nullptr);
    EXPECT_EQ(lara->animations[50].next_animation, &lara->animations[51]);
    EXPECT_EQ(lara->animations[97].next_animation, &lara->animations[102]);

    const struct {
        int anim;
        int16_t vertical, horizontal;
    } jumps[] = {{16, -100, 75}, {18, -100, 75}, {74, -100, 50}, {76, -100, 50},
                 {78, -100, 50}, {80, -100, 50}, {26, -110, 2},  {91, -110, 2}};
    for (const auto& j : jumps) {
        SCOPED_TRACE("animation " + std::to_string(j.anim));
        const anim_command* c = find(lara->animations[j.anim], anim_jump_velocity);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->vertical, j.vertical);
        EXPECT_EQ(c->horizontal, j.horizontal);
    }

    const struct {
        int anim;
        uint32_t state;
    } states[] = {{96, 10}, {136, 30}, {137, 31}, {42, 2}, {50, 2}, {51, 2}, {97, 19}, {28, 28}, {29, 10}};
    for (const auto& s : states) EXPECT_EQ(lara->animations[s.anim].state_id, s.state) << "animation " << s.anim;

    // Sounds keep their absolute frames, inside their animation's range.
    for (const model_animation& a : lara->animations)
        for (const anim_command& c : a.commands)
            if (c.kind == anim_play_sound || c.kind == anim_effect) {
                // The frame is checked from below here; one past the end shows up as a frame that
                // no key frame claims.
                EXPECT_GE(c.frame, a.frame_start) << "animation " << a.index;
                bool in_some_key_frame = false;
                for (uint32_t f = 0; f < a.frame_count; ++f) in_some_key_frame |= anim_command_in_key_frame(a, c, f);
                EXPECT_TRUE(in_some_key_frame) << "animation " << a.index << " frame " << c.frame;
            }
}

}  // namespace
