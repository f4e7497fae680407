// "tp" on the written demo level and on the real first-generation level
// (ENGINE_TEST_LEVELS): to a room's floor spot, to a point, in free look the
// camera, and the bad cases that leave everything as it was.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "console/commands.h"
#include "console/console_fixture.h"
#include "console/cvar.h"
#include "game/camera.h"
#include "game/entity.h"
#include "game/game_commands.h"
#include "game/game_update.h"
#include "game/item_kinds.h"
#include "game/teleport.h"
#include "level/level_file.h"
#include "level/textiles.h"
#include "level_writer/demo_level.h"
#include "level_writer/trigger_levels.h"
#include "level_writer/write_level.h"
#include "physics/physics.h"
#include "played_level.h"
#include "support/fatal_catcher.h"
#include "support/test_levels.h"
#include "world/flipmap.h"
#include "world/world.h"
#include "world/world_build.h"

namespace {

namespace demo = lw::demo;

// Fixed step of simulated time. play adds it up until the asked time is reached, so play(1.0f)
// runs about 60 updates.
constexpr float frame = 1.0f / 60.0f;

// The console with the game's commands over a level played as the engine
// plays it.
class teleport_test : public console_test {
protected:
    void SetUp() override {
        console_test::SetUp();
        init_console(160, 32);
        game_register_commands();
        played_level_open();
    }
    void TearDown() override {
        played_level_close(level_);
        engine_camera.current_room = nullptr;
        console_test::TearDown();
    }
    void build(const std::function<void()>& read) {
        ASSERT_EQ(played_level_load(level_, read), "");
        ASSERT_NE(engine_world.player, nullptr);
        ASSERT_NE(engine_world.player->body, nullptr);
    }
    // The trigger level, room 2 with its alternate room 3, after edit.
    void build_flip_level(const std::function<void(lw::level&)>& edit) {
        lw::level desc = lw::trigger_level(lw::tr1);
        edit(desc);
        bytes_ = lw::write_level(desc);
        build([&] { read_level(level_, SDL_RWFromMem(bytes_.data(), static_cast<int>(bytes_.size())), lw::tr1); });
    }
    void build_demo() {
        bytes_ = lw::write_level(lw::demo_level());
        build([&] { read_level(level_, SDL_RWFromMem(bytes_.data(), static_cast<int>(bytes_.size())), lw::tr1); });
    }

    // Valid only after a build has succeeded, as it dereferences the world's player without a
    // check.
    static entity& player() { return *engine_world.player; }
    // Gives -1 when the player has no ref or is in no room, so a comparison with a room index
    // fails cleanly instead of crashing.
    static int player_room() {
        return player().ref && player().ref->room ? static_cast<int>(player().ref->room->index) : -1;
    }
    // Runs whole game updates, with physics and falling, so a player put slightly above a floor
    // has time to land on it.
    static void play(float seconds) {
        for (float t = 0; t < seconds; t += frame) game_update(frame);
    }
    // Everything tp may move.
    struct snapshot {
        vector3 player, body, camera, rot;
        int room;
        // The word struct is needed here: the int member named room, just above, hides the type of
        // the same name inside this struct.
        struct room* camera_room;
        float free_look;
        bool operator==(const snapshot& o) const {
            return same(player, o.player) && same(body, o.body) && same(camera, o.camera) && same(rot, o.rot) &&
                   room == o.room && camera_room == o.camera_room && free_look == o.free_look;
        }
        // Exact comparison on purpose: a refused command must not write a position at all, so even
        // a rounding difference counts as a change.
        static bool same(const vector3& a, const vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    };
    static snapshot now() {
        return {entity_position(player()), physics_body_origin(player().body), engine_camera.pos, player().rot,
                player_room(), engine_camera.current_room, cvar_get_value("free_look")};
    }

    // LEVEL1.PHD from ENGINE_TEST_LEVELS; false (saying why) without it.
    bool build_real_level1(std::string& why_not) {
        std::string path;
        // The length test comes first because size() - 10 would wrap around for a shorter name.
        // The loop does not stop at a match, so with several matching files the last one is used.
        for (const std::string& f : test_level_files(&why_not))
            if (f.size() >= 10 && f.compare(f.size() - 10, 10, "LEVEL1.PHD") == 0) path = f;
        if (path.empty()) {
            // A reason already given by test_level_files is kept; this one is for a list that was
            // found but lacks the file.
            if (why_not.empty()) why_not = "LEVEL1.PHD is not among the test levels";
            return false;
        }
        build([&] { open_level(level_, path.c_str(), detect_level_version(path.c_str())); });
        return true;
    }

    std::vector<uint8_t> bytes_;
    tr_level level_;
};

}  // namespace

TEST_F(teleport_test, tp_to_a_point_puts_the_player_there_in_the_room_found_there) {
    build_demo();
    for (const demo::place& p : demo::room_places()) {
        SCOPED_TRACE(demo::room_names[p.room]);
        char line[96];
        // The command gets the point as text with one decimal, so the float comparisons below rely
        // on places whose coordinates need no more digits than that.
        snprintf(line, sizeof line, "tp %.1f %.1f %.1f", p.x, p.y, p.z);
        const std::vector<std::string> printed = replies(line);
        ASSERT_EQ(printed.size(), 1u);
        // rfind with position 0 tests only the start of the string. The comma after the number
        // matters: without it, an expected room 1 would also accept a reply about room 10.
        EXPECT_EQ(printed[0].rfind("Player: room " + std::to_string(p.room) + ",", 0), 0u) << printed[0];
        const vector3 at = entity_position(player());
        EXPECT_FLOAT_EQ(at.x, static_cast<float>(p.x));
        EXPECT_FLOAT_EQ(at.y, static_cast<float>(p.y));
        EXPECT_FLOAT_EQ(at.z, static_cast<float>(p.z));
        EXPECT_EQ(player_room(), p.room);
        // The entity's position is at the feet while the body's origin is at the middle of the
        // capsule, hence the half height between them. Checking it shows that the body was moved
        // along with the entity.
        EXPECT_FLOAT_EQ(physics_body_origin(player().body).z, static_cast<float>(p.z) + player_capsule_half_height);
        // No falling speed may be carried over from the place before.
        EXPECT_EQ(physics_body_velocity(player().body).z, 0.0f);
    }
}

TEST_F(teleport_test, tp_to_a_room_stands_the_player_on_its_floor_and_refuses_the_pool) {
    build_demo();
    for (int index = 0; index < demo::room_count; ++index) {
        SCOPED_TRACE(demo::room_names[index]);
        const std::vector<std::string> printed = replies(("tp " + std::to_string(index)).c_str());
        ASSERT_EQ(printed.size(), 1u);
        // Bit 0 of the flags marks a water room. There the refusal is expected, and the round ends
        // before the checks for a standing player.
        if (engine_world.rooms[index].flags & 1) {
            EXPECT_EQ(printed[0], "Room " + std::to_string(index) +
                                      " has no floor for the player (solid, water or too low everywhere)");
            continue;
        }
        EXPECT_EQ(printed[0].rfind("Player: room " + std::to_string(index) + ",", 0), 0u) << printed[0];
        play(1.0f);
        const vector3 at = entity_position(player());
        EXPECT_EQ(player_room(), index);
        // The feet rest on the floor, which is the room's lower boundary. Testing one unit higher
        // keeps rounding from putting the point outside the room.
        EXPECT_TRUE(room_contains_point(engine_world.rooms[index], at + vector3{0, 0, 1}));
        EXPECT_NEAR(at.z, floor_under(at), 8.0f);
    }
}

TEST_F(teleport_test, tp_item_puts_the_player_in_front_of_it_facing_it) {
    build_demo();
    const std::vector<level_item>& items = engine_world.level_items;
    // The cast gives the three ids one common type, which the braced list in a range for needs.
    for (uint32_t id : {demo::door_id, demo::ornament_id, static_cast<uint32_t>(demo::plant_item_id)}) {
        SCOPED_TRACE("object id " + std::to_string(id));
        size_t index = 0;
        while (index < items.size() && items[index].object_id != id) index++;
        // The search ends at items.size() when no item has the id, so this must stop the test
        // before the index is used.
        ASSERT_LT(index, items.size());
        const level_item& item = items[index];
        const std::vector<std::string> printed = replies(("tp item " + std::to_string(index)).c_str());
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0].rfind("Player: room ", 0), 0u) << printed[0];
        const vector3 at = entity_position(player());
        const vector3 away = at - item.position;
        // Only the horizontal distance is fixed. The height is left out because the player stands
        // on the floor there, whatever the item's own height is.
        EXPECT_NEAR(std::sqrt(away.x * away.x + away.y * away.y), 1024.0f, 0.5f);
        // Facing the item: the heading's direction points from the player to it.
        const double h = player().rot.x * M_PI / 180.0;
        // Heading 0 looks along +y and 90 along -x. With the player 1024 to the +x side of the
        // item, away is (1024, 0) and the heading must be 90: -sin gives -1024, equal to -away.x,
        // and cos gives 0.
        EXPECT_NEAR(-std::sin(h) * 1024.0, -away.x, 1.0);
        EXPECT_NEAR(std::cos(h) * 1024.0, -away.y, 1.0);
        ASSERT_NE(player().ref->room, nullptr);
        EXPECT_TRUE(room_contains_point(*player().ref->room, at + vector3{0, 0, 1}));
        play(1.0f);
        const vector3 settled = entity_position(player());
        EXPECT_NEAR(settled.z, floor_under(settled), 8.0f);
    }
}

TEST_F(teleport_test, in_free_look_tp_moves_the_camera_and_leaves_the_player) {
    build_demo();
    cvar_set_value("free_look", 1.0f);
    const vector3 before = entity_position(player());
    const demo::place p = demo::room_places()[demo::shrine];
    char line[96];
    // The point is 300 above the shrine's place, and the camera must end at exactly that height:
    // in free look nothing is dropped to the floor.
    snprintf(line, sizeof line, "tp %.1f %.1f %.1f", p.x, p.y, p.z + 300);
    EXPECT_EQ(replies(line).size(), 1u);
    EXPECT_FLOAT_EQ(engine_camera.pos.x, static_cast<float>(p.x));
    EXPECT_FLOAT_EQ(engine_camera.pos.z, static_cast<float>(p.z + 300));
    ASSERT_NE(engine_camera.current_room, nullptr);
    EXPECT_EQ(engine_camera.current_room->index, static_cast<uint32_t>(demo::shrine));

    EXPECT_EQ(replies("tp 2").size(), 1u);
    EXPECT_EQ(engine_camera.current_room->index, 2u);
    // With only a room number the exact spot is up to the command, so the test asks just that the
    // camera is inside that room.
    EXPECT_TRUE(room_contains_point(engine_world.rooms[2], engine_camera.pos));
    // No game update has run since the position was saved, so it must be equal to the last bit.
    EXPECT_TRUE(snapshot::same(entity_position(player()), before));
}

TEST_F(teleport_test, bad_cases_say_why_and_change_nothing) {
    build_demo();
    play(0.5f);
    const std::string past_last = "tp " + std::to_string(demo::room_count);
    const std::string no_room = "the level has rooms 0 to " + std::to_string(demo::room_count - 1);
    const std::string past_last_reply = "No room " + std::to_string(demo::room_count) + ": " + no_room;
    const std::string minus_one_reply = "No room -1: " + no_room;
    const struct {
        const char* line;
        const char* reply;
    } rows[] = {
        {"tp", "Usage: tp ROOM | tp X Y Z | tp item N"},
        {"tp 1 2", "Usage: tp ROOM | tp X Y Z | tp item N"},
        {"tp 1 2 3 4", "Usage: tp ROOM | tp X Y Z | tp item N"},
        {"tp abc", "Usage: tp ROOM | tp X Y Z | tp item N"},
        {"tp 1.5", "Usage: tp ROOM | tp X Y Z | tp item N"},
        {"tp 1 2 nan", "Usage: tp ROOM | tp X Y Z | tp item N"},
        {past_last.c_str(), past_last_reply.c_str()},
        {"tp -1", minus_one_reply.c_str()},
        {"tp 99999999999999999999", "Usage: tp ROOM | tp X Y Z | tp item N"},
        {"tp 0 0 0", "No room at 0 0 0"},
        {"tp 1e30 0 0", "No room at 1e+30 0 0"},
        {"tp item", "Usage: tp ROOM | tp X Y Z | tp item N"},
        {"tp item x", "Usage: tp ROOM | tp X Y Z | tp item N"},
        {"tp item 1 2", "Usage: tp ROOM | tp X Y Z | tp item N"},
        {"tp item -1", nullptr},
        {"tp item 9999", nullptr},
    };
    const std::string no_item = "the level has items 0 to " + std::to_string(engine_world.level_items.size() - 1);
    for (bool flying : {false, true}) {
        cvar_set_value("free_look", flying ? 1.0f : 0.0f);
        for (const auto& c : rows) {
            SCOPED_TRACE(c.line);
            const snapshot before = now();
            const std::string reply =
                c.reply ? c.reply : "No item " + std::string(c.line).substr(8) + ": " + no_item;
            EXPECT_EQ(replies(c.line), std::vector<std::string>{reply});
            EXPECT_TRUE(now() == before);
        }
        const snapshot before = now();
        EXPECT_EQ(replies(("tp " + std::to_string(demo::cistern)).c_str()).size(), 1u);  // the water room
        EXPECT_TRUE(now() == before);
    }
}

// A room that is not in place (an alternate room) is refused: the player
// would stand in no room and fall for good. The links of a damaged level
// that would leave a room in place in no flip state (a room its own
// alternate, a cycle, a chain) are dropped by the build, so the player's
// start and every other room stay in the level. Flipped, the alternate is
// in place and the room it replaced is refused.
TEST_F(teleport_test, tp_to_a_room_that_is_not_in_place_is_refused) {
    namespace ts = lw::trigger_sample;
    const struct {
        const char* label;
        std::function<void(lw::level&)> edit;
        int refused;
    } cases[] = {
        {"an alternate room", [](lw::level&) {}, ts::alternate_room},
        {"the start's room its own alternate", [](lw::level& l) { l.rooms[0].alternate_room = 0; },
         ts::alternate_room},
        {"a cycle", [](lw::level& l) { l.rooms[ts::alternate_room].alternate_room = ts::flip_room; }, ts::flip_room},
        {"a chain", [](lw::level& l) { l.rooms[1].alternate_room = ts::flip_room; }, ts::alternate_room},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        build_flip_level(c.edit);
        play(0.2f);
        EXPECT_EQ(player_room(), 0) << "the player starts in the level";
        for (bool flying : {false, true}) {
            cvar_set_value("free_look", flying ? 1.0f : 0.0f);
            const snapshot before = now();
            EXPECT_EQ(replies(("tp " + std::to_string(c.refused)).c_str()),
                      std::vector<std::string>{"Room " + std::to_string(c.refused) +
                                               " is not in place: a flipmap has another room there now"});
            EXPECT_TRUE(now() == before);
        }
        cvar_set_value("free_look", 0.0f);
        for (int index = 0; index < static_cast<int>(engine_world.room_count); ++index) {
            if (index == c.refused) continue;
            const std::vector<std::string> printed = replies(("tp " + std::to_string(index)).c_str());
            ASSERT_EQ(printed.size(), 1u);
            EXPECT_EQ(printed[0].rfind("Player: room " + std::to_string(index) + ",", 0), 0u) << printed[0];
            play(0.5f);
            EXPECT_EQ(player_room(), index);
        }
        played_level_close(level_);
        played_level_open();
    }

    build_flip_level([](lw::level&) {});
    ASSERT_TRUE(world_flip(engine_world, 0));
    EXPECT_EQ(replies(("tp " + std::to_string(ts::flip_room)).c_str()),
              std::vector<std::string>{"Room " + std::to_string(ts::flip_room) +
                                       " is not in place: a flipmap has another room there now"});
    const std::vector<std::string> printed = replies(("tp " + std::to_string(ts::alternate_room)).c_str());
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].rfind("Player: room " + std::to_string(ts::alternate_room) + ",", 0), 0u) << printed[0];
    play(1.0f);
    EXPECT_EQ(player_room(), ts::alternate_room);
}

// The item count itself is one past the last item: refused, nothing read
// beyond the list. The last item is taken.
TEST_F(teleport_test, tp_item_refuses_the_item_count) {
    build_demo();
    play(0.5f);
    const size_t count = engine_world.level_items.size();
    ASSERT_GT(count, 0u);
    const snapshot before = now();
    EXPECT_EQ(replies(("tp item " + std::to_string(count)).c_str()),
              std::vector<std::string>{"No item " + std::to_string(count) + ": the level has items 0 to " +
                                       std::to_string(count - 1)});
    EXPECT_TRUE(now() == before);
    const std::vector<std::string> last = replies(("tp item " + std::to_string(count - 1)).c_str());
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].rfind("No item ", 0), std::string::npos) << last[0];
}

// No build is called, so there is no player here and the helpers that use it must stay out of this
// test.
TEST_F(teleport_test, without_a_level_tp_says_so) {
    EXPECT_EQ(replies("tp 0"), std::vector<std::string>{"No level loaded"});
}

// Every room of a real level: the player ends on a floor inside it, or the
// room is one the player cannot stand in and nothing moves.
TEST_F(teleport_test, tp_to_every_room_of_the_real_level) {
    std::string why_not;
    if (!build_real_level1(why_not)) GTEST_SKIP() << why_not;
    int placed = 0;
    for (uint32_t index = 0; index < engine_world.room_count; ++index) {
        SCOPED_TRACE("room " + std::to_string(index));
        const room& r = engine_world.rooms[index];
        // Taken anew for each room, because the player starts from wherever the previous round
        // left it.
        const snapshot before = now();
        const std::vector<std::string> printed = replies(("tp " + std::to_string(index)).c_str());
        ASSERT_EQ(printed.size(), 1u);
        // The reply decides which checks follow: either the player was placed, or the text must be
        // exactly the refusal and the state untouched.
        if (printed[0].rfind("Player: ", 0) != 0) {
            EXPECT_EQ(printed[0], "Room " + std::to_string(index) +
                                      " has no floor for the player (solid, water or too low everywhere)");
            EXPECT_TRUE(now() == before);
            continue;
        }
        placed++;
        play(1.0f);
        const vector3 at = entity_position(player());
        EXPECT_EQ(player_room(), static_cast<int>(index));
        EXPECT_TRUE(room_contains_point(r, at + vector3{0, 0, 1}));
        EXPECT_NEAR(at.z, floor_under(at), 8.0f);
    }
    // Without this, a command that refused every room would pass the loop. Refusals are allowed,
    // but more than half of the rooms must accept the player.
    EXPECT_GT(placed, static_cast<int>(engine_world.room_count) / 2);
}

// A switch is worked from its own cell, facing its wall: after tp item the
// action key works it at once and the door it names opens.
TEST_F(teleport_test, tp_item_to_a_switch_stands_the_player_at_it_facing_the_wall_and_ctrl_works_it) {
    cvar_set_value("triggers", 1.0f);
    struct place {
        const char* level;
        uint32_t lever, door;
        float heading;  // 0 north, 90 west
    } places[] = {{"demo", demo::switch_item, demo::vault_door_item, 90.0f}, {"LEVEL1.PHD", 52, 35, 90.0f}};
    for (const place& c : places) {
        SCOPED_TRACE(c.level);
        std::string why_not;
        if (std::string(c.level) == "demo") {
            build_demo();
        } else if (!build_real_level1(why_not)) {
            std::cout << "skipped: " << why_not << "\n";
            continue;
        }
        const level_item& lever = engine_world.level_items.at(c.lever);
        const level_item& door = engine_world.level_items.at(c.door);
        ASSERT_FALSE(door.active);
        const std::vector<std::string> printed = replies(("tp item " + std::to_string(c.lever)).c_str());
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0].rfind("Player: room " + std::to_string(lever.room->index) + ", ", 0), 0u) << printed[0];
        const vector3 at = entity_position(player());
        EXPECT_NEAR(at.x, lever.position.x, 0.5f);
        EXPECT_NEAR(at.y, lever.position.y, 0.5f);
        EXPECT_NEAR(std::remainder(player().rot.x - c.heading, 360.0f), 0.0f, 0.01f);
        play(0.5f);
        control_state.key_ctrl = 1;
        play(0.1f);
        control_state.key_ctrl = 0;
        play(0.5f);
        EXPECT_TRUE(door.active) << "the switch worked from where tp put the player";
        played_level_close(level_);
        played_level_open();
    }
    cvar_set_value("triggers", 0.0f);
}

// A block is used from a free cell beside it on its own floor: after tp
// item the player faces it squarely along a cell axis and Ctrl readies it.
// Block B has a step in front of it, block C block D, and block A, turned
// off the axes here, stands square to them all the same.
TEST_F(teleport_test, tp_item_to_a_block_faces_it_from_a_free_cell_and_ctrl_readies_it) {
    const char* const cvars[] = {"items_blocks", "char_state_ids", "player_ground", "char_anim_commands"};
    for (const char* name : cvars) cvar_set_value(name, 1.0f);
    cvar_set_value("step_height", 256.0f);
    lw::level desc = lw::demo_level();
    desc.entities.at(demo::things::first_block_item).angle = 30 * 65536 / 360;
    bytes_ = lw::write_level(desc);
    build([&] { read_level(level_, SDL_RWFromMem(bytes_.data(), static_cast<int>(bytes_.size())), lw::tr1); });
    for (int which = 0; which < 4; ++which) {
        SCOPED_TRACE("block " + std::to_string(which));
        const level_item& block = engine_world.level_items.at(demo::things::first_block_item + which);
        ASSERT_EQ(static_cast<item_kind>(block.kind), item_kind::block);
        const std::vector<std::string> printed =
            replies(("tp item " + std::to_string(demo::things::first_block_item + which)).c_str());
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0].rfind("Player: room ", 0), 0u) << printed[0];
        const vector3 away = entity_position(player()) - block.position;
        EXPECT_NEAR(std::fabs(away.x) + std::fabs(away.y), 1024.0f, 0.5f);
        EXPECT_TRUE(std::fabs(away.x) < 0.5f || std::fabs(away.y) < 0.5f) << "not along a cell axis";
        EXPECT_NEAR(away.z, 0.0f, 8.0f) << "not on the block's floor";
        const double h = player().rot.x * M_PI / 180.0;
        EXPECT_NEAR(-std::sin(h) * 1024.0, -away.x, 1.0);
        EXPECT_NEAR(std::cos(h) * 1024.0, -away.y, 1.0);
        for (int other = 0; other < 4; ++other) {
            const vector3 d = entity_position(player()) -
                              engine_world.level_items[demo::things::first_block_item + other].position;
            EXPECT_FALSE(std::fabs(d.x) < 512.0f && std::fabs(d.y) < 512.0f) << "inside block " << other;
        }
        play(0.3f);
        control_state.key_ctrl = 1;
        play(0.3f);
        EXPECT_EQ(entity_animation(player())->state_id, 38u) << "Ctrl did not ready the block";
        control_state.key_ctrl = 0;
        play(0.5f);
    }
    for (const char* name : cvars) cvar_set_value(name, 0.0f);
    cvar_set_value("step_height", 0.0f);
}

// Every item of a real level, sprite items included: the player ends on a
// floor next to it (at a switch in its cell), or nothing moves and the
// reply says so.
TEST_F(teleport_test, tp_to_every_item_of_the_real_level) {
    std::string why_not;
    if (!build_real_level1(why_not)) GTEST_SKIP() << why_not;
    const std::vector<level_item>& items = engine_world.level_items;
    ASSERT_FALSE(items.empty());
    size_t placed = 0;
    for (size_t index = 0; index < items.size(); ++index) {
        SCOPED_TRACE("item " + std::to_string(index));
        const snapshot before = now();
        const std::vector<std::string> printed = replies(("tp item " + std::to_string(index)).c_str());
        ASSERT_EQ(printed.size(), 1u);
        if (printed[0].rfind("Player: ", 0) != 0) {
            EXPECT_EQ(printed[0], "No floor for the player next to item " + std::to_string(index));
            EXPECT_TRUE(now() == before);
            continue;
        }
        placed++;
        const vector3 away = entity_position(player()) - items[index].position;
        const float distance = std::sqrt(away.x * away.x + away.y * away.y);
        if (distance > 0.5f) {
            EXPECT_NEAR(distance, 1024.0f, 0.5f);
        }
        play(1.0f);
        const vector3 at = entity_position(player());
        ASSERT_NE(player().ref->room, nullptr);
        EXPECT_TRUE(room_contains_point(*player().ref->room, at + vector3{0, 0, 1}));
        // The spot may be sloped: the capsule's round end rests on a slope
        // of up to 45 degrees at most 128 * (sqrt(2) - 1) above the point
        // under its axis.
        const float above = at.z - floor_under(at);
        EXPECT_GE(above, -8.0f);
        EXPECT_LE(above, 56.0f);
    }
    EXPECT_GT(placed, items.size() / 2);
}

// Found once on the real level: after "tp item 19" the player stood locked
// in animation 108, swimming on the spot on dry land, where W only turned
// it and nothing but the key that plays 103 freed it. The way in: the key
// that plays 110 (treading water), then W and Space, as the rows for water
// lead from there. Out of water such an animation now gives way to
// standing, and a tp always stands the player.
TEST_F(teleport_test, a_swimming_animation_on_dry_land_does_not_lock_the_player) {
    std::string why_not;
    if (!build_real_level1(why_not)) GTEST_SKIP() << why_not;
    for (const char* name : {"char_state_ids", "player_ground", "player_swim"}) cvar_set_value(name, 1.0f);
    cvar_set_value("step_height", 256.0f);
    replies("tp item 19");
    play(0.5f);
    const vector3 start = entity_position(player());

    entity_set_animation(player(), 110, 0);
    control_state.key_forward = 1;
    play(0.5f);
    control_state.key_jump = 1;
    play(0.3f);
    control_state.key_jump = 0;
    play(1.0f);
    control_state.key_forward = 0;
    play(1.0f);
    const uint32_t state = player().model->animations[player().anim].state_id;
    EXPECT_NE(player().anim, 108);
    EXPECT_NE(state, 13u) << "still treading under water";
    EXPECT_GT(vector_length(entity_position(player()) - start), 300.0f) << "W ran it away";

    // Put in 108 itself, a tp stands it again.
    entity_set_animation(player(), 108, 0);
    replies("tp item 19");
    EXPECT_EQ(player().anim, player_start_animation);
    for (const char* name : {"char_state_ids", "player_ground", "player_swim", "step_height"}) cvar_set_value(name, 0.0f);
}

// Entering free look (goto) while the player ran let its frictionless body
// slide on by itself, about 3000 units in 3 s.
TEST_F(teleport_test, the_players_body_stops_when_free_look_begins) {
    build_demo();
    play(0.5f);
    control_state.key_forward = 1;
    play(1.0f);
    ASSERT_GT(vector_length(physics_body_velocity(player().body)), 500.0f) << "running";
    const vector3 at = physics_body_origin(player().body);
    replies("goto 0 0 0");
    ASSERT_EQ(cvar_get_value("free_look"), 1.0f);
    play(3.0f);
    control_state.key_forward = 0;
    const vector3 moved = physics_body_origin(player().body) - at;
    EXPECT_LT(std::sqrt(moved.x * moved.x + moved.y * moved.y), 100.0f);
    cvar_set_value("free_look", 0.0f);
}

// After a tp the camera starts behind the player, with cam_behind_on_tp.
TEST_F(teleport_test, after_tp_the_camera_starts_behind_the_player) {
    build_demo();
    play(0.5f);
    for (float behind : {1.0f, 0.0f}) {
        SCOPED_TRACE(behind);
        cvar_set_value("cam_behind_on_tp", behind);
        camera_angles = {1.0f, 0.5f, 0.0f};
        replies("tp item 1");
        const float want = static_cast<float>(yaw_from_heading(player().rot.x));
        if (behind != 0.0f) {
            EXPECT_NEAR(std::remainder(camera_angles.x - want, 2 * M_PI), 0.0, 1e-4);
            EXPECT_FLOAT_EQ(camera_angles.y, 0.0f);
        } else {
            EXPECT_FLOAT_EQ(camera_angles.x, 1.0f);
            EXPECT_FLOAT_EQ(camera_angles.y, 0.5f);
        }
    }
    cvar_set_value("cam_behind_on_tp", 0.0f);
}
