// The floor-data walk that finds the cells ending the level.
#include <gtest/gtest.h>

#include <vector>

#include "world/floor_data.h"

namespace {

constexpr uint16_t last = 0x8000;
constexpr uint16_t trigger = 4;
constexpr uint16_t end_level_action = 7 << 10;
constexpr uint16_t object_action = 0 << 10;
constexpr uint16_t camera_action = 1 << 10;

struct scan_case {
    const char* name;
    std::vector<uint16_t> words;  // word 0 is the "no data" slot
    uint32_t start;
    int16_t expected;
};

class floor_data_scan_test : public testing::TestWithParam<scan_case> {};

TEST_P(floor_data_scan_test, finds_end_level_triggers) {
    const scan_case& c = GetParam();
    EXPECT_EQ(floor_data_scan(c.words.data(), static_cast<uint32_t>(c.words.size()), c.start), c.expected);
}

const scan_case scan_cases[] = {
    // A single trigger entry with one end-level action, both the last of theirs.
    {"single_end_level_trigger", {0, last | trigger, 0, last | end_level_action, 0}, 1, 1},
    // Actions go on while bit 15 is clear: the end-level action comes second.
    {"end_level_after_another_action",
     {0, last | trigger, 0, object_action | 5, last | end_level_action, 0}, 1, 1},
    // Bit 15 on the first action ends the list: the next word is an entry
    // (function 0, last) that would read as an end-level action.
    {"last_action_stops_the_list",
     {0, trigger, 0, last | object_action | 3, last | end_level_action, 0}, 1, 0},
    // A camera action takes two words; its second word carries bit 15.
    {"camera_action_with_its_extra_word",
     {0, last | trigger, 0, camera_action | 2, 0x0010, last | end_level_action, 0}, 1, 1},
    {"camera_action_last", {0, trigger, 0, camera_action | 2, last | 0x0010, last | end_level_action, 0}, 1, 0},
    // The trigger follows other entries: a slope (two words) and a kill entry.
    {"trigger_after_slope_and_kill",
     {0, 2, 0x0005, 5, last | trigger, 0, last | end_level_action, 0}, 1, 1},
    // The walk ends at the entry with bit 15: a trigger after it is not read.
    {"entry_chain_ends_at_last_bit", {0, last | 5, trigger, 0, last | end_level_action, 0}, 1, 0},
    {"no_data_index", {0, last | trigger, 0, last | end_level_action, 0}, 0, 0},
    {"index_past_the_data", {0, last | trigger, 0, last | end_level_action}, 4, 0},
    // Actions that run to the end of the data stop there.
    {"actions_cut_by_the_end", {0, trigger, 0, object_action, object_action}, 1, 0},
    {"trigger_without_actions", {0, trigger}, 1, 0},
    {"camera_action_at_the_very_end", {0, trigger, 0, camera_action}, 1, 0},
    // Triangulation entries step over pairs while their first word has bit 15.
    {"pairs_then_trigger", {0, 7, 0, last | 1, 2, 3, 4, last | trigger, 0, last | end_level_action, 0, 0},
     1, 1},
    {"pair_chain_at_the_end", {0, 8, 0, last, last, last, last}, 1, 0},
};

INSTANTIATE_TEST_SUITE_P(cases, floor_data_scan_test, testing::ValuesIn(scan_cases),
                         [](const testing::TestParamInfo<scan_case>& info) { return info.param.name; });

TEST(floor_data_scan, no_data_at_all) {
    EXPECT_EQ(floor_data_scan(nullptr, 0, 0), 0);
    EXPECT_EQ(floor_data_scan(nullptr, 0, 5), 0);
}

}  // namespace
