// Level files that are no files, or never end: detection opens no FIFO or
// device for reading and tells a file it cannot open from one that is no
// level; open_level checks the version word after four bytes and stops a
// stream at level_file_max_bytes. What the process really read is taken
// from /proc/self/io.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <fstream>
#include <string>
#include <vector>

#include "level/level_file.h"
#include "level_writer/sample_levels.h"
#include "level_writer/write_level.h"
#include "support/fatal_catcher.h"
#include "support/hostile_files.h"
#include "support/temp_workdir.h"

namespace {

// Bytes this process has read so far, or -1 where the kernel keeps no count.
int64_t bytes_read_so_far() {
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

// Runs fn and returns the bytes it read (-1 when that cannot be told).
template <typename Fn>
int64_t bytes_read_by(Fn&& fn) {
    const int64_t before = bytes_read_so_far();
    fn();
    const int64_t after = bytes_read_so_far();
    return before < 0 || after < 0 ? -1 : after - before;
}

// The writing end of a FIFO in a child process: head, then zeros for as
// long as anyone reads. written() waits until the reader has gone and says
// how many bytes the child got rid of.
class fifo_feeder {
public:
    fifo_feeder(const std::string& path, std::vector<uint8_t> head) {
        if (pipe(report_) != 0) throw std::runtime_error("no pipe");
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("no fork");
        if (pid_ == 0) {
            close(report_[0]);
            signal(SIGPIPE, SIG_IGN);
            uint64_t total = 0;
            const int fd = open(path.c_str(), O_WRONLY);  // waits for the reader
            if (fd >= 0) {
                std::vector<uint8_t> zeros(1 << 16, 0);
                ssize_t put = write(fd, head.data(), head.size());
                while (put > 0) {
                    total += static_cast<uint64_t>(put);
                    put = write(fd, zeros.data(), zeros.size());
                }
            }
            (void)!write(report_[1], &total, sizeof total);
            _exit(0);
        }
        close(report_[1]);
    }
    ~fifo_feeder() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(report_[0]);
    }
    uint64_t written() {
        uint64_t total = 0;
        if (read(report_[0], &total, sizeof total) != sizeof total) total = UINT64_MAX;
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return total;
    }

private:
    int report_[2] = {-1, -1};
    pid_t pid_ = -1;
};

const std::vector<uint8_t> tr1_word = {0x20, 0, 0, 0};

struct detect_case {
    const char* label;
    file_maker make;
    const char* cannot_open;  // "" for a file that is read and is no level
};

}  // namespace

TEST(LevelFileBounds, DetectionTellsFilesItCannotOpenFromFilesThatAreNoLevel) {
    temp_workdir dir("level_bounds");
    std::string head(tr1_word.begin(), tr1_word.end());
    const detect_case cases[] = {
        {"endless", endless_file(), "is not a regular file"},
        {"fifo nobody writes", fifo_file(), "is not a regular file"},
        {"folder", folder_file(), "is a directory"},
        {"huge",
         [&](const std::string& p) {
             bytes_file(head)(p);
             huge_file(level_file_max_bytes + 1)(p);
         },
         "is larger than 256 MiB"},
        {"empty", bytes_file(""), ""},
        {"garbage", bytes_file(garbage_bytes()), ""},
        {"another generation's word", bytes_file(std::string("\x2D\0\0\0", 4)), ""},
    };
    int n = 0;
    for (const detect_case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = "L" + std::to_string(n++) + ".PHD";
        c.make(path);
        std::string cannot_open = "stale";
        int32_t code = 0;
        const int64_t read = bytes_read_by([&] { code = detect_level_version(path.c_str(), &cannot_open); });
        EXPECT_EQ(code, level_version_unknown);
        EXPECT_EQ(cannot_open, c.cannot_open);
        if (read >= 0) {
            EXPECT_LE(read, 4 + 4096) << "no more than the first four bytes and the count itself";
        }
        EXPECT_EQ(detect_level_version(path.c_str()), level_version_unknown);
    }
    std::string cannot_open;
    EXPECT_EQ(detect_level_version("missing/L.PHD", &cannot_open), level_version_unknown);
    EXPECT_EQ(cannot_open, "can not be opened (No such file or directory)");
    ASSERT_TRUE(lw::write_level_file(lw::minimal_level(lw::tr1), "GOOD.PHD"));
    EXPECT_EQ(detect_level_version("GOOD.PHD", &cannot_open), 0);
    EXPECT_EQ(cannot_open, "");
}

TEST(LevelFileBounds, TheVersionWordIsCheckedBeforeTheRestIsRead) {
    temp_workdir dir("level_bounds");
    ASSERT_EQ(symlink("/dev/zero", "ZERO.PHD"), 0);
    tr_level level;
    std::string message;
    const int64_t read =
        bytes_read_by([&] { message = fatal_message_of([&] { open_level(level, "ZERO.PHD", 0); }); });
    EXPECT_EQ(message, "Wrong level version");
    if (read >= 0) {
        EXPECT_LE(read, 4 + 4096);
    }

    // A FIFO fed forever with another generation's word: four bytes read,
    // and the writer sees the reader go at once.
    ASSERT_EQ(mkfifo("FED.TR2", 0644), 0);
    fifo_feeder feeder("FED.TR2", tr1_word);
    EXPECT_EQ(fatal_message_of([&] { open_level(level, "FED.TR2", 3); }), "Wrong level version");
    EXPECT_LT(feeder.written(), uint64_t{2} << 20) << "no more than the FIFO's buffer";
}

TEST(LevelFileBounds, AStreamLongerThanTheBoundFailsThere) {
    temp_workdir dir("level_bounds");
    ASSERT_EQ(mkfifo("FED.PHD", 0644), 0);
    fifo_feeder feeder("FED.PHD", tr1_word);
    tr_level level;
    std::string message;
    const int64_t read =
        bytes_read_by([&] { message = fatal_message_of([&] { open_level(level, "FED.PHD", 0); }); });
    EXPECT_EQ(message, "Level file larger than 256 MiB");
    if (read >= 0) {
        EXPECT_GT(read, static_cast<int64_t>(level_file_max_bytes));
        EXPECT_LE(read, static_cast<int64_t>(level_file_max_bytes) + 4096);
    }
    EXPECT_LT(feeder.written(), level_file_max_bytes + (uint64_t{2} << 20));
}

TEST(LevelFileBounds, AFileLargerThanTheBoundIsRefusedFromItsSize) {
    temp_workdir dir("level_bounds");
    bytes_file(std::string(tr1_word.begin(), tr1_word.end()))("HUGE.PHD");
    huge_file(level_file_max_bytes + 1)("HUGE.PHD");
    tr_level level;
    std::string message;
    const int64_t read =
        bytes_read_by([&] { message = fatal_message_of([&] { open_level(level, "HUGE.PHD", 0); }); });
    EXPECT_EQ(message, "Level file larger than 256 MiB");
    if (read >= 0) {
        EXPECT_LE(read, 4096);
    }

    // At the bound itself the file is a level to detection.
    huge_file(level_file_max_bytes)("HUGE.PHD");
    EXPECT_EQ(detect_level_version("HUGE.PHD"), 0);
}

TEST(LevelFileBounds, VersionWordsOfEveryCode) {
    const struct {
        int32_t code;
        std::vector<uint32_t> fits;
    } cases[] = {
        {0, {tr1_version}},  {1, {tr1_version}}, {2, {tr1_version}}, {3, {tr2_version}}, {4, {tr2_version}},
        {5, {tr3_version_a, tr3_version_b, tr3_version_pages_only}}, {6, {tr4_version, tr4_version_c}},
        {7, {tr4_version, tr4_version_c}}, {8, {tr4_version}}, {9, {}}, {-1, {}}, {127, {}},
    };
    const uint32_t words[] = {tr1_version,   tr2_version, tr3_version_a, tr3_version_b, tr3_version_pages_only,
                              tr4_version,   tr4_version_c, 0xFFFFFFF0u, 0xFF080034u, 0};
    for (const auto& c : cases) {
        for (uint32_t word : words) {
            const bool expected = std::find(c.fits.begin(), c.fits.end(), word) != c.fits.end();
            EXPECT_EQ(level_version_fits(c.code, word), expected) << c.code << " " << std::hex << word;
        }
    }
}

TEST(LevelFileBounds, ALevelSwappedForAFifoAfterDetectionIsReadAsDetected) {
    temp_workdir dir("level_bounds");
    ASSERT_TRUE(lw::write_level_file(lw::minimal_level(lw::tr1), "L.PHD"));
    level_file file;
    std::string cannot_open;
    ASSERT_EQ(detect_level_file("L.PHD", file, &cannot_open), 0);
    EXPECT_EQ(cannot_open, "");
    EXPECT_EQ(fcntl(file.fd, F_GETFL) & O_NONBLOCK, 0) << "read blocking once detected";
    // The path now names a FIFO nobody writes: the held file is read.
    ASSERT_EQ(rename("L.PHD", "OLD.PHD"), 0);
    ASSERT_EQ(mkfifo("L.PHD", 0644), 0);
    tr_level level;
    EXPECT_EQ(fatal_message_of([&] { open_level(level, file, 0); }), "");
    EXPECT_EQ(file.fd, -1);
    EXPECT_GT(level.rooms.count(), 0u);

    // Detected afresh, the FIFO is refused as detection refuses one.
    EXPECT_EQ(detect_level_file("L.PHD", file, &cannot_open), level_version_unknown);
    EXPECT_EQ(cannot_open, "is not a regular file");
    EXPECT_EQ(file.fd, -1);
}

TEST(LevelFileBounds, AHeldFileIsClosedWhenItsReadFails) {
    temp_workdir dir("level_bounds");
    bytes_file(std::string(tr1_word.begin(), tr1_word.end()) + "x")("CUT.PHD");
    level_file file;
    ASSERT_EQ(detect_level_file("CUT.PHD", file), 0);
    const int fd = file.fd;
    tr_level level;
    EXPECT_NE(fatal_message_of([&] { open_level(level, file, 0); }), "");
    EXPECT_EQ(file.fd, -1);
    EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "the descriptor is closed";
}

namespace {

// Descriptors this process holds open now.
int open_descriptors() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

}  // namespace

// Every way a read can fail, by path and by a held file, 50 times each:
// none keeps a descriptor open.
TEST(LevelFileBounds, NoFailedReadLeavesADescriptorOpen) {
    temp_workdir dir("level_bounds");
    ASSERT_TRUE(lw::write_level_file(lw::minimal_level(lw::tr1), "GOOD.PHD"));
    bytes_file(std::string(tr1_word.begin(), tr1_word.end()) + "x")("CUT.PHD");
    bytes_file(std::string(tr1_word.begin(), tr1_word.end()))("HUGE.PHD");
    huge_file(level_file_max_bytes + 1)("HUGE.PHD");
    const struct {
        const char* label;
        const char* path;
        int32_t code;
        const char* message;
    } cases[] = {
        {"a generation code past the last", "GOOD.PHD", 9, "Invalid game version"},
        {"a negative generation code", "GOOD.PHD", -1, "Invalid game version"},
        {"another generation's word", "GOOD.PHD", 3, "Wrong level version"},
        {"a file cut short", "CUT.PHD", 0, "read_bitu32"},
        {"a file past the bound", "HUGE.PHD", 0, "Level file larger than 256 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const int before = open_descriptors();
        for (int i = 0; i < 50; ++i) {
            tr_level level;
            EXPECT_EQ(fatal_message_of([&] { open_level(level, c.path, c.code); }), c.message);
        }
        EXPECT_EQ(open_descriptors(), before) << "by path";
        if (std::string(c.path) == "HUGE.PHD") continue;  // detection refuses it
        for (int i = 0; i < 50; ++i) {
            level_file file;
            ASSERT_EQ(detect_level_file(c.path, file), 0);
            tr_level level;
            EXPECT_EQ(fatal_message_of([&] { open_level(level, file, c.code); }), c.message);
        }
        EXPECT_EQ(open_descriptors(), before) << "by a held file";
    }
}
