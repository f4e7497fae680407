#pragma once
// Lets a test run code that may raise fatal_error without ending the test
// binary: while a fatal_catcher lives, fatal_error throws fatal_exception.
#include <stdexcept>
#include <string>

#include "console/log.h"

struct fatal_exception : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class fatal_catcher {
public:
    fatal_catcher();
    ~fatal_catcher();
    fatal_catcher(const fatal_catcher&) = delete;
    fatal_catcher& operator=(const fatal_catcher&) = delete;

private:
    fatal_handler previous_;
};

// Runs fn and returns the fatal message it raised, or "" when it raised none.
template <typename Fn>
std::string fatal_message_of(Fn&& fn) {
    fatal_catcher catcher;
    try {
        fn();
    } catch (const fatal_exception& e) {
        return e.what();
    }
    return "";
}
