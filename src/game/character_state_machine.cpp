/*
 * Turns the player's current animation and the frame's keys into one action on that animation. A
 * static table groups rules by animation number; character_decide finds the row, takes the first
 * rule whose condition holds and returns a state_decision without touching the player.
 * character_state_machine then writes the movement direction, animation mode and turn, performs
 * the outcome, and applies the jump impulse or the half turn only when the advance reports that
 * the animation switched. An animation with no row gets the default decision, so it simply plays
 * on.
 */
#include "game/character_state_machine.h"

#include <vector>

#include "console/cvar.h"
#include "game/character_fall.h"
#include "game/entity.h"
#include "game/state_rules.h"
#include "physics/physics.h"
#include "world/model.h"

namespace {

using namespace state_rules;

// Chooses how a change is looked up: nonzero searches the current animation's list for the rule's
// state, 0 uses the list position written in the rule. Each change or take in the table therefore
// carries both, and an edit has to keep the two in step.
cvar_cached by_state_cvar{"char_state_ids"};

// The rows are built on the first call and shared by later ones. They stay const for the life of
// the program, which is what lets find_row hand out pointers into them.
const std::vector<row>& table() {
    // Order within a row is part of the logic, because the first matching rule wins and later ones
    // can be written loosely. In animation 11, Space with forward held and no walk key fails the
    // up_jump rule (forward is not 0) and the walk rule, and so reaches jump_prepare at position
    // 6, ahead of the run rule that would also match. Each row closes with otherwise, so a key
    // combination no earlier rule covers still gets an outcome.
    static const std::vector<row> rows = {
        {{0}, nothing, {
            {forward == +1 && jump, change(to::forward_jump, 2).then_jump()},
            {forward == +1 && !walk, none},
            {forward == +1, change(to::walk, 0)},
            {otherwise, change(to::stop, 1)}}},
        {{1}, nothing, {
            {forward == +1 && walk, none},
            {forward == +1, change(to::run, 0)},
            {otherwise, change(to::stop, 1)}}},
        {{6}, nothing, {
            {forward == +1 && !walk, none},
            {otherwise, change(to::stop, 0)}}},
        {{11, 103}, move_dir(0), {
            {roll, set(146)},
            {action, change(to::pickup, 12)},
            {jump && forward == 0 && side == 0, change(to::up_jump, 10).dir(1)},
            {jump && walk, none},
            {jump, change(to::jump_prepare, 6)},
            {forward == +1 && walk, change(to::walk, 0).dir(1)},
            {forward == +1, change(to::run, 1).dir(1)},
            {forward == -1 && !walk, change(to::back_hop, 2).dir(2)},
            {forward == -1 && side == 0, change(to::walk_back, 7).dir(2)},
            {forward == -1, none},
            {side == +1 && walk, change(to::step_right, 8).dir(8)},
            {side == +1, change(to::turn_right, 3).dir(1)},
            {side == -1 && walk, change(to::step_left, 9).dir(4)},
            {side == -1, change(to::turn_left, 4).dir(1)},
            {otherwise, none}}},
        {{12, 13}, move_dir(1), {
            {forward == +1 && !jump && walk, change(to::walk, 0)},
            {forward == +1 && !jump && !action, change(to::run, 1)},
            {forward != 0, change(to::stop, 2)},
            {side == 0, change(to::stop, 2)},  // side 0 or jump or action
            {jump, change(to::stop, 2)},
            {action, change(to::stop, 2)},
            {anim_12_right_or_13_left, change(to::fast_turn, 3)},
            {otherwise, hold}}},
        {{17, 19}, nothing, {
            {forward == +1 && walk && !action, change(to::swan_dive, 2)},
            {otherwise, none}}},
        {{22, 23}, nothing, {
            {moved, change(to::run, 0)},
            {otherwise, none}}},
        {{34}, nothing, {
            {moved, change(to::reach, 0)},
            {otherwise, none}}},
        {{36, 49, 83, 84, 85, 98, 100, 156, 157}, nothing, {
            {moved, change(to::stop, 0)},
            {otherwise, none}}},
        {{26}, nothing, {
            {otherwise, none.then_jump()}}},
        {{28}, nothing, {
            {action && edge_in_reach, change(to::hang, 2)},
            {action && !moved, none},
            {moved, change(to::stop, 0).mode(0)},
            {movetype_is_1, change(to::fall, 1).mode(0)},
            {otherwise, change(to::fall, 1).mode(2)}}},
        {{29}, anim_mode(3), {
            {otherwise, change(to::none, 2)}}},
        {{31}, nothing, {
            {jump, change(to::jump_prepare, 1)},
            {otherwise, none}}},
        {{35}, nothing, {
            {!moved && forward == +1, change(to::reach, 3)},
            {!moved, change(to::fall, 2)},
            {forward == +1 && jump && !walk, change(to::run, 0)},
            {otherwise, change(to::stop, 1)}}},
        {{40}, nothing, {
            {forward == +1 && walk, change(to::walk, 0).dir(1)},
            {forward == +1, change(to::run, 1).dir(1)},
            {forward == -1 && walk, none},
            {otherwise, change(to::stop, 2)}}},
        {{44, 69}, move_dir(1), {
            {forward == +1 && !jump && walk, change(to::walk, 0)},
            {forward == +1 && !jump, change(to::run, 1)},
            {forward != 0, change(to::stop, 2)},
            {side == 0, change(to::stop, 2)},  // side 0 or walk
            {walk, change(to::stop, 2)},
            {otherwise, none}}},
        {{46}, nothing, {
            {moved, change(to::stop, 0)},
            {action, change(to::none, 3)},
            {otherwise, change(to::hang, 2)}}},
        {{51}, nothing, {
            {forward == +1, change(to::run, 0)},
            {otherwise, none}}},
        {{55, 56, 57, 58}, nothing, {
            {forward == +1 && !jump && !walk, none},
            {otherwise, change(to::stop, 0)}}},
        {{59, 60, 61, 62}, nothing, {
            {forward == -1 && !jump && walk, none},
            {otherwise, change(to::stop, 0)}}},
        {{65}, nothing, {
            {forward == 0 && side == -1 && !jump && walk, none},
            {otherwise, change(to::stop, 0)}}},
        {{67}, nothing, {
            {forward == 0 && side == +1 && !jump && walk, none},
            {otherwise, change(to::stop, 0)}}},
        {{70, 104, 105}, turn_0, {
            {otherwise, change(to::stop, 0)}}},
        {{73}, turn_0, {
            {forward == -1, change(to::back_jump, 1).dir(2).then_jump()},
            {forward == +1, change(to::forward_jump, 0).dir(1).then_jump()},
            {side == -1, change(to::left_jump, 3).dir(4).then_jump()},
            {side == +1, change(to::right_jump, 2).dir(8).then_jump()},
            {otherwise, none.then_jump()}}},
        {{75, 79, 81}, nothing, {
            {moved, change(to::stop, 0)},
            {otherwise, change(to::fall, 1)}}},
        {{77}, nothing, {
            {moved && forward == +1 && !walk && !action, change(to::run, 0)},
            {moved, change(to::stop, 1)},
            {action, change(to::reach, 3)},
            {forward == +1, none},
            {walk, change(to::swan_dive, 4)},
            {otherwise, change(to::fall, 2)}}},
        {{82}, nothing, {
            {moved, none},
            {jump && forward == 0 && side == 0, none},
            {jump, change(to::jump_prepare, 4)},
            {forward == +1, change(to::run, 0).dir(1)},
            {forward == 0 && side == +1, change(to::turn_right, 1)},
            {forward == 0 && side == -1, change(to::turn_left, 2)},
            {otherwise, none}}},
        {{86}, turn_forward, {
            {jump, none},
            {otherwise, change(to::glide, 0)}}},
        {{87}, turn_forward, {
            {jump, none},
            {otherwise, change(to::tread, 0)}}},
        {{93}, nothing, {
            {moved, change(to::stop, 0)},
            {forward == +1, change(to::fall, 1)},
            {otherwise, change(to::reach, 2)}}},
        {{94, 95}, nothing, {
            {moved, change(to::stop, 0)},
            {action && edge_in_reach, change(to::hang, 2)},
            {action, none},
            {otherwise, change(to::fall, 1)}}},
        {{96}, turn_0, {
            {!action, set(30)},
            {forward == +1 && walk, take(to::handstand, 3)},
            {forward == +1, take(to::climb_up, 0)},
            {side == +1, take(to::hang_right, 2).dir(8)},
            {side == -1, take(to::hang_left, 1).dir(4)},
            {otherwise, none}}},
        {{108}, turn_forward, {
            {jump, change(to::swim, 0)},
            {action, change(to::switch_on, 2)},
            {otherwise, none}}},
        {{110}, nothing, {
            {action && forward == +1, change(to::stop, 0)},
            {forward == -1, change(to::surface_back, 3)},
            {forward == +1, change(to::surface_swim, 1)},
            {side == +1 && walk, change(to::surface_right, 5)},
            {side == -1 && walk, change(to::surface_left, 4)},
            {otherwise, none}}},
        {{116}, nothing, {
            {jump, change(to::swim, 0)},
            {forward == +1, none},
            {otherwise, change(to::surface_tread, 1)}}},
        {{120}, nothing, {
            {!action, change(to::stop, 0)},
            {forward == -1, change(to::pull, 2)},
            {forward == +1, change(to::push, 1)},
            {otherwise, none}}},
        {{136}, turn_0, {
            {!action, set(30)},
            {forward == -1, none},
            {otherwise, change(to::hang, 0)}}},
        {{137}, nothing, {
            {!action, set(30)},
            {forward == +1, none},
            {otherwise, change(to::hang, 0)}}},
        {{141}, nothing, {
            {forward == -1 && !jump, none},
            {otherwise, change(to::surface_tread, 0)}}},
        {{143}, nothing, {
            {forward == 0 && side == -1 && !jump && walk, none},
            {otherwise, change(to::surface_tread, 0)}}},
        {{144}, nothing, {
            {forward == 0 && side == +1 && !jump && walk, none},
            {otherwise, change(to::surface_tread, 0)}}},
        {{146}, move_dir(1), {
            {otherwise, none.then_turn_round()}}},
        {{153}, turn_0, {
            {moved, change(to::stop, 0)},
            {otherwise, none}}},
        {{158}, nothing, {
            {moved, change(to::stop, 0)},
            {otherwise, change(to::fast_dive, 2)}}},
    };
    return rows;
}

// Only the sign of the key axis counts, not its size: 1 and 5 both satisfy plus.
bool holds(sign s, int8_t v) {
    switch (s) {
    case sign::any: return true;
    case sign::plus: return v > 0;
    case sign::minus: return v < 0;
    case sign::zero: return v == 0;
    case sign::nonzero: return v != 0;
    }
    // Reached only by a value outside the enumerators; such a condition matches nothing.
    return false;
}

// Apart from any, the wanted state is compared with v being nonzero, so a key value of 4 counts as
// set just as 1 does, and a condition that wants the key up needs exactly 0.
bool holds(bit b, uint8_t v) { return b == bit::any || (b == bit::set) == (v != 0); }

// Conditions that the keys alone cannot decide. own_side ties the side key to the animation,
// because animations 12 and 13 share one row: 12 needs side above 0 and 13 needs it below 0, so 12
// with side -1 falls through to the row's hold.
bool holds(special s, int anim, uint16_t movetype, const control_record& c) {
    switch (s) {
    case special::none: return true;
    case special::own_side: return (anim == 12 && c.side > 0) || (anim == 13 && c.side < 0);
    case special::on_floor: return movetype == movetype_floor;
    }
    return false;
}

// The parts are joined by and, and a part left at any passes whatever the key is. The type of each
// part picks the overload: sign for the axes, bit for the keys and flags, special for the rest.
bool holds(const condition& k, int anim, uint16_t movetype, const control_record& c) {
    return holds(k.forward, c.forward) && holds(k.side, c.side) && holds(k.moved, c.moved) &&
           holds(k.roll, c.roll) && holds(k.jump, c.jump) && holds(k.walk, c.walk) &&
           holds(k.action, c.action) && holds(k.edge, c.edge_in_reach) && holds(k.extra, anim, movetype, c);
}

// A linear search in table order, so an animation number listed in two rows would only ever use
// the first. Null means the animation has no rules of its own.
const row* find_row(int anim) {
    for (const row& r : table())
        for (int a : r.anims)
            if (a == anim) return &r;
    return nullptr;
}

// Looks through all of the model's animations, not just the playing one, so the answer belongs to
// the model: one jump-velocity command anywhere is enough.
bool model_has_jump_commands(const entity& player) {
    if (!player.model) return false;
    for (const model_animation& a : player.model->animations)
        for (const anim_command& c : a.commands)
            if (c.kind == anim_jump_velocity) return true;
    return false;
}

}  // namespace

state_decision character_decide(int anim, uint16_t movetype, const control_record& c) {
    // The defaults (play on, leave direction, mode and turn alone) are the whole answer when no
    // row is found.
    state_decision d;
    const row* r = find_row(anim);
    if (!r) return d;
    // The row's settings apply whichever rule matches, and come first so that the matched rule can
    // override them below.
    d.move_dir = r->settings.move_dir;
    d.anim_mode = r->settings.anim_mode;
    if (r->settings.turn != turn_from::keys) {
        d.sets_turn = true;
        // With turn_from::forward the forward axis becomes the turn: in animation 86, forward -1
        // gives a turn of -1. The other setting that gets here yields 0, which stops the keys from
        // turning the player.
        d.turn = r->settings.turn == turn_from::forward ? static_cast<float>(c.forward) : 0.0f;
    }
    for (const rule& u : r->rules) {
        if (!holds(u.when, anim, movetype, c)) continue;
        d.outcome = u.then.outcome;
        d.value = u.then.value;
        d.state = u.then.state;
        // A negative value means the rule names no direction and the row's stands. Animation 11
        // sets 0, but its run rule carries dir(1), so starting to run returns 1 while standing
        // idle returns 0.
        if (u.then.move_dir >= 0) d.move_dir = u.then.move_dir;
        if (u.then.anim_mode >= 0) d.anim_mode = u.then.anim_mode;
        d.jump_impulse = u.then.impulse;
        d.turn_round = u.then.turn_round;
        break;
    }
    return d;
}

// The none state stands for a change with no known target, so it is answered with -1 without
// searching the list.
int character_find_change(const entity& player, uint16_t state) {
    return state == player_state::none ? -1 : entity_find_change(player, state);
}

void character_state_machine(entity& player, control_record& c, float dt) {
    // Decided before anything is written, so the rules see the animation and movetype the frame
    // began with.
    const state_decision d = character_decide(player.anim, player.movetype, c);
    if (d.move_dir >= 0) player.move_dir = static_cast<uint16_t>(d.move_dir);
    if (d.anim_mode >= 0) player.anim_mode = d.anim_mode;
    // Written back into the caller's record, so code that reads c.turn after this call sees the
    // row's value instead of the keys'.
    if (d.sets_turn) c.turn = d.turn;

    int n = d.value;
    // A set is left out because its value is an animation number, not a position in the change
    // list.
    if ((d.outcome == state_outcome::change || d.outcome == state_outcome::take) && by_state_cvar.value() != 0.0f)
        n = character_find_change(player, d.state);
    int advanced = 0;
    switch (d.outcome) {
    // When the lookup by state found nothing, n is -1 and this becomes the same call as for none:
    // the animation plays on.
    case state_outcome::change: advanced = entity_advance(player, n, dt); break;
    case state_outcome::none: advanced = entity_advance(player, -1, dt); break;
    // Neither take nor set touches advanced, so the extras below never follow them, even if a rule
    // asked for both.
    case state_outcome::take: entity_take_change(player, n); break;
    case state_outcome::set: entity_set_animation(player, d.value, 0); break;
    case state_outcome::hold: break;
    }
    // 2 is the result that means the animation switched during this advance. Without this test a
    // held jump key would add the impulse on each frame spent waiting for the switch.
    if (advanced != 2) return;
    if (d.jump_impulse) jump_impulse(player);
    if (d.turn_round) {
        // Replaces the direction written above: the row for animation 146 sets 1 while it plays,
        // and the switch out of it makes that 2 as the heading flips, for example from 90 to 270.
        // The heading is not wrapped here.
        player.move_dir = 2;
        player.rot.x += 180.0f;
    }
}

// Called after the advance, so movetype and air_time are tested as they stand once the animation
// has switched.
void jump_impulse(entity& player) {
    // Off the floor, even for the moment that still counts as standing.
    if (!player.body || player.movetype == movetype_freefall || player.air_time > 0.0f) return;
    // The jump's own command gives its arc instead.
    if (jump_arcs_on() && model_has_jump_commands(player)) return;
    // The impulse is added to the current velocity, not put in its place: x and y carry the run
    // into the jump, and a z of -50 becomes 2950.
    vector3 v = physics_body_velocity(player.body);
    v.z += 3000.0f;
    physics_body_set_velocity(player.body, v);
}
