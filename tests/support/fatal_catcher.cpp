/*
 * Swaps in a throwing handler, then restores the one before, so catchers can nest.
 */
#include "support/fatal_catcher.h"

namespace {
[[noreturn]] void throw_fatal(const char* message) { throw fatal_exception(message); }
}  // namespace

fatal_catcher::fatal_catcher() : previous_(set_fatal_handler(throw_fatal)) {}
fatal_catcher::~fatal_catcher() { set_fatal_handler(previous_); }
