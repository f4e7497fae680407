#include "world/scripts.h"

#include <lua.hpp>

const char* const collide_script_path = "scripts/collide_flags.lua";
const char* const override_script_path = "scripts/entity_model_ID_override.lua";

namespace {

// A state whose file failed to load or run is kept: it simply has no
// functions, so every query on it answers 0.
lua_State* open_script(const char* path) {
    lua_State* state = luaL_newstate();
    if (!state) return nullptr;
    luaL_openlibs(state);
    if (luaL_loadfile(state, path) == 0) lua_pcall(state, 0, LUA_MULTRET, 0);
    lua_settop(state, 0);
    return state;
}

}  // namespace

void level_scripts_open(level_scripts& scripts, const char* collide_path,
                        const char* override_path) {
    level_scripts_close(scripts);
    scripts.collide_script = open_script(collide_path);
    scripts.override_script = open_script(override_path);
}

void level_scripts_close(level_scripts& scripts) {
    if (scripts.collide_script) lua_close(scripts.collide_script);
    if (scripts.override_script) lua_close(scripts.override_script);
    scripts.collide_script = nullptr;
    scripts.override_script = nullptr;
}

namespace {

struct script_call {
    const char* name;
    int32_t a;
    int32_t b;
    int32_t answer;
};

// Runs under lua_cpcall: looking the function up can run script code too
// (a metatable on the globals), and an error there must not end the engine.
int run_script_call(lua_State* state) {
    script_call* call = static_cast<script_call*>(lua_touserdata(state, 1));
    lua_getfield(state, LUA_GLOBALSINDEX, call->name);
    lua_pushinteger(state, call->a);
    lua_pushinteger(state, call->b);
    lua_call(state, 2, 1);
    if (lua_isnumber(state, -1)) call->answer = static_cast<int32_t>(lua_tointeger(state, -1));
    return 0;
}

}  // namespace

int32_t script_query(lua_State* state, const char* name, int32_t a, int32_t b) {
    if (!state) return 0;
    int top = lua_gettop(state);
    script_call call = {name, a, b, 0};
    lua_cpcall(state, run_script_call, &call);  // an error leaves the answer 0
    lua_settop(state, top);
    return call.answer;
}

int32_t script_static_mesh_collide_flag(const level_scripts& scripts,
                                        int32_t game_version, int32_t object_id) {
    return script_query(scripts.collide_script, "GetStaticMeshCollideFlag",
                        game_version, object_id);
}

int32_t script_entity_collide_flag(const level_scripts& scripts,
                                   int32_t game_version, int32_t object_id) {
    return script_query(scripts.collide_script, "GetEntityCollideFlag", game_version,
                        object_id);
}

int32_t script_overrided_id(const level_scripts& scripts, int32_t game_version,
                            int32_t object_id) {
    return script_query(scripts.override_script, "GetOverridedID", game_version,
                        object_id);
}
