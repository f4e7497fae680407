// The demo's dangers (level_writer/demo_dangers.cpp), played by the game
// update with the shipped settings and the real physics: falls into the
// lower hall from a table of heights (what each costs, and death at the
// limit), the killing drop and its floor, the dart pads and their darts,
// the blade that hurts only while it swings, and the long swim's air that
// runs out, drowns and comes back at the surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "console/cvar.h"
#include "game/character.h"
#include "game/control.h"
#include "game/death.h"
#include "game/entity.h"
#include "game/game_update.h"
#include "game/health.h"
#include "game/hud_notice.h"
#include "game/inventory.h"
#include "game/inventory_screen.h"
#include "game/save_items.h"
#include "game/traps.h"
#include "game/triggers.h"
#include "level_writer/demo_level.h"
#include "level_writer/write_level.h"
#include "physics/physics.h"
#include "played_level.h"
#include "world/model.h"
#include "world/world.h"

namespace {

namespace demo = lw::demo;
namespace dangers = lw::demo::dangers;
constexpr float frame = 1.0f / 60.0f;

const char* const shipped_on[] = {"triggers",       "traps",          "player_health", "player_swim",
                                  "char_state_ids", "player_ground",  "char_jump_arcs", "char_anim_commands",
                                  "char_climb",     "char_hang",      "char_slide"};

class dangers_demo_test : public ::testing::Test {
protected:
    void SetUp() override {
        played_level_open();
        played_cvars_set(shipped_on, true);
        ASSERT_EQ(played_demo_load(level_, bytes_), "");
        ASSERT_NE(engine_world.player, nullptr);
    }
    void TearDown() override {
        played_level_close(level_);
        played_cvars_set(shipped_on, false);
        cvar_set_value("fall_gravity", 6.0f);
        cvar_set_value("fall_speed_fast", 128.0f);
        cvar_set_value("fall_gravity_fast", 1.0f);
    }

    static entity& player() { return *engine_world.player; }
    static vector3 at() { return entity_position(player()); }
    static demo::place named(const char* name) {
        for (const auto& [n, p] : dangers::named_places())
            if (std::string(n) == name) return p;
        ADD_FAILURE() << "no place " << name;
        return {};
    }
    static vector3 point(const demo::place& p) {
        return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
    }
    // Fresh and at rest at p (feet) facing heading, as tp leaves it; its
    // fall starts from there.
    static void put(const vector3& p, float heading) {
        entity& e = player();
        character_stand(e);
        vitals_reset(e);
        e.rot = {heading, 0, 0};
        entity_update_transform(e);
        entity_set_position(e, p);
        entity_place_body(engine_world, e);
        physics_body_set_velocity(e.body, {0, 0, 0});
    }
    static void play(float seconds) {
        for (float t = 0; t < seconds; t += frame) game_update(frame);
    }
    static float health() { return player().vitals.health; }

    std::vector<uint8_t> bytes_;
    tr_level level_;
};

// The fall speed the original's gravity gives after a drop from rest: 6 a
// frame to 128, then 1 a frame.
float fall_speed_after_drop(float height) {
    const float to_fast = 128.0f * 128.0f / 12.0f;
    if (height <= to_fast) return std::sqrt(12.0f * height);
    return std::sqrt(128.0f * 128.0f + 2.0f * (height - to_fast));
}

}  // namespace

TEST_F(dangers_demo_test, falls_into_the_lower_hall_cost_by_their_height_and_kill_from_twenty_clicks) {
    const demo::place floor = demo::room_places()[demo::lower_hall];
    struct row {
        int clicks;
        float least, most;  // hit points lost
    } rows[] = {{4, 0, 0},       {8, 0, 0},       {11, 0, 0},     {12, 0, 30},    {14, 40, 160},
                {16, 230, 390},  {18, 530, 730},  {19, 730, 960}, {20, 1000, 1000}, {24, 1000, 1000}};
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.clicks << " clicks");
        const float height = r.clicks * 256.0f;
        put(point(floor) + vector3{0, 0, height}, 90);
        play(3.0f);
        EXPECT_EQ(player().movetype, movetype_floor);
        EXPECT_NEAR(at().z, floor.z, 24.0f) << "on the lower hall's floor";
        EXPECT_NEAR(fall_speed_after_height(height), fall_speed_after_drop(height), 0.01f) << "the original's fall";
        const float lost = player_health_max - health();
        // The height the body fell, to the ground test's slack above the
        // floor and what a fast body sinks in before the floor holds it.
        auto cost = [](float h) { return fall_damage(fall_speed_after_height(h)); };
        EXPECT_GE(lost, cost(height - 16.0f) - 0.5f) << "what its speed costs";
        EXPECT_LE(lost, cost(height + 64.0f) + 0.5f) << "what its speed costs";
        EXPECT_GE(lost, r.least);
        EXPECT_LE(lost, r.most);
        EXPECT_EQ(player_is_dead(player()), r.most >= player_health_max);
    }
}

TEST_F(dangers_demo_test, the_falls_growth_is_its_cvars_which_the_body_falls_by_and_its_landing_costs) {
    const demo::place floor = demo::room_places()[demo::lower_hall];
    struct row {
        float gravity, speed_fast, gravity_fast;
        float least, most;  // hit points a 16-click fall costs
    } rows[] = {{6, 128, 1, 230, 390}, {3, 128, 1, 0, 0}, {6, 200, 1, 1000, 1000}, {6, 128, 3, 1000, 1000}};
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.gravity << " " << r.speed_fast << " " << r.gravity_fast);
        cvar_set_value("fall_gravity", r.gravity);
        cvar_set_value("fall_speed_fast", r.speed_fast);
        cvar_set_value("fall_gravity_fast", r.gravity_fast);
        put(point(floor) + vector3{0, 0, 16 * 256.0f}, 90);
        float top_speed = 0.0f;
        for (float t = 0; t < 3.0f; t += frame) {
            game_update(frame);
            top_speed = std::max(top_speed, player().fall_speed);
        }
        EXPECT_EQ(player().movetype, movetype_floor);
        // The body fell by these numbers: its speed reached the one the
        // height gives them (less the frame that lands it).
        EXPECT_NEAR(top_speed, fall_speed_after_height(16 * 256.0f), 3.0f);
        const float lost = player_health_max - health();
        EXPECT_GE(lost, r.least);
        EXPECT_LE(lost, r.most);
    }
}

TEST_F(dangers_demo_test, the_walkway_goes_round_the_killing_drop_and_running_into_it_kills) {
    const demo::place edge = named("kill_edge");
    put(point(edge), static_cast<float>(edge.heading));
    play(0.5f);
    control_state.key_forward = 1;
    play(0.6f);
    control_state = control_state_t{};
    play(3.0f);
    EXPECT_LT(at().z, demo::ground - dangers::kill_drop + 64.0f) << "down in the kill shaft";
    EXPECT_TRUE(player_is_dead(player()));
    EXPECT_EQ(entity_animation(player())->state_id, death_state);
}

TEST_F(dangers_demo_test, a_killing_floor_kills_who_stands_on_it_and_its_safe_cell_does_not) {
    const demo::place safe = demo::room_places()[demo::kill_shaft];
    put(point(safe), 0);
    play(1.0f);
    EXPECT_EQ(health(), player_health_max) << "the cell without the kill function";
    put(point(safe) + vector3{-1024, -1024, 0}, 0);
    play(0.5f);
    EXPECT_TRUE(player_is_dead(player())) << "standing on the kill function";
    cvar_set_value("traps", 0.0f);
    put(point(safe) + vector3{-1024, -1024, 0}, 0);
    play(0.5f);
    EXPECT_FALSE(player_is_dead(player())) << "with traps 0 a floor kills nobody";
}

TEST_F(dangers_demo_test, a_dart_pad_wakes_its_emitter_whose_darts_hurt_and_stop_after_the_pads_second) {
    const level_item& emitter = engine_world.level_items[dangers::first_emitter_item];
    ASSERT_EQ(emitter.object_id, dangers::emitter_id);
    const demo::place pad = named("dart_pad");
    put(point(pad), static_cast<float>(pad.heading));
    float first_hit = -1.0f;
    for (float t = 0; t < 2.0f && first_hit < 0.0f; t += frame) {
        game_update(frame);
        if (health() < player_health_max) first_hit = t;
    }
    EXPECT_TRUE(emitter.active);
    ASSERT_GE(first_hit, 0.0f) << "a dart hits the player on the pad";
    EXPECT_EQ(health(), player_health_max - 50.0f);
    play(2.0f);
    EXPECT_LT(health(), player_health_max - 50.0f) << "on the pad the emitter goes on firing";
    // Off the pad, the emitter stops a second later and its last dart lands.
    put(point(pad) + vector3{0, 2048, 0}, 0);
    play(3.0f);
    EXPECT_FALSE(emitter.active);
    ASSERT_GE(emitter.darts, 0);
    EXPECT_EQ(darts_in_flight(engine_world, emitter), 0);
    EXPECT_EQ(health(), player_health_max) << "nothing flies at the player off the pad";
}

// Turned to shoot down the corridor from its pads southwards, an emitter
// fires again while its last darts still fly: several are in the air at
// once, and each stops at the first thing it meets.
// The first emitter, turned to shoot south down the corridor from just
// north of its pads, held active; the player out of the way.
level_item& aim_emitter_down_the_corridor(const vector3& pad) {
    level_item& emitter = engine_world.level_items[dangers::first_emitter_item];
    entity& e = *emitter.entity;
    e.rot = {180.0f, 0.0f, 0.0f};
    entity_update_transform(e);
    entity_set_position(e, {pad.x, pad.y + 1280.0f, entity_position(e).z});
    emitter.active = 1;
    emitter.timer = 0.0f;
    return emitter;
}

std::vector<dart_record> flying(const level_item& emitter) {
    std::vector<dart_record> out;
    for (int k = 0; k < darts_per_emitter; ++k) {
        const dart_record& d = engine_world.darts[static_cast<size_t>(emitter.darts + k)];
        if (!d.entity->hidden) out.push_back(d);
    }
    return out;
}

TEST_F(dangers_demo_test, an_emitter_firing_down_a_long_corridor_has_several_darts_in_flight) {
    const vector3 pad = point(named("dart_pad"));
    put(point(demo::room_places()[demo::lower_hall]), 90);
    const level_item& emitter = aim_emitter_down_the_corridor(pad);
    int most = 0;
    float farthest = 0.0f;  // south of the pad
    for (float t = 0; t < 6.0f; t += frame) {
        game_update(frame);
        most = std::max(most, darts_in_flight(engine_world, emitter));
        for (int k = 0; k < darts_per_emitter; ++k) {
            const entity& d = *engine_world.darts[static_cast<size_t>(emitter.darts + k)].entity;
            if (!d.hidden) farthest = std::max(farthest, pad.y - entity_position(d).y);
        }
    }
    EXPECT_GE(most, 2) << "a shot while a dart flies";
    EXPECT_LE(most, darts_per_emitter);
    EXPECT_GT(farthest, 4096.0f) << "it flies on down the corridor";
    EXPECT_EQ(health(), player_health_max);
    // Traps off, every dart is gone.
    cvar_set_value("traps", 0.0f);
    game_update(frame);
    EXPECT_EQ(darts_in_flight(engine_world, emitter), 0);
}

// A save keeps the darts in flight: loaded, the saved ones fly on from
// where they were, and none of those in the air at the load.
TEST_F(dangers_demo_test, the_darts_in_flight_are_saved_and_fly_on_after_a_load) {
    const vector3 pad = point(named("dart_pad"));
    put(point(demo::room_places()[demo::lower_hall]), 90);
    level_item& emitter = aim_emitter_down_the_corridor(pad);
    play(1.5f);
    const std::vector<dart_record> saved = flying(emitter);
    ASSERT_FALSE(saved.empty());
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    write_items_block(file, engine_world);
    std::string text(static_cast<size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    ASSERT_EQ(std::fread(text.data(), 1, text.size(), file), text.size());
    std::fclose(file);
    EXPECT_NE(text.find("\n\tdart \t" + std::to_string(dangers::first_emitter_item) + "\t"), std::string::npos);
    play(0.4f);  // they fly on, and more are shot

    const char* pos = text.c_str() + text.find('{');
    ASSERT_GT(parse_items_block(&pos, engine_world), 0);
    const std::vector<dart_record> loaded = flying(emitter);
    ASSERT_EQ(loaded.size(), saved.size());
    for (size_t k = 0; k < saved.size(); ++k) {
        EXPECT_NEAR(entity_position(*loaded[k].entity).y, entity_position(*saved[k].entity).y, 0.01f);
        EXPECT_NEAR(entity_position(*loaded[k].entity).z, entity_position(*saved[k].entity).z, 0.01f);
        EXPECT_NEAR(loaded[k].entity->rot.x, 180.0f, 0.01f);
        EXPECT_NEAR(loaded[k].flown, saved[k].flown, 0.01f);
    }
    const float y = entity_position(*loaded[0].entity).y;
    game_update(frame);
    EXPECT_LT(entity_position(*loaded[0].entity).y, y) << "on south";

    // A block without darts lands them all.
    const char* empty = "{\n}\n";
    parse_items_block(&empty, engine_world);
    EXPECT_EQ(darts_in_flight(engine_world, emitter), 0);
}

TEST_F(dangers_demo_test, the_blade_hurts_only_while_it_swings_once_a_touch_with_a_stagger) {
    const level_item& blade = engine_world.level_items[dangers::blade_item];
    ASSERT_EQ(blade.object_id, dangers::blade_id);
    const demo::place under = named("under_blade");
    put(point(under), static_cast<float>(under.heading));
    play(1.5f);
    EXPECT_FALSE(blade.active);
    EXPECT_EQ(health(), player_health_max) << "hanging still under it";
    item_set_active(engine_world, dangers::blade_item, true);
    const vector3 before = at();
    float hit_at = -1.0f;
    for (float t = 0; t < 3.0f && hit_at < 0.0f; t += frame) {
        game_update(frame);
        if (health() < player_health_max) hit_at = t;
    }
    ASSERT_GE(hit_at, 0.0f) << "the swinging blade meets the player";
    EXPECT_EQ(health(), player_health_max - 100.0f);
    play(0.3f);
    const vector3 after = at();
    EXPECT_GT(std::hypot(after.x - before.x, after.y - before.y), 100.0f) << "the player staggers away";
    EXPECT_GE(health(), player_health_max - 100.0f) << "one touch, one hurt";
}

TEST_F(dangers_demo_test, the_trigger_before_the_blade_starts_it) {
    const demo::place before = named("before_blade");
    put(point(before), static_cast<float>(before.heading));
    control_state.key_forward = 1;
    for (int i = 0; i < 60 && !engine_world.level_items[dangers::blade_item].active; ++i) game_update(frame);
    control_state = control_state_t{};
    EXPECT_TRUE(engine_world.level_items[dangers::blade_item].active);
}

TEST_F(dangers_demo_test, deep_in_the_flooded_tunnel_the_air_runs_out_and_drowns_and_the_surface_refills_it) {
    // In the tunnel's deep part, under rock: no surface to breathe at.
    put({9 * 1024.0f + 512.0f, -12.5f * 1024.0f + demo::plan_y,
         static_cast<float>(demo::ground + dangers::tunnel_floor + 1024.0)},
        270);
    play(1.0f);
    ASSERT_EQ(player().movetype, movetype_underwater);
    play(58.0f);
    EXPECT_GT(player().vitals.air, 0.0f);
    EXPECT_EQ(health(), player_health_max) << "a minute of air";
    play(3.0f);
    EXPECT_EQ(player().vitals.air, 0.0f);
    EXPECT_LT(health(), player_health_max) << "drowning";
    EXPECT_FALSE(player_is_dead(player()));
    // Up the shaft to the pool room's surface.
    const float drowned = health();
    put({11264.0f, -8.5f * 1024.0f + demo::plan_y, demo::ground - 1500.0f}, 0);
    player().vitals.health = drowned;
    player().vitals.air = 0.0f;
    control_state.key_jump = 1;
    for (int i = 0; i < 300 && player().movetype != movetype_on_water; ++i) game_update(frame);
    control_state = control_state_t{};
    ASSERT_EQ(player().movetype, movetype_on_water) << "at the surface";
    const float surfaced = health();
    EXPECT_LT(surfaced, drowned) << "it drowned on the way up";
    play(1.0f);
    EXPECT_NEAR(player().vitals.air, 10.0f * 30.0f, 10.0f) << "ten a frame at the surface";
    play(5.5f);
    EXPECT_EQ(player().vitals.air, player_air_max);
    EXPECT_EQ(health(), surfaced) << "breathing, it loses no more";
}

// Each key frame of the blade's swing holds its box where its mesh is,
// so the box that hurts is the blade the player sees (to the key frames'
// angle steps of 360/1024 degrees, 11 units at the blade's edge).
TEST_F(dangers_demo_test, the_blades_key_frame_boxes_hold_its_swinging_mesh) {
    const entity* blade = engine_world.level_items[dangers::blade_item].entity;
    ASSERT_NE(blade, nullptr);
    const animated_model& m = *blade->model;
    ASSERT_EQ(m.animation_count, 3);
    const render_mesh& mesh = *m.bones[0].mesh;
    ASSERT_FALSE(mesh.positions.empty());
    for (const model_animation& a : m.animations)
        for (uint32_t k = 0; k < a.frame_count; ++k) {
            const key_frame& f = a.frames[k];
            vector3 lo = {1e9f, 1e9f, 1e9f}, hi = {-1e9f, -1e9f, -1e9f};
            for (size_t i = 0; i + 2 < mesh.positions.size(); i += 3) {
                vector3 p;
                transform_point(p, f.poses[0].full, {mesh.positions[i], mesh.positions[i + 1], mesh.positions[i + 2]});
                lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
                hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
            }
            SCOPED_TRACE(testing::Message() << "animation " << a.index << " frame " << k);
            EXPECT_NEAR(lo.y, f.box_min.y, 16.0f);
            EXPECT_NEAR(hi.y, f.box_max.y, 16.0f);
            EXPECT_NEAR(lo.z, f.box_min.z, 16.0f);
            EXPECT_NEAR(hi.z, f.box_max.z, 16.0f);
        }
}

// The long swim, by the keys a player holds: from the lower hall's pool
// east along the flooded tunnel, down through the low opening at its end,
// up the shaft to the pool room's surface and out; it takes a good part of
// the air, and no health.
TEST_F(dangers_demo_test, the_long_swim_by_keys_reaches_the_pool_room_on_part_of_the_air) {
    const demo::place edge = named("pool_edge");
    put(point(edge), static_cast<float>(edge.heading));
    play(0.5f);
    const float y0 = static_cast<float>(demo::plan_y);
    const float bottom = static_cast<float>(demo::ground + dangers::tunnel_floor);
    struct waypoint {
        float x, y, z;  // z: the depth of the body's centre to keep; 0 none
    } route[] = {{9.5f * 1024, -12.5f * 1024 + y0, bottom + 2600},
                 {11.0f * 1024, -12.5f * 1024 + y0, bottom + 600},
                 {11.0f * 1024, -10.2f * 1024 + y0, bottom + 600},
                 {11.0f * 1024, -8.2f * 1024 + y0, static_cast<float>(demo::ground) - 300},
                 {10.1f * 1024, -8.2f * 1024 + y0, static_cast<float>(demo::ground) - 300}};
    float least_air = player_air_max;
    size_t next = 0;
    for (int i = 0; i < 60 * 60 && next < std::size(route); ++i) {
        const waypoint& w = route[next];
        const vector3 c = physics_body_origin(player().body);
        const float dx = w.x - c.x, dy = w.y - c.y;
        // Heading 0 faces +y, 90 -x.
        const float want = static_cast<float>(std::atan2(-dx, dy) * 180.0 / M_PI);
        float off = std::fmod(want - player().rot.x + 540.0f, 360.0f) - 180.0f;
        control_state = control_state_t{};
        control_state.key_left = off > 4.0f;
        control_state.key_right = off < -4.0f;
        control_state.key_forward = std::fabs(off) < 45.0f && std::hypot(dx, dy) > 200.0f;
        control_state.key_jump = c.z < w.z - 150.0f;
        control_state.key_down = c.z > w.z + 150.0f;
        game_update(frame);
        least_air = std::min(least_air, player().vitals.air);
        if (std::hypot(dx, dy) < 300.0f && std::fabs(c.z - w.z) < 400.0f) ++next;
    }
    control_state = control_state_t{};
    ASSERT_EQ(next, std::size(route)) << "stuck before waypoint " << next << " at " << at().x << " " << at().y
                                      << " " << at().z;
    for (int i = 0; i < 300 && player().movetype != movetype_on_water; ++i) game_update(frame);
    EXPECT_EQ(player().movetype, movetype_on_water) << "at the pool room's surface";
    EXPECT_LT(least_air, player_air_max * 0.85f) << "a good part of the air";
    EXPECT_GT(least_air, 0.0f);
    EXPECT_EQ(health(), player_health_max);
    // Facing the pool's west edge (heading 90), Ctrl climbs out.
    for (int i = 0; i < 300 && std::fabs(std::fmod(player().rot.x - 90.0f + 540.0f, 360.0f) - 180.0f) > 4.0f; ++i) {
        control_state.key_left = 1;
        game_update(frame);
    }
    control_state = control_state_t{};
    control_state.key_ctrl = 1;
    play(0.5f);
    control_state = control_state_t{};
    play(1.5f);
    EXPECT_EQ(player().ref->room->index, static_cast<uint32_t>(demo::pool_room)) << "climbed out";
    EXPECT_EQ(player().movetype, movetype_floor);
}

// Darts meet the level and the player only: a ball floating in their path
// is passed through, and the player beyond it is hit.
TEST_F(dangers_demo_test, a_dart_passes_a_ball_in_its_path_and_hits_the_player_beyond) {
    const demo::place pad = named("dart_pad");
    const vector3 east_cell = point(pad) + vector3{1024, 0, 0};
    const vector3 between = point(pad) + vector3{300, 0, 500};
    physics_body* ball = spawn_ball(between, {0, 0, 1}, engine_world.rooms.data() + demo::trap_hall);
    ASSERT_NE(ball, nullptr);
    physics_body_set_gravity(ball, false);
    put(east_cell, 90);
    float hit_at = -1.0f;
    for (float t = 0; t < 2.0f && hit_at < 0.0f; t += frame) {
        physics_body_set_origin(ball, between);
        physics_body_set_velocity(ball, {0, 0, 0});
        game_update(frame);
        if (health() < player_health_max) hit_at = t;
    }
    EXPECT_GE(hit_at, 0.0f) << "the dart went through the ball";
}

// The lower hall's medipack, after the hurting drop: picked up with Ctrl,
// used from the inventory screen, it heals up to full and is used up; a
// second one at full health is kept.
TEST_F(dangers_demo_test, a_medipack_heals_and_is_used_up) {
    cvar_set_value("items_pickup", 1.0f);
    cvar_set_value("inventory", 1.0f);
    const demo::place floor = demo::room_places()[demo::lower_hall];
    put(point(floor) + vector3{0, 0, 16 * 256.0f}, 90);
    play(3.0f);
    const float hurt = health();
    ASSERT_LT(hurt, player_health_max - 200.0f) << "the drop hurt";
    const level_item& medipack = engine_world.level_items[dangers::medipack_item];
    ASSERT_EQ(medipack.object_id, static_cast<uint32_t>(demo::things::medipack_id));
    const vector3 at_pack = {medipack.position.x + 400, medipack.position.y, point(floor).z};
    put(at_pack, 90);
    player().vitals.health = hurt;
    play(0.5f);
    auto tap = [](uint8_t& key) {
        key = 1;
        play(0.1f);
        key = 0;
        play(0.1f);
    };
    tap(control_state.key_ctrl);
    play(2.0f);
    ASSERT_TRUE(medipack.taken);
    inventory_add(demo::things::medipack_id);  // a second one
    ASSERT_EQ(inventory_count(demo::things::medipack_id), 2);
    tap(control_state.key_inventory);
    ASSERT_TRUE(inventory_screen_open());
    tap(control_state.key_enter);
    EXPECT_FALSE(inventory_screen_open()) << "used, the screen closes";
    EXPECT_EQ(health(), std::min(player_health_max, hurt + 500.0f));
    EXPECT_EQ(inventory_count(demo::things::medipack_id), 1) << "used up";
    player().vitals.health = player_health_max;
    tap(control_state.key_inventory);
    tap(control_state.key_enter);
    EXPECT_STREQ(hud_notice_text(), "Health is full");
    EXPECT_EQ(inventory_count(demo::things::medipack_id), 1) << "kept at full health";
    tap(control_state.key_inventory);
    cvar_set_value("items_pickup", 0.0f);
    cvar_set_value("inventory", 0.0f);
}

// What a fall costs does not depend on the frames: a drop of 4 clicks in
// frames of a quarter second (a busy machine, whose game steps 8/60 s of
// each) costs nothing, one of 16 about what it costs at 60 frames a second.
TEST_F(dangers_demo_test, long_frames_cost_a_fall_what_short_ones_do) {
    const demo::place floor = demo::room_places()[demo::lower_hall];
    for (const auto& [clicks, least, most] : {std::tuple{4, 0.0f, 0.0f}, std::tuple{16, 230.0f, 390.0f}}) {
        SCOPED_TRACE(testing::Message() << clicks << " clicks");
        put(point(floor) + vector3{0, 0, clicks * 256.0f}, 90);
        for (int i = 0; i < 24; ++i) game_update(0.25f);
        EXPECT_NEAR(at().z, floor.z, 24.0f);
        EXPECT_GE(player_health_max - health(), least);
        EXPECT_LE(player_health_max - health(), most);
    }
}
