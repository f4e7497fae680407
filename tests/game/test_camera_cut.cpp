// Camera cuts on the written trigger level (level_writer/trigger_levels.h)
// with a fixed camera and a trigger of its own, played by the game update:
// the camera action shows the fixed camera's view turned toward the item
// the look-at names, for its time, and then the follow camera comes back;
// a trigger the player stays on does not cut again, a "once" camera cuts
// once, and with the cvar off nothing cuts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "console/cvar.h"
#include "game/camera.h"
#include "game/camera_cut.h"
#include "game/camera_follow.h"
#include "game/entity.h"
#include "game/game_update.h"
#include "game/save_state.h"
#include "level_writer/trigger_levels.h"
#include "level_writer/write_level.h"
#include "physics/physics.h"
#include "played_level.h"
#include "support/temp_workdir.h"
#include "world/world.h"

namespace {

namespace ts = lw::trigger_sample;
constexpr float frame = 1.0f / 60.0f;

// Room 0's cell (2, 2): a plain trigger that looks at the door and cuts to
// camera 0 for two seconds; cell (3, 2): one that cuts to camera 1 once;
// cell (2, 1): one that only looks at the switch.
const float cut_x = -512, cut_y = -4608;
const float once_x = 512, once_y = -4608;
const float look_x = -512, look_y = -5632;
const vector3 camera0 = {3584, -4608, 1536};  // in room 1
const vector3 camera1 = {-1536, -5632, 1024};  // in room 0

uint16_t trigger_at(lw::level& l, std::vector<uint16_t> actions) {
    const uint16_t at = static_cast<uint16_t>(l.floor_data.size());
    l.floor_data.push_back(0x8000 | 0 << 8 | 4);  // the last entry: a plain trigger
    l.floor_data.push_back(0x1F << 9);
    l.floor_data.insert(l.floor_data.end(), actions.begin(), actions.end());
    return at;
}

class camera_cut_test : public ::testing::Test {
protected:
    void SetUp() override {
        played_level_open();
        cvar_set_value("triggers", 1.0f);
        cvar_set_value("cam_cuts", 1.0f);
        lw::level l = lw::trigger_level(lw::tr1);
        // File positions: world (x, y, z) is file (x, -z, y).
        l.cameras = {{{3584, -1536, -4608}, 1, 0}, {{-1536, -1024, -5632}, 0, 0}};
        const uint16_t look = 6 << 10 | ts::door_item, cut = 1 << 10 | 0, two_seconds = 0x8000 | 2;
        const uint16_t once = 0x8000 | 0x100 | 1;
        lw::room& r = l.rooms[0];
        r.sectors[2 * r.num_z_sectors + 2].fd_index = trigger_at(l, {look, cut, two_seconds});
        r.sectors[3 * r.num_z_sectors + 2].fd_index = trigger_at(l, {1 << 10 | 1, once});
        r.sectors[2 * r.num_z_sectors + 1].fd_index = trigger_at(l, {static_cast<uint16_t>(0x8000 | 6 << 10 | ts::switch_item)});
        bytes_ = lw::write_level(l);
        ASSERT_EQ(played_level_load_bytes(level_, bytes_, lw::tr1), "");
        ASSERT_EQ(engine_world.cameras.size(), 2u);
    }
    void TearDown() override {
        played_level_close(level_);
        cvar_set_value("triggers", 0.0f);
        cvar_set_value("cam_cuts", 0.0f);
    }
    static void place(float x, float y, float heading = 0.0f) {
        entity& p = *engine_world.player;
        p.rot = {heading, 0.0f, 0.0f};
        entity_set_position(p, {x, y, 16.0f});
        entity_update_transform(p);
        entity_place_body(engine_world, p);
        physics_body_set_velocity(p.body, {0, 0, 0});
    }
    static void play(float seconds) {
        for (float t = 0; t < seconds; t += frame) game_update(frame);
    }
    static float distance_to(const vector3& p) { return vector_length(engine_camera.pos - p); }

    std::vector<uint8_t> bytes_;
    tr_level level_;
};

TEST_F(camera_cut_test, the_cut_shows_the_fixed_camera_toward_the_item_then_the_follow_camera_returns) {
    EXPECT_NEAR(engine_world.cameras[0].position.x, camera0.x, 0.5f);
    EXPECT_NEAR(engine_world.cameras[0].position.y, camera0.y, 0.5f);
    EXPECT_NEAR(engine_world.cameras[0].position.z, camera0.z, 0.5f);
    EXPECT_EQ(engine_world.cameras[0].room, &engine_world.rooms[1]);
    place(cut_x, cut_y);
    play(0.2f);
    ASSERT_EQ(camera_cut_current(), 0);
    EXPECT_LT(distance_to(camera0), 1.0f);
    const vector3 door = engine_world.level_items[ts::door_item].position;
    vector3 to_door = door - engine_camera.pos;
    to_door.z = 0;
    to_door = to_door * (1.0f / vector_length(to_door));
    const float ahead = to_door.x * engine_camera.view_dir[0] + to_door.y * engine_camera.view_dir[1];
    EXPECT_GT(ahead, 0.9f) << "not turned toward the door";

    // The player stays on the trigger: one cut of two seconds, no more.
    play(2.0f);
    EXPECT_EQ(camera_cut_current(), -1);
    EXPECT_GT(distance_to(camera0), 1000.0f) << "the follow camera did not come back";
    EXPECT_LT(vector_length(engine_camera.pos - entity_position(*engine_world.player)), 1500.0f);
    play(1.0f);
    EXPECT_EQ(camera_cut_current(), -1);

    // Off the trigger and on again: it cuts again.
    place(cut_x - 1024, cut_y);
    play(0.2f);
    place(cut_x, cut_y);
    play(0.2f);
    EXPECT_EQ(camera_cut_current(), 0);
}

TEST_F(camera_cut_test, a_once_camera_cuts_once) {
    place(once_x, once_y);
    play(0.2f);
    EXPECT_EQ(camera_cut_current(), 1);
    EXPECT_LT(distance_to(camera1), 1.0f);
    play(1.5f);
    EXPECT_EQ(camera_cut_current(), -1);
    place(once_x, once_y - 1024);
    play(0.2f);
    place(once_x, once_y);
    play(0.2f);
    EXPECT_EQ(camera_cut_current(), -1);
}

// A save from before a "once" camera cut, loaded on the level running,
// lets it cut again: the level's things come back as they were saved.
class camera_cut_save_test : public camera_cut_test {
protected:
    void SetUp() override {
        std::filesystem::create_directories("save");
        camera_cut_test::SetUp();
        cvar_set_value("save_items", 1.0f);
        cvar_set_string("game_level", "CUTS.PHD");
        running_ = this;
        save_set_level_loader([](const char*) {
            running_->camera_cut_test::TearDown();
            running_->camera_cut_test::SetUp();
            return true;
        });
    }
    void TearDown() override {
        save_set_level_loader(nullptr);
        cvar_set_value("save_items", 0.0f);
        camera_cut_test::TearDown();
    }
    static camera_cut_save_test* running_;
    temp_workdir dir_{"camera_cut_save"};
};

camera_cut_save_test* camera_cut_save_test::running_ = nullptr;

TEST_F(camera_cut_save_test, a_save_from_before_a_once_cut_loads_with_the_cut_to_come) {
    place(once_x, once_y - 1024);
    play(0.2f);
    ASSERT_EQ(save_state("before"), 1);
    place(once_x, once_y);
    play(0.2f);
    ASSERT_EQ(camera_cut_current(), 1);
    play(1.5f);
    load_state("before");
    EXPECT_EQ(camera_cut_current(), -1);
    place(once_x, once_y);
    play(0.2f);
    EXPECT_EQ(camera_cut_current(), 1) << "the once camera cut already";
}

// A look-at alone turns the follow camera's view toward the item, where
// the follow camera stands, for at least a second.
TEST_F(camera_cut_test, a_look_at_alone_turns_the_follow_camera) {
    // Facing east, the camera behind the player looks away from the lever.
    place(look_x, look_y, 270.0f);
    camera_behind_player(engine_camera, *engine_world.player);
    play(0.2f);
    EXPECT_EQ(camera_cut_current(), -1);
    const vector3 lever = engine_world.level_items[ts::switch_item].position;
    vector3 to_lever = lever - engine_camera.pos;
    to_lever.z = 0;
    to_lever = to_lever * (1.0f / vector_length(to_lever));
    EXPECT_GT(to_lever.x * engine_camera.view_dir[0] + to_lever.y * engine_camera.view_dir[1], 0.9f);
    EXPECT_LT(vector_length(engine_camera.pos - entity_position(*engine_world.player)), 1500.0f) << "not cut away";
}

TEST_F(camera_cut_test, nothing_cuts_with_the_cvar_off) {
    cvar_set_value("cam_cuts", 0.0f);
    place(cut_x, cut_y);
    play(0.5f);
    EXPECT_EQ(camera_cut_current(), -1);
    EXPECT_GT(distance_to(camera0), 1000.0f);
}

}  // namespace
