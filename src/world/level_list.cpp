#include "world/level_list.h"

#include <lua.hpp>

#include <cstring>

#include "console/tokenizer.h"

const char* const level_list_path = "scripts/level_list.lua";

namespace {

// Instructions a script may run before it is stopped: far more than a list
// takes, far less than a stall.
constexpr int instruction_budget = 1000000;

void stop_script(lua_State* state, lua_Debug*) { luaL_error(state, "the level list runs too long"); }

struct list_read {
    std::vector<std::string>* names;
};

// Under lua_cpcall: raw reads only, so no script code runs here.
int read_names(lua_State* state) {
    list_read* read = static_cast<list_read*>(lua_touserdata(state, 1));
    lua_getfield(state, LUA_GLOBALSINDEX, "levels");
    if (!lua_istable(state, -1)) return 0;
    for (size_t i = 1; i <= level_list_capacity; ++i) {
        lua_rawgeti(state, -1, static_cast<int>(i));
        if (lua_isnil(state, -1)) break;
        if (lua_type(state, -1) == LUA_TSTRING) {
            size_t length = 0;
            const char* text = lua_tolstring(state, -1, &length);
            if (length > 0 && length < path_token_size && std::strlen(text) == length) read->names->push_back(text);
        }
        lua_pop(state, 1);
    }
    return 0;
}

}  // namespace

std::vector<std::string> level_list_read(const char* path) {
    std::vector<std::string> names;
    lua_State* state = luaL_newstate();
    if (!state) return names;
    luaL_openlibs(state);
    lua_sethook(state, stop_script, LUA_MASKCOUNT, instruction_budget);
    if (luaL_loadfile(state, path) == 0 && lua_pcall(state, 0, 0, 0) == 0) {
        list_read read = {&names};
        if (lua_cpcall(state, read_names, &read) != 0) names.clear();
    }
    lua_close(state);
    return names;
}

std::string level_list_next(const std::vector<std::string>& list, const char* current, bool* found) {
    for (size_t i = 0; i < list.size(); ++i)
        if (current && list[i] == current) {
            if (found) *found = true;
            return i + 1 < list.size() ? list[i + 1] : std::string();
        }
    if (found) *found = false;
    return {};
}
