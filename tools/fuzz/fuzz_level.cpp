// libFuzzer target: one level file per input, read with the generation
// reader of FUZZ_GAME_VERSION (a compile-time code, so inputs are plain
// level files and a reproducer can be opened by the engine as it is), then
// its texture pages converted. Fourth-generation targets also link
// tr4_mutator.cpp. With FUZZ_FATAL_EXIT an input that ends in a fatal error
// is read once more in a child process on the engine's own way out, which
// does not unwind: it must end with status 1 and nothing reported lost
// (fuzz_support.h says where the children come from). The second and third
// generations' targets then take their samples from the MAIN.SFX that
// fuzz.sh puts in the working folder, as a level beside it would.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "level/level_file.h"
#include "level/sound_records.h"
#include "level/textiles.h"

#ifndef FUZZ_GAME_VERSION
#error "FUZZ_GAME_VERSION names the generation code to fuzz"
#endif

namespace {

// The whole read; a fatal error leaves by the installed handler.
void read_input(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    tr_level level;
    SDL_RWops* src = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    read_level(level, src, FUZZ_GAME_VERSION);
#if FUZZ_GAME_VERSION >= 3 && FUZZ_GAME_VERSION <= 5
    read_main_sfx(level, "FUZZ.TR2");
#endif
    convert_textiles(level);
    release_level(level);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_install_fatal_handler();
#ifdef FUZZ_FATAL_EXIT
    fuzz_exit_check_start(read_input, *argc, *argv);
#else
    (void)argc, (void)argv;
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        read_input(data, size);
    } catch (const fuzz_fatal&) {
#ifdef FUZZ_FATAL_EXIT
        fuzz_exit_check(data, size);
#endif
    }
    return 0;
}
