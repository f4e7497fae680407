#include "fuzz/fuzz_support.h"

#include "console/log.h"

namespace {
[[noreturn]] void throw_fatal(const char* message) { throw fuzz_fatal(message); }
}  // namespace

void fuzz_install_fatal_handler() {
    static bool installed = false;
    if (!installed) set_fatal_handler(throw_fatal);
    installed = true;
}
