#pragma once
// The two Lua scripts the world builder asks while it builds a level:
// "GetStaticMeshCollideFlag" and "GetEntityCollideFlag" from the collide
// script, "GetOverridedID" from the override script. Both states live only
// for one build: level_scripts_open at its start, level_scripts_close at its
// end. A missing or broken script, an undefined function, an error raised by
// it or an answer that is not a number all read as 0, without a message.
#include <cstdint>

struct lua_State;

struct level_scripts {
    lua_State* collide_script = nullptr;
    lua_State* override_script = nullptr;
};

extern const char* const collide_script_path;   // "scripts/collide_flags.lua"
extern const char* const override_script_path;  // "scripts/entity_model_ID_override.lua"

// Creates both states and runs the two files in them (paths as given,
// relative to the working directory).
void level_scripts_open(level_scripts& scripts, const char* collide_path,
                        const char* override_path);
void level_scripts_close(level_scripts& scripts);

// Calls the global function name(a, b) in state and returns its integer
// answer, or 0 when there is none.
int32_t script_query(lua_State* state, const char* name, int32_t a, int32_t b);

int32_t script_static_mesh_collide_flag(const level_scripts& scripts,
                                        int32_t game_version, int32_t object_id);
int32_t script_entity_collide_flag(const level_scripts& scripts,
                                   int32_t game_version, int32_t object_id);
int32_t script_overrided_id(const level_scripts& scripts, int32_t game_version,
                            int32_t object_id);
