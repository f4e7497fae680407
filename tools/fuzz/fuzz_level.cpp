// libFuzzer target: one level file per input, read with the generation
// reader of FUZZ_GAME_VERSION (a compile-time code, so inputs are plain
// level files and a reproducer can be opened by the engine as it is), then
// its texture pages converted. Fourth-generation targets also link
// tr4_mutator.cpp.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "level/level_file.h"
#include "level/textiles.h"

#ifndef FUZZ_GAME_VERSION
#error "FUZZ_GAME_VERSION names the generation code to fuzz"
#endif

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_install_fatal_handler();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    tr_level level;
    SDL_RWops* src = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    try {
        read_level(level, src, FUZZ_GAME_VERSION);
        convert_textiles(level);
    } catch (const fuzz_fatal&) {
    }
    release_level(level);
    return 0;
}
