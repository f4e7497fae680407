#pragma once
// Shared by the fuzz targets: fatal errors end one input by throwing
// fuzz_fatal (a bad file is an expected outcome); crashes, leaks and
// sanitizer reports are the failures.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

struct fuzz_fatal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Installs the throwing fatal handler (once).
void fuzz_install_fatal_handler();

// The log of one input, for the text targets, whose d_log.txt is a real
// file: emptied before the input, and after it no more than
// fuzz_log_max_bytes with its last line ended. A flood or a cut line
// aborts, as any finding does.
constexpr long fuzz_log_max_bytes = 64 << 10;
void fuzz_log_begin();
void fuzz_log_check();

// Runs run(data, size) in a child process whose fatal errors take the
// engine's way out: no unwinding, the leak check that ends the process,
// then status 1. True when the child ended with 0 (no fatal error) or 1
// with nothing lost; a leak report, a crash or a hang is false.
bool fuzz_fatal_exit_is_clean(void (*run)(const uint8_t* data, size_t size), const uint8_t* data, size_t size);
