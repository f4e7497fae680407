/*
 * Resolves the test level folder from the environment and finds files in it through the POSIX
 * directory and stat calls. Both file lookups go through the folder check first and pass its
 * reason on unchanged. An empty result means failure, and why_not, which must not be null, is
 * written only then.
 */
#include "support/test_levels.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

std::string test_levels_dir(std::string* why_not) {
    const char* dir = std::getenv("ENGINE_TEST_LEVELS");
    if (!dir || !*dir) {
        *why_not = "ENGINE_TEST_LEVELS is not set; no real level files to test with";
        return "";
    }
    struct stat st;
    if (stat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) {
        *why_not = std::string("ENGINE_TEST_LEVELS names no folder: ") + dir;
        return "";
    }
    return dir;
}

std::vector<std::string> test_level_files(std::string* why_not) {
    std::vector<std::string> files;
    std::string dir = test_levels_dir(why_not);
    if (dir.empty()) return files;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            std::string upper = name;
            // Upper-casing a copy lets "level1.phd" match while the real spelling is kept for the
            // path; unsigned char keeps toupper defined for bytes above 127.
            std::transform(upper.begin(), upper.end(), upper.begin(),
                           [](unsigned char c) { return std::toupper(c); });
            for (const char* ending : {".PHD", ".TUB", ".TR2", ".TR4", ".TRC"}) {
                size_t n = std::char_traits<char>::length(ending);
                // For "LEVEL1.PHD", 10 > 4 and the compare starts at 6; a bare ".PHD" is passed
                // over.
                if (upper.size() > n && upper.compare(upper.size() - n, n, ending) == 0) {
                    files.push_back(dir + "/" + name);
                    break;
                }
            }
        }
        closedir(d);
    }
    // readdir promises no order.
    std::sort(files.begin(), files.end());
    if (files.empty()) *why_not = "no level files in ENGINE_TEST_LEVELS folder " + dir;
    return files;
}

std::string test_level_path(const std::string& relative, std::string* why_not) {
    const std::string dir = test_levels_dir(why_not);
    if (dir.empty()) return "";
    const std::string path = dir + "/" + relative;
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *why_not = relative + " is not among the test levels in " + dir;
        return "";
    }
    return path;
}
