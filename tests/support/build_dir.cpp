/*
 * Takes a non-empty folder from the environment, else cuts the file name off the path that
 * /proc/self/exe links to.
 */
#include "support/build_dir.h"

#include <unistd.h>

#include <cstdlib>

std::string build_dir() {
    if (const char* dir = std::getenv("ENGINE_BUILD_DIR"))
        if (*dir) return dir;
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return ".";
    std::string path(self, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/'));
}
