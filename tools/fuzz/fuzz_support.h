#pragma once
// Shared by the fuzz targets: fatal errors end one input by throwing
// fuzz_fatal (a bad file is an expected outcome); crashes, leaks and
// sanitizer reports are the failures.
#include <stdexcept>

struct fuzz_fatal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Installs the throwing fatal handler (once).
void fuzz_install_fatal_handler();
