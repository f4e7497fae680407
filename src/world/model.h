#pragma once
// Skeletal models: a tree of bones, each carrying one world mesh, and the
// animations of a level moveable with every key frame decoded at load into
// ready local and full matrices per bone, so that playing or drawing an
// animation does no trigonometry.
//
// All animation, frame and dispatch numbers are relative to the model.
// Models are built once per level load (model_table_build, after the rooms),
// never changed afterwards, and released by world_release.
#include <cstdint>
#include <vector>

#include "level/anim_commands.h"
#include "level/array.h"
#include "math/matrix.h"
#include "math/vector.h"

struct render_mesh;
struct tr_level;
struct world;

struct model_bone {
    render_mesh* mesh = nullptr;
    render_mesh* joint_mesh = nullptr;  // player only
    vector3 offset = {0, 0, 0};         // origin relative to the parent bone
    uint16_t flags = 0;  // bit 0: pop the saved matrix first; bit 1: save the current one
    // The mesh the level's own pointer for this bone names: the same as
    // `mesh` but where the model shares meshes with another, as the first
    // generation's weapon models do, whose hands hold the guns the player
    // draws (game/weapons.h).
    render_mesh* named_mesh = nullptr;
};

struct bone_pose {
    vector3 angles = {0, 0, 0};  // degrees about x, y, z; applied z, x, y
    matrix4 local;               // the bone relative to its parent
    matrix4 full;                // the bone relative to the model's origin
};

struct key_frame {
    uint16_t bone_count = 0;
    bone_pose* poses = nullptr;  // bone_count records in the model's poses
    vector3 offset = {0, 0, 0};  // the root's translation
    vector3 box_min = {0, 0, 0};
    vector3 box_max = {0, 0, 0};
    vector3 center = {0, 0, 0};
};

struct anim_range {
    uint16_t next_animation = 0;
    int16_t next_frame = 0;
    int16_t low = 0;   // key frames of the current animation; high below low wraps
    int16_t high = 0;
};

struct state_change {
    uint32_t state_id = 0;
    uint16_t dispatch_count = 0;
    std::vector<anim_range> dispatches;
};

struct model_animation {
    int32_t index = 0;
    uint8_t frame_rate = 0;
    int32_t accel_high = 0;
    int32_t accel_lateral_high = 0;
    int32_t accel_low = 0;
    int32_t accel_lateral_low = 0;
    int32_t speed_high = 0;
    int32_t speed_lateral_high = 0;
    uint32_t anim_command_offset = 0;
    uint32_t num_anim_commands = 0;
    uint32_t state_id = 0;
    int32_t speed_low = 0;
    int32_t speed_lateral_low = 0;
    uint32_t frame_count = 0;
    key_frame* frames = nullptr;  // first key frame, in the model's frames
    uint32_t state_change_count = 0;
    std::vector<state_change> state_changes;
    model_animation* next_animation = nullptr;
    uint32_t next_frame = 0;
    // What the animation does besides its frames (level/anim_commands.h),
    // in the level's order. Set position, jump velocity, empty hands and
    // kill act as the animation ends; play sound and effect at their frame
    // (anim_command_in_key_frame).
    std::vector<anim_command> commands;
    uint16_t frame_start = 0;  // the level's number of its first frame, which the commands' frames count from
};

struct animated_model {
    uint32_t id = 0;
    uint16_t animation_count = 0;
    std::vector<model_animation> animations;
    uint16_t frame_count = 0;
    std::vector<key_frame> frames;
    // frame_count × mesh_count, frame by frame; a big model's in a big block
    // (huge pages, faulted in at once).
    std::vector<bone_pose, default_init_allocator<bone_pose>> poses;
    uint16_t mesh_count = 0;
    render_mesh* first_mesh = nullptr;
    std::vector<model_bone> bones;
};

// One model per level moveable, then frees the level's frame data.
void model_table_build(world& w, tr_level& level);
void model_build(uint32_t moveable_index, animated_model& model, world& w, const tr_level& level);
void model_compute_poses(animated_model& model);
void model_release(animated_model& model);

// Whether a play-sound or effect command of animation a falls within its
// key frame f: the command's absolute frame is one of the frame_rate frames
// (of 30 a second) that key frame lasts, from frame_start + f * frame_rate.
// A frame rate of 0 counts as 1. False for the other kinds.
bool anim_command_in_key_frame(const model_animation& a, const anim_command& c, uint32_t f);
