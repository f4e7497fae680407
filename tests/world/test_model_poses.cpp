// Every pose matrix the model builder computes, bit for bit against the
// same steps done with the matrix functions one call at a time: identity,
// the translations, the three rotations, then the products down the bone
// tree with its stack. Written models cover both angle encodings, signed
// zeros, every bone flag and long chains; the real levels cover every
// model they have.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "level/level_file.h"
#include "math/matrix.h"
#include "support/test_levels.h"
#include "world/model.h"
#include "world_fixtures.h"

namespace {

using namespace world_test;

void reference_local(matrix4& m, const key_frame& frame, const model_bone& bone, const bone_pose& pose, bool root) {
    matrix_identity(m);
    if (root) matrix_translate(m, frame.offset);
    matrix_translate(m, bone.offset);
    matrix_rotate_z(m, pose.angles.z);
    matrix_rotate_x(m, pose.angles.x);
    matrix_rotate_y(m, pose.angles.y);
}

bool same_bits(const matrix4& a, const matrix4& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

// Empty when every pose of the model is the reference's, else the first
// that is not.
std::string compare_poses(const animated_model& model) {
    for (size_t f = 0; f < model.frames.size(); ++f) {
        const key_frame& frame = model.frames[f];
        std::vector<matrix4> stack;
        matrix4 current;
        for (uint16_t k = 0; k < frame.bone_count; ++k) {
            const bone_pose& pose = frame.poses[k];
            matrix4 local;
            reference_local(local, frame, model.bones[k], pose, k == 0);
            if (!same_bits(local, pose.local)) return "frame " + std::to_string(f) + " bone " + std::to_string(k) + " local";
            if (k == 0) {
                current = local;
            } else {
                const uint16_t flags = model.bones[k].flags;
                if ((flags & 1) && !stack.empty()) {
                    current = stack.back();
                    stack.pop_back();
                }
                if (flags & 2) stack.push_back(current);
                matrix_multiply(current, current, local);
            }
            if (!same_bits(current, pose.full)) return "frame " + std::to_string(f) + " bone " + std::to_string(k) + " full";
        }
    }
    return "";
}

// A model of `bones` bones with random flags and offsets, and `frames` key
// frames of random rotation words of the generation's encoding, zero
// rotations (minus zero in z) among them.
lw::level random_model_level(int32_t version, int bones, int frames, unsigned seed) {
    lw::level l = lw::minimal_level(version);
    std::mt19937 random(seed);
    auto word = [&](uint32_t below) { return static_cast<uint16_t>(random() % below); };
    for (int i = 0; i < bones; ++i) {
        l.meshes.push_back(lw::cube_mesh(static_cast<int16_t>(50 + i), 0));
        l.mesh_pointers.push_back(static_cast<uint32_t>(i));
    }
    for (int i = 1; i < bones; ++i) {
        lw::mesh_tree t;
        t.flags = word(4);
        t.offset = {static_cast<int32_t>(word(2001)) - 1000, static_cast<int32_t>(word(2001)) - 1000,
                    static_cast<int32_t>(word(2001)) - 1000};
        l.mesh_trees.push_back(t);
    }
    const bool first = version == lw::tr1;
    const uint8_t frame_size = static_cast<uint8_t>(9 + (first ? 1 : 0) + 2 * bones);
    // One frame more, for a second animation after the first, which sets
    // where the first one's frames end.
    for (int f = 0; f <= frames; ++f) {
        for (int i = 0; i < 6; ++i) l.frame_data.push_back(word(512));
        for (int i = 0; i < 3; ++i) l.frame_data.push_back(static_cast<uint16_t>(static_cast<int16_t>(word(4001) - 2000)));
        if (first) l.frame_data.push_back(static_cast<uint16_t>(bones));
        for (int k = 0; k < bones; ++k) {
            const int kind = word(5);
            if (first || kind < 2) {
                // Three angles in two words; now and then all zero.
                const bool zero = kind == 0;
                l.frame_data.push_back(zero ? 0 : word(65536));
                l.frame_data.push_back(zero ? 0 : word(65536));
            } else {
                // One angle about one axis, in one word.
                const uint16_t axis = static_cast<uint16_t>((kind - 1) << 14);
                l.frame_data.push_back(static_cast<uint16_t>(axis | word(4096)));
                l.frame_data.push_back(0);
            }
        }
    }
    lw::animation a;
    a.frame_offset = 0;
    a.frame_size = frame_size;
    a.frame_start = 0;
    a.frame_end = static_cast<uint16_t>(frames - 1);
    lw::animation next = a;
    next.frame_offset = 2u * frames * frame_size;
    next.frame_end = 0;
    l.animations = {a, next};
    lw::moveable m;
    m.object_id = 1;
    m.num_meshes = static_cast<uint16_t>(bones);
    m.animation_index = 0;
    l.moveables = {m};
    return l;
}

TEST(model_poses, written_models_have_the_matrix_functions_poses) {
    struct {
        const char* name;
        int32_t version;
        int bones;
        int frames;
    } cases[] = {
        {"first generation, one bone", lw::tr1, 1, 20},
        {"first generation, a figure", lw::tr1, 15, 40},
        {"second generation, a long chain", lw::tr2, 40, 10},
        {"fourth generation, fine angles", lw::tr4, 12, 30},
        {"fifth generation, fine angles", lw::tr5, 12, 30},
    };
    unsigned seed = 1;
    for (const auto& c : cases) {
        built_world b(random_model_level(c.version, c.bones, c.frames, seed++));
        ASSERT_EQ(b.w.model_count, 1u) << c.name;
        const animated_model& model = b.w.models[0];
        ASSERT_EQ(model.frames.size(), static_cast<size_t>(c.frames) + 1) << c.name;
        EXPECT_EQ(compare_poses(model), "") << c.name;
    }
}

// Angles the key frames never hold (off the 1/4096 steps, out of range)
// take the path that computes them as they come.
TEST(model_poses, recomputed_poses_of_any_angles_have_the_matrix_functions_poses) {
    built_world b(random_model_level(lw::tr4, 6, 4, 99));
    animated_model& model = b.w.models[0];
    const float angles[] = {0.3f, -0.0f, 0.0f, 359.99f, -720.0f, 1e6f, 90.0f, -90.0f, 180.0f, 0.087890625f};
    size_t n = 0;
    for (bone_pose& pose : model.poses) {
        pose.angles = {angles[n % 10], angles[(n + 3) % 10], angles[(n + 7) % 10]};
        ++n;
    }
    model_compute_poses(model);
    EXPECT_EQ(compare_poses(model), "");
}

TEST(model_poses, real_level_models_have_the_matrix_functions_poses) {
    REQUIRE_TEST_LEVELS(files);
    for (const std::string& path : files) {
        built_world b;
        open_level(b.level, path.c_str(), detect_level_version(path.c_str()));
        convert_textiles(b.level);
        world_build(b.w, b.level);
        ASSERT_GT(b.w.model_count, 0u) << path;
        for (const animated_model& model : b.w.models)
            EXPECT_EQ(compare_poses(model), "") << path << ": model " << model.id;
    }
}

}  // namespace
