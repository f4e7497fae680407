// The items layer: the table of kinds by generation and object id.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/item_kinds.h"

namespace {

struct id_case {
    uint32_t object_id;
    item_kind kind;
};

// Every first-generation id the table names, at both ends of its runs, and
// ids beside them that it does not name.
const id_case tr1_ids[] = {
    {54, item_kind::none},         {55, item_kind::switch_lever}, {56, item_kind::switch_lever},
    {57, item_kind::door},         {64, item_kind::door},         {65, item_kind::trapdoor},
    {66, item_kind::trapdoor},     {67, item_kind::none},         {68, item_kind::bridge},
    {69, item_kind::bridge},       {70, item_kind::bridge},       {71, item_kind::none},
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
