/*
 * The constructor makes a uniquely named folder, remembers the current one and moves into the new
 * one; the destructor moves back before it deletes.
 */
#include "support/temp_workdir.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

temp_workdir::temp_workdir(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "_XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable copy with its own terminator.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a folder from " + pattern);
    dir_ = name.data();
    std::error_code error;
    previous_ = std::filesystem::current_path(error);
    if (!error) std::filesystem::current_path(dir_, error);
    if (error) {
        // A throwing constructor never gets its destructor run, so the folder is removed here.
        std::filesystem::remove_all(dir_, error);
        throw std::runtime_error("cannot work in " + dir_.string());
    }
}

temp_workdir::~temp_workdir() {
    // The error_code overloads keep the destructor from throwing.
    std::error_code error;
    std::filesystem::current_path(previous_, error);
    std::filesystem::remove_all(dir_, error);
}

std::string read_file(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const char* name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

bool file_exists(const char* name) { return std::filesystem::exists(name); }
