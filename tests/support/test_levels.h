#pragma once
// Real level files for tests come from the folder named by ENGINE_TEST_LEVELS.
// Tests that need one call GTEST_SKIP() with the reason when it is not there.
#include <string>
#include <vector>

// The folder, or "" with *why_not saying why it is unavailable.
std::string test_levels_dir(std::string* why_not);

// Level files (by name ending) in the folder, sorted by name.
std::vector<std::string> test_level_files(std::string* why_not);

// One file of the folder by its path there ("tr4/title_v1.tr4"), or "" with
// *why_not saying why it is unavailable.
std::string test_level_path(const std::string& relative, std::string* why_not);

#define REQUIRE_TEST_LEVELS(files)                          \
    std::string why_not_;                                   \
    std::vector<std::string> files = test_level_files(&why_not_); \
    if (files.empty()) GTEST_SKIP() << why_not_

#define REQUIRE_TEST_LEVEL(path, relative)                        \
    std::string why_not_path_;                                    \
    const std::string path = test_level_path(relative, &why_not_path_); \
    if (path.empty()) GTEST_SKIP() << why_not_path_
