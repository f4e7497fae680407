// The demo level's player figure, on the model the engine builds from the
// written level: the character state machine driven frame by frame with
// control records leads, from standing (103, and the short stand 11 that
// runs into it), every key combination it tells apart to the animation the
// demo gives it, and back to standing once the keys are let go. The
// animations move the limbs, carry the body at the originals' speeds, and
// the bones hang together as a body. With the physics world, the running
// jump from the chasm's run-up lands on the far ledge, while running on or
// a standing jump ends in the pit, and with the shipped collision script the
// scenery and the door stand in the way. All of it in the demo of every
// generation.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/cvar.h"
#include "game/camera.h"
#include "game/character.h"
#include "game/character_state_machine.h"
#include "game/control.h"
#include "game/entities_build.h"
#include "game/entity.h"
#include "game/game_update.h"
#include "played_level.h"
#include "level/level_file.h"
#include "level/textiles.h"
#include "level_writer/demo_level.h"
#include "level_writer/write_level.h"
#include "physics/physics.h"
#include "state_rules_check.h"
#include "support/fatal_catcher.h"
#include "support/temp_workdir.h"
#include "world/model.h"
#include "world/world.h"
#include "world/world_build.h"

namespace {

namespace demo = lw::demo;
namespace anim = lw::demo::anim;

// Both the bare state machine and the whole game are stepped by this amount, so the durations in
// the tests turn into frame counts: 0.5 seconds is about thirty steps.
constexpr float frame = 1.0f / 60.0f;

// Built in a folder of its own that holds the shipped scripts (when the
// source folder is known), as the engine's working folder does.
class demo_figure_test : public ::testing::TestWithParam<int32_t> {
protected:
    // The target path "scripts" is relative, so the copy lands in the working folder of the
    // moment. It comes before the level is opened and loaded. Without copy options only the files
    // directly in the source folder are copied, not its subfolders.
    void SetUp() override {
        if (const char* source = std::getenv("ENGINE_SOURCE_DIR")) {
            std::filesystem::copy(std::filesystem::path(source) / "runtime" / "scripts", "scripts");
            scripts_ = true;
        }
        played_level_open();
        // The later generations' lists are ordered their own way: their
        // player needs the changes found by state, as the shipped config has it.
        if (!first_generation()) cvar_set_value("char_state_ids", 1.0f);
        std::vector<uint8_t> bytes = lw::write_level(lw::demo_level(GetParam()));
        // The loader hands back a text that is empty on success, so a failed load prints its own
        // message. A fatal failure in SetUp makes googletest skip the test body but still run
        // TearDown.
        ASSERT_EQ(played_level_load_bytes(level_, bytes, GetParam()), "");
        // The helpers below dereference the player and its model without checking, so both have to
        // be proved here before a test body runs.
        ASSERT_NE(engine_world.player, nullptr);
        ASSERT_NE(engine_world.player->model, nullptr);
    }
    void TearDown() override { played_level_close(level_); }

    static entity& player() { return *engine_world.player; }
    bool first_generation() const { return GetParam() == lw::tr1; }
    static const animated_model& model() { return *engine_world.player->model; }

    // Members are built in this order and destroyed in reverse, so the folder exists before SetUp
    // runs and outlives the level.
    temp_workdir dir_{"demo_figure"};
    // Stays false when the source folder is unknown. The tests that rely on collision from the
    // shipped script skip themselves then, while the others run without it.
    bool scripts_ = false;
    tr_level level_;
};

// --- the animation graph ----------------------------------------------------

// What is held in one frame, as character control would record it for a
// player on the floor.
struct held {
    // The two directions are signed: forward +1 and back -1, right +1 and left -1. The constants
    // below fill this struct by position, so changing the order of its fields silently changes
    // what they hold.
    int8_t forward = 0, side = 0;
    bool roll = false, jump = false, walk = false, action = false;
};

// Fields not copied here keep the defaults of a fresh record. A new record is made for each step,
// so nothing the state machine writes into one frame's record reaches the next.
control_record record_of(const held& h) {
    control_record c;
    c.forward = h.forward;
    c.side = h.side;
    c.roll = h.roll;
    c.jump = h.jump;
    c.walk = h.walk;
    c.action = h.action;
    c.moved = 1;
    return c;
}

struct phase {
    held keys;
    float seconds;
};

// One script of held keys and the path it must give. The list leaves out the animation the figure
// starts in and the final stand, because the test adds both; an empty list means that the keys
// change nothing.
struct graph_case {
    const char* name;
    std::vector<phase> phases;
    std::vector<int> through;  // animations passed, in order, before standing again
};

const held nothing{};
const held forward{+1};
// By position the values are forward, side, roll, jump, walk and action, so the last true is the
// walk key.
const held forward_walk{+1, 0, false, false, true};
const held back{-1};
const held back_walk{-1, 0, false, false, true};
const held right{0, +1};
const held left{0, -1};
const held right_walk{0, +1, false, false, true};
const held left_walk{0, -1, false, false, true};
const held jump{0, 0, false, true};
const held jump_forward{+1, 0, false, true};
const held jump_back{-1, 0, false, true};
const held jump_right{0, +1, false, true};
const held jump_left{0, -1, false, true};
// The opposite directions cancel out to zero, so only the roll flag tells this apart from nothing
// held.
const held forward_and_back{0, 0, true};
const held action{0, 0, false, false, false, true};
const held jump_forward_walk{+1, 0, false, true, true};
const held back_right_walk{-1, +1, false, false, true};

// Built once, on the first call, and shared by later calls. The durations are part of each case:
// right held for 0.2 seconds must end in the plain turn, while a full second must pass on into the
// fast one. Changing an animation's length can therefore call for new durations here.
const std::vector<graph_case>& graph_cases() {
    static const std::vector<graph_case> cases = {
        {"nothing held stays standing", {{nothing, 1.0f}}, {}},
        {"forward runs", {{forward, 0.5f}}, {anim::run, anim::run_to_stand, anim::stand_still}},
        {"forward with Shift walks", {{forward_walk, 0.5f}}, {anim::walk, anim::walk_to_stand, anim::stand_still}},
        {"back steps back", {{back, 0.25f}}, {anim::step_back, anim::stand_still}},
        {"back with Shift walks back", {{back_walk, 0.5f}}, {anim::walk_back, anim::stand_still}},
        {"back with Shift and a side stays standing", {{back_right_walk, 0.5f}}, {}},
        {"right turns", {{right, 0.2f}}, {anim::turn_right, anim::stand_still}},
        {"right held turns fast", {{right, 1.0f}}, {anim::turn_right, anim::fast_turn_right, anim::stand_still}},
        {"left turns", {{left, 0.2f}}, {anim::turn_left, anim::stand_still}},
        {"left held turns fast", {{left, 1.0f}}, {anim::turn_left, anim::fast_turn_left, anim::stand_still}},
        {"right with Shift steps aside", {{right_walk, 0.5f}}, {anim::sidestep_right, anim::stand_still}},
        {"left with Shift steps aside", {{left_walk, 0.5f}}, {anim::sidestep_left, anim::stand_still}},
        {"jump on the spot", {{jump, 0.1f}},
         {anim::jump_prepare, anim::jump_up_start, anim::jump_up, anim::land, anim::stand_still}},
        {"jump forward", {{jump_forward, 0.3f}},
         {anim::jump_prepare, anim::takeoff_forward, anim::jump_forward, anim::land, anim::stand_still}},
        {"jump back", {{jump_back, 0.3f}},
         {anim::jump_prepare, anim::takeoff_back, anim::jump_back, anim::land, anim::stand_still}},
        {"jump right", {{jump_right, 0.3f}},
         {anim::jump_prepare, anim::takeoff_right, anim::jump_right, anim::land, anim::stand_still}},
        {"jump left", {{jump_left, 0.3f}},
         {anim::jump_prepare, anim::takeoff_left, anim::jump_left, anim::land, anim::stand_still}},
        {"jump with Shift and forward stays standing", {{jump_forward_walk, 0.5f}}, {}},
        {"forward and back roll", {{forward_and_back, 0.1f}}, {anim::roll, anim::stand_still}},
        {"Ctrl reaches", {{action, 0.1f}}, {anim::reach, anim::stand_still}},
        {"a running jump flies, falls and lands", {{forward, 0.3f}, {jump_forward, 0.1f}},
         {anim::run, anim::running_takeoff, anim::running_jump, anim::fall, anim::land, anim::stand_still}},
        {"a standing jump forward with forward held lands running", {{jump_forward, 0.3f}, {forward, 1.5f}},
         {anim::jump_prepare, anim::takeoff_forward, anim::jump_forward, anim::run, anim::run_to_stand,
          anim::stand_still}},
        {"Shift while running walks, and back to the run without it",
         {{forward, 0.3f}, {forward_walk, 0.5f}, {forward, 0.3f}},
         {anim::run, anim::walk, anim::run, anim::run_to_stand, anim::stand_still}},
        {"letting go of Shift while walking runs", {{forward_walk, 0.3f}, {forward, 0.3f}},
         {anim::walk, anim::run, anim::run_to_stand, anim::stand_still}},
    };
    return cases;
}

std::string path_text(const std::vector<int>& path) {
    std::string s;
    for (int a : path) s += (s.empty() ? "" : " ") + std::to_string(a);
    return s;
}

// Checks the rules against the model's lists directly, without stepping any frames. It is confined
// to the first generation because only there do the changes sit at the positions the rules name.
TEST_P(demo_figure_test, the_state_machines_rules_name_the_states_the_figures_lists_keep_at_their_positions) {
    if (!first_generation()) GTEST_SKIP() << "later generations' lists hold their changes elsewhere";
    expect_rules_fit_the_model(model());
}

// Whether the state machine finds the changes by position or by state.
TEST_P(demo_figure_test, every_key_combination_leads_where_its_name_says_and_back_to_standing) {
    // The run number packs two choices: halved, it gives the way of finding changes (0, 0, 1, 1),
    // and its parity gives the starting stand. Run 2, for instance, searches by state and starts
    // in the long stand. The later generations begin at run 2 and so try the search by state
    // alone.
    for (int run = first_generation() ? 0 : 2; run < 4; ++run) {
        const float by_state = static_cast<float>(run / 2);
        const int start = run % 2 ? anim::stand_still : anim::stand;
        cvar_set_value("char_state_ids", by_state);
        for (const graph_case& k : graph_cases()) {
            SCOPED_TRACE(testing::Message() << k.name << ", from " << start << ", char_state_ids " << by_state);
            entity& p = player();
            // The same player goes through all the cases, so heading, animation mode and animation
            // are put back before each. Otherwise a roll, which turns the figure round, would leak
            // into the next case.
            p.rot = {0, 0, 0};
            p.anim_mode = 0;
            entity_set_animation(p, start, 0);
            std::vector<int> path = {start};
            // Runs one frame and notes the animation only when it differs from the last one noted.
            // A looping run is thus a single entry, and an animation entered and left within one
            // frame would not show.
            auto step = [&](const held& h) {
                control_record c = record_of(h);
                character_state_machine(p, c, frame);
                if (p.anim != path.back()) path.push_back(p.anim);
            };
            for (const phase& ph : k.phases)
                for (float t = 0; t < ph.seconds; t += frame) step(ph.keys);
            // Lets go of the keys and steps until the long stand is reached, for at most 360
            // frames, or six seconds. Requiring n above zero gives at least one frame with nothing
            // held even when the figure is standing already. A figure that never gets back leaves
            // the loop at the limit and fails the comparison.
            for (int n = 0; n < 6 * 60 && !(path.back() == anim::stand && n > 0); ++n) step(nothing);

            // Adds the start and the final stand to the listed path. With nothing held, a start in
            // 11 expects "11 103", while a start in 103 expects just "103", since the stand is not
            // added twice. A start in 11 must also answer the keys directly, as no 103 is expected
            // in between.
            std::vector<int> want = {start};
            for (int a : k.through) want.push_back(a);
            if (want.back() != anim::stand) want.push_back(anim::stand);
            // Comparing the paths as text makes a failure print both of them in full.
            EXPECT_EQ(path_text(path), path_text(want));
        }
    }
}

// The half turn has to come out as exactly 30 + 180 = 210 degrees. The start is off zero so that a
// heading merely set to 180 would fail. The move direction is followed as well: 0 on the frame
// that enters the roll, 1 while it lasts and 2 once the short stand has taken over.
TEST_P(demo_figure_test, the_roll_turns_the_player_round_as_it_ends) {
    entity& p = player();
    p.rot = {30, 0, 0};
    entity_set_animation(p, anim::stand, 0);
    control_record c = record_of(forward_and_back);
    character_state_machine(p, c, frame);
    ASSERT_EQ(p.anim, anim::roll);
    EXPECT_EQ(p.move_dir, 0) << "standing set it before the roll";
    while (p.anim == anim::roll) {
        c = record_of(nothing);
        character_state_machine(p, c, frame);
        // The step just made may have been the one that ended the roll, so the animation is looked
        // at again before the rolling direction is expected.
        if (p.anim == anim::roll) {
            EXPECT_EQ(p.move_dir, 1) << "rolling forwards";
        }
    }
    EXPECT_EQ(p.anim, anim::stand_still);
    EXPECT_FLOAT_EQ(p.rot.x, 210.0f);
    EXPECT_EQ(p.move_dir, 2);
}

// --- the animations themselves -------------------------------------------------

float largest_turn(const model_animation& a) {
    float most = 0;
    for (uint32_t f = 1; f < a.frame_count; ++f)
        for (uint16_t b = 0; b < a.frames[f].bone_count; ++b) {
            vector3 d = a.frames[f].poses[b].angles - a.frames[0].poses[b].angles;
            for (float v : {d.x, d.y, d.z}) {
                // The remainder keeps its sign, hence the absolute value; the next line then takes
                // the shorter way round. A difference of 350 degrees counts as 10, and so does one
                // of -370, so a wrapped angle is not mistaken for a large swing.
                v = std::fabs(std::fmod(v, 360.0f));
                most = std::max(most, std::min(v, 360.0f - v));
            }
        }
    return most;
}

TEST_P(demo_figure_test, animations_move_the_limbs_and_carry_the_body_at_the_originals_speeds) {
    const animated_model& m = model();
    // The indices used below are only good if the model holds the full set, so a wrong count stops
    // the test here.
    ASSERT_EQ(m.animation_count, demo::player_animations);
    // The run sets the scale for many of the limits below. At 1800 units per second, for example,
    // the walk would have to lie between 360 and 600.
    const float run = m.animations[anim::run].speed_high * movement_units_per_speed;
    EXPECT_GE(run, 1500.0f);
    EXPECT_LE(run, 2000.0f);
    // A range of 0 to 0 demands an animation that stays exactly in place, and a low of 1 only that
    // it moves at all. The speed carries no direction: walking back and jumping back are expected
    // to be positive too.
    struct speed_case {
        int anim;
        float low, high;  // units per second
    } cases[] = {
        {anim::stand, 0, 0},
        {anim::stand_still, 0, 0},
        {anim::run, 1500, 2000},
        {anim::walk, run / 5, run / 3},
        {anim::walk_to_stand, 1, run / 3},
        {anim::run_to_stand, 1, run},
        {anim::walk_back, 1, run / 3},
        {anim::step_back, 1, run / 2},
        {anim::sidestep_left, 1, run / 3},
        {anim::sidestep_right, 1, run / 3},
        {anim::turn_left, 0, 0},
        {anim::turn_right, 0, 0},
        {anim::fast_turn_left, 0, 0},
        {anim::fast_turn_right, 0, 0},
        {anim::jump_prepare, 0, 0},
        {anim::jump_up, 0, 0},
        {anim::jump_forward, 1, run / 2},
        {anim::jump_back, 1, run / 2},
        {anim::jump_left, 1, run / 2},
        {anim::jump_right, 1, run / 2},
        {anim::running_jump, run, run * 1.2f},
        {anim::fall, run, run * 1.2f},
        {anim::land, 1, run / 4},
        {anim::roll, 1, run / 2},
        {anim::reach, 0, 0},
    };
    for (const speed_case& k : cases) {
        SCOPED_TRACE(testing::Message() << "animation " << k.anim);
        const model_animation& a = m.animations[k.anim];
        // This is the speed at the first frame. The last check of the loop adds the acceleration
        // over the remaining frames: a speed of 30 with an acceleration of -2 over ten frames ends
        // at 30 - 18 = 12. The cast there keeps the product signed, so that a negative
        // acceleration works.
        const float v = a.speed_high * movement_units_per_speed;
        EXPECT_GE(v, k.low);
        EXPECT_LE(v, k.high);
        EXPECT_GE(a.frame_count, 4u) << "key frames to move through";
        EXPECT_GE(largest_turn(a), 10.0f) << "limbs that move";
        // Slowing down never turns into moving backwards.
        EXPECT_GE(a.speed_high + a.accel_high * static_cast<int32_t>(a.frame_count - 1), 0);
    }
}

TEST_P(demo_figure_test, the_bones_hang_together_as_a_body) {
    const animated_model& m = model();
    ASSERT_EQ(m.mesh_count, demo::player_bones);
    const key_frame& f = m.animations[anim::stand].frames[0];
    // Elements 12 to 14 of the matrix are its translation, so this is the point a bone turns
    // about, not the middle of its mesh.
    auto at = [&](int bone) {
        const float* t = f.poses[bone].full.m;
        return vector3{t[12], t[13], t[14]};
    };
    // The values index the poses directly, so their order has to be the model's bone order. The
    // chains below run from the lowest joint to the highest, and each joint must lie strictly
    // above the one before. The arm chains go from the upper arm straight to the head.
    enum { hips, l_thigh, l_shin, l_foot, r_thigh, r_shin, r_foot, torso, r_upper, r_fore, r_hand,
           l_upper, l_fore, l_hand, head };
    // Up the body: feet, shins, thighs, hips, torso, head.
    for (const auto& chain : {std::vector<int>{l_foot, l_shin, l_thigh, hips, torso, head},
                              std::vector<int>{r_foot, r_shin, r_thigh, hips, torso, head},
                              std::vector<int>{r_hand, r_fore, r_upper, head},
                              std::vector<int>{l_hand, l_fore, l_upper, head}})
        for (size_t k = 1; k < chain.size(); ++k)
            EXPECT_LT(at(chain[k - 1]).z, at(chain[k]).z) << "bone " << chain[k - 1] << " under " << chain[k];
    EXPECT_GT(at(l_foot).z, 0.0f);
    EXPECT_LT(at(head).z, 720.0f) << "inside the capsule";
    // Left is towards negative x and right towards positive x. The margin of 20 keeps limbs from
    // passing while they sit on the middle line.
    for (int b : {l_thigh, l_shin, l_foot, l_upper, l_fore, l_hand}) EXPECT_LT(at(b).x, -20.0f) << "left " << b;
    for (int b : {r_thigh, r_shin, r_foot, r_upper, r_fore, r_hand}) EXPECT_GT(at(b).x, 20.0f) << "right " << b;
    // The arms hang from the shoulders, not from the hips.
    EXPECT_GT(at(r_upper).z, at(torso).z + 100.0f);
    EXPECT_GT(at(l_upper).z, at(torso).z + 100.0f);
}

// --- the jump over the chasm, with the physics world -----------------------------

TEST_P(demo_figure_test, the_scenery_and_the_door_collide_by_the_shipped_script) {
    if (!scripts_) GTEST_SKIP() << "ENGINE_SOURCE_DIR is not set";
    if (!first_generation()) GTEST_SKIP() << "the demo's doors have first-generation ids, which the script gives "
                                             "bodies in the first generation only";
    int statics = 0;
    for (const room& r : engine_world.rooms)
        for (const static_mesh& m : r.static_meshes) {
            ++statics;
            EXPECT_NE(m.collide, 0) << "static mesh " << m.object_id << " in room " << r.index;
        }
    // A floor under the count, so that the loop above cannot pass by finding no scenery at all.
    EXPECT_GE(statics, 8);
    int doors = 0;
    for (const entity* e = engine_world.entities; e; e = e->next) {
        // A list of bodies that holds nothing but null pointers counts as having none.
        const bool bodies = std::any_of(e->bone_bodies.begin(), e->bone_bodies.end(),
                                        [](const physics_body* b) { return b != nullptr; });
        const bool door = e->model->id == demo::door_id || e->model->id == demo::vault_door_id;
        // The things' blocks and bridge are architecture as well.
        const bool solid = door || e->model->id == demo::things::block_id || e->model->id == demo::things::bridge_id;
        doors += door;
        // Compared for equality, so it works both ways: doors, blocks and bridges must have
        // bodies, and the other entities on the list must not.
        EXPECT_EQ(bodies, solid) << "model " << e->model->id;
    }
    EXPECT_EQ(doors, 4);
}

class demo_play_test : public demo_figure_test {
protected:
    // Runs half a second of the game after the move, so the figure has come to rest before a test
    // presses keys. Keys still held would act during that time, so they are let go first.
    void place(double x, double y, double z, double heading) {
        played_level_place_player(x, y, z, heading);
        play(0.5f);
    }
    // A duration of zero runs no frame at all, which the standing jump's case relies on.
    static void play(float seconds) {
        for (float t = 0; t < seconds; t += frame) game_update(frame);
    }
    // Sets both keys in the global control state, where they stay held until the next call.
    static void keys(bool forward, bool jump) {
        control_state.key_forward = forward;
        control_state.key_jump = jump;
    }
};

// Facing west means running towards smaller x, so a figure past the gap has an x below the far
// ledge's. The running jump and the run without a jump share a start and differ in what happens at
// the edge. The standing jump starts 140 units short of the edge with no run-up, so forward and
// jump go down on the same frame.
TEST_P(demo_play_test, only_a_running_jump_from_the_run_up_reaches_the_far_ledge) {
    const demo::place s = demo::jump_start();
    const demo::chasm_plan c = demo::chasm();
    ASSERT_NE(player().body, nullptr);
    struct jump_case {
        const char* name;
        double start_x;    // from where, facing west
        float run_up;      // seconds of running before the jump key
        bool jumps;
        bool lands_on_the_ledge;
    } cases[] = {
        {"a running jump", s.x, 1.05f, true, true},
        {"running on", s.x, 1.6f, false, false},
        {"a standing jump from the edge", c.near_edge_x + 140, 0.0f, true, false},
    };
    for (const jump_case& k : cases) {
        SCOPED_TRACE(k.name);
        place(k.start_x, s.y, s.z, 90);
        keys(true, false);
        play(k.run_up);
        keys(true, k.jumps);
        play(0.3f);
        keys(false, false);
        // Leaves time to finish the flight or the fall and come to rest before the height is
        // compared to within 16 units.
        play(2.5f);
        const vector3 at = entity_position(player());
        if (k.lands_on_the_ledge) {
            EXPECT_LT(at.x, c.far_ledge_x) << "beyond the gap";
            EXPECT_NEAR(at.z, c.ledge_z, 16.0f) << "on the ledge";
        } else {
            EXPECT_GT(at.x, c.far_ledge_x) << "short of the ledge";
            EXPECT_NEAR(at.z, c.pit_z, 16.0f) << "in the pit";
        }
        // The ledge and the pit belong to the same room, so this holds for every case, whether the
        // jump succeeds or not.
        ASSERT_NE(player().ref->room, nullptr);
        EXPECT_EQ(player().ref->room->index, static_cast<uint32_t>(demo::chasm_hall));
    }
}

// A machine under load stalls a frame now and then: the whole game runs
// slower through it, so the jump keeps its arc.
TEST_P(demo_play_test, a_stalled_frame_in_the_flight_keeps_the_running_jump_on_the_ledge) {
    const demo::place s = demo::jump_start();
    const demo::chasm_plan c = demo::chasm();
    ASSERT_NE(player().body, nullptr);
    // Counted from the press of the jump key, the stall comes at 0.3, 0.5 and 0.8 seconds, so
    // different parts of the jump are hit.
    for (const float after : {0.0f, 0.2f, 0.5f}) {  // seconds after the jump key's 0.3
        SCOPED_TRACE(after);
        place(s.x, s.y, s.z, 90);
        keys(true, false);
        play(1.05f);
        keys(true, true);
        play(0.3f);
        keys(false, false);
        play(after);
        // Hands over 0.8 seconds in a single call, as much as 48 ordinary frames.
        game_update(0.8f);
        play(2.5f);
        const vector3 at = entity_position(player());
        EXPECT_LT(at.x, c.far_ledge_x) << "beyond the gap";
        EXPECT_NEAR(at.z, c.ledge_z, 16.0f) << "on the ledge";
    }
}

TEST_P(demo_play_test, a_pillar_stops_the_run_that_passes_beside_it) {
    if (!scripts_) GTEST_SKIP() << "ENGINE_SOURCE_DIR is not set";
    // The entrance hall's south-west pillar stands at plan (1024, 1024).
    const double y0 = demo::start_place().y - 3072 + 300;
    // The start is 300 units in from the hall's edge and the pillar 1024, so the pillar's middle
    // lies 724 units ahead. From x 1024 the figure runs straight at it and must stop at least 300
    // short. From x 2048, one cell to the side, it must get more than 400 past, which shows that
    // the pillar and not the run's length stops the first one.
    const double pillar_y = y0 - 300 + 1024;
    for (double x : {1024.0, 2048.0}) {
        SCOPED_TRACE(testing::Message() << "from x " << x);
        place(x, y0, demo::ground, 0);
        keys(true, false);
        play(1.0f);
        keys(false, false);
        play(0.5f);
        const double y = entity_position(player()).y;
        if (x == 1024.0) {
            EXPECT_LT(y, pillar_y - 300) << "held in front of the pillar";
        } else {
            EXPECT_GT(y, pillar_y + 400) << "ran on past it";
        }
    }
}

}  // namespace

namespace {

// The shipped exploration settings on the demo: its stairs are sheer
// one-click steps, and its pool is swum and left again.
class demo_explore_test : public demo_play_test {
protected:
    // The base loads the level first, and the settings are switched on afterwards.
    void SetUp() override {
        demo_play_test::SetUp();
        set_all(1.0f);
    }
    // The settings are zeroed and the keys let go before the level is closed, because the control
    // state is global and would carry held keys into the next test.
    void TearDown() override {
        set_all(0.0f);
        keys(false, false);
        demo_play_test::TearDown();
    }
    // Scales the step height by the same switch: 1 gives 256 units, the height of one click, and 0
    // gives none.
    static void set_all(float on) {
        cvar_set_value("player_ground", on);
        cvar_set_value("step_height", 256.0f * on);
        cvar_set_value("player_swim", on);
    }
};

TEST_P(demo_explore_test, the_stair_halls_one_click_steps_are_run_up_only_with_step_height) {
    // The landing's spot, and the foot of the four steps five cells south.
    const demo::place landing = demo::room_places()[demo::stair_hall];
    for (float step : {256.0f, 0.0f}) {
        SCOPED_TRACE(step);
        cvar_set_value("step_height", step);
        // Four steps of 256 units make 1024, so the start lies that far below the landing. Heading
        // 180 runs towards smaller y, back to the landing.
        place(landing.x, landing.y + 5.5 * 1024, landing.z - 1024, 180);
        keys(true, false);
        play(3.0f);
        keys(false, false);
        play(0.5f);
        const float z = entity_position(player()).z;
        if (step > 0)
            EXPECT_NEAR(z, landing.z, 32.0f) << "up on the landing";
        else
            EXPECT_NEAR(z, landing.z - 1024, 32.0f) << "stopped at the first riser";
    }
}

TEST_P(demo_explore_test, the_pool_is_swum_and_its_steps_lead_out) {
    const demo::place pool = demo::room_places()[demo::cistern];
    place(pool.x, pool.y, pool.z, 0);
    play(3.0f);
    // Either of two movement types will do in the water, whereas out on the floor it must be 1
    // again.
    EXPECT_TRUE(player().movetype == 5 || player().movetype == 6) << player().movetype;
    EXPECT_GT(entity_position(player()).z, pool.z + 128.0f) << "it floats off the bottom";
    // West over the steps, out onto the pool hall's floor.
    player().rot.x = 90;
    keys(true, false);
    play(6.0f);
    keys(false, false);
    play(1.0f);
    EXPECT_EQ(player().movetype, 1);
    ASSERT_NE(player().ref->room, nullptr);
    EXPECT_EQ(player().ref->room->index, static_cast<uint32_t>(demo::pool_hall));
}

// Googletest allows only letters, digits and underscores in these names, so the dot of the file
// name has to go. The names must also differ from one generation to the next.
std::string generation_name(const testing::TestParamInfo<int32_t>& info) {
    std::string name = lw::demo::file_name(info.param);
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

// Tests written for a base fixture are not run again for the classes derived from it, so each of
// the three fixtures needs its own line. The value given here is what GetParam returns in SetUp.
INSTANTIATE_TEST_SUITE_P(every_generation, demo_figure_test, testing::ValuesIn(lw::demo::generations), generation_name);
INSTANTIATE_TEST_SUITE_P(every_generation, demo_play_test, testing::ValuesIn(lw::demo::generations), generation_name);
INSTANTIATE_TEST_SUITE_P(every_generation, demo_explore_test, testing::ValuesIn(lw::demo::generations), generation_name);

}  // namespace
