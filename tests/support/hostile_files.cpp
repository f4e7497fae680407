/*
 * Returns closures that each create one kind of file at a path given later, so nothing touches the
 * disk until a closure runs. check turns a failed system call into an exception that names the
 * path. hostile_whole_files pairs each closure with the problem text its reader is expected to
 * give.
 */
#include "support/hostile_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <vector>

namespace {

void check(bool made, const char* what, const std::string& path) {
    if (!made) throw std::runtime_error(std::string("cannot make ") + what + " " + path);
}

}  // namespace

file_maker endless_file() {
    return [](const std::string& path) { check(symlink("/dev/zero", path.c_str()) == 0, "a link to /dev/zero", path); };
}

file_maker huge_file(uint64_t bytes) {
    return [bytes](const std::string& path) {
        // truncate fails on a missing path, so append mode creates the file first.
        std::ofstream(path, std::ios::binary | std::ios::app).close();  // keeps what is there
        check(truncate(path.c_str(), static_cast<off_t>(bytes)) == 0, "a sparse file", path);
    };
}

file_maker folder_file() {
    return [](const std::string& path) { check(mkdir(path.c_str(), 0755) == 0, "a folder", path); };
}

file_maker fifo_file() {
    return [](const std::string& path) { check(mkfifo(path.c_str(), 0644) == 0, "a FIFO", path); };
}

file_maker bytes_file(std::string bytes) {
    return [bytes](const std::string& path) {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
        check(static_cast<bool>(out), "a file", path);
    };
}

std::string garbage_bytes() {
    std::string bytes;
    uint32_t state = 12345;
    for (int i = 0; i < 4000; ++i) {
        // Unsigned arithmetic wraps without undefined behaviour, and the fixed start value gives
        // the same noise on each run.
        state = state * 1103515245u + 12345u;
        char c = static_cast<char>(state >> 24);
        // A zero byte is replaced by a quote, so C string code does not stop early in the noise.
        bytes.push_back(c ? c : '"');
    }
    return bytes + "{{\"//";
}

std::vector<hostile_file> hostile_whole_files(uint64_t huge_bytes, const char* huge_problem) {
    return {
        {"endless", endless_file(), "is not a regular file"},
        {"huge", huge_file(huge_bytes), huge_problem},
        {"folder", folder_file(), "is a directory"},
        {"fifo", fifo_file(), "is not a regular file"},
        {"empty", bytes_file(""), ""},
        {"garbage", bytes_file(garbage_bytes()), ""},
    };
}
