// The items layer: the table of kinds by generation and object id, and
// the kinds of the later generations told by their models.
#include <gtest/gtest.h>

#include <cstdint>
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
    {34, item_kind::none},         {35, item_kind::collapsing_floor}, {36, item_kind::none},
    {54, item_kind::none},         {55, item_kind::switch_lever}, {56, item_kind::switch_lever},
    {57, item_kind::door},         {64, item_kind::door},         {65, item_kind::trapdoor},
    {66, item_kind::trapdoor},     {67, item_kind::none},         {68, item_kind::bridge},
    {69, item_kind::bridge},       {70, item_kind::bridge},       {71, item_kind::none},
    {168, item_kind::none},        {169, item_kind::camera_target}, {170, item_kind::none},
    {0, item_kind::none},          {9, item_kind::none},          {65535, item_kind::none},
};

// Codes 0 to 2 are the first generation, 3 to 8 the later ones.
TEST(item_kinds, first_generation_ids) {
    for (int32_t code : {0, 1, 2})
        for (const id_case& c : tr1_ids) {
            SCOPED_TRACE(testing::Message() << "code " << code << ", id " << c.object_id);
            EXPECT_EQ(item_kind_of_id(code, c.object_id), c.kind);
        }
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
