// The game's console commands: goto moves the camera, room_info describes
// the camera's room and cell, pos prints where the player and the camera
// are, triggers lists what acts on an item and what lies underfoot.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/commands.h"
#include "console/console_fixture.h"
#include "game/camera.h"
#include "game/control.h"
#include "game/entity.h"
#include "game/game_commands.h"
#include "game/weapons.h"
#include "level_writer/trigger_levels.h"
#include "level_writer/write_level.h"
#include "played_level.h"
#include "world/floor_data.h"
#include "world/world.h"

namespace {

// Rooms with nothing in them but their index.
struct test_rooms {
    // Commands read the global engine_world and engine_camera, so a world held here is seen only
    // through pointers into it, such as engine_camera.current_room or an entity's ref->room.
    world w;
    explicit test_rooms(size_t n) {
        w.rooms.resize(n);
        w.room_count = static_cast<uint32_t>(n);
        for (size_t i = 0; i < n; ++i) {
            w.rooms[i].index = static_cast<uint32_t>(i);
            // With an identity transform a room's own coordinates equal world coordinates until a
            // test writes its translation into m[12] and m[13].
            matrix_identity(w.rooms[i].transform);
        }
    }
    // The reference points into the vector's storage, so it holds only while w.rooms is not
    // resized and this object lives.
    room& operator[](size_t i) { return w.rooms[i]; }
};

// Sets up the console before the game's commands are registered into it, then resets the camera,
// so each test types a line through replies() and compares what is printed and which globals
// changed.
class game_commands_test : public console_test {
protected:
    void SetUp() override {
        console_test::SetUp();
        init_console(128, 32);
        game_register_commands();
        camera_init(engine_camera);
    }
    void TearDown() override {
        // The camera is global, while the rooms it was pointed at are locals of the test body and
        // already destroyed here; clearing the pointer keeps it from dangling into the next test.
        engine_camera.current_room = nullptr;
        console_test::TearDown();
    }
};

}  // namespace

// Coordinates left out count as 0, so "goto 7" lands on (7, 0, 0).
TEST_F(game_commands_test, goto_moves_the_camera_and_switches_to_free_look) {
    struct row {
        const char* line;
        vector3 pos;
    } rows[] = {
        {"goto 100 -200.5 300", {100, -200.5f, 300}},
        {"goto 0 0", {0, 0, 0}},
        {"goto 7", {7, 0, 0}},
    };
    test_rooms t(1);
    for (const row& c : rows) {
        SCOPED_TRACE(c.line);
        // Cleared for each row, because the previous row's goto has left it at 1 and would hide a
        // goto that fails to set it.
        cvar_set_string("free_look", "0");
        engine_camera.pos = {1, 2, 3};
        engine_camera.current_room = &t[0];
        EXPECT_TRUE(replies(c.line).empty());
        EXPECT_EQ(engine_camera.pos.x, c.pos.x);
        EXPECT_EQ(engine_camera.pos.y, c.pos.y);
        EXPECT_EQ(engine_camera.pos.z, c.pos.z);
        EXPECT_EQ(cvar_get_value("free_look"), 1.0f);
        EXPECT_EQ(engine_camera.current_room, &t[0]);  // tracked by the next flight step
    }
}

// Alone it used to fly the camera to the origin, outside the level.
TEST_F(game_commands_test, goto_alone_prints_its_usage_and_changes_nothing) {
    test_rooms t(1);
    // Trailing blanks and a comment must both count as no arguments, not as a coordinate that
    // reads as 0.
    for (const char* line : {"goto", "goto   ", "goto // a comment"}) {
        SCOPED_TRACE(line);
        cvar_set_string("free_look", "0");
        engine_camera.pos = {1, 2, 3};
        engine_camera.current_room = &t[0];
        EXPECT_EQ(replies(line), std::vector<std::string>{"Usage: goto X Y Z"});
        EXPECT_EQ(engine_camera.pos.x, 1.0f);
        EXPECT_EQ(engine_camera.pos.y, 2.0f);
        EXPECT_EQ(engine_camera.pos.z, 3.0f);
        EXPECT_EQ(cvar_get_value("free_look"), 0.0f);
        EXPECT_EQ(engine_camera.current_room, &t[0]);
    }
}

TEST_F(game_commands_test, room_info_describes_the_camera_room_and_cell) {
    EXPECT_TRUE(replies("room_info").empty());  // no room: nothing

    test_rooms t(2);
    room& r = t[1];
    // Elements 12 and 13 are the translation in x and y: the room's corner lies at (2048, 1024),
    // so a cell lookup must subtract it first.
    r.transform.m[12] = 2048;
    r.transform.m[13] = 1024;
    r.sectors_x = 3;
    r.sectors_y = 2;
    r.sector_count = 6;
    r.sectors.resize(6);
    // Sectors are stored column by column, sectors_y to a column: index 5 gives column 5 / 2 = 2
    // and row 5 % 2 = 1.
    for (int i = 0; i < 6; ++i) {
        sector& s = r.sectors[i];
        s.room = &r;
        s.index_x = static_cast<int16_t>(i / 2);
        s.index_y = static_cast<int16_t>(i % 2);
    }
    sector& cell = r.sectors[1 + 2 * 2];  // column 2, row 1
    cell.floor = sector_solid;
    // Only the sector above is linked; the one below stays null, hence r_up = 1 and r_down = 0 in
    // the reply.
    cell.above = &r.sectors[0];
    cell.floor_polygon_count = 2;
    cell.ceiling_polygon_count = 1;
    cell.wall_polygon_count = 3;
    // Constructing a vector of two and swapping it in needs static_mesh only to be default
    // constructible, while resize would also need it to be movable.
    std::vector<static_mesh>(2).swap(r.static_meshes);
    r.static_count = 2;
    r.static_meshes[0].object_id = 10;
    r.static_meshes[1].object_id = 42;

    engine_camera.current_room = &r;
    // Less the room's corner this is (2148, 1524); divided by the cell size of 1024 it gives
    // column 2, row 1, the cell filled in above.
    engine_camera.pos = {2048 + 2 * 1024 + 100, 1024 + 1024 + 500, 0};
    EXPECT_EQ(replies("room_info"), (std::vector<std::string>{
                                        "ID = 1, x_sect = 3, y_sect = 2",
                                        "sect(2, 1), inpenitrable = 1, r_up = 1, r_down = 0",
                                        "f_poly = 2, c_poly = 1, w_poly = 3",
                                        "static[0].ID = 10",
                                        "static[1].ID = 42",
                                    }));

    // The cell's triggers, decoded; names for the known values, numbers for the others.
    cell.end_level_trigger = 1;
    // The last two numbers of a trigger are its first action and its action count: the pad takes
    // actions 0 to 2, type 12 takes action 3 alone. The mask prints as five binary digits, 0x1F as
    // 11111.
    engine_world.triggers = {{trigger_pad, 5, 1, 0x1F, 0, 0, 3}, {12, 0, 0, 0x01, 0, 3, 1}};
    engine_world.trigger_actions = {{action_item, 3, 0}, {action_camera, 2, 0x8010}, {action_end_level, 0, 0}, {20, 7, 0}};
    // The cell holds a range into engine_world.triggers, not into the test's own world, which is
    // why the lists above are filled there.
    cell.first_trigger = 0;
    cell.trigger_count = 2;
    engine_camera.pos = {2048 + 2 * 1024 + 100, 1024 + 1024 + 500, 0};
    const std::vector<std::string> lines = replies("room_info");
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[5], "end level: yes");
    EXPECT_EQ(lines[6], "trigger pad mask 11111 timer 5 once: activate item 3, camera 2, end level 0");
    EXPECT_EQ(lines[7], "trigger type 12 mask 00001 timer 0: action 20 7");
    // The cell still claims two triggers after this, so the camera must not stand in it again
    // unless the lists are refilled.
    engine_world.triggers.clear();
    engine_world.trigger_actions.clear();

    // Outside the cell grid: the room line only.
    engine_camera.pos = {0, 0, 0};
    EXPECT_EQ(replies("room_info"), (std::vector<std::string>{"ID = 1, x_sect = 3, y_sect = 2"}));
}


TEST_F(game_commands_test, pos_prints_room_position_heading_and_the_camera_as_directions_faced) {
    engine_world.player = nullptr;
    engine_camera.pos = {10, 20, 30};
    // A printed yaw is the angle in degrees plus 180, wrapped into 0 to 360: -pi gives 0, pi / 2
    // gives 270 and 0 gives 180.
    camera_angles = {static_cast<float>(-M_PI), 0, 0};  // behind a player facing north
    EXPECT_EQ(replies("pos"), (std::vector<std::string>{"camera 10 20 30 yaw 0.0"}));

    // 91 rooms, so that index 90 exists for the player to stand in.
    test_rooms t(91);
    entity* player = entity_new();
    player->ref->room = &t[90];
    entity_set_position(*player, {78336, 12800, 1024});
    engine_world.player = player;
    // Headings are wrapped the same way but without the half turn: -90 prints as 270 and 450 as
    // 90.
    struct row {
        float heading, yaw;  // the player's rot.x in degrees, the camera's yaw in radians
        const char* line;
    } rows[] = {
        {0.0f, static_cast<float>(-M_PI), "room 90 pos 78336 12800 1024 heading 0.0 camera 10 20 30 yaw 0.0"},
        {-90.0f, static_cast<float>(M_PI / 2), "room 90 pos 78336 12800 1024 heading 270.0 camera 10 20 30 yaw 270.0"},
        {450.0f, 0.0f, "room 90 pos 78336 12800 1024 heading 90.0 camera 10 20 30 yaw 180.0"},
    };
    for (const row& r : rows) {
        player->rot.x = r.heading;
        camera_angles.x = r.yaw;
        EXPECT_EQ(replies("pos"), (std::vector<std::string>{r.line}));
    }
    player->ref->room = nullptr;
    EXPECT_EQ(replies("pos")[0].substr(0, 8), "room -1 ");
    // With health its hit points and air end the line, a part counting whole.
    cvar_set_value("player_health", 1.0f);
    // A started point counts as a whole one, so 499.25 prints as 500.
    player->vitals.health = 499.25f;
    player->vitals.air = 0.0f;
    const std::string line = replies("pos")[0];
    // With weapons the weapon chosen and how far it is out come before them.
    cvar_set_value("weapons", 1.0f);
    const int32_t version = engine_world.game_version;
    engine_world.game_version = 0;  // the first generation's
    // Taken before weapons_state is touched, so it shows the state at rest: pistols, holstered.
    const std::string holstered = replies("pos")[0];
    weapons_state.current = weapon::uzis;
    weapons_state.phase = arms_phase::ready;
    const std::string drawn = replies("pos")[0];
    weapons_state = player_weapons{};
    engine_world.game_version = version;
    cvar_set_value("weapons", 0.0f);
    cvar_set_value("player_health", 0.0f);
    // The expected ending is 17 characters long, so this also proves that nothing follows the air.
    EXPECT_EQ(line.substr(line.size() - 17), " health 500 air 0");
    EXPECT_NE(holstered.find("yaw 180.0 weapon pistols holstered health 500 air 0"), std::string::npos) << holstered;
    EXPECT_NE(drawn.find("yaw 180.0 weapon uzis ready health 500 air 0"), std::string::npos) << drawn;
    // The global pointer is dropped before the entity is deleted, so no command can reach a freed
    // player.
    engine_world.player = nullptr;
    entity_delete(player);
    camera_angles = {0, 0, 0};
}

// The trigger level's door is opened by a pad and a switch; an antipad on
// the cell beside the pad shuts it.
TEST_F(game_commands_test, triggers_lists_the_cells_acting_on_an_item_and_the_triggers_underfoot) {
    namespace ts = lw::trigger_sample;
    lw::level desc = lw::trigger_level(lw::tr1, trigger_pad);
    // Taken before the insert: the old size is the index of the first appended word, which the
    // sector's fd_index must name.
    const uint16_t at = static_cast<uint16_t>(desc.floor_data.size());
    // Three words: the antipad trigger with the end bit 0x8000, its mask 0x1F in bits 9 to 13 with
    // timer 0, and one action on the door item, whose own 0x8000 ends the action list.
    desc.floor_data.insert(desc.floor_data.end(), {0x8000 | trigger_antipad << 8 | floor_trigger, 0x1F << 9,
                                                   static_cast<uint16_t>(0x8000 | ts::door_item)});
    // Column 2, row 1, again stored column by column, which the reply lists as cell (2, 1).
    desc.rooms[0].sectors[2 * desc.rooms[0].num_z_sectors + 1].fd_index = at;
    std::vector<uint8_t> bytes = lw::write_level(desc);
    tr_level level;
    played_level_open();
    ASSERT_EQ(played_level_load_bytes(level, bytes, lw::tr1), "");
    EXPECT_EQ(replies("triggers 3"), (std::vector<std::string>{
                                         "3 triggers act on item 3",
                                         "  room 0 cell (1, 1): pad, mask 11111, timer 0",
                                         "  room 0 cell (1, 2): switch, mask 11111, timer 0, switch item 4",
                                         "  room 0 cell (2, 1): antipad, mask 11111, timer 0",
                                     }));
    // Item 4 is found as the switch that works the trigger, not as a target of its actions, so
    // both roles count as acting on an item.
    EXPECT_EQ(replies("triggers 4"), (std::vector<std::string>{
                                         "1 trigger acts on item 4",
                                         "  room 0 cell (1, 2): switch, mask 11111, timer 0, switch item 4",
                                     }));
    EXPECT_EQ(replies("triggers 0"), std::vector<std::string>{"0 triggers act on item 0"});

    replies("tp -1536 -5632 16");
    EXPECT_EQ(replies("triggers"), (std::vector<std::string>{
                                       "Player on room 0 cell (1, 1): 1 triggers",
                                       "trigger pad mask 11111 timer 0: activate item 3",
                                   }));
    // In free look both tp and the bare triggers command turn from the player to the camera.
    cvar_set_value("free_look", 1.0f);
    replies("tp 2560 -5632 16");
    EXPECT_EQ(replies("triggers"), (std::vector<std::string>{
                                       "Camera on room 1 cell (2, 1): 1 triggers",
                                       "trigger trigger mask 11111 timer 0: flipmap 0",
                                   }));
    cvar_set_value("free_look", 0.0f);

    // "off" comes last among the rows, so the cvar is back at 0 for the check after the loop.
    const struct {
        const char* line;
        const char* reply;
    } rows[] = {
        {"triggers 5", "No item 5: the level has items 0 to 4"},
        {"triggers -1", "No item -1: the level has items 0 to 4"},
        {"triggers door", "Usage: triggers [ITEM | on | off]"},
        {"triggers on", "triggers = \"1\""},
        {"triggers off", "triggers = \"0\""},
    };
    for (const auto& c : rows) EXPECT_EQ(replies(c.line), std::vector<std::string>{c.reply}) << c.line;
    EXPECT_EQ(cvar_get_value("triggers"), 0.0f);
    played_level_close(level);
    // Item 1 was valid while the level was open, so this shows that the missing level is reported
    // ahead of the item range.
    EXPECT_EQ(replies("triggers 1"), std::vector<std::string>{"No level loaded"});
}
