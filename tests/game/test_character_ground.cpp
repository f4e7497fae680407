// The player on floors of small written worlds, with the real physics: the
// ground test's falls and landings, one-click steps up and down, walking
// that stops at a drop, no jump from the air, and a player kept inside the
// rooms (solid cells, openings into no room, noclip ending outside).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "console/cvar.h"
#include "game/camera.h"
#include "game/character.h"
#include "game/character_ground.h"
#include "game/character_state_machine.h"
#include "game/character_swim.h"
#include "game/control.h"
#include "game/entity.h"
#include "game/entity_fixture.h"
#include "game/game_update.h"
#include "physics/physics.h"
#include "physics/physics_fixtures.h"

namespace {

using physics_test::face;
using physics_test::floor_face;

constexpr float frame = 1.0f / 60.0f;
constexpr int run_speed = 30;  // 1000 units per second
constexpr int land_animation = 24;

// Vertical square in the plane y = at, x0..x1, z0..z1.
face wall_y_face(float at, float x0, float x1, float z0, float z1) {
    return {{{x0, at, z0}, {x1, at, z0}, {x1, at, z1}, {x0, at, z1}}};
}

// Floors along y: tier i spans y from edges[i] to edges[i + 1] at height
// z[i], joined by the vertical faces between tiers; 4096 wide along x.
std::vector<face> tiers(const std::vector<float>& edges, const std::vector<float>& z) {
    std::vector<face> faces;
    // edges needs one entry more than z, since tier i reads edges[i + 1].
    for (size_t i = 0; i < z.size(); ++i) {
        faces.push_back(floor_face(-2048, edges[i], 2048, edges[i + 1], z[i]));
        // The first tier has nothing before it, and two tiers of equal height need no face between
        // them. Taking the lower height first gives wall_y_face the same corner order for a step
        // up and a step down.
        if (i > 0 && z[i] != z[i - 1])
            faces.push_back(wall_y_face(edges[i], -2048, 2048, std::min(z[i], z[i - 1]), std::max(z[i], z[i - 1])));
    }
    return faces;
}

// Animation 0 runs (state 1), 23 falls (state 9) and its first state change
// lands in 24 (state 2), as the first generation numbers them.
std::unique_ptr<animated_model> runner_model() {
    // 25 animations, so that numbers 0 to 24 exist; the three that matter are filled in below, and
    // each of them is followed by itself, so it repeats until something switches it.
    std::vector<animation_spec> specs(25, animation_spec{4, 1, 0, 0, -1, 0, {}});
    specs[0] = {4, 1, run_speed, 0, 0, 0, {}};
    // The change covers frames 0 to 3, which are all four of the fall, so the landing can start
    // from whichever frame the player touches down on. It enters animation 24 at frame 0.
    specs[free_fall_animation] = {4, 1, 0, 0, free_fall_animation, 0, {{{0, 3, land_animation, 0}}}};
    specs[land_animation] = {4, 1, 0, 0, land_animation, 0, {}};
    auto m = make_model(specs);
    m->animations[0].state_id = 1;
    m->animations[free_fall_animation].state_id = free_fall_state;
    m->animations[land_animation].state_id = 2;
    // The change carries the same state, 2, as the animation it leads to; the two have to agree.
    m->animations[free_fall_animation].state_changes[0].state_id = 2;
    return m;
}

// Holds a world of written faces and a player walking in it. A test calls build, sets keys in
// control_state and then runs frames; positions are read back from the body. SetUp and TearDown
// are also called by hand between the cases of one test, so they must be able to run repeatedly
// and in pairs.
class ground_test : public ::testing::Test {
protected:
    void SetUp() override {
        if (!cvar_find("cam_distance")) cvar_register_defaults();
        cvar_set_value("player_ground", 1.0f);
        cvar_set_value("step_height", click_height);
        cvar_set_value("noclip", 0.0f);
        physics_init();
        camera_init(engine_camera);
        camera_angles = {0, 0, 0};
        control_state = control_state_t{};
        character_record = control_record{};
        model = runner_model();
    }
    void TearDown() override {
        // A test may end before build made a player. The body is deleted first and its pointer
        // cleared, then the player, then the world whose room it refers to, and the physics last,
        // since the bodies live in it.
        if (player) {
            physics_body_delete(player->body);
            player->body = nullptr;
        }
        player.reset();
        world.reset();
        physics_shutdown();
        // Back to 0, because console variables outlive the fixture and other tests in the program
        // expect the ground test and the steps to be off.
        cvar_set_value("player_ground", 0.0f);
        cvar_set_value("step_height", 0.0f);
        control_state = control_state_t{};
    }

    // One room over x, y in -4096..4096 (only up to y_end) and z -4096..4096
    // with the faces, its bodies built, and the player standing at feet,
    // facing +y.
    void build(const std::vector<face>& faces, const vector3& feet, float y_end = 4096.0f, size_t rooms = 1) {
        world = std::make_unique<physics_test::test_world>(rooms);
        world->set_box(0, {-4096, -4096, -4096}, {4096, y_end, 4096});
        // The room's faces are relative to its origin, the corner of its cells.
        std::vector<face> local = faces;
        for (face& f : local)
            for (vector3& c : f.corners) c += vector3{4096, 4096, 0};
        world->set_mesh(0, local);
        room& r = (*world)[0];
        r.transform.m[12] = -4096;
        r.transform.m[13] = -4096;
        // Eight by eight cells of 1024 cover the 8192 units of the box on x and y.
        r.sectors_x = 8;
        r.sectors_y = 8;
        r.sector_count = 64;
        r.sectors.resize(64);
        for (sector& s : r.sectors) s.room = &r;
        // The bodies are built from the rooms as they are now, so the mesh, the transform and the
        // cells come first.
        physics_build_world(world->w);
        player = make_entity(model.get());
        // The position is set before the body is made, because player_body_new starts from the
        // player's transform.
        entity_set_position(*player, feet);
        player->movetype = 1;
        player->move_dir = 1;
        player->ref->room = &r;
        player->body = player_body_new(player->transform, player->ref);
        world->w.player = player.get();
        engine_camera.current_room = &r;
    }
    // Cells are stored column by column with y running fastest: cell (4, 5) is at 5 + 4 * 8 = 37
    // and begins at x 0, y 1024.
    sector& cell(int ix, int iy) { return (*world)[0].sectors[iy + ix * 8]; }

    // One frame as the game runs it in character mode.
    void play_frame() {
        // The order matters: the keys set the velocity, the player then follows its body, and the
        // physics moves the body last, so a test reading afterwards sees the position after the
        // step.
        character_control(*player, frame);
        game_follow_player_body(world->w);
        physics_step(frame);
    }
    void run(float seconds) {
        // Rounded so that a time such as 0.05 s gives its 3 frames even if the division lands just
        // below 3.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / frame)); ++i) play_frame();
    }
    // The body's origin is the middle of the capsule, half its height above the floor.
    vector3 feet() const { return physics_body_origin(player->body) - vector3{0, 0, player_capsule_half_height}; }

    std::unique_ptr<animated_model> model;
    std::unique_ptr<physics_test::test_world> world;
    entity_ptr player;
};

TEST_F(ground_test, a_run_climbs_a_one_click_step_and_stops_at_a_wall_of_one_and_a_half) {
    struct step_case {
        float rise;
        bool climbs;
    } cases[] = {{256.0f, true}, {128.0f, true}, {384.0f, false}};
    for (const step_case& k : cases) {
        SCOPED_TRACE(k.rise);
        // The step is 1024 ahead, and two seconds at 1000 units per second go past it to nearly
        // 2000 unless it stops the player. A full click is 256, so the cases are one click, a half
        // and one and a half.
        build(tiers({-4096, 1024, 4096}, {0, k.rise}), {0, 0, 0});
        control_state.key_forward = 1;
        run(2.0f);
        if (k.climbs) {
            EXPECT_NEAR(feet().z, k.rise, 24.0f);
            EXPECT_GT(feet().y, 1500.0f) << "it ran on without stopping";
        } else {
            EXPECT_NEAR(feet().z, 0.0f, 24.0f);
            EXPECT_LT(feet().y, 1024.0f - player_capsule_radius + 24.0f);
        }
        EXPECT_EQ(player->movetype, 1);
        // A fresh world for the next case. After the last one SetUp has run again, so the TearDown
        // that the framework calls has something to match.
        TearDown();
        SetUp();
    }
}

// The climb lifts the capsule to where, moved on by the probe's reach (32
// units at this speed), it rests on the step's edge: not sunk into it for
// physics to push out. A sweep down from a little higher up there tells the
// gap.
TEST_F(ground_test, a_step_climb_lands_on_the_step) {
    for (float rise : {128.0f, 200.0f, 256.0f}) {
        SCOPED_TRACE(rise);
        build(tiers({-4096, 1024, 4096}, {0, rise}), {0, 1024.0f - player_capsule_radius - 4.0f, 0});
        physics_body_set_velocity(player->body, {0.0f, 1000.0f, 0.0f});
        const float before = feet().z;
        climb_step_ahead(*player, frame);
        ASSERT_GT(feet().z, before + 32.0f) << "it climbed";
        const vector3 ahead = physics_body_origin(player->body) + vector3{0.0f, 32.0f, 0.0f};
        const float above = 64.0f;
        const float f = physics_body_sweep(player->body, ahead + vector3{0, 0, above}, ahead - vector3{0, 0, above});
        EXPECT_NEAR(f * 2.0f * above - above, 0.0f, 0.25f) << "the gap below the capsule";
        TearDown();
        SetUp();
    }
}

TEST_F(ground_test, without_step_height_a_one_click_step_stops_the_run) {
    cvar_set_value("step_height", 0.0f);
    build(tiers({-4096, 1024, 4096}, {0, 256}), {0, 0, 0});
    control_state.key_forward = 1;
    run(2.0f);
    EXPECT_NEAR(feet().z, 0.0f, 24.0f);
    EXPECT_LT(feet().y, 1024.0f);
}

TEST_F(ground_test, running_down_three_one_click_steps_never_leaves_the_floor_for_long) {
    build(tiers({-4096, 1024, 2048, 3072, 4096}, {768, 512, 256, 0}), {0, 0, 768});
    control_state.key_forward = 1;
    float longest = 0.0f;
    for (int i = 0; i < 240 && feet().y < 3500.0f; ++i) {
        play_frame();
        // The floor drops away at each edge, so air_time may grow for a few frames; it must stay
        // within air_moment, or the player would go over to falling on a plain staircase.
        longest = std::max(longest, player->air_time);
        EXPECT_EQ(player->movetype, 1) << "frame " << i;
    }
    EXPECT_GT(feet().y, 3200.0f);
    EXPECT_NEAR(feet().z, 0.0f, 24.0f);
    EXPECT_LE(longest, air_moment);
}

// With step_height 0 as with a step: the floor test still sees the floor go.
TEST_F(ground_test, running_off_a_ledge_falls_with_the_fall_animation_and_lands) {
    for (float step : {click_height, 0.0f}) {
        SCOPED_TRACE(step);
        cvar_set_value("step_height", step);
        build(tiers({-4096, 1024, 4096}, {0, -1536}), {0, 0, 0});
        control_state.key_forward = 1;
        bool fell = false;
        for (int i = 0; i < 180 && !fell; ++i) {
            play_frame();
            fell = player->movetype == 4;
        }
        ASSERT_TRUE(fell);
        EXPECT_EQ(player->anim, free_fall_animation);
        EXPECT_GT(feet().z, -1536.0f + 64.0f) << "it falls before it reaches the floor below";
        // The jump key in the air gives nothing.
        const vector3 before = physics_body_velocity(player->body);
        jump_impulse(*player);
        EXPECT_EQ(physics_body_velocity(player->body).z, before.z);
        control_state.key_forward = 0;
        run(1.5f);
        EXPECT_EQ(player->movetype, 1);
        EXPECT_NEAR(feet().z, -1536.0f, 24.0f);
        EXPECT_EQ(player->anim, land_animation);
        TearDown();
        SetUp();
    }
}

TEST_F(ground_test, a_walk_stops_at_a_deep_drop_but_not_at_a_step_down) {
    struct drop_case {
        float depth;
        bool stops;
    } cases[] = {{1536.0f, true}, {256.0f, false}};
    for (const drop_case& k : cases) {
        SCOPED_TRACE(k.depth);
        build(tiers({-4096, 1024, 4096}, {0, -k.depth}), {0, 0, 0});
        control_state.key_forward = 1;
        // Shift makes this a walk for the edge check. The model has no walk animation to change
        // to, so the player goes on in animation 0 at the run's speed.
        control_state.key_shift = 1;
        run(2.5f);
        EXPECT_EQ(player->movetype, 1);
        if (k.stops) {
            EXPECT_NEAR(feet().z, 0.0f, 24.0f);
            EXPECT_LT(feet().y, 1024.0f);
        } else {
            EXPECT_NEAR(feet().z, -k.depth, 24.0f);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(ground_test, no_impulse_is_given_in_the_air_or_in_its_first_moment) {
    build(tiers({-4096, 4096}, {0}), {0, 0, 1000});
    // Three frames after starting 1000 above the floor, air_time is counting but movetype is still
    // 1. The impulse is refused already here, so it depends on air_time and not on movetype alone.
    // Six frames later movetype is 4.
    run(0.05f);
    ASSERT_GT(player->air_time, 0.0f);
    EXPECT_EQ(player->movetype, 1) << "a moment off the floor still counts as standing";
    const float vz = physics_body_velocity(player->body).z;
    jump_impulse(*player);
    EXPECT_EQ(physics_body_velocity(player->body).z, vz);
    run(0.1f);
    EXPECT_EQ(player->movetype, 4);
    run(1.0f);
    EXPECT_EQ(player->movetype, 1);
    EXPECT_EQ(player->air_time, 0.0f);
    // A body resting on the floor may keep a small vertical speed, so the 3000 is measured from
    // the value read just before.
    const float rest = physics_body_velocity(player->body).z;
    jump_impulse(*player);
    EXPECT_NEAR(physics_body_velocity(player->body).z, rest + 3000.0f, 1e-2);
}

TEST_F(ground_test, the_player_is_kept_inside_at_an_opening_into_no_room_and_before_a_solid_cell) {
    // The floor runs on past the room's end at y = 1024: nothing but the
    // rooms keeps the player in.
    build(tiers({-4096, 4096}, {0}), {0, 0, 0}, 1024.0f);
    control_state.key_forward = 1;
    run(2.0f);
    // The upper bound proves that the player was held, the lower one that it ran up to the
    // boundary and did not merely stay at the start.
    EXPECT_LT(physics_body_origin(player->body).y, 1024.0f);
    EXPECT_GT(physics_body_origin(player->body).y, 700.0f);
    EXPECT_NEAR(feet().z, 0.0f, 24.0f);
    TearDown();
    SetUp();

    // Cell (4, 5) spans y 1024..2048 in front of x = 0; it has no faces.
    build(tiers({-4096, 4096}, {0}), {0, 0, 0});
    cell(4, 5).floor = sector_solid;
    cell(4, 5).solid = 1;
    control_state.key_forward = 1;
    run(2.0f);
    EXPECT_LT(physics_body_origin(player->body).y, 1024.0f);
    EXPECT_GT(physics_body_origin(player->body).y, 700.0f);
    // Marked open again at run time, the same cell lets it through.
    cell(4, 5).solid = 0;
    run(2.0f);
    EXPECT_GT(physics_body_origin(player->body).y, 2048.0f);
}

TEST_F(ground_test, noclip_ending_outside_or_below_the_floor_puts_the_player_back) {
    build(tiers({-4096, 4096}, {0}), {0, 0, 0});
    // Half a second on the floor gives the physics a good place to remember; that place is where
    // the player must come back to.
    run(0.5f);
    const vector3 stood = physics_body_origin(player->body);
    for (const vector3& away : {vector3{0, 9000, 500}, vector3{0, 0, -5000}}) {
        // With the keeping off, the body may be put past the room's end at y 4096 or below its
        // bottom at z -4096. Turning it on again brings the body back within a single step.
        physics_body_keep_in_level(player->body, false);
        physics_body_set_origin(player->body, away);
        physics_step(frame);
        EXPECT_NEAR(physics_body_origin(player->body).y, away.y, 200.0f) << "noclip goes anywhere";
        physics_body_keep_in_level(player->body, true);
        physics_step(frame);
        const vector3 back = physics_body_origin(player->body);
        EXPECT_NEAR(back.x, stood.x, 16.0f);
        EXPECT_NEAR(back.y, stood.y, 16.0f);
        EXPECT_NEAR(back.z, stood.z, 16.0f);
    }
}

}  // namespace

namespace {

// A pool: room 0 is water (x, y -2048..2048 below z 0, its bottom at
// -2048), room 1 the dry hall above it (z 0..2048, y on to 4096) whose floor
// beyond the pool's north wall at y = 1024 is an edge a half click above the
// surface.
class swim_test : public ground_test {
protected:
    void SetUp() override {
        // The base set-up goes first: it registers the variables and makes the runner model, which
        // is replaced below before a player is built on it.
        ground_test::SetUp();
        cvar_set_value("player_swim", 1.0f);
        std::vector<animation_spec> specs(120, animation_spec{4, 1, 0, 0, -1, 0, {}});
        model = make_model(specs);
        const std::pair<int, uint32_t> states[] = {{11, 2}, {86, 17}, {108, 13}, {110, 33}, {111, 55},
                                                   {112, 35}, {114, 33}, {116, 34}};
        for (const auto& s : states) model->animations[s.first].state_id = s.second;
        // These are pointers into the finished model, so they can be set only after make_model:
        // 112 leads on to 86 and 114 to 110.
        model->animations[112].next_animation = &model->animations[86];
        model->animations[114].next_animation = &model->animations[110];
    }
    void TearDown() override {
        ground_test::TearDown();
        cvar_set_value("player_swim", 0.0f);
    }
    void build_pool(const vector3& feet) {
        build({floor_face(-2048, -2048, 2048, 1024, -2048), wall_y_face(1024, -2048, 2048, -2048, 128),
               floor_face(-2048, 1024, 2048, 4096, 128)},
              feet, 1024.0f, 2);
        // build gave room 0 a box up to z 4096. It is cut at the surface here and the hall put on
        // top, so the height tells which room a point is in; join then connects the two.
        world->set_box(0, {-4096, -4096, -4096}, {4096, 1024, 0});
        world->set_box(1, {-4096, -4096, 0}, {4096, 4096, 2048});
        (*world)[0].flags = 1;
        world->join(0, 1);
    }
    vector3 centre() const { return physics_body_origin(player->body); }
};

TEST_F(swim_test, a_swimmer_floats_swims_surfaces_and_climbs_out_at_a_low_edge) {
    build_pool({0, -1500, -1500});
    run(2.0f);
    EXPECT_EQ(player->movetype, movetype_underwater);
    EXPECT_EQ(player->anim, 108) << "stopping underwater";
    EXPECT_GE(centre().z, -1500.0f + player_capsule_half_height) << "it does not sink";
    EXPECT_NEAR(centre().y, -1500.0f, 32.0f);

    control_state.key_forward = 1;
    run(1.0f);
    EXPECT_GT(centre().y, -1000.0f) << "W swims along the heading";
    EXPECT_EQ(player->anim, 86);
    control_state.key_forward = 0;

    // Three seconds with the jump key bring it up from the depth, and one more without it lets it
    // settle, with the body's middle tread_depth below the surface at 0.
    control_state.key_jump = 1;
    run(3.0f);
    control_state.key_jump = 0;
    run(1.0f);
    EXPECT_EQ(player->movetype, movetype_on_water);
    EXPECT_NEAR(centre().z, -tread_depth, 32.0f) << "treading with the head out";
    EXPECT_EQ(player->anim, 110);

    control_state.key_forward = 1;
    run(2.0f);
    EXPECT_LT(centre().y, 1024.0f) << "the pool's wall holds it";
    control_state.key_forward = 0;
    // The action key against the wall starts the climb, because the edge at 128 is low enough.
    // movetype turns to 1 while animation 111 still plays; the position is checked a second later,
    // on the floor beyond y 1024.
    control_state.key_ctrl = 1;
    run(0.2f);
    control_state.key_ctrl = 0;
    EXPECT_EQ(player->movetype, 1);
    EXPECT_EQ(player->anim, 111) << "climbing out";
    run(1.0f);
    EXPECT_NEAR(feet().z, 128.0f, 24.0f);
    EXPECT_GT(feet().y, 1024.0f);
}

TEST_F(swim_test, without_player_swim_the_player_sinks_to_the_bottom) {
    // The variable is turned off after SetUp turned it on. The water then gives no support, and
    // the player falls through it to the floor at -2048.
    cvar_set_value("player_swim", 0.0f);
    build_pool({0, -1500, -1500});
    run(3.0f);
    EXPECT_NEAR(feet().z, -2048.0f, 24.0f);
}

}  // namespace
