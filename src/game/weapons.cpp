/*
 * Keeps the player's weapon as a small state machine (holstered, drawing, ready, holstering) and
 * turns its state into the bone and mesh overrides the player is drawn with. Each weapons_update
 * takes the pressed key, moves the arms along their way in or out, runs the timers down, picks a
 * target and perhaps shoots while ready, and last rebuilds the overrides. That order matters: the
 * pose shows the target, recoil and flash settled in the same frame. The state lives in
 * weapons_state, and the player entity points into it while weapons are on.
 */
#include "game/weapons.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>

#include "console/cvar.h"
#include "game/control.h"
#include "game/creature.h"
#include "game/death.h"
#include "game/inventory.h"
#include "physics/physics.h"
#include "world/model.h"
#include "world/render_mesh.h"
#include "world/world.h"

player_weapons weapons_state;

namespace {

cvar_cached weapons_cvar{"weapons"};
cvar_cached range_cvar{"weapon_range"};

constexpr uint32_t arms_model_id = 1;
constexpr uint32_t flash_model_id = 166;
// The first generation's figure: each arm's upper arm, then its forearm and
// hand; the thighs that wear the holsters. Right first.
constexpr int upper_arm[2] = {8, 11};
constexpr int hand_bone[2] = {10, 13};
constexpr int thigh_bone[2] = {4, 1};
constexpr float pi = 3.14159265f;
constexpr float aim_cone = 60.0f;        // degrees to either side of the heading (and up or down)
constexpr float arm_turn_rate = 360.0f;  // degrees a second
constexpr float flash_seconds = 0.06f;
constexpr float sight_radius = 8.0f;
constexpr float eye_height = 600.0f;     // the player looks for a target from this high above its feet

struct weapon_info {
    uint32_t carried;     // the pickup the inventory holds it as; 0: always carried
    uint32_t ammunition;  // the pickup of its clips; 0: it never runs out
    int32_t clip;         // rounds a clip holds
    uint32_t model;       // its meshes
    const char* damage_cvar;
    float interval;       // seconds from one shot to the next
    bool two_guns;        // a gun in each hand, firing by turns; else the right hand fires
};

// Indexed by the numeric value of weapon through info_of, so the rows must keep the enum's order,
// with row 0 for weapon::none. A row with ammunition 0 never has its clip read.
const weapon_info weapon_table[] = {
    {0, 0, 0, 0, nullptr, 0.0f, false},
    {0, 0, 0, 1, "pistol_damage", 0.35f, true},
    {85, 89, 2, 2, "shotgun_damage", 1.0f, false},
    {86, 90, 50, 3, "magnum_damage", 0.45f, true},
    {87, 91, 100, 4, "uzi_damage", 0.12f, true},
};

const weapon_info& info_of(weapon w) { return weapon_table[static_cast<int>(w)]; }

// The arms' way out of the holsters and back, as runs of the arms model's
// key frames: the hands reach the holsters at the end of the way out's
// first run and the start of the way back's last one.
struct way_run {
    uint32_t animation, from, to;
};
// A run whose from is above its to plays backward. Both ends count, so {1, 0, 7} shows eight key
// frames and {0, 4, 0} five.
const way_run draw_way[3] = {{1, 0, 7}, {2, 0, 10}, {0, 0, 4}};
const way_run holster_way[3] = {{0, 4, 0}, {2, 10, 0}, {1, 7, 0}};
constexpr uint32_t aim_animation = 0, aimed_frame = 4, recoil_animation = 3;

struct way_point {
    const key_frame* frame = nullptr;
    int run = 0;
    bool done = false;
};

// Seconds a key frame lasts: a frame_rate of 2 gives 2/30 s. Zero is raised to 1, so the divisions
// by this period stay defined.
float period_of(const model_animation& a) { return static_cast<float>(std::max<uint8_t>(1, a.frame_rate)) / 30.0f; }

const key_frame* frame_of(const animated_model& m, uint32_t animation, uint32_t frame) {
    // An empty animation must be turned away before the clamp below, where frame_count - 1 would
    // wrap around.
    if (animation >= m.animations.size() || m.animations[animation].frame_count == 0) return nullptr;
    const model_animation& a = m.animations[animation];
    return &a.frames[std::min(frame, a.frame_count - 1)];
}

// Finds the key frame at a time by taking each run's length off it until the rest falls inside a
// run. With 1/30 s a key frame, draw_way's runs last 8, 11 and 5 frames; 0.35 s is 10.5 frames, so
// it lands 2.5 frames into run 1 and gives frame 2 of animation 2.
way_point along(const animated_model& m, const way_run (&way)[3], float time) {
    for (int r = 0; r < 3; ++r) {
        const way_run& run = way[r];
        // A missing or empty animation ends the whole way at once, so a level without it can't
        // hold the player in the drawing or holstering phase.
        if (run.animation >= m.animations.size() || m.animations[run.animation].frame_count == 0) return {nullptr, r, true};
        const model_animation& a = m.animations[run.animation];
        const uint32_t from = std::min(run.from, a.frame_count - 1), to = std::min(run.to, a.frame_count - 1);
        const uint32_t count = (to >= from ? to - from : from - to) + 1;
        const float length = static_cast<float>(count) * period_of(a);
        if (time < length) {
            // The clamp catches a division that rounds up to count; without it a backward run
            // ending at frame 0 would wrap below zero.
            const uint32_t k = std::min(count - 1, static_cast<uint32_t>(time / period_of(a)));
            return {&a.frames[to >= from ? from + k : from - k], r, false};
        }
        time -= length;
    }
    return {frame_of(m, way[2].animation, way[2].to), 2, true};
}

bool carried(weapon w) {
    const weapon_info& i = info_of(w);
    // none has carried 0 like the pistols, so it has to be ruled out by name.
    return w != weapon::none && (i.carried == 0 || inventory_count(i.carried) > 0);
}

bool loaded(const player_weapons& s, weapon w) {
    const weapon_info& i = info_of(w);
    return i.ammunition == 0 || s.rounds[static_cast<int>(w)] > 0 || inventory_count(i.ammunition) > 0;
}

// Heading 0 looks along +y and a growing heading turns toward -x: 90 degrees gives (-1, 0, 0).
vector3 forward_of(float heading) {
    const float r = heading * pi / 180.0f;
    return {-std::sin(r), std::cos(r), 0.0f};
}

// Takes the middle of the current key frame through the entity's transform, or the entity's origin
// when it has no key frame.
vector3 centre_of(const entity& e) {
    const key_frame* f = entity_key_frame(e);
    vector3 p = entity_position(e);
    if (f) transform_point(p, e.transform, f->center);
    return p;
}

// The nearest live creature ahead within range that the player can see.
int32_t find_target(world& w, const entity& player) {
    const vector3 eye = entity_position(player) + vector3{0.0f, 0.0f, eye_height};
    const vector3 ahead = forward_of(player.rot.x);
    const float cone = std::cos(aim_cone * pi / 180.0f);
    // Starts at the range and shrinks to the distance of each creature accepted, so one test
    // covers both range and nearest. Of two at the same distance the earlier in the list stays.
    float nearest = range_cvar.value();
    int32_t best = -1;
    for (const creature_record& c : w.creatures) {
        const entity* e = w.level_items[c.item].entity;
        if (c.mode == creature_mode::dead || !e || e->hidden) continue;
        const vector3 d = centre_of(*e) - eye;
        const float distance = vector_length(d), flat = std::hypot(d.x, d.y);
        if (distance >= nearest || distance <= 0.0f) continue;
        // Compares cosines, so a smaller value means a wider angle; the limit is cos 60 = 0.5. A
        // creature straight above or below has no heading to test, and the elevation test that
        // follows rejects it at 90 degrees.
        if (flat > 0.0f && (d.x * ahead.x + d.y * ahead.y) / flat < cone) continue;
        if (std::fabs(std::atan2(d.z, flat)) > aim_cone * pi / 180.0f) continue;
        // The sweep comes last, so it runs only for creatures that passed the range and cone
        // tests.
        if (sweep_sphere(sight_radius, eye, centre_of(*e)) < 1.0f) continue;
        nearest = distance;
        // The target is an index into level_items, not into creatures; pose and creature_hit are
        // given it in that form.
        best = static_cast<int32_t>(c.item);
    }
    return best;
}

// Rotation matrices, column-major with no translation.
matrix4 rotation_about(const vector3& axis, float radians) {
    // The axis may have any length but zero, which has no direction to normalize; both callers
    // test for that first. The matrix is Rodrigues' formula, written by rows and stored by
    // columns.
    const vector3 k = vector_normalize(axis);
    const float c = std::cos(radians), s = std::sin(radians), t = 1.0f - c;
    matrix4 m;
    matrix_identity(m);
    const float r[3][3] = {{t * k.x * k.x + c, t * k.x * k.y - s * k.z, t * k.x * k.z + s * k.y},
                           {t * k.x * k.y + s * k.z, t * k.y * k.y + c, t * k.y * k.z - s * k.x},
                           {t * k.x * k.z - s * k.y, t * k.y * k.z + s * k.x, t * k.z * k.z + c}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) m.m[col * 4 + row] = r[row][col];
    return m;
}

float angle_between(const vector3& a, const vector3& b) {
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN;
    // hence the clamp.
    return std::acos(std::max(-1.0f, std::min(1.0f, vector_dot(a, b))));
}

// From one unit vector toward another by at most `most` radians.
vector3 turned_toward(const vector3& from, const vector3& to, float most) {
    const float angle = angle_between(from, to);
    const vector3 axis = vector_cross(from, to);
    // Parallel or opposite vectors have no usable cross product to turn about, so the goal is
    // returned directly.
    if (angle <= most || vector_length(axis) < 1e-6f) return to;
    vector3 out;
    transform_direction(out, rotation_about(axis, most), from);
    return vector_normalize(out);
}

// The upper arm's local matrix turned about the shoulder so that the arm
// points along its aim, which turns toward the target (or back to straight
// ahead) at the arms' rate.
void aim_arm(const entity& player, const key_frame& body, const animated_model& arms, int arm, const vector3* target,
             matrix4& local, vector3& aim, float dt) {
    const int upper = upper_arm[arm];
    matrix4 parent, parent_world;
    // A bone's full matrix is its parent's times its local one, so taking the local one back out
    // leaves the parent's matrix in the model's frame.
    matrix_multiply_inverse(parent, body.poses[upper].full, body.poses[upper].local);
    matrix_multiply(parent_world, player.transform, parent);
    const vector3 shoulder = {local.m[12], local.m[13], local.m[14]};
    vector3 straight;
    // The next bone's offset runs from the shoulder to the elbow, which gives the direction the
    // unturned arm points in.
    transform_direction(straight, local, vector_normalize(arms.bones[static_cast<size_t>(upper) + 1].offset));
    straight = vector_normalize(straight);
    vector3 wanted = straight;
    if (target) {
        vector3 at;
        // The target goes into the parent bone's frame, where the shoulder and the stored aim are
        // also measured.
        inverse_transform_point(at, parent_world, *target);
        const vector3 to = vector_normalize(at - shoulder);
        // The limit is 90 degrees from the arm's unturned direction. A target beyond it leaves the
        // arm heading back to straight.
        if (angle_between(straight, to) <= (aim_cone + 30.0f) * pi / 180.0f) wanted = to;
    }
    // A stored aim has unit length once set, so a length under 0.5 can only be the zero that
    // put_away leaves.
    if (vector_length(aim) < 0.5f) aim = straight;
    // 360 degrees a second allows at most 12 degrees in a frame of 1/30 s.
    aim = turned_toward(aim, wanted, arm_turn_rate * pi / 180.0f * dt);
    const vector3 axis = vector_cross(straight, aim);
    if (vector_length(axis) < 1e-6f) return;
    matrix4 turned, bare = local;
    // The shoulder's position is taken out before the turn and put back after it; otherwise the
    // arm would swing about the parent bone's origin.
    bare.m[12] = bare.m[13] = bare.m[14] = 0.0f;
    matrix_multiply(turned, rotation_about(axis, angle_between(straight, aim)), bare);
    turned.m[12] = shoulder.x;
    turned.m[13] = shoulder.y;
    turned.m[14] = shoulder.z;
    local = turned;
}

// The gun's muzzle: the middle of the hand mesh's lowest vertices (the
// guns point along the hand, down its -z), and how far the flash reaches.
vector3 muzzle_of(const render_mesh& hand) {
    // Takes two passes: the first finds the lowest z, the second averages the vertices within 8
    // units of it. A vertex shared by several polygons counts once for each, and a mesh with no
    // vertices gives zero.
    float lowest = FLT_MAX;
    for (uint32_t p = 0; p < hand.polygon_count; ++p)
        for (uint32_t v = 0; v < hand.polygons[p].vertex_count; ++v)
            lowest = std::min(lowest, hand.polygons[p].positions[3 * v + 2]);
    vector3 sum = {0, 0, 0};
    int count = 0;
    for (uint32_t p = 0; p < hand.polygon_count; ++p)
        for (uint32_t v = 0; v < hand.polygons[p].vertex_count; ++v) {
            const float* q = &hand.polygons[p].positions[3 * v];
            if (q[2] > lowest + 8.0f) continue;
            sum += vector3{q[0], q[1], q[2]};
            count++;
        }
    return count ? sum * (1.0f / static_cast<float>(count)) : sum;
}

float flash_reach(const render_mesh& flash) {
    float most = 0.0f;
    for (uint32_t p = 0; p < flash.polygon_count; ++p)
        for (uint32_t v = 0; v < flash.polygons[p].vertex_count; ++v)
            most = std::max(most, flash.polygons[p].positions[3 * v + 1]);
    return most;
}

// The hand's matrix in the model's frame, from its upper arm's parent and
// the arm's local matrices.
matrix4 hand_in_model(const key_frame& body, const bone_overrides& o, int arm) {
    const int upper = upper_arm[arm];
    matrix4 m, next;
    matrix_multiply_inverse(m, body.poses[upper].full, body.poses[upper].local);
    // Chains the three override matrices from shoulder to hand (bones 8 to 10, or 11 to 13), so
    // pose must have filled and aimed them before this runs.
    for (int b = upper; b <= hand_bone[arm]; ++b) {
        matrix_multiply(next, m, o.local[b]);
        m = next;
    }
    return m;
}

void add_flash(world& w, const key_frame& body, const animated_model& gun, player_weapons& s, int arm) {
    const animated_model* flash = world_find_model(w, flash_model_id);
    const render_mesh* hand = gun.bones.size() > static_cast<size_t>(hand_bone[arm])
                                  ? gun.bones[static_cast<size_t>(hand_bone[arm])].named_mesh
                                  : nullptr;
    bone_overrides& o = s.arms;
    // Without the flash model, the hand mesh or a free extra slot the shot simply shows no flash.
    if (!flash || flash->bones.empty() || !flash->bones[0].mesh || !hand || o.extra_count >= bone_overrides::extra_limit)
        return;
    const render_mesh& mesh = *flash->bones[0].mesh;
    matrix4 at = hand_in_model(body, o, arm);
    // The muzzle and the reach are both measured in the hand's own axes, so the shift comes before
    // the quarter turn that lays the flash along the hand.
    matrix_translate(at, muzzle_of(*hand) - vector3{0.0f, 0.0f, flash_reach(mesh)});
    matrix_rotate_x(at, -90.0f);
    o.extra[o.extra_count] = at;
    o.extra_mesh[o.extra_count++] = &mesh;
}

void shoot(world& w, player_weapons& s) {
    const weapon_info& info = info_of(s.current);
    int32_t& rounds = s.rounds[static_cast<int>(s.current)];
    if (info.ammunition) {
        // A new clip is opened only once the last is spent: the shotgun takes one pickup for two
        // shots and asks for another at the third. With none left it returns before any timer or
        // counter changes.
        if (rounds <= 0) {
            if (!inventory_take(info.ammunition)) return;
            rounds = info.clip;
        }
        rounds--;
    }
    // Even shots go to the right arm and odd ones to the left. The count runs on across weapons,
    // so a change of weapon doesn't restart it at the right.
    const int arm = info.two_guns ? static_cast<int>(s.shots % 2) : 0;
    s.recoil_time[arm] = 0.0f;
    s.flash_time[arm] = flash_seconds;
    s.shots++;
    s.fire_wait = info.interval;
    // The hit lands in the same frame as the shot. With no target the round is spent all the same.
    if (s.target >= 0) creature_hit(w, static_cast<uint32_t>(s.target), cvar_get_value(info.damage_cvar));
}

// Leaves current, the open clips and fire_wait alone, so the draw key brings back the same weapon
// with the same rounds. Zeroed aims make the arms start from straight at the next draw.
void put_away(player_weapons& s) {
    s.phase = arms_phase::holstered;
    s.next = weapon::none;
    s.target = -1;
    s.recoil_time[0] = s.recoil_time[1] = -1.0f;
    s.flash_time[0] = s.flash_time[1] = 0.0f;
    s.aim[0] = s.aim[1] = vector3{0, 0, 0};
}

// Carried, with rounds to fire, and the level has its model.
bool ready_to_draw(world& w, const player_weapons& s, weapon wanted) {
    return carried(wanted) && loaded(s, wanted) && world_find_model(w, info_of(wanted).model);
}

// A weapon's key: draw it, holster it, or change to it.
void press(world& w, player_weapons& s, const entity& player, weapon wanted) {
    if (wanted == weapon::none) wanted = s.current;
    if (s.phase == arms_phase::holstered) {
        // Standing on the floor is asked for only here, when a weapon comes out; putting one away
        // has no such condition.
        if (!ready_to_draw(w, s, wanted) || player.movetype != movetype_floor) return;
        s.current = wanted;
        s.phase = arms_phase::drawing;
        s.phase_time = 0.0f;
    } else if (s.phase == arms_phase::drawing || s.phase == arms_phase::ready) {
        // The drawn weapon's own key, or one that can't be drawn now, leaves next at none, so the
        // arms just put the gun away. A press during holstering matches neither branch and is
        // dropped.
        s.next = wanted != s.current && ready_to_draw(w, s, wanted) ? wanted : weapon::none;
        s.phase = arms_phase::holstering;
        s.phase_time = 0.0f;
        s.target = -1;
    }
}

void follow_way(player_weapons& s, const animated_model& arms, float dt) {
    s.phase_time += dt;
    if (s.phase == arms_phase::drawing && along(arms, draw_way, s.phase_time).done) {
        s.phase = arms_phase::ready;
    } else if (s.phase == arms_phase::holstering && along(arms, holster_way, s.phase_time).done) {
        // Must be read before put_away, which clears it.
        const weapon next = s.next;
        put_away(s);
        if (next != weapon::none) {
            s.current = next;
            s.phase = arms_phase::drawing;
            s.phase_time = 0.0f;
        }
    }
}

// The arms' key frame for arm `arm`, and whether the hands hold the guns.
const key_frame* arm_frame(const player_weapons& s, const animated_model& arms, int arm, bool& hands_hold) {
    hands_hold = true;
    if (s.phase == arms_phase::drawing) {
        const way_point p = along(arms, draw_way, s.phase_time);
        // The hands close on the guns when the first run ends; on the way back they let go as the
        // last run starts.
        hands_hold = p.run >= 1;
        return p.frame;
    }
    if (s.phase == arms_phase::holstering) {
        const way_point p = along(arms, holster_way, s.phase_time);
        hands_hold = p.run <= 1;
        return p.frame;
    }
    if (s.recoil_time[arm] >= 0.0f && recoil_animation < arms.animations.size()) {
        const model_animation& a = arms.animations[recoil_animation];
        return frame_of(arms, recoil_animation, static_cast<uint32_t>(s.recoil_time[arm] / period_of(a)));
    }
    return frame_of(arms, aim_animation, aimed_frame);
}

void pose(world& w, player_weapons& s, entity& player, float dt) {
    bone_overrides& o = s.arms;
    // Cleared before the checks below, so that an early return leaves no bone posed, no mesh
    // swapped and no flash from the frame before.
    o.posed = 0;
    o.extra_count = 0;
    for (const render_mesh*& m : o.mesh) m = nullptr;
    const animated_model* arms = world_find_model(w, arms_model_id);
    const animated_model* gun = world_find_model(w, info_of(s.current).model);
    const key_frame* body = entity_key_frame(player);
    // Bone 13, the left hand, is the highest index used here, so one bound covers the thighs and
    // both arms.
    if (!arms || !gun || !body || !body->poses || body->bone_count <= static_cast<uint16_t>(hand_bone[1]) ||
        arms->bones.size() <= static_cast<size_t>(hand_bone[1]) || gun->bones.size() <= static_cast<size_t>(hand_bone[1]))
        return;
    bool hands_hold = false;
    const key_frame* frames[2] = {nullptr, nullptr};
    if (s.phase != arms_phase::holstered)
        for (int arm = 0; arm < 2; ++arm) frames[arm] = arm_frame(s, *arms, arm, hands_hold);
    for (int arm = 0; arm < 2; ++arm) {
        // The gun model has a mesh for each of these bones: filled holsters at the thighs, armed
        // hands at the hands. This runs while holstered too, so that the holsters show.
        const int bone = hands_hold ? hand_bone[arm] : thigh_bone[arm];
        o.mesh[bone] = gun->bones[static_cast<size_t>(bone)].named_mesh;
    }
    if (s.phase == arms_phase::holstered) return;
    const vector3 target = s.target >= 0 ? centre_of(*w.level_items[static_cast<size_t>(s.target)].entity) : vector3{};
    for (int arm = 0; arm < 2; ++arm) {
        const key_frame* f = frames[arm];
        if (!f || !f->poses || f->bone_count <= static_cast<uint16_t>(hand_bone[arm])) continue;
        for (int b = upper_arm[arm]; b <= hand_bone[arm]; ++b) {
            o.local[b] = f->poses[b].local;
            // The right arm sets bits 8 to 10 (0x700), the left 11 to 13 (0x3800).
            o.posed |= 1u << b;
        }
        // Aiming changes the upper arm just copied, and the flash is placed through that matrix,
        // so the three steps must keep this order.
        if (s.phase == arms_phase::ready)
            aim_arm(player, *body, *arms, arm, s.target >= 0 ? &target : nullptr, o.local[upper_arm[arm]], s.aim[arm], dt);
        if (s.flash_time[arm] > 0.0f) add_flash(w, *body, *gun, s, arm);
    }
}

}  // namespace

bool weapons_on(const world& w) {
    return weapons_cvar.value() != 0.0f && w.game_version >= 0 && w.game_version <= 2;
}

void weapons_start(world& w) {
    player_weapons& s = weapons_state;
    // Saved before the reset wipes it: a weapon the inventory still holds stays chosen, and
    // otherwise the pistols are. The open clips all start empty.
    const weapon current = s.current;
    s = player_weapons{};
    s.current = carried(current) ? current : weapon::pistols;
    control_state.weapon_press = 0;
    if (w.player) w.player->overrides = nullptr;
}

void weapons_update(world& w, float dt) {
    player_weapons& s = weapons_state;
    entity* player = w.player;
    // Taken and cleared before any return, so a key pressed while weapons are off isn't acted on
    // later.
    const uint8_t pressed = control_state.weapon_press;
    control_state.weapon_press = 0;
    const animated_model* arms = weapons_on(w) ? world_find_model(w, arms_model_id) : nullptr;
    if (!player || !arms) {
        put_away(s);
        if (player) player->overrides = nullptr;
        return;
    }
    player->overrides = &s.arms;
    if (player_is_dead(*player) || player->movetype == movetype_underwater || player->movetype == movetype_on_water) {
        put_away(s);
    } else if (pressed) {
        // The draw key and numbers past the uzis both become none, which press reads as the
        // current weapon; this also keeps the cast within weapon_table.
        press(w, s, *player, pressed == weapon_key_draw || pressed > static_cast<uint8_t>(weapon::uzis)
                              ? weapon::none
                              : static_cast<weapon>(pressed));
    }
    // Runs before the ready test, so a draw that ends in this frame can aim and fire in it.
    follow_way(s, *arms, dt);
    for (int arm = 0; arm < 2; ++arm) {
        // Runs down before any shot of this frame, so a new flash reaches pose whole: at 1/30 s a
        // frame, 0.06 s shows for two frames.
        s.flash_time[arm] = std::max(0.0f, s.flash_time[arm] - dt);
        if (s.recoil_time[arm] < 0.0f) continue;
        s.recoil_time[arm] += dt;
        const model_animation* recoil =
            recoil_animation < arms->animations.size() ? &arms->animations[recoil_animation] : nullptr;
        if (!recoil || s.recoil_time[arm] >= static_cast<float>(recoil->frame_count) * period_of(*recoil))
            s.recoil_time[arm] = -1.0f;
    }
    // Time past zero isn't carried over, so shots fall on whole frames: at 30 frames a second the
    // uzis' 0.12 s becomes four frames, 0.133 s.
    s.fire_wait = std::max(0.0f, s.fire_wait - dt);
    if (s.phase == arms_phase::ready) {
        s.target = find_target(w, *player);
        if (control_state.key_ctrl && s.fire_wait <= 0.0f) shoot(w, s);
    }
    pose(w, s, *player, dt);
}

bool weapons_hold_ctrl() { return weapons_state.phase != arms_phase::holstered; }

const char* weapon_name(weapon w) {
    static const char* const names[] = {"none", "pistols", "shotgun", "magnums", "uzis"};
    const size_t n = static_cast<size_t>(w);
    // The names follow the enum's order, and a value past the end reads as "none".
    return n < std::size(names) ? names[n] : names[0];
}

const char* arms_phase_name(arms_phase p) {
    static const char* const names[] = {"holstered", "drawing", "ready", "holstering"};
    const size_t n = static_cast<size_t>(p);
    return n < std::size(names) ? names[n] : names[0];
}
