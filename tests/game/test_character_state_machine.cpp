// The player's state machine: every rule of every row of the table with the
// settings that come with it, the animations the table does not list, and
// the decision applied to a player on a model built in code (changes,
// takes, sets, holds, the settings made before the outcome, the turn, the
// jump impulse on a real physics body and the roll's turn round), and the
// changes found by the state they lead to on a model whose lists another
// generation ordered.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/cvar.h"
#include "game/character_state_machine.h"
#include "game/control.h"
#include "game/entity.h"
#include "game/entity_fixture.h"
#include "physics/physics.h"
#include "state_rules_check.h"

// Lets the test framework print an outcome by name when a comparison fails. It is found through
// the argument's type, so it stays outside the unnamed namespace. The names follow the order of
// state_outcome's values and must change together with them.
static void PrintTo(state_outcome o, std::ostream* os) {
    static const char* const names[] = {"none", "change", "take", "set", "hold"};
    *os << names[static_cast<int>(o)];
}

namespace {

// Rows that set a turn set -1, 0 or 1, so a record still holding 7.5 shows that the turn was left
// alone.
constexpr float frame_turn = 7.5f;  // the turn the keys gave, before the state machine

// A control record from held keys: fwd, back, right, left (the only key of
// its pair), roll (forward and back together), moved, jump, walk, action.
control_record keys(const std::string& text) {
    // Words are applied in order, so of two opposite keys the later would win; both keys held
    // together are written as roll, which leaves forward at 0 as the real keys do.
    control_record c;
    c.turn = frame_turn;
    std::istringstream in(text);
    std::string k;
    while (in >> k) {
        if (k == "fwd") c.forward = 1;
        else if (k == "back") c.forward = -1;
        else if (k == "right") c.side = 1;
        else if (k == "left") c.side = -1;
        else if (k == "roll") c.roll = 1;
        else if (k == "moved") c.moved = 1;
        else if (k == "jump") c.jump = 1;
        else if (k == "walk") c.walk = 1;
        else if (k == "action") c.action = 1;
        else ADD_FAILURE() << "unknown key " << k;
    }
    return c;
}

// What a rule should decide. For a change or a take the value is a position in the animation's
// list of state changes; for a set it is the number of the animation itself.
struct outcome_is {
    state_outcome kind;
    int value;
};
constexpr outcome_is changes(int n) { return {state_outcome::change, n}; }
constexpr outcome_is takes(int n) { return {state_outcome::take, n}; }
constexpr outcome_is sets(int a) { return {state_outcome::set, a}; }
constexpr outcome_is plays_on{state_outcome::none, 0};
constexpr outcome_is holds{state_outcome::hold, 0};

// The settings a rule writes besides its outcome. Both -1 defaults mean not written. The turn
// needs a flag of its own, because -1 and 0 are turns that rows do ask for.
struct settings_is {
    int move_dir = -1;  // -1: left as it was
    int anim_mode = -1;
    bool sets_turn = false;
    float turn = 0.0f;
};
settings_is dir(int d) { settings_is s; s.move_dir = d; return s; }
settings_is mode(int m) { settings_is s; s.anim_mode = m; return s; }
settings_is turned(float t) { settings_is s; s.sets_turn = true; s.turn = t; return s; }
// Joins two settings, the right one winning where both write a field: dir(2) + turned(0) expects
// direction 2 and a turn of 0 and leaves anim_mode alone.
settings_is operator+(settings_is a, const settings_is& b) {
    if (b.move_dir >= 0) a.move_dir = b.move_dir;
    if (b.anim_mode >= 0) a.anim_mode = b.anim_mode;
    if (b.sets_turn) a.sets_turn = true, a.turn = b.turn;
    return a;
}

// What is to follow once the player's animation has really switched. The decision merely asks for
// it; whether it happens is tested on models further down.
enum class after_switch { nothing, impulse, turn_round };

struct rule_case {
    const char* keys;
    outcome_is expect;
    settings_is settings = {};
    after_switch after = after_switch::nothing;
    // The movetype is part of the input because animation 28 decides differently in the air: with
    // nothing held it expects mode 2 at movetype 4 and mode 0 at movetype 1.
    uint16_t movetype = 1;
};

struct row_case {
    std::vector<int> anims;
    std::vector<rule_case> rules;  // each record picks the rule it stands for, not an earlier one
};

using after = after_switch;

// Written from the description of the character's behaviour, row by row and
// rule by rule; several records for a rule where the fields it leaves free
// could be mistaken for ones it reads.
const std::vector<row_case>& expected_table() {
    // Built on the first call and kept, so the reference stays valid for the whole run. Animations
    // 12 and 13 stand in a shared row and again in one of their own, where left and right swap: 12
    // holds on left and changes on right, 13 the other way round. Code that counts animations must
    // therefore drop the doubles.
    static const std::vector<row_case> rows = {
        {{0}, {
            {"fwd jump", changes(2), {}, after::impulse},
            {"fwd jump walk", changes(2), {}, after::impulse},
            {"fwd", plays_on},
            {"fwd action right", plays_on},
            {"fwd walk", changes(0)},
            {"", changes(1)},
            {"back jump", changes(1)},
            {"jump walk", changes(1)},
            {"roll", changes(1)}}},
        {{1}, {
            {"fwd walk", plays_on},
            {"fwd walk jump", plays_on},
            {"fwd", changes(0)},
            {"fwd jump", changes(0)},
            {"", changes(1)},
            {"back walk", changes(1)}}},
        {{6}, {
            {"fwd", plays_on},
            {"fwd jump action", plays_on},
            {"fwd walk", changes(0)},
            {"", changes(0)},
            {"back", changes(0)}}},
        {{11, 103}, {
            {"roll", sets(146), dir(0)},
            {"roll jump walk action right moved", sets(146), dir(0)},
            {"action", changes(12), dir(0)},
            {"action fwd jump", changes(12), dir(0)},
            {"action back walk left", changes(12), dir(0)},
            {"jump", changes(10), dir(1)},
            {"jump walk", changes(10), dir(1)},
            {"jump walk fwd", plays_on, dir(0)},
            {"jump walk left", plays_on, dir(0)},
            {"jump fwd", changes(6), dir(0)},
            {"jump back right", changes(6), dir(0)},
            {"jump right", changes(6), dir(0)},
            {"fwd walk", changes(0), dir(1)},
            {"fwd walk right", changes(0), dir(1)},
            {"fwd", changes(1), dir(1)},
            {"fwd right", changes(1), dir(1)},
            {"back", changes(2), dir(2)},
            {"back left", changes(2), dir(2)},
            {"back walk", changes(7), dir(2)},
            {"back walk right", plays_on, dir(0)},
            {"back walk left", plays_on, dir(0)},
            {"right walk", changes(8), dir(8)},
            {"right", changes(3), dir(1)},
            {"left walk", changes(9), dir(4)},
            {"left", changes(4), dir(1)},
            {"", plays_on, dir(0)},
            {"walk moved", plays_on, dir(0)}}},
        {{12, 13}, {
            {"fwd walk", changes(0), dir(1)},
            {"fwd walk action", changes(0), dir(1)},
            {"fwd", changes(1), dir(1)},
            {"fwd right", changes(1), dir(1)},
            {"fwd action", changes(2), dir(1)},
            {"fwd jump walk", changes(2), dir(1)},
            {"back", changes(2), dir(1)},
            {"back walk", changes(2), dir(1)},
            {"back right", changes(2), dir(1)},
            {"back left", changes(2), dir(1)},
            {"", changes(2), dir(1)},
            {"walk", changes(2), dir(1)},
            {"right jump", changes(2), dir(1)},
            {"left jump", changes(2), dir(1)},
            {"right action", changes(2), dir(1)},
            {"left action walk", changes(2), dir(1)}}},
        {{12}, {
            {"right", changes(3), dir(1)},
            {"right walk moved", changes(3), dir(1)},
            {"left", holds, dir(1)},
            {"left walk moved", holds, dir(1)}}},
        {{13}, {
            {"left", changes(3), dir(1)},
            {"left walk", changes(3), dir(1)},
            {"right", holds, dir(1)},
            {"right walk moved", holds, dir(1)}}},
        {{17, 19}, {
            {"fwd walk", changes(2)},
            {"fwd walk jump", changes(2)},
            {"fwd walk action", plays_on},
            {"fwd", plays_on},
            {"", plays_on}}},
        {{22, 23, 34, 36, 49, 83, 84, 85, 98, 100, 156, 157}, {
            {"moved", changes(0)},
            {"moved fwd", changes(0)},
            {"", plays_on},
            {"fwd jump action", plays_on}}},
        {{26}, {
            {"", plays_on, {}, after::impulse},
            {"fwd jump", plays_on, {}, after::impulse}}},
        {{28}, {
            {"action", changes(2)},
            {"action moved", changes(2)},
            {"action", changes(2), {}, after::nothing, 4},
            {"moved", changes(0), mode(0)},
            {"moved", changes(0), mode(0), after::nothing, 4},
            {"", changes(1), mode(0)},
            {"fwd", changes(1), mode(0)},
            {"", changes(1), mode(2), after::nothing, 4},
            {"fwd jump", changes(1), mode(2), after::nothing, 0}}},
        {{29}, {
            {"", changes(2), mode(3)},
            {"fwd jump action moved", changes(2), mode(3)}}},
        {{31}, {
            {"jump", changes(1)},
            {"", plays_on},
            {"fwd", plays_on}}},
        {{35}, {
            {"fwd", changes(3)},
            {"fwd jump", changes(3)},
            {"", changes(2)},
            {"back", changes(2)},
            {"jump", changes(2)},
            {"moved fwd jump", changes(0)},
            {"moved fwd jump walk", changes(1)},
            {"moved fwd", changes(1)},
            {"moved", changes(1)}}},
        {{40}, {
            {"fwd walk", changes(0), dir(1)},
            {"fwd", changes(1), dir(1)},
            {"back walk", plays_on},
            {"back", changes(2)},
            {"", changes(2)}}},
        {{44, 69}, {
            {"fwd walk", changes(0), dir(1)},
            {"fwd", changes(1), dir(1)},
            {"fwd jump", changes(2), dir(1)},
            {"back", changes(2), dir(1)},
            {"back left", changes(2), dir(1)},
            {"", changes(2), dir(1)},
            {"jump", changes(2), dir(1)},
            {"right walk", changes(2), dir(1)},
            {"left walk jump", changes(2), dir(1)},
            {"right", plays_on, dir(1)},
            {"left jump action", plays_on, dir(1)}}},
        {{46}, {
            {"moved", changes(0)},
            {"moved action", changes(0)},
            {"action", changes(3)},
            {"", changes(2)}}},
        {{51}, {
            {"fwd", changes(0)},
            {"back", plays_on},
            {"", plays_on}}},
        {{55, 56, 57, 58}, {
            {"fwd", plays_on},
            {"fwd action", plays_on},
            {"fwd jump", changes(0)},
            {"fwd walk", changes(0)},
            {"", changes(0)}}},
        {{59, 60, 61, 62}, {
            {"back walk", plays_on},
            {"back walk jump", changes(0)},
            {"back", changes(0)},
            {"walk", changes(0)}}},
        {{65, 143}, {
            {"left walk", plays_on},
            {"left walk action", plays_on},
            {"left walk jump", changes(0)},
            {"fwd left walk", changes(0)},
            {"right walk", changes(0)},
            {"left", changes(0)}}},
        {{67, 144}, {
            {"right walk", plays_on},
            {"right walk moved", plays_on},
            {"right walk jump", changes(0)},
            {"back right walk", changes(0)},
            {"left walk", changes(0)},
            {"right", changes(0)}}},
        {{70, 104, 105}, {
            {"", changes(0), turned(0)},
            {"fwd right", changes(0), turned(0)}}},
        {{73}, {
            {"back", changes(1), dir(2) + turned(0), after::impulse},
            {"back left", changes(1), dir(2) + turned(0), after::impulse},
            {"fwd", changes(0), dir(1) + turned(0), after::impulse},
            {"fwd right", changes(0), dir(1) + turned(0), after::impulse},
            {"left", changes(3), dir(4) + turned(0), after::impulse},
            {"right", changes(2), dir(8) + turned(0), after::impulse},
            {"", plays_on, turned(0), after::impulse},
            {"jump walk", plays_on, turned(0), after::impulse}}},
        {{75, 79, 81}, {
            {"moved", changes(0)},
            {"", changes(1)}}},
        {{77}, {
            {"moved fwd", changes(0)},
            {"moved fwd jump", changes(0)},
            {"moved fwd walk", changes(1)},
            {"moved fwd action", changes(1)},
            {"moved", changes(1)},
            {"action", changes(3)},
            {"action fwd", changes(3)},
            {"fwd", plays_on},
            {"fwd walk", plays_on},
            {"walk", changes(4)},
            {"back walk", changes(4)},
            {"", changes(2)},
            {"back", changes(2)}}},
        {{82}, {
            {"moved", plays_on},
            {"moved fwd jump", plays_on},
            {"jump", plays_on},
            {"jump walk", plays_on},
            {"jump fwd", changes(4)},
            {"jump left", changes(4)},
            {"fwd", changes(0), dir(1)},
            {"fwd right", changes(0), dir(1)},
            {"right", changes(1)},
            {"left", changes(2)},
            {"", plays_on},
            {"back", plays_on},
            {"back right", plays_on},
            {"back left", plays_on}}},
        {{86, 87}, {
            {"jump fwd", plays_on, turned(1)},
            {"jump back", plays_on, turned(-1)},
            {"jump", plays_on, turned(0)},
            {"fwd", changes(0), turned(1)},
            {"back", changes(0), turned(-1)},
            {"", changes(0), turned(0)},
            {"right", changes(0), turned(0)}}},
        {{93}, {
            {"moved", changes(0)},
            {"fwd", changes(1)},
            {"", changes(2)},
            {"back", changes(2)}}},
        {{94, 95}, {
            {"moved", changes(0)},
            {"action", changes(2)},
            {"", changes(1)}}},
        {{96}, {
            {"", sets(30), turned(0)},
            {"fwd", sets(30), turned(0)},
            {"action fwd walk", takes(3), turned(0)},
            {"action fwd", takes(0), turned(0)},
            {"action right", takes(2), dir(8) + turned(0)},
            {"action left", takes(1), dir(4) + turned(0)},
            {"action", plays_on, turned(0)},
            {"action back", plays_on, turned(0)}}},
        {{108}, {
            {"jump", changes(0), turned(0)},
            {"jump fwd", changes(0), turned(1)},
            {"action", changes(2), turned(0)},
            {"action back", changes(2), turned(-1)},
            {"", plays_on, turned(0)},
            {"fwd", plays_on, turned(1)}}},
        {{110}, {
            {"action fwd", changes(0)},
            {"back", changes(3)},
            {"back action", changes(3)},
            {"fwd", changes(1)},
            {"right walk", changes(5)},
            {"left walk", changes(4)},
            {"right", plays_on},
            {"", plays_on},
            {"walk", plays_on}}},
        {{116}, {
            {"jump", changes(0)},
            {"jump fwd", changes(0)},
            {"fwd", plays_on},
            {"", changes(1)},
            {"back", changes(1)}}},
        {{120}, {
            {"", changes(0)},
            {"fwd", changes(0)},
            {"action back", changes(2)},
            {"action fwd", changes(1)},
            {"action", plays_on}}},
        {{136}, {
            {"", sets(30), turned(0)},
            {"back", sets(30), turned(0)},
            {"action back", plays_on, turned(0)},
            {"action", changes(0), turned(0)},
            {"action fwd", changes(0), turned(0)}}},
        {{137}, {
            {"", sets(30)},
            {"fwd", sets(30)},
            {"action fwd", plays_on},
            {"action", changes(0)},
            {"action back", changes(0)}}},
        {{141}, {
            {"back", plays_on},
            {"back walk", plays_on},
            {"back jump", changes(0)},
            {"", changes(0)}}},
        {{146}, {
            {"", plays_on, dir(1), after::turn_round},
            {"fwd jump", plays_on, dir(1), after::turn_round}}},
        {{153}, {
            {"moved", changes(0), turned(0)},
            {"", plays_on, turned(0)}}},
        {{158}, {
            {"moved", changes(0)},
            {"", changes(2)}}},
    };
    return rows;
}

// Tells whether the decision's value has a meaning. With none and hold nothing is named, so the
// value is not compared.
bool names_something(state_outcome o) {
    return o == state_outcome::change || o == state_outcome::take || o == state_outcome::set;
}

TEST(character_state_table, EveryRuleOfEveryRowDecidesAndSetsAsDescribed) {
    // No row sets 77 as a direction or a mode, so a field still holding it was not written.
    // Standing with back held, for instance, must turn move_dir from 77 to 2 and leave anim_mode
    // at 77.
    const int kept = 77;  // move_dir and anim_mode before the call, to see what is written
    for (const row_case& row : expected_table())
        for (int anim : row.anims)
            for (const rule_case& r : row.rules) {
                SCOPED_TRACE(testing::Message() << "animation " << anim << " keys \"" << r.keys << "\" movetype "
                                                << r.movetype);
                control_record c = keys(r.keys);
                // The decision is checked on its own first, as a plain result of animation,
                // movetype and record; then the same record goes through character_state_machine
                // to see that the settings reach the player.
                const state_decision d = character_decide(anim, r.movetype, c);
                EXPECT_EQ(d.outcome, r.expect.kind);
                if (names_something(r.expect.kind)) {
                    EXPECT_EQ(d.value, r.expect.value);
                }
                EXPECT_EQ(d.move_dir, r.settings.move_dir);
                EXPECT_EQ(d.anim_mode, r.settings.anim_mode);
                EXPECT_EQ(d.sets_turn, r.settings.sets_turn);
                if (r.settings.sets_turn) {
                    EXPECT_EQ(d.turn, r.settings.turn);
                }
                // Asked for by the row even when the outcome is to play on, as with animation 26,
                // whose switch comes at the animation's own end.
                EXPECT_EQ(d.jump_impulse, r.after == after::impulse);
                EXPECT_EQ(d.turn_round, r.after == after::turn_round);

                // Without a model nothing plays, so only the settings show.
                entity_ptr e(entity_new());
                e->anim = static_cast<int16_t>(anim);
                e->movetype = r.movetype;
                e->move_dir = kept;
                e->anim_mode = kept;
                character_state_machine(*e, c, 0.25f);
                EXPECT_EQ(e->move_dir, r.settings.move_dir >= 0 ? r.settings.move_dir : kept);
                EXPECT_EQ(e->anim_mode, r.settings.anim_mode >= 0 ? r.settings.anim_mode : kept);
                // The state machine writes a row's turn into the record, in place of the turn from
                // the keys, and leaves it at 7.5 where the row has none.
                EXPECT_EQ(c.turn, r.settings.sets_turn ? r.settings.turn : frame_turn);
                // A turn round needs a switch of animation, and without a model there is none, so
                // the heading stays at 0 even for the roll's row.
                EXPECT_EQ(e->rot.x, 0.0f);
            }
}

TEST(character_state_table, UnlistedAnimationsPlayOnWithoutSettings) {
    std::set<int> listed;
    // A set, because 12 and 13 appear in two rows; the 68 counts them once.
    for (const row_case& row : expected_table()) listed.insert(row.anims.begin(), row.anims.end());
    EXPECT_EQ(listed.size(), 68u);  // every animation the table names, each once
    const char* const held[] = {"", "fwd jump", "back walk", "right action moved", "roll", "left jump walk"};
    // The range runs past both ends of the table, below 0 too, so a lookup that used the number as
    // an index without a check would show up here.
    for (int anim = -3; anim <= 400; ++anim) {
        if (listed.count(anim)) continue;
        for (const char* k : held) {
            SCOPED_TRACE(testing::Message() << "animation " << anim << " keys \"" << k << "\"");
            const state_decision d = character_decide(anim, 1, keys(k));
            EXPECT_EQ(d.outcome, state_outcome::none);
            EXPECT_EQ(d.move_dir, -1);
            EXPECT_EQ(d.anim_mode, -1);
            EXPECT_FALSE(d.sets_turn);
            EXPECT_FALSE(d.jump_impulse);
            EXPECT_FALSE(d.turn_round);
        }
    }
    // Numbers just past the player's 160 animations and far beyond, up to the largest that a
    // 16-bit signed field holds.
    for (int anim : {159, 160, 1000, 32767}) EXPECT_EQ(character_decide(anim, 1, keys("fwd")).outcome, state_outcome::none);
}


TEST(character_state_edges, StandingWithNothingHeldPlaysOnAndStopsMoving) {
    const state_decision d = character_decide(103, 1, keys(""));
    EXPECT_EQ(d.outcome, state_outcome::none);
    // A direction of 0 is a setting and differs from the -1 of a row that writes nothing: standing
    // has to clear the direction the last movement left.
    EXPECT_EQ(d.move_dir, 0);
}

TEST(character_state_edges, StandingRollWinsWhateverElseIsHeld) {
    for (const control_record& c : every_control_record()) {
        // Both keys held give a roll with forward 0, so records with a roll and a direction cannot
        // come from the keys and are passed over.
        if (!c.roll || c.forward != 0) continue;  // both keys held: forward is 0
        const state_decision d = character_decide(103, 1, c);
        EXPECT_EQ(d.outcome, state_outcome::set);
        EXPECT_EQ(d.value, 146);
        EXPECT_EQ(d.move_dir, 0);
    }
}

TEST(character_state_edges, StandingActionWinsOverForwardAndJump) {
    for (const control_record& c : every_control_record()) {
        // The roll stands before the action in this row, so its records are left out; the ones
        // that remain have to change by position 12 whatever else is held.
        if (c.roll || !c.action) continue;
        const state_decision d = character_decide(103, 1, c);
        EXPECT_EQ(d.outcome, state_outcome::change);
        EXPECT_EQ(d.value, 12);
    }
}

TEST(character_state_edges, StandingForwardWinsOverSide) {
    const state_decision d = character_decide(103, 1, keys("fwd right"));
    EXPECT_EQ(d.outcome, state_outcome::change);
    EXPECT_EQ(d.value, 1);
    EXPECT_EQ(d.move_dir, 1);
}

TEST(character_state_edges, LeftAloneInAnimation12Holds) {
    // Holding differs from playing on: the time of the animation stops too, as the applied cases
    // below show.
    EXPECT_EQ(character_decide(12, 1, keys("left")).outcome, state_outcome::hold);
}

// A player model: 160 animations of 10 key frames lasting one second each,
// so times read as frames.
constexpr int player_animations = 160;

std::vector<animation_spec> player_specs() {
    // Starts with no state changes on the specs; a test adds the ones it needs to single
    // animations.
    std::vector<animation_spec> specs(player_animations);
    for (animation_spec& s : specs) {
        s.frames = 10;
        s.frame_rate = 30;
    }
    return specs;
}

// Keeps a model and a player on it together. The model is declared first and so destroyed last,
// after the player that uses its animations.
struct player_on_model {
    std::unique_ptr<animated_model> model;
    entity_ptr player;

    explicit player_on_model(const std::vector<animation_spec>& specs) : model(make_model(specs)) {
        player = make_entity(model.get());
        player->movetype = 1;
    }
    void start(int anim, int frame, float into_frame = 0.25f) {
        entity_set_animation(*player, anim, frame);
        // A quarter of a frame is added so that a time carried on can be told from one set anew:
        // starting at frame 3 gives 3.25, while a switch to frame 1 gives exactly 1.
        player->anim_time += into_frame;
    }
};

// State change n of animation 1 goes to 2 over frames 3..5 (n 0) or to 3
// anywhere (n 1); animation 96's change n goes to 150 + n at frame 1 from
// frames 5..6 only; animation 12 may change anywhere; animation 17's change
// 2 covers every frame too.
std::vector<animation_spec> switching_specs() {
    std::vector<animation_spec> specs = player_specs();
    // Each entry reads first frame, last frame, target animation, target frame. Position 0 holds
    // one range and position 1 another, so a test can miss the range of the one and still hit the
    // other.
    specs[1].state_changes = {{{3, 5, 2, 1}}, {{0, 9, 3, 0}}};
    for (int n = 0; n < 4; ++n) specs[96].state_changes.push_back({{5, 6, 150 + n, 1}});
    specs[12].state_changes = {{{0, 9, 5, 0}}, {{0, 9, 5, 0}}, {{0, 9, 5, 0}}, {{0, 9, 5, 0}}};
    // The empty lists at 0 and 1 put the covering change at position 2, the one that animation 17
    // asks for with forward and walk.
    specs[17].state_changes = {{}, {}, {{0, 9, 5, 0}}};
    return specs;
}

struct applied_case {
    const char* what;
    int anim, frame;
    const char* keys;
    float dt;
    int anim_after, frame_after;
    float time_after;
};

TEST(character_state_applied, EachOutcomeActsOnThePlayersAnimation) {
    const applied_case cases[] = {
        {"change with a dispatch over the frame", 1, 3, "fwd", 0.5f, 2, 1, 1.0f},
        {"change without one plays on", 1, 7, "fwd", 1.5f, 1, 8, 8.75f},
        {"change of another index", 1, 8, "", 0.5f, 3, 0, 0.0f},
        {"take, whatever the frame, without advancing", 96, 0, "action fwd", 0.5f, 150, 1, 1.0f},
        {"take of the index asked", 96, 2, "action fwd walk", 0.5f, 153, 1, 1.0f},
        {"set", 96, 2, "", 0.5f, 30, 0, 0.0f},
        {"set for the roll", 103, 4, "roll", 0.5f, 146, 0, 0.0f},
        {"hold leaves time and frame", 12, 4, "left", 3.0f, 12, 4, 4.25f},
        {"none of an unlisted animation advances", 2, 1, "fwd", 2.0f, 2, 3, 3.25f},
        {"none of a row ignores a covering dispatch", 17, 0, "fwd", 1.0f, 17, 1, 1.25f},
    };
    // A switch takes the time of the target frame and drops dt, so entering animation 2 at frame 1
    // gives 1.0. Playing on adds dt: 7.25 + 1.5 = 8.75 at frame 8. A take ignores the frame range,
    // going from frame 0 to 150 though the range is 5 to 6. The hold stays at 4.25 in spite of a
    // dt of 3.
    for (const applied_case& k : cases) {
        SCOPED_TRACE(k.what);
        player_on_model p(switching_specs());
        p.start(k.anim, k.frame);
        control_record c = keys(k.keys);
        character_state_machine(*p.player, c, k.dt);
        EXPECT_EQ(p.player->anim, k.anim_after);
        EXPECT_EQ(p.player->frame, k.frame_after);
        EXPECT_FLOAT_EQ(p.player->anim_time, k.time_after);
    }
}

TEST(character_state_applied, SettingsAreMadeBeforeTheOutcome) {
    std::vector<animation_spec> specs = player_specs();
    // Position 2 leads to frame 0 of animation 40, but the row sets mode 3 before the change, so
    // the new animation begins on its last frame, 5 of 0 to 5. The mode has been used up by then
    // and reads 0.
    specs[29].state_changes = {{}, {}, {{0, 9, 40, 0}}};
    specs[28].state_changes = {{{0, 9, 41, 0}}, {{0, 9, 42, 0}}};
    specs[40].frames = 6;

    {
        SCOPED_TRACE("animation 29: the switch starts at the new animation's end");
        player_on_model p(specs);
        p.start(29, 2);
        control_record c = keys("");
        character_state_machine(*p.player, c, 0.1f);
        EXPECT_EQ(p.player->anim, 40);
        EXPECT_EQ(p.player->frame, 5);
        EXPECT_EQ(p.player->anim_mode, 0);
    }
    {
        SCOPED_TRACE("animation 28 in the air: frozen on its last frame, no switch");
        player_on_model p(specs);
        // In the air the row sets mode 2 first. The change at position 1 covers all ten frames,
        // yet the frozen animation goes to frame 9 and does not take it; in the other order the
        // player would be in animation 42.
        p.player->movetype = 4;
        p.start(28, 2);
        control_record c = keys("");
        character_state_machine(*p.player, c, 0.1f);
        EXPECT_EQ(p.player->anim, 28);
        EXPECT_EQ(p.player->frame, 9);
        EXPECT_EQ(p.player->anim_mode, 2);
    }
    {
        SCOPED_TRACE("animation 28 frozen, then moved: unfrozen before the change");
        player_on_model p(specs);
        p.start(28, 2);
        // Starts frozen, as the case before ended. The row writes mode 0 ahead of the change, and
        // without that order the freeze would block the way to 41.
        p.player->anim_mode = 2;
        control_record c = keys("moved");
        character_state_machine(*p.player, c, 0.1f);
        EXPECT_EQ(p.player->anim, 41);
        EXPECT_EQ(p.player->anim_mode, 0);
    }
}

struct turn_case {
    int anim;
    const char* keys;
    float turn_after;
};

TEST(character_state_applied, ARowsTurnReplacesTheFramesTurn) {
    // The first five have a row that sets a turn, which replaces 7.5 even with a side key held.
    // Animation 0 has a row without a turn and animation 2 has no row, so both keep it.
    const turn_case cases[] = {
        {70, "right", 0.0f}, {153, "left moved", 0.0f}, {86, "back", -1.0f}, {108, "fwd", 1.0f},
        {108, "", 0.0f},     {0, "fwd", frame_turn},    {2, "right", frame_turn},
    };
    for (const turn_case& k : cases) {
        SCOPED_TRACE(testing::Message() << "animation " << k.anim << " keys \"" << k.keys << "\"");
        player_on_model p(player_specs());
        p.start(k.anim, 0);
        control_record c = keys(k.keys);
        character_state_machine(*p.player, c, 0.1f);
        EXPECT_EQ(c.turn, k.turn_after);
    }
}

TEST(character_state_applied, TheRollTurnsRoundOnlyOnTheFrameItEnds) {
    std::vector<animation_spec> specs = player_specs();
    // Three frames, then on to 147. The calls below add 1.0, 0.5 and 2.0, so the time reads 1.0,
    // 1.5 and then 3.5, which is past the end.
    specs[146].frames = 3;
    specs[146].next_animation = 147;
    player_on_model p(specs);
    p.start(146, 0, 0.0f);
    p.player->rot = {10.0f, 0.0f, 0.0f};
    // Starts with a direction that the roll's row does not use, so the 1 after the first call must
    // have been written by the row.
    p.player->move_dir = 8;
    control_record c = keys("");

    character_state_machine(*p.player, c, 1.0f);  // frame 1
    EXPECT_EQ(p.player->anim, 146);
    EXPECT_EQ(p.player->move_dir, 1);
    EXPECT_EQ(p.player->rot.x, 10.0f);

    character_state_machine(*p.player, c, 0.5f);  // still frame 1
    EXPECT_EQ(p.player->move_dir, 1);
    EXPECT_EQ(p.player->rot.x, 10.0f);

    character_state_machine(*p.player, c, 2.0f);  // past the last frame: on to 147
    EXPECT_EQ(p.player->anim, 147);
    // On the frame it ends, the direction goes from 1 to 2 and the heading from 10 to 190. Facing
    // the other way and moving backwards, the player keeps travelling the same way.
    EXPECT_EQ(p.player->move_dir, 2);
    EXPECT_EQ(p.player->rot.x, 190.0f);

    // Without a limit to the switch out of 146 the heading would gain another 180 here.
    character_state_machine(*p.player, c, 1.0f);  // 147 is not the roll
    EXPECT_EQ(p.player->move_dir, 2);
    EXPECT_EQ(p.player->rot.x, 190.0f);
}

TEST(character_state_applied, RollingIntoTheRollDoesNotTurnRound) {
    player_on_model p(player_specs());
    p.start(103, 0);
    control_record c = keys("roll");
    character_state_machine(*p.player, c, 0.1f);
    // The row that decides is the one of the animation the player was in, 103, so entering the
    // roll keeps the heading and the direction 0 from standing.
    EXPECT_EQ(p.player->anim, 146);
    EXPECT_EQ(p.player->move_dir, 0);
    EXPECT_EQ(p.player->rot.x, 0.0f);
}

// The jump impulse on a real capsule in the physics world.
class character_state_jump : public ::testing::Test {
protected:
    void SetUp() override { physics_init(); }
    void TearDown() override { physics_shutdown(); }

    static void give_body(entity& player) {
        player.body = player_body_new(player.transform, player.ref);
        // The assertion leaves this helper and marks the test failed; the test itself goes on
        // after the call.
        ASSERT_NE(player.body, nullptr);
        physics_body_set_velocity(player.body, start_velocity);
    }
    // None of the parts is 0, so an impulse that replaced the velocity would differ from one added
    // to it: one jump has to give -100 + 3000 = 2900.
    static constexpr vector3 start_velocity = {5.0f, 6.0f, -100.0f};
};

TEST_F(character_state_jump, ImpulseAddsToTheVerticalVelocityOfABodyOnTheFloor) {
    entity_ptr no_body(entity_new());
    no_body->movetype = 1;
    jump_impulse(*no_body);  // nothing to push, nothing happens
    EXPECT_EQ(no_body->body, nullptr);

    // Two jumps in a row must add up, 2 * 3000 = 6000 on top of -100. At movetype 4 both are
    // refused and the vertical speed stays at -100.
    for (uint16_t movetype : {0, 1, 4}) {
        SCOPED_TRACE(movetype);
        entity_ptr e(entity_new());
        e->movetype = movetype;
        give_body(*e);
        jump_impulse(*e);
        jump_impulse(*e);
        const vector3 v = physics_body_velocity(e->body);
        EXPECT_EQ(v.x, start_velocity.x);
        EXPECT_EQ(v.y, start_velocity.y);
        EXPECT_EQ(v.z, movetype == 4 ? start_velocity.z : start_velocity.z + 6000.0f);
    }
}

// switches and impulse are expected apart, since a switch may come without a push, as for a
// running jump already in the air or a row that does not ask for one.
struct jump_case {
    const char* what;
    int anim, frame;
    const char* keys;
    float dt;
    uint16_t movetype;
    bool switches, impulse;
};

TEST_F(character_state_jump, ImpulseFollowsOnlyASwitchOfARowThatAsksForIt) {
    std::vector<animation_spec> specs = player_specs();
    // The running jump asks for position 2, and its range of frames 2 to 4 lets one case hit it at
    // 3 and another miss it at 6.
    specs[0].state_changes = {{}, {}, {{2, 4, 50, 0}}};
    specs[26].frames = 3;
    // 26 has no state changes and leaves by its end: starting at frame 2 with a dt of 1 reaches 3,
    // past its three frames, and goes on to 51.
    specs[26].next_animation = 51;
    specs[73].state_changes = {{{0, 9, 52, 0}}};
    specs[73].frames = 3;
    specs[73].next_animation = 53;
    specs[1].state_changes = {{{0, 9, 54, 0}}};
    // Standing with jump held asks for position 10, so the list needs eleven entries; the first
    // ten stay empty.
    specs[103].state_changes.resize(11);
    specs[103].state_changes[10] = {{0, 9, 55, 0}};
    const jump_case cases[] = {
        {"running jump switches", 0, 3, "fwd jump", 0.1f, 1, true, true},
        {"running jump outside the dispatch", 0, 6, "fwd jump", 0.1f, 1, false, false},
        {"running jump in the air", 0, 3, "fwd jump", 0.1f, 4, true, false},
        {"26 at its end", 26, 2, "", 1.0f, 1, true, true},
        {"26 before its end", 26, 0, "", 1.0f, 1, false, false},
        {"73 by a change", 73, 1, "fwd", 0.1f, 1, true, true},
        {"73 at its end with nothing held", 73, 2, "", 1.0f, 1, true, true},
        {"73 playing on", 73, 0, "", 1.0f, 1, false, false},
        {"a switch of a row without impulse", 1, 1, "fwd", 0.1f, 1, true, false},
        {"a standing jump switches without impulse", 103, 1, "jump", 0.1f, 1, true, false},
    };
    for (const jump_case& k : cases) {
        SCOPED_TRACE(k.what);
        player_on_model p(specs);
        // Starts on the whole frame, so that a dt of 1 from frame 2 lands exactly on the end.
        p.start(k.anim, k.frame, 0.0f);
        p.player->movetype = k.movetype;
        give_body(*p.player);
        control_record c = keys(k.keys);
        const int anim_before = p.player->anim;
        character_state_machine(*p.player, c, k.dt);
        EXPECT_EQ(p.player->anim != anim_before, k.switches);
        const vector3 v = physics_body_velocity(p.player->body);
        // The impulse needs three things together: a row that asks for it, a switch in this call
        // and a player not falling. Leaving out one of them keeps the speed at -100, and the
        // sideways speed is left alone in any case.
        EXPECT_EQ(v.z, k.impulse ? start_velocity.z + 3000.0f : start_velocity.z);
        EXPECT_EQ(v.x, start_velocity.x);
    }
}

// --- changes found by the state they lead to ---------------------------------

// Within an animation a position names one state and a state one position,
// so finding a change by its state gives back the position.
TEST(character_state_table, EachAnimationsPositionsAndStatesMatchOneToOne) {
    for (int anim = 0; anim < 160; ++anim) {
        // Two maps, one for each direction, filled over the records and both movetypes, since the
        // movetype alters what animation 28 decides.
        std::map<int, int> state_at, position_of;
        for (uint16_t movetype : {1, 4})
            for (const control_record& c : every_control_record()) {
                const state_decision d = character_decide(anim, movetype, c);
                if (d.outcome != state_outcome::change && d.outcome != state_outcome::take) {
                    EXPECT_EQ(d.state, player_state::none) << "animation " << anim;
                    continue;
                }
                SCOPED_TRACE(testing::Message() << "animation " << anim << " position " << d.value);
                // emplace keeps the first entry it was given, so a later record that pairs the
                // position with another state is seen as a difference.
                auto s = state_at.emplace(d.value, d.state);
                EXPECT_EQ(s.first->second, d.state);
                // A change may have no state of its own. Such positions are left out of the way
                // back, where several of them would all share none.
                if (d.state == player_state::none) continue;
                auto p = position_of.emplace(d.state, d.value);
                EXPECT_EQ(p.first->second, d.value);
            }
    }
    // Two fixed pairs, so that the loop cannot pass merely because all states came out as none.
    EXPECT_EQ(character_decide(103, 1, keys("fwd")).state, player_state::run);
    EXPECT_EQ(character_decide(96, 1, keys("action fwd")).state, player_state::climb_up);
}

// char_state_ids for the scope, then the code's default again.
struct states_by_id {
    // Usable in a test without a fixture: the variable may not exist yet, so it is registered on
    // first need. The destructor puts back 0 when the scope ends, and the next test finds changes
    // by position again.
    explicit states_by_id(float on) {
        if (!cvar_find("char_state_ids")) cvar_register_defaults();
        cvar_set_value("char_state_ids", on);
    }
    ~states_by_id() { cvar_set_value("char_state_ids", 0.0f); }
};

// Standing (103) lists only the run and the walk, in that order; hanging
// (96) only the shimmy left and the climb, leading to 150 and 151.
std::vector<animation_spec> reordered_specs() {
    std::vector<animation_spec> specs = player_specs();
    specs[103].state_changes = {{{0, 9, 5, 0}}, {{0, 9, 6, 0}}};
    // Runs beside state_changes, one state for each position. Run stands at 0 and walk at 1 here,
    // the reverse of the order expected_table asks for, where the walk is 0 and the run 1.
    specs[103].change_states = {player_state::run, player_state::walk};
    specs[96].state_changes = {{{0, 9, 150, 1}}, {{0, 9, 151, 1}}};
    // Also reversed against the table, which has the climb at 0 and the move to the left at 1.
    // Taking position 0 therefore gives 150 by mistake of order, while looking for the climb gives
    // 151.
    specs[96].change_states = {player_state::hang_left, player_state::climb_up};
    return specs;
}

struct by_state_case {
    const char* what;
    float by_state;
    int anim;
    const char* keys;
    int anim_after, frame_after;
};

TEST(character_state_applied, ByStateTheChangeIsFoundWhereverTheModelListsIt) {
    const by_state_case cases[] = {
        {"forward by position takes the first generation's run slot: the walk", 0, 103, "fwd", 6, 0},
        {"forward by state runs", 1, 103, "fwd", 5, 0},
        {"Shift and forward by state walks", 1, 103, "fwd walk", 6, 0},
        {"back by state: no way to the hop, plays on", 1, 103, "back", 103, 3},
        {"back by position: past the list, plays on", 0, 103, "back", 103, 3},
        {"the climb by state, whatever the frame", 1, 96, "action fwd", 151, 1},
        {"the climb by position takes the shimmy", 0, 96, "action fwd", 150, 1},
        {"the handstand by state: no way, nothing happens", 1, 96, "action fwd walk", 96, 2},
        {"an unlisted state on a short list plays on", 1, 0, "fwd walk", 0, 3},
    };
    // All start at 2.25, so playing on for 1.0 ends in frame 3. Forward is position 1, which here
    // is the walk to 6; found by its state it is the run to 5. Back asks for position 2 of a list
    // of two and plays on. A take that finds nothing leaves even the frame at 2.
    for (const by_state_case& k : cases) {
        SCOPED_TRACE(k.what);
        // Made anew for each case, so the setting of one does not reach the next.
        states_by_id on(k.by_state);
        player_on_model p(reordered_specs());
        p.start(k.anim, 2);
        control_record c = keys(k.keys);
        character_state_machine(*p.player, c, 1.0f);
        EXPECT_EQ(p.player->anim, k.anim_after);
        EXPECT_EQ(p.player->frame, k.frame_after);
    }
}

TEST(character_state_applied, FindingAChangeNeverReadsPastTheModel) {
    player_on_model p(reordered_specs());
    p.start(103, 0);
    EXPECT_EQ(character_find_change(*p.player, player_state::run), 0);
    EXPECT_EQ(character_find_change(*p.player, player_state::walk), 1);
    // A state the animation does not list gives -1, which cannot be mistaken for position 0.
    EXPECT_EQ(character_find_change(*p.player, player_state::stop), -1);
    EXPECT_EQ(character_find_change(*p.player, player_state::none), -1);
    // The model has animations 0 to 159, so 160 is the first number outside it. That, -1 and a
    // player without a model must give -1 before a list is read.
    p.player->anim = player_animations;  // past the model's animations
    EXPECT_EQ(character_find_change(*p.player, player_state::run), -1);
    p.player->anim = -1;
    EXPECT_EQ(character_find_change(*p.player, player_state::run), -1);
    entity_ptr no_model(entity_new());
    EXPECT_EQ(character_find_change(*no_model, player_state::run), -1);

    states_by_id on(1);
    // The same number through the whole state machine with the search by state turned on: no row
    // lists it and the model has no such animation, so the player keeps it and nothing is played.
    p.player->anim = player_animations;
    control_record c = keys("fwd");
    character_state_machine(*p.player, c, 1.0f);
    EXPECT_EQ(p.player->anim, player_animations);
}

}  // namespace
