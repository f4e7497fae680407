// The floor-data decoder: every entry shape, the trigger's setup and action
// words, the continuation bits, and chains that run past the data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/floor_data.h"

namespace {

constexpr uint16_t last = 0x8000;
constexpr uint16_t portal = 1;
constexpr uint16_t trigger = 4;
constexpr uint16_t death = 5;
constexpr uint16_t sub(uint16_t s) { return static_cast<uint16_t>(s << 8); }
constexpr uint16_t act(uint16_t action, uint16_t parameter) { return static_cast<uint16_t>(action << 10 | parameter); }
constexpr uint16_t setup(uint16_t timer, uint16_t once, uint16_t mask) {
    return static_cast<uint16_t>(timer | once << 8 | mask << 9);
}

// "f/sub:data" per entry; a trigger as "4/type t=timer o=once m=mask [action:parameter(+extra) ...]".
std::string describe(const floor_cell_data& d) {
    std::string s;
    for (uint16_t i = 0; i < d.entry_count; ++i) {
        const floor_entry& e = d.entries[i];
        if (!s.empty()) s += "; ";
        s += std::to_string(e.function) + "/" + std::to_string(e.sub_function);
        if (e.function != floor_trigger) {
            if (e.data) s += ":" + std::to_string(e.data);
            continue;
        }
        s += " t=" + std::to_string(e.timer) + " o=" + std::to_string(e.once) + " m=" + std::to_string(e.mask) + " [";
        for (uint16_t k = 0; k < e.action_count; ++k) {
            const floor_action& a = d.actions[e.first_action + k];
            if (k) s += " ";
            s += std::to_string(a.action) + ":" + std::to_string(a.parameter);
            if (a.action == action_camera) s += "+" + std::to_string(a.extra);
        }
        s += "]";
    }
    return s;
}

struct decode_case {
    const char* name;
    std::vector<uint16_t> words;  // word 0 is the "no data" slot
    uint32_t start;
    floor_data_status status;
    const char* entries;  // describe() of what decoded
    int16_t ends_level;
};

class floor_data_decode_test : public testing::TestWithParam<decode_case> {};

TEST_P(floor_data_decode_test, decodes_the_cell) {
    const decode_case& c = GetParam();
    floor_cell_data d;
    EXPECT_EQ(floor_data_decode(c.words.data(), static_cast<uint32_t>(c.words.size()), c.start, d), c.status)
        << floor_data_status_text(floor_data_decode(c.words.data(), static_cast<uint32_t>(c.words.size()), c.start, d));
    EXPECT_EQ(describe(d), c.entries);
    EXPECT_EQ(floor_data_ends_level(d), c.ends_level);
}

const decode_case decode_cases[] = {
    {"no_data_index", {0, last | trigger, 0, last | act(7, 0)}, 0, floor_data_status::ok, "", 0},
    // One-word functions: portal, slants, triangulation; the word is always
    // there, whatever the entry's sub-function says.
    {"portal", {0, last | portal, 12}, 1, floor_data_status::ok, "1/0:12", 0},
    {"slants_with_and_without_sub_function", {0, 2, 0x0105, sub(3) | 3, 0x0201, last | death}, 1,
     floor_data_status::ok, "2/0:261; 3/3:513; 5/0", 0},
    {"triangulation_takes_one_word", {0, 7, 0x1234, sub(2) | 18, 0x0001, last | trigger, 0, last | act(7, 0)}, 1,
     floor_data_status::ok, "7/0:4660; 18/2:1; 4/0 t=0 o=0 m=0 [7:0]", 1},
    // Entry-word-only functions.
    {"death_climb_monkey_and_higher", {0, death, sub(5) | 6, 19, last | 21}, 1, floor_data_status::ok,
     "5/0; 6/5; 19/0; 21/0", 0},
    // The chain ends at the entry with bit 15: what follows is not read.
    {"chain_ends_at_last_bit", {0, last | death, trigger, 0, last | act(7, 0)}, 1, floor_data_status::ok, "5/0", 0},
    // Trigger: type, setup (timer, once, mask), actions up to bit 15.
    {"trigger_setup_and_actions", {0, last | sub(2) | trigger, setup(30, 1, 31), act(0, 5), act(3, 2), last | act(7, 0)},
     1, floor_data_status::ok, "4/2 t=30 o=1 m=31 [0:5 3:2 7:0]", 1},
    {"every_action_shape",
     {0, last | sub(9) | trigger, setup(255, 0, 1), act(0, 1023), act(2, 4), act(4, 1), act(5, 1), act(6, 3),
      act(8, 9), act(9, 2), act(10, 1), act(11, 0), act(12, 6), last | act(13, 7)},
     1, floor_data_status::ok, "4/9 t=255 o=0 m=1 [0:1023 2:4 4:1 5:1 6:3 8:9 9:2 10:1 11:0 12:6 13:7]", 0},
    // The setup word's bit 15 does not end the action list.
    {"setup_word_bit_15", {0, last | trigger, last | setup(0, 0, 0), last | act(7, 0)}, 1, floor_data_status::ok,
     "4/0 t=0 o=0 m=0 [7:0]", 1},
    // Bit 15 on an action ends the list; the next word is the next entry.
    {"last_action_then_next_entry", {0, trigger, 0, last | act(0, 3), last | death}, 1, floor_data_status::ok,
     "4/0 t=0 o=0 m=0 [0:3]; 5/0", 0},
    // The camera action's second word carries the list's bit 15.
    {"camera_extra_word_continues", {0, last | trigger, 0, act(1, 2), 0x0010, last | act(7, 0)}, 1,
     floor_data_status::ok, "4/0 t=0 o=0 m=0 [1:2+16 7:0]", 1},
    {"camera_extra_word_ends", {0, trigger, 0, act(1, 2), last | 0x0010, last | death}, 1, floor_data_status::ok,
     "4/0 t=0 o=0 m=0 [1:2+32784]; 5/0", 0},
    {"camera_bit_15_on_its_first_word", {0, last | trigger, 0, last | act(1, 2), 0x0010, last | act(7, 0)}, 1,
     floor_data_status::ok, "4/0 t=0 o=0 m=0 [1:2+16 7:0]", 1},
    {"two_triggers", {0, trigger, 0, last | act(0, 1), last | sub(6) | trigger, setup(0, 0, 4), last | act(0, 1)}, 1,
     floor_data_status::ok, "4/0 t=0 o=0 m=0 [0:1]; 4/6 t=0 o=0 m=4 [0:1]", 0},
    // Past the end: a clear error, and what decoded whole before stays.
    {"start_past_the_data", {0, last | trigger, 0, last | act(7, 0)}, 4, floor_data_status::past_end, "", 0},
    {"portal_without_its_word", {0, death, last | portal}, 1, floor_data_status::past_end, "5/0", 0},
    {"chain_without_last_bit", {0, death, death}, 1, floor_data_status::past_end, "5/0; 5/0", 0},
    {"trigger_without_setup", {0, trigger}, 1, floor_data_status::past_end, "", 0},
    {"trigger_without_actions", {0, trigger, 0}, 1, floor_data_status::past_end, "", 0},
    {"actions_without_last_bit", {0, death, trigger, 0, act(7, 0), act(0, 1)}, 1, floor_data_status::past_end, "5/0",
     0},
    {"camera_action_at_the_very_end", {0, trigger, 0, act(1, 0)}, 1, floor_data_status::past_end, "", 0},
};

INSTANTIATE_TEST_SUITE_P(cases, floor_data_decode_test, testing::ValuesIn(decode_cases),
                         [](const testing::TestParamInfo<decode_case>& info) { return info.param.name; });

TEST(floor_data_decode, no_words_at_all) {
    floor_cell_data d;
    EXPECT_EQ(floor_data_decode(nullptr, 0, 0, d), floor_data_status::ok);
    EXPECT_EQ(floor_data_decode(nullptr, 0, 5, d), floor_data_status::past_end);
    EXPECT_EQ(d.entry_count, 0);
}

// A long chain that stays inside the data stops at the capacity, never
// past the output's arrays.
TEST(floor_data_decode, capacities_are_errors) {
    std::vector<uint16_t> deaths(floor_entry_capacity + 3, death);
    deaths.back() = last | death;
    floor_cell_data d;
    EXPECT_EQ(floor_data_decode(deaths.data(), static_cast<uint32_t>(deaths.size()), 1, d),
              floor_data_status::too_many_entries);
    EXPECT_EQ(d.entry_count, floor_entry_capacity);

    std::vector<uint16_t> actions = {0, last | trigger, 0};
    actions.resize(3 + floor_action_capacity + 1, act(0, 1));
    actions.back() |= last;
    EXPECT_EQ(floor_data_decode(actions.data(), static_cast<uint32_t>(actions.size()), 1, d),
              floor_data_status::too_many_actions);
    EXPECT_EQ(d.entry_count, 0);
    EXPECT_EQ(d.action_count, 0);
}

TEST(floor_data_names, named_values_and_numbers) {
    EXPECT_STREQ(floor_function_name(floor_portal), "portal");
    EXPECT_STREQ(floor_function_name(12), "triangulation");
    EXPECT_EQ(floor_function_name(25), nullptr);
    EXPECT_STREQ(trigger_type_name(trigger_antipad), "antipad");
    EXPECT_EQ(trigger_type_name(10), nullptr);
    EXPECT_STREQ(trigger_action_name(action_end_level), "end level");
    EXPECT_EQ(trigger_action_name(14), nullptr);
}

}  // namespace
