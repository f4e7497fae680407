#pragma once
// The notation the character state machine's table is written in
// (character_state_machine.cpp): a row per group of animations, with the
// settings it makes first and its rules, tried in order, the first that
// holds giving the outcome. A row reads like its description:
//
//   {{11, 103}, move_dir(0), {
//       {roll, set(146)},
//       {jump && forward == 0 && side == 0, change(to::up_jump, 10).dir(1)},
//       {forward == +1 && walk, change(to::walk, 0).dir(1)},
//       {otherwise, none}}},
//
// A condition names the control record's fields that must take one value;
// the others do not matter. A result names the outcome (state_outcome), the
// state a change leads to with the first generation's position of that
// change, and the settings that come with it.
#include <cstdint>
#include <vector>

#include "game/character_state_machine.h"

namespace state_rules {

// Conditions on the control record: every field either does not matter or
// must take one value. A rule's condition is the conjunction of its terms,
// written with && so that a row reads like its description; a disjunction is
// spelled out as consecutive rules with the same result.
enum class sign : uint8_t { any, plus, minus, zero, nonzero };
enum class bit : uint8_t { any, set, clear };
// The two conditions that read more than the control record.
enum class special : uint8_t {
    none,
    own_side,  // animation 12 with side +1, or animation 13 with side -1
    on_floor,  // movetype 1
};

struct condition {
    sign forward = sign::any;
    sign side = sign::any;
    bit moved = bit::any;
    bit roll = bit::any;
    bit jump = bit::any;
    bit walk = bit::any;
    bit action = bit::any;
    bit edge = bit::any;  // edge_in_reach
    special extra = special::none;
};

template <typename T>
constexpr T either(T a, T b) { return a == T{} ? b : a; }

constexpr condition operator&&(const condition& a, const condition& b) {
    condition c;
    c.forward = either(a.forward, b.forward);
    c.side = either(a.side, b.side);
    c.moved = either(a.moved, b.moved);
    c.roll = either(a.roll, b.roll);
    c.jump = either(a.jump, b.jump);
    c.walk = either(a.walk, b.walk);
    c.action = either(a.action, b.action);
    c.edge = either(a.edge, b.edge);
    c.extra = either(a.extra, b.extra);
    return c;
}

// `forward == +1`, `side == 0`, `forward != 0`.
struct sign_term {
    sign condition::*field;
};
constexpr condition operator==(sign_term t, int v) {
    condition c;
    c.*t.field = v > 0 ? sign::plus : v < 0 ? sign::minus : sign::zero;
    return c;
}
// Only `!= 0` occurs.
constexpr condition operator!=(sign_term t, int) {
    condition c;
    c.*t.field = sign::nonzero;
    return c;
}

// `jump`, `!walk`.
struct flag_term {
    bit condition::*field;
    bit value = bit::set;
    constexpr operator condition() const {
        condition c;
        c.*field = value;
        return c;
    }
};
constexpr flag_term operator!(flag_term t) { return {t.field, t.value == bit::set ? bit::clear : bit::set}; }
constexpr condition operator&&(flag_term a, flag_term b) { return condition(a) && condition(b); }
constexpr condition operator&&(const condition& a, flag_term b) { return a && condition(b); }
constexpr condition operator&&(flag_term a, const condition& b) { return condition(a) && b; }

constexpr sign_term forward{&condition::forward};
constexpr sign_term side{&condition::side};
constexpr flag_term moved{&condition::moved};
constexpr flag_term roll{&condition::roll};
constexpr flag_term jump{&condition::jump};
constexpr flag_term walk{&condition::walk};
constexpr flag_term action{&condition::action};
constexpr flag_term edge_in_reach{&condition::edge};
constexpr condition otherwise{};
constexpr condition anim_12_right_or_13_left = [] { condition c; c.extra = special::own_side; return c; }();
constexpr condition movetype_is_1 = [] { condition c; c.extra = special::on_floor; return c; }();

// What a rule does: the outcome and the settings that come with it.
struct result {
    state_outcome outcome = state_outcome::none;
    int16_t value = 0;
    uint16_t state = player_state::none;
    int16_t move_dir = -1;
    int16_t anim_mode = -1;
    bool impulse = false;
    bool turn_round = false;

    constexpr result dir(int d) const { result r = *this; r.move_dir = static_cast<int16_t>(d); return r; }
    constexpr result mode(int m) const { result r = *this; r.anim_mode = static_cast<int16_t>(m); return r; }
    constexpr result then_jump() const { result r = *this; r.impulse = true; return r; }
    constexpr result then_turn_round() const { result r = *this; r.turn_round = true; return r; }
};

constexpr result with(state_outcome o, int v, uint16_t state = player_state::none) {
    result r;
    r.outcome = o;
    r.value = static_cast<int16_t>(v);
    r.state = state;
    return r;
}
// The change to `state`, which the first generation keeps at position n.
constexpr result change(uint16_t state, int n) { return with(state_outcome::change, n, state); }
constexpr result take(uint16_t state, int n) { return with(state_outcome::take, n, state); }
constexpr result set(int a) { return with(state_outcome::set, a); }
constexpr result none = with(state_outcome::none, 0);
constexpr result hold = with(state_outcome::hold, 0);
namespace to = player_state;

// Settings a row makes before its rules are tried.
enum class turn_from : uint8_t { keys, zero, forward };
struct row_settings {
    int16_t move_dir = -1;
    int16_t anim_mode = -1;
    turn_from turn = turn_from::keys;
};
constexpr row_settings nothing{};
constexpr row_settings move_dir(int d) { row_settings s; s.move_dir = static_cast<int16_t>(d); return s; }
constexpr row_settings anim_mode(int m) { row_settings s; s.anim_mode = static_cast<int16_t>(m); return s; }
constexpr row_settings turn_0 = [] { row_settings s; s.turn = turn_from::zero; return s; }();
constexpr row_settings turn_forward = [] { row_settings s; s.turn = turn_from::forward; return s; }();

struct rule {
    condition when;
    result then;
};

struct row {
    std::vector<int> anims;
    row_settings settings;
    std::vector<rule> rules;  // first match wins
};

}  // namespace state_rules
