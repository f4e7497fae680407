// Skeletal models from written levels: key frame decoding in both
// generation groups and both angle encodings, the pose matrices of a bone
// chain, animation links, state changes and their dispatch ranges.
#include <gtest/gtest.h>

#include "world_fixtures.h"

namespace {

using namespace world_test;

// Key frames store an angle as a fraction of a full turn. Ten-bit angles count in steps of
// 360/1024 degrees, the twelve-bit ones of the later encoding in steps four times finer, so 256
// coarse units and 1024 fine units are both 90 degrees.
constexpr float unit = 360.0f / 1024.0f;
constexpr float fine_unit = 360.0f / 4096.0f;

// A level of the given generation with `bones` cube meshes for one model.
lw::level model_level(int32_t version, int bones) {
    // The mesh pointers map one to one onto the meshes, so with `starting_mesh` 0 bone k draws
    // mesh k. The cube sizes differ by 10 to keep the meshes apart.
    lw::level l = lw::minimal_level(version);
    for (int i = 0; i < bones; ++i) {
        l.meshes.push_back(lw::cube_mesh(static_cast<int16_t>(50 + 10 * i), 0));
        l.mesh_pointers.push_back(static_cast<uint32_t>(i));
    }
    return l;
}

// The moveable does not say how many animations it has. The builder takes them from
// `first_animation` up to the next moveable's first, and the last moveable gets the rest, so the
// order of moveables in a test matters.
lw::moveable moveable_of(uint32_t id, uint16_t meshes, uint16_t first_animation, uint32_t first_tree = 0) {
    lw::moveable m;
    m.object_id = id;
    m.num_meshes = meshes;
    m.starting_mesh = 0;
    // The offset counts single values, and a tree record is four of them (flags and three
    // coordinates), so record 2 would be at 8.
    m.mesh_tree_offset = 4 * first_tree;
    m.animation_index = first_animation;
    return m;
}

// `frame_end` equals `frame_start` here, yet the tests expect more key frames than one where the
// next animation's data starts further on: the count follows from the distance between frame
// offsets, not from this range.
lw::animation animation_at(uint32_t word, uint8_t frame_size, uint16_t frame_start = 0) {
    lw::animation a;
    // `word` indexes 16-bit words while the file offset is in bytes: word 24 becomes 48.
    a.frame_offset = 2 * word;
    a.frame_size = frame_size;
    a.frame_start = frame_start;
    a.frame_end = frame_start;
    return a;
}

// A key frame header: box words, then the root offset, all file values.
void push_header(std::vector<uint16_t>& data, const int16_t box[6], const int16_t offset[3]) {
    // The cast keeps the bit pattern of negative values, so -10 is stored as 0xFFF6 and must be
    // read back as signed.
    for (int i = 0; i < 6; ++i) data.push_back(static_cast<uint16_t>(box[i]));
    for (int i = 0; i < 3; ++i) data.push_back(static_cast<uint16_t>(offset[i]));
}

const int16_t zero_box[6] = {0, 0, 0, 0, 0, 0};
const int16_t zero_offset[3] = {0, 0, 0};

TEST(model_build, first_generation_key_frames) {
    lw::level l = model_level(lw::tr1, 1);
    // Two key frames of 12 words: header, the rotation word count (which
    // gives the frame size), then two words per bone.
    const int16_t box[6] = {-10, 20, -30, 40, -50, 60};
    const int16_t offset[3] = {7, 8, 9};
    push_header(l.frame_data, box, offset);
    // With one bone the frame is 9 header words, this count and 2 rotation words, 12 in total. The
    // animations below pass a frame size of 0, so the size can only come from here.
    l.frame_data.push_back(1);
    // x = 100, y = 200, z = 300 units.
    l.frame_data.push_back(static_cast<uint16_t>(200 | ((300 & 0x3F) << 10)));
    // The first generation stores the word with x second; the later ones store it first. The
    // middle angle is split: 300 is 0x12C, whose low six bits (44) go into the top of the first
    // word and whose remaining 4 ends this one.
    l.frame_data.push_back(static_cast<uint16_t>((100 << 4) | (300 >> 6)));
    push_header(l.frame_data, zero_box, zero_offset);
    l.frame_data.push_back(1);
    l.frame_data.push_back(0x0100);  // y = 256 units
    l.frame_data.push_back(0);
    // The next animation starts right after both frames.
    l.animations = {animation_at(0, 0), animation_at(24, 0)};
    l.moveables = {moveable_of(7, 1, 0)};
    built_world b(l);

    ASSERT_EQ(b.w.model_count, 1u);
    const animated_model& m = b.w.models[0];
    EXPECT_EQ(m.id, 7u);
    ASSERT_EQ(m.animation_count, 2);
    ASSERT_EQ(m.animations[0].frame_count, 2u);
    EXPECT_EQ(m.animations[1].frame_count, 1u);  // the last level animation
    EXPECT_EQ(m.frame_count, 3);
    // The animations of a model share one array of key frames, laid end to end. The second one's
    // frame would start at word 24, exactly where the data ends, and still gets its place.
    EXPECT_EQ(m.animations[1].frames, &m.frames[2]);
    const key_frame& f = m.frames[0];
    EXPECT_EQ(f.bone_count, 1);
    // The file gives the box as min and max per axis, and (x, y, z) becomes (x, z, -y). Negating
    // swaps the ends: file y from -30 to 40 becomes world z from -40 to 30.
    EXPECT_VEC3_NEAR(f.box_min, vector3({-10, -50, -40}), 1e-6);
    EXPECT_VEC3_NEAR(f.box_max, vector3({20, 60, 30}), 1e-6);
    EXPECT_VEC3_NEAR(f.offset, vector3({7, 9, -8}), 1e-6);
    // The middle of the converted box, for example (-40 + 30) / 2 = -5 in z; the root offset has
    // no part in it.
    EXPECT_VEC3_NEAR(f.center, vector3({5, 5, -5}), 1e-6);
    EXPECT_VEC3_NEAR(f.poses[0].angles, vector3({100 * unit, 200 * unit, -300 * unit}), 1e-4);
    EXPECT_VEC3_NEAR(m.frames[1].poses[0].angles, vector3({0, 256 * unit, 0}), 1e-4);
    // The raw frame words are gone once the models are built.
    EXPECT_TRUE(b.level.frame_data.empty());
}

struct angle_case {
    const char* name;
    int32_t version;
    std::vector<uint16_t> words;  // one bone
    vector3 angles;
};

TEST(model_build, rotation_words_of_the_later_generations) {
    // The top two bits choose the form: 1 is x alone, 2 is z, 3 is y, and 0 means three ten-bit
    // angles in two words. 0x4400 holds 0x400: a coarse angle keeps ten bits and reads 0, a fine
    // one keeps twelve and reads 90 degrees. The three-angle form stays in coarse units even in
    // the fourth generation.
    const angle_case cases[] = {
        {"x_only", lw::tr2, {0x4000 | 100}, {100 * unit, 0, 0}},
        {"z_only", lw::tr2, {0x8000 | 200}, {0, 0, -200 * unit}},
        {"y_only", lw::tr3, {0xC000 | 300}, {0, 300 * unit, 0}},
        {"three_axes", lw::tr2, {static_cast<uint16_t>((100 << 4) | (300 >> 6)),
                                 static_cast<uint16_t>(200 | ((300 & 0x3F) << 10))},
         {100 * unit, 200 * unit, -300 * unit}},
        {"coarse_unit_drops_high_bits", lw::tr3, {0x4400}, {0, 0, 0}},
        {"fine_unit_x", lw::tr4, {0x4400}, {90, 0, 0}},
        {"fine_unit_y", lw::tr4, {0xC123}, {0, 0x123 * fine_unit, 0}},
        {"fine_unit_z", lw::tr5, {0x8800}, {0, 0, -180}},
        {"three_axes_fourth_generation", lw::tr4, {static_cast<uint16_t>(1 << 4), 2}, {unit, 2 * unit, 0}},
    };
    for (const angle_case& c : cases) {
        SCOPED_TRACE(c.name);
        lw::level l = model_level(c.version, 1);
        push_header(l.frame_data, zero_box, zero_offset);
        for (uint16_t w : c.words) l.frame_data.push_back(w);
        // A size of 11 leaves room for two rotation words. The one-word cases supply only 10 words
        // in total, and their rotation must still be read.
        l.animations = {animation_at(0, 11)};
        l.moveables = {moveable_of(1, 1, 0)};
        built_world b(l);
        EXPECT_VEC3_NEAR(b.w.models[0].frames[0].poses[0].angles, c.angles, 1e-4);
    }
}

// Three bones: 1 saves the root's matrix before applying itself, 2 returns
// to it, so 2 hangs from the root, not from 1.
TEST(model_compute_poses, bone_chain_with_a_saved_matrix) {
    lw::level l = model_level(lw::tr2, 3);
    const int16_t offset[3] = {10, 20, 30};  // world (10, 30, -20)
    push_header(l.frame_data, zero_box, offset);
    // 256 coarse units are a quarter turn. Quarter turns keep the expected matrix columns at 0, 1
    // and -1, so they can be worked out by hand.
    l.frame_data.push_back(0xC000 | 256);  // root: y 90
    l.frame_data.push_back(0x8000 | 256);  // bone 1: z -90
    l.frame_data.push_back(0x4000 | 256);  // bone 2: x 90
    l.animations = {animation_at(0, 12)};
    lw::mesh_tree one, two;
    one.flags = 2;
    one.offset = {100, 0, 0};  // world (100, 0, 0)
    two.flags = 1;
    two.offset = {0, 0, 50};   // world (0, 50, 0)
    // The root has no tree record, so three bones need two, and record k - 1 belongs to bone k.
    l.mesh_trees = {one, two};
    l.moveables = {moveable_of(1, 3, 0)};
    built_world b(l);

    const animated_model& m = b.w.models[0];
    ASSERT_EQ(m.mesh_count, 3);
    EXPECT_VEC3_NEAR(m.bones[1].offset, vector3({100, 0, 0}), 1e-6);
    EXPECT_EQ(m.bones[1].flags, 2);
    EXPECT_EQ(m.bones[2].flags, 1);
    EXPECT_EQ(m.bones[1].mesh, &b.w.meshes[1]);
    EXPECT_EQ(m.first_mesh, &b.w.meshes[0]);
    const bone_pose* p = m.frames[0].poses;
    // Matrices are stored by column: column c starts at element 4c and is the image of that axis,
    // and elements 12 to 14 hold the translation.
    auto column = [](const matrix4& mat, int c) { return vector3{mat.m[4 * c], mat.m[4 * c + 1], mat.m[4 * c + 2]}; };
    auto origin = [](const matrix4& mat) { return vector3{mat.m[12], mat.m[13], mat.m[14]}; };

    // Root: translated by the frame offset, turned 90 degrees about y.
    EXPECT_VEC3_NEAR(origin(p[0].full), vector3({10, 30, -20}), 1e-4);
    EXPECT_VEC3_NEAR(column(p[0].full, 0), vector3({0, 0, -1}), 1e-6);
    EXPECT_VEC3_NEAR(column(p[0].full, 2), vector3({1, 0, 0}), 1e-6);
    // Bone 1 relative to its parent, and its full placement.
    EXPECT_VEC3_NEAR(origin(p[1].local), vector3({100, 0, 0}), 1e-4);
    EXPECT_VEC3_NEAR(column(p[1].local, 0), vector3({0, -1, 0}), 1e-6);
    // The root turns x into -z, so bone 1's offset of 100 along x is applied as -100 in z: -20 -
    // 100 = -120.
    EXPECT_VEC3_NEAR(origin(p[1].full), vector3({10, 30, -120}), 1e-3);
    EXPECT_VEC3_NEAR(column(p[1].full, 0), vector3({0, -1, 0}), 1e-6);
    EXPECT_VEC3_NEAR(column(p[1].full, 1), vector3({0, 0, -1}), 1e-6);
    // Bone 2 from the saved root matrix.
    EXPECT_VEC3_NEAR(origin(p[2].full), vector3({10, 80, -20}), 1e-3);
    // The x turn takes y to z, and the root then takes z to x. Had bone 2 hung from bone 1, its
    // origin and columns would differ.
    EXPECT_VEC3_NEAR(column(p[2].full, 1), vector3({1, 0, 0}), 1e-6);
    EXPECT_VEC3_NEAR(column(p[2].full, 2), vector3({0, -1, 0}), 1e-6);
}

TEST(model_compute_poses, returning_with_an_empty_stack_keeps_the_current_matrix) {
    lw::level l = model_level(lw::tr2, 3);
    push_header(l.frame_data, zero_box, zero_offset);
    // Rotation words of zero about y leave the matrices as pure translations, so the expected
    // positions are plain sums of offsets.
    for (int k = 0; k < 3; ++k) l.frame_data.push_back(0xC000);
    l.animations = {animation_at(0, 12)};
    lw::mesh_tree one, two;
    one.flags = 1;  // nothing saved yet
    one.offset = {100, 0, 0};
    two.flags = 0;
    two.offset = {0, 0, 50};
    l.mesh_trees = {one, two};
    l.moveables = {moveable_of(1, 3, 0)};
    built_world b(l);
    const bone_pose* p = b.w.models[0].frames[0].poses;
    EXPECT_NEAR(p[1].full.m[12], 100.0f, 1e-4);
    // Bone 2 has no flags and continues from bone 1, which keeps its 100 in x although it asked
    // for a saved matrix. File z 50 adds 50 in world y.
    EXPECT_NEAR(p[2].full.m[12], 100.0f, 1e-4);
    EXPECT_NEAR(p[2].full.m[13], 50.0f, 1e-4);
}

// Model 1 (animations 0 and 1) and model 2 (animation 2, the last).
lw::level linked_level() {
    lw::level l = model_level(lw::tr2, 1);
    // 1 bone, 10-word frames: 5 + 3 + 1 key frames.
    for (int f = 0; f < 9; ++f) {
        push_header(l.frame_data, zero_box, zero_offset);
        l.frame_data.push_back(static_cast<uint16_t>(0xC000 | f));
    }
    lw::animation a0 = animation_at(0, 10, 10);
    a0.frame_end = 14;
    a0.frame_rate = 2;
    a0.state_id = 9;
    a0.speed = 0x00028000;
    a0.accel = -1;
    a0.next_animation = 1;
    a0.next_frame = 22;
    a0.num_state_changes = 2;
    a0.state_change_offset = 0;
    lw::animation a1 = animation_at(50, 10, 20);
    a1.frame_end = 22;
    a1.next_animation = 2;  // another model's
    lw::animation a2 = animation_at(80, 10, 0);
    a2.num_state_changes = 1;
    a2.state_change_offset = 0;
    l.animations = {a0, a1, a2};
    l.state_changes = {{5, 3, 0}, {6, 1, 3}};
    l.anim_dispatches = {
        {12, 15, 1, 21},  // frames 2..5 of a0, 2 to a key frame: key frames 1..2
        {10, 11, 2, 0},   // another model's animation: dropped
        {13, 14, 0, 8},   // next frame before the target's start: its first; key frames 1..2
        {10, 12, 7, 0},   // dropped
    };
    l.moveables = {moveable_of(1, 1, 0), moveable_of(2, 1, 2)};
    return l;
}

TEST(model_build, animations_link_within_their_model) {
    built_world b(linked_level());
    ASSERT_EQ(b.w.model_count, 2u);
    const animated_model& m = b.w.models[0];
    ASSERT_EQ(m.animation_count, 2);
    EXPECT_EQ(m.animations[0].frame_count, 5u);
    EXPECT_EQ(m.animations[1].frame_count, 3u);
    EXPECT_EQ(m.frame_count, 8);
    EXPECT_VEC3_NEAR(m.animations[1].frames[2].poses[0].angles, vector3({0, 7 * unit, 0}), 1e-4);

    const model_animation& a0 = m.animations[0];
    EXPECT_EQ(a0.index, 0);
    EXPECT_EQ(a0.frame_rate, 2);
    EXPECT_EQ(a0.state_id, 9u);
    EXPECT_EQ(a0.speed_high, 2);
    EXPECT_EQ(a0.speed_low, -32768);
    EXPECT_EQ(a0.accel_high, -1);
    EXPECT_EQ(a0.accel_low, -1);
    EXPECT_EQ(a0.next_animation, &m.animations[1]);
    EXPECT_EQ(a0.next_frame, 2u);  // frame 22 of an animation starting at 20
    EXPECT_EQ(m.animations[1].next_animation, nullptr);
    EXPECT_EQ(m.animations[1].next_frame, 0u);

    ASSERT_EQ(a0.state_change_count, 2u);
    const state_change& first = a0.state_changes[0];
    EXPECT_EQ(first.state_id, 5u);
    ASSERT_EQ(first.dispatch_count, 2);
    EXPECT_EQ(first.dispatches[0].next_animation, 1);
    EXPECT_EQ(first.dispatches[0].next_frame, 1);
    EXPECT_EQ(first.dispatches[0].low, 1);
    EXPECT_EQ(first.dispatches[0].high, 2);
    EXPECT_EQ(first.dispatches[1].next_animation, 0);
    EXPECT_EQ(first.dispatches[1].next_frame, 0);
    EXPECT_EQ(first.dispatches[1].low, 1);
    EXPECT_EQ(first.dispatches[1].high, 2);
    // Every dispatch of this one leads outside the model.
    EXPECT_EQ(a0.state_changes[1].state_id, 6u);
    EXPECT_EQ(a0.state_changes[1].dispatch_count, 0);

    // The last moveable takes the remaining animation; with one animation
    // a model has no state changes.
    const animated_model& last = b.w.models[1];
    ASSERT_EQ(last.animation_count, 1);
    EXPECT_EQ(last.animations[0].frame_count, 1u);
    EXPECT_EQ(last.animations[0].state_change_count, 0u);
    EXPECT_VEC3_NEAR(last.frames[0].poses[0].angles, vector3({0, 8 * unit, 0}), 1e-4);
}

// A next frame is one of the level's frames, rate of them to a key frame
// of the target; one past the end is its last (a death animation that goes
// on into its own last frame holds it).
TEST(model_build, a_next_frame_counts_the_frames_of_the_targets_key_frames) {
    struct row {
        uint8_t rate;
        uint16_t next_frame, dispatch_next;  // of a1, which starts at 20 with 3 key frames
        uint32_t key, dispatch_key;
    } rows[] = {{1, 22, 21, 2, 1}, {2, 22, 21, 1, 0}, {2, 25, 24, 2, 2}, {3, 200, 23, 2, 1}, {0, 21, 22, 1, 2}};
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "rate " << int(r.rate));
        lw::level l = linked_level();
        l.animations[1].frame_rate = r.rate;
        l.animations[0].next_frame = r.next_frame;
        l.anim_dispatches[0].next_frame = static_cast<int16_t>(r.dispatch_next);
        built_world b(l);
        const model_animation& a0 = b.w.models[0].animations[0];
        EXPECT_EQ(a0.next_frame, r.key);
        EXPECT_EQ(a0.state_changes[0].dispatches[0].next_frame, static_cast<int16_t>(r.dispatch_key));
    }
}

// A dispatch's window is of the level's frames too: rate of them to a key
// frame of its own animation, an end past the last key frame the last (not
// wrapped round to the first ones).
TEST(model_build, a_dispatch_window_counts_the_frames_of_its_animations_key_frames) {
    struct row {
        uint8_t rate;
        int16_t low, high;  // frames of a0, which starts at 10 with 5 key frames
        int16_t key_low, key_high;
    } rows[] = {{1, 12, 15, 2, 4}, {2, 12, 15, 1, 2}, {3, 10, 69, 0, 4}, {4, 14, 17, 1, 1}, {0, 11, 13, 1, 3}};
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "rate " << int(r.rate));
        lw::level l = linked_level();
        l.animations[0].frame_rate = r.rate;
        l.anim_dispatches[0].low = r.low;
        l.anim_dispatches[0].high = r.high;
        built_world b(l);
        const anim_range& d = b.w.models[0].animations[0].state_changes[0].dispatches[0];
        EXPECT_EQ(d.low, r.key_low);
        EXPECT_EQ(d.high, r.key_high);
    }
}

TEST(model_build, each_animation_keeps_its_commands_and_sounds_fall_in_their_key_frames) {
    lw::level l = linked_level();
    lw::set_anim_commands(l, l.animations[0],
                          {lw::play_sound_command(10, 4), lw::set_position_command(0, -768, 128),
                           lw::play_sound_command(13, 0x4000 | 5)});
    lw::set_anim_commands(l, l.animations[2], {lw::jump_velocity_command(-110, 2)});
    built_world b(l);
    const model_animation& a0 = b.w.models[0].animations[0];
    ASSERT_EQ(a0.commands.size(), 3u);
    EXPECT_EQ(a0.frame_start, 10);
    EXPECT_EQ(a0.commands[1].kind, anim_set_position);
    EXPECT_EQ(a0.commands[1].y, -768);
    EXPECT_EQ(a0.commands[1].z, 128);
    EXPECT_EQ(a0.commands[2].id, 5);
    EXPECT_EQ(a0.commands[2].where, 1);
    EXPECT_TRUE(b.w.models[0].animations[1].commands.empty());
    ASSERT_EQ(b.w.models[1].animations[0].commands.size(), 1u);
    EXPECT_EQ(b.w.models[1].animations[0].commands[0].vertical, -110);

    // Rate 2: key frame 0 lasts frames 10 and 11, key frame 1 frames 12
    // and 13.
    const anim_command& first = a0.commands[0];
    const anim_command& last = a0.commands[2];
    EXPECT_TRUE(anim_command_in_key_frame(a0, first, 0));
    EXPECT_FALSE(anim_command_in_key_frame(a0, first, 1));
    EXPECT_FALSE(anim_command_in_key_frame(a0, last, 0));
    EXPECT_TRUE(anim_command_in_key_frame(a0, last, 1));
    EXPECT_FALSE(anim_command_in_key_frame(a0, a0.commands[1], 0));  // not a sound
}

// A model needs at least one frame to have a pose, so the builder supplies an animation of one key
// frame with zero angles, and the bones rest on their tree offsets.
TEST(model_build, moveable_without_animations_gets_a_still_pose) {
    lw::level l = model_level(lw::tr2, 2);
    l.mesh_trees = {lw::mesh_tree{}};
    l.mesh_trees[0].offset = {0, -100, 0};
    l.moveables = {moveable_of(4, 2, 0)};  // the level has no animations
    built_world b(l);
    const animated_model& m = b.w.models[0];
    ASSERT_EQ(m.animation_count, 1);
    ASSERT_EQ(m.frame_count, 1);
    const model_animation& a = m.animations[0];
    EXPECT_EQ(a.frame_count, 1u);
    EXPECT_EQ(a.frame_rate, 0);
    EXPECT_EQ(a.next_animation, nullptr);
    EXPECT_EQ(a.state_change_count, 0u);
    const key_frame& f = m.frames[0];
    ASSERT_EQ(f.bone_count, 2);
    EXPECT_VEC3_NEAR(f.offset, vector3({0, 0, 0}), 0);
    EXPECT_VEC3_NEAR(f.poses[1].angles, vector3({0, 0, 0}), 0);
    EXPECT_NEAR(f.poses[1].full.m[14], 100.0f, 1e-4);  // at rest on its offset
}

TEST(model_build, key_frame_past_the_frame_data_is_a_zero_pose) {
    lw::level l = model_level(lw::tr2, 1);
    const int16_t box[6] = {1, 2, 3, 4, 5, 6};
    push_header(l.frame_data, box, box);
    l.frame_data.push_back(0xC100);
    // By offsets alone the first animation would have (6000 - 5000) / 10 = 100 key frames. None of
    // them lies in the data, and a single zero frame is expected instead.
    l.animations = {animation_at(5000, 10), animation_at(6000, 10)};
    l.moveables = {moveable_of(1, 1, 0)};
    built_world b(l);
    const animated_model& m = b.w.models[0];
    ASSERT_EQ(m.animations[0].frame_count, 1u);
    const key_frame& f = m.frames[0];
    EXPECT_VEC3_NEAR(f.box_max, vector3({0, 0, 0}), 0);
    EXPECT_VEC3_NEAR(f.poses[0].angles, vector3({0, 0, 0}), 0);
}

TEST(model_build, rotation_words_cut_by_the_end_of_the_data_read_as_zero) {
    lw::level l = model_level(lw::tr2, 2);
    l.mesh_trees = {lw::mesh_tree{}};
    push_header(l.frame_data, zero_box, zero_offset);
    l.frame_data.push_back(0xC100);  // bone 1's word is missing
    // Two bones need 9 + 2 = 11 words but the data holds 10, so the frame starts inside the data
    // and ends past it. What is there must still be used.
    l.animations = {animation_at(0, 11)};
    l.moveables = {moveable_of(1, 2, 0)};
    built_world b(l);
    const key_frame& f = b.w.models[0].frames[0];
    EXPECT_VEC3_NEAR(f.poses[0].angles, vector3({0, 0x100 * unit, 0}), 1e-4);
    EXPECT_VEC3_NEAR(f.poses[1].angles, vector3({0, 0, 0}), 0);
}

TEST(model_build, bad_level_indices_are_fatal) {
    // Each case breaks one index of a valid level, and the message names the list, the index and
    // the list's length. The last one starts the second moveable at animation 4, so the first
    // claims 0 to 3 and fails at 3 of 3.
    struct {
        const char* name;
        void (*spoil)(lw::level&);
        const char* message;
    } cases[] = {
        {"mesh_tree_past_the_list",
         [](lw::level& l) {
             // The second mesh exists, so the lookup of bone 1's mesh cannot be what fails; only
             // its tree record is absent.
             l.meshes.push_back(l.meshes[0]);
             l.mesh_pointers.push_back(1);
             l.moveables[0].num_meshes = 2;
         },
         "array[] out of bounds (list mesh_trees, index 0 of 0)"},
        {"starting_mesh_past_the_list", [](lw::level& l) { l.moveables[0].starting_mesh = 1; },
         "array[] out of bounds (list mesh_indices, index 1 of 1)"},
        {"bones_past_the_mesh_table", [](lw::level& l) { l.moveables[0].num_meshes = 2, l.mesh_trees.resize(1); },
         "array[] out of bounds (list meshes, index 1 of 1)"},
        {"state_change_past_the_list", [](lw::level& l) { l.animations[0].state_change_offset = 1; },
         "array[] out of bounds (list state_changes, index 2 of 2)"},
        {"dispatch_past_the_list", [](lw::level& l) { l.state_changes[1].anim_dispatch = 4; },
         "array[] out of bounds (list anim_dispatches, index 4 of 4)"},
        {"animations_past_the_list", [](lw::level& l) { l.moveables[1].animation_index = 4; },
         "array[] out of bounds (list animations, index 3 of 3)"},
    };
    for (const auto& c : cases) {
        // A fresh level for each case, since the function changes it in place and the next case
        // must not inherit the damage.
        lw::level l = linked_level();
        c.spoil(l);
        built_world b;
        EXPECT_EQ(b.build(l), c.message) << c.name;
    }
}

// Animations may all name the same long lists; what the world would keep
// of them stays bounded, and the build stops with a fatal error instead.
TEST(model_build, shared_long_lists_end_in_a_fatal_error) {
    struct {
        const char* name;
        void (*spoil)(lw::level&);
    } cases[] = {
        {"dispatches_named_again_and_again",
         [](lw::level& l) {
             // Few records in the file, many in the world: 2048 state changes each keep their own
             // 1024 dispatches, about two million. The target is animation 1 of the same model, so
             // none is dropped.
             l.anim_dispatches.assign(1024, {12, 15, 1, 21});
             l.state_changes.assign(2048, {5, 1024, 0});
             l.animations[0].num_state_changes = 2048;
         }},
        {"state_changes_named_by_every_animation",
         [](lw::level& l) {
             // The same growth one level up: 20 animations times 65535 state changes is over 1.3
             // million, with no dispatches at all.
             l.state_changes.assign(65535, {5, 0, 0});
             lw::animation a = l.animations[0];
             a.num_state_changes = 65535;
             a.next_animation = 0;
             l.animations.assign(20, a);
             // Starting the second moveable past the last animation gives all 20 to the first
             // model.
             l.moveables[1].animation_index = 20;
         }},
    };
    for (const auto& c : cases) {
        lw::level l = linked_level();
        c.spoil(l);
        built_world b;
        EXPECT_EQ(b.build(l), "array[] not enough memory") << c.name;
    }
}

}  // namespace
