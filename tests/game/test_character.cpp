// Character movement and the follow camera on a real physics body: each
// movement direction, the turn, speed 0, the heading taking effect a frame
// later, the same distance per second at two frame rates, the camera behind
// the character (in a tight written room too), and noclip's carrying.
#include <gtest/gtest.h>

#include <cmath>

#include "console/cvar.h"
#include "game/camera.h"
#include "game/camera_follow.h"
#include "game/character.h"
#include "game/control.h"
#include "game/entity.h"
#include "game/entity_fixture.h"
#include "game/game_update.h"
#include "level_writer/demo_level.h"
#include "level_writer/write_level.h"
#include "played_level.h"
#include "physics/physics.h"
#include "physics/physics_fixtures.h"

namespace {

constexpr int32_t test_speed = 30;
// The speed expected of animation 0. It is worked out from movement_units_per_speed and not
// written as a number, so a changed scale carries the expectations with it.
const float units_per_second = test_speed * movement_units_per_speed;

class character_test : public ::testing::Test {
protected:
    // A second of running at the heading, the look at rest (or moving,
    // looking), one character step and one physics step a frame.
    void run_for_a_second(float heading, bool looking) {
        player->rot = {heading, 0, 0};
        entity_update_transform(*player);
        entity_set_animation(*player, 0, 0);
        player->move_dir = 1;
        player->movetype = 1;
        look_idle_time = 5.0f;
        for (int i = 0; i < 60; ++i) {
            if (looking) look_idle_time = 0.0f;
            character_control(*player, 1.0f / 60.0f);
            physics_step(1.0f / 60.0f);
        }
    }
    void SetUp() override {
        if (!cvar_find("cam_distance")) cvar_register_defaults();
        cvar_set_string("cam_distance", "700.0");
        physics_init();
        model = make_model({animation_spec{4, 1, test_speed, 0}, animation_spec{4, 1, 0, 0}});
        player = make_entity(model.get());
        player->movetype = 1;
        player->body = player_body_new(player->transform, player->ref);
        ASSERT_NE(player->body, nullptr);
        control_state = control_state_t{};
        camera_angles = {0, 0, 0};
        camera_init(engine_camera);
    }
    void TearDown() override {
        player.reset();
        physics_shutdown();
    }
    std::unique_ptr<animated_model> model;
    entity_ptr player;
};

TEST_F(character_test, each_direction_drives_the_body_and_turns_as_it_should) {
    struct direction_case {
        uint16_t move_dir;
        float vx, vy;    // in units of the speed, with the heading at 0
        float heading;   // after a turn of 10 degrees
    } cases[] = {
        {1, 0, 1, -10},  {2, 0, -1, 10}, {4, -1, 0, 0},  {8, 1, 0, 0},
        {0, 0, 0, -10},  {1 | 8, 0, 1, -10},  // the first set bit decides
    };
    // Direction bits 1, 2, 4 and 8 are forward, back, left and right. A turn of 10 takes the
    // heading to -10 going forward or with no direction, to +10 going back, and leaves it at 0
    // sideways. For 1 | 8 the lower bit wins, so the velocity has no sideways part.
    for (const direction_case& k : cases) {
        SCOPED_TRACE(k.move_dir);
        // Heading and transform are reset together: movement_step takes its direction from the
        // transform, and the heading check below counts from 0, not from what the case before
        // left.
        player->rot = {0, 0, 0};
        entity_update_transform(*player);
        entity_set_animation(*player, 0, 0);
        // The 5 on x and y shows up if the step fails to overwrite it, which a body at rest would
        // hide where 0 is expected; z has to come through unchanged.
        physics_body_set_velocity(player->body, {5, 5, -123});
        player->move_dir = k.move_dir;
        control_record c;
        c.turn = 10.0f;
        movement_step(*player, c);
        const vector3 v = physics_body_velocity(player->body);
        EXPECT_NEAR(v.x, k.vx * units_per_second, 1e-3);
        EXPECT_NEAR(v.y, k.vy * units_per_second, 1e-3);
        EXPECT_FLOAT_EQ(v.z, -123.0f) << "gravity and jumps keep their vertical speed";
        EXPECT_FLOAT_EQ(player->rot.x, k.heading);
        EXPECT_EQ(c.moved, 1);
    }
}

// Speed 0 must write a zero velocity, not skip the write: the body starts at 400, -300 and would
// slide on otherwise. The turn does not depend on the speed, so 5 degrees still bring the heading
// to -5.
TEST_F(character_test, speed_0_stops_the_body_but_still_turns) {
    entity_set_animation(*player, 1, 0);
    physics_body_set_velocity(player->body, {400, -300, 0});
    player->move_dir = 1;
    control_record c;
    c.turn = 5.0f;
    movement_step(*player, c);
    const vector3 v = physics_body_velocity(player->body);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(player->rot.x, -5.0f);
}

// Without a body the step changes neither the record nor the heading: moved stays 0 and the turn
// of 5 is not applied.
TEST_F(character_test, without_a_body_nothing_moves) {
    entity_ptr other = make_entity(model.get());
    other->move_dir = 1;
    control_record c;
    c.turn = 5.0f;
    movement_step(*other, c);
    EXPECT_EQ(c.moved, 0);
    EXPECT_EQ(other->rot.x, 0.0f);
}

TEST_F(character_test, a_new_heading_steers_from_the_next_frame) {
    player->move_dir = 1;
    player->rot = {90, 0, 0};  // turned, but the transform still faces +Y
    control_record c;
    movement_step(*player, c);
    vector3 v = physics_body_velocity(player->body);
    EXPECT_NEAR(v.x, 0.0f, 1e-3);
    EXPECT_NEAR(v.y, units_per_second, 1e-3);
    // Once the transform is rebuilt from rot, the same step sends the body along -X. So a turn
    // steers the body after the next transform update, not before. The tolerance is wider here
    // because a rotation by 90 degrees leaves small rounding errors.
    entity_update_transform(*player);
    movement_step(*player, c);
    v = physics_body_velocity(player->body);
    EXPECT_NEAR(v.x, -units_per_second, 1e-2) << "heading 90 faces -X";
    EXPECT_NEAR(v.y, 0.0f, 1e-2);
}

TEST_F(character_test, the_distance_per_second_does_not_depend_on_the_frame_rate) {
    // Falling freely (no floor, no friction), the horizontal distance is the
    // velocity the movement step sets, integrated by the physics world.
    float covered[2] = {0, 0};
    const float frame_times[2] = {1.0f / 30.0f, 1.0f / 120.0f};
    for (int i = 0; i < 2; ++i) {
        const float dt = frame_times[i];
        // A new body for each rate drops the fall speed and the distance of the run before, so
        // both runs begin alike.
        physics_body_delete(player->body);
        player->body = player_body_new(player->transform, player->ref);
        player->move_dir = 1;
        const float start = physics_body_origin(player->body).y;
        // One second of frames: 30 at the first rate, 120 at the second. The division can land
        // just below the whole number, and a bare cast would then lose a frame, so it is rounded
        // first.
        for (int frame = 0; frame < static_cast<int>(std::lround(1.0f / dt)); ++frame) {
            control_record c;
            movement_step(*player, c);
            physics_step(dt);
        }
        covered[i] = physics_body_origin(player->body).y - start;
    }
    // The first check ties the distance to the speed over one second, the second ties the two
    // rates to each other.
    EXPECT_NEAR(covered[0], units_per_second, units_per_second * 0.02f);
    EXPECT_NEAR(covered[1], covered[0], units_per_second * 0.02f);
}

TEST_F(character_test, a_falling_player_lands_on_the_floor_state_before_it_moves) {
    player->movetype = 4;
    // Forward is held so that a movement on this frame would show: one call changes movetype 4 to
    // 1 and still leaves moved at 0.
    control_state.key_forward = 1;
    character_control(*player, 1.0f / 60.0f);
    EXPECT_EQ(player->movetype, 1) << "a player with a body stands";
    EXPECT_EQ(character_record.moved, 0) << "no movement on that frame";
    entity_ptr bodiless = make_entity(model.get());
    bodiless->movetype = 4;
    character_control(*bodiless, 1.0f / 60.0f);
    EXPECT_EQ(bodiless->movetype, 4) << "without a body it keeps falling";
}

TEST_F(character_test, the_record_follows_the_keys) {
    struct key_case {
        uint8_t forward, back, left, right, shift, ctrl, jump;
        int8_t want_forward, want_side;
        uint8_t want_roll;
        // 57.29578 degrees is one radian, reached in half a second, so the keys turn at 2 radians
        // per second. Right is positive, and movement_step takes it off the heading when going
        // forward.
        float want_turn;  // degrees after 0.5 s
    } cases[] = {
        {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0.0f},
        {0, 1, 0, 0, 0, 0, 0, -1, 0, 0, 0.0f},
        {1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0.0f},
        {0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 57.29578f},
        {0, 0, 1, 0, 0, 0, 0, 0, -1, 0, -57.29578f},
        {0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0.0f},
    };
    // Opposite keys cancel to 0. Forward with back also sets roll, while left with right gives
    // neither a side nor a turn. character_control leaves its result in the global
    // character_record, which is read back here.
    for (const key_case& k : cases) {
        control_state = control_state_t{};
        control_state.key_forward = k.forward;
        control_state.key_back = k.back;
        control_state.key_left = k.left;
        control_state.key_right = k.right;
        player->movetype = 1;
        entity_set_animation(*player, 1, 0);  // an animation without state changes
        character_control(*player, 0.5f);
        EXPECT_EQ(character_record.forward, k.want_forward);
        EXPECT_EQ(character_record.side, k.want_side);
        EXPECT_EQ(character_record.roll, k.want_roll);
        EXPECT_NEAR(character_record.turn, k.want_turn, 1e-3);
    }
    control_state = control_state_t{};
    control_state.key_shift = 2;  // the right Shift's modifier bit
    control_state.key_ctrl = 1;
    control_state.key_jump = 1;
    character_control(*player, 0.5f);
    // The record holds a flag and not the modifier bits: key_shift 2 becomes walk 1.
    EXPECT_EQ(character_record.walk, 1);
    EXPECT_EQ(character_record.action, 1);
    EXPECT_EQ(character_record.jump, 1);
}

// The keys that bound actions give (app/key_bindings.h): stepping aside is a
// turn key with walk and no turn, the roll key rolls, and while the look
// key is held the movement keys move nothing.
TEST_F(character_test, the_step_roll_and_look_keys_reach_the_record) {
    const struct {
        const char* name;
        uint8_t control_state_t::*key;
        uint8_t control_state_t::*also;
        int8_t want_forward, want_side;
        uint8_t want_walk, want_roll;
    } cases[] = {
        {"step left", &control_state_t::key_step_left, nullptr, 0, -1, 1, 0},
        {"step right", &control_state_t::key_step_right, nullptr, 0, 1, 1, 0},
        {"roll", &control_state_t::key_roll, nullptr, 0, 0, 0, 1},
        {"walk", &control_state_t::key_walk, &control_state_t::key_forward, 1, 0, 1, 0},
        {"look with forward and right", &control_state_t::key_look, &control_state_t::key_forward, 0, 0, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        control_state = control_state_t{};
        control_state.*k.key = 1;
        if (k.also) control_state.*k.also = 1;
        if (k.key == &control_state_t::key_look) control_state.key_right = 1;
        player->movetype = 1;
        entity_set_animation(*player, 1, 0);
        character_control(*player, 0.5f);
        EXPECT_EQ(character_record.forward, k.want_forward);
        EXPECT_EQ(character_record.side, k.want_side);
        EXPECT_EQ(character_record.walk, k.want_walk);
        EXPECT_EQ(character_record.roll, k.want_roll);
        EXPECT_FLOAT_EQ(character_record.turn, 0.0f);
    }
    // The look key's movement keys turn the camera instead.
    control_state = control_state_t{};
    control_state.key_look = 1;
    control_state.key_left = 1;
    control_state.key_forward = 1;
    camera_angles = {0, 0, 0};
    look_and_fly(0.5f);
    EXPECT_GT(camera_angles.x, 0.5f) << "turned left";
    EXPECT_GT(camera_angles.y, 0.5f) << "looked up";
    control_state = control_state_t{};
}

TEST_F(character_test, the_camera_sits_behind_and_above_the_pivot) {
    entity_set_position(*player, {1000, 2000, 300});
    struct follow_case {
        float yaw, distance;
        vector3 want;
    } cases[] = {
        {0.0f, 700.0f, {1000, 2700, 1100}},
        {static_cast<float>(M_PI / 2), 700.0f, {300, 2000, 1100}},
        {0.3f, 0.0f, {1000, 2000, 1100}},  // no distance: 800 above, on the pivot line
    };
    // The pivot is 600 above the player and the camera 200 above the pivot: 300 + 600 + 200 =
    // 1100. The yaw places the camera at (-sin, cos) times the distance, so a quarter turn gives x
    // 1000 - 700 = 300. The pitch of 0.2 reaches the angles but does not move the camera.
    for (const follow_case& k : cases) {
        camera_angles = {k.yaw, 0.2f, 0};
        cvar_set_value("cam_distance", k.distance);
        camera_follow(engine_camera, *player);
        EXPECT_NEAR(engine_camera.pos.x, k.want.x, 1e-2);
        EXPECT_NEAR(engine_camera.pos.y, k.want.y, 1e-2);
        EXPECT_NEAR(engine_camera.pos.z, k.want.z, 1e-2);
        EXPECT_FLOAT_EQ(engine_camera.angles.x, k.yaw);
        EXPECT_FLOAT_EQ(engine_camera.angles.y, 0.2f);
    }
}

TEST_F(character_test, noclip_carries_the_player_ahead_of_the_camera) {
    camera_angles = {static_cast<float>(M_PI / 2), 0, 0};
    camera_set_angles(engine_camera, camera_angles);
    engine_camera.pos = {100, 200, 300};
    physics_body_set_velocity(player->body, {1, 2, 3});
    carry_player(*player, engine_camera);
    // The camera's yaw of 90 degrees becomes a heading of 90 + 180 = 270, which faces the player
    // the way the camera looks.
    EXPECT_FLOAT_EQ(player->rot.x, 270.0f);
    const vector3 view = {engine_camera.view_dir[0], engine_camera.view_dir[1], engine_camera.view_dir[2]};
    // The body goes 700 along the view and 512 lower. Its velocity is cleared as well, or the 1,
    // 2, 3 set above would carry it away from that place.
    const vector3 want = engine_camera.pos + view * 700.0f - vector3{0, 0, 512};
    const vector3 got = physics_body_origin(player->body);
    EXPECT_NEAR(got.x, want.x, 1e-2);
    EXPECT_NEAR(got.y, want.y, 1e-2);
    EXPECT_NEAR(got.z, want.z, 1e-2);
    const vector3 v = physics_body_velocity(player->body);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
}

}  // namespace

namespace {

TEST_F(character_test, a_long_fall_is_held_to_the_fall_speed_limit) {
    world w;
    w.player = player.get();
    physics_body_set_velocity(player->body, {100, 0, -9000});
    // The limit works on the fall alone: -9000 is cut to the limit while the 100 on x stays, and
    // the second call, at -100, changes nothing.
    game_follow_player_body(w);
    const vector3 v = physics_body_velocity(player->body);
    EXPECT_EQ(v.z, -player_fall_speed_limit);
    EXPECT_EQ(v.x, 100.0f);
    physics_body_set_velocity(player->body, {0, 0, -100});
    game_follow_player_body(w);
    EXPECT_EQ(physics_body_velocity(player->body).z, -100.0f);
    // The fixture's entity_ptr owns the player, so the world lets go of the pointer before it goes
    // out of scope.
    w.player = nullptr;
}

}  // namespace

namespace {

// A wall across y = at, 4000 wide and tall around the player's spot, as a
// static body; deleted by the caller.
physics_body* wall_at_y(float at) {
    physics_test::face wall = {{{-1000, at, -1000}, {3000, at, -1000}, {3000, at, 3000}, {-1000, at, 3000}}};
    // The body sits at the origin, so the corners above are world coordinates.
    return static_body_new(physics_test::translation({0, 0, 0}),
                           mesh_collision_shape(*physics_test::make_mesh({wall})), nullptr);
}

TEST_F(character_test, a_wall_between_the_pivot_and_the_camera_pulls_the_camera_in_to_it) {
    entity_set_position(*player, {1000, 2000, 300});
    camera_angles = {0, 0, 0};  // the camera wants to be at y 2700, z 1100
    physics_body* wall = wall_at_y(2300);
    camera_follow(engine_camera, *player);
    // Along the line from the pivot (y 2000, z 900) the sphere of 8 touches at y 2292.
    EXPECT_NEAR(engine_camera.pos.y, 2292.0f, 1.0f);
    // The line climbs 200 over 700 of y. The sphere's centre stops 8 before the wall at 2300,
    // which is 292 past the pivot, so z is 900 + 200 * 292 / 700, about 983.
    EXPECT_NEAR(engine_camera.pos.z, 900.0f + 200.0f * 292.0f / 700.0f, 1.0f);
    EXPECT_NEAR(engine_camera.pos.x, 1000.0f, 1e-2);
    physics_body_delete(wall);
}

TEST_F(character_test, with_a_minimum_distance_the_camera_rises_out_of_the_players_head) {
    entity_set_position(*player, {1000, 2000, 300});
    camera_angles = {0, 0, 0};
    physics_body* wall = wall_at_y(2050);
    const vector3 pivot = {1000, 2000, 900};
    camera_follow(engine_camera, *player);
    // The wall at 2050 stops the sphere at y 2042, 42 past the pivot and 12 above it, so the
    // camera is about 44 away. With a minimum of 256 it goes straight up instead, to z 1156.
    EXPECT_LT(vector_length(engine_camera.pos - pivot), 64.0f) << "without it, pressed against the head";
    cvar_set_value("cam_min_distance", 256.0f);
    camera_follow(engine_camera, *player);
    EXPECT_GE(vector_length(engine_camera.pos - pivot), 250.0f);
    EXPECT_NEAR(engine_camera.pos.z, 900.0f + 256.0f, 1.0f) << "above the pivot";
    // Put back to 0 by hand, since the fixture does not reset this variable for the tests that
    // follow.
    cvar_set_value("cam_min_distance", 0.0f);
    physics_body_delete(wall);
}

// A half turn, then a second of running with the look at rest: the camera
// looks along the heading; a moving look, or cam_follow 0, leaves it.
TEST_F(character_test, the_camera_swings_behind_a_running_player_unless_the_look_moves) {
    struct follow_case {
        float follow;
        bool looking;
        float want_yaw;  // degrees
    } cases[] = {{1.0f, false, 0.0f}, {1.0f, true, -180.0f}, {0.0f, false, -180.0f}};
    for (const follow_case& k : cases) {
        SCOPED_TRACE(testing::Message() << "follow " << k.follow << " looking " << k.looking);
        cvar_set_value("cam_follow", k.follow);
        camera_angles = {static_cast<float>(-M_PI), 0, 0};  // behind a heading of 0
        run_for_a_second(180.0f, k.looking);  // turned round
        const double yaw = camera_angles.x * 180.0 / M_PI;
        const double off = std::fabs(std::remainder(yaw - k.want_yaw, 360.0));
        EXPECT_LT(off, 30.0) << yaw;
    }
    cvar_set_value("cam_follow", 0.0f);
}

// Looking down after the arrow keys, then running with the look at rest:
// with cam_level_pitch the pitch comes back to level as the yaw swings.
TEST_F(character_test, the_pitch_eases_back_to_level_while_the_player_runs) {
    for (float level : {1.0f, 0.0f}) {
        SCOPED_TRACE(level);
        cvar_set_value("cam_follow", 1.0f);
        cvar_set_value("cam_level_pitch", level);
        camera_angles = {static_cast<float>(-M_PI), 0.6f, 0};
        run_for_a_second(0.0f, false);
        if (level != 0.0f)
            EXPECT_LT(std::fabs(camera_angles.y), 0.05f);
        else
            EXPECT_FLOAT_EQ(camera_angles.y, 0.6f);
    }
    cvar_set_value("cam_follow", 0.0f);
    cvar_set_value("cam_level_pitch", 0.0f);
}

// Whether p is inside the camera's view volume.
bool in_frame(camera& cam, const vector3& p) {
    camera_update_planes(cam);
    for (const plane& q : cam.clip_planes)
        if (plane_distance(q, p) <= 0.0f) return false;
    return true;
}

// A wall just behind the player: without cam_tight the camera rises out of
// its head, looking level over it; with cam_tight it stays where the wall
// lets it, closer, and looks down at the player. The look itself is left.
TEST_F(character_test, a_camera_pulled_in_by_a_wall_comes_closer_with_cam_tight_and_rises_without) {
    entity_set_position(*player, {1000, 2000, 300});
    physics_body* wall = wall_at_y(2050);
    const vector3 pivot = {1000, 2000, 900}, middle = {1000, 2000, 300 + player_capsule_half_height};
    cvar_set_value("cam_min_distance", 256.0f);
    for (float tight : {0.0f, 1.0f}) {
        SCOPED_TRACE(tight);
        cvar_set_value("cam_tight", tight);
        camera_angles = {0, 0, 0};
        camera_follow(engine_camera, *player);
        const vector3 away = engine_camera.pos - pivot;
        if (tight != 0.0f) {
            // Along the line to where it wants to be, up to the wall (y 2042).
            EXPECT_NEAR(away.y, 42.0f, 1.0f);
            EXPECT_NEAR(away.z, 200.0f * 42.0f / 700.0f, 1.0f) << "not risen";
            EXPECT_TRUE(in_frame(engine_camera, pivot)) << "the head in view";
            EXPECT_TRUE(in_frame(engine_camera, middle)) << "the body in view";
        } else {
            EXPECT_NEAR(away.z, 256.0f, 1.0f) << "risen above the pivot";
            EXPECT_FALSE(in_frame(engine_camera, pivot)) << "looking level, over the player";
        }
        EXPECT_FLOAT_EQ(camera_angles.y, 0.0f) << "the look itself is left as it was";
    }
    cvar_set_value("cam_min_distance", 0.0f);
    cvar_set_value("cam_tight", 0.0f);
    physics_body_delete(wall);
}

// The demo's shrine, two cells square: the player two hundred units from
// its west wall facing east, the camera behind it played as the game
// plays it. With cam_tight the player stays in the frame, head and middle,
// a second on; without, the camera risen over its head looks past it.
TEST(camera_follow_level, in_a_tight_written_room_the_camera_comes_closer_and_keeps_the_player_in_the_frame) {
    for (float tight : {1.0f, 0.0f}) {
        SCOPED_TRACE(tight);
        tr_level level;
        played_level_open();
        std::vector<uint8_t> bytes = lw::write_level(lw::demo_level(lw::tr1));
        ASSERT_EQ(played_level_load_bytes(level, bytes, lw::tr1), "");
        cvar_set_value("char_state_ids", 1.0f);
        cvar_set_value("cam_min_distance", 256.0f);
        cvar_set_value("cam_tight", tight);
        camera_set_fov(engine_camera, 75.0f, 4.0f / 3.0f);
        const float wall_x = 2 * 1024.0f;
        played_level_place_player(wall_x + 200.0, 16.5 * 1024 + lw::demo::plan_y, lw::demo::ground, 270);
        camera_angles = {static_cast<float>(yaw_from_heading(270.0f)), 0, 0};
        for (int f = 0; f < 60; ++f) game_update(1.0f / 60.0f);
        entity& p = *engine_world.player;
        ASSERT_EQ(p.ref->room->index, static_cast<uint32_t>(lw::demo::shrine));
        const vector3 feet = entity_position(p);
        const vector3 head = feet + vector3{0, 0, 600}, middle = feet + vector3{0, 0, player_capsule_half_height};
        EXPECT_GT(engine_camera.pos.x, wall_x) << "inside the room";
        if (tight != 0.0f) {
            EXPECT_LT(engine_camera.pos.x, feet.x) << "behind the player";
            EXPECT_TRUE(in_frame(engine_camera, head));
            EXPECT_TRUE(in_frame(engine_camera, middle));
            EXPECT_LT(engine_camera.pos.z, head.z + 200.0f) << "not risen";
        } else {
            EXPECT_FALSE(in_frame(engine_camera, head) && in_frame(engine_camera, middle));
        }
        played_level_close(level);
    }
    cvar_set_value("cam_min_distance", 0.0f);
    cvar_set_value("cam_tight", 0.0f);
    cvar_set_value("char_state_ids", 0.0f);
}

}  // namespace
