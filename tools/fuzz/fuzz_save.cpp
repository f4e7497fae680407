// libFuzzer target for the save reader: each input is read by
// parse_entity_block from its start, into the player of a small world made
// here (save_world.h), and then written to a save file and loaded by
// load_state into the engine's world, which holds the same kind of player.
// No level loader is installed, so a save of another level is refused and
// nothing loads a level. Cvars and both worlds are made afresh for every
// input, so a reproducer needs nothing else. The things' block is read
// too (save_items 1). What the input logs is
// checked (fuzz_log_check): a few lines, each ended.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "console/cvar.h"
#include "console/log.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/save_world.h"
#include "game/save_state.h"

namespace {

// A name with "/" is used as the path.
const char* const save_file = "./input.sav";

bool write_save(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(save_file, "wb");
    if (!file) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

animated_model* model;  // kept to the end: every input's player uses it

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_install_fatal_handler();
    model = fuzz_make_model({3, 5, 1}).release();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cvar_clear();
    cvar_register_defaults();
    cvar_set_string("game_level", fuzz_save_level);
    cvar_set_value("save_items", 1.0f);

    std::vector<char> text(data, data + size);
    text.push_back(0);
    world w;
    fuzz_make_world(w, model);
    fuzz_log_begin();
    {
        // Counted as load_state counts the problems of one file.
        log_problems problems("the input");
        try {
            const char* pos = text.data();
            parse_entity_block(&pos, w, w.player);
        } catch (const fuzz_fatal&) {
        }
    }
    fuzz_log_check();
    fuzz_release_world(w);

    fuzz_make_world(engine_world, model);
    fuzz_log_begin();
    try {
        if (write_save(data, size)) load_state(save_file);
    } catch (const fuzz_fatal&) {
    }
    fuzz_release_world(engine_world);
    fuzz_log_check();
    return 0;
}
