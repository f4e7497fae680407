#include "game/creature.h"

#include <algorithm>
#include <cmath>

#include "console/cvar.h"
#include "game/character.h"
#include "game/death.h"
#include "game/entity.h"
#include "game/health.h"
#include "world/box_path.h"
#include "world/boxes.h"
#include "world/floor_height.h"
#include "world/model.h"
#include "world/world.h"

namespace {

cvar_cached creatures_cvar{"creatures"};
cvar_cached sense_cvar{"creature_sense_range"};
cvar_cached budget_cvar{"creature_path_budget"};

constexpr float pi = 3.14159265f;
constexpr float lift = 64.0f;            // rooms and boxes are looked up this far above the feet
constexpr float gravity = 4096.0f;       // units a second squared, as the physics world's
constexpr float fall_speed_limit = 6000.0f;
constexpr float flyer_climb_rate = 1024.0f;  // units a second
constexpr float flyer_chest = 512.0f;        // flyers make for this height above the player's feet
constexpr float flyer_clearance = 128.0f;    // and keep this far from floors and ceilings
constexpr float attack_cone = 45.0f;         // degrees to either side in which an attack lands
constexpr float ground_reach_height = 512.0f;  // a ground creature's attack reaches feet this far above or below
constexpr int state_limit = 64;
constexpr int path_look_ahead = 8;  // boxes of its path it may stand over at once

uint32_t first_turn = 0;  // which creature's path goes first in a frame

float wrap180(float a) {
    a = std::fmod(a + 180.0f, 360.0f);
    if (a < 0.0f) a += 360.0f;
    return a - 180.0f;
}

// Heading 0 faces +y, 90 faces -x (the entity's rot.x).
float heading_to(const vector3& from, const vector3& to) {
    return std::atan2(-(to.x - from.x), to.y - from.y) * 180.0f / pi;
}

vector3 forward_of(float heading) {
    const float r = heading * pi / 180.0f;
    return {-std::sin(r), std::cos(r), 0.0f};
}

uint32_t state_of(const entity& e) {
    const model_animation* a = entity_animation(e);
    return a ? a->state_id : 0;
}

int first_animation_in_state(const animated_model& m, uint32_t state) {
    for (const model_animation& a : m.animations)
        if (a.state_id == state) return a.index;
    return -1;
}

// Heads for the state through the states between.
void head_for(entity& e, uint32_t state) {
    const int next = creature_state_toward(*e.model, state_of(e), state);
    e.goal_state = static_cast<int16_t>(next);
}

// At once: through a change of the current animation where one leads
// there, else straight into the model's first animation in that state.
void enter_state(entity& e, uint32_t state) {
    e.goal_state = static_cast<int16_t>(state);
    e.still = 0;
    if (state_of(e) == state) return;
    const int n = entity_find_change(e, state);
    if (n >= 0 && entity_take_change(e, n)) return;
    const int a = first_animation_in_state(*e.model, state);
    if (a >= 0) entity_set_animation(e, a, 0);
}

floor_ceiling heights_at(world& w, const entity& e, const vector3& p) {
    room* r = e.ref ? e.ref->room : nullptr;
    if (!r) return {};
    return floor_ceiling_at(w, *r, p.x, p.y);
}

// Its room and box from where it is now; its item keeps its place (a
// save writes it from there).
void follow_room(world& w, creature_record& c, entity& e) {
    const vector3 at = entity_position(e);
    w.level_items[c.item].position = at;
    if (!e.ref) return;
    entity_set_room(e, world_find_room_near(w, at + vector3{0.0f, 0.0f, lift}, e.ref->room));
    c.box = world_box_at(w, at + vector3{0.0f, 0.0f, lift}, e.ref->room);
}

// Whether a creature in box `from` may stand in box `to`: the same box, or
// one its box joins, open, within its zone kind's step and drop.
bool may_enter(const world& w, int32_t from, int32_t to, zone_kind kind) {
    if (to == box_none || from == box_none) return false;
    if (to == from) return true;
    const world_box& a = w.boxes[static_cast<size_t>(from)];
    const world_box& b = w.boxes[static_cast<size_t>(to)];
    const zone_limits limits = zone_kind_limits(kind);
    if (b.blocked || b.floor - a.floor > limits.step || a.floor - b.floor > limits.drop) return false;
    for (uint32_t i = 0; i < a.overlap_count; ++i)
        if (w.overlaps[a.first_overlap + i] == static_cast<uint32_t>(to)) return true;
    return false;
}

// The place and its leading edge both stand in boxes it may enter.
bool fits(world& w, const creature_record& c, const entity& e, const vector3& p, const vector3& ahead) {
    room* hint = e.ref ? e.ref->room : nullptr;
    const vector3 up = {0.0f, 0.0f, lift};
    return may_enter(w, c.box, world_box_at(w, p + up, hint), c.zone) &&
           may_enter(w, c.box, world_box_at(w, ahead + up, hint), c.zone);
}

// Forward by the animation's speed, sliding along a wall it meets and
// stopping short of the player; a ground creature on the floor.
void walk(world& w, creature_record& c, entity& e, const creature_kind& k, float dt) {
    float step = e.speed * movement_units_per_speed * dt;
    if (step == 0.0f || c.box == box_none) return;
    const vector3 at = entity_position(e);
    const vector3 dir = forward_of(e.rot.x) * (step < 0.0f ? -1.0f : 1.0f);
    step = std::fabs(step);
    if (w.player) {
        const vector3 to = entity_position(*w.player) - at;
        const float along = to.x * dir.x + to.y * dir.y;
        const float apart = std::hypot(to.x, to.y);
        const float room_left = apart - k.stand_off;
        if (along > 0.0f && step > room_left) step = std::max(0.0f, room_left);
    }
    const vector3 tries[3] = {dir * step, {dir.x * step, 0.0f, 0.0f}, {0.0f, dir.y * step, 0.0f}};
    for (const vector3& t : tries) {
        if (t.x == 0.0f && t.y == 0.0f) continue;
        const vector3 p = at + t;
        const float length = std::hypot(t.x, t.y);
        const vector3 ahead = p + t * (k.radius / length);
        if (!fits(w, c, e, p, ahead)) continue;
        vector3 placed = p;
        if (!k.flies) {
            const floor_ceiling h = heights_at(w, e, p);
            placed.z = h.open ? h.floor : static_cast<float>(w.boxes[static_cast<size_t>(c.box)].floor);
        }
        entity_set_position(e, placed);
        break;
    }
}

// Up or down toward the player's chest, between the floor and the ceiling.
void fly(world& w, const creature_record& c, entity& e, float dt) {
    vector3 at = entity_position(e);
    const float goal = c.hunting && w.player ? entity_position(*w.player).z + flyer_chest : at.z;
    const float most = flyer_climb_rate * dt;
    at.z += std::min(most, std::max(-most, goal - at.z));
    const floor_ceiling h = heights_at(w, e, at);
    if (h.open) at.z = std::max(h.floor + flyer_clearance, std::min(h.ceiling - flyer_clearance, at.z));
    entity_set_position(e, at);
}

void turn_toward(entity& e, float bearing, const creature_kind& k, float dt) {
    const float most = k.turn_rate * dt;
    e.rot.x = wrap180(e.rot.x + std::min(most, std::max(-most, bearing)));
    entity_update_transform(e);
}

// Where its path leads it: into the next box where the two boxes meet.
// The level's boxes overlap, so it may already stand over the next box's
// rectangle (and the ones after): then on into the box after, the way
// keeping over the one it stands over; over the goal box, at the player.
vector3 path_target(const world& w, const creature_record& c, const vector3& at, const vector3& player,
                    float margin) {
    int32_t from = c.box, to = c.next_box;
    for (int i = 0; i < path_look_ahead && box_holds(w.boxes[static_cast<size_t>(to)], at); ++i) {
        if (to == c.goal_box) return player;
        const int32_t after = box_path_after(c.path, to);
        // A path searched over again has no boxes after yet.
        if (after == box_none || after == to) return player;
        from = to;
        to = after;
    }
    const world_box& into = w.boxes[static_cast<size_t>(to)];
    return from == box_none ? box_nearest_point(into, at, margin)
                            : box_step_point(w.boxes[static_cast<size_t>(from)], into, at, margin);
}

creature_view look(const world& w, const creature_record& c, const entity& e, const creature_kind& k,
                   vector3& target) {
    creature_view v;
    const vector3 at = entity_position(e);
    const vector3 player = entity_position(*w.player);
    v.distance = std::hypot(player.x - at.x, player.y - at.y);
    v.bearing = wrap180(heading_to(at, player) - e.rot.x);
    v.height = player.z - at.z;
    const bool same_box = c.box != box_none && c.box == c.goal_box;
    v.way = same_box || (c.box != box_none && c.next_box != box_none);
    target = player;
    if (!same_box && c.next_box != box_none && c.next_box != c.box) target = path_target(w, c, at, player, k.radius);
    v.target_bearing = wrap180(heading_to(at, target) - e.rot.x);
    const float rise = k.flies ? v.height + flyer_chest : v.height;
    const float reach_height = k.flies ? k.reach : ground_reach_height;
    v.in_reach = v.distance <= k.reach && std::fabs(v.bearing) <= attack_cone && std::fabs(rise) <= reach_height;
    return v;
}

// An attack lands once each time its animation passes its middle.
void strike(world& w, creature_record& c, const entity& e, const creature_kind& k, const creature_view& v) {
    const model_animation* a = entity_animation(e);
    const uint32_t state = a ? a->state_id : 0;
    const bool attacking = a && state < 32 && ((k.attack_states >> state) & 1);
    if (!attacking || static_cast<uint32_t>(e.frame) < a->frame_count / 2) {
        c.struck = 0;
        return;
    }
    if (c.struck) return;
    c.struck = 1;
    if (!v.in_reach) return;
    c.bites++;
    player_hurt(w, cvar_get_value(k.bite_cvar));
}

void die(creature_record& c, entity& e, const creature_kind& k) {
    c.mode = creature_mode::dead;
    c.hunting = 0;
    c.fall_speed = 0.0f;
    enter_state(e, k.fall_state >= 0 ? static_cast<uint32_t>(k.fall_state) : k.death_state);
}

// Once its death has played through it holds the last key frame: it lies
// there for good. A dead flyer first drops to the floor, and dies there.
void lie_dead(world& w, creature_record& c, entity& e, const creature_kind& k, float dt) {
    const model_animation* a = entity_animation(e);
    if (a && a->state_id == k.death_state) {
        if (static_cast<uint32_t>(e.frame) + 1 >= a->frame_count) e.anim_mode = 2;
        return;
    }
    if (k.fall_state < 0 || e.goal_state == k.death_state) return;
    vector3 at = entity_position(e);
    c.fall_speed = std::min(c.fall_speed + gravity * dt, fall_speed_limit);
    at.z -= c.fall_speed * dt;
    const floor_ceiling h = heights_at(w, e, at);
    if (h.open && at.z <= h.floor) {
        at.z = h.floor;
        enter_state(e, k.death_state);
    }
    entity_set_position(e, at);
    follow_room(w, c, e);
}

void hunt(world& w, creature_record& c, entity& e, const creature_kind& k, float dt) {
    // A dead player is no prey.
    if (!w.player || player_is_dead(*w.player)) {
        head_for(e, k.rest_state);
        return;
    }
    vector3 target;
    creature_view v = look(w, c, e, k, target);
    c.target = target;
    if (!c.hunting) {
        const vector3 d = entity_position(*w.player) - entity_position(e);
        c.hunting = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) <= sense_cvar.value() ? 1 : 0;
    }
    const uint32_t state = state_of(e);
    head_for(e, c.hunting && v.way ? k.choose(v, state) : k.rest_state);
    // It turns only once up from its first animation's pose (lying, hanging).
    if (c.hunting && state != e.model->animations[0].state_id)
        turn_toward(e, v.way ? v.target_bearing : v.bearing, k, dt);
    walk(w, c, e, k, dt);
    if (k.flies) fly(w, c, e, dt);
    follow_room(w, c, e);
    strike(w, c, e, k, look(w, c, e, k, target));
}

}  // namespace

bool creatures_enabled() { return creatures_cvar.value() != 0.0f; }

creature_record* creature_of(world& w, uint32_t index) {
    if (index >= w.level_items.size()) return nullptr;
    const int32_t c = w.level_items[index].creature;
    return c >= 0 && static_cast<size_t>(c) < w.creatures.size() ? &w.creatures[static_cast<size_t>(c)] : nullptr;
}

const creature_record* creature_of(const world& w, uint32_t index) {
    return creature_of(const_cast<world&>(w), index);
}

void creature_start(world& w, uint32_t index, const creature_kind& k) {
    if (!creatures_enabled()) return;
    level_item& item = w.level_items[index];
    entity* e = item.entity;
    if (!e || !e->model || e->model->animations.empty()) return;
    if (!creature_of(w, index)) {
        item.creature = static_cast<int32_t>(w.creatures.size());
        w.creatures.emplace_back();
    }
    creature_record& c = *creature_of(w, index);
    c.item = index;
    c.mode = creature_mode::waits;
    c.hit_points = static_cast<int16_t>(std::max(1.0f, std::min(32767.0f, cvar_get_value(k.hit_points_cvar))));
    c.zone = k.flies ? zone_fly : world_has_zone_kind(w, k.zone) ? k.zone : zone_ground1;
    box_path_init(c.path, w);
    c.box = world_box_at(w, entity_position(*e) + vector3{0.0f, 0.0f, lift}, e->ref ? e->ref->room : item.room);
    // A first animation that leads on into another one (a bat's drop from
    // the ceiling) waits at its first key frame.
    const model_animation& first = e->model->animations[0];
    e->still = e->anim == 0 && first.next_animation && first.next_animation != &first ? 1 : 0;
}

void creature_update(world& w, uint32_t index, float dt, const creature_kind& k) {
    creature_record* c = creatures_enabled() ? creature_of(w, index) : nullptr;
    entity* e = c ? w.level_items[index].entity : nullptr;
    if (!e || !entity_animation(*e)) return;
    switch (c->mode) {
    case creature_mode::waits:
        if (!w.level_items[index].active) return;
        c->mode = creature_mode::awake;
        e->still = 0;
        break;
    case creature_mode::dead:
        lie_dead(w, *c, *e, k, dt);
        return;
    case creature_mode::awake:
        break;
    }
    if (c->hit_points <= 0) {
        die(*c, *e, k);
        return;
    }
    hunt(w, *c, *e, k, dt);
}

void creatures_frame(world& w) {
    if (!creatures_enabled() || w.creatures.empty() || !w.player) return;
    const entity& player = *w.player;
    const int32_t goal = world_box_at(w, entity_position(player) + vector3{0.0f, 0.0f, lift},
                                      player.ref ? player.ref->room : nullptr);
    uint32_t budget = static_cast<uint32_t>(std::max(0.0f, std::min(1e9f, budget_cvar.value())));
    const size_t n = w.creatures.size();
    const size_t first = first_turn++ % n;
    for (size_t i = 0; i < n; ++i) {
        creature_record& c = w.creatures[(first + i) % n];
        if (c.mode != creature_mode::awake || !c.hunting) continue;
        c.goal_box = goal;
        if (c.box == box_none || goal == box_none) {
            c.next_box = box_none;
            continue;
        }
        const path_step step = box_path_update(c.path, w, c.box, goal, c.zone, budget);
        if (step.state == path_state::found)
            c.next_box = step.next_box;
        else if (step.state == path_state::none)
            c.next_box = box_none;
        else if (c.next_box == c.box)
            c.next_box = box_none;
    }
}

void creature_restore(world& w, uint32_t index, creature_mode mode, int hit_points, bool hunting, float heading) {
    creature_record* c = creature_of(w, index);
    entity* e = c ? w.level_items[index].entity : nullptr;
    if (!e) return;
    c->mode = mode;
    c->hit_points = static_cast<int16_t>(std::max(0, std::min(32767, hit_points)));
    c->hunting = hunting && mode == creature_mode::awake ? 1 : 0;
    c->struck = 0;
    c->fall_speed = 0.0f;
    c->next_box = box_none;
    if (mode != creature_mode::waits) e->still = 0;
    e->rot.x = wrap180(heading);
    entity_update_transform(*e);
    entity_set_position(*e, w.level_items[index].position);
    follow_room(w, *c, *e);
}

bool creature_hit(world& w, uint32_t index, float hit_points) {
    creature_record* c = creatures_enabled() ? creature_of(w, index) : nullptr;
    if (!c || c->mode == creature_mode::dead) return false;
    const float left = static_cast<float>(c->hit_points) - std::round(std::max(0.0f, std::min(32767.0f, hit_points)));
    c->hit_points = static_cast<int16_t>(std::max(0.0f, left));
    c->mode = creature_mode::awake;
    c->hunting = 1;
    if (entity* e = w.level_items[index].entity) e->still = 0;
    return true;
}

int creature_state_toward(const animated_model& m, uint32_t from, uint32_t to) {
    if (from >= state_limit || to >= state_limit) return -1;
    if (from == to) return static_cast<int>(to);
    uint64_t links[state_limit] = {};
    for (const model_animation& a : m.animations) {
        if (a.state_id >= state_limit) continue;
        for (const state_change& c : a.state_changes)
            if (c.state_id < state_limit && !c.dispatches.empty()) links[a.state_id] |= uint64_t(1) << c.state_id;
    }
    // Breadth first from `from`; each state reached keeps the first step
    // of the way that reached it.
    int first_step[state_limit];
    std::fill(first_step, first_step + state_limit, -1);
    uint64_t seen = uint64_t(1) << from, frontier = seen;
    while (frontier) {
        uint64_t next = 0;
        for (uint32_t s = 0; s < state_limit; ++s) {
            if (!((frontier >> s) & 1)) continue;
            const uint64_t fresh = links[s] & ~seen & ~next;
            for (uint32_t t = 0; t < state_limit; ++t)
                if ((fresh >> t) & 1) first_step[t] = s == from ? static_cast<int>(t) : first_step[s];
            next |= fresh;
        }
        seen |= next;
        if ((seen >> to) & 1) return first_step[to];
        frontier = next;
    }
    return -1;
}
