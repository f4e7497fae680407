// The key table through the real event path: today's keys, keys bound and
// freed with "bind" (also as config.cfg's lines give them), the actions
// that have no key of their own today, and the bad names said.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "app/input.h"
#include "app/key_bindings.h"
#include "console/commands.h"
#include "console/console.h"
#include "console/console_fixture.h"
#include "console/cvar.h"
#include "game/control.h"

namespace {

// Hands a zeroed key event straight to dispatch_event rather than SDL's queue, so a test can read
// control_state as soon as the call returns.
void send(Uint8 type, int sym) {
    SDL_Event e{};
    e.type = e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = static_cast<SDLKey>(sym);
    dispatch_event(e);
}
void press(int sym) { send(SDL_KEYDOWN, sym); }
void release(int sym) { send(SDL_KEYUP, sym); }

// The bindings and control_state are globals that outlive a test, so both are reset before and
// after each one; a key bound in one test would otherwise leak into the next.
class key_bindings_test : public console_test {
protected:
    void SetUp() override {
        console_test::SetUp();
        init_console(160, 32);
        // The cvars also outlive a test, so key_taps serves as the probe for whether the defaults
        // were registered already.
        if (!cvar_find("key_taps")) cvar_register_defaults();
        key_bindings_register_command();
        key_bindings_reset();
        control_state = control_state_t{};
        console_set_shown(false);
    }
    void TearDown() override {
        key_bindings_reset();
        control_state = control_state_t{};
        console_test::TearDown();
    }
};

TEST_F(key_bindings_test, todays_keys_do_what_they_always_did) {
    // Each row pairs a key with a pointer to the control_state member it should set, so one loop
    // can check them all.
    const struct {
        int key;
        uint8_t control_state_t::*flag;
    } keys[] = {{SDLK_w, &control_state_t::key_forward}, {SDLK_s, &control_state_t::key_back},
                {SDLK_a, &control_state_t::key_left},    {SDLK_d, &control_state_t::key_right},
                {SDLK_SPACE, &control_state_t::key_jump}, {SDLK_c, &control_state_t::key_down},
                {SDLK_LCTRL, &control_state_t::key_ctrl}, {SDLK_UP, &control_state_t::look_up},
                {SDLK_LEFT, &control_state_t::look_left}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        press(k.key);
        EXPECT_EQ(control_state.*k.flag, 1);
        release(k.key);
        // The flag is read after control_frame_read here, not straight after the release as in the
        // tests of newly bound actions.
        control_frame_read();
        EXPECT_EQ(control_state.*k.flag, 0);
    }
}

TEST_F(key_bindings_test, bind_moves_a_key_to_another_action_and_none_frees_it) {
    // An accepted bind prints nothing, so an empty reply stands for success here and below.
    EXPECT_TRUE(replies("bind up forward").empty());
    press(SDLK_UP);
    EXPECT_EQ(control_state.key_forward, 1);
    // Up sets look_up by default, so a zero here shows that the new action replaced the old one
    // instead of joining it.
    EXPECT_EQ(control_state.look_up, 0) << "no longer the look";
    release(SDLK_UP);
    control_frame_read();
    EXPECT_EQ(control_state.key_forward, 0);

    EXPECT_TRUE(replies("bind W none").empty()) << "names in any case";
    press(SDLK_w);
    // W runs forward by default, so the flag staying 0 through a press shows that the key was
    // freed, and that the capital W named the same key as SDLK_w.
    EXPECT_EQ(control_state.key_forward, 0);
    release(SDLK_w);

    EXPECT_TRUE(replies("bind page_down step_right").empty()) << "an underscore for a space";
    press(SDLK_PAGEDOWN);
    EXPECT_EQ(control_state.key_step_right, 1);
    release(SDLK_PAGEDOWN);
    EXPECT_EQ(control_state.key_step_right, 0);
}

TEST_F(key_bindings_test, the_actions_without_a_key_of_their_own_get_one) {
    // The key names are SDL's own, with "[0]" for the keypad's zero and an underscore where SDL
    // has a space, as in "left alt".
    const struct {
        const char* line;
        int key;
        uint8_t control_state_t::*flag;
    } rows[] = {
        {"bind end roll", SDLK_END, &control_state_t::key_roll},
        {"bind delete step_left", SDLK_DELETE, &control_state_t::key_step_left},
        {"bind [0] look", SDLK_KP0, &control_state_t::key_look},
        {"bind e draw_weapon", SDLK_e, &control_state_t::key_draw},
        {"bind i inventory", SDLK_i, &control_state_t::key_inventory},
        {"bind left_alt walk", SDLK_LALT, &control_state_t::key_walk},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_TRUE(replies(r.line).empty());
        press(r.key);
        EXPECT_EQ(control_state.*r.flag, 1);
        release(r.key);
        EXPECT_EQ(control_state.*r.flag, 0);
    }
}

TEST_F(key_bindings_test, bad_names_are_said_and_change_nothing) {
    // A missing key and a missing action get the same usage line; only a complete command gets as
    // far as having its names looked up.
    EXPECT_EQ(replies("bind"), std::vector<std::string>{"Usage: bind KEY ACTION"});
    EXPECT_EQ(replies("bind w"), std::vector<std::string>{"Usage: bind KEY ACTION"});
    EXPECT_EQ(replies("bind nosuchkey forward"), std::vector<std::string>{"No key \"nosuchkey\" to bind"});
    const std::vector<std::string> r = replies("bind w fly");
    ASSERT_EQ(r.size(), 1u);
    // rfind from position 0 matches only at the start of the reply, so the test fixes the first
    // few actions listed and leaves the rest of the list free to grow.
    EXPECT_EQ(r[0].rfind("No action \"fly\": the actions are none, forward, back,", 0), 0u) << r[0];
    // Two of the refused lines named w, so this press would show a binding that was cleared before
    // its action was checked.
    press(SDLK_w);
    EXPECT_EQ(control_state.key_forward, 1) << "w still runs";
    release(SDLK_w);
}

}  // namespace
