// "rooms" and "items" on written levels of every generation: one line per
// room and per item, against the level's counts, with the flags, cells,
// floor data and placements the level was written with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/commands.h"
#include "console/console_fixture.h"
#include "level_writer/inspect_levels.h"
#include "level_writer/sample_levels.h"
#include "level_writer/trigger_levels.h"
#include "world/world.h"
#include "world/world_build.h"
#include "world/world_commands.h"
#include "world_fixtures.h"

namespace {

using namespace world_test;
namespace sample = lw::sample;

// Runs the console commands "rooms" and "items" on levels written in code and checks the text they
// print, once for each of six level generations. SetUp registers the commands and empties
// engine_world, the one world that the commands and the tests share. A test edits a level
// description, then read_written turns it into bytes and reads them back into level_, and
// world_build fills engine_world. The replies are then compared with literal text or with lines
// formatted from engine_world, so a command run before the build sees no level. TearDown releases
// the world and the level again.
class world_commands_test : public console_test, public ::testing::WithParamInterface<int32_t> {
protected:
    void SetUp() override {
        console_test::SetUp();
        init_console(200, 64);
        world_register_commands();
        // The last test runs commands before it builds anything and expects "No level loaded", so
        // the world has to start out empty.
        world_init(engine_world);
    }
    void TearDown() override {
        world_release(engine_world);
        // engine_world outlives the fixture, so it is put back into its initial state after the
        // release.
        world_init(engine_world);
        release_level(level_);
        console_test::TearDown();
    }
    // The sample level with room 1 flipping to room 2, item 2 invisible and
    // item 1 active from the start (a full mask).
    void build(int32_t version) {
        lw::level desc = lw::sample_level(version);
        // The edits go into the description before read_written, which serialises it; a later
        // change to desc would not reach the world. Only the link from room 1 to room 2 is set
        // here, yet the listing shows it on both rooms.
        desc.rooms[1].alternate_room = 2;
        // 0x3E00 is the five bits 9 to 13, all set; the "items" line of this item has to end in ",
        // active".
        desc.entities[1].flags = 0x3E00;
        desc.entities[2].flags = 0x0100;
        desc.entities[0].angle = 0x4000;  // a quarter turn: heading 270
        read_written(level_, desc);
        world_build(engine_world, level_);
    }
    // With position 0, rfind can match at index 0 only, which makes this a prefix test that
    // doesn't search the rest of the text.
    static bool starts(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

    fatal_catcher catcher_;
    tr_level level_;
};

}  // namespace

TEST_P(world_commands_test, rooms_lists_every_room_with_its_flags_and_portals) {
    build(GetParam());
    const std::vector<std::string> printed = replies("rooms");
    // One header line comes before the rooms, so room i is at printed[i + 1]. The assert stops the
    // test before the loop could index past a short reply.
    ASSERT_EQ(printed.size(), engine_world.room_count + 1);
    // The count comes from the sample's own constant and not from engine_world, so a room lost
    // while reading or building shows up here.
    EXPECT_EQ(printed[0], std::to_string(sample::room_count) + " rooms");
    for (uint32_t i = 0; i < engine_world.room_count; ++i) {
        const room& r = engine_world.rooms[i];
        char box[160];
        snprintf(box, sizeof box, "%u: box %.0f %.0f %.0f to %.0f %.0f %.0f, %u portals", i, r.box_min.x, r.box_min.y,
                 r.box_min.z, r.box_max.x, r.box_max.y, r.box_max.z, static_cast<unsigned>(r.portal_count));
        EXPECT_TRUE(starts(printed[i + 1], box)) << printed[i + 1];
    }
    // Room 0 of every generation has no alternate, the fifth's "none"
    // included: it is no room 0.
    EXPECT_EQ(printed[1].find("alternate"), std::string::npos) << printed[1];
    // printed[2] is room 1, one further on because of the header. The expected text joins the
    // portal count and the alternate, so their order within the line is checked too.
    EXPECT_NE(printed[2].find(", 2 portals, alternate 2"), std::string::npos) << printed[2];
    EXPECT_NE(printed[3].find(", 1 portals, alternate of 1"), std::string::npos) << printed[3];
}

// Builds the expected reply line by line in print order and compares whole vectors, so an extra,
// missing or swapped line fails. Both rooms have 5 x 4 = 20 cells; the 3 x 2 = 6 inside are open
// and get a line each, which leaves the 14 counted as solid.
TEST_P(world_commands_test, rooms_n_shows_the_cells_floor_data_lamps_static_meshes_and_neighbours) {
    build(GetParam());
    // The room's light lines as the world holds them.
    auto light_lines = [](const room& r) {
        std::vector<std::string> lines;
        char text[160];
        snprintf(text, sizeof text, "  ambient %.2f %.2f %.2f", r.ambient.r, r.ambient.g, r.ambient.b);
        lines.push_back(text);
        for (size_t i = 0; i < r.lamps.size(); ++i) {
            const level_lamp& l = r.lamps[i];
            // n is the length of the part shared by both kinds of lamp. The ending is written at
            // text + n, over the terminator, with only the rest of the buffer as its limit.
            int n = snprintf(text, sizeof text, "  lamp %zu: at %.0f %.0f %.0f, colour %.2f %.2f %.2f, ", i,
                             l.position.x, l.position.y, l.position.z, l.colour.r, l.colour.g, l.colour.b);
            // A radial lamp has two distances, inner and outer; the other kind prints a single
            // fade value.
            if (l.radial)
                snprintf(text + n, sizeof text - n, "inner %.0f, outer %.0f", l.inner, l.outer);
            else
                snprintf(text + n, sizeof text - n, "fade %.0f", l.fade);
            lines.push_back(text);
        }
        return lines;
    };
    const room& r0 = engine_world.rooms[0];
    EXPECT_FALSE(r0.lamps.empty());  // every sample room has one
    // Every open cell with its heights; the walls around them counted.
    std::vector<std::string> expected = {
        "5 x 4 cells, " + std::to_string(r0.lamps.size()) + " lamps, 0 static meshes, " +
            std::to_string(r0.sprites.size()) + " sprites",
        "  cell (1, 1): floor 0, ceiling 2048, floor slant x +0 z +0",
        "  cell (1, 2): floor 0, ceiling 2048",
        "  cell (2, 1): floor 0, ceiling 2048",
        "  cell (2, 2): floor 0, ceiling 2048",
        "  cell (3, 1): floor 0, ceiling 2048",
        "  cell (3, 2): floor 0, ceiling 2048",
        "  14 solid cells"};
    for (const std::string& text : light_lines(r0)) expected.push_back(text);
    expected.push_back("neighbours: 1");
    const std::vector<std::string> first = replies("rooms 0");
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(starts(first[0], "0: box "));
    // The box line was matched by its prefix alone, so it is skipped here and everything after it
    // must be equal. The assert on an empty reply above keeps begin() + 1 valid.
    EXPECT_EQ(std::vector<std::string>(first.begin() + 1, first.end()), expected);

    const room& r = engine_world.rooms[1];
    // at() throws when the room has no static mesh, so a lost mesh fails the test here instead of
    // reading outside the vector.
    const static_mesh& m = r.static_meshes.at(0);
    char placed[128];
    snprintf(placed, sizeof placed, "  static mesh 0: id %d at %.0f %.0f %.0f, %.0f degrees", sample::static_id,
             m.position.x, m.position.y, m.position.z, m.rotation);
    // The floor data of cell (2, 1) prints directly under that cell, indented by two more spaces
    // for the trigger and by four more for its action. Room 1 has its ceiling at 3072, where room
    // 0 has 2048.
    expected = {"5 x 4 cells, " + std::to_string(r.lamps.size()) + " lamps, 1 static meshes, 0 sprites",
                "  cell (1, 1): floor 0, ceiling 3072",
                "  cell (1, 2): floor 0, ceiling 3072",
                "  cell (2, 1): floor 0, ceiling 3072",
                "    trigger: trigger, mask 00000, timer 0",
                "      activate item 1",
                "  cell (2, 2): floor 0, ceiling 3072",
                "  cell (3, 1): floor 0, ceiling 3072",
                "  cell (3, 2): floor 0, ceiling 3072",
                "  14 solid cells"};
    for (const std::string& text : light_lines(r)) expected.push_back(text);
    // The static mesh goes after the lamps and before the neighbours, because the comparison
    // depends on the order.
    expected.push_back(placed);
    expected.push_back("neighbours: 0 2");
    const std::vector<std::string> middle = replies("rooms 1");
    ASSERT_FALSE(middle.empty());
    EXPECT_EQ(std::vector<std::string>(middle.begin() + 1, middle.end()), expected);
}

// Slants as the two signed bytes of their word, in clicks; the rooms below
// and above a cell; a wall portal's room. Room 3 of the trigger level lies
// where room 2 does, 1024 higher.
TEST_P(world_commands_test, rooms_n_gives_signed_slants_and_the_rooms_below_and_above) {
    lw::level desc = lw::trigger_level(GetParam());
    // Taken before the insert, so it is the index of the first appended word; read afterwards, it
    // would point past the new data.
    const uint16_t at = static_cast<uint16_t>(desc.floor_data.size());
    // The second word of each pair holds the slants, x in the low byte and z in the high one.
    // 0x03FE gives FE = -2 and 03 = +3, and 0xFD05 gives 05 = +5 and FD = -3. At 256 units a
    // click, the floor drops 2.5 clicks to -640 and the ceiling rises 4 clicks, from 2048 to 3072.
    desc.floor_data.insert(desc.floor_data.end(), {0x0002, 0x03FE, 0x8003, 0xFD05});
    // Sectors are stored column by column, z running fastest: with 4 cells along z, cell (1, 2) is
    // sector 1 * 4 + 2 = 6. It returns a reference, so the assignments below change desc itself.
    auto cell = [&](int room, int ix, int iz) -> lw::sector& {
        return desc.rooms[room].sectors[ix * desc.rooms[room].num_z_sectors + iz];
    };
    cell(2, 1, 2).fd_index = at;
    // The vertical link is written on both sides, above in room 2 and below in room 3, and each
    // side is checked in the listing of its own room.
    cell(2, 1, 1).room_above = 3;
    cell(3, 1, 1).room_below = 2;
    read_written(level_, desc);
    world_build(engine_world, level_);
    // Runs the command anew on each call and returns the first line with that start. Without a
    // match it returns a text that names the missing start, so the failed comparison shows what
    // was looked for.
    auto line_of = [&](const char* command, const char* start) {
        for (const std::string& line : replies(command))
            if (starts(line, start)) return line;
        return std::string("no line ") + start;
    };
    // At the centre: the floor's high edge (0) lowered by half of each tilt,
    // (2 + 3) / 2 clicks; the ceiling's low edge raised by (5 + 3) / 2.
    EXPECT_EQ(line_of("rooms 2", "  cell (1, 2)"), "  cell (1, 2): floor -640, ceiling 3072, floor slant x -2 z +3, "
                                                   "ceiling slant x +5 z -3");
    // Heights past the links: room 2's ceiling is room 3's, room 3's floor room 2's.
    EXPECT_EQ(line_of("rooms 2", "  cell (1, 1)"), "  cell (1, 1): floor 0, ceiling 2048, above 3");
    EXPECT_EQ(line_of("rooms 3", "  cell (1, 1)"), "  cell (1, 1): floor 0, ceiling 2048, below 2");
    EXPECT_EQ(line_of("rooms 0", "  cell (4, 1)"), "  cell (4, 1): floor 0, ceiling 3072, portal 1")
        << "a doorway: the heights of room 1 beyond";
}

// Each kind of floor data under the line of its cell.
TEST_P(world_commands_test, rooms_n_decodes_every_kind_of_floor_data_under_its_cell) {
    read_written(level_, lw::sector_kinds_level(GetParam()));
    world_build(engine_world, level_);
    const std::vector<std::string> printed = replies("rooms 0");
    // Joins a cell's line with the one after it, which shows both what is printed under the cell
    // and that nothing is. Writing i + 1 < size() keeps the second index valid and, unlike size()
    // - 1, doesn't wrap around on an empty reply.
    auto after = [&](const std::string& cell) {
        for (size_t i = 0; i + 1 < printed.size(); ++i)
            if (starts(printed[i], "  cell " + cell + ":")) return printed[i] + " / " + printed[i + 1];
        return "no cell " + cell;
    };
    EXPECT_EQ(after("(5, 3)"), "  cell (5, 3): floor 0, ceiling 2048 /     climb: walls +y");
    EXPECT_EQ(after("(6, 3)"), "  cell (6, 3): floor 0, ceiling 2048 /     monkey bars 0");
    EXPECT_EQ(after("(6, 2)"), "  cell (6, 2): floor 0, ceiling 2048 /     death 0");
    EXPECT_EQ(after("(5, 2)"), "  cell (5, 2): floor 0, ceiling 2048 /     trigger: 12, mask 11111, timer 0");
    // A slant of 3 clicks lowers the centre by 1.5 clicks, 1.5 * 256 = 384. The slant belongs to
    // the cell's own line, so the next line is already cell (1, 4).
    EXPECT_EQ(after("(1, 3)"), "  cell (1, 3): floor -384, ceiling 2048, floor slant x +3 z +0 /   cell (1, 4): floor 0, "
                               "ceiling 2048");
    EXPECT_EQ(after("(3, 3)"), "  cell (3, 3): floor -2048, ceiling 2048, below 1 /   cell (3, 4): floor 0, "
                               "ceiling 2048") << "the floor of the room below";
}

TEST_P(world_commands_test, items_list_the_levels_items_by_room) {
    build(GetParam());
    const std::vector<level_item>& items = engine_world.level_items;
    ASSERT_EQ(items.size(), 3u);
    const std::vector<std::string> printed = replies("items");
    ASSERT_EQ(printed.size(), items.size() + 1);
    EXPECT_EQ(printed[0], "3 items");
    for (size_t i = 0; i < items.size(); ++i) {
        char line[160];
        snprintf(line, sizeof line, "%zu: id %u, ", i, items[i].object_id);
        EXPECT_TRUE(starts(printed[i + 1], line)) << printed[i + 1];
        // The buffer is used again for the middle of the line. What stands between the id and the
        // room, a model or a sprite, differs by item and is checked below.
        snprintf(line, sizeof line, ", room %u, %.0f %.0f %.0f, ", items[i].room->index, items[i].position.x,
                 items[i].position.y, items[i].position.z);
        EXPECT_NE(printed[i + 1].find(line), std::string::npos) << printed[i + 1];
    }
    EXPECT_NE(printed[1].find("id 0, model 0, room 0"), std::string::npos) << printed[1];
    // The written quarter turn of 90 degrees comes out as 360 - 90 = 270. The half turn of item 1
    // is 180 in either direction, so only this item shows the reversal.
    EXPECT_NE(printed[1].find(", angle 270.0, "), std::string::npos) << printed[1];
    EXPECT_NE(printed[2].find(", angle 180.0, "), std::string::npos) << printed[2];  // written as a half turn
    // The size check comes first because size() - 8 is unsigned and would wrap around on a shorter
    // line.
    EXPECT_TRUE(printed[1].size() > 8 && printed[1].compare(printed[1].size() - 8, 8, "inactive") == 0);
    EXPECT_NE(printed[2].find("model " + std::to_string(sample::creature_id) + ", room 1"), std::string::npos);
    // "inactive" ends in "active" as well, so the comma and the space are part of the comparison.
    EXPECT_EQ(printed[2].substr(printed[2].size() - 8), ", active");
    EXPECT_NE(printed[3].find("sprite, room 2"), std::string::npos) << printed[3];
    // 21 characters is the length of ", inactive, invisible", so the two words must close the line
    // in this order.
    EXPECT_EQ(printed[3].substr(printed[3].size() - 21), ", inactive, invisible");

    for (uint32_t room = 0; room < engine_world.room_count; ++room) {
        SCOPED_TRACE(room);
        const std::vector<std::string> one = replies(("items " + std::to_string(room)).c_str());
        ASSERT_EQ(one.size(), 2u);
        EXPECT_EQ(one[0], "1 items in room " + std::to_string(room));
        // In the sample, item i stands in room i, so the single line for a room equals line room +
        // 1 of the full list. The item keeps its number within the level and isn't counted from 0
        // again.
        EXPECT_EQ(one[1], printed[room + 1]);
    }
}

TEST_P(world_commands_test, bad_rooms_and_no_level_say_why) {
    // These two run before build, while the world is still empty. Even with a room number given,
    // the missing level is what gets reported.
    EXPECT_EQ(replies("rooms"), std::vector<std::string>{"No level loaded"});
    EXPECT_EQ(replies("items 0"), std::vector<std::string>{"No level loaded"});
    build(GetParam());
    // Whole numbers outside 0 to 2, the negative one included, are answered with the valid range.
    // Text and fractions are no room number at all and get the usage line.
    const struct {
        const char* line;
        const char* reply;
    } rows[] = {
        {"rooms 3", "No room 3: the level has rooms 0 to 2"},
        {"rooms -1", "No room -1: the level has rooms 0 to 2"},
        {"rooms x", "Usage: rooms [ROOM]"},
        {"items 7", "No room 7: the level has rooms 0 to 2"},
        {"items 1.5", "Usage: items [ROOM]"},
    };
    for (const auto& c : rows) EXPECT_EQ(replies(c.line), std::vector<std::string>{c.reply}) << c.line;
}

INSTANTIATE_TEST_SUITE_P(generations, world_commands_test,
                         testing::Values(lw::tr1, lw::tr1_tub, lw::tr2, lw::tr3, lw::tr4, lw::tr5));
