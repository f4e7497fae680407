#pragma once
// Reading a whole file into memory (config.cfg, save files, ascII.txt, the
// console font).
#include <cstdio>
#include <vector>

// Replaces bytes with the file's contents; false (and no bytes) when it
// cannot be opened. Byte is char or unsigned char.
template <typename Byte>
bool read_file(const char* path, std::vector<Byte>& bytes) {
    bytes.clear();
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    Byte chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return true;
}
