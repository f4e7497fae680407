#pragma once
// A fresh folder under /tmp that is the working folder for as long as the
// object lives, for tests that read and write files by relative name the way
// the engine does in its own working folder. On destruction the previous
// working folder is restored and the folder is removed with its contents.
// Throws std::runtime_error when the folder cannot be made or entered, which
// fails the test before it touches any file.
#include <filesystem>
#include <string>

class temp_workdir {
public:
    explicit temp_workdir(const char* prefix);  // folder /tmp/<prefix>_XXXXXX
    ~temp_workdir();
    temp_workdir(const temp_workdir&) = delete;
    temp_workdir& operator=(const temp_workdir&) = delete;

    const std::filesystem::path& path() const { return dir_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path dir_;
};

// Whole-file helpers for such tests: the bytes of a file ("" when it cannot
// be read), writing text as exact bytes, and whether a path exists.
std::string read_file(const char* name);
void write_file(const char* name, const std::string& text);
bool file_exists(const char* name);
