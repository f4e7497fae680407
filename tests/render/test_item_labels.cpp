// Item labels on the written trigger level (private Xvfb, real GL): each
// item's line says its index, kind, object id and state; drawn over the
// picture above the items in view, a camera target with its marker, the
// level's cameras in view marked; with the labels off the picture is the
// plain one.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/engine_state.h"
#include "game/camera.h"
#include "game/played_level.h"
#include "level_writer/sample_levels.h"
#include "level_writer/trigger_levels.h"
#include "level_writer/write_level.h"
#include "render/console_draw.h"
#include "render/drawn_level.h"
#include "render/frame.h"
#include "render/gl_pixels.h"
#include "render/gl_window.h"
#include "render/item_labels.h"
#include "render/renderer.h"
#include "render/textures.h"
#include "render/view.h"
#include "world/floor_data.h"

namespace {

namespace ts = lw::trigger_sample;

constexpr int width = 160, height = 120;

std::vector<GLubyte> pixels() { return gl_read_pixels(width, height); }

// The trigger level with the pad's trigger also looking at the door, and
// the switch invisible.
lw::level labelled_level() {
    lw::level desc = lw::trigger_level(lw::tr1, trigger_pad);
    const uint16_t pad = desc.rooms[0].sectors[1 * desc.rooms[0].num_z_sectors + 1].fd_index;
    desc.floor_data[pad + 2] &= 0x7FFF;  // the door's action is no longer the last
    desc.floor_data.insert(desc.floor_data.begin() + pad + 3,
                           static_cast<uint16_t>(0x8000 | action_look_at << 10 | ts::door_item));
    for (lw::room& r : desc.rooms)
        for (lw::sector& s : r.sectors)
            if (s.fd_index > pad) s.fd_index++;
    desc.entities[ts::switch_item].flags = 0x0100;
    // A fixed camera in room 0 before the door, one in room 1 behind it.
    lw::camera before, behind;
    before.position = {lw::sample::origin_x + 2560, -1024, lw::sample::origin_z + 1536};
    before.room = 0;
    behind.position = {lw::sample::origin_x + 4608, -512, lw::sample::origin_z + 1536};
    behind.room = 1;
    desc.cameras = {before, behind};
    return desc;
}

class item_labels_test : public gl_window_test<width, height> {
protected:
    void SetUp() override {
        gl_window_test::SetUp();
        if (IsSkipped()) return;
        ASSERT_EQ(drawn_level_open(drawn_, labelled_level(), width, height), "");
    }
    void TearDown() override { drawn_level_close(drawn_); }
    // From room 0's west end, looking east at the door.
    std::vector<GLubyte> frame(bool labels) {
        engine_camera.pos = {-2048.0f, -5632.0f, 900.0f};
        engine_camera.current_room = &engine_world.rooms[0];
        camera_set_angles(engine_camera, {static_cast<float>(M_PI / 2), 0.0f, 0.0f});
        renderer.render_flags = labels ? static_cast<uint32_t>(render_item_labels) : 0u;
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw_scene();
        draw_overlay();
        return pixels();
    }
    static std::string label(uint32_t index) {
        char text[128];
        item_label_text(engine_world, index, text, sizeof text);
        return text;
    }

    drawn_level drawn_;
};

}  // namespace

TEST_F(item_labels_test, each_label_says_index_kind_object_id_and_state) {
    EXPECT_EQ(label(ts::door_item), "3 door id 57 inactive, camera target");
    EXPECT_EQ(label(ts::switch_item), "4 switch id 55 inactive, invisible");
    EXPECT_EQ(label(1), "1 collapsing floor id 35 inactive");
    engine_world.level_items[ts::door_item].active = 1;
    EXPECT_EQ(label(ts::door_item), "3 door id 57 active, camera target");
    EXPECT_EQ(label(99), "");
}

TEST_F(item_labels_test, labels_stand_over_the_items_in_view_and_off_leave_the_picture) {
    const std::vector<GLubyte> plain = frame(false);
    const std::vector<GLubyte> labelled = frame(true);
    EXPECT_EQ(frame(false), plain);
    // The door's label and its camera target marker: yellow pixels the
    // plain picture does not have, over the door.
    int yellow = 0, changed = 0;
    for (size_t i = 0; i < plain.size(); i += 4) {
        changed += labelled[i] != plain[i] || labelled[i + 1] != plain[i + 1] || labelled[i + 2] != plain[i + 2];
        yellow += labelled[i] > 240 && labelled[i + 1] > 240 && labelled[i + 2] < 30 &&
                  !(plain[i] > 240 && plain[i + 1] > 240 && plain[i + 2] < 30);
    }
    EXPECT_GT(yellow, 30);
    EXPECT_GT(changed, yellow);
    EXPECT_TRUE(item_label_placed(ts::door_item));
    EXPECT_FALSE(item_label_placed(1)) << "the creature stands behind the shut door";
    EXPECT_TRUE(item_label_placed(0)) << "the player, between the camera and the door";
    EXPECT_TRUE(camera_label_placed(0));
    EXPECT_FALSE(camera_label_placed(1)) << "behind the shut door";
    int cyan = 0;
    for (size_t i = 0; i < plain.size(); i += 4)
        cyan += labelled[i] < 30 && labelled[i + 1] > 240 && labelled[i + 2] > 240;
    EXPECT_GT(cyan, 20) << "the camera's marker and its number";
}
