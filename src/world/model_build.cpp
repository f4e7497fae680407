#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "console/log.h"
#include "level/array.h"
#include "level/level.h"
#include "world/build_place.h"
#include "world/model.h"
#include "world/world.h"

namespace {

constexpr float angle_unit = 360.0f / 1024.0f;
constexpr float fine_angle_unit = 360.0f / 4096.0f;
// At most this many animations per moveable; a larger difference between
// consecutive animation indices is not a real count.
constexpr int64_t animation_count_limit = 2815;
// Poses, state changes and dispatches of all models together. Real levels
// stay far below (hundreds of state changes); a record that would need more,
// for instance by many animations naming the same long lists, is not a
// level this engine can show.
constexpr uint64_t world_pose_limit = uint64_t(1) << 21;
constexpr uint64_t world_state_change_limit = uint64_t(1) << 20;
constexpr uint64_t world_dispatch_limit = uint64_t(1) << 20;

// What the models built so far have taken of those limits.
struct build_budget {
    uint64_t poses = 0;
    uint64_t state_changes = 0;
    uint64_t dispatches = 0;
};

void take(uint64_t& used, uint64_t n, uint64_t limit) {
    used += n;
    if (used > limit) fatal_error("array[] not enough memory");
}

bool first_generation(const tr_level& level) { return level.game_version < 3; }

// The raw frame words, read as zero past the end of the data (a record may
// also claim more words than it holds).
struct frame_words {
    const uint16_t* words;
    uint64_t size;

    explicit frame_words(const tr_level& level)
        : words(level.frame_data.data()),
          size(std::min<uint64_t>(level.frame_data_size, level.frame_data.size())) {}
    uint16_t at(uint64_t i) const { return i < size ? words[i] : 0; }
    int16_t signed_at(uint64_t i) const { return static_cast<int16_t>(at(i)); }
};

// The reader checked every list against the block; a record built another
// way gets the same check.
void read_commands(model_animation& out, const tr_level& level, uint32_t j) {
    const tr_animation& a = level.animations[j];
    if (a.num_anim_commands == 0) return;
    if (!anim_commands_decode(level.anim_commands.data(), level.anim_commands.count(), a.anim_command_offset,
                              a.num_anim_commands, level.game_version >= 3, out.commands))
        array_out_of_bounds("anim_commands", a.anim_command_offset, level.anim_commands.count());
}

uint32_t animation_count_of(const tr_level& level, uint32_t i) {
    const tr_moveable& m = level.moveables[i];
    int64_t count;
    if (i + 1 < level.moveables.count())
        count = static_cast<int64_t>(level.moveables[i + 1].animation_index) - m.animation_index;
    else
        count = static_cast<int64_t>(level.animations.count()) - m.animation_index;
    // A negative difference (animations out of order) counts as one, like 0.
    if (count <= 0 || count >= animation_count_limit) count = 1;
    return static_cast<uint32_t>(count);
}

// First-generation files do not store the frame size: it follows from the
// number of rotation words given in the first frame. A first frame past the
// data gives size 0, which means one key frame.
uint32_t frame_size_of(const tr_level& level, const frame_words& data, uint32_t j) {
    const tr_animation& a = level.animations[j];
    if (!first_generation(level)) return a.frame_size;
    uint64_t index = a.frame_offset / 2 + 9;
    if (index >= data.size) return 0;
    return static_cast<uint8_t>(data.at(index) * 2 + 10);
}

// Key frames of level animation j, never more than start inside the data.
uint32_t key_frame_count_of(const tr_level& level, const frame_words& data, uint32_t j) {
    uint32_t frame_size = frame_size_of(level, data, j);
    if (frame_size == 0 || j + 1 >= level.animations.count()) return 1;
    int64_t span = static_cast<int64_t>(level.animations[j + 1].frame_offset) - level.animations[j].frame_offset;
    int64_t count = span / (2 * static_cast<int64_t>(frame_size));
    uint64_t first = level.animations[j].frame_offset / 2;
    int64_t inside = first < data.size ? static_cast<int64_t>((data.size - first + frame_size - 1) / frame_size) : 1;
    count = std::min(count, inside);
    return count < 1 ? 1 : static_cast<uint32_t>(count);
}

int32_t high_half(int32_t v) { return static_cast<int16_t>(static_cast<uint32_t>(v) >> 16); }
int32_t low_half(int32_t v) { return static_cast<int16_t>(static_cast<uint32_t>(v) & 0xFFFF); }

void decode_header(key_frame& frame, const frame_words& data, uint64_t w) {
    if (w >= data.size) {
        frame.offset = frame.box_min = frame.box_max = frame.center = {0, 0, 0};
        return;
    }
    float W[9];
    for (int i = 0; i < 9; ++i) W[i] = data.signed_at(w + i);
    frame.box_min = {W[0], W[4], -W[3]};
    frame.box_max = {W[1], W[5], -W[2]};
    frame.offset = {W[6], W[8], -W[7]};
    frame.center = (frame.box_min + frame.box_max) * 0.5f;
}

void decode_angles(key_frame& frame, const frame_words& data, uint64_t w, int32_t game_version) {
    bool first = game_version < 3;
    uint64_t p = w + (first ? 10 : 9);
    for (uint16_t k = 0; k < frame.bone_count; ++k) {
        vector3& angles = frame.poses[k].angles;
        angles = {0, 0, 0};
        uint16_t a = data.at(p);
        if (first) {
            uint16_t b = data.at(p + 1);
            p += 2;
            angles.x = ((b >> 4) & 0x3FF) * angle_unit;
            angles.y = (a & 0x3FF) * angle_unit;
            angles.z = -static_cast<float>((a >> 10) | ((b & 0xF) << 6)) * angle_unit;
            continue;
        }
        uint16_t axis = a & 0xC000;
        if (axis == 0) {
            uint16_t b = data.at(p + 1);
            p += 2;
            angles.x = ((a >> 4) & 0x3FF) * angle_unit;
            angles.y = (b & 0x3FF) * angle_unit;
            angles.z = -static_cast<float>(((a & 0xF) << 6) | (b >> 10)) * angle_unit;
            continue;
        }
        p += 1;
        float angle = game_version >= 6 ? (a & 0xFFF) * fine_angle_unit : (a & 0x3FF) * angle_unit;
        if (axis == 0xC000)
            angles.y = angle;
        else if (axis == 0x8000)
            angles.z = -angle;
        else
            angles.x = angle;
    }
}

void reserve_poses(uint64_t frames, uint16_t bones, build_budget& budget) {
    if (frames > 0xFFFF) fatal_error("array[] not enough memory");
    take(budget.poses, frames * bones, world_pose_limit);
}

void build_still_pose(animated_model& model, build_budget& budget) {
    reserve_poses(1, model.mesh_count, budget);
    model.animation_count = 1;
    model.animations.assign(1, model_animation{});
    model.frame_count = 1;
    model.frames.assign(1, key_frame{});
    model.poses.assign(model.mesh_count, bone_pose{});
    model_animation& a = model.animations[0];
    a.frame_count = 1;
    a.frames = &model.frames[0];
    key_frame& f = model.frames[0];
    f.bone_count = model.mesh_count;
    f.poses = model.poses.data();
}

// The key frame of animation a that holds the level's frame `frame`, counted
// from its first: each key frame lasts frame_rate frames (0 counts as 1). A
// frame before the first is the first, one past the end the last.
uint32_t key_frame_at(int64_t frame, const model_animation& a) {
    if (frame <= 0 || a.frame_count == 0) return 0;
    const int64_t k = frame / (a.frame_rate == 0 ? 1 : a.frame_rate);
    return static_cast<uint32_t>(std::min<int64_t>(k, a.frame_count - 1));
}

void link_animations(animated_model& model, const tr_level& level, uint32_t first_animation,
                     build_budget& budget) {
    int64_t count = model.animation_count;
    for (int64_t a = 0; a < count; ++a) {
        const tr_animation& j = level.animations[static_cast<uint32_t>(first_animation + a)];
        model_animation& out = model.animations[a];

        int64_t r = static_cast<int64_t>(j.next_animation) - first_animation;
        out.next_animation = nullptr;
        out.next_frame = 0;
        if (r >= 0 && r < count) {
            out.next_animation = &model.animations[r];
            const uint32_t start = level.animations[j.next_animation].frame_start;
            out.next_frame = key_frame_at(static_cast<int64_t>(j.next_frame) - start, model.animations[r]);
        }

        if (j.num_state_changes == 0 || count <= 1) continue;
        take(budget.state_changes, j.num_state_changes, world_state_change_limit);
        out.state_change_count = j.num_state_changes;
        out.state_changes.assign(j.num_state_changes, state_change{});
        for (uint32_t c = 0; c < j.num_state_changes; ++c) {
            const tr_state_change& s = level.state_changes[static_cast<uint32_t>(j.state_change_offset) + c];
            state_change& change = out.state_changes[c];
            change.state_id = s.state_id;
            take(budget.dispatches, s.num_anim_dispatches, world_dispatch_limit);
            for (uint32_t e = 0; e < s.num_anim_dispatches; ++e) {
                const tr_anim_dispatch& d = level.anim_dispatches[static_cast<uint32_t>(s.anim_dispatch) + e];
                int64_t target = static_cast<int64_t>(d.next_animation) - first_animation;
                if (target < 0 || target >= count) continue;
                const int64_t start = level.animations[static_cast<uint32_t>(d.next_animation)].frame_start;
                anim_range range;
                range.next_animation = static_cast<uint16_t>(target);
                range.next_frame = static_cast<int16_t>(key_frame_at(d.next_frame - start, model.animations[target]));
                range.low = static_cast<int16_t>(key_frame_at(static_cast<int64_t>(d.low) - j.frame_start, out));
                range.high = static_cast<int16_t>(key_frame_at(static_cast<int64_t>(d.high) - j.frame_start, out));
                change.dispatches.push_back(range);
            }
            change.dispatch_count = static_cast<uint16_t>(change.dispatches.size());
        }
    }
}

void build_model(uint32_t i, animated_model& model, world& w, const tr_level& level, build_budget& budget) {
    const tr_moveable& m = level.moveables[i];
    frame_words data(level);

    // Bone k uses the k-th world mesh from the first one.
    uint64_t first_mesh = level.mesh_indices[m.starting_mesh];
    if (first_mesh >= w.meshes.size() || first_mesh + m.num_meshes > w.meshes.size()) {
        const uint64_t index = first_mesh >= w.meshes.size() ? first_mesh : first_mesh + m.num_meshes - 1;
        array_out_of_bounds("meshes", static_cast<int64_t>(index), w.meshes.size());
    }
    model.mesh_count = m.num_meshes;
    model.first_mesh = &w.meshes[first_mesh];
    model.bones.assign(model.mesh_count, model_bone{});
    for (uint32_t k = 0; k < model.mesh_count; ++k) {
        model_bone& bone = model.bones[k];
        bone.mesh = &w.meshes[first_mesh + k];
        const uint64_t pointer = static_cast<uint64_t>(m.starting_mesh) + k;
        const uint64_t named = pointer < level.mesh_indices.count() ? level.mesh_indices[static_cast<uint32_t>(pointer)]
                                                                    : first_mesh + k;
        bone.named_mesh = named < w.meshes.size() ? &w.meshes[named] : bone.mesh;
        if (k == 0) continue;
        uint64_t tree = static_cast<uint64_t>(m.mesh_tree_index) + k - 1;
        if (tree > 0xFFFFFFFFu) fatal_error("array[] out of bounds");
        const tr_mesh_tree& r = level.mesh_trees[static_cast<uint32_t>(tree)];
        bone.offset = world_position_from_level(r.offset);
        bone.flags = static_cast<uint16_t>(r.flags);
    }

    if (m.animation_index >= level.animations.count()) {
        build_still_pose(model, budget);
        return;
    }

    uint32_t count = animation_count_of(level, i);
    std::vector<uint32_t> frame_counts(count);
    uint64_t total = 0;
    for (uint32_t a = 0; a < count; ++a) {
        uint32_t j = m.animation_index + a;
        (void)level.animations[j];
        frame_counts[a] = key_frame_count_of(level, data, j);
        total += frame_counts[a];
    }
    reserve_poses(total, model.mesh_count, budget);

    model.animation_count = static_cast<uint16_t>(count);
    model.frame_count = static_cast<uint16_t>(total);
    model.frames.assign(total, key_frame{});
    model.poses.assign(total * model.mesh_count, bone_pose{});
    model.animations.assign(count, model_animation{});

    size_t next_frame = 0;
    for (uint32_t a = 0; a < count; ++a) {
        uint32_t j = m.animation_index + a;
        const tr_animation& src = level.animations[j];
        model_animation& out = model.animations[a];
        out.index = static_cast<int32_t>(a);
        out.frame_rate = src.frame_rate;
        out.accel_high = high_half(src.accel);
        out.accel_lateral_high = high_half(src.accel_lateral);
        out.accel_low = low_half(src.accel);
        out.accel_lateral_low = low_half(src.accel_lateral);
        out.speed_high = high_half(src.speed);
        out.speed_lateral_high = high_half(src.speed_lateral);
        out.anim_command_offset = src.anim_command_offset;
        out.num_anim_commands = src.num_anim_commands;
        out.state_id = src.state_id;
        out.speed_low = low_half(src.speed);
        out.speed_lateral_low = low_half(src.speed_lateral);
        out.frame_count = frame_counts[a];
        out.frames = &model.frames[next_frame];
        out.frame_start = src.frame_start;
        read_commands(out, level, j);

        uint32_t frame_size = frame_size_of(level, data, j);
        uint64_t w0 = src.frame_offset / 2;
        for (uint32_t f = 0; f < out.frame_count; ++f, ++next_frame) {
            key_frame& frame = model.frames[next_frame];
            uint64_t word = w0 + static_cast<uint64_t>(f) * frame_size;
            frame.bone_count = model.mesh_count;
            frame.poses = model.poses.data() + next_frame * model.mesh_count;
            decode_header(frame, data, word);
            if (word < data.size) {
                decode_angles(frame, data, word, level.game_version);
            } else {
                console_printf("Bad frame offset");
                for (uint16_t k = 0; k < frame.bone_count; ++k) frame.poses[k].angles = {0, 0, 0};
            }
        }
    }
    link_animations(model, level, m.animation_index, budget);
}

// The sines and cosines of key-frame angles. Angles read from frames are
// whole multiples of 360/4096 degrees (the 360/1024 steps are multiples of
// it too), so each value is computed once, by sin_cos_degrees itself, and
// looked up after that: the same bits as computing it every time. An angle
// that is no such multiple is computed as it comes.
struct sin_cos {
    float s = 0.0f;
    float c = 1.0f;
};

class pose_trig {
public:
    sin_cos of(float degrees) {
        sin_cos r;
        if (degrees == 0.0f) {
            // Zero and minus zero differ in the sign of their sine.
            sin_cos& zero = std::signbit(degrees) ? minus_zero_ : plus_zero_;
            if (!zero_known_[std::signbit(degrees)]) {
                sin_cos_degrees(degrees, zero.s, zero.c);
                zero_known_[std::signbit(degrees)] = true;
            }
            return zero;
        }
        // The nearest step, then checked to be exactly the angle.
        const float steps = degrees * (1.0f / fine_angle_unit);
        if (steps >= -max_step && steps <= max_step) {
            const int step = static_cast<int>(steps + (steps < 0.0f ? -0.5f : 0.5f));
            if (step != 0 && static_cast<float>(step) * fine_angle_unit == degrees) {
                const size_t i = static_cast<size_t>(step + max_step);
                if (!known_[i]) {
                    sin_cos_degrees(degrees, values_[i].s, values_[i].c);
                    known_[i] = 1;
                }
                return values_[i];
            }
        }
        sin_cos_degrees(degrees, r.s, r.c);
        return r;
    }

private:
    static constexpr int max_step = 4095;
    std::vector<sin_cos> values_ = std::vector<sin_cos>(2 * max_step + 1);
    std::vector<uint8_t> known_ = std::vector<uint8_t>(2 * max_step + 1, 0);
    sin_cos plus_zero_, minus_zero_;
    bool zero_known_[2] = {false, false};
};

// matrix_translate and matrix_rotate_x/y/z of math/matrix.h with the same
// arithmetic, the rotations taking their sine and cosine ready.
void translate(matrix4& m, const vector3& v) {
    for (int i = 0; i < 3; ++i) m.m[12 + i] += m.m[i] * v.x + m.m[4 + i] * v.y + m.m[8 + i] * v.z;
}

// matrix_multiply(dst, a, b) of math/matrix.h, the same sums in the same
// order, for a dst that is neither input, so without its copies.
void multiply_apart(matrix4& dst, const matrix4& a, const matrix4& b) {
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            dst.m[col * 4 + row] =
                a.m[row] * b.m[col * 4] + a.m[4 + row] * b.m[col * 4 + 1] + a.m[8 + row] * b.m[col * 4 + 2];
    for (int row = 0; row < 3; ++row)
        dst.m[12 + row] = a.m[row] * b.m[12] + a.m[4 + row] * b.m[13] + a.m[8 + row] * b.m[14] + a.m[12 + row];
    dst.m[3] = dst.m[7] = dst.m[11] = 0.0f;
    dst.m[15] = 1.0f;
}

void rotate_columns(matrix4& m, int a, int b, sin_cos t) {
    for (int i = 0; i < 3; ++i) {
        float ca = m.m[a * 4 + i];
        float cb = m.m[b * 4 + i];
        m.m[a * 4 + i] = t.c * ca + t.s * cb;
        m.m[b * 4 + i] = t.c * cb - t.s * ca;
    }
}

// Each bone's local matrix, then its full one from the current matrix, in
// one walk down the bones. The current matrix is always the full matrix of
// an earlier bone of the frame, so it and the saved ones are pointers to
// those instead of copies.
void compute_poses(animated_model& model, pose_trig& trig) {
    std::vector<const matrix4*> stack;
    stack.reserve(model.mesh_count);
    for (key_frame& frame : model.frames) {
        stack.clear();
        const matrix4* current = nullptr;
        for (uint16_t k = 0; k < frame.bone_count; ++k) {
            bone_pose& pose = frame.poses[k];
            matrix_identity(pose.local);
            if (k == 0) translate(pose.local, frame.offset);
            translate(pose.local, model.bones[k].offset);
            rotate_columns(pose.local, 0, 1, trig.of(pose.angles.z));
            rotate_columns(pose.local, 1, 2, trig.of(pose.angles.x));
            rotate_columns(pose.local, 2, 0, trig.of(pose.angles.y));
            if (k == 0) {
                pose.full = pose.local;
                current = &pose.full;
                continue;
            }
            uint16_t flags = model.bones[k].flags;
            if ((flags & 1) && !stack.empty()) {
                current = stack.back();
                stack.pop_back();
            }
            if (flags & 2) stack.push_back(current);
            multiply_apart(pose.full, *current, pose.local);
            current = &pose.full;
        }
    }
}

}  // namespace

void model_build(uint32_t moveable_index, animated_model& model, world& w, const tr_level& level) {
    build_budget budget;
    build_model(moveable_index, model, w, level, budget);
}

void model_compute_poses(animated_model& model) {
    pose_trig trig;
    compute_poses(model, trig);
}

void model_table_build(world& w, tr_level& level) {
    uint32_t count = level.moveables.count();
    w.models = std::vector<animated_model>(count);
    w.model_count = count;
    build_budget budget;
    pose_trig trig;
    for (uint32_t i = 0; i < count; ++i) {
        build_place_at("model", i);
        animated_model& model = w.models[i];
        model.id = level.moveables[i].object_id;
        build_model(i, model, w, level, budget);
        compute_poses(model, trig);
    }
    release_frame_data(level);
}

bool anim_command_in_key_frame(const model_animation& a, const anim_command& c, uint32_t f) {
    if (c.kind != anim_play_sound && c.kind != anim_effect) return false;
    const int64_t rate = a.frame_rate == 0 ? 1 : a.frame_rate;
    const int64_t first = a.frame_start + static_cast<int64_t>(f) * rate;
    return c.frame >= first && c.frame < first + rate;
}

void model_release(animated_model& model) {
    model.bones.clear();
    model.mesh_count = 0;
    model.animations.clear();
    model.animation_count = 0;
    model.frames.clear();
    model.poses.clear();
    model.frame_count = 0;
    model.first_mesh = nullptr;
}
