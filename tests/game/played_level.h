#pragma once
// A level played as the engine plays it, without a window: the engine's
// world, the physics world and the camera, character mode. A test reads a
// level record into the world between played_level_open and
// played_level_populate, which gives it its bodies and entities (or does
// both with played_level_load); played_level_close releases all of it and
// the record.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/cvar.h"
#include "game/camera.h"
#include "game/control.h"
#include "game/entities_build.h"
#include "game/entity.h"
#include "level/level.h"
#include "level/level_file.h"
#include "level/textiles.h"
#include "level_writer/demo_level.h"
#include "level_writer/write_level.h"
#include "physics/physics.h"
#include "support/fatal_catcher.h"
#include "world/world.h"
#include "world/world_build.h"

inline void played_level_open() {
    if (!cvar_find("free_look")) cvar_register_defaults();
    cvar_set_value("free_look", 0.0f);
    cvar_set_value("noclip", 0.0f);
    cvar_set_value("char_state_ids", 0.0f);
    control_state = control_state_t{};
    physics_init();
    camera_init(engine_camera);
    world_init(engine_world);
}

inline void played_level_populate() {
    physics_build_world(engine_world);
    entities_build(engine_world);
}

// Reads a level into `level` with read_fn, converts its pages, builds the
// world and populates it; the fatal message of a failed step, else "".
template <typename Read>
std::string played_level_load(tr_level& level, Read&& read_fn) {
    const std::string failed = fatal_message_of([&] {
        read_fn();
        convert_textiles(level);
        world_build(engine_world, level);
    });
    if (failed.empty()) played_level_populate();
    return failed;
}

// The same for a file, or for bytes the level writer made.
inline std::string played_level_load_file(tr_level& level, const std::string& path) {
    return played_level_load(level, [&] { open_level(level, path.c_str(), detect_level_version(path.c_str())); });
}
inline std::string played_level_load_bytes(tr_level& level, std::vector<uint8_t>& bytes, int32_t code) {
    return played_level_load(
        level, [&] { read_level(level, SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size())), code); });
}

// The player put down at the feet's position (x, y, z), facing heading,
// standing (its start animation) and at rest, as falling until the floor
// test finds the floor under it.
inline void played_level_place_player(double x, double y, double z, double heading) {
    entity& p = *engine_world.player;
    p.rot = {static_cast<float>(heading), 0, 0};
    entity_set_position(p, {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
    entity_update_transform(p);
    entity_set_animation(p, player_start_animation, 0);
    p.movetype = movetype_freefall;
    entity_place_body(engine_world, p);
    physics_body_set_velocity(p.body, {0, 0, 0});
}

// The height of the first static surface below p within 2048 units.
inline float floor_under(const vector3& p) {
    const vector3 from = p + vector3{0, 0, 64};
    const vector3 to = p - vector3{0, 0, 2048};
    const float f = sweep_sphere(1.0f, from, to);
    EXPECT_LT(f, 1.0f) << "no floor under the point";
    return from.z + (to.z - from.z) * f - 1.0f;
}

// The named cvars to 1 (but the one named `except`) and step_height to its
// shipped 256 for a test, or all back to 0.
template <size_t N>
void played_cvars_set(const char* const (&names)[N], bool on, const std::string& except = "") {
    for (const char* name : names) cvar_set_value(name, on && except != name ? 1.0f : 0.0f);
    cvar_set_value("step_height", on ? 256.0f : 0.0f);
}

// The demo (level_writer/demo_level.h) in the first generation's layout,
// written into bytes and loaded so.
inline std::string played_demo_load(tr_level& level, std::vector<uint8_t>& bytes) {
    bytes = lw::write_level(lw::demo_level(lw::tr1));
    return played_level_load_bytes(level, bytes, lw::tr1);
}

inline void played_level_close(tr_level& level) {
    entities_release(engine_world);
    physics_release_world();
    world_release(engine_world);
    world_init(engine_world);
    release_level(level);
    physics_shutdown();
    control_state = control_state_t{};
}
