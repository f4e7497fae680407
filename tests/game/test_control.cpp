// Look and free-look flight: the key and mouse state turns the camera's
// angles and moves it, by the real cvars.
#include <gtest/gtest.h>

#include "console/cvar.h"
#include "game/camera.h"
#include "game/control.h"
#include "game/game_update.h"

namespace {

using flag_field = uint8_t control_state_t::*;

// The tests work on globals: they set cvars and control_state, call the control functions, then
// read camera_angles, engine_camera or the key fields. SetUp puts these back to a known start
// before each test, so the tests don't depend on their order. look_idle_time and key_taps are not
// reset here, so a test that needs them sets them itself.
class control : public ::testing::Test {
protected:
    void SetUp() override {
        // Cvars outlive a single test, so the defaults are registered once, with mlook standing
        // for the whole set.
        if (!cvar_find("mlook")) cvar_register_defaults();
        cvar_set_string("mlook", "1");
        cvar_set_string("mouse_sensetivity", "25");
        cvar_set_string("free_look_speed", "3000.0");
        control_state = control_state_t{};
        camera_angles = {0.0f, 0.0f, 0.0f};
        engine_camera = camera{};
    }
};

TEST_F(control, flight_moves_the_camera_at_free_look_speed) {
    struct flight_case {
        flag_field key;
        // 3000 units per second for 0.5 s gives 1500; at yaw 0 forward is -y and right is -x.
        vector3 expected;  // from the origin after 0.5 s at yaw 0
    } cases[] = {
        {&control_state_t::key_forward, {0.0f, -1500.0f, 0.0f}},
        {&control_state_t::key_back, {0.0f, 1500.0f, 0.0f}},
        {&control_state_t::key_right, {-1500.0f, 0.0f, 0.0f}},
        {&control_state_t::key_left, {1500.0f, 0.0f, 0.0f}},
        {&control_state_t::key_up, {0.0f, 0.0f, 1500.0f}},
        {&control_state_t::key_down, {0.0f, 0.0f, -1500.0f}},
    };
    for (const flight_case& c : cases) {
        // Clears the key of the previous case, which would otherwise add its own movement.
        control_state = control_state_t{};
        engine_camera.pos = {0.0f, 0.0f, 0.0f};
        control_state.*c.key = 1;
        look_and_fly(0.5f);
        EXPECT_NEAR(engine_camera.pos.x, c.expected.x, 1e-2);
        EXPECT_NEAR(engine_camera.pos.y, c.expected.y, 1e-2);
        EXPECT_NEAR(engine_camera.pos.z, c.expected.z, 1e-2);
    }
}

TEST_F(control, arrows_and_mouse_turn_the_view) {
    control_state.look_left = 1;
    look_and_fly(0.5f);
    // 1.1 in 0.5 s is a turn rate of 2.2 per second, so the 0.25 s tilt below gives 0.55. Turning
    // left raises x.
    EXPECT_NEAR(camera_angles.x, 1.1f, 1e-6);
    EXPECT_NEAR(engine_camera.angles.x, 1.1f, 1e-6);

    control_state = control_state_t{};
    control_state.look_up = 1;  // tilts the view downwards
    look_and_fly(0.25f);
    EXPECT_NEAR(camera_angles.y, 0.55f, 1e-6);

    // Only the input is cleared; camera_angles keeps 1.1 and 0.55, and the mouse turn adds to
    // them.
    control_state = control_state_t{};
    control_state.mouse_dx = 0.1f;  // right turns right
    control_state.mouse_dy = 0.2f;  // down looks down
    // A zero frame time shows that mouse movement is not scaled by time: x falls by 0.0375 to
    // 1.0625 and y rises by 0.075 to 0.625.
    look_and_fly(0.0f);
    EXPECT_NEAR(camera_angles.x, 1.1f - 0.1f * 25 * 0.015f, 1e-5);
    EXPECT_NEAR(camera_angles.y, 0.55f + 0.2f * 25 * 0.015f, 1e-5);
    EXPECT_EQ(control_state.mouse_dx, 0.0f);  // consumed
    EXPECT_EQ(control_state.mouse_dy, 0.0f);
    EXPECT_EQ(camera_angles.z, 0.0f);
}

}  // namespace

namespace {

// A tap between two frames is held through the next frame read; a key held
// across a frame, or taps with key_taps 0, are released at once.
TEST_F(control, taps_between_two_frames_hold_the_key_for_one_frame) {
    struct tap_case {
        tap_key key;
        flag_field field;
    } cases[] = {{tap_jump, &control_state_t::key_jump},
                 {tap_action, &control_state_t::key_ctrl},
                 {tap_forward, &control_state_t::key_forward},
                 {tap_back, &control_state_t::key_back}};
    for (const tap_case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.key));
        cvar_set_value("key_taps", 1.0f);
        // The second argument is true for a release, false for a press.
        control_tap(k.key, false);
        control_tap(k.key, true);
        EXPECT_EQ(control_state.*k.field, 1) << "held for the frame to come";
        // The frame read carries out the release that was held back.
        control_frame_read();
        EXPECT_EQ(control_state.*k.field, 0);
        control_tap(k.key, false);
        control_frame_read();
        control_tap(k.key, true);
        EXPECT_EQ(control_state.*k.field, 0) << "a frame saw it held: released at once";
        control_tap(k.key, false);
        control_tap(k.key, true);
        // The second press cancels the pending release, so the frame read leaves the key down.
        control_tap(k.key, false);
        control_frame_read();
        EXPECT_EQ(control_state.*k.field, 1) << "pressed again: still held";
        control_tap(k.key, true);
        cvar_set_value("key_taps", 0.0f);
        control_tap(k.key, false);
        control_tap(k.key, true);
        EXPECT_EQ(control_state.*k.field, 0) << "without key_taps the tap is lost";
        // Ends the frame in which this key was pressed before the next case starts.
        control_frame_read();
    }
}

}  // namespace

namespace {

TEST_F(control, the_look_rests_while_neither_mouse_nor_arrow_keys_turn_it) {
    look_idle_time = 0.0f;
    look_and_fly(0.25f);
    look_and_fly(0.25f);
    EXPECT_FLOAT_EQ(look_idle_time, 0.5f);
    control_state.mouse_dx = 0.1f;
    look_and_fly(0.25f);
    EXPECT_EQ(look_idle_time, 0.0f) << "the mouse";
    // The mouse movement was consumed by the call before, so this idle frame lifts the time above
    // zero and the arrow key has something to reset.
    look_and_fly(0.25f);
    control_state.look_left = 1;
    look_and_fly(0.25f);
    EXPECT_EQ(look_idle_time, 0.0f) << "an arrow key";
}

}  // namespace
