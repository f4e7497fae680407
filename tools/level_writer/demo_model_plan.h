#pragma once
// How the demo's models are written (demo_models.cpp): key frames as poses
// in world axes, animations planned with their state changes, and models
// and items added to the level. The models of the demo's parts
// (demo_things.cpp, ...) are made with the same pieces.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "level_writer/demo_parts.h"
#include "level_writer/level_builders.h"

namespace lw {
namespace demo_parts {

// One key frame in world axes: the root's offset and every bone's angles
// about x, y and z in degrees, as the engine decodes them.
struct pose {
    vec3 root{0, 0, 0};
    std::vector<vec3> angles;
};

struct dispatch_plan {
    int target;       // animation number within the model
    int low, high;    // key frames of this animation
    int next_frame;   // key frame of the target
};
struct change_plan {
    uint16_t state_id;
    std::vector<dispatch_plan> dispatches;
};
struct animation_plan {
    int frames = 1;
    uint8_t rate = 1;
    int speed = 0, accel = 0;
    int next = -1;  // -1: itself, from its first frame
    int next_frame = 0;
    uint16_t state_id = 0;
    std::vector<change_plan> changes;
    std::function<pose(double)> at;  // t from 0 at the first key frame to 1 at the last
    std::vector<anim_command_words> commands;  // level_builders.h
    // The key frame's box at t (lo, hi in world axes) where it moves with the
    // pose; none: the model's box.
    std::function<std::pair<vec3, vec3>(double)> box;
};

// Appends a model of `meshes` meshes from `first_mesh`, hanging from mesh
// tree `first_tree` on, with the animations of `plans` in the box lo..hi.
void add_model(level& l, uint32_t id, uint16_t meshes, uint16_t first_mesh, size_t first_tree,
               const std::vector<animation_plan>& plans, vec3 lo, vec3 hi);

// A model's maker, by the model's id: the level's models are made in
// ascending id order, as the engine looks them up.
struct model_builder {
    uint32_t id;
    std::function<void(level& l, texture_set& t)> build;
};
// The models of the level's things (demo_things.cpp).
std::vector<model_builder> thing_model_builders();
// The dangers' models (demo_dangers.cpp): the blade, the dart, the emitter.
std::vector<model_builder> danger_model_builders();
// The den's runner and flyer and the player's pistols (demo_creatures.cpp).
std::vector<model_builder> creature_model_builders();

// 0 to 1 and back, eased at both ends.
double smooth(double t);

// A door and a switch of two states each, as the first generation's are:
// resting in its start state, the way to the other state, resting there,
// and the way back. `at` gives the pose at t from 0 (start state) to 1.
std::vector<animation_plan> two_state_plans(uint16_t start_state, int way_frames,
                                            const std::function<pose(double)>& at);

// An item of the level at a world position, turned to a heading (degrees,
// 0 north, 90 west).
void add_item(level& l, int16_t object_id, int room, vec3 at, double heading);

}  // namespace demo_parts
}  // namespace lw
