/*
 * Feeds hand-made SDL events to dispatch_event and checks what they change: the control flags, the
 * mouse deltas, the noclip cvar, the exit flag and the console. That state is global, so the first
 * fixture resets it before each test; the second one brings up a console with a font of text lines
 * to follow what its input line holds. While the console is shown presses and releases part ways:
 * a press is typed into it, a release still reaches the key table.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>

#include "app/engine.h"
#include "app/input.h"
#include "game/camera.h"
#include "game/control.h"
#include "console/console.h"
#include "console/cvar.h"
#include "console/console_fixture.h"

namespace {

// SDL_Event is a union whose members begin with the type, so both type writes land in the same
// place. sym and mod are plain ints because tests keep keys in tables and combine modifiers with
// |, which yields an int.
SDL_Event key(Uint8 type, int sym, int mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = static_cast<SDLKey>(sym);
    e.key.keysym.mod = static_cast<SDLMod>(mod);
    return e;
}

void press(int sym, int mod = KMOD_NONE) { dispatch_event(key(SDL_KEYDOWN, sym, mod)); }
void release(int sym, int mod = KMOD_NONE) { dispatch_event(key(SDL_KEYUP, sym, mod)); }

// Position and relative motion are independent arguments, so a test can make them disagree and see
// which one is used.
SDL_Event motion(int x, int y, int xrel, int yrel) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<Uint16>(x);
    e.motion.y = static_cast<Uint16>(y);
    e.motion.xrel = static_cast<Sint16>(xrel);
    e.motion.yrel = static_cast<Sint16>(yrel);
    return e;
}

// Real cvars and the real key table; no window is needed for either.
class input : public ::testing::Test {
protected:
    void SetUp() override {
        // The cvars outlive a single test, so they are registered only if no earlier test did it.
        // For the same reason the values that tests change are set again below.
        if (!cvar_find("mlook")) cvar_register_defaults();
        cvar_set_string("mlook", "1");
        cvar_set_string("noclip", "0.0");
        cvar_set_string("mouse_sensetivity", "25");
        cvar_set_string("free_look_speed", "3000.0");
        control_state = control_state_t{};
        camera_angles = {0.0f, 0.0f, 0.0f};
        meta_held = false;
        // Makes the first motion of each test the one that is only noted.
        mouse_seen = false;
        exit_requested = false;
        console_set_shown(false);
        // 800 by 600 puts the centre at 400, 300, the position the mouse test relies on.
        screen_settings.width = 800;
        screen_settings.height = 600;
        engine_camera = camera{};
    }
    void TearDown() override { console_set_shown(false); }
};

using flag_field = uint8_t control_state_t::*;

// The flags are pointers to members, so one loop can read whichever flag a row names; a null
// second means the key sets just one.
struct key_case {
    int sym;
    flag_field flag;
    flag_field second;  // Space sets two flags
};

const key_case key_cases[] = {
    {SDLK_w, &control_state_t::key_forward, nullptr},
    {SDLK_s, &control_state_t::key_back, nullptr},
    {SDLK_a, &control_state_t::key_left, nullptr},
    {SDLK_d, &control_state_t::key_right, nullptr},
    {SDLK_SPACE, &control_state_t::key_up, &control_state_t::key_jump},
    {SDLK_c, &control_state_t::key_down, nullptr},
    {SDLK_UP, &control_state_t::look_up, nullptr},
    {SDLK_DOWN, &control_state_t::look_down, nullptr},
    {SDLK_LEFT, &control_state_t::look_left, nullptr},
    {SDLK_RIGHT, &control_state_t::look_right, nullptr},
    {SDLK_LSHIFT, &control_state_t::key_shift, nullptr},
    {SDLK_RSHIFT, &control_state_t::key_shift, nullptr},
    {SDLK_LCTRL, &control_state_t::key_ctrl, nullptr},
    {SDLK_RCTRL, &control_state_t::key_ctrl, nullptr},
};

// The check that a key sets no other flag sums over this list, so a flag left out of it would go
// unnoticed.
const flag_field all_flags[] = {
    &control_state_t::key_forward, &control_state_t::key_back, &control_state_t::key_left,
    &control_state_t::key_right, &control_state_t::key_up, &control_state_t::key_down,
    &control_state_t::look_up, &control_state_t::look_down, &control_state_t::look_left,
    &control_state_t::look_right, &control_state_t::key_jump, &control_state_t::key_shift,
    &control_state_t::key_ctrl,
};

}  // namespace

TEST_F(input, each_key_sets_its_flag_while_held_and_no_other) {
    for (const key_case& k : key_cases) {
        control_state = control_state_t{};
        press(k.sym);
        // A copy taken while the key is down, so that all the checks look at the same moment.
        const control_state_t held = control_state;
        EXPECT_EQ(held.*k.flag, 1) << "key " << k.sym;
        if (k.second) {
            EXPECT_EQ(held.*k.second, 1) << "key " << k.sym;
        }
        int set = 0;
        for (flag_field f : all_flags) set += held.*f;
        // As the expected flags were found to be 1 each, a larger sum means that some other flag
        // was set too.
        EXPECT_EQ(set, k.second ? 2 : 1) << "key " << k.sym;
        release(k.sym);
        EXPECT_EQ(control_state.*k.flag, 0) << "key " << k.sym;
        if (k.second) {
            EXPECT_EQ(control_state.*k.second, 0) << "key " << k.sym;
        }
    }
}

TEST_F(input, shift_follows_the_modifiers_of_every_key_event) {
    press(SDLK_a, KMOD_RSHIFT);
    // The flag holds the Shift bits of the event's modifiers and not just 0 or 1, so readers
    // should test it for non-zero. On the release below, Caps Lock is masked out and only the left
    // Shift bit stays.
    EXPECT_EQ(control_state.key_shift, KMOD_RSHIFT);
    release(SDLK_a, KMOD_LSHIFT | KMOD_CAPS);
    EXPECT_EQ(control_state.key_shift, KMOD_LSHIFT);
    press(SDLK_b);
    EXPECT_EQ(control_state.key_shift, 0);
}

TEST_F(input, back_quote_opens_and_closes_the_console_on_release) {
    press(SDLK_BACKQUOTE);
    // Opening waits for the release; the press alone leaves the console hidden.
    EXPECT_FALSE(console_is_shown());
    release(SDLK_BACKQUOTE);
    EXPECT_TRUE(console_is_shown());
    press(SDLK_BACKQUOTE);  // a press goes to the console
    EXPECT_TRUE(console_is_shown());
    release(SDLK_BACKQUOTE);
    EXPECT_FALSE(console_is_shown());

    console_set_shown(true);
    release(SDLK_ESCAPE);
    EXPECT_FALSE(console_is_shown());
}

TEST_F(input, presses_go_to_the_console_while_releases_reach_the_key_table) {
    press(SDLK_w);
    EXPECT_EQ(control_state.key_forward, 1);
    press(SDLK_BACKQUOTE);
    release(SDLK_BACKQUOTE);
    ASSERT_TRUE(console_is_shown());

    press(SDLK_d);
    // The console took the press, so the player does not start to move while someone types.
    EXPECT_EQ(control_state.key_right, 0);
    release(SDLK_w);  // W held when the console opened is still cleared
    EXPECT_EQ(control_state.key_forward, 0);

    press(SDLK_n);  // typed, not the noclip toggle
    // A press of N that reached the key table would have made this 1.
    EXPECT_EQ(cvar_get_value("noclip"), 0.0f);
}

TEST_F(input, command_and_q_end_the_program_q_alone_does_not) {
    struct chord_case {
        int command;  // 0: none
        bool console_shown;
        bool quits;
    } cases[] = {
        {0, false, false},
        {SDLK_LSUPER, false, true},  // classic SDL 1.2
        {SDLK_LMETA, false, true},   // SDL 1.2 over SDL2
        {SDLK_LSUPER, true, false},  // q is typed into the console
    };
    for (const chord_case& c : cases) {
        exit_requested = false;
        meta_held = false;
        console_set_shown(c.console_shown);
        if (c.command) press(c.command);
        press(SDLK_q);
        release(SDLK_q);
        EXPECT_EQ(exit_requested, c.quits) << "command " << c.command << " console " << c.console_shown;
        if (c.command) {
            // Releases are handled with the console shown too, so meta_held ends false in the last
            // case as well.
            release(c.command);
            EXPECT_FALSE(meta_held);
        }
    }

    // Released Command no longer counts.
    console_set_shown(false);
    exit_requested = false;
    press(SDLK_LSUPER);
    release(SDLK_LSUPER);
    press(SDLK_q);
    EXPECT_FALSE(exit_requested);
}

TEST_F(input, n_toggles_noclip_and_twice_leaves_it_as_it_was) {
    press(SDLK_n);
    EXPECT_EQ(cvar_get_value("noclip"), 1.0f);
    // No release comes between the two presses, so it is the press that toggles.
    press(SDLK_n);
    EXPECT_EQ(cvar_get_value("noclip"), 0.0f);
}

TEST_F(input, n_sets_noclip_exactly_when_its_value_truncates_to_0) {
    struct noclip_case {
        const char* before;
        float after;
    };
    // Truncation goes towards zero: 0.5 and -0.9 become 0 and switch noclip on, while 1.5 becomes
    // 1 and switches it off. nan, inf and 1e30 do not fit an int, and converting them is undefined
    // in C++, so their result of 0 can not rest on a plain cast.
    const noclip_case cases[] = {
        {"0.5", 1.0f}, {"-0.9", 1.0f}, {"1.5", 0.0f}, {"-2", 0.0f},
        {"nan", 0.0f}, {"inf", 0.0f}, {"1e30", 0.0f}, {"-1e30", 0.0f},
    };
    for (const noclip_case& c : cases) {
        cvar_set_string("noclip", c.before);
        press(SDLK_n);
        EXPECT_EQ(cvar_get_value("noclip"), c.after) << c.before;
    }
}

TEST_F(input, window_close_requests_the_exit) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    dispatch_event(e);
    EXPECT_TRUE(exit_requested);
}

TEST_F(input, mouse_motion_gives_deltas_after_the_first_and_ignores_the_centre) {
    dispatch_event(motion(500, 300, 7, 0));  // first motion: only noted
    EXPECT_TRUE(mouse_seen);
    // The 7 of the first motion is dropped, as the pointer may have come from anywhere.
    EXPECT_EQ(control_state.mouse_dx, 0.0f);

    dispatch_event(motion(510, 310, 10, -4));
    // At sensitivity 25 one pixel of relative motion counts 0.01: 10 gives 0.10 and -4 gives
    // -0.04. The position moved by +10 in y, so the deltas do not come from it.
    EXPECT_FLOAT_EQ(control_state.mouse_dx, 0.10f);
    EXPECT_FLOAT_EQ(control_state.mouse_dy, -0.04f);

    dispatch_event(motion(400, 300, 50, 50));  // the re-centring echo
    // Taken as real motion, the 50 would have changed this value; it neither adds to the delta nor
    // clears it.
    EXPECT_FLOAT_EQ(control_state.mouse_dx, 0.10f);

    cvar_set_string("mlook", "0");
    dispatch_event(motion(420, 330, 3, 3));
    EXPECT_FLOAT_EQ(control_state.mouse_dx, 0.10f);
}


namespace {

// Here input() is the helper inherited from console_test that returns the text of the console's
// input line, not the fixture class of that name above.
class input_console : public console_test {
protected:
    void SetUp() override {
        console_test::SetUp();
        // The console is set up before it is shown, and TearDown hides it before the base fixture
        // takes it down.
        init_console(64, 16);
        control_state = control_state_t{};
        console_set_shown(true);
    }
    void TearDown() override {
        console_set_shown(false);
        console_test::TearDown();
    }
    // Submits a line, recalls it with Up and closes the console with Escape; the two tests differ
    // only in what is left of the line. A failed assert leaves just this helper, and the calling
    // test goes on.
    static void up_then_escape() {
        submit("mlook");
        press(SDLK_UP);
        release(SDLK_UP);
        ASSERT_EQ(input(), "mlook");
        press(SDLK_ESCAPE);
        EXPECT_TRUE(console_is_shown());  // the press goes to the console
        release(SDLK_ESCAPE);
        EXPECT_FALSE(console_is_shown());
    }
};

}  // namespace

TEST_F(input_console, escape_after_up_keeps_the_recalled_line_by_default) {
    up_then_escape();
    EXPECT_EQ(input(), "mlook");
}

TEST_F(input_console, escape_after_up_clears_the_line_and_keeps_the_history_with_con_escape_clear) {
    cvar_set_string("con_escape_clear", "1");
    up_then_escape();
    EXPECT_EQ(input(), "");
    // The cursor must go back with the text, or the next typed character would be placed beyond
    // the end of an empty line.
    EXPECT_EQ(console_state.cursor_pos, 0);
    EXPECT_EQ(console_state.cursor_x, 9);
    console_set_shown(true);
    type("cls");  // typing starts a fresh line
    EXPECT_EQ(input(), "cls");
    // 8 is Backspace in ASCII. Three of them remove "cls", so the text that Up shows next can only
    // come from the history.
    console_key(8);
    console_key(8);
    console_key(8);
    press(SDLK_UP);
    EXPECT_EQ(input(), "mlook");  // the newest entry again
}
