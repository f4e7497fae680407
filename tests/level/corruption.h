#pragma once
// Corrupt level files for the reader's error tests: a generation's written
// sample level, its description edited before writing and its bytes after,
// and the fatal message that reading it ends with.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "level/level.h"
#include "level/level_file.h"
#include "level_writer/sample_levels.h"
#include "level_writer/write_level.h"
#include "support/fatal_catcher.h"

using byte_edit = std::function<void(std::vector<uint8_t>&, const lw::marks&)>;

struct corruption {
    std::string name;
    std::function<void(lw::level&)> edit_desc;  // before writing; may be empty
    byte_edit edit_bytes;                       // after writing; may be empty
    std::string message;                        // "" when the file still reads
};

// Writes bytes over the written file at mark + offset.
inline std::function<void(lw::level&)> patch(const std::string& mark, int32_t offset, std::vector<uint8_t> bytes) {
    return [=](lw::level& l) { l.patches.push_back({mark, offset, bytes}); };
}

// Ends the file at mark + offset.
inline byte_edit cut_at(const char* mark, int64_t offset) {
    return [=](std::vector<uint8_t>& bytes, const lw::marks& marks) {
        bytes.resize(static_cast<size_t>(static_cast<int64_t>(marks.at(mark)) + offset));
    };
}

// The fatal message of reading the sample level of generation `code` with
// c's edits, "" when it reads.
inline std::string read_corrupt(int32_t code, const corruption& c) {
    lw::level desc = lw::sample_level(code);
    if (c.edit_desc) c.edit_desc(desc);
    lw::marks marks;
    std::vector<uint8_t> bytes = lw::write_level(desc, &marks);
    if (c.edit_bytes) c.edit_bytes(bytes, marks);
    tr_level level;
    return fatal_message_of(
        [&] { read_level(level, SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), code); });
}
