// Creatures on the written creature level (level_writer/creature_levels.h)
// with the real physics: they wait until their trigger, a woken runner
// (the wolf's states) goes round the wall to the player and bites, a flyer
// (the bat's) flies at the player's chest and bites, a killed one plays its
// death and stays dead; the states the controllers head for on the real
// level's own models, its wolves and bear at work, and its wolves through
// a save.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "console/cvar.h"
#include "game/control.h"
#include "game/creature.h"
#include "game/entity.h"
#include "game/game_update.h"
#include "game/save_state.h"
#include "game/triggers.h"
#include "level_writer/creature_levels.h"
#include "level_writer/write_level.h"
#include "physics/physics.h"
#include "played_level.h"
#include "support/cvar_setting.h"
#include "support/temp_workdir.h"
#include "support/test_levels.h"
#include "world/boxes.h"
#include "world/level_listing.h"
#include "world/model.h"
#include "world/world.h"

namespace {

namespace cs = lw::creature_sample;
constexpr float frame = 1.0f / 60.0f;

void play(float seconds) {
    for (float t = 0; t < seconds; t += frame) game_update(frame);
}

// Plays until the condition holds, at most `seconds`; whether it held.
template <typename Condition>
bool play_until(float seconds, Condition done) {
    for (float t = 0; t < seconds; t += frame) {
        if (done()) return true;
        game_update(frame);
    }
    return done();
}

void place_player(const vector3& at) {
    played_level_place_player(at.x, at.y, at.z, engine_world.player->rot.x);
}

vector3 cell_point(const int (&cell)[2], float z = 0.0f) {
    return {cs::cell_centre(cell[0]), cs::cell_centre(cell[1]), z};
}

float apart(const entity& a, const entity& b) {
    const vector3 d = entity_position(a) - entity_position(b);
    return std::hypot(d.x, d.y);
}

uint32_t state_of(const entity& e) { return e.model->animations[static_cast<size_t>(e.anim)].state_id; }

class creature_test : public ::testing::Test {
protected:
    void SetUp() override {
        played_level_open();
        for (const char* name : {"creatures", "triggers"}) cvar_set_value(name, 1.0f);
        std::vector<uint8_t> bytes = lw::write_level(lw::creature_level(lw::tr1));
        ASSERT_EQ(played_level_load_bytes(level_, bytes, lw::tr1), "");
        ASSERT_NE(engine_world.player, nullptr);
        play(0.5f);
    }
    void TearDown() override {
        played_level_close(level_);
        for (const char* name : {"creatures", "triggers"}) cvar_set_value(name, 0.0f);
    }
    static entity& item(int index) { return *engine_world.level_items[static_cast<size_t>(index)].entity; }
    static creature_record& record(int index) { return *creature_of(engine_world, static_cast<uint32_t>(index)); }
    static void wake() {
        place_player(cell_point(cs::trigger_cell));
        play(0.2f);
    }
    tr_level level_;
};

TEST_F(creature_test, creatures_wait_where_they_stand_until_their_trigger) {
    const vector3 runner_at = entity_position(item(cs::runner_item));
    const int flyer_frame = item(cs::flyer_item).frame;
    play(3.0f);
    EXPECT_EQ(record(cs::runner_item).mode, creature_mode::waits);
    EXPECT_EQ(record(cs::flyer_item).mode, creature_mode::waits);
    EXPECT_EQ(entity_position(item(cs::runner_item)).x, runner_at.x);
    EXPECT_EQ(entity_position(item(cs::runner_item)).y, runner_at.y);
    EXPECT_EQ(item(cs::flyer_item).anim, 0) << "hanging";
    EXPECT_EQ(item(cs::flyer_item).frame, flyer_frame);
    wake();
    EXPECT_EQ(record(cs::runner_item).mode, creature_mode::awake);
    EXPECT_EQ(record(cs::flyer_item).mode, creature_mode::awake);
}

// The wall stands between them: the runner goes round its north end. Each
// bite costs the player wolf_bite hit points.
TEST_F(creature_test, a_woken_runner_goes_round_the_wall_to_the_player_and_bites) {
    cvar_setting health("player_health", "1");
    wake();
    const entity& runner = item(cs::runner_item);
    float northmost = 0.0f;
    const bool reached = play_until(12.0f, [&] {
        northmost = std::max(northmost, entity_position(runner).y);
        return apart(runner, *engine_world.player) < 700.0f;
    });
    EXPECT_TRUE(reached) << "the runner at " << entity_position(runner).x << " " << entity_position(runner).y;
    EXPECT_GT(northmost, cs::cell_centre(cs::wall_last_z) + 512.0f) << "past the wall's end";
    EXPECT_NEAR(entity_position(runner).z, 0.0f, 1.0f) << "on the floor";
    EXPECT_TRUE(play_until(4.0f, [&] { return record(cs::runner_item).bites > 0; })) << "it bites";
    EXPECT_TRUE(state_of(runner) == 12u || state_of(runner) == 6u) << "in its bite or its leap";
    EXPECT_FLOAT_EQ(engine_world.player->vitals.health, 1000.0f - 100.0f * static_cast<float>(record(cs::runner_item).bites));
}

TEST_F(creature_test, a_woken_flyer_flies_at_the_players_chest_and_bites) {
    cvar_setting health("player_health", "1");
    cvar_setting runner_bite("wolf_bite", "0");
    wake();
    const entity& flyer = item(cs::flyer_item);
    EXPECT_TRUE(play_until(12.0f, [&] { return record(cs::flyer_item).bites > 0; }));
    EXPECT_FLOAT_EQ(engine_world.player->vitals.health, 1000.0f - 2.0f * static_cast<float>(record(cs::flyer_item).bites));
    EXPECT_LT(apart(flyer, *engine_world.player), 400.0f);
    EXPECT_NEAR(entity_position(flyer).z, entity_position(*engine_world.player).z + 512.0f, 200.0f);
}

TEST_F(creature_test, a_killed_creature_plays_its_death_and_stays_dead) {
    wake();
    play(1.0f);
    EXPECT_TRUE(creature_hit(engine_world, cs::runner_item, 5.0f));
    EXPECT_EQ(record(cs::runner_item).hit_points, 1);
    play(0.1f);
    EXPECT_EQ(record(cs::runner_item).mode, creature_mode::awake);
    EXPECT_TRUE(creature_hit(engine_world, cs::runner_item, 1.0f));
    EXPECT_TRUE(creature_hit(engine_world, cs::flyer_item, 1.0f));
    play(0.1f);
    const entity& runner = item(cs::runner_item);
    const entity& flyer = item(cs::flyer_item);
    EXPECT_EQ(record(cs::runner_item).mode, creature_mode::dead);
    EXPECT_EQ(state_of(runner), 11u);
    EXPECT_FALSE(creature_hit(engine_world, cs::runner_item, 1.0f)) << "no more hits once dead";
    const vector3 lies = entity_position(runner);
    const uint32_t bites = record(cs::runner_item).bites;
    // The player comes up to it: it bites no more and lies where it died.
    place_player(lies + vector3{0.0f, -600.0f, 100.0f});
    play(4.0f);
    EXPECT_EQ(state_of(runner), 11u);
    EXPECT_EQ(static_cast<uint32_t>(runner.frame) + 1, runner.model->animations[static_cast<size_t>(runner.anim)].frame_count)
        << "holds its death's last key frame";
    EXPECT_EQ(entity_position(runner).x, lies.x);
    EXPECT_EQ(entity_position(runner).y, lies.y);
    EXPECT_EQ(record(cs::runner_item).bites, bites);
    // The flyer fell onto the floor and died there.
    EXPECT_EQ(state_of(flyer), 5u);
    EXPECT_NEAR(entity_position(flyer).z, 0.0f, 1.0f);
}

TEST_F(creature_test, items_shows_each_creatures_mode_and_hit_points) {
    static std::vector<std::string> lines;
    lines.clear();
    auto listing = [] {
        lines.clear();
        list_items(engine_world, nullptr, [](const char* text) { lines.emplace_back(text); });
    };
    listing();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1 + cs::player_item].find("hit points"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1 + cs::runner_item].find(", waits, 6 hit points"), std::string::npos) << lines[2];
    EXPECT_NE(lines[1 + cs::flyer_item].find(", waits, 1 hit points"), std::string::npos) << lines[3];
    wake();
    creature_hit(engine_world, cs::runner_item, 2.0f);
    creature_hit(engine_world, cs::flyer_item, 1.0f);
    play(0.1f);
    listing();
    EXPECT_NE(lines[1 + cs::runner_item].find(", awake, 4 hit points"), std::string::npos) << lines[2];
    EXPECT_NE(lines[1 + cs::flyer_item].find(", dead, 0 hit points"), std::string::npos) << lines[3];
}

// A fixture's level played in a fresh working folder with a save folder,
// saves keeping the level's things; reload() loads the level afresh.
template <typename Played>
class saving : public Played {
protected:
    void SetUp() override {
        std::filesystem::create_directories("save");
        Played::SetUp();
    }
    void reload() {
        Played::TearDown();
        Played::SetUp();
    }
    temp_workdir dir_{"creature_save"};
    cvar_setting save_items_{"save_items", "1"};
};

// A save keeps each creature's mode, place, heading and hit points: a
// killed one loads dead where it died, a hunting one hunting where it was.
class creature_save_test : public saving<creature_test> {
protected:
    cvar_setting level_{"game_level", "CREATURES.PHD"};
};

TEST_F(creature_save_test, a_killed_creature_loads_dead_and_a_hunting_one_hunting) {
    wake();
    play(2.0f);
    creature_hit(engine_world, cs::runner_item, 6.0f);
    play(2.0f);
    ASSERT_EQ(record(cs::runner_item).mode, creature_mode::dead);
    creature_hit(engine_world, cs::flyer_item, 1.0f);
    play(0.5f);
    ASSERT_EQ(record(cs::flyer_item).mode, creature_mode::dead);
    const vector3 lies = entity_position(item(cs::runner_item));
    const float heading = item(cs::runner_item).rot.x;
    ASSERT_EQ(save_state("creatures"), 1);
    EXPECT_NE(read_file("save/creatures").find("creature \t1\t2\t0\t0"), std::string::npos);

    reload();
    ASSERT_EQ(record(cs::runner_item).mode, creature_mode::waits) << "a fresh load";
    load_state("creatures");
    play(1.0f);
    const entity& runner = item(cs::runner_item);
    EXPECT_EQ(record(cs::runner_item).mode, creature_mode::dead);
    EXPECT_EQ(record(cs::runner_item).hit_points, 0);
    EXPECT_EQ(state_of(runner), 11u);
    EXPECT_NEAR(entity_position(runner).x, lies.x, 0.5f);
    EXPECT_NEAR(entity_position(runner).y, lies.y, 0.5f);
    EXPECT_NEAR(runner.rot.x, heading, 0.01f);
    EXPECT_EQ(static_cast<uint32_t>(runner.frame) + 1, runner.model->animations[static_cast<size_t>(runner.anim)].frame_count);
    EXPECT_EQ(record(cs::flyer_item).mode, creature_mode::dead);
    EXPECT_EQ(state_of(item(cs::flyer_item)), 5u);
    EXPECT_FALSE(creature_hit(engine_world, cs::runner_item, 1.0f));
}

TEST_F(creature_save_test, a_hunting_creature_loads_hunting_with_its_hit_points) {
    wake();
    play(1.5f);
    creature_hit(engine_world, cs::runner_item, 2.0f);
    const vector3 at = entity_position(item(cs::runner_item));
    ASSERT_EQ(save_state("hunting"), 1);
    reload();
    load_state("hunting");
    EXPECT_EQ(record(cs::runner_item).mode, creature_mode::awake);
    EXPECT_EQ(record(cs::runner_item).hunting, 1);
    EXPECT_EQ(record(cs::runner_item).hit_points, 4);
    EXPECT_NEAR(entity_position(item(cs::runner_item)).x, at.x, 0.5f);
    EXPECT_NEAR(entity_position(item(cs::runner_item)).y, at.y, 0.5f);
    EXPECT_EQ(item(cs::runner_item).ref->room, &engine_world.rooms[0]);
    EXPECT_TRUE(play_until(12.0f, [&] { return record(cs::runner_item).bites > 0; })) << "on after the player";
}

}  // namespace

// With creatures 0 (the code's default) they play their first animation
// where they stand, as every item without a kind, whatever the trigger.
TEST(creatures_off, creatures_stand_playing_their_first_animation) {
    played_level_open();
    cvar_set_value("triggers", 1.0f);
    tr_level level;
    std::vector<uint8_t> bytes = lw::write_level(lw::creature_level(lw::tr1));
    ASSERT_EQ(played_level_load_bytes(level, bytes, lw::tr1), "");
    entity& runner = *engine_world.level_items[cs::runner_item].entity;
    const vector3 at = entity_position(runner);
    EXPECT_TRUE(engine_world.creatures.empty());
    place_player(cell_point(cs::trigger_cell));
    play(3.0f);
    EXPECT_EQ(runner.anim, 0);
    EXPECT_EQ(entity_position(runner).x, at.x);
    EXPECT_EQ(entity_position(runner).y, at.y);
    EXPECT_FALSE(creature_hit(engine_world, cs::runner_item, 1.0f));
    played_level_close(level);
    cvar_set_value("triggers", 0.0f);
}

namespace {

// The real first level's own creatures with their own models.
class creatures_real_test : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_TEST_LEVEL(path, "LEVEL1.PHD");
        played_level_open();
        for (const char* name : {"creatures", "triggers"}) cvar_set_value(name, 1.0f);
        ASSERT_EQ(played_level_load_file(level_, path), "");
        loaded_ = true;
    }
    void TearDown() override {
        if (loaded_) played_level_close(level_);
        for (const char* name : {"creatures", "triggers"}) cvar_set_value(name, 0.0f);
    }
    static const animated_model& model(uint32_t id) { return *world_find_model(engine_world, id); }
    tr_level level_;
    bool loaded_ = false;
};

struct route_case {
    uint32_t model, from, to;
    int next;
};

// The states each kind heads for through: the wolf stands up from its
// sleep (8) and crouches (9) before it bites (12); the bear rears (4)
// before it swipes (7); a bat falls (4) before it dies (5).
const route_case routes[] = {
    {7, 8, 1, 1}, {7, 1, 12, 9}, {7, 3, 12, 9}, {7, 9, 12, 12}, {7, 3, 6, 6}, {7, 12, 3, -1},
    {8, 1, 7, 4}, {8, 0, 7, 1},  {8, 3, 6, 6},  {8, 1, 3, 3},   {8, 9, 1, -1},
    {9, 1, 2, 2}, {9, 2, 3, 3},  {9, 2, 5, 4},  {9, 4, 5, 5},   {9, 1, 64, -1},
};

TEST_F(creatures_real_test, each_kind_heads_for_its_states_through_its_own_models_changes) {
    for (const route_case& r : routes)
        EXPECT_EQ(creature_state_toward(model(r.model), r.from, r.to), r.next)
            << "model " << r.model << ": " << r.from << " to " << r.to;
}

// The two wolves asleep in room 14 wake when the player steps on their
// trigger on the ledge of room 13 above them; no ground creature climbs
// the ledge, so they reach the player once it has come down beside it.
TEST_F(creatures_real_test, the_wolves_of_room_14_wake_from_their_trigger_in_room_13_and_reach_the_players_box) {
    const uint32_t wolves[] = {26, 27};
    for (uint32_t i : wolves) {
        ASSERT_EQ(engine_world.level_items[i].object_id, 7u);
        ASSERT_EQ(engine_world.level_items[i].room->index, 14u);
    }
    play(1.0f);
    for (uint32_t i : wolves) EXPECT_EQ(creature_of(engine_world, i)->mode, creature_mode::waits);
    place_player({31232, 47616, -4352});  // room 13 cell (18, 1)
    ASSERT_TRUE(play_until(2.0f, [&] { return creature_of(engine_world, wolves[0])->mode == creature_mode::awake; }));
    EXPECT_EQ(creature_of(engine_world, wolves[1])->mode, creature_mode::awake);
    place_player({30208, 52224, -6400});  // below the ledge
    play(0.5f);
    const int32_t player_box = creature_of(engine_world, wolves[0])->goal_box;
    ASSERT_NE(player_box, box_none);
    // The trigger's box 345 joins box 346 over the openings beside it, but
    // 2304 up it shares no ground zone with the wolves' box 320; the
    // player's box below is in theirs.
    const uint16_t zone = world_box_zone(engine_world, 320, zone_ground1);
    EXPECT_NE(world_box_zone(engine_world, 345, zone_ground1), zone);
    EXPECT_EQ(world_box_zone(engine_world, 346, zone_ground1), zone);
    EXPECT_EQ(world_box_zone(engine_world, static_cast<uint32_t>(player_box), zone_ground1), zone);
    // Wolf 26 lies in box 320 but over the rectangle of box 335 as well,
    // its path's next (the level's boxes overlap), so it makes on for the
    // player's box beyond, not for the point where it lies.
    const creature_record& first = *creature_of(engine_world, wolves[0]);
    ASSERT_EQ(first.box, 320);
    ASSERT_EQ(first.next_box, 335);
    EXPECT_TRUE(box_holds(engine_world.boxes[335], entity_position(*engine_world.level_items[wolves[0]].entity)));
    EXPECT_TRUE(box_holds(engine_world.boxes[static_cast<size_t>(player_box)], first.target))
        << first.target.x << " " << first.target.y;
    for (uint32_t i : wolves)
        EXPECT_TRUE(play_until(20.0f, [&] { return creature_of(engine_world, i)->box == player_box; }))
            << "wolf " << i << " at " << entity_position(*engine_world.level_items[i].entity).x << " "
            << entity_position(*engine_world.level_items[i].entity).y;
}

}  // namespace

namespace {

// A dead player is no prey: the runner stops biting and rests.
TEST_F(creature_test, creatures_leave_a_dead_player_alone) {
    cvar_setting health("player_health", "1");
    cvar_setting bite("wolf_bite", "1000");
    wake();
    ASSERT_TRUE(play_until(12.0f, [&] { return record(cs::runner_item).bites > 0; }));
    EXPECT_EQ(engine_world.player->vitals.health, 0.0f);
    play(2.0f);
    EXPECT_EQ(record(cs::runner_item).bites, 1u);
    EXPECT_EQ(state_of(item(cs::runner_item)), 9u) << "crouching";
}

}  // namespace

namespace {

// The wolves of room 14, woken, run at a player on their floor, leap at it
// on the run or bite it close by: 100 hit points a bite.
TEST_F(creatures_real_test, the_wolves_run_and_leap_or_bite) {
    cvar_setting health("player_health", "1");
    const uint32_t wolves[] = {26, 27};
    played_level_place_player(26112, 50688, -6656, 270);  // room 14, east of them
    play(0.5f);
    for (uint32_t i : wolves) item_set_active(engine_world, i, true);
    bool ran = false, struck = false;
    auto bites = [&] { return creature_of(engine_world, wolves[0])->bites + creature_of(engine_world, wolves[1])->bites; };
    EXPECT_TRUE(play_until(20.0f, [&] {
        for (uint32_t i : wolves) {
            const entity& e = *engine_world.level_items[i].entity;
            const uint32_t state = e.model->animations[static_cast<size_t>(e.anim)].state_id;
            ran = ran || state == 3;
            struck = struck || state == 6 || state == 12;
        }
        return bites() > 0;
    }));
    EXPECT_TRUE(ran) << "running at the player";
    EXPECT_TRUE(struck) << "a leap or a bite";
    EXPECT_FLOAT_EQ(engine_world.player->vitals.health, 1000.0f - 100.0f * bites());
}

// The bear of room 17, woken (as its trigger in room 21 would), comes for
// a player in its zone, rears up and swipes: 200 hit points a blow.
TEST_F(creatures_real_test, the_bear_rears_up_and_swipes) {
    cvar_setting health("player_health", "1");
    const uint32_t bear = 30;
    ASSERT_EQ(engine_world.level_items[bear].object_id, 8u);
    place_player({11264, 59392, -6656});
    play(0.5f);
    item_set_active(engine_world, bear, true);
    const entity& e = *engine_world.level_items[bear].entity;
    bool reared = false;
    EXPECT_TRUE(play_until(20.0f, [&] {
        reared = reared || e.model->animations[static_cast<size_t>(e.anim)].state_id == 4;
        return creature_of(engine_world, bear)->bites > 0;
    })) << "the bear at " << entity_position(e).x << " " << entity_position(e).y;
    EXPECT_TRUE(reared) << "up on its hind legs before the swipe";
    EXPECT_FLOAT_EQ(engine_world.player->vitals.health, 1000.0f - 200.0f * creature_of(engine_world, bear)->bites);
}

}  // namespace

namespace {

// The real level's wolves of room 14 through a save: the one killed loads
// dead where it fell, the one hunting loads hunting where it ran, with the
// hit points it had left.
class creatures_real_save_test : public saving<creatures_real_test> {
protected:
    cvar_setting level_name_{"game_level", "LEVEL1.PHD"};
};

TEST_F(creatures_real_save_test, a_killed_wolf_stays_dead_and_a_live_one_keeps_its_place_and_hit_points) {
    constexpr uint32_t killed = 26, hunting = 27;
    place_player({31232, 47616, -4352});  // their trigger on room 13's ledge
    play(0.3f);
    place_player({30208, 52224, -6400});  // below the ledge, in their zone
    creature_hit(engine_world, killed, 6.0f);
    creature_hit(engine_world, hunting, 2.0f);
    ASSERT_TRUE(play_until(5.0f, [&] { return creature_of(engine_world, killed)->mode == creature_mode::dead; }));
    play(2.0f);  // to the death's last frame
    const entity& body = *engine_world.level_items[killed].entity;
    const vector3 lies = entity_position(body);
    const entity& runner = *engine_world.level_items[hunting].entity;
    const vector3 runs = entity_position(runner);
    const float heading = runner.rot.x;
    ASSERT_EQ(creature_of(engine_world, hunting)->mode, creature_mode::awake);
    ASSERT_EQ(save_state("wolves"), 1);

    reload();
    ASSERT_EQ(creature_of(engine_world, killed)->mode, creature_mode::waits) << "a fresh load";
    load_state("wolves");
    const creature_record& dead = *creature_of(engine_world, killed);
    const creature_record& live = *creature_of(engine_world, hunting);
    const entity& body_again = *engine_world.level_items[killed].entity;
    const entity& runner_again = *engine_world.level_items[hunting].entity;
    EXPECT_EQ(dead.mode, creature_mode::dead);
    EXPECT_EQ(dead.hit_points, 0);
    EXPECT_EQ(live.mode, creature_mode::awake);
    EXPECT_EQ(live.hunting, 1);
    EXPECT_EQ(live.hit_points, 4);
    EXPECT_NEAR(entity_position(runner_again).x, runs.x, 0.5f);
    EXPECT_NEAR(entity_position(runner_again).y, runs.y, 0.5f);
    EXPECT_NEAR(runner_again.rot.x, heading, 0.01f);
    play(1.0f);
    EXPECT_EQ(state_of(body_again), 11u) << "the wolf's death";
    EXPECT_NEAR(entity_position(body_again).x, lies.x, 0.5f);
    EXPECT_NEAR(entity_position(body_again).y, lies.y, 0.5f);
    EXPECT_FALSE(creature_hit(engine_world, killed, 1.0f));
}

}  // namespace
