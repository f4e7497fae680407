// Generation detection by name ending and first four bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "level/level_file.h"

namespace {

// Writes small files into a scratch folder and checks which generation code detect_level_version
// gives each, with 127 standing for no match. The folder object deletes whatever was written
// through it when it goes out of scope, so a test needs no cleanup of its own. One test walks a
// table of names and leading bytes; the other covers paths that are missing, empty or very short.
class temp_dir {
public:
    temp_dir() {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/detect_XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~temp_dir() {
        // rmdir removes only an empty folder, so the files have to go first.
        for (const std::string& f : files_) std::remove(f.c_str());
        rmdir(path_.c_str());
    }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string file = path_ + "/" + name;
        FILE* f = std::fopen(file.c_str(), "wb");
        if (f) {
            if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        // Recorded even when fopen failed; removing a file that is not there does no harm.
        files_.push_back(file);
        return file;
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::vector<std::string> files_;
};

struct detect_case {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t expected;
};

}  // namespace

TEST(DetectLevelVersion, EndingAndFirstBytes) {
    const std::vector<detect_case> cases = {
        {"LEVEL1.PHD", {0x20, 0, 0, 0, 0x99}, 0},
        {"level1.phd", {0x20, 0, 0, 0}, 0},
        {"level1.Phd", {0x20, 0, 0, 0}, 0},
        {"LEVEL1.PHD", {0x2D, 0, 0, 0}, 127},  // a TR2 file named .PHD
        {"LEVEL1.PHD", {0x20, 0, 0, 1}, 127},
        {"CUT.TUB", {0x20, 0, 0, 0}, 2},
        {"cut.tub", {0x20, 0, 0, 0}, 2},
        {"WALL.TR2", {0x2D, 0, 0, 0}, 3},
        {"WALL.TR2", {0x2D, 0, 0, 1}, 127},
        {"JUNGLE.TR2", {0x38, 0, 0x18, 0xFF}, 5},
        {"JUNGLE.TR2", {0x34, 0, 0x18, 0xFF}, 5},
        {"JUNGLE.TR2", {0x38, 0, 0x08, 0xFF}, 5},
        {"JUNGLE.TR2", {0x34, 0, 0x08, 0xFF}, 5},
        {"JUNGLE.TR2", {0x38, 0, 0x10, 0xFF}, 127},
        {"JUNGLE.TR2", {0x36, 0, 0x18, 0xFF}, 127},
        {"JUNGLE.TR2", {0x38, 0, 0x18, 0xFE}, 127},
        {"KARNAK.TR4", {'T', 'R', '4', 0}, 6},
        {"karnak.tr4", {'T', 'R', '4', 'c'}, 6},
        {"KARNAK.TR4", {0xF0, 0xFF, 0xFF, 0xFF}, 6},
        {"KARNAK.TR4", {'T', 'R', '4', 'd'}, 127},
        {"ANDREA1.TRC", {'T', 'R', '4', 0}, 8},
        {"andrea1.trc", {'T', 'R', '4', 0}, 8},
        {"ANDREA1.TRC", {'T', 'R', '4', 'c'}, 127},
        {"LEVEL1.TXT", {0x20, 0, 0, 0}, 127},
        {"LEVEL1PHD", {0x20, 0, 0, 0}, 127},
        {"LEVEL1.PHD", {0x20, 0, 0}, 127},  // shorter than four bytes
        {"LEVEL1.PHD", {}, 127},
    };
    temp_dir dir;
    for (size_t i = 0; i < cases.size(); ++i) {
        const detect_case& c = cases[i];
        // The index keeps cases with the same name in separate files, as in 0_LEVEL1.PHD and
        // 3_LEVEL1.PHD, and leaves the ending under test untouched.
        std::string path = dir.write(std::to_string(i) + "_" + c.name, c.bytes);
        SCOPED_TRACE(path);
        EXPECT_EQ(detect_level_version(path.c_str()), c.expected);
    }
}

TEST(DetectLevelVersion, ShortOrMissingPathsAreUnknown) {
    EXPECT_EQ(detect_level_version("/tmp/no_such_folder_for_levels/LEVEL1.PHD"), 127);
    EXPECT_EQ(detect_level_version(""), 127);

    // Four characters is too short even when such a file exists; five are
    // enough.
    temp_dir dir;
    dir.write(".phd", {0x20, 0, 0, 0});
    dir.write("a.phd", {0x20, 0, 0, 0});
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // Only a relative path can be as short as four characters, so the test has to stand inside the
    // folder.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    int32_t four = detect_level_version(".phd");
    int32_t five = detect_level_version("a.phd");
    // The working directory is restored before the results are compared, so later tests start from
    // the usual place.
    ASSERT_EQ(chdir(old), 0);
    EXPECT_EQ(four, 127);
    EXPECT_EQ(five, 0);
}
