// The level's things in the demo's rooms north of the shrine
// (level_writer/demo_things.cpp), played by the game update with the keys
// as a player holds them and the real physics: a floor that collapses under
// the player, a bridge walked on, pickups taken into the inventory, a key
// used at its keyhole (and refused without it), the end of the level with
// what goes on to the next.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "console/commands.h"
#include "console/console.h"
#include "console/cvar.h"
#include "game/control.h"
#include "game/entity.h"
#include "game/game_update.h"
#include "game/hud_notice.h"
#include "game/inventory.h"
#include "game/inventory_screen.h"
#include "game/level_end.h"
#include "game/save_state.h"
#include "level_writer/demo_level.h"
#include "level_writer/write_level.h"
#include "physics/physics.h"
#include "played_level.h"
#include "support/cvar_setting.h"
#include "support/temp_workdir.h"
#include "world/floor_height.h"
#include "world/model.h"
#include "world/world.h"
#include "world/world_commands.h"

namespace {

namespace demo = lw::demo;
namespace things = lw::demo::things;
constexpr float frame = 1.0f / 60.0f;

// The shipped values of the cvars the things play with.
const char* const shipped_on[] = {"triggers",      "char_state_ids", "player_ground", "char_anim_commands",
                                  "items_collapse", "items_bridges", "items_pickup",  "items_blocks",
                                  "game_level_list", "inventory"};

class demo_things_test : public ::testing::Test {
protected:
    void SetUp() override { load(); }
    // The demo loaded with the shipped values, but for one cvar.
    void load(const char* off = "") {
        played_level_open();
        played_cvars_set(shipped_on, true, off);
        ASSERT_EQ(played_demo_load(level_, bytes_), "");
        ASSERT_NE(engine_world.player, nullptr);
    }
    void TearDown() override {
        played_level_close(level_);
        played_cvars_set(shipped_on, false);
    }

    static entity& player() { return *engine_world.player; }
    static level_item& item(int index) { return engine_world.level_items.at(index); }
    // World position of plan cell (gx, gy)'s centre at a height above the ground.
    static vector3 cell(int gx, int gy, float height = 0.0f) {
        return {gx * 1024.0f + 512.0f, gy * 1024.0f + 512.0f + demo::plan_y, demo::ground + height};
    }
    // Standing at p facing heading (degrees: 0 north, 90 west, 270 east),
    // settled on the floor.
    static void place(const vector3& p, float heading) {
        entity& e = player();
        e.rot = {heading, 0, 0};
        entity_set_position(e, p + vector3{0, 0, 16});
        entity_update_transform(e);
        entity_set_animation(e, demo::anim::stand, 0);
        e.movetype = movetype_freefall;
        entity_place_body(engine_world, e);
        physics_body_set_velocity(e.body, {0, 0, 0});
        play(0.5f);
    }
    static void play(float seconds) {
        for (float t = 0; t < seconds; t += frame) game_update(frame);
    }
    static uint32_t state_of(const entity& e) { return entity_animation(e)->state_id; }
    // The console, its lines long enough for the game's.
    static void open_console() {
        console_state.line_size = 256;
        console_state.lines_count = 64;
        console_init();
    }
    static bool console_has_line_starting(const std::string& start) {
        for (const std::vector<char>& line : console_state.lines)
            if (std::string(line.data()).rfind(start, 0) == 0) return true;
        return false;
    }
    // A key pressed for a few frames and let go.
    static void tap(uint8_t& key) {
        key = 1;
        play(0.1f);
        key = 0;
        play(0.1f);
    }
    // Ctrl pressed for a few frames, then the game played on.
    static void press_ctrl(float then = 1.0f) {
        control_state.key_ctrl = 1;
        play(0.1f);
        control_state.key_ctrl = 0;
        play(then);
    }

    std::vector<uint8_t> bytes_;
    tr_level level_;
};

TEST_F(demo_things_test, a_floor_collapses_under_the_player_into_its_pit) {
    const level_item& slab = item(things::collapsing_floor_item);
    ASSERT_NE(slab.entity, nullptr);
    ASSERT_FALSE(slab.entity->bone_bodies.empty()) << "no body to stand on";
    const vector3 on = cell(things::collapse_cell[0], things::collapse_cell[1]);
    place(on, 90);
    EXPECT_NEAR(entity_position(player()).z, on.z, 8.0f) << "the slab did not hold the player";
    EXPECT_EQ(state_of(*slab.entity), 1u) << "not shaking";
    const std::vector<uint16_t>& secrets = level_end_figures_record().secrets_found;
    EXPECT_TRUE(secrets.empty()) << "standing on the slab fired its pit's trigger";
    play(3.0f);
    EXPECT_EQ(state_of(*slab.entity), 3u) << "not landed";
    EXPECT_EQ(secrets, std::vector<uint16_t>{1}) << "landing fired no trigger";
    const float pit = demo::ground + things::pit_floor;
    EXPECT_NEAR(entity_position(*slab.entity).z, pit + 48.0f, 1.0f);
    EXPECT_NEAR(entity_position(player()).z, pit + 48.0f, 16.0f) << "the player did not come down with it";
}

// A slab that falls where no room's cell lies under it comes to rest at the
// level's lowest floor instead of falling on for ever.
TEST_F(demo_things_test, a_floor_with_nothing_under_it_stops_at_the_lowest_floor) {
    level_item& slab = item(things::collapsing_floor_item);
    place(cell(things::collapse_cell[0], things::collapse_cell[1]), 90);
    for (float t = 0; t < 3.0f && state_of(*slab.entity) != 2u; t += frame) play(frame);
    ASSERT_EQ(state_of(*slab.entity), 2u) << "not falling";
    vector3 out = entity_position(*slab.entity);
    out.x += 64.0f * 1024.0f;  // east of every room of the demo
    entity_set_position(*slab.entity, out);
    float lowest = engine_world.rooms.at(0).box_min.z;
    for (const room& r : engine_world.rooms) lowest = std::fmin(lowest, r.box_min.z);
    play(6.0f);
    EXPECT_EQ(state_of(*slab.entity), 3u) << "not landed";
    const float bottom = entity_key_frame(*slab.entity)->box_min.z;
    EXPECT_NEAR(entity_position(*slab.entity).z + bottom, lowest, 1.0f);
}

TEST_F(demo_things_test, a_floor_without_the_cvar_stays) {
    TearDown();
    load("items_collapse");
    const level_item& slab = item(things::collapsing_floor_item);
    place(cell(things::collapse_cell[0] + 1, things::collapse_cell[1]), 90);
    control_state.key_forward = 1;
    play(1.0f);
    control_state.key_forward = 0;
    play(2.0f);
    EXPECT_EQ(state_of(*slab.entity), 0u);
    EXPECT_NEAR(entity_position(*slab.entity).z, demo::ground, 1.0f);
}

// Running east along the bridge's row: over the bridge without falling into
// its pit; without bodies (no collide script here, the cvar off) the
// player drops in.
TEST_F(demo_things_test, the_bridge_is_walked_on) {
    for (bool bridges : {true, false}) {
        SCOPED_TRACE(bridges ? "bridges" : "no bridges");
        TearDown();
        load(bridges ? "" : "items_bridges");
        place(cell(things::bridge_cell[0] - 2, things::bridge_cell[1]), 270);
        control_state.key_forward = 1;
        float lowest = 1e9f;
        for (float t = 0; t < 4.0f && entity_position(player()).x < cell(things::bridge_cell[0] + 1, 0).x; t += frame) {
            game_update(frame);
            lowest = std::fmin(lowest, entity_position(player()).z);
        }
        control_state.key_forward = 0;
        if (bridges) {
            EXPECT_GT(entity_position(player()).x, cell(things::bridge_cell[0], 0).x + 400.0f) << "not across";
            EXPECT_GT(lowest, demo::ground - 64.0f) << "fell off the bridge";
        } else {
            EXPECT_LT(lowest, demo::ground + things::pit_floor + 64.0f) << "walked on air";
        }
    }
}

TEST_F(demo_things_test, a_pickup_is_taken_into_the_inventory_once) {
    level_item& key = item(things::key_item);
    ASSERT_NE(key.entity, nullptr);
    // Out of reach: nothing.
    place(cell(things::key_cell[0], things::key_cell[1] - 2), 0);
    press_ctrl();
    EXPECT_FALSE(key.taken);
    EXPECT_EQ(inventory_count(things::key_id), 0);

    place(cell(things::key_cell[0], things::key_cell[1]) - vector3{0, 400, 0}, 0);
    control_state.key_ctrl = 1;
    play(0.1f);
    EXPECT_TRUE(key.taken);
    EXPECT_EQ(key.entity->hidden, 1);
    EXPECT_EQ(inventory_count(things::key_id), 1);
    EXPECT_STREQ(hud_notice_text(), "Picked up: Key 1");
    EXPECT_EQ(state_of(player()), 39u) << "not picking up";
    control_state.key_ctrl = 0;
    play(1.0f);
    press_ctrl();
    EXPECT_EQ(inventory_count(things::key_id), 1) << "taken twice";

    level_item& medipack = item(things::medipack_item);
    place(cell(things::medipack_cell[0], things::medipack_cell[1]) + vector3{400, 0, 0}, 90);
    press_ctrl();
    EXPECT_TRUE(medipack.taken);
    EXPECT_EQ(inventory_count(things::medipack_id), 1);
    ASSERT_EQ(inventory_items.entries.size(), 2u);
    EXPECT_EQ(inventory_items.entries[0].object_id, static_cast<uint32_t>(things::key_id)) << "in the order taken";
}

// The medipack's pickup trigger fires when it is taken, not when the player
// stands on it; "items" then lists it as taken.
TEST_F(demo_things_test, a_pickup_trigger_fires_when_its_item_is_taken) {
    open_console();
    commands_clear();
    world_register_commands();
    const std::vector<uint16_t>& secrets = level_end_figures_record().secrets_found;
    place(cell(things::medipack_cell[0], things::medipack_cell[1]) + vector3{400, 0, 0}, 90);
    play(0.5f);
    EXPECT_TRUE(secrets.empty()) << "fired by standing there";
    auto listed = [] {
        console_command("items");
        for (int i = 1; i < console_state.lines_count; ++i) {
            const std::string line = console_state.lines.at(i).data();
            if (line.rfind(std::to_string(things::medipack_item) + ": id ", 0) == 0) return line;
        }
        return std::string();
    };
    EXPECT_EQ(listed().find(", taken"), std::string::npos) << listed();
    press_ctrl();
    ASSERT_TRUE(item(things::medipack_item).taken);
    EXPECT_EQ(secrets, std::vector<uint16_t>{0}) << "the pickup trigger did not fire";
    EXPECT_NE(listed().find(", taken"), std::string::npos) << listed();
    commands_clear();
    console_release();
}

// Under water Ctrl takes a pickup too, with the swimming pickup (130).
TEST_F(demo_things_test, a_pickup_is_taken_under_water) {
    const cvar_setting swim("player_swim", "1");
    const vector3 deep = {9 * 1024.0f + 512.0f, -12.5f * 1024.0f + demo::plan_y,
                          static_cast<float>(demo::ground + demo::dangers::tunnel_floor + 1024.0)};
    place(deep, 270);
    ASSERT_EQ(player().movetype, movetype_underwater);
    // The key, moved to just east of the swimmer.
    level_item& key = item(things::key_item);
    key.room = &engine_world.rooms.at(demo::tunnel);
    key.position = entity_position(player()) + vector3{300, 0, 0};
    entity_set_position(*key.entity, key.position);
    entity_update_transform(*key.entity);
    control_state.key_ctrl = 1;
    for (int i = 0; i < 6 && !key.taken; ++i) game_update(frame);
    control_state.key_ctrl = 0;
    ASSERT_TRUE(key.taken);
    EXPECT_EQ(inventory_count(things::key_id), 1);
    // It plays to its end, then the swim goes on.
    bool whole = true;
    for (float t = 0; t < 0.3f; t += frame) {
        game_update(frame);
        whole = whole && player().anim == demo::anim::pickup_underwater;
    }
    EXPECT_TRUE(whole) << "the pickup under water was cut short";
    play(1.0f);
    EXPECT_EQ(player().movetype, movetype_underwater);
    EXPECT_NE(player().anim, demo::anim::pickup_underwater) << "stuck in the pickup";
}

TEST_F(demo_things_test, the_keyhole_refuses_without_its_key_and_opens_its_door_with_it) {
    level_item& hole = item(things::keyhole_item);
    level_item& door = item(things::key_door_item);
    ASSERT_NE(hole.entity, nullptr);
    place(cell(things::keyhole_cell[0], things::keyhole_cell[1]), 0);
    press_ctrl(2.0f);
    EXPECT_STREQ(hud_notice_text(), "You need: Key 1");
    EXPECT_FALSE(door.active);
    EXPECT_EQ(hole.step, 0);

    inventory_add(things::key_id);
    press_ctrl(0.0f);
    EXPECT_EQ(entity_animation(player())->index, demo::anim::use_key);
    EXPECT_EQ(inventory_count(things::key_id), 0);
    EXPECT_TRUE(door.active);
    play(3.0f);
    EXPECT_EQ(state_of(*door.entity), 1u) << "the door did not open";

    // Walk north through the doorway into the far hall.
    place(cell(things::door_gx, things::keyhole_cell[1]), 0);
    control_state.key_forward = 1;
    play(1.5f);
    control_state.key_forward = 0;
    ASSERT_NE(player().ref->room, nullptr);
    EXPECT_EQ(player().ref->room->index, static_cast<uint32_t>(demo::far_hall));
}

TEST_F(demo_things_test, the_puzzle_hole_takes_its_gem_and_shows_it_set) {
    level_item& hole = item(things::puzzle_hole_item);
    ASSERT_NE(hole.entity, nullptr);
    ASSERT_EQ(hole.entity->model->id, things::puzzle_hole_id);
    place(cell(things::puzzle_hole_cell[0], things::puzzle_hole_cell[1]), 270);
    press_ctrl();
    EXPECT_STREQ(hud_notice_text(), "You need: Puzzle 1");
    EXPECT_EQ(hole.entity->model->id, things::puzzle_hole_id);

    place(cell(things::puzzle_cell[0], things::puzzle_cell[1]), 0);
    press_ctrl();
    ASSERT_EQ(inventory_count(things::puzzle_id), 1);
    place(cell(things::puzzle_hole_cell[0], things::puzzle_hole_cell[1]), 270);
    press_ctrl(0.0f);
    EXPECT_EQ(entity_animation(player())->index, demo::anim::use_puzzle);
    EXPECT_EQ(inventory_count(things::puzzle_id), 0);
    EXPECT_EQ(hole.entity->model->id, things::puzzle_done_id) << "the done model";
    EXPECT_EQ(hole.step, 1);
}

// The screen names every carried item with its count, in the ring's order,
// the selected one in brackets, and follows the turn and a use.
TEST_F(demo_things_test, the_inventory_screen_names_every_carried_item) {
    inventory_add(things::medipack_id);
    inventory_add(things::medipack_id);
    inventory_add(things::key_id);
    place(cell(things::keyhole_cell[0], things::keyhole_cell[1]), 0);
    using lines = std::vector<std::string>;
    tap(control_state.key_inventory);
    EXPECT_EQ(inventory_screen_lines(), (lines{"[ Small medipack  x 2 ]", "Key 1  x 1"}));
    tap(control_state.key_right);
    EXPECT_EQ(inventory_screen_lines(), (lines{"Small medipack  x 2", "[ Key 1  x 1 ]"}));
    tap(control_state.key_enter);
    ASSERT_EQ(inventory_count(things::key_id), 0);
    tap(control_state.key_inventory);
    EXPECT_EQ(inventory_screen_lines(), (lines{"[ Small medipack  x 2 ]"}));
}

// The inventory screen: I opens it over the paused game, D and A turn it,
// Return uses the selected item, I closes it.
TEST_F(demo_things_test, the_inventory_screen_turns_uses_and_pauses) {
    open_console();
    inventory_add(things::medipack_id);
    inventory_add(things::key_id);
    place(cell(things::keyhole_cell[0], things::keyhole_cell[1]), 0);
    tap(control_state.key_inventory);
    ASSERT_TRUE(inventory_screen_open());
    EXPECT_EQ(inventory_screen_selected(), 0);
    const vector3 at = entity_position(player());
    control_state.key_forward = 1;
    play(1.0f);
    control_state.key_forward = 0;
    EXPECT_EQ(entity_position(player()).y, at.y) << "the game ran under the screen";
    tap(control_state.key_right);
    EXPECT_EQ(inventory_screen_selected(), 1);
    tap(control_state.key_right);
    EXPECT_EQ(inventory_screen_selected(), 0) << "round the ring";
    tap(control_state.key_left);
    EXPECT_EQ(inventory_screen_selected(), 1);
    tap(control_state.key_left);
    tap(control_state.key_enter);
    EXPECT_STREQ(hud_notice_text(), "Health is full");
    EXPECT_EQ(inventory_count(things::medipack_id), 1) << "kept while there is no health";
    EXPECT_TRUE(inventory_screen_open());
    // The key, used from the screen at the keyhole the player faces.
    tap(control_state.key_right);
    tap(control_state.key_enter);
    EXPECT_FALSE(inventory_screen_open());
    EXPECT_EQ(inventory_count(things::key_id), 0);
    EXPECT_TRUE(item(things::key_door_item).active);
    // Open again with I, on the one item left, and closed.
    tap(control_state.key_inventory);
    EXPECT_TRUE(inventory_screen_open());
    EXPECT_EQ(inventory_screen_selected(), 0);
    EXPECT_STREQ(console_state.lines.at(1).data(), "Inventory: Small medipack (1)");
    tap(control_state.key_inventory);
    EXPECT_FALSE(inventory_screen_open());
    console_release();
}

TEST_F(demo_things_test, without_the_cvar_the_inventory_key_does_nothing) {
    TearDown();
    load("inventory");
    control_state.key_inventory = 1;
    play(0.2f);
    control_state.key_inventory = 0;
    EXPECT_FALSE(inventory_screen_open());
}

// Block A, readied from the east, pushed west onto its plate: the block and
// the player a cell on, the block hall's door open.
class demo_block_test : public demo_things_test {
protected:
    static level_item& block(int which) { return item(things::first_block_item + which); }
    static vector3 block_cell(int which) { return cell(things::block_cells[which][0], things::block_cells[which][1]); }
    // From the cell at (dx, dy) cells off block `which` where it stands now,
    // facing it: Ctrl, then the key (forward or back) for the move; whether
    // the block was readied.
    static bool move(int which, int dx, int dy, bool pull) {
        const vector3 from = block(which).position + vector3{dx * 1024.0f, dy * 1024.0f, 0};
        const float heading = dx > 0 ? 90.0f : dx < 0 ? 270.0f : dy > 0 ? 180.0f : 0.0f;
        place(from, heading);
        control_state.key_ctrl = 1;
        play(0.3f);
        const bool readied = state_of(player()) == 38;
        (pull ? control_state.key_back : control_state.key_forward) = 1;
        play(0.3f);
        control_state.key_forward = control_state.key_back = 0;
        play(2.5f);
        control_state.key_ctrl = 0;
        play(0.5f);
        return readied;
    }
    static void expect_at(int which, const vector3& at) {
        const vector3 p = entity_position(*block(which).entity);
        EXPECT_NEAR(p.x, at.x, 1.0f);
        EXPECT_NEAR(p.y, at.y, 1.0f);
        EXPECT_NEAR(p.z, at.z, 1.0f);
        EXPECT_NEAR(block(which).position.x, at.x, 1.0f);
        EXPECT_NEAR(block(which).position.y, at.y, 1.0f);
    }
};

TEST_F(demo_block_test, a_block_pushed_onto_its_plate_opens_the_door) {
    level_item& door = item(things::block_door_item);
    ASSERT_FALSE(door.active);
    ASSERT_FALSE(block(0).entity->bone_bodies.empty());
    const vector3 start = block_cell(0);
    EXPECT_TRUE(move(0, 1, 0, false));
    expect_at(0, start - vector3{1024, 0, 0});
    EXPECT_TRUE(door.active) << "the plate did not fire";
    // The floor the climbs see: raised where the block rests, not where it stood.
    auto floor_at = [](const vector3& p) {
        return floor_ceiling_at(engine_world, engine_world.rooms.at(demo::block_hall), p.x, p.y).floor;
    };
    EXPECT_NEAR(floor_at(start), demo::ground, 1.0f);
    EXPECT_NEAR(floor_at(start - vector3{1024, 0, 0}), demo::ground + 1024.0f, 1.0f);
    const vector3 p = entity_position(player());
    EXPECT_NEAR(p.x, start.x + 640.0f - 1024.0f, 32.0f) << "the player did not end a cell on";
    EXPECT_NEAR(p.y, start.y, 32.0f);
    // Pulled back east from the plate: the door stays open (no timer).
    move(0, 1, 0, true);
    expect_at(0, start);
}

// A block is a wall 1024 high: walked into, it stops the player; a jump up
// with Ctrl hangs from its edge, and W pulls up onto it, where it is a floor.
TEST_F(demo_block_test, a_block_stops_the_player_is_hung_from_and_climbed) {
    const cvar_setting hang("char_hang", "1"), climb("char_climb", "1"), arcs("char_jump_arcs", "1"),
        step("step_height", "256");
    const vector3 c = block_cell(2), south = c - vector3{0, 1024, 0};
    place(south, 0);
    control_state.key_forward = 1;
    play(1.0f);
    control_state.key_forward = 0;
    play(0.3f);
    EXPECT_LT(entity_position(player()).y, c.y - 512.0f) << "walked into the block";
    EXPECT_NEAR(entity_position(player()).z, demo::ground, 16.0f);

    place(south + vector3{0, 256, 0}, 0);
    control_state.key_jump = 1;
    play(0.1f);
    control_state.key_ctrl = 1;
    bool hanging = false;
    for (float t = 0; t < 2.0f && !hanging; t += frame) {
        game_update(frame);
        hanging = state_of(player()) == 10u;
    }
    control_state.key_jump = 0;
    ASSERT_TRUE(hanging) << "no hang from the block's edge";
    play(1.0f);
    EXPECT_NEAR(entity_position(player()).z, demo::ground + 1024.0f - 735.0f, 24.0f) << "hands on the edge";
    control_state.key_forward = 1;
    play(0.2f);
    control_state.key_forward = 0;
    play(3.0f);
    control_state.key_ctrl = 0;
    play(0.5f);
    EXPECT_NEAR(entity_position(player()).z, demo::ground + 1024.0f, 16.0f) << "not pulled up onto it";
    EXPECT_NEAR(entity_position(player()).y, c.y, 512.0f) << "not on the block";
}

TEST_F(demo_block_test, blocks_refuse_a_wall_a_step_another_block_and_a_pull_against_the_wall) {
    // Block A two cells west, then against the west wall.
    move(0, 1, 0, false);
    move(0, 1, 0, false);
    const vector3 by_wall = block_cell(0) - vector3{2048, 0, 0};
    {
        SCOPED_TRACE("pushed to the wall");
        expect_at(0, by_wall);
    }
    EXPECT_TRUE(move(0, 1, 0, false));
    {
        SCOPED_TRACE("a wall");
        expect_at(0, by_wall);
    }
    EXPECT_TRUE(move(1, 0, -1, false));
    {
        SCOPED_TRACE("a step");
        expect_at(1, block_cell(1));
    }
    EXPECT_TRUE(move(2, 0, -1, false));
    {
        SCOPED_TRACE("another block");
        expect_at(2, block_cell(2));
    }
    EXPECT_TRUE(move(1, 0, -1, true));
    {
        SCOPED_TRACE("a pull with the wall behind the player");
        expect_at(1, block_cell(1));
    }
    // Block D pulled north, away from C: there is room.
    EXPECT_TRUE(move(3, 0, 1, true));
    {
        SCOPED_TRACE("a pull");
        expect_at(3, block_cell(3) + vector3{0, 1024, 0});
    }
}

// A save taken with block A on its plate, the floor fallen and the key
// used loads back into a fresh load of the level the same state; a save of
// the earlier format (no things) leaves the fresh load as it is.
class demo_save_test : public demo_block_test {
protected:
    void SetUp() override {
        std::filesystem::create_directories("save");
        demo_block_test::SetUp();
        cvar_set_value("save_items", 1.0f);
        cvar_set_string("game_level", "DEMO.PHD");
        running_ = this;
        loads_ = 0;
        save_set_level_loader(load_again);
    }
    void TearDown() override {
        save_set_level_loader(nullptr);
        demo_block_test::TearDown();
        cvar_set_value("save_items", 0.0f);
    }
    // The engine's load of a save's level: here the demo afresh, under the
    // save's name.
    static bool load_again(const char* path) {
        ++loads_;
        running_->demo_block_test::TearDown();
        running_->demo_block_test::SetUp();
        cvar_set_string("game_level", path);
        return true;
    }
    static demo_save_test* running_;
    static int loads_;
    void reload() {
        TearDown();
        SetUp();
    }
    temp_workdir dir_{"demo_save"};
};

demo_save_test* demo_save_test::running_ = nullptr;
int demo_save_test::loads_ = 0;

TEST_F(demo_save_test, the_things_load_back_as_they_were_saved) {
    move(0, 1, 0, false);
    place(cell(things::collapse_cell[0], things::collapse_cell[1]), 90);
    play(3.0f);
    inventory_add(things::key_id);
    inventory_add(things::medipack_id, 3);
    place(cell(things::keyhole_cell[0], things::keyhole_cell[1]), 0);
    press_ctrl(3.0f);
    ASSERT_TRUE(item(things::key_door_item).active);
    ASSERT_EQ(state_of(*item(things::collapsing_floor_item).entity), 3u);
    const vector3 block_at = block(0).position, floor_at = item(things::collapsing_floor_item).position;
    const int door_anim = item(things::key_door_item).entity->anim;
    ASSERT_EQ(save_state("things"), 1);

    reload();
    ASSERT_EQ(block(0).position.x, block_cell(0).x) << "a fresh load";
    load_state("things");
    expect_at(0, block_at);
    EXPECT_TRUE(item(things::block_door_item).active);
    const level_item& slab = item(things::collapsing_floor_item);
    EXPECT_EQ(state_of(*slab.entity), 3u);
    EXPECT_NEAR(entity_position(*slab.entity).z, floor_at.z, 0.5f);
    EXPECT_EQ(item(things::keyhole_item).step, 1) << "the hole is used";
    EXPECT_TRUE(item(things::key_door_item).active);
    EXPECT_EQ(item(things::key_door_item).entity->anim, door_anim) << "the door stands open";
    EXPECT_EQ(inventory_count(things::key_id), 0);
    EXPECT_EQ(inventory_count(things::medipack_id), 3);
    // And the game goes on from there: the key door's doorway is open.
    place(cell(things::door_gx, things::keyhole_cell[1]), 0);
    control_state.key_forward = 1;
    play(1.5f);
    control_state.key_forward = 0;
    EXPECT_EQ(player().ref->room->index, static_cast<uint32_t>(demo::far_hall));
}

// A save loaded on the level already running gives back the saved things
// too: the key taken since lies on the floor again and is not carried, the
// block pushed since stands where it stood, its door is shut again.
TEST_F(demo_save_test, a_load_on_the_running_level_gives_back_what_was_saved) {
    ASSERT_EQ(save_state("start"), 1);
    const level_item* key = &item(things::key_item);
    place(cell(things::key_cell[0], things::key_cell[1]), 0);
    press_ctrl();
    ASSERT_TRUE(key->taken);
    ASSERT_EQ(inventory_count(things::key_id), 1);
    move(0, 1, 0, false);
    ASSERT_TRUE(item(things::block_door_item).active);

    load_state("start");
    EXPECT_EQ(loads_, 1) << "the level loaded afresh";
    key = &item(things::key_item);
    EXPECT_FALSE(key->taken);
    ASSERT_NE(key->entity, nullptr);
    EXPECT_FALSE(key->entity->hidden);
    EXPECT_EQ(inventory_count(things::key_id), 0);
    expect_at(0, block_cell(0));
    EXPECT_FALSE(item(things::block_door_item).active);
    // And the key can be taken again.
    place(cell(things::key_cell[0], things::key_cell[1]), 0);
    press_ctrl();
    EXPECT_TRUE(item(things::key_item).taken);
    EXPECT_EQ(inventory_count(things::key_id), 1);
}

// A load while the figures of the level's end show goes on playing from the
// save, whether the save has the things (the level loaded afresh) or not
// (the level kept).
TEST_F(demo_save_test, a_load_over_the_figures_goes_on_playing) {
    for (const bool things : {true, false}) {
        SCOPED_TRACE(things ? "with the things" : "without them");
        cvar_set_value("save_items", things ? 1.0f : 0.0f);
        place(cell(things::end_cell[0] - 2, things::end_cell[1]), 270);
        ASSERT_EQ(save_state("before_the_end"), 1);
        cvar_set_value("save_items", 1.0f);
        place(cell(things::end_cell[0], things::end_cell[1]), 270);
        ASSERT_TRUE(level_end_showing());
        loads_ = 0;
        load_state("before_the_end");
        EXPECT_EQ(loads_, things ? 1 : 0);
        EXPECT_FALSE(level_end_showing());
        EXPECT_TRUE(level_end_figures().empty());
        const float x = entity_position(player()).x;
        control_state.key_forward = 1;
        play(0.5f);
        control_state.key_forward = 0;
        EXPECT_GT(entity_position(player()).x, x + 100.0f) << "the game runs";
    }
}

TEST_F(demo_save_test, a_save_of_the_earlier_format_still_loads) {
    move(0, 1, 0, false);
    cvar_set_value("save_items", 0.0f);
    ASSERT_EQ(save_state("old"), 1);
    EXPECT_EQ(read_file("save/old").find("ITEMS"), std::string::npos);
    const vector3 at = entity_position(player());
    reload();
    load_state("old");
    EXPECT_NEAR(entity_position(player()).x, at.x, 1.0f) << "the player placed";
    EXPECT_EQ(block(0).position.x, block_cell(0).x) << "the things as the load left them";
    EXPECT_FALSE(item(things::block_door_item).active);
}

// However many kinds a save says are carried, only those the level knows
// load (a pickup of its generation, or a model or sprite it has); the rest
// are left out with one line in d_log.txt.
TEST_F(demo_save_test, a_save_carries_only_kinds_the_level_knows) {
    std::string text = "0 \"DEMO.PHD\"\nITEMS {\n carried 93 2\n carried 108 1\n";
    for (int id = 1000; id < 21000; ++id) text += " carried " + std::to_string(id) + " 1\n";
    text += " carried 129 1\n}\n";
    write_file("save/many", text);
    load_state("many");
    ASSERT_EQ(inventory_items.entries.size(), 3u);
    EXPECT_EQ(inventory_count(things::medipack_id), 2);
    EXPECT_EQ(inventory_count(things::medipack_look_id), 1) << "a model the level has";
    EXPECT_EQ(inventory_count(things::key_id), 1);
    const std::string log = read_file("d_log.txt");
    EXPECT_NE(log.find("carries 20000 kinds of things the level does not know"), std::string::npos) << log;
    EXPECT_EQ(log.find("carries", log.find("carries") + 1), std::string::npos) << "one line";
}

// A save's pose gives an item only its own model or a hole's done model.
TEST_F(demo_save_test, a_pose_takes_only_the_items_own_or_done_model) {
    const std::string hole = std::to_string(things::puzzle_hole_item), key = std::to_string(things::key_item);
    write_file("save/poses", "0 \"DEMO.PHD\"\nITEMS {\n pose " + key + " " + std::to_string(things::block_id) +
                                 " 0 0 0 -1\n pose " + hole + " " + std::to_string(things::puzzle_done_id) +
                                 " 0 0 0 -1\n}\n");
    load_state("poses");
    EXPECT_EQ(item(things::key_item).entity->model->id, static_cast<uint32_t>(things::key_id)) << "took a block's model";
    EXPECT_EQ(item(things::puzzle_hole_item).entity->model->id, things::puzzle_done_id);
}

class demo_end_test : public demo_things_test {
protected:
    void SetUp() override {
        std::filesystem::create_directories("scripts");
        write_file("scripts/level_list.lua", "levels = { 'data/demo/DEMO.PHD', 'data/demo/DEMO2.TR2' }");
        demo_things_test::SetUp();
    }
    // A fresh load of the demo under another level's name.
    void reload_as(const char* level) {
        TearDown();
        cvar_set_string("game_level", level);
        demo_things_test::SetUp();
    }
    temp_workdir dir_{"demo_end"};
};

// The end trigger finishes the level: the figures, then the next level of
// the list with the medipack carried and the key left behind.
TEST_F(demo_end_test, the_end_of_the_level_shows_its_figures_and_goes_on_to_the_next) {
    cvar_set_string("game_level", "data/demo/DEMO.PHD");
    inventory_add(things::key_id);
    inventory_add(things::medipack_id, 2);
    place(cell(things::end_cell[0] - 1, things::end_cell[1]), 270);
    EXPECT_FALSE(level_end_showing());
    place(cell(things::end_cell[0], things::end_cell[1]), 270);
    ASSERT_TRUE(level_end_showing());
    const std::vector<std::string>& figures = level_end_figures();
    ASSERT_EQ(figures.size(), 4u);
    EXPECT_EQ(figures[0], "Level complete");
    EXPECT_EQ(figures[2], "Pickups 0");
    EXPECT_EQ(figures[3], "Secrets 0 of 2");
    // The game stands still while they are shown.
    const vector3 at = entity_position(player());
    control_state.key_forward = 1;
    EXPECT_EQ(level_end_take_next(), "") << "at once";
    const std::string* first_line = figures.data();
    const char* first_text = figures[0].data();
    play(4.5f);
    control_state.key_forward = 0;
    EXPECT_EQ(entity_position(player()).x, at.x);
    // The lines drawn every frame are the ones made at the end.
    EXPECT_EQ(level_end_figures().data(), first_line);
    EXPECT_EQ(level_end_figures()[0].data(), first_text);
    EXPECT_EQ(level_end_take_next(), "data/demo/DEMO2.TR2");
    EXPECT_EQ(inventory_count(things::medipack_id), 2);
    EXPECT_EQ(inventory_count(things::key_id), 0);

    // The next level starts with what was carried (the engine's load names
    // it in game_level first); any other load does not.
    reload_as("data/demo/DEMO2.TR2");
    EXPECT_FALSE(level_end_showing());
    EXPECT_EQ(inventory_count(things::medipack_id), 2);
    reload_as("data/demo/DEMO2.TR2");
    EXPECT_EQ(inventory_count(things::medipack_id), 0);
}

// The next level's load failed (the running level stays): a level loaded
// later starts with nothing carried.
TEST_F(demo_end_test, after_the_next_level_failed_to_load_another_level_starts_empty) {
    cvar_set_string("game_level", "data/demo/DEMO.PHD");
    inventory_add(things::medipack_id, 2);
    place(cell(things::end_cell[0], things::end_cell[1]), 270);
    play(4.5f);
    ASSERT_EQ(level_end_take_next(), "data/demo/DEMO2.TR2");
    reload_as("data/other/LEVEL.PHD");
    EXPECT_EQ(inventory_count(things::medipack_id), 0);
}

TEST_F(demo_end_test, past_the_end_of_the_list_the_figures_stay) {
    for (const char* level : {"data/demo/DEMO2.TR2", "data/other/LEVEL.PHD"}) {
        SCOPED_TRACE(level);
        TearDown();
        demo_things_test::SetUp();
        cvar_set_string("game_level", level);
        place(cell(things::end_cell[0], things::end_cell[1]), 270);
        ASSERT_TRUE(level_end_showing());
        play(6.0f);
        EXPECT_EQ(level_end_take_next(), "");
        EXPECT_TRUE(level_end_showing());
    }
}

TEST_F(demo_end_test, a_list_that_can_not_be_read_is_said_so_and_the_figures_stay) {
    open_console();
    write_file("scripts/level_list.lua", "os.remove('save') levels = { 'data/demo/DEMO.PHD', 'data/demo/DEMO2.TR2' }");
    cvar_set_string("game_level", "data/demo/DEMO.PHD");
    place(cell(things::end_cell[0], things::end_cell[1]), 270);
    ASSERT_TRUE(level_end_showing());
    EXPECT_TRUE(console_has_line_starting("The level list \"scripts/level_list.lua\" can not be read: "));
    play(6.0f);
    EXPECT_EQ(level_end_take_next(), "");
    console_release();
}

TEST_F(demo_end_test, without_the_cvar_the_end_is_only_logged) {
    TearDown();
    load("game_level_list");
    place(cell(things::end_cell[0], things::end_cell[1]), 270);
    play(0.5f);
    EXPECT_FALSE(level_end_showing());
}

// Every layout's end is reached on foot: in the first the key's door stops
// the player until the key opens it; in the later ones, whose block and key
// are inert, both doors start open, and the end trigger ends the level.
class demo_layout_test : public ::testing::TestWithParam<int32_t> {
protected:
    void SetUp() override {
        played_level_open();
        played_cvars_set(shipped_on, true);
        bytes_ = lw::write_level(lw::demo_level(GetParam()));
        ASSERT_EQ(played_level_load_bytes(level_, bytes_, GetParam()), "");
        ASSERT_NE(engine_world.player, nullptr);
    }
    void TearDown() override {
        played_level_close(level_);
        played_cvars_set(shipped_on, false);
    }
    // From cell (gx, gy) facing heading, W held for that long or until the
    // level ends; where the player got to.
    static vector3 walk(int gx, int gy, float heading, float seconds) {
        entity& p = *engine_world.player;
        const vector3 at = {gx * 1024.0f + 512.0f, gy * 1024.0f + 512.0f + demo::plan_y, demo::ground + 16.0f};
        p.rot = {heading, 0, 0};
        entity_set_position(p, at);
        entity_update_transform(p);
        entity_set_animation(p, demo::anim::stand, 0);
        p.movetype = movetype_freefall;
        entity_place_body(engine_world, p);
        for (float t = 0; t < 0.5f; t += frame) game_update(frame);
        control_state.key_forward = 1;
        for (float t = 0; t < seconds && !level_end_showing(); t += frame) game_update(frame);
        control_state.key_forward = 0;
        return entity_position(p);
    }
    std::vector<uint8_t> bytes_;
    tr_level level_;
};

TEST_P(demo_layout_test, the_far_hall_and_the_end_are_reached_on_foot_where_the_things_are_inert) {
    const float far_hall_y = 27 * 1024.0f + demo::plan_y;
    const vector3 got = walk(things::door_gx, 25, 0, 2.0f);
    if (lw::is_tr1(GetParam())) {
        EXPECT_LT(got.y, far_hall_y) << "the key's door let the player through unopened";
        return;
    }
    EXPECT_GT(got.y, far_hall_y) << "the key's door stayed shut";
    // Past the inert bridge along the north row, through its pit's shallow end.
    const vector3 past = walk(things::bridge_cell[0] - 2, things::bridge_cell[1] + 1, 270, 3.0f);
    EXPECT_GT(past.x, (things::bridge_cell[0] + 1) * 1024.0f) << "the bridge's pit was not crossed";
    EXPECT_NEAR(past.z, demo::ground, 16.0f);
    walk(things::end_cell[0] - 2, things::end_cell[1], 270, 3.0f);
    EXPECT_TRUE(level_end_showing()) << "the end trigger was not reached";
}

std::string generation_name(const testing::TestParamInfo<int32_t>& info) {
    return "code_" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(every_layout, demo_layout_test, testing::ValuesIn(lw::demo::generations), generation_name);

}  // namespace
