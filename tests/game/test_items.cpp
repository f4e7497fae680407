// The items layer: the table of kinds by generation and object id, and
// the kinds of the later generations told by their models.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "console/cvar.h"
#include "game/item_kinds.h"
#include "level_writer/demo_level.h"
#include "level_writer/write_level.h"
#include "played_level.h"
#include "world/world.h"

namespace {

struct id_case {
    uint32_t object_id;
    item_kind kind;
};

// Every first-generation id the table names, at both ends of its runs, and
// ids beside them that it does not name.
const id_case tr1_ids[] = {
    {34, item_kind::none},         {35, item_kind::collapsing_floor}, {36, item_kind::swinging_blade},
    {37, item_kind::none},         {39, item_kind::none},         {40, item_kind::dart_emitter},
    {41, item_kind::none},
    {47, item_kind::none},         {48, item_kind::block},        {51, item_kind::block},
    {52, item_kind::none},         {83, item_kind::none},         {84, item_kind::pickup},
    {91, item_kind::pickup},       {92, item_kind::none},         {93, item_kind::pickup},
    {94, item_kind::pickup},       {95, item_kind::none},         {109, item_kind::none},
    {110, item_kind::pickup},      {113, item_kind::pickup},      {114, item_kind::none},
    {117, item_kind::none},        {118, item_kind::puzzle_hole}, {121, item_kind::puzzle_hole},
    {122, item_kind::none},        {128, item_kind::none},        {129, item_kind::pickup},
    {132, item_kind::pickup},      {133, item_kind::none},        {136, item_kind::none},
    {137, item_kind::key_hole},    {140, item_kind::key_hole},    {141, item_kind::none},
    {54, item_kind::none},         {55, item_kind::switch_lever}, {56, item_kind::switch_lever},
    {57, item_kind::door},         {64, item_kind::door},         {65, item_kind::trapdoor},
    {66, item_kind::trapdoor},     {67, item_kind::none},         {68, item_kind::bridge},
    {69, item_kind::bridge},       {70, item_kind::bridge},       {71, item_kind::none},
    {168, item_kind::none},        {169, item_kind::camera_target}, {170, item_kind::none},
    {0, item_kind::none},          {6, item_kind::none},          {7, item_kind::wolf},
    {8, item_kind::bear},          {9, item_kind::bat},           {10, item_kind::none},
    {65535, item_kind::none},
};

// Codes 0 to 2 are the first generation, 3 to 8 the later ones.
TEST(item_kinds, first_generation_ids) {
    for (int32_t code : {0, 1, 2})
        for (const id_case& c : tr1_ids) {
            SCOPED_TRACE(testing::Message() << "code " << code << ", id " << c.object_id);
            EXPECT_EQ(item_kind_of_id(code, c.object_id), c.kind);
        }
}

// Labels and listings name every kind by its own name, and none as "item".
TEST(item_kinds, every_kind_has_a_name_of_its_own) {
    std::set<std::string> names;
    for (size_t k = 0; k < static_cast<size_t>(item_kind::count); ++k) {
        const std::string name = item_kind_name(static_cast<item_kind>(k));
        EXPECT_FALSE(name.empty()) << k;
        EXPECT_TRUE(names.insert(name).second) << name;
    }
    EXPECT_STREQ(item_kind_name(item_kind::none), "item");
    EXPECT_STREQ(item_kind_name(item_kind::switch_lever), "switch");
    EXPECT_STREQ(item_kind_name(item_kind::collapsing_floor), "collapsing floor");
    EXPECT_STREQ(item_kind_name(item_kind::key_hole), "key hole");
    EXPECT_STREQ(item_kind_name(item_kind::count), "item");
}

// What the inventory makes of the first generation's pickups, and the
// holes' fitting items.
TEST(item_kinds, pickups_and_holes) {
    struct pickup_case {
        uint32_t id;
        pickup_class type;
        const char* name;
        uint32_t look;
    } cases[] = {
        {84, pickup_class::weapon, "Pistols", 99},       {87, pickup_class::weapon, "Uzis", 102},
        {88, pickup_class::ammunition, "Pistol clips", 103}, {93, pickup_class::medipack, "Small medipack", 108},
        {94, pickup_class::medipack, "Large medipack", 109}, {110, pickup_class::puzzle, "Puzzle 1", 114},
        {129, pickup_class::key, "Key 1", 133},          {132, pickup_class::key, "Key 4", 136},
        {92, pickup_class::none, "", 0},
    };
    for (const pickup_case& c : cases) {
        const pickup_info info = pickup_info_of(0, c.id);
        EXPECT_EQ(info.type, c.type) << c.id;
        EXPECT_STREQ(info.name, c.name) << c.id;
        EXPECT_EQ(info.look, c.look) << c.id;
        EXPECT_EQ(pickup_info_of(3, c.id).type, pickup_class::none) << "second generation " << c.id;
    }
    EXPECT_EQ(hole_fitting_pickup(0, 137), 129u);
    EXPECT_EQ(hole_fitting_pickup(0, 140), 132u);
    EXPECT_EQ(hole_fitting_pickup(0, 118), 110u);
    EXPECT_EQ(hole_fitting_pickup(0, 129), 0u);
    EXPECT_EQ(hole_done_model(0, 118), 122u);
    EXPECT_EQ(hole_done_model(0, 137), 0u) << "keyholes keep their model";
}

// Later generations number their things otherwise: the first generation's
// ids mean nothing there.
TEST(item_kinds, later_generations_do_not_take_first_generation_ids) {
    for (int32_t code : {3, 4, 5, 6, 7, 8})
        for (const id_case& c : tr1_ids) EXPECT_EQ(item_kind_of_id(code, c.object_id), item_kind::none) << code;
}

}  // namespace

namespace {

// The later generations' tables name none of the demo's ids: its vault
// door and switch are told by their models, as the first generation's
// table names them.
class demo_kinds : public testing::TestWithParam<int32_t> {
protected:
    void SetUp() override {
        played_level_open();
        cvar_set_value("triggers", 1.0f);
        std::vector<uint8_t> bytes = lw::write_level(lw::demo_level(GetParam()));
        ASSERT_EQ(played_level_load_bytes(level_, bytes, GetParam()), "");
    }
    void TearDown() override {
        played_level_close(level_);
        cvar_set_value("triggers", 0.0f);
    }
    tr_level level_;
};

TEST_P(demo_kinds, the_vault_door_and_its_switch) {
    const std::vector<level_item>& items = engine_world.level_items;
    ASSERT_GT(items.size(), static_cast<size_t>(lw::demo::switch_item));
    EXPECT_EQ(static_cast<item_kind>(items[lw::demo::vault_door_item].kind), item_kind::door);
    EXPECT_EQ(static_cast<item_kind>(items[lw::demo::switch_item].kind), item_kind::switch_lever);
    // The swinging door plays its one animation round and round: no kind
    // where the model tells it (the first generation's table calls it a
    // door, whose controller moves only two-state models).
    if (GetParam() == lw::tr1) return;
    for (const level_item& item : items)
        if (item.object_id == lw::demo::door_id) EXPECT_EQ(item.kind, 0);
}

INSTANTIATE_TEST_SUITE_P(generations, demo_kinds, testing::ValuesIn(lw::demo::generations),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return "code_" + std::to_string(info.param);
                         });

}  // namespace
