// libFuzzer target for config.cfg: each input is written to config.cfg in
// the working folder and read by config_read, as at start-up; then the
// block parsers each read it from its start, so a block reaches them
// without the keyword in front. Every input starts from the default cvars,
// screen settings and console settings, so a reproducer needs nothing else.
// What the input logs is checked (fuzz_log_check): a few lines, each ended.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "console/config.h"
#include "console/console.h"
#include "console/cvar.h"
#include "console/engine_state.h"
#include "console/log.h"
#include "fuzz/fuzz_support.h"

namespace {

void reset() {
    cvar_clear();
    cvar_register_defaults();
    screen_settings = screen_settings_t();
    console_state = console_state_t();
}

bool write_config(const uint8_t* data, size_t size) {
    FILE* file = std::fopen("config.cfg", "wb");
    if (!file) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_install_fatal_handler();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset();
    fuzz_log_begin();
    try {
        if (write_config(data, size)) config_read();
    } catch (const fuzz_fatal&) {
    }
    fuzz_log_check();

    // The parsers read a zero-terminated text, as config_read hands them,
    // and their problems are counted as those of one file.
    std::vector<char> text(data, data + size);
    text.push_back(0);
    fuzz_log_begin();
    {
        log_problems problems("the input");
        try {
            const char* pos = text.data();
            parse_screen(&pos, &screen_settings);
            pos = text.data();
            parse_console(&pos, &console_state);
            pos = text.data();
            parse_cvars(&pos);
        } catch (const fuzz_fatal&) {
        }
    }
    fuzz_log_check();
    return 0;
}
