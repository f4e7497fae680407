// Climbs (char_climb): standing facing a wall, Ctrl held and W pressed, the
// player (run up to the wall first when it is within a cell) climbs onto a top 384 to 640 above the wall's foot with the
// two-click climb (50, then 51), and onto one 640 to 896 above with the
// three-click climb (42). Both are in the standing state, so no state
// change leads to them: they are set directly. The top must be at least a
// capsule's width deep and have head room for the player. The body is put
// against the wall, facing it squarely, and held there while the climb
// plays; the climb's set-position command lifts it onto the top as the
// animation ends, and it is set down wholly on the top.
#include "console/cvar.h"
#include "game/character_edges.h"
#include "game/character_moves.h"
#include "game/character_state_machine.h"
#include "game/control.h"
#include "game/entity.h"
#include "physics/physics.h"
#include "world/world.h"

namespace {

cvar_cached climb_cvar{"char_climb"};

constexpr int climb_2 = 50, climb_2_end = 51, climb_3 = 42;
constexpr float two_clicks_low = 384.0f, three_clicks_low = 640.0f, three_clicks_high = 896.0f;
constexpr float wall_reach = player_capsule_radius + 64.0f;  // from the body's centre to the wall
constexpr float wall_approach = 1024.0f + player_capsule_radius;  // a wall this near is run up to
constexpr float against_wall = player_capsule_radius + 4.0f;
constexpr float player_height = 762.0f;  // the head room a top needs
constexpr float flat_enough = 64.0f;     // the top a capsule's width beyond its edge, no lower than this

bool standing(const entity& player) { return player.anim == 11 || player.anim == player_start_animation; }

bool on_the_move(const entity& player) {
    const uint16_t s = move_current_state(player);
    return s == player_state::run || s == player_state::walk;
}

bool climbing(const entity& player) { return player.anim == climb_2 || player.anim == climb_3; }

// The climb for the wall ahead, or -1.
int climb_for(const entity& player, const wall_ahead& wall) {
    if (!wall.found || wall.head_room < player_height || wall.top_deep < wall.top - flat_enough) return -1;
    const float rise = wall.top - wall.foot;
    if (rise >= two_clicks_low && rise < three_clicks_low)
        return move_animation_fits(player, climb_2, player_state::stop) ? climb_2 : -1;
    if (rise >= three_clicks_low && rise <= three_clicks_high)
        return move_animation_fits(player, climb_3, player_state::stop) ? climb_3 : -1;
    return -1;
}

}  // namespace

move_frame climb_step(entity& player, control_record& c, float dt) {
    if (climb_cvar.value() == 0.0f || !player.body) return move_frame::none;
    if (climbing(player)) {
        const int before = player.anim;
        const vector3 dir = heading_axis(player.rot.x);
        c.turn = 0.0f;
        player.move_dir = 0;
        move_hold_body(player);
        entity_advance(player, -1, dt);
        if (player.anim == before) return move_frame::holds;
        // On top: set down clear of the edge, standing again.
        move_release_body(player);
        stand_clear_of_edge(engine_world, player, dir);
        return player.anim == climb_2_end ? move_frame::holds : move_frame::drives;
    }
    if (!c.action || c.forward <= 0 || player.movetype != movetype_floor || !(standing(player) || on_the_move(player)))
        return move_frame::none;
    const wall_ahead wall = find_wall_ahead(engine_world, player, wall_approach);
    const int climb = climb_for(player, wall);
    if (climb < 0) return move_frame::none;
    if (wall.distance > wall_reach) {
        // Short of the wall: W takes it there, Ctrl picks nothing up.
        if (standing(player)) c.action = 0;
        return move_frame::none;
    }
    // Against the wall, facing it squarely.
    const vector3 o = physics_body_origin(player.body);
    const float s = o.x * wall.dir.x + o.y * wall.dir.y;
    move_place_body(player, o + wall.dir * (wall.plane - against_wall - s));
    player.rot.x = wall.heading;
    entity_update_transform(player);
    c.turn = 0.0f;
    player.move_dir = 0;
    entity_set_animation(player, climb, 0);
    move_hold_body(player);
    return move_frame::holds;
}
