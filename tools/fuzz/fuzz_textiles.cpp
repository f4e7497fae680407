// libFuzzer target for convert_textiles: the first bytes choose the
// record's generation, page counts and which page lists exist (at most four
// pages each), the rest fills the palette and the start of every page.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "level/level.h"
#include "level/textiles.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_install_fatal_handler();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 7) return 0;
    tr_level level;
    level.game_version = data[0] % 9;
    level.num_textiles = data[1] % 6;
    level.num_misc_textiles = data[2] % 4;
    level.textiles32_loaded = data[3] & 1;
    array_resize(level.textiles8, data[4] % 5u);
    array_resize(level.textiles16, data[5] % 5u);
    array_resize(level.textiles32, data[6] % 5u);
    data += 7;
    size -= 7;

    size_t n = std::min(size, sizeof level.palette);
    std::memcpy(level.palette, data, n);
    for (tr_textile8& page : level.textiles8)
        std::memcpy(page.pixels, data, std::min(size, sizeof page.pixels));
    for (tr2_textile16& page : level.textiles16)
        std::memcpy(page.pixels, data, std::min(size, sizeof page.pixels));
    try {
        convert_textiles(level);
    } catch (const fuzz_fatal&) {
    }
    release_level(level);
    return 0;
}
