// Taps shorter than a frame: on the demo level in a real window, the down
// and up events of Space pushed into SDL's queue before one frame runs make
// the running player jump with key_taps 1, and are lost with key_taps 0.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "app/engine.h"
#include "app/level_load.h"
#include "console/cvar.h"
#include "game/camera.h"
#include "game/control.h"
#include "game/entity.h"
#include "level_writer/demo_level.h"
#include "level_writer/write_level.h"
#include "physics/physics.h"
#include "render/gl_window.h"
#include "render/renderer.h"
#include "render/view.h"
#include "world/world.h"

namespace {

constexpr float frame = 1.0f / 60.0f;

gl_window window;
std::string window_problem;

void push_key(Uint8 type, SDLKey sym) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
}

class key_taps_gl : public ::testing::Test {
protected:
    static void SetUpTestSuite() { window_problem = window.open(64, 48); }
    static void TearDownTestSuite() { window.close_window(); }

    void SetUp() override {
        if (!window_problem.empty()) GTEST_SKIP() << "no GL context: " << window_problem;
        if (!cvar_find("game_level")) cvar_register_defaults();
        cvar_set_value("free_look", 0.0f);
        cvar_set_value("noclip", 0.0f);
        screen_settings.width = 64;
        screen_settings.height = 48;
        renderer_init();
        camera_init(engine_camera);
        view_attach_camera(engine_camera);
        renderer.camera = &engine_camera;
        physics_init();
        path_ = testing::TempDir() + "key_taps_DEMO.PHD";
        ASSERT_TRUE(lw::write_level_file(lw::demo_level(), path_));
        ASSERT_TRUE(load_level(path_.c_str()));
        ASSERT_NE(engine_world.player, nullptr);
        control_state = control_state_t{};
    }
    void TearDown() override {
        if (!window_problem.empty()) return;
        level_release_world();
        renderer_release();
        physics_shutdown();
        view_release_camera(engine_camera);
        camera_release(engine_camera);
        cvar_set_value("key_taps", 0.0f);
        control_state = control_state_t{};
        std::remove(path_.c_str());
    }

    // Runs with W held until the run plays, then taps Space between two
    // frames; whether a jump followed within half a second.
    static bool tap_jumps() {
        push_key(SDL_KEYDOWN, SDLK_w);
        const entity& p = *engine_world.player;
        for (int i = 0; i < 120 && p.anim != lw::demo::anim::run; ++i) run_frame(frame);
        EXPECT_EQ(p.anim, lw::demo::anim::run);
        for (int i = 0; i < 20; ++i) run_frame(frame);
        push_key(SDL_KEYDOWN, SDLK_SPACE);
        push_key(SDL_KEYUP, SDLK_SPACE);
        bool jumped = false;
        for (int i = 0; i < 30 && !jumped; ++i) {
            run_frame(frame);
            jumped = p.anim == lw::demo::anim::running_jump;
        }
        EXPECT_EQ(control_state.key_jump, 0) << "the tap is over";
        push_key(SDL_KEYUP, SDLK_w);
        run_frame(frame);
        return jumped;
    }

    std::string path_;
};

TEST_F(key_taps_gl, a_space_tap_shorter_than_a_frame_jumps_while_running) {
    cvar_set_value("key_taps", 1.0f);
    EXPECT_TRUE(tap_jumps());
}

TEST_F(key_taps_gl, without_key_taps_the_tap_is_lost) {
    cvar_set_value("key_taps", 0.0f);
    EXPECT_FALSE(tap_jumps());
}

}  // namespace
