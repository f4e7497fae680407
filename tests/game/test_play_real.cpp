// The game on the real first-generation level (ENGINE_TEST_LEVELS), without
// a window: the world, its physics bodies and its entities as the engine
// loads them, then frames of the game update. The player comes to rest on
// the floor under it, a one-second frame does not drop it through, W runs
// it and it stays on floors, and a thrown ball ends at rest on a floor in a
// room, the state machine's rules fit the player's state-change lists, and
// with the ground test and step_height 256 it runs up the level's own
// one-click steps and runs from the start in every direction stay in the
// level.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "console/cvar.h"
#include "game/camera.h"
#include "game/character.h"
#include "game/control.h"
#include "game/death.h"
#include "game/entities_build.h"
#include "game/entity.h"
#include "game/game_update.h"
#include "game/health.h"
#include "played_level.h"
#include "level/level_file.h"
#include "level/textiles.h"
#include "physics/physics.h"
#include "support/fatal_catcher.h"
#include "state_rules_check.h"
#include "support/test_levels.h"
#include "world/world.h"
#include "world/world_build.h"

namespace {

constexpr float frame = 1.0f / 60.0f;

class play_real_test : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_TEST_LEVELS(files);
        for (const std::string& f : files)
            if (f.size() >= 10 && f.compare(f.size() - 10, 10, "LEVEL1.PHD") == 0) path_ = f;
        if (path_.empty()) GTEST_SKIP() << "LEVEL1.PHD is not among the test levels";
        played_level_open();
        ASSERT_EQ(played_level_load_file(level_, path_), "");
        ASSERT_NE(engine_world.player, nullptr);
        ASSERT_NE(engine_world.player->body, nullptr);
    }
    void TearDown() override { played_level_close(level_); }

    static void play(float seconds, float dt = frame) {
        for (float t = 0; t < seconds; t += dt) game_update(dt);
    }
    static const entity& player() { return *engine_world.player; }

    std::string path_;
    tr_level level_;
};

}  // namespace

TEST_F(play_real_test, the_player_comes_to_rest_on_the_floor_under_it) {
    play(3.0f);
    const vector3 p = entity_position(player());
    EXPECT_NEAR(p.z, floor_under(p), 8.0f);
    EXPECT_NE(player().ref->room, nullptr);
    EXPECT_EQ(player().movetype, 1);
    EXPECT_EQ(player().anim, 103);
}

// So the state machine makes the same choices whether it finds a change by
// its position or by its state.
TEST_F(play_real_test, the_state_machines_rules_name_the_states_the_players_lists_keep_at_their_positions) {
    expect_rules_fit_the_model(*player().model);
}

TEST_F(play_real_test, a_one_second_frame_does_not_drop_the_player_through_the_floor) {
    play(1.0f);
    const vector3 before = entity_position(player());
    const float floor = floor_under(before);
    game_update(1.0f);
    game_update(1.0f);
    play(0.5f);
    const vector3 after = entity_position(player());
    EXPECT_NEAR(after.z, floor, 8.0f);
    EXPECT_NEAR(after.x, before.x, 8.0f);
    EXPECT_NEAR(after.y, before.y, 8.0f);
}

TEST_F(play_real_test, running_forward_moves_the_player_and_keeps_it_on_floors) {
    play(0.5f);
    const vector3 start = entity_position(player());
    control_state.key_forward = 1;
    for (int step = 0; step < 4; ++step) {
        play(0.5f);
        const vector3 p = entity_position(player());
        EXPECT_NEAR(p.z, floor_under(p), 32.0f) << "step " << step;
        EXPECT_NE(player().ref->room, nullptr) << "step " << step;
    }
    control_state.key_forward = 0;
    const vector3 end = entity_position(player());
    EXPECT_GT(vector_length(vector3{end.x - start.x, end.y - start.y, 0}), 1000.0f);
    EXPECT_EQ(player().anim, 0) << "the run";
}

TEST_F(play_real_test, a_thrown_ball_comes_to_rest_on_a_floor_in_a_room) {
    play(0.5f);
    const vector3 eye = entity_position(player()) + vector3{0, 0, 700};
    const vector3 dir = vector_normalize(vector3{0.0f, 0.6f, -0.8f});
    physics_body* ball = spawn_ball(eye, dir, player().ref->room);
    ASSERT_NE(ball, nullptr);
    play(12.0f);
    const vector3 at = physics_body_origin(ball);
    const vector3 v = physics_body_velocity(ball);
    EXPECT_LT(vector_length(v), 20.0f) << "at rest";
    const object_ref* ref = physics_body_ref(ball);
    ASSERT_NE(ref, nullptr);
    EXPECT_NE(ref->room, nullptr) << "in a room";
    EXPECT_NEAR(at.z - 128.0f, floor_under(at - vector3{0, 0, 128}), 8.0f) << "on the floor";
}

namespace {

// A flat cell of a room, not solid, with room to stand.
bool flat_open_cell(const sector* s) {
    if (!s || sector_is_solid(*s) || s->floor_polygon_count == 0 || s->portal_room >= 0) return false;
    if (s->below || s->ceiling - s->floor < 1024) return false;
    for (const polygon* p : s->floor_polygons)
        if (p->plane.normal.z < 0.999f) return false;
    return true;
}

sector* cell_at(room& r, int ix, int iy) {
    if (ix < 0 || iy < 0 || ix >= r.sectors_x || iy >= r.sectors_y) return nullptr;
    return &r.sectors[static_cast<size_t>(iy) + static_cast<size_t>(ix) * r.sectors_y];
}

struct step_site {
    vector3 start;   // the foot of the step, a cell before it
    float heading;   // towards the step
    float top;       // the floor beyond
};

// One-click steps up from the level's own cells: two flat cells at one
// height, then two a click higher, in a row of one room.
std::vector<step_site> one_click_steps(world& w, size_t most) {
    const struct {
        int dx, dy;
        float heading;
    } dirs[] = {{0, 1, 0.0f}, {-1, 0, 90.0f}, {0, -1, 180.0f}, {1, 0, 270.0f}};
    std::vector<step_site> sites;
    for (room& r : w.rooms)
        for (int ix = 0; ix < r.sectors_x; ++ix)
            for (int iy = 0; iy < r.sectors_y; ++iy)
                for (const auto& d : dirs) {
                    sector* c[4];
                    for (int k = 0; k < 4; ++k) c[k] = cell_at(r, ix + k * d.dx, iy + k * d.dy);
                    bool ok = true;
                    for (sector* s : c) ok = ok && flat_open_cell(s);
                    if (!ok || c[0]->floor != c[1]->floor || c[2]->floor != c[3]->floor) continue;
                    if (c[2]->floor - c[1]->floor != 256) continue;
                    sites.push_back({{c[0]->center_x, c[0]->center_y, static_cast<float>(c[0]->floor)}, d.heading,
                                     static_cast<float>(c[2]->floor)});
                    if (sites.size() == most) return sites;
                }
    return sites;
}

}  // namespace

TEST_F(play_real_test, the_player_runs_up_the_levels_own_one_click_steps) {
    cvar_set_value("player_ground", 1.0f);
    cvar_set_value("step_height", 256.0f);
    const std::vector<step_site> sites = one_click_steps(engine_world, 6);
    ASSERT_GE(sites.size(), 3u) << "the level has one-click steps";
    for (const step_site& s : sites) {
        SCOPED_TRACE(testing::Message() << s.start.x << " " << s.start.y << " " << s.start.z << " heading "
                                        << s.heading);
        entity& p = *engine_world.player;
        control_state = control_state_t{};
        entity_set_animation(p, 103, 0);
        p.rot = {s.heading, 0, 0};
        entity_update_transform(p);
        entity_set_position(p, s.start);
        entity_place_body(engine_world, p);
        physics_body_set_velocity(p.body, {0, 0, 0});
        play(0.3f);
        control_state.key_forward = 1;
        play(2.0f);
        EXPECT_NEAR(entity_position(p).z, s.top, 32.0f);
    }
    control_state = control_state_t{};
    cvar_set_value("player_ground", 0.0f);
    cvar_set_value("step_height", 0.0f);
}

// Running from the start in every direction, along walls and into openings
// with no room behind them, never leaves the level.
TEST_F(play_real_test, runs_from_the_start_in_every_direction_stay_in_the_level) {
    cvar_set_value("player_ground", 1.0f);
    cvar_set_value("step_height", 256.0f);
    play(0.5f);
    entity& p = *engine_world.player;
    const vector3 start = entity_position(p);
    const float start_heading = p.rot.x;
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(testing::Message() << "heading " << start_heading + 45.0f * k);
        control_state = control_state_t{};
        entity_set_animation(p, 103, 0);
        p.rot = {start_heading + 45.0f * k, 0, 0};
        entity_update_transform(p);
        entity_set_position(p, start);
        entity_place_body(engine_world, p);
        physics_body_set_velocity(p.body, {0, 0, 0});
        play(0.3f);
        control_state.key_forward = 1;
        for (int second = 0; second < 4; ++second) {
            play(1.0f);
            ASSERT_NE(p.ref->room, nullptr) << "second " << second;
            EXPECT_GT(entity_position(p).z, start.z - 4096.0f) << "second " << second;
        }
    }
    control_state = control_state_t{};
    cvar_set_value("player_ground", 0.0f);
    cvar_set_value("step_height", 0.0f);
}

// The moves at the places the real level is built for them, with the
// shipped settings.
class play_real_moves_test : public play_real_test {
protected:
    void SetUp() override {
        play_real_test::SetUp();
        if (IsSkipped()) return;
        set_moves(1.0f);
    }
    void TearDown() override {
        set_moves(0.0f);
        control_state = control_state_t{};
        play_real_test::TearDown();
    }
    static void set_moves(float on) {
        for (const char* name : {"char_state_ids", "player_ground", "char_anim_commands", "char_jump_arcs",
                                 "char_climb", "char_hang", "char_slide"})
            cvar_set_value(name, on);
        cvar_set_value("step_height", 256.0f * on);
    }
    static void place(float x, float y, float z, float heading) {
        control_state = control_state_t{};
        played_level_place_player(x, y, z, heading);
        play(0.5f);
    }
    static vector3 at() { return entity_position(*engine_world.player); }
    static uint32_t state() {
        const entity& p = *engine_world.player;
        return p.model->animations[p.anim].state_id;
    }
};

TEST_F(play_real_moves_test, ctrl_and_forward_climb_room_4s_three_click_block) {
    place(79360, 34304, -2560, 0);  // facing +y, the block's wall half a cell ahead
    EXPECT_NEAR(at().z, -2560.0f, 24.0f) << "on the slanted cell's centre";
    control_state.key_forward = 1;
    control_state.key_ctrl = 1;
    play(1.0f);
    control_state = control_state_t{};
    play(3.0f);
    EXPECT_NEAR(at().z, -1536.0f, 48.0f) << "on top";
    EXPECT_GT(at().y, 34816.0f) << "beyond the wall";
    EXPECT_EQ(engine_world.player->ref->room->index, 4u);
}

TEST_F(play_real_moves_test, room_8s_slope_slides_the_player_down_towards_minus_y) {
    place(60928, 64000, -3200, 180);
    EXPECT_EQ(state(), 24u) << "sliding";
    play(2.0f);
    EXPECT_LT(at().y, 63488.0f) << "off the steep cell";
    EXPECT_EQ(state(), 2u) << "standing on the flatter floor";
}

// Facing up the slope it slides backwards on the model's own animations,
// and Space jumps off either slide the way it faces or backs.
TEST_F(play_real_moves_test, room_8s_slope_slides_backwards_facing_up_it_and_space_jumps_off_either_slide) {
    const struct {
        const char* name;
        float heading;
        uint32_t slide_state;
        bool jump;
        uint32_t jump_state;
        int takeoff;
    } cases[] = {
        {"backward slide", 0, 32, false, 0, -1},
        {"jump off forwards", 180, 24, true, 3, 76},
        {"jump off backwards", 0, 32, true, 25, 74},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        control_state = control_state_t{};
        played_level_place_player(60928, 64000, -3200, c.heading);
        bool slid = false;
        for (float t = 0; t < 0.5f && !slid; t += 1.0f / 60) {
            game_update(1.0f / 60);
            slid = state() == c.slide_state;
        }
        ASSERT_TRUE(slid) << "sliding in state " << c.slide_state;
        control_state.key_jump = c.jump;
        bool took_off = false, flew = false;
        for (float t = 0; t < 0.6f; t += 1.0f / 60) {
            game_update(1.0f / 60);
            took_off |= static_cast<int>(engine_world.player->anim) == c.takeoff;
            flew |= state() == c.jump_state && engine_world.player->in_arc;
        }
        control_state = control_state_t{};
        if (c.jump) {
            EXPECT_TRUE(took_off) << "took off in animation " << c.takeoff;
            EXPECT_TRUE(flew) << "in the air in state " << c.jump_state;
        }
        play(2.5f);
        EXPECT_LT(at().y, 63488.0f) << "off the steep cell";
        EXPECT_NEAR(std::remainder(engine_world.player->rot.x - c.heading, 360.0f), 0.0f, 1.0f)
            << "facing as it slid";
        EXPECT_EQ(state(), 2u) << "standing on the flatter floor";
    }
}

TEST_F(play_real_moves_test, a_running_jump_in_room_30_crosses_the_two_cell_gap) {
    // Two cells of run-up: from (3, 1), the cell the place names, the run
    // would reach the edge before it could jump.
    place(39936, 62976, -4352, 270);
    control_state.key_forward = 1;
    play(0.9f);
    control_state.key_jump = 1;
    play(0.3f);
    control_state = control_state_t{};
    play(2.0f);
    EXPECT_GE(at().x, 44032.0f) << "in cell (6, 1)";
    EXPECT_LT(at().x, 45056.0f);
    EXPECT_NEAR(at().z, -4352.0f, 16.0f) << "on the far floor";
    EXPECT_EQ(engine_world.player->ref->room->index, 30u);
}

// The death animations are the level's own: the state changes to death of
// the player's model, as its animations hold them; its jumps in the air
// have none. Dead, the keys no longer move it.
TEST_F(play_real_test, the_player_dies_in_the_animation_its_models_change_to_death_leads_to) {
    cvar_set_value("player_health", 1.0f);
    play(2.0f);
    entity& p = *engine_world.player;
    struct row {
        int anim, frame, death;
    } rows[] = {{11, 0, 138}, {103, 0, 138}, {0, 0, 133},  {8, 0, 133},  {10, 0, 133}, {14, 0, 133},
                {16, 0, 133}, {18, 0, 133},  {23, 0, 25},  {31, 1, 145}, {82, 1, 145}, {17, 0, -1},
                {19, 0, -1},  {77, 0, -1},   {94, 0, -1}};
    for (const row& r : rows) {
        character_stand(p);
        vitals_reset(p);
        entity_set_animation(p, r.anim, r.frame);
        player_die(p);
        character_control(p, frame);
        if (r.death >= 0)
            EXPECT_EQ(p.anim, r.death) << "dying in " << r.anim;
        else
            EXPECT_NE(entity_animation(p)->state_id, death_state) << "no death in the air in " << r.anim;
    }
    character_stand(p);
    vitals_reset(p);
    play(0.5f);
    player_die(p);
    play(0.5f);
    ASSERT_EQ(p.anim, 138);
    const vector3 at = entity_position(p);
    control_state.key_forward = 1;
    control_state.key_ctrl = 1;
    play(2.0f);
    control_state = control_state_t{};
    EXPECT_NEAR(entity_position(p).x, at.x, 1.0f) << "W does nothing";
    EXPECT_NEAR(entity_position(p).y, at.y, 1.0f);
    EXPECT_EQ(p.anim, 138);
    EXPECT_EQ(p.frame, static_cast<int>(entity_animation(p)->frame_count) - 1) << "it lies still";
    cvar_set_value("player_health", 0.0f);
}

// The level's drops are survived: a fall of 8 clicks onto a floor costs
// nothing, under the physics world's gravity and the original's fall alike.
TEST_F(play_real_test, a_fall_of_eight_clicks_onto_the_levels_floor_is_survived_unhurt) {
    cvar_set_value("player_health", 1.0f);
    cvar_set_value("player_ground", 1.0f);
    cvar_set_value("step_height", 256.0f);
    constexpr float drop = 8 * 256.0f;
    const sector* tall = nullptr;
    for (room& r : engine_world.rooms)
        for (const sector& s : r.sectors)
            if (!tall && !sector_is_solid(s) && !s.below && s.floor_tilt_x == 0 && s.floor_tilt_y == 0 &&
                s.ceiling - s.floor >= drop + 2 * player_capsule_half_height + 64 && s.portal_room < 0)
                tall = &s;
    ASSERT_NE(tall, nullptr) << "a cell tall enough";
    for (float arcs : {0.0f, 1.0f}) {
        SCOPED_TRACE(arcs ? "the original's fall" : "the physics world's gravity");
        cvar_set_value("char_jump_arcs", arcs);
        entity& p = *engine_world.player;
        character_stand(p);
        entity_set_position(p, {tall->center_x, tall->center_y, tall->floor + drop});
        entity_place_body(engine_world, p);
        bool fell = false;
        for (int i = 0; i < 180; ++i) {
            game_update(frame);
            fell = fell || p.movetype == movetype_freefall;
        }
        EXPECT_TRUE(fell);
        EXPECT_EQ(p.movetype, movetype_floor);
        EXPECT_NEAR(entity_position(p).z, tall->floor, 24.0f) << "it fell the whole way";
        EXPECT_GT(fall_speed_after_height(drop), 130.0f);
        EXPECT_LE(fall_speed_after_height(drop), 140.0f);
        EXPECT_EQ(p.vitals.health, player_health_max);
    }
    cvar_set_value("char_jump_arcs", 0.0f);
    cvar_set_value("player_health", 0.0f);
    cvar_set_value("player_ground", 0.0f);
    cvar_set_value("step_height", 0.0f);
}
