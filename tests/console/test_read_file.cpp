// The bounded whole-file reader: regular files up to the limit are read
// whole; folders, FIFOs, devices, missing files and files above the limit
// are refused with their reason, before their bytes are kept and without
// waiting for a FIFO's writer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console/read_file.h"
#include "support/hostile_files.h"
#include "support/temp_workdir.h"

namespace {

constexpr size_t small_limit = 4096;

struct read_case {
    const char* label;
    file_maker make;
    size_t limit;
    read_status status;
    const char* problem;
    size_t bytes;  // read when the status is ok
};

TEST(ReadFile, HostileAndOrdinaryFiles) {
    temp_workdir dir("read_file");
    const read_case cases[] = {
        {"text", bytes_file("hello"), small_limit, read_status::ok, "was read", 5},
        {"empty", bytes_file(""), small_limit, read_status::ok, "was read", 0},
        {"exactly the limit", bytes_file(std::string(small_limit, 'x')), small_limit, read_status::ok, "was read",
         small_limit},
        {"one byte above", bytes_file(std::string(small_limit + 1, 'x')), small_limit, read_status::too_large,
         "is larger than 4096 bytes", 0},
        {"garbage", bytes_file(garbage_bytes()), small_limit, read_status::ok, "was read", garbage_bytes().size()},
        {"huge", huge_file(uint64_t{1} << 40), small_limit, read_status::too_large, "is larger than 4096 bytes", 0},
        {"huge text", huge_file(text_file_max_bytes + 1), text_file_max_bytes, read_status::too_large,
         "is larger than 4 MiB", 0},
        {"endless", endless_file(), text_file_max_bytes, read_status::not_regular, "is not a regular file", 0},
        {"fifo", fifo_file(), text_file_max_bytes, read_status::not_regular, "is not a regular file", 0},
        {"folder", folder_file(), text_file_max_bytes, read_status::is_directory, "is a directory", 0},
    };
    int n = 0;
    for (const read_case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = "f" + std::to_string(n++);
        c.make(name);
        std::vector<char> bytes(3, 'o');  // replaced, also when the read is refused
        const file_read r = read_file(name.c_str(), bytes, c.limit);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(file_read_problem(r), c.problem);
        EXPECT_FALSE(r.missing());
        EXPECT_EQ(bytes.size(), c.bytes);
    }
}

TEST(ReadFile, MissingFilesAndDanglingLinksAreMissing) {
    temp_workdir dir("read_file");
    ASSERT_EQ(symlink("nowhere", "dangling"), 0);
    for (const char* name : {"absent", "dangling", "absent_folder/file"}) {
        std::vector<unsigned char> bytes;
        const file_read r = read_file(name, bytes, small_limit);
        EXPECT_TRUE(r.missing()) << name;
        EXPECT_EQ(file_read_problem(r), "can not be opened (No such file or directory)") << name;
    }
}

TEST(ReadFile, UnreadableFileIsNotMissing) {
    if (geteuid() == 0) GTEST_SKIP() << "root can read every file";
    temp_workdir dir("read_file");
    write_file("locked", "secret");
    ASSERT_EQ(chmod("locked", 0), 0);
    std::vector<char> bytes;
    const file_read r = read_file("locked", bytes, small_limit);
    EXPECT_EQ(r.status, read_status::cannot_open);
    EXPECT_FALSE(r.missing());
    EXPECT_EQ(file_read_problem(r), "can not be opened (Permission denied)");
}

// Files of /proc report a size of 0 and still have bytes: the size is only
// a first guess, and the limit holds for what is really read.
TEST(ReadFile, FilesThatReportNoSizeAreReadAndBounded) {
    std::vector<char> bytes;
    const file_read whole = read_file("/proc/self/status", bytes, small_limit);
    ASSERT_TRUE(whole.ok()) << file_read_problem(whole);
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("Name:"), std::string::npos);

    const file_read cut = read_file("/proc/self/status", bytes, 16);
    EXPECT_EQ(cut.status, read_status::too_large);
    EXPECT_TRUE(bytes.empty());
}

}  // namespace
