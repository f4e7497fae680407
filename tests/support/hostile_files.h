#pragma once
// Files no reader may trust, made at a path for the tests of the readers
// that take them: a link to /dev/zero (endless), a sparse file made with
// truncate (huge, taking no disk), a folder, a FIFO that nobody writes, and
// plain bytes. Each maker throws std::runtime_error when the file cannot be
// made, which fails the test before it reads anything.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using file_maker = std::function<void(const std::string& path)>;

file_maker endless_file();
file_maker huge_file(uint64_t bytes);  // over an existing file: keeps its first bytes
file_maker folder_file();
file_maker fifo_file();
file_maker bytes_file(std::string bytes);

// Binary noise: control bytes, bytes above 127, quotes and braces, no zero.
std::string garbage_bytes();

// A hostile file for each kind a whole-file reader must withstand, with the
// problem text of console/read_file.h it is refused with ("" when it is
// read, as an empty file or noise is). huge_bytes sizes the sparse file.
struct hostile_file {
    const char* label;
    file_maker make;
    const char* problem;
};
std::vector<hostile_file> hostile_whole_files(uint64_t huge_bytes, const char* huge_problem);
