#pragma once
// The level list: a Lua script ("scripts/level_list.lua" in the working
// folder) whose global table `levels` names the level files played one
// after another, each a path as `game_level` takes it. Read afresh each
// time a level ends. The script runs with no library (it can only build
// its table), a bounded number of instructions and bounded memory. A
// missing or broken script, one that calls what it does not have, runs too
// long or takes too much memory reads as an empty list, and *problem (when
// given) says why; entries that are no strings, or longer than a path, are
// left out, and so is anything past the first level_list_capacity entries.
#include <cstddef>
#include <string>
#include <vector>

extern const char* const level_list_path;  // "scripts/level_list.lua"
constexpr size_t level_list_capacity = 1024;

std::vector<std::string> level_list_read(const char* path, std::string* problem = nullptr);

// The level after `current` in the list; "" when current is the last one,
// and *found false when it is not in the list at all.
std::string level_list_next(const std::vector<std::string>& list, const char* current, bool* found);
