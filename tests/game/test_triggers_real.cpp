// The level's own triggers on the real first-generation levels
// (ENGINE_TEST_LEVELS): a door that a trigger or pad names stops the player
// while it is shut, opens when the player stands on that trigger, and then
// lets the player through.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "console/cvar.h"
#include "game/camera.h"
#include "game/camera_cut.h"
#include "game/control.h"
#include "game/entity.h"
#include "game/game_update.h"
#include "game/triggers.h"
#include "level/level_file.h"
#include "level/textiles.h"
#include "physics/physics.h"
#include "played_level.h"
#include "support/fatal_catcher.h"
#include "support/test_levels.h"
#include "world/floor_data.h"
#include "world/world.h"
#include "world/world_build.h"

namespace {

// Drives one loaded level through the global engine_world, which the helpers below share, so they
// work only after the fixture has loaded a level. find_door searches the loaded triggers for a
// door and the cell that opens it, and derives from the leaf's box which way is across it. The
// test then alternates place, which puts the player somewhere at rest, with play, which runs game
// and physics steps. past_leaf turns the resulting position into one signed distance to compare.
constexpr float frame = 1.0f / 60.0f;
constexpr uint32_t first_door = 57, last_door = 64;

// A door, the trigger cell that opens it, and the leaf's plane.
struct door_case {
    uint32_t item = 0;
    const sector* trigger_cell = nullptr;
    vector3 leaf = {0, 0, 0};    // centre of the leaf's box
    vector3 normal = {0, 0, 0};  // across the leaf, toward the trigger's side
};

// The leaf's box in world axes: the key frame's box corners placed.
void leaf_box(const entity& e, vector3& lo, vector3& hi) {
    const key_frame& f = *entity_key_frame(e);
    // Inverted bounds, so the first corner placed replaces both.
    lo = {1e30f, 1e30f, 1e30f};
    hi = {-1e30f, -1e30f, -1e30f};
    // The bits of k pick max or min per axis: k = 5 gives max x, min y, max z. All eight corners
    // are needed because a turned entity can swap which one is lowest.
    for (int k = 0; k < 8; ++k) {
        const vector3 c = {(k & 1) ? f.box_max.x : f.box_min.x, (k & 2) ? f.box_max.y : f.box_min.y,
                           (k & 4) ? f.box_max.z : f.box_min.z};
        vector3 p;
        transform_point(p, e.transform, c);
        lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
        hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
    }
}

// Takes the first match in room order and leaves out untouched when it returns false. trigger_cell
// points into the world's own sectors, so it must not outlive the loaded level.
bool find_door(const world& w, door_case& out) {
    for (const room& r : w.rooms)
        for (const sector& s : r.sectors)
            for (uint32_t i = 0; i < s.trigger_count; ++i) {
                const world_trigger& t = w.triggers[s.first_trigger + i];
                if (t.type != trigger_plain && t.type != trigger_pad) continue;
                for (uint32_t k = 0; k < t.action_count; ++k) {
                    const floor_action& a = w.trigger_actions[t.first_action + k];
                    if (a.action != action_item || a.parameter >= w.level_items.size()) continue;
                    const level_item& item = w.level_items[a.parameter];
                    if (item.object_id < first_door || item.object_id > last_door || !item.entity) continue;
                    vector3 lo, hi;
                    leaf_box(*item.entity, lo, hi);
                    out.item = a.parameter;
                    out.trigger_cell = &s;
                    out.leaf = (lo + hi) * 0.5f;
                    // The thinner horizontal extent is taken as the leaf's thickness: a box 128 by
                    // 1024 gives a normal along x.
                    const bool across_x = hi.x - lo.x < hi.y - lo.y;
                    const float side = across_x ? s.center_x - out.leaf.x : s.center_y - out.leaf.y;
                    out.normal = across_x ? vector3{side < 0 ? -1.0f : 1.0f, 0, 0} : vector3{0, side < 0 ? -1.0f : 1.0f, 0};
                    // From here leaf is the centre in x and y but the bottom in z, so the test can
                    // add a small height for the feet.
                    out.leaf.z = lo.z;
                    return true;
                }
            }
    return false;
}

class triggers_real_test : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_TEST_LEVELS(files);
        for (const std::string& f : files)
            if (detect_level_version(f.c_str()) < 3) path_ = f;
        if (path_.empty()) GTEST_SKIP() << "no first-generation level among the test levels";
        played_level_open();
        cvar_set_value("triggers", 1.0f);
        ASSERT_EQ(played_level_load_file(level_, path_), "");
        opened_ = true;
    }
    void TearDown() override {
        // TearDown runs even when SetUp skipped or failed, hence the flag.
        if (opened_) played_level_close(level_);
        cvar_set_value("triggers", 0.0f);
    }

    static entity& player() { return *engine_world.player; }
    static void place(const vector3& feet) {
        entity_set_position(player(), feet);
        entity_update_transform(player());
        entity_place_body(engine_world, player());
        // Clears speed left over from an earlier run.
        physics_body_set_velocity(player().body, {0, 0, 0});
    }
    // The game step without character control, the body pushed along push.
    static void play(float seconds, const vector3& push = {0, 0, 0}) {
        for (float t = 0; t < seconds; t += frame) {
            triggers_update(engine_world, frame);
            game_advance_entities(engine_world, frame);
            game_follow_player_body(engine_world);
            if (push.x != 0.0f || push.y != 0.0f) {
                const vector3 v = physics_body_velocity(player().body);
                // Renewed each step because contact may take the speed away; the body's own z
                // velocity is kept so falling still works.
                physics_body_set_velocity(player().body, {push.x, push.y, v.z});
            }
            physics_step(frame);
        }
        // The last physics step moved the body after the loop's last follow, so the entity is
        // synced once more.
        game_follow_player_body(engine_world);
    }
    // How far the feet are past the leaf, along the way from the trigger's side.
    static float past_leaf(const door_case& d) {
        const vector3 p = entity_position(player());
        // With normal +x and the leaf at x = 4000, feet at 4700 give -700 and feet at 3700 give
        // 300.
        return -((p.x - d.leaf.x) * d.normal.x + (p.y - d.leaf.y) * d.normal.y);
    }

    std::string path_;
    tr_level level_;
    bool opened_ = false;
};

TEST_F(triggers_real_test, a_door_stops_the_player_until_its_trigger_opens_it) {
    door_case d;
    ASSERT_TRUE(find_door(engine_world, d)) << "no trigger names a door";
    SCOPED_TRACE("door item " + std::to_string(d.item));
    level_item& door = engine_world.level_items[d.item];
    ASSERT_FALSE(door.active);
    const vector3 approach = d.leaf + d.normal * 700.0f + vector3{0, 0, 16};
    // 1500 units a second for 1.5 s could cover 2250, well beyond the 700 to the leaf.
    const vector3 push = d.normal * -1500.0f;

    place(approach);
    play(1.5f, push);
    EXPECT_LT(past_leaf(d), -player_capsule_radius + 16.0f) << "the shut door let the player through";
    EXPECT_FALSE(door.active);

    const sector& cell = *d.trigger_cell;
    place({cell.center_x, cell.center_y, static_cast<float>(cell.floor) + 16.0f});
    play(0.1f);
    ASSERT_TRUE(door.active) << "standing on its trigger did not open the door";
    const entity& e = *door.entity;
    // Open: resting in state 1 (the way there is in state 1 as well).
    auto resting_open = [&e] {
        const model_animation* a = entity_animation(e);
        return a->state_id == 1 && a->next_animation == a;
    };
    // Polls in short runs and gives up after about six seconds.
    for (float t = 0; t < 6.0f && !resting_open(); t += 0.1f) play(0.1f);
    EXPECT_TRUE(resting_open());

    place(approach);
    play(1.0f, push);
    EXPECT_GT(past_leaf(d), 256.0f) << "the open door stopped the player";
    EXPECT_NE(player().ref->room, nullptr);
}

// The switch of room 33 (item 52) on its cell (2, 16): Ctrl opens the
// double door (items 35 and 36) and cuts to camera 0 for its 3 seconds,
// then the follow camera's place comes back; the camera targets (object
// 169) stay hidden.
TEST_F(triggers_real_test, the_switch_of_room_33_opens_its_doors_and_cuts_to_its_camera) {
    cvar_set_value("cam_cuts", 1.0f);
    ASSERT_GE(engine_world.rooms.size(), 34u);
    ASSERT_GE(engine_world.cameras.size(), 1u);
    const room& r = engine_world.rooms[33];
    const sector& cell = r.sectors[16 + 2 * r.sectors_y];
    const level_item& lever = engine_world.level_items[52];
    ASSERT_EQ(lever.object_id, 55u);
    ASSERT_NE(lever.entity, nullptr);
    const vector3 feet = {cell.center_x, cell.center_y, static_cast<float>(cell.floor) + 16.0f};
    // Facing the lever's model on the wall.
    vector3 centre;
    transform_point(centre, lever.entity->transform, entity_key_frame(*lever.entity)->center);
    player().rot.x = static_cast<float>(std::atan2(-(centre.x - feet.x), centre.y - feet.y) * 180.0 / M_PI);
    place(feet);
    auto step = [](float seconds) {
        for (float t = 0; t < seconds; t += frame) {
            triggers_update(engine_world, frame);
            camera_cut_update(engine_world, engine_camera, frame);
            game_advance_entities(engine_world, frame);
            game_follow_player_body(engine_world);
            physics_step(frame);
        }
    };
    step(0.2f);
    EXPECT_FALSE(engine_world.level_items[35].active);
    auto door_state = [](uint32_t door) { return entity_animation(*engine_world.level_items.at(door).entity)->state_id; };
    ASSERT_NE(engine_world.level_items[35].entity, nullptr);
    ASSERT_NE(engine_world.level_items[36].entity, nullptr);
    EXPECT_EQ(door_state(35), 0u);
    EXPECT_EQ(door_state(36), 0u);
    control_state.key_ctrl = 1;
    step(0.1f);
    control_state.key_ctrl = 0;
    EXPECT_TRUE(lever.active) << "Ctrl did not work the switch";
    EXPECT_TRUE(engine_world.level_items[35].active);
    EXPECT_TRUE(engine_world.level_items[36].active);
    EXPECT_EQ(camera_cut_current(), 0);
    EXPECT_LT(vector_length(engine_camera.pos - engine_world.cameras[0].position), 1.0f);
    step(3.0f);
    EXPECT_EQ(camera_cut_current(), -1);
    // The doors' leaves swung open, not only their items activated.
    EXPECT_EQ(door_state(35), 1u) << "door 35 not open";
    EXPECT_EQ(door_state(36), 1u) << "door 36 not open";
    // The camera targets are never drawn.
    for (uint32_t target : {4u, 41u}) {
        ASSERT_EQ(engine_world.level_items[target].object_id, 169u);
        ASSERT_NE(engine_world.level_items[target].entity, nullptr);
        EXPECT_EQ(engine_world.level_items[target].entity->hidden, 1) << target;
    }
    cvar_set_value("cam_cuts", 0.0f);
}

}  // namespace
