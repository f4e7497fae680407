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

// The engine's own way out of a fatal error, checked input by input: each
// input is run again in a child process whose fatal errors take that way
// out (no unwinding, the leak check that ends the process, then status 1).
//
// The children come from a helper process that fuzz_exit_check_start forks
// while the fuzzer has one thread: LLVMFuzzerInitialize runs before
// libFuzzer starts the thread that watches its memory. A child forked from
// the fuzzer itself could inherit a lock of the sanitizer's allocator that
// this thread held at the fork, and its leak check then waited on it for
// good (the parent with it, until libFuzzer's timeout). The helper and
// its children print nothing where the fuzzer was asked to close the
// target's output (-close_fd_mask, from argv).
void fuzz_exit_check_start(void (*run)(const uint8_t* data, size_t size), int argc, char** argv);
// A child that has not ended after this long is killed and counts as hung,
// well inside the fuzzer's own -timeout of 10 s (tools/fuzz.sh).
constexpr int fuzz_exit_check_seconds = 5;
// Ends the input as a finding (a trap, whose stack names the kind) when the
// child ended otherwise than with 0 (no fatal error) or 1 with nothing
// lost: a leak report, a crash, or a hang.
void fuzz_exit_check(const uint8_t* data, size_t size);
