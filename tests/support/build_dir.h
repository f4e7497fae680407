#pragma once
// The build folder whose tools (level_info, make_samples) a test runs:
// ENGINE_BUILD_DIR when set, else the folder of the test binary itself.
#include <string>

std::string build_dir();
