#include "world/level_list.h"

#include <lua.hpp>

#include <cstdlib>
#include <cstring>

#include "console/tokenizer.h"

const char* const level_list_path = "scripts/level_list.lua";

namespace {

// Instructions a script may run before it is stopped: far more than a list
// takes, far less than a stall.
constexpr int instruction_budget = 1000000;
// Memory a script may hold: a full list of the longest paths takes about a
// tenth of it.
constexpr size_t memory_budget = 8u << 20;

void stop_script(lua_State* state, lua_Debug*) { luaL_error(state, "the level list runs too long"); }

struct memory_use {
    size_t used = 0;
};

// The allocator of the script's state: growth past the budget fails, which
// Lua turns into a "not enough memory" error of the script.
void* capped_alloc(void* ud, void* block, size_t old_size, size_t new_size) {
    memory_use* use = static_cast<memory_use*>(ud);
    if (new_size == 0) {
        std::free(block);
        use->used -= old_size;
        return nullptr;
    }
    if (new_size > old_size && new_size - old_size > memory_budget - use->used) return nullptr;
    void* grown = std::realloc(block, new_size);
    if (!grown) return nullptr;
    use->used = use->used - old_size + new_size;
    return grown;
}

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

std::vector<std::string> level_list_read(const char* path, std::string* problem) {
    std::vector<std::string> names;
    memory_use use;
    // No library is opened: a table of names needs none, and the script
    // can reach no file, process or other state of the engine.
    lua_State* state = lua_newstate(capped_alloc, &use);
    if (!state) {
        if (problem) *problem = "not enough memory";
        return names;
    }
    lua_sethook(state, stop_script, LUA_MASKCOUNT, instruction_budget);
    int status = luaL_loadfile(state, path);
    if (status == 0) status = lua_pcall(state, 0, 0, 0);
    if (status == 0) {
        list_read read = {&names};
        status = lua_cpcall(state, read_names, &read);
        if (status != 0) names.clear();
    }
    if (status != 0 && problem) {
        const char* message = lua_tostring(state, -1);
        *problem = message ? message : "an error that is no text";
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
