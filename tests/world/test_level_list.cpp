// The level list script: the names of its table `levels` in order, what is
// left out, what reads as no list, and the level after a given one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_workdir.h"
#include "world/level_list.h"

namespace {

using names = std::vector<std::string>;

// One script and what reading it must give. The name becomes part of the test's name, so it holds
// letters, digits and underscores and must differ from row to row.
struct list_case {
    const char* name;
    const char* script;  // nullptr: no file
    // Compared in full even when a problem is expected: a script that stops with an error gives an
    // empty list, though it may have set levels before that.
    names read;
    const char* problem;  // a part of what the reading says is wrong; "" nothing
};

// The sizes and escapes are chosen to hit a limit. Thirteen doublings of 'x' give a path of 8192
// characters, twenty give 1 MiB, and 64 different strings of that size come to 64 MiB. The script
// sees 'c\0d', a string with a zero byte inside, and that entry is left out.
const list_case list_cases[] = {
    {"in_order", "levels = { 'a/ONE.PHD', \"b/TWO.TR2\", 'THREE.TR4' }", {"a/ONE.PHD", "b/TWO.TR2", "THREE.TR4"}, ""},
    {"no_file", nullptr, {}, "cannot open list.lua"},
    {"broken", "levels = { 'a', ", {}, "list.lua:1:"},
    {"an_error_at_the_end", "levels = { 'a' } error('stop')", {}, "'error'"},
    {"no_table", "levels = 'a'", {}, ""},
    {"other_values_left_out", "levels = { 'a', 7, {}, '', 'b', 'c\\0d' }", {"a", "b"}, ""},
    {"up_to_the_first_hole", "levels = { 'a', 'b', nil, 'd' }", {"a", "b"}, ""},
    {"too_long_a_path_left_out", "local s = 'x' for i = 1, 13 do s = s .. s end levels = { s, 'b' }", {"b"}, ""},
    {"a_script_that_never_ends", "while true do end", {}, "runs too long"},
    {"no_metamethods_run", "levels = setmetatable({}, { __index = function() while true do end end })", {},
     "'setmetatable'"},
    // No library: nothing outside the script's own table is reachable.
    {"no_os", "os.execute('touch ran') levels = { 'a' }", {}, "'os'"},
    {"no_io", "io.open('written', 'w') levels = { 'a' }", {}, "'io'"},
    {"no_string_library", "levels = { string.rep('x', 2 ^ 31) }", {}, "'string'"},
    {"no_file_loading", "dofile('other.lua') levels = { 'a' }", {}, "'dofile'"},
    {"no_requires", "require('os') levels = { 'a' }", {}, "'require'"},
    // Memory is bounded however few instructions take it.
    {"a_string_grown_without_bound", "local s = 'x' while true do s = s .. s end", {}, "not enough memory"},
    {"a_list_that_takes_64_mib", "local t = {} local s = 'x' for i = 1, 20 do s = s .. s end "
                                 "for i = 1, 64 do t[i] = s .. i end levels = { 'a' }",
     {}, "not enough memory"},
};

class level_list_test : public testing::TestWithParam<list_case> {};

TEST_P(level_list_test, reads) {
    temp_workdir dir("level_list");
    const list_case& c = GetParam();
    // Without a script the file is never written, so the reading fails at opening it.
    if (c.script) write_file("list.lua", c.script);
    std::string problem;
    EXPECT_EQ(level_list_read("list.lua", &problem), c.read);
    if (c.problem[0])
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    else
        EXPECT_EQ(problem, "");
    // The no_os and no_io scripts name these files; had either call gone through, its file would
    // be here.
    EXPECT_FALSE(file_exists("ran"));
    EXPECT_FALSE(file_exists("written"));
}

INSTANTIATE_TEST_SUITE_P(cases, level_list_test, testing::ValuesIn(list_cases),
                         [](const testing::TestParamInfo<list_case>& info) { return info.param.name; });

// The cut keeps the front of the list: the entries are numbered from 1, so the last one kept
// carries the capacity as its number. The test needs a capacity of at most 5000.
TEST(level_list, a_list_longer_than_its_capacity_is_cut) {
    temp_workdir dir("level_list");
    write_file("list.lua", "levels = {} for i = 1, 5000 do levels[i] = 'L' .. i end");
    const names got = level_list_read("list.lua");
    ASSERT_EQ(got.size(), level_list_capacity);
    EXPECT_EQ(got.back(), "L" + std::to_string(level_list_capacity));
}

// An empty result has two meanings, that the given level is the last or that it is not in the
// list. Only found tells them apart.
TEST(level_list, the_next_level) {
    const names list = {"a", "b", "c"};
    bool found = false;
    EXPECT_EQ(level_list_next(list, "a", &found), "b");
    EXPECT_TRUE(found);
    EXPECT_EQ(level_list_next(list, "c", &found), "");
    EXPECT_TRUE(found);
    EXPECT_EQ(level_list_next(list, "x", &found), "");
    EXPECT_FALSE(found);
    EXPECT_EQ(level_list_next({}, "a", &found), "");
    EXPECT_FALSE(found);
}

}  // namespace
