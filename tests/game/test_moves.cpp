// The moves on the demo's climbing yard, with the real physics and the
// shipped settings: climbs of two and three clicks, facing as before, and
// none onto a top without head room or depth, a four-click wall that
// Ctrl+W does not climb but a jump up and grab does, a hang grabbed from a
// standing jump with a shimmy to the ledge's end, a pull-up (none under a
// low roof) and a let-go into a fall, a slide down into the pit that ends on its flat floor,
// forwards or backwards as the player faced, turned to the fall line, with
// Space jumping off it either way, and a running jump that clears the two-cell gap where a standing jump does not;
// and in the pool below the pool hall, a run off its edge into the water,
// jumps into it that dive through its surface, and a swim up from the
// bottom to tread water at the surface.
#include <gtest/gtest.h>

#include <algorithm>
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
namespace yard = lw::demo::yard;

constexpr float frame = 1.0f / 60.0f;

const char* const shipped[] = {"char_state_ids", "player_ground", "char_anim_commands", "char_jump_arcs",
                               "char_climb",     "char_hang",     "char_slide",         "player_swim",
                               "water_surfaces"};

class moves_test : public ::testing::TestWithParam<int32_t> {
protected:
    void SetUp() override {
        played_level_open();
        std::vector<uint8_t> bytes = lw::write_level(lw::demo_level(GetParam()));
        ASSERT_EQ(played_level_load_bytes(level_, bytes, GetParam()), "");
        ASSERT_NE(engine_world.player, nullptr);
        set_shipped(1.0f);
    }
    void TearDown() override {
        set_shipped(0.0f);
        played_level_close(level_);
    }
    static void set_shipped(float on) {
        for (const char* name : shipped) cvar_set_value(name, on);
        cvar_set_value("step_height", 256.0f * on);
    }

    static entity& player() { return *engine_world.player; }
    static vector3 at() { return entity_position(player()); }
    static uint32_t state() { return player().model->animations[player().anim].state_id; }
    static float ground() { return static_cast<float>(demo::ground); }

    static void place(const demo::place& p) {
        control_state = control_state_t{};
        played_level_place_player(p.x, p.y, p.z, p.heading);
        play(0.5f);
    }
    static void play(float seconds) {
        for (float t = 0; t < seconds; t += frame) game_update(frame);
    }
    // Plays until the player is in `state` (true) or the time is up.
    static bool play_until_state(uint32_t want, float seconds) {
        for (float t = 0; t < seconds; t += frame) {
            game_update(frame);
            if (state() == want) return true;
        }
        return false;
    }
    static void keys(int forward, int side, bool jump, bool action) {
        control_state.key_forward = forward > 0;
        control_state.key_back = forward < 0;
        control_state.key_right = side > 0;
        control_state.key_left = side < 0;
        control_state.key_jump = jump;
        control_state.key_ctrl = action;
    }
    tr_level level_;
};

TEST_P(moves_test, ctrl_and_forward_climb_the_two_and_three_click_blocks) {
    const struct {
        const char* name;
        demo::place from;
        double top;
    } blocks[] = {{"two clicks", yard::climb_2(), yard::block_2}, {"three clicks", yard::climb_3(), yard::block_3}};
    for (const auto& b : blocks) {
        SCOPED_TRACE(b.name);
        place(b.from);
        keys(1, 0, false, true);
        play(1.0f);
        keys(0, 0, false, false);
        play(3.0f);
        EXPECT_NEAR(at().z, ground() + b.top, 16.0f) << "on top";
        EXPECT_GT(at().y, b.from.y + 512.0f) << "beyond the wall";
        EXPECT_EQ(state(), 2u) << "standing";
        EXPECT_NEAR(std::remainder(player().rot.x - b.from.heading, 360.0f), 0.0f, 0.5f) << "facing as before";
    }
}

// Facing a block askew, the climb squares the player to the wall, and it
// faces that way on top.
TEST_P(moves_test, a_climb_begun_askew_ends_facing_the_wall_it_climbed) {
    const demo::place from = yard::climb_2();
    place({from.room, from.x, from.y, from.z, 25});
    keys(1, 0, false, true);
    play(1.0f);
    keys(0, 0, false, false);
    play(3.0f);
    EXPECT_NEAR(at().z, ground() + yard::block_2, 16.0f) << "on top";
    EXPECT_NEAR(std::remainder(player().rot.x, 360.0f), 0.0f, 0.5f) << "facing north, the wall's way";
}

TEST_P(moves_test, a_top_without_head_room_or_depth_is_not_climbed) {
    const struct {
        const char* name;
        demo::place from;
    } blocks[] = {{"roof too low", yard::low_roof()}, {"top falls away", yard::falling_top()}};
    for (const auto& b : blocks) {
        SCOPED_TRACE(b.name);
        place(b.from);
        keys(1, 0, false, true);
        bool climbed = false;
        for (float t = 0; t < 2.0f; t += frame) {
            game_update(frame);
            climbed |= player().anim == demo::anim::climb_2 || player().anim == demo::anim::climb_3;
        }
        keys(0, 0, false, false);
        play(1.0f);
        EXPECT_FALSE(climbed);
        EXPECT_NEAR(at().z, ground(), 16.0f) << "at the foot";
        EXPECT_LT(at().y, 7 * 1024.0f) << "short of the wall";
    }
}

TEST_P(moves_test, a_hang_under_a_low_roof_does_not_pull_up) {
    place(yard::ledge_jump_low_roof());
    keys(1, 0, true, false);
    play(0.1f);
    keys(1, 0, true, true);
    ASSERT_TRUE(play_until_state(10, 2.0f)) << "grabbed the ledge";
    keys(0, 0, false, true);
    play(0.5f);
    const float hang_z = at().z;
    keys(1, 0, false, true);
    bool pulled = false;
    for (float t = 0; t < 3.0f; t += frame) {
        game_update(frame);
        pulled |= player().anim == demo::anim::pull_up;
    }
    EXPECT_FALSE(pulled);
    EXPECT_EQ(state(), 10u) << "still hanging";
    EXPECT_NEAR(at().z, hang_z, 4.0f);
    keys(0, 0, false, false);
}

TEST_P(moves_test, a_four_click_wall_is_not_climbed_but_a_jump_up_grabs_it_and_pulls_up) {
    place(yard::wall_4());
    keys(1, 0, false, true);
    play(1.5f);
    keys(0, 0, false, false);
    play(1.5f);
    EXPECT_NEAR(at().z, ground(), 16.0f) << "Ctrl+W left it at the foot";

    place(yard::wall_4());
    keys(0, 0, true, false);
    play(0.1f);
    keys(0, 0, true, true);
    ASSERT_TRUE(play_until_state(10, 2.0f)) << "hanging";
    keys(0, 0, false, true);
    play(1.0f);
    EXPECT_NEAR(at().z, ground() + yard::block_4 - 735.0f, 24.0f) << "hands on the edge";
    keys(1, 0, false, true);
    play(0.2f);
    keys(0, 0, false, true);
    play(3.0f);
    keys(0, 0, false, false);
    play(0.5f);
    EXPECT_NEAR(at().z, ground() + yard::block_4, 16.0f) << "pulled up";
}

TEST_P(moves_test, a_standing_jump_grabs_the_ledge_shimmies_to_its_end_and_lets_go) {
    const demo::place from = yard::ledge_jump();
    place(from);
    keys(1, 0, true, false);
    play(0.1f);
    keys(1, 0, true, true);
    ASSERT_TRUE(play_until_state(10, 2.0f)) << "grabbed the ledge";
    keys(0, 0, false, true);
    play(0.5f);
    const float hang_z = at().z;
    EXPECT_NEAR(hang_z, ground() + yard::ledge - 735.0f, 24.0f);
    EXPECT_NEAR(player().rot.x, 270.0f, 0.5f) << "facing the wall squarely";

    // To the right (south) along the edge until it ends at the ledge's end.
    keys(0, 1, false, true);
    play(5.0f);
    keys(0, 0, false, true);
    play(0.5f);
    const float end_y = static_cast<float>(from.y - (2.5 - yard::ledge_first_y) * 1024);
    EXPECT_LT(at().y, from.y - 1024.0f) << "moved along the edge";
    EXPECT_GT(at().y, end_y) << "stopped where the edge ends";
    EXPECT_NEAR(at().z, hang_z, 4.0f) << "still hanging";
    EXPECT_EQ(state(), 10u);

    // Let go: it falls to the yard's floor.
    keys(0, 0, false, false);
    play(2.0f);
    EXPECT_NEAR(at().z, ground(), 16.0f);
    EXPECT_EQ(player().movetype, movetype_floor);

    // Grab again and pull up onto the ledge.
    place(from);
    keys(1, 0, true, false);
    play(0.1f);
    keys(1, 0, true, true);
    ASSERT_TRUE(play_until_state(10, 2.0f));
    keys(1, 0, false, true);
    play(4.0f);
    keys(0, 0, false, false);
    play(0.5f);
    EXPECT_NEAR(at().z, ground() + yard::ledge, 16.0f) << "up on the ledge";
}

TEST_P(moves_test, a_fast_fall_past_the_ledge_does_not_grab_it) {
    const demo::place under = yard::ledge_jump();
    control_state = control_state_t{};
    played_level_place_player((yard::first_cell_x + yard::cells_x - 1) * 1024.0 - 140.0, under.y,
                              ground() + yard::ledge + 400.0, 270);
    entity_set_animation(player(), 23, 0);  // the fast fall, state 9
    keys(0, 0, false, true);
    bool hung = false;
    for (float t = 0; t < 2.0f; t += frame) {
        game_update(frame);
        hung |= state() == 10;
    }
    keys(0, 0, false, false);
    EXPECT_FALSE(hung);
    EXPECT_NEAR(at().z, ground(), 16.0f) << "down on the yard's floor";
}

TEST_P(moves_test, the_steep_slope_slides_the_player_into_the_pit_where_the_slide_ends) {
    const demo::place from = yard::slide();
    place(from);
    bool slid = state() == 24;
    for (float t = 0; t < 4.0f; t += frame) {
        game_update(frame);
        slid |= state() == 24;
    }
    EXPECT_TRUE(slid);
    EXPECT_LT(at().y, from.y - 1024.0f) << "down the slope";
    EXPECT_NEAR(at().z, ground() + yard::pit, 16.0f) << "on the pit's floor";
    EXPECT_EQ(state(), 2u) << "standing again on the flat";
}

// Straight down the slope is the test above; here askew, and facing up it.
TEST_P(moves_test, a_slide_faces_the_fall_line_forwards_or_backwards_as_the_player_stood) {
    const struct {
        const char* name;
        double heading;
        uint32_t slide_state;
        float fall_line;  // the heading the slide turns to
    } cases[] = {
        {"facing down askew", 145, 24, 180.0f},
        {"facing up", 0, 32, 0.0f},
        {"facing up askew", 35, 32, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const demo::place from = yard::slide();
        control_state = control_state_t{};
        played_level_place_player(from.x, from.y, from.z, c.heading);
        bool slid = false, squared = false;
        for (float t = 0; t < 4.0f; t += frame) {
            game_update(frame);
            if (state() != c.slide_state) continue;
            slid = true;
            squared |= std::fabs(std::remainder(player().rot.x - c.fall_line, 360.0f)) < 1.0f;
        }
        EXPECT_TRUE(slid) << "slid in state " << c.slide_state;
        EXPECT_TRUE(squared) << "turned to the fall line";
        EXPECT_LT(at().y, from.y - 1024.0f) << "down the slope";
        EXPECT_NEAR(at().z, ground() + yard::pit, 16.0f) << "on the pit's floor";
        EXPECT_EQ(state(), 2u) << "standing again on the flat";
    }
}

TEST_P(moves_test, space_on_a_slide_jumps_off_it_forwards_or_backwards) {
    const struct {
        const char* name;
        double heading;
        uint32_t slide_state, jump_state;
        int takeoff;
    } cases[] = {
        {"forward slide", 180, 24, 3, demo::anim::takeoff_forward},
        {"backward slide", 0, 32, 25, demo::anim::takeoff_back},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const demo::place from = yard::slide();
        control_state = control_state_t{};
        played_level_place_player(from.x, from.y, from.z, c.heading);
        ASSERT_TRUE(play_until_state(c.slide_state, 1.0f)) << "sliding";
        keys(0, 0, true, false);
        bool took_off = false, flew = false;
        for (float t = 0; t < 0.6f; t += frame) {
            game_update(frame);
            took_off |= player().anim == c.takeoff;
            flew |= state() == c.jump_state && player().in_arc;
        }
        keys(0, 0, false, false);
        EXPECT_TRUE(took_off) << "took off in animation " << c.takeoff;
        EXPECT_TRUE(flew) << "in the air in state " << c.jump_state;
        play(2.5f);
        EXPECT_LT(at().y, from.y - 1024.0f) << "jumped down the slope";
        EXPECT_NEAR(at().z, ground() + yard::pit, 16.0f) << "landed in the pit";
        EXPECT_EQ(player().movetype, movetype_floor);
    }
}

TEST_P(moves_test, a_running_jump_clears_the_two_cell_gap_and_a_standing_jump_does_not) {
    const float far_x = (yard::gap_first_x + 2) * 1024.0f;
    place(yard::run_up());
    keys(1, 0, false, false);
    play(0.9f);
    keys(1, 0, true, false);
    play(0.3f);
    keys(0, 0, false, false);
    play(2.0f);
    EXPECT_GT(at().x, far_x) << "beyond the gap";
    EXPECT_NEAR(at().z, ground(), 16.0f) << "on the far floor";

    place(yard::gap_edge());
    keys(1, 0, true, false);
    play(0.3f);
    keys(0, 0, false, false);
    play(2.5f);
    EXPECT_LT(at().x, far_x);
    EXPECT_NEAR(at().z, ground() + yard::pit, 16.0f) << "in the gap's pit";
}

TEST_P(moves_test, running_off_the_pool_halls_edge_enters_the_water_and_a_swim_up_treads_at_the_surface) {
    const demo::place hall = demo::room_places()[demo::pool_hall];
    place({demo::pool_hall, 3.5 * 1024, hall.y, hall.z, 0});  // facing north, the pool a cell ahead
    keys(1, 0, false, false);
    bool swam = false;
    for (float t = 0; t < 3.0f && !swam; t += frame) {
        game_update(frame);
        swam = player().movetype == movetype_underwater || player().movetype == movetype_on_water;
    }
    keys(0, 0, false, false);
    EXPECT_TRUE(swam) << "in the water";
    ASSERT_NE(player().ref->room, nullptr);
    EXPECT_EQ(player().ref->room->index, static_cast<uint32_t>(demo::cistern));

    // From the pool's bottom up to the surface, where it treads water.
    place(demo::room_places()[demo::cistern]);
    play(4.0f);
    EXPECT_EQ(player().movetype, movetype_on_water);
    EXPECT_NEAR(at().z, ground() - 300.0f - 360.0f, 48.0f) << "its head out of the water";
}

// Jumps from the pool hall's floor into the pool: the arc ends in the water,
// diving under its surface (no floor there), and the player comes up to
// tread water.
TEST_P(moves_test, a_jump_into_the_pool_dives_through_its_surface_and_comes_up_to_tread) {
    const demo::place hall = demo::room_places()[demo::pool_hall];
    const struct {
        const char* name;
        double back;      // from the hall's floor spot, facing north a cell short of the pool
        float run_first;  // seconds of running before Space
    } jumps[] = {{"standing jump", -512, 0.0f}, {"running jump", 512, 0.3f}};
    for (const auto& j : jumps) {
        SCOPED_TRACE(j.name);
        place({demo::pool_hall, 4.5 * 1024, hall.y - j.back, hall.z, 0});
        keys(1, 0, false, false);
        play(j.run_first);
        keys(1, 0, true, false);
        bool flew = false, dived = false, stood_on_water = false;
        float lowest_feet = at().z;
        for (float t = 0; t < 2.0f; t += frame) {
            game_update(frame);
            if (t > 0.3f) keys(0, 0, false, false);
            flew |= player().in_arc;
            dived |= flew && player().movetype == movetype_underwater && state() == 35;
            stood_on_water |= player().movetype == movetype_floor && !player().in_arc && at().y > hall.y + 1024.0f &&
                              at().z > ground() - 64.0f;
            lowest_feet = std::min(lowest_feet, at().z);
        }
        EXPECT_TRUE(flew) << "jumped";
        EXPECT_TRUE(dived) << "the arc ended in a dive";
        EXPECT_FALSE(stood_on_water) << "landed on the surface";
        EXPECT_LT(lowest_feet, ground() - 720.0f) << "its head went under the surface";
        ASSERT_NE(player().ref->room, nullptr);
        EXPECT_EQ(player().ref->room->index, static_cast<uint32_t>(demo::cistern));
        play(4.0f);
        EXPECT_EQ(player().movetype, movetype_on_water) << "treading at the surface";
    }
}

std::string generation_name(const testing::TestParamInfo<int32_t>& info) {
    return "code_" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(demo, moves_test, testing::ValuesIn(lw::demo::generations), generation_name);

}  // namespace
