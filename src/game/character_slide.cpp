// Slides (char_slide): a floor whose slant is 3 clicks or more across its
// cell in either axis slides the player down the slope. Facing down it the
// player slides forwards (state 24: 70, ending in 71 and 72), facing up it
// backwards (state 32: 104, 105, ending in 106); either way it turns to
// face the fall line, and the slide ends on a flatter floor, where the state
// machine's rows for these animations play the ending. Space jumps off: a
// forward slide forwards (goal 3: 76), a backward one backwards (goal 25:
// 74).
#include <cmath>

#include "console/cvar.h"
#include "game/character.h"
#include "game/character_edges.h"
#include "game/character_moves.h"
#include "game/character_state_machine.h"
#include "game/control.h"
#include "game/entity.h"
#include "physics/physics.h"
#include "world/floor_height.h"
#include "world/world.h"

namespace {

cvar_cached slide_cvar{"char_slide"};

constexpr int slide_forward = 70, slide_back = 104, slide_back_loop = 105;
constexpr int8_t steep = 3;                 // clicks across a cell
constexpr float turn_rate = 720.0f;         // degrees per second towards the fall line
constexpr float on_floor_slack = 64.0f;     // the feet this close above the floor stand on it
constexpr uint16_t slide_forward_state = 24, slide_back_state = 32;

// The way down a steep floor under the player, along the axis of its
// larger tilt; false on a floor less steep.
bool fall_line(const entity& player, vector3& down) {
    const vector3 o = physics_body_origin(player.body);
    room* r = world_find_room_near(engine_world, o, player.ref ? player.ref->room : nullptr);
    if (!r) return false;
    const floor_ceiling h = floor_ceiling_at(engine_world, *r, o.x, o.y);
    const float feet = o.z - player_capsule_half_height;
    if (!h.open || feet - h.floor > on_floor_slack) return false;
    const int tx = h.floor_tilt_x, ty = h.floor_tilt_y;
    if (std::abs(tx) < steep && std::abs(ty) < steep) return false;
    // The floor rises towards +x for a tilt above 0: down is the other way.
    down = std::abs(tx) >= std::abs(ty) ? vector3{tx > 0 ? -1.0f : 1.0f, 0.0f, 0.0f}
                                        : vector3{0.0f, ty > 0 ? -1.0f : 1.0f, 0.0f};
    return true;
}

// Degrees in (-180, 180].
float wrap(float a) {
    a = std::fmod(a + 180.0f, 360.0f);
    if (a < 0.0f) a += 360.0f;
    return a - 180.0f;
}

void turn_towards(entity& player, float heading, float dt) {
    const float gap = wrap(heading - player.rot.x);
    const float most = turn_rate * dt;
    player.rot.x += std::fabs(gap) <= most ? gap : (gap > 0.0f ? most : -most);
}

// The states on the floor a slide may take over from.
bool on_foot(const entity& player) {
    switch (move_current_state(player)) {
    case player_state::walk: case player_state::run: case player_state::stop: case player_state::back_hop:
    case player_state::turn_right: case player_state::turn_left: case player_state::walk_back:
    case player_state::fast_turn: case player_state::step_right: case player_state::step_left:
    case slide_forward_state: case slide_back_state:
        return !player.in_arc;
    default:
        return false;
    }
}

bool sliding_forward(const entity& player) { return move_current_state(player) == slide_forward_state; }
bool sliding_back(const entity& player) { return move_current_state(player) == slide_back_state; }

}  // namespace

move_frame slide_step(entity& player, control_record& c, float dt) {
    if (slide_cvar.value() == 0.0f || !player.body || player.movetype != movetype_floor || !on_foot(player))
        return move_frame::none;
    vector3 down;
    if (!fall_line(player, down)) return move_frame::none;  // a slide in progress ends through its rows
    const float down_heading = axis_heading(down);
    const vector3 facing = heading_axis(player.rot.x);
    const bool forward = sliding_forward(player) || (!sliding_back(player) && facing.x * down.x + facing.y * down.y >= 0.0f);
    c.turn = 0.0f;
    if (forward) {
        turn_towards(player, down_heading, dt);
        player.move_dir = 1;
        if (c.jump && player.anim == slide_forward && entity_advance(player, entity_find_change(player, player_state::forward_jump), dt) == 2)
            return move_frame::drives;
        if (player.anim != slide_forward) {
            if (!move_animation_fits(player, slide_forward, slide_forward_state)) return move_frame::none;
            entity_set_animation(player, slide_forward, 0);
        } else {
            entity_advance(player, -1, dt);
        }
    } else {
        turn_towards(player, down_heading + 180.0f, dt);
        player.move_dir = 2;
        if (c.jump && (player.anim == slide_back || player.anim == slide_back_loop) &&
            entity_advance(player, entity_find_change(player, player_state::back_jump), dt) == 2)
            return move_frame::drives;
        if (!sliding_back(player)) {
            if (!move_animation_fits(player, slide_back, slide_back_state)) return move_frame::none;
            entity_set_animation(player, slide_back, 0);
        } else {
            entity_advance(player, -1, dt);
        }
    }
    return move_frame::drives;
}
