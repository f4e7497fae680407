// libFuzzer target: one level file per input, read with the generation
// reader of FUZZ_GAME_VERSION, its texture pages converted, then the world,
// its physics bodies and its entities built from the record and released,
// as the engine's loader does; the floor-data decoder also runs from each
// of the first words. Building uses no GL (the texture upload belongs to
// the renderer), so nothing here needs a window.
//
// tools/fuzz.sh runs it in a folder whose scripts/ is the shipped
// runtime/scripts, so the builder asks the same collision and model
// override scripts as the engine does.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/entities_build.h"
#include "level/level_file.h"
#include "level/textiles.h"
#include "physics/physics.h"
#include "world/floor_data.h"
#include "world/world.h"
#include "world/world_build.h"

#ifndef FUZZ_GAME_VERSION
#error "FUZZ_GAME_VERSION names the generation code to fuzz"
#endif

namespace {

// The cells name few start words; decoding from the first words of all
// lets the decoder meet the fuzzed data itself.
void decode_floor_data(const world& w) {
    constexpr uint32_t starts = 4096;
    floor_cell_data cell;
    for (uint32_t i = 0; i < w.floor_data_size && i < starts; ++i)
        floor_data_decode(w.floor_data.data(), w.floor_data_size, i, cell);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_install_fatal_handler();
    physics_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    tr_level level;
    world w;
    world_init(w);
    SDL_RWops* src = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    try {
        read_level(level, src, FUZZ_GAME_VERSION);
        convert_textiles(level);
        world_build(w, level);
        decode_floor_data(w);
        physics_build_world(w);
        entities_build(w);
    } catch (const fuzz_fatal&) {
    }
    entities_release(w);
    physics_release_world();
    world_release(w);
    release_level(level);
    return 0;
}
