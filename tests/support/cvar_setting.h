#pragma once
// A console variable set for the length of a test and put back afterwards;
// the engine's variables are registered first when no test has done so.
#include <string>

#include "console/cvar.h"

class cvar_setting {
public:
    cvar_setting(const char* name, const char* text) : name_(name) {
        if (!cvar_find(name)) cvar_register_defaults();
        const char* old = cvar_get_string(name);
        old_ = old ? old : "";
        cvar_set_string(name, text);
    }
    ~cvar_setting() { cvar_set_string(name_.c_str(), old_.c_str()); }
    cvar_setting(const cvar_setting&) = delete;
    cvar_setting& operator=(const cvar_setting&) = delete;

private:
    std::string name_;
    std::string old_;
};
