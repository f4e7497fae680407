// The demo's static meshes, the player's figure with its animations, the
// items' models and the items themselves.
#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "level_writer/demo_level.h"
#include "level_writer/demo_model_plan.h"
#include "level_writer/demo_parts.h"
#include "level_writer/level_builders.h"

namespace lw {
namespace demo_parts {
namespace {

const double pi = 3.14159265358979323846;

// --- static meshes ---------------------------------------------------------

// A box as the static mesh records hold it: x1, x2, y1, y2, z1, z2 in file
// axes (y down).
void file_box(int16_t (&out)[6], vec3 lo, vec3 hi) {
    // File axes are x, -z, y of the world ones, so negating the height swaps its bounds: the lower
    // file y comes from hi.z. For the pillar, heights 0 to 3072 become y1 = -3072 and y2 = 0,
    // which keeps the first of each pair the smaller.
    const double v[6] = {lo.x, hi.x, -hi.z, -lo.z, lo.y, hi.y};
    // The records hold 16-bit values, so a box given here must lie within -32768..32767 after
    // rounding.
    for (int k = 0; k < 6; ++k) out[k] = static_cast<int16_t>(std::lround(v[k]));
}

// One box serves both for deciding whether the mesh is in view and for collision, so a box drawn
// tighter than the mesh would affect both. The mesh index comes from the caller, which has to have
// finished that mesh already.
void add_static(level& l, uint32_t id, uint16_t mesh, vec3 lo, vec3 hi) {
    static_mesh s;
    s.object_id = id;
    s.mesh = mesh;
    file_box(s.visibility_box, lo, hi);
    file_box(s.collision_box, lo, hi);
    l.static_meshes.push_back(s);
}

// --- key frames -----------------------------------------------------------

// Two words per bone: the first generation's order, later generations'
// the other way round.
void push_angles(std::vector<uint16_t>& out, vec3 a, bool first_generation) {
    // An angle is stored in 10 bits, 1024 units to the full turn, so the step is about 0.35
    // degrees.
    const double unit = 360.0 / 1024.0;
    auto units = [&](double degrees) {
        long u = std::lround(degrees / unit);
        // The remainder of a negative number is negative in C++, hence the second addition and
        // remainder. -90 degrees gives -256 and wraps to 768; a full turn of 360 gives 1024 and
        // wraps to 0, so poses may use angles beyond one turn.
        return static_cast<uint32_t>(((u % 1024) + 1024) % 1024);
    };
    // The turn about the vertical changes sign because the file's vertical axis points down. x and
    // y keep theirs.
    uint32_t ux = units(a.x), uy = units(a.y), uz = units(-a.z);
    // Three 10-bit angles share two words. The low word takes all of uy and the lower six bits of
    // uz; the high word takes the upper four bits of uz and then ux from bit 4 on, leaving its top
    // two bits 0. With only z at 90 degrees, uz is 768, so low is 0 and high is 12.
    const uint16_t low = static_cast<uint16_t>(uy | ((uz & 0x3F) << 10));
    const uint16_t high = static_cast<uint16_t>((uz >> 6) | (ux << 4));
    out.push_back(first_generation ? low : high);
    out.push_back(first_generation ? high : low);
}

// Appends a key frame; box in world axes.
void push_frame(level& l, const pose& p, vec3 lo, vec3 hi) {
    // Going through int16_t first keeps negative values in two's complement: -160 is stored as
    // 0xFF60. A direct conversion of a negative double to an unsigned type would be undefined.
    auto w = [](double v) { return static_cast<uint16_t>(static_cast<int16_t>(std::lround(v))); };
    std::vector<uint16_t>& d = l.frame_data;
    // box_min = (W0, W4, -W3), box_max = (W1, W5, -W2), offset = (W6, W8, -W7)
    for (double v : {lo.x, hi.x, -hi.z, -lo.z, lo.y, hi.y}) d.push_back(w(v));
    // The root goes out in file axes like the box, so the standing figure's height of 375 is
    // written as -375 in the second of these words.
    for (double v : {p.root.x, -p.root.z, p.root.y}) d.push_back(w(v));
    const bool first_generation = is_tr1(l.game_version);
    // The first generation has the bone count in front of the angles, which makes its key frames
    // one word longer. A frame is 9 words for box and root, this word where present, and two words
    // a bone: 40 or 39 words for a figure of 15 bones. The frame_size set in write_animations has
    // to agree with this.
    if (first_generation) d.push_back(static_cast<uint16_t>(p.angles.size()));
    for (const vec3& a : p.angles) push_angles(d, a, first_generation);
}

// Writes a model's animations, state changes, dispatches and frames;
// returns the level index of its first animation.
uint16_t write_animations(level& l, const std::vector<animation_plan>& plans, vec3 lo, vec3 hi) {
    // Plans name each other by their place in the vector, while the level numbers its animations
    // across the models. Adding first turns the one into the other, here and in the dispatches
    // below.
    uint16_t first = static_cast<uint16_t>(l.animations.size());
    std::vector<int> frame_start(plans.size());
    int next_start = 0;
    // Frame numbers run on through the whole level, so this model's begin one past the highest end
    // used so far, or at 0 when the level has no animations yet.
    for (const animation& a : l.animations) next_start = std::max<int>(next_start, a.frame_end + 1);
    // A plan's frames are key frames; the level numbers its frames at 30 a
    // second, rate of them to a key frame.
    auto frame_of = [&](size_t i, int key) { return frame_start[i] + key * std::max<int>(plans[i].rate, 1); };
    // All starts are worked out before anything is written, because a next animation or a dispatch
    // may lead to a plan further down the vector, and frame_of needs that plan's start.
    for (size_t i = 0; i < plans.size(); ++i) {
        frame_start[i] = next_start;
        // The last key frame marks the end; no rate steps follow it. 40 key frames at rate 2
        // starting at 0 end at frame 78, and the next animation starts at 79. A plan needs at
        // least one key frame, or its end would fall before its start.
        next_start = frame_of(i, plans[i].frames - 1) + 1;
    }
    if (next_start > 0xFFFF) throw std::invalid_argument("too many frames for the level's frame numbers");
    // The bone count is taken from the first plan's pose at 0 and used for the frame size of every
    // animation, so the poses of one model must all have the same number of angles. The vector
    // must not be empty, since front() is read here.
    size_t bones = plans.front().at(0).angles.size();
    for (size_t i = 0; i < plans.size(); ++i) {
        const animation_plan& p = plans[i];
        animation a;
        // The offset is in bytes and frame_data holds 16-bit words. It is taken before this
        // animation's frames are appended at the end of the same pass, so nothing may be added to
        // frame_data in between.
        a.frame_offset = static_cast<uint32_t>(l.frame_data.size() * 2);
        a.frame_rate = p.rate;
        a.frame_size = frame_words(l.game_version, bones);
        a.state_id = p.state_id;
        // Speeds are 16.16 fixed point: 50 becomes 3276800, and an acceleration of -1 becomes
        // -65536.
        a.speed = p.speed * 65536;
        a.accel = p.accel * 65536;
        a.frame_start = static_cast<uint16_t>(frame_start[i]);
        a.frame_end = static_cast<uint16_t>(frame_of(i, p.frames - 1));
        // With next at -1 the animation loops to its own first key frame and next_frame is
        // ignored. To loop to a later key frame a plan names itself: jump_up has 40 key frames and
        // returns to key 38, so it keeps repeating its last two poses.
        int next = p.next >= 0 ? p.next : static_cast<int>(i);
        a.next_animation = static_cast<uint16_t>(first + next);
        a.next_frame = static_cast<uint16_t>(frame_of(next, p.next >= 0 ? p.next_frame : 0));
        a.num_state_changes = static_cast<uint16_t>(p.changes.size());
        // The offset is read before the changes are pushed, and the changes of one animation are
        // pushed in a row, so offset and count together describe them. The same holds for the
        // dispatches of each change, which live in their own array.
        a.state_change_offset = static_cast<uint16_t>(l.state_changes.size());
        for (const change_plan& c : p.changes) {
            state_change s;
            s.state_id = c.state_id;
            s.num_anim_dispatches = static_cast<uint16_t>(c.dispatches.size());
            s.anim_dispatch = static_cast<uint16_t>(l.anim_dispatches.size());
            for (const dispatch_plan& d : c.dispatches) {
                anim_dispatch r;
                // low and high are inclusive and lie in the animation being left, so they are
                // counted from plan i. next_frame belongs to the animation being entered and is
                // counted from d.target, at that plan's rate.
                r.low = static_cast<int16_t>(frame_of(i, d.low));
                r.high = static_cast<int16_t>(frame_of(i, d.high));
                r.next_animation = static_cast<int16_t>(first + d.target);
                r.next_frame = static_cast<int16_t>(frame_of(d.target, d.next_frame));
                l.anim_dispatches.push_back(r);
            }
            l.state_changes.push_back(s);
        }
        // The commands have to be set before push_back, which stores a copy of a.
        if (!p.commands.empty()) set_anim_commands(l, a, p.commands);
        l.animations.push_back(a);
        for (int k = 0; k < p.frames; ++k) {
            // The first key frame is at t = 0 and the last at exactly 1: with 5 key frames the
            // steps are 0, 0.25, 0.5, 0.75 and 1. A single key frame is taken at 0, which also
            // avoids dividing by zero.
            double t = p.frames > 1 ? double(k) / (p.frames - 1) : 0.0;
            const std::pair<vec3, vec3> b = p.box ? p.box(t) : std::make_pair(lo, hi);
            push_frame(l, p.at(t), b.first, b.second);
        }
    }
    return first;
}

// --- the figure --------------------------------------------------------------

enum bone : int {
    // The values index pose::angles and are at the same time the order of the meshes in
    // build_figure_meshes and of the nodes in build_figure_tree. A bone moved in one of the three
    // has to move in the others too.
    hips, l_thigh, l_shin, l_foot, r_thigh, r_shin, r_foot, torso,
    r_upper, r_fore, r_hand, l_upper, l_fore, l_hand, head, bone_count
};
// This is the length of the straight leg: 20 down to the thigh joint, 160 to the shin, 150 to the
// foot and 45 to its sole. It puts the soles at height 0 and has to follow any change to the
// tree's offsets or the foot mesh.
const double stand_height = 375;  // the hips above the feet

// The base that the figure's poses start from. All bone_count angles are made here, so the
// functions below can index any bone. Some of them replace an angle and others add to it, and what
// is added counts from the slight arm bend set here.
pose rest() {
    pose p;
    p.root = {0, 0, stand_height};
    p.angles.assign(bone_count, vec3{});
    p.angles[r_upper] = {2, -7, 0};
    p.angles[l_upper] = {2, 7, 0};
    p.angles[r_fore] = {10, 0, 0};
    p.angles[l_fore] = {10, 0, 0};
    return p;
}

// Angles are mixed as plain numbers with no search for the shorter way round, so 0 to -360 would
// be a whole turn. t is not clamped: callers pass it through smooth or give values from 0 to 1.
// Both poses need the same number of angles.
pose blend(const pose& a, const pose& b, double t) {
    pose p = a;
    p.root = a.root + (b.root - a.root) * t;
    for (size_t k = 0; k < p.angles.size(); ++k) p.angles[k] = a.angles[k] + (b.angles[k] - a.angles[k]) * t;
    return p;
}

// Mirrors a pose left to right: sides swap, turns about y and z flip.
pose mirrored(const pose& p) {
    pose m = p;
    const int pairs[][2] = {{l_thigh, r_thigh}, {l_shin, r_shin}, {l_foot, r_foot},
                            {l_upper, r_upper}, {l_fore, r_fore}, {l_hand, r_hand}};
    // Swapping alone would leave each limb leaning the wrong way, so the signs are flipped for
    // every bone afterwards. Hips, torso and head have no partner and are only flipped. The rest
    // pose comes out unchanged: its arms at y -7 and 7 trade places and then signs.
    for (const auto& pr : pairs) std::swap(m.angles[pr[0]], m.angles[pr[1]]);
    for (vec3& a : m.angles) a = {a.x, -a.y, -a.z};
    m.root.x = -m.root.x;
    return m;
}

// Legs crouched by c (0 upright .. 1 deep), feet kept flat.
void crouch(pose& p, double c) {
    // The changes are added to whatever the pose holds, so anything assigned to these bones after
    // the call discards them. Thigh, shin and foot get +45, -90 and +45, which sum to 0 and keep
    // the sole level. The drop of 85 goes with the roughly 91 by which a thigh of 160 and a shin
    // of 150 shorten when both lean 45 degrees.
    p.root.z -= 85 * c;
    for (int t : {l_thigh, r_thigh}) p.angles[t].x += 45 * c;
    for (int s : {l_shin, r_shin}) p.angles[s].x -= 90 * c;
    for (int f : {l_foot, r_foot}) p.angles[f].x += 45 * c;
    p.angles[torso].x -= 18 * c;
    p.angles[head].x += 10 * c;
}

// Walking at phase t (0..1 a full stride); amplitude 1 forwards, negative
// backwards.
pose walk_at(double t, double amplitude) {
    // The legs run half a stride apart: at t = 0.25 with amplitude 1 the left thigh is at 24 and
    // the right at -24. Each arm swings with the opposite leg, and torso and hips twist against
    // each other.
    pose p = rest();
    double f = 2 * pi * t, s = std::sin(f), c = std::cos(f);
    double a = amplitude;
    p.angles[l_thigh].x = 24 * a * s;
    p.angles[r_thigh].x = -24 * a * s;
    // a * c has the sign of the left thigh's own swing, so the knee bends while the thigh moves
    // forward, up to 40 degrees as it passes the middle. max keeps it at the slight bend of 6 for
    // the other half. The right leg uses the opposite sign.
    p.angles[l_shin].x = -(6 + 34 * std::max(0.0, a * c));
    p.angles[r_shin].x = -(6 + 34 * std::max(0.0, -a * c));
    p.angles[l_foot].x = 8 * a * s;
    p.angles[r_foot].x = -8 * a * s;
    p.angles[r_upper].x = 20 * a * s;
    p.angles[l_upper].x = -20 * a * s;
    p.angles[r_fore].x = 18 + 10 * std::max(0.0, a * s);
    p.angles[l_fore].x = 18 + 10 * std::max(0.0, -a * s);
    p.angles[torso].z = 5 * a * s;
    p.angles[hips].z = -5 * a * s;
    p.angles[head].z = -3 * a * s;
    // The body rises twice a stride, once for each step: it is highest, at 373, when the legs pass
    // each other at t = 0 and 0.5, and lowest, at 357, when they are furthest apart.
    p.root.z = stand_height - 10 + 8 * std::cos(2 * f);
    return p;
}

// The widest split is at t = 0.25, with the left thigh at 56 and the right at -32. That pose is
// where run_to_stand, run_death and running_jump_at begin, so changing the numbers here moves
// their first frames too.
pose run_at(double t) {
    pose p = rest();
    double f = 2 * pi * t, s = std::sin(f), c = std::cos(f);
    p.angles[l_thigh].x = 12 + 44 * s;
    p.angles[r_thigh].x = 12 - 44 * s;
    p.angles[l_shin].x = -(25 + 75 * std::max(0.0, c));
    p.angles[r_shin].x = -(25 + 75 * std::max(0.0, -c));
    p.angles[l_foot].x = 15 * s;
    p.angles[r_foot].x = -15 * s;
    p.angles[r_upper].x = 42 * s;
    p.angles[l_upper].x = -42 * s;
    p.angles[r_fore].x = 75;
    p.angles[l_fore].x = 75;
    p.angles[torso].x = -12;
    p.angles[torso].z = 8 * s;
    p.angles[hips].z = -6 * s;
    p.angles[head].x = 8;
    // Unlike the walk, the body is highest while the legs are apart, 387 against 367 when they
    // pass, which gives each step its moment in the air.
    p.root.z = stand_height - 8 + 20 * std::fabs(std::sin(f));
    return p;
}

// Every term added here is zero at t = 0 and again at t = 1, so the idle loop begins and ends in
// the rest pose. stand_still ends in that same pose, and the change from it to stand shows no
// jump.
pose idle_at(double t) {
    pose p = rest();
    double f = 2 * pi * t;
    p.angles[torso].x = -2 * std::sin(f);
    p.angles[head].z = 14 * std::sin(f);
    p.angles[head].x = 3 * std::sin(2 * f);
    p.angles[r_upper].x += 5 * std::sin(f);
    p.angles[l_upper].x -= 5 * std::sin(f);
    p.angles[r_upper].y -= 3 * (1 - std::cos(f));
    p.angles[l_upper].y += 3 * (1 - std::cos(f));
    p.root.z = stand_height - 3 + 3 * std::cos(2 * f);
    return p;
}

// Stepping on the spot to the right, `lift` degrees per step.
pose turn_at(double t, double lift, double twist) {
    pose p = rest();
    double f = 2 * pi * t;
    // max splits the sine into two halves: the left foot steps during the first half of the loop
    // and the right during the second. With a lift of 14 the raised thigh reaches 14 and its shin
    // -28. The twist does not depend on t, so the body leans into the turn throughout.
    double left = std::max(0.0, std::sin(f)), right = std::max(0.0, -std::sin(f));
    p.angles[l_thigh].x = lift * left;
    p.angles[l_shin].x = -2 * lift * left;
    p.angles[r_thigh].x = lift * right;
    p.angles[r_shin].x = -2 * lift * right;
    p.angles[torso].z = -twist;
    p.angles[hips].z = -twist / 2;
    p.angles[head].z = -twist * 1.5;
    p.angles[r_upper].y -= twist;
    p.angles[l_upper].y -= twist / 2;
    return p;
}

pose sidestep_right_at(double t) {
    pose p = rest();
    // The right leg moves out in the first half and the left one follows in the second. The left
    // sidestep is the mirror image of this, which also exchanges the order of the legs.
    double f = 2 * pi * t, out = std::max(0.0, std::sin(f)), in = std::max(0.0, -std::sin(f));
    p.angles[r_thigh].y = -16 * out;
    p.angles[r_shin].x = -20 * out;
    p.angles[l_thigh].y = 12 * in;
    p.angles[l_shin].x = -20 * in;
    p.angles[hips].y = -4 * std::sin(f);
    p.angles[torso].y = 6 * std::sin(f);
    p.angles[r_upper].y = -20;
    p.angles[l_upper].y = 12;
    p.root.z = stand_height - 8 + 6 * std::cos(2 * f);
    return p;
}

// Sets the arms outright: a = 0 gives the rest pose's arms and a = 1 raises them to 170 degrees.
// Any swing the pose had in those angles is lost, so adjustments to the arms have to come after
// this call. The pose is taken by value and the caller's own stays as it was.
pose arms_up(pose p, double a) {
    p.angles[r_upper].x = 2 + 168 * a;
    p.angles[l_upper].x = 2 + 168 * a;
    p.angles[r_upper].y = -7 - 10 * a;
    p.angles[l_upper].y = 7 + 10 * a;
    p.angles[r_fore].x = 10 - 5 * a;
    p.angles[l_fore].x = 10 - 5 * a;
    return p;
}

pose jump_up_at(double t) {
    pose p = arms_up(rest(), smooth(t / 0.2));
    // smooth clamps its argument, so a phase such as (t - 0.25) / 0.5 stays at 0 before its time
    // and at 1 after it, and the sine is zero at either end. The tuck therefore lasts from 0.25 to
    // 0.75 and peaks at 0.5. The phases below in this file are cut out of t in the same way.
    double tuck = std::sin(pi * smooth((t - 0.25) / 0.5));
    p.angles[l_thigh].x = p.angles[r_thigh].x = 20 * tuck;
    p.angles[l_shin].x = p.angles[r_shin].x = -40 * tuck;
    p.angles[head].x = 10 * tuck;
    // Comes last because the legs are assigned above; the bend for the landing is added to them
    // over the last fifth of the jump.
    crouch(p, 0.4 * smooth((t - 0.8) / 0.2));
    return p;
}

// A standing jump: forwards, backwards or sideways (side +1 right).
pose jump_at(double t, int forward, int side) {
    // Three overlapping phases: the arms go up by 0.15, the legs tuck between 0.1 and 0.75, and
    // from 0.7 the legs stretch for the ground while the arms come down and spread.
    pose p = rest();
    double up = smooth(t / 0.15), tuck = std::sin(pi * smooth((t - 0.1) / 0.65)),
           reach = smooth((t - 0.7) / 0.3);
    p = arms_up(p, 0.8 * up * (1 - reach));
    p.angles[l_thigh].x = p.angles[r_thigh].x = 65 * tuck + 15 * reach;
    p.angles[l_shin].x = p.angles[r_shin].x = -95 * tuck - 25 * reach;
    // Forward (1) leans the torso by -12 at the full tuck. Backward (-1) gives 12 from the first
    // term and 14 more from the second, 26 in all. Sideways (0) leaves it upright.
    p.angles[torso].x = -12 * forward * tuck + 14 * (forward < 0) * tuck;
    p.angles[r_upper].y -= 55 * reach;
    p.angles[l_upper].y += 55 * reach;
    if (side != 0) {
        p.angles[hips].y = 14 * side * tuck;
        p.angles[torso].y = -20 * side * tuck;
        // The leg on the side of the jump spreads outwards: -18 for the right thigh going right,
        // and +18 for the left thigh going left, since side is negative then.
        p.angles[side > 0 ? r_thigh : l_thigh].y = -18 * side * tuck;
    }
    return p;
}

pose running_jump_at(double t) {
    // The jump leaves from the run's widest split, where the left leg leads, and the split pose
    // below keeps the left leg in front, so the legs need not change over in the air.
    pose start = run_at(0.25);
    pose split = rest();
    double wave = std::sin(2 * pi * t);
    split.angles[l_thigh].x = 55 + 8 * wave;
    split.angles[l_shin].x = -40 - 10 * wave;
    split.angles[r_thigh].x = -35 - 8 * wave;
    split.angles[r_shin].x = -65 + 10 * wave;
    split.angles[r_upper].x = 80;
    split.angles[l_upper].x = -45;
    split.angles[r_fore].x = 40;
    split.angles[l_fore].x = 30;
    split.angles[torso].x = -10;
    split.angles[head].x = 6;
    pose together = split;
    together.angles[l_thigh].x = together.angles[r_thigh].x = 25;
    together.angles[l_shin].x = together.angles[r_shin].x = -40;
    together = arms_up(together, 0.6);
    if (t < 0.2) return blend(start, split, smooth(t / 0.2));
    // Between 0.2 and 0.7 the clamped phase is 0 and this yields the split pose itself. The first
    // blend has also reached the split at 0.2, so the two branches meet without a jump.
    return blend(split, together, smooth((t - 0.7) / 0.3));
}

pose fall_at(double t) {
    pose p = arms_up(rest(), 0.75);
    // Two full swings per loop, zero at both ends. The loop closes on itself, and fall_at(0),
    // which let_go blends into and fall_death starts from, is the pose without any flailing.
    double flail = std::sin(2 * pi * 2 * t);
    p.angles[r_upper].y = -45 - 14 * flail;
    p.angles[l_upper].y = 45 - 14 * flail;
    p.angles[l_thigh].x = 25 + 14 * flail;
    p.angles[r_thigh].x = 25 - 14 * flail;
    p.angles[l_shin].x = p.angles[r_shin].x = -35;
    p.angles[head].x = 12;
    return p;
}

// Swimming: the legs kick at the strength given, the arms sweep.
pose swim_at(double t, double strength) {
    pose p = arms_up(rest(), 0.9);
    // Of the joints only the thighs depend on t, swinging by 20 times the strength around 10
    // degrees: from 4 to 16 at a strength of 0.3. At t = 0 the kick is zero, so swim_at(0, ...) is
    // the same pose for any strength and suits as an end for blends.
    const double kick = std::sin(2 * pi * t) * 20 * strength;
    p.angles[l_thigh].x = 10 + kick;
    p.angles[r_thigh].x = 10 - kick;
    p.angles[l_shin].x = p.angles[r_shin].x = -15;
    p.angles[torso].x = 8;
    p.angles[head].x = -10;
    return p;
}

// Treading water: the arms paddle, the legs cycle slowly.
pose tread_at(double t) {
    pose p = rest();
    const double paddle = std::sin(2 * pi * t);
    p.angles[r_upper].y = -50 - 15 * paddle;
    p.angles[l_upper].y = 50 + 15 * paddle;
    p.angles[l_thigh].x = 20 + 15 * paddle;
    p.angles[r_thigh].x = 20 - 15 * paddle;
    p.angles[l_shin].x = p.angles[r_shin].x = -40;
    return p;
}

pose land_at(double t) {
    pose p = rest();
    // The knees are deepest at t = 0.42 and straight again at 0.83. min holds the sine's argument
    // at pi for the rest; without it the sine would turn negative and crouch would stretch the
    // legs past straight.
    double c = std::sin(pi * std::min(1.0, t * 1.2));
    crouch(p, c);
    p.angles[r_upper].x += 30 * c;
    p.angles[l_upper].x += 30 * c;
    p.angles[r_upper].y -= 20 * c;
    p.angles[l_upper].y += 20 * c;
    return p;
}

pose step_back_at(double t) {
    pose p = rest();
    double c = std::sin(pi * t);
    // The hop is the sine between t = 0.15 and 0.75. The crouch weakens by the same amount as the
    // hop grows, so the legs straighten while the body is in the air and bend before and after it.
    crouch(p, 0.45 * (1 - std::sin(pi * smooth((t - 0.15) / 0.6))) * c + 0.1 * c);
    p.root.z += 70 * std::sin(pi * smooth((t - 0.15) / 0.6));
    p.angles[l_thigh].x -= 15 * c;
    p.angles[r_thigh].x -= 10 * c;
    p.angles[r_upper].x += 25 * c;
    p.angles[l_upper].x += 25 * c;
    p.angles[torso].x += 6 * c;
    return p;
}

// A forward roll that ends facing the other way: the heading turns round as
// the roll ends (the state machine adds 180 then).
pose roll_at(double t) {
    pose p = rest();
    double c = std::sin(pi * t), s = smooth(t);
    // The full turn about x and the half turn about z run on the same eased time. At t = 1 the
    // -360 is stored as 0 units and only the 180 about z is left, while the tuck, which follows
    // sin(pi * t), has gone back to the rest pose's values.
    p.angles[hips].x = -360 * s;
    p.angles[hips].z = 180 * s;
    p.root.z = stand_height - 110 * c;
    for (int k : {l_thigh, r_thigh}) p.angles[k].x = 115 * c;
    for (int k : {l_shin, r_shin}) p.angles[k].x = -135 * c;
    p.angles[torso].x = -35 * c;
    p.angles[head].x = -25 * c;
    for (int k : {l_upper, r_upper}) p.angles[k].x = 2 + 70 * c;
    for (int k : {l_fore, r_fore}) p.angles[k].x = 10 + 80 * c;
    return p;
}

// Everything is scaled by a sine that is zero at both ends, so the move starts and finishes at
// rest and can be followed by stand_still. The arms are highest at the middle, at 97 degrees.
// use_at adds its crouch with the same curve.
pose reach_at(double t) {
    pose p = rest();
    double c = std::sin(pi * t);
    p.angles[r_upper].x = 2 + 95 * c;
    p.angles[l_upper].x = 2 + 95 * c;
    p.angles[r_upper].y = -7 + 12 * c;
    p.angles[l_upper].y = 7 - 12 * c;
    p.angles[r_fore].x = 10 - 5 * c;
    p.angles[l_fore].x = 10 - 5 * c;
    p.angles[r_hand].x = -20 * c;
    p.angles[l_hand].x = -20 * c;
    p.angles[head].x = -8 * c;
    p.angles[torso].x = -6 * c;
    return p;
}

void build_figure_meshes(level& l, texture_set& t) {
    // Each mesh is modelled around its joint, with the limbs hanging down from about z = 0,
    // because a bone turns about its own origin. Each finish closes one mesh, and the 15 of them
    // have to come out in the order of the bone enum.
    mesh_maker m(l, t);
    // hips
    m.prism(0, 0, -45, 50, 88, 58, 82, 52, 8, shorts, shorts);
    m.finish();
    // The first pass makes the left leg and the second the right. Both sides have the same shape,
    // so side itself goes unused.
    for (int side : {-1, 1}) {
        (void)side;
        m.prism(0, 0, 10, -160, 46, 48, 34, 36, 8, skin, skin);  // thigh
        m.finish();
        m.prism(0, 0, 0, -150, 34, 36, 26, 28, 8, boots, boots);  // shin
        m.finish();
        m.box({-28, -30, -45}, {28, 95, 0}, boots, boots);  // foot
        m.finish();
    }
    m.prism(0, 0, 0, 185, 78, 50, 104, 60, 8, shirt, shirt);  // torso
    m.finish();
    // The right arm comes first here, as r_upper precedes l_upper in the enum; the two arms are
    // alike in shape as well.
    for (int side : {1, -1}) {
        (void)side;
        m.prism(0, 0, 20, -140, 31, 31, 25, 25, 8, skin, skin);  // upper arm
        m.finish();
        m.prism(0, 0, 0, -125, 25, 25, 19, 19, 8, skin, skin);  // forearm
        m.finish();
        m.box({-16, -26, -65}, {16, 26, 0}, skin, skin);  // hand
        m.finish();
    }
    // head: neck, head with a face on its front, and the braid
    m.prism(0, 0, -5, 40, 30, 30, 30, 30, 6, skin, skin);
    // Neck, head and braid go into one mesh, closed by a single finish, so they all turn with the
    // head bone.
    m.box({-50, -50, 35}, {50, 60, 142}, hair, hair, face);
    m.box({-14, -78, -60}, {14, -50, 110}, hair, hair);
    m.finish();
}

// Bone offsets from the parent and the push/pop flags of the mesh tree
// (bit 0: take the matrix saved last, bit 1: save the current one).
void build_figure_tree(level& l) {
    const struct {
        vec3 offset;
        uint32_t flags;
    } tree[bone_count - 1] = {
        {{-50, 0, -20}, 2},    // left thigh from the hips; the hips are saved
        {{0, 0, -160}, 0},     // left shin
        {{0, 0, -150}, 0},     // left foot
        {{50, 0, -20}, 3},     // right thigh: back to the hips, saved again
        {{0, 0, -160}, 0},     // right shin
        {{0, 0, -150}, 0},     // right foot
        {{0, 0, 45}, 1},       // torso: back to the hips
        {{118, 0, 160}, 2},    // right upper arm from the torso, saved
        {{0, 0, -140}, 0},     // right forearm
        {{0, 0, -125}, 0},     // right hand
        {{-118, 0, 160}, 3},   // left upper arm: back to the torso, saved again
        {{0, 0, -140}, 0},     // left forearm
        {{0, 0, -125}, 0},     // left hand
        {{0, 0, 180}, 1},      // head: back to the torso
    };
    for (const auto& b : tree) {
        mesh_tree r;
        r.flags = b.flags;
        r.offset = file_position(b.offset);
        l.mesh_trees.push_back(r);
    }
}

// State ids, numbered the way every generation numbers the player's states:
// the character state machine finds each state change by the state it
// leads to.
enum state : uint16_t {
    st_walk = 0, st_run = 1, st_stop = 2, st_forward_jump = 3, st_back = 5, st_turn_right = 6,
    st_turn_left = 7, st_death = 8, st_fall = 9, st_hang = 10, st_reach = 11, st_jump_prepare = 15,
    st_walk_back = 16, st_fast_turn = 20, st_step_right = 21, st_step_left = 22, st_back_jump = 25,
    st_right_jump = 26, st_left_jump = 27, st_up_jump = 28, st_push_ready = 38, st_pickup = 39,
    st_push = 36, st_pull = 37, st_use_key = 42, st_use_puzzle = 43, st_roll = 45, st_swan_dive = 52, st_swim_stop = 13, st_swim = 17, st_tread = 33, st_surface_swim = 34,
    st_dive = 35, st_climb_out = 55, st_climb_up = 19, st_slide = 24, st_hang_left = 30, st_hang_right = 31,
    st_slide_back = 32, st_handstand = 54, st_underwater_death = 44
};

// Hands on a block before the figure: its root moves by `ahead` (forward
// positive) over the move, eased, the legs stepping.
pose block_move_at(double t, double ahead) {
    // Two strides over the whole move, with the phase running backwards when the block is pulled.
    pose p = walk_at(ahead >= 0 ? 2 * t : -2 * t, 0.5);
    crouch(p, 0.3);
    // Replaces the arm swing of walk_at, so the hands stay on the block while the legs step.
    p = arms_up(p, 0.45);
    // smooth(1) is exactly 1, so the root ends the full distance ahead. That has to equal the set
    // position command of the move: the animation after it starts with the root back at 0, and the
    // figure stays where it was only if the character has moved by those 1024.
    p.root.y += ahead * smooth(t);
    return p;
}

// Kneeling to put something into a hole at hand height.
pose use_at(double t) {
    pose p = reach_at(t);
    crouch(p, 0.4 * std::sin(pi * t));
    return p;
}

// The moves of the level's things, with the first generation's numbers:
// readying at a block and letting go, pushing and pulling it a cell (the
// figure ends a cell on, where the set position command puts the
// character), picking up under water, using a key and a puzzle item.
void add_item_moves(std::vector<animation_plan>& a) {
    using namespace demo::anim;
    // The values in braces follow the order of animation_plan: frames, rate, speed, accel, next,
    // next_frame, state, changes, pose and commands. This one names itself with key 4, the last of
    // its 5, so it holds the ready pose instead of starting over. push_release begins from that
    // same pose.
    a[push_ready] = {5, 1, 0, 0, push_ready, 4, st_push_ready, {}, [](double t) { return block_move_at(0.1 * t, 0); }};
    a[push_release] = {5, 1, 0, 0, stand_still, 0, st_push_ready, {},
                       [](double t) { return blend(block_move_at(0.1, 0), rest(), t); }};
    a[push] = {60, 1, 0, 0, stand_still, 0, st_push, {}, [](double t) { return block_move_at(t, 1024); },
               {set_position_command(0, 0, 1024)}};
    a[pull] = {60, 1, 0, 0, stand_still, 0, st_pull, {}, [](double t) { return block_move_at(t, -1024); },
               {set_position_command(0, 0, -1024)}};
    a[push_ready].changes = {{st_stop, {{push_release, 0, 4, 0}}}, {st_push, {{push, 0, 4, 0}}},
                             {st_pull, {{pull, 0, 4, 0}}}};
    a[pickup_underwater] = {12, 1, 0, 0, swim_stop, 0, st_pickup, {}, [](double t) { return swim_at(t, 0.3); }};
    a[use_key] = {40, 1, 0, 0, stand_still, 0, st_use_key, {}, use_at};
    a[use_puzzle] = {36, 1, 0, 0, stand_still, 0, st_use_puzzle, {}, use_at};
}

// Lying still: on the back (the hips tipped back, legs ahead) or face down,
// arms flung out, the hips on the floor.
pose lying(bool on_back) {
    pose p = rest();
    // The root is replaced outright: the hips drop from 375 to 110 above the floor and shift 160
    // backwards or forwards, depending on which way the figure falls.
    p.root = {0, on_back ? -160.0 : 160.0, 110};
    p.angles[hips].x = on_back ? 86 : -86;
    p.angles[r_upper] = {on_back ? -20.0 : 20.0, -70, 0};
    p.angles[l_upper] = {on_back ? -20.0 : 20.0, 70, 0};
    p.angles[r_fore].x = p.angles[l_fore].x = 15;
    p.angles[l_thigh].y = 8;
    p.angles[r_thigh].y = -8;
    p.angles[head].x = on_back ? -15 : 20;
    return p;
}

// The deaths, with the first generation's numbers: falling dead standing,
// running and in a fast fall, and going limp under water; each ends on
// its last key frame, which it holds. The death state changes sit where
// the first generation's figure has them.
void add_death_moves(std::vector<animation_plan>& a) {
    using namespace demo::anim;
    // Fills in what the deaths share, overwriting the next, next_frame and state given in the
    // calls. Naming itself with its last key frame makes the animation hold there: stand_death has
    // 30 key frames and stays on key 29.
    auto ends_still = [&](int index, animation_plan p) {
        p.next = index;
        p.next_frame = p.frames - 1;
        p.state_id = st_death;
        a[index] = p;
    };
    ends_still(stand_death, {30, 1, 0, 0, 0, 0, st_death, {}, [](double t) {
                                 pose p = blend(rest(), lying(true), smooth(t));
                                 crouch(p, 0.5 * std::sin(pi * t));
                                 return p;
                             }});
    ends_still(run_death, {24, 1, 0, 0, 0, 0, st_death, {},
                           [](double t) { return blend(run_at(0.25), lying(false), smooth(t)); }});
    ends_still(fall_death, {12, 1, 0, 0, 0, 0, st_death, {}, [](double t) {
                                // The fall to the ground is over at half time, as 2 * t is capped
                                // at 1. The crouch fades out over the whole length, so the legs
                                // still settle while the body already lies.
                                pose p = blend(fall_at(0), lying(false), smooth(std::min(1.0, 2 * t)));
                                crouch(p, 0.3 * (1 - t));
                                return p;
                            }});
    ends_still(underwater_death, {40, 1, 0, 0, 0, 0, st_death, {}, [](double t) {
                                      pose limp = lying(true);
                                      limp.root = {0, 0, stand_height};
                                      limp.angles[hips].x = 30;
                                      return blend(swim_at(0, 0.3), limp, smooth(t));
                                  }});
    // Has to follow the call above, because ends_still writes st_death into every plan it stores.
    a[underwater_death].state_id = st_underwater_death;
    // The standing animations already hold a death entry without dispatches, which is filled in
    // where it stands so that the positions of the others are kept. The loop needs references, or
    // it would change copies.
    for (int s : {stand, stand_still})
        for (change_plan& c : a[s].changes)
            if (c.state_id == st_death) c.dispatches = {{stand_death, 0, a[s].frames - 1, 0}};
    // Appended at the end, so the changes already there keep their positions: this becomes entry 3
    // of run, and the next line entry 1 of fall. Both would be lost if changes were assigned again
    // afterwards.
    a[run].changes.push_back({st_death, {{run_death, 0, a[run].frames - 1, 0}}});
    a[fall].changes.push_back({st_death, {{fall_death, 0, a[fall].frames - 1, 0}}});
}

// --- the moves the levels are built for ------------------------------------

// Hanging by the hands from an edge 735 above the feet: the body lowered
// under the raised arms, the legs hanging; sway 0..1 along a swing.
pose hang_at(double sway) {
    pose p = arms_up(rest(), 1.0);
    // The root is at 200 here, measured from the position the character has while hanging. grab,
    // pull_up, let_go and the shimmies all meet this pose, so the height cannot be changed for one
    // of them alone.
    p.root.z = stand_height - 175;
    for (int k : {l_upper, r_upper}) p.angles[k].x = 160;
    for (int k : {l_fore, r_fore}) p.angles[k].x = 5;
    const double s = std::sin(2 * pi * sway);
    p.angles[hips].x = 4 * s;
    p.angles[l_thigh].x = 8 + 6 * s;
    p.angles[r_thigh].x = 4 - 6 * s;
    p.angles[l_shin].x = p.angles[r_shin].x = -12;
    p.angles[head].x = -8;
    return p;
}

// A climb onto a block `rise` high: hands up onto it, the body pulled up
// and forward by 128 and over onto the feet.
pose climb_at(double t, double rise) {
    pose reach = arms_up(rest(), 0.9);
    crouch(reach, 0.3);
    pose up = rest();
    crouch(up, 0.7);
    // Assigned after the crouch, so the drop that crouch made is put in by hand as 85 * 0.7. For a
    // rise of 512 the hips are at 827.5 here and at 887 once the figure stands on the block.
    up.root = {0, 128, stand_height + rise - 85 * 0.7};
    up.angles[torso].x = -30;
    for (int k : {l_upper, r_upper}) up.angles[k].x = -20;
    pose on = rest();
    on.root = {0, 128, stand_height + rise};
    // Each branch ends on the pose the next one starts with, so the joins at 0.3 and 0.75 are
    // smooth. The last pose is rest moved by 128 and the rise, the same distances as in the set
    // position commands of climb_2 and climb_3.
    if (t < 0.3) return blend(rest(), reach, smooth(t / 0.3));
    if (t < 0.75) return blend(reach, up, smooth((t - 0.3) / 0.45));
    return blend(up, on, smooth((t - 0.75) / 0.25));
}

// Pulling up from the hang onto the top, 735 up, standing 200 in from the edge.
pose pull_up_at(double t) {
    pose top = rest();
    top.root = {0, 200, stand_height + 735};
    pose knee = rest();
    crouch(knee, 0.8);
    // The 68 is the drop of a crouch of 0.8, 85 * 0.8, written out because the root is assigned
    // after the call to crouch.
    knee.root = {0, 110, stand_height + 735 - 68};
    knee.angles[torso].x = -35;
    if (t < 0.6) return blend(hang_at(0), knee, smooth(t / 0.6));
    return blend(knee, top, smooth((t - 0.6) / 0.4));
}

// A shimmy step along the edge, side +1 to the right.
pose shimmy_at(double t, int side) {
    pose p = hang_at(0);
    const double s = std::sin(2 * pi * t);
    // The sway comes back to 0 by the end of the loop; the way along the edge comes from the speed
    // in the plan. In the first half the hand on the side of travel reaches outwards, in the
    // second the other one does.
    p.root.x = 12 * side * s;
    p.angles[side > 0 ? r_upper : l_upper].y += -10 * side * std::max(0.0, s);
    p.angles[side > 0 ? l_upper : r_upper].y += 10 * side * std::max(0.0, -s);
    p.angles[hips].y = 5 * side * s;
    return p;
}

// Sliding down a slope: knees bent, arms out for balance; back: leaning
// into the slope.
pose slide_at(double t, bool back) {
    pose p = rest();
    // Crouching first matters: torso and head are assigned below and replace what crouch added to
    // them, while the bent legs and the lowered root stay.
    crouch(p, 0.45);
    p.angles[torso].x = back ? 18 : -15;
    p.angles[r_upper].y = -60 - 6 * std::sin(2 * pi * t);
    p.angles[l_upper].y = 60 + 6 * std::sin(2 * pi * t);
    p.angles[head].x = back ? -10 : 10;
    return p;
}

// The moves' animations at the first generation's numbers, with the
// set-position and jump-velocity commands the first generation's player
// carries. The take-offs start the jumps, whose arcs come from them.
void add_moves(std::vector<animation_plan>& a) {
    using namespace demo::anim;
    // A dispatch over the whole of an animation, from key 0 to its last. It reads the frame count
    // of `from`, so that plan has to be filled in before this is called.
    auto all = [&](int from, int to, int next_frame = 0) {
        return dispatch_plan{to, 0, a[from].frames - 1, next_frame};
    };
    // A take-off is two key frames taken from the first tenth of the jump's pose, and then the
    // flight. Its command gives the velocities: -100 upwards, as the file's y points down, and the
    // horizontal one. The whole plan is assigned, so changes to it, like the frame count of the
    // running take-off, come after.
    auto takeoff = [&](int at, int flight, uint16_t state, int speed, int16_t horizontal,
                       std::function<pose(double)> pose_at) {
        a[at] = {2, 1, speed, 0, flight, 0, state, {}, std::move(pose_at)};
        a[at].commands = {jump_velocity_command(-100, horizontal)};
    };
    takeoff(running_takeoff, running_jump, st_forward_jump, 50, 75,
            [](double t) { return running_jump_at(0.1 * t); });
    a[running_takeoff].frames = 7;
    takeoff(takeoff_forward, jump_forward, st_forward_jump, 25, 50, [](double t) { return jump_at(0.1 * t, 1, 0); });
    takeoff(takeoff_back, jump_back, st_back_jump, 20, 50, [](double t) { return jump_at(0.1 * t, -1, 0); });
    takeoff(takeoff_left, jump_left, st_left_jump, 20, 50, [](double t) { return jump_at(0.1 * t, 0, -1); });
    takeoff(takeoff_right, jump_right, st_right_jump, 20, 50, [](double t) { return jump_at(0.1 * t, 0, 1); });
    a[jump_up_start] = {2, 1, 0, 0, jump_up, 0, st_up_jump, {}, [](double t) { return jump_up_at(0.1 * t); }};
    a[jump_up_start].commands = {jump_velocity_command(-110, 2)};

    // The grab lifts the hands onto the edge as it ends.
    a[grab] = {3, 2, 0, 0, hang, 0, st_hang, {}, [](double t) {
                   pose p = blend(jump_up_at(0.5), hang_at(0), smooth(t));
                   // The root ends at 200 + 138 = 338. The command below lifts the character by
                   // 138 as hang begins with its root at 200, which is the same height in the
                   // world, so the body does not jump.
                   p.root.z += 138 * smooth(t);
                   return p;
               }};
    a[grab].commands = {set_position_command(0, -138, 0)};
    a[hang] = {12, 2, 0, 0, hang, 0, st_hang, {}, [](double t) { return hang_at(t); }};
    a[let_go] = {5, 1, 0, 0, fall, 0, st_fall, {}, [](double t) { return blend(hang_at(0), fall_at(0), smooth(t)); }};
    a[pull_up] = {20, 2, 0, 0, pull_up_end, 0, st_climb_up, {}, pull_up_at};
    a[pull_up].commands = {set_position_command(0, -735, 0)};
    // pull_up ends with the root 735 up and 200 forward, but its command only lifts the character
    // by 735. This single key frame keeps the 200 in the pose, and its own command then moves the
    // character forward, after which stand_still can start with the root at rest.
    a[pull_up_end] = {1, 1, 0, 0, stand_still, 0, st_climb_up, {}, [](double) {
                          pose p = rest();
                          p.root.y = 200;
                          return p;
                      }};
    a[pull_up_end].commands = {set_position_command(0, 0, 200)};
    a[shimmy_left] = {16, 2, 8, 0, shimmy_left, 0, st_hang_left, {}, [](double t) { return shimmy_at(t, -1); }};
    a[shimmy_right] = {16, 2, 8, 0, shimmy_right, 0, st_hang_right, {}, [](double t) { return shimmy_at(t, 1); }};
    // The arms rise from the forward jump's pose at 0.6 into the reach. reach_hold starts from
    // exactly that end pose, since its head movement is zero at t = 0.
    a[reach_start] = {5, 2, 25, 0, reach_hold, 0, st_reach, {}, [](double t) {
                          pose p = jump_at(0.6, 1, 0);
                          return blend(p, arms_up(p, 0.7), smooth(t));
                      }};
    a[reach_hold] = {4, 2, 25, 0, reach_hold, 0, st_reach, {}, [](double t) {
                         pose p = arms_up(jump_at(0.6, 1, 0), 0.7);
                         p.angles[head].x = -6 * std::sin(2 * pi * t);
                         return p;
                     }};

    a[climb_2] = {15, 2, 0, 0, climb_2_end, 0, st_stop, {}, [](double t) { return climb_at(t, 512); }};
    a[climb_2].commands = {set_position_command(0, -512, 128)};
    a[climb_2_end] = {5, 2, 0, 0, stand_still, 0, st_stop, {}, [](double t) {
                          pose p = rest();
                          crouch(p, 0.3 * (1 - t));
                          return p;
                      }};
    a[climb_3] = {34, 2, 0, 0, stand_still, 0, st_stop, {}, [](double t) { return climb_at(t, 768); }};
    a[climb_3].commands = {set_position_command(0, -768, 128)};

    a[slide] = {6, 4, 50, 0, slide, 0, st_slide, {}, [](double t) { return slide_at(t, false); }};
    // The way from sliding to standing is split over two animations: this one covers the first
    // half of the blend and slide_stop the second. Both are at 0.5 where they meet.
    a[slide_end] = {15, 1, 30, 0, slide_stop, 0, st_slide, {}, [](double t) {
                        return blend(slide_at(0, false), rest(), 0.5 * smooth(t));
                    }};
    a[slide_stop] = {5, 2, 0, 0, stand_still, 0, st_slide, {}, [](double t) {
                         return blend(slide_at(0, false), rest(), 0.5 + 0.5 * smooth(t));
                     }};
    a[slide_back_start] = {5, 2, 0, 6, slide_back, 0, st_slide_back, {}, [](double t) {
                               return blend(rest(), slide_at(0, true), smooth(t));
                           }};
    a[slide_back] = {7, 4, 50, 0, slide_back, 0, st_slide_back, {}, [](double t) { return slide_at(t, true); }};
    a[slide_back_end] = {9, 2, 50, -4, stand_still, 0, st_slide_back, {}, [](double t) {
                             return blend(slide_at(0, true), rest(), smooth(t));
                         }};

    // Their state changes, at the positions the character state machine names.
    a[hang].changes = {{st_climb_up, {all(hang, pull_up)}},
                       {st_hang_left, {all(hang, shimmy_left)}},
                       {st_hang_right, {all(hang, shimmy_right)}},
                       {st_handstand, {}}};
    for (int s : {shimmy_left, shimmy_right}) a[s].changes = {{st_hang, {all(s, hang)}}};
    for (int s : {reach_start, reach_hold})
        a[s].changes = {{st_stop, {all(s, land)}}, {st_fall, {all(s, fall)}}, {st_hang, {all(s, hang)}}};
    a[climb_2_end].changes = {{st_run, {all(climb_2_end, run)}}};
    a[slide].changes = {{st_stop, {all(slide, slide_end)}}, {st_forward_jump, {all(slide, takeoff_forward)}}};
    for (int s : {slide_back_start, slide_back})
        a[s].changes = {{st_stop, {all(s, slide_back_end)}}, {st_back_jump, {all(s, takeoff_back)}}};
}

std::vector<animation_plan> figure_animations() {
    using namespace demo::anim;
    std::vector<animation_plan> a(demo::player_animations);
    // Every number gets a valid plan first: a single frame of rest that leads to stand_still.
    // write_animations calls `at` for each plan, and calling an empty std::function would throw,
    // so a number not filled in below still works.
    for (animation_plan& p : a) {
        p.at = [](double) { return rest(); };
        p.next = stand_still;
        p.state_id = st_stop;
    }
    auto all = [&](int from, int to, int next_frame = 0) {
        return dispatch_plan{to, 0, a[from].frames - 1, next_frame};
    };
    // A dispatch from only the last `count` key frames. For jump_up with 2 these are keys 38 and
    // 39, the two it repeats, so the landing can be taken at any moment of that hold but no
    // earlier.
    auto last = [&](int from, int to, int count = 1) {
        return dispatch_plan{to, a[from].frames - count, a[from].frames - 1, 0};
    };

    a[run] = {20, 1, 50, 0, run, 0, st_run, {}, run_at};
    a[walk] = {30, 1, 12, 0, walk, 0, st_walk, {}, [](double t) { return walk_at(t, 1); }};
    a[walk_to_stand] = {6, 1, 8, -1, stand_still, 0, st_stop, {},
                        [](double t) { return blend(walk_at(0, 1), rest(), smooth(t)); }};
    a[run_to_stand] = {8, 1, 36, -4, stand_still, 0, st_stop, {}, [](double t) {
                           pose p = blend(run_at(0.25), rest(), smooth(t));
                           crouch(p, 0.3 * std::sin(pi * t));
                           return p;
                       }};
    // Settling: arms and knees come back to rest.
    a[stand_still] = {4, 2, 0, 0, stand, 0, st_stop, {}, [](double t) {
                          pose settle = rest();
                          crouch(settle, 0.15);
                          settle.angles[r_upper].x += 16;
                          settle.angles[l_upper].x += 16;
                          return blend(settle, rest(), smooth(t));
                      }};
    a[stand] = {40, 2, 0, 0, stand, 0, st_stop, {}, idle_at};
    a[turn_right] = {12, 1, 0, 0, turn_right, 0, st_turn_right, {},
                     [](double t) { return turn_at(t, 14, 6); }};
    a[turn_left] = {12, 1, 0, 0, turn_left, 0, st_turn_left, {},
                    [](double t) { return mirrored(turn_at(t, 14, 6)); }};
    a[fast_turn_right] = {10, 1, 0, 0, fast_turn_right, 0, st_fast_turn, {},
                          [](double t) { return turn_at(t, 24, 12); }};
    a[fast_turn_left] = {10, 1, 0, 0, fast_turn_left, 0, st_fast_turn, {},
                         [](double t) { return mirrored(turn_at(t, 24, 12)); }};
    a[walk_back] = {30, 1, 10, 0, walk_back, 0, st_walk_back, {}, [](double t) {
                        // The walk's phase runs backwards from 1 to 0, so the legs retrace the
                        // forward stride with a smaller swing.
                        pose p = walk_at(1 - t, 0.7);
                        p.angles[torso].x += 4;
                        return p;
                    }};
    a[step_back] = {12, 1, 20, -1, stand_still, 0, st_back, {}, step_back_at};
    a[sidestep_right] = {24, 1, 12, 0, sidestep_right, 0, st_step_right, {}, sidestep_right_at};
    a[sidestep_left] = {24, 1, 12, 0, sidestep_left, 0, st_step_left, {},
                        [](double t) { return mirrored(sidestep_right_at(t)); }};
    // Without a matching state change the crouch leads to the jump straight up. The directions are
    // chosen by the changes set further down.
    a[jump_prepare] = {6, 1, 0, 0, jump_up_start, 0, st_jump_prepare, {}, [](double t) {
                           pose p = rest();
                           crouch(p, 0.8 * smooth(t));
                           p.angles[r_upper].x -= 30 * t;
                           p.angles[l_upper].x -= 30 * t;
                           return p;
                       }};
    a[jump_up] = {40, 1, 0, 0, jump_up, 38, st_up_jump, {}, jump_up_at};
    a[jump_forward] = {40, 1, 25, 0, jump_forward, 38, st_forward_jump, {},
                       [](double t) { return jump_at(t, 1, 0); }};
    a[jump_back] = {40, 1, 20, 0, jump_back, 38, st_back_jump, {}, [](double t) { return jump_at(t, -1, 0); }};
    a[jump_left] = {40, 1, 20, 0, jump_left, 38, st_left_jump, {}, [](double t) { return jump_at(t, 0, -1); }};
    a[jump_right] = {40, 1, 20, 0, jump_right, 38, st_right_jump, {}, [](double t) { return jump_at(t, 0, 1); }};
    a[land] = {8, 1, 7, -1, stand_still, 0, st_stop, {}, land_at};
    a[running_jump] = {30, 1, 55, 0, fall, 0, st_forward_jump, {}, running_jump_at};
    // The fall loops until it lands.
    a[fall] = {12, 1, 55, 0, fall, 0, st_fall, {}, fall_at};
    a[swim] = {24, 1, 0, 0, swim, 0, st_swim, {}, [](double t) { return swim_at(t, 1.0); }};
    a[swim_stop] = {40, 2, 0, 0, swim_stop, 0, st_swim_stop, {}, [](double t) { return swim_at(t, 0.3); }};
    a[tread] = {40, 2, 0, 0, tread, 0, st_tread, {}, tread_at};
    a[surfacing] = {8, 1, 0, 0, tread, 0, st_tread, {},
                    [](double t) { return blend(swim_at(0, 0.3), tread_at(0), smooth(t)); }};
    a[surface_swim] = {24, 1, 0, 0, surface_swim, 0, st_surface_swim, {}, [](double t) { return swim_at(t, 0.7); }};
    // Blends into swim_at(0, 1.0), the first pose of swim, which follows it.
    a[dive] = {12, 1, 0, 0, swim, 0, st_dive, {}, [](double t) { return blend(tread_at(0), swim_at(0, 1.0), smooth(t)); }};
    a[climb_out] = {24, 1, 0, 0, stand_still, 0, st_climb_out, {}, [](double t) {
                        pose p = arms_up(rest(), 0.8 * (1 - t));
                        crouch(p, 0.6 * std::sin(pi * t));
                        return p;
                    }};
    a[roll] = {24, 1, 22, 0, stand_still, 0, st_roll, {}, roll_at};
    a[reach] = {30, 1, 0, 0, stand_still, 0, st_pickup, {}, reach_at};

    // Fills in the take-offs, hanging, climbing and sliding with their own changes. The
    // assignments below replace the changes of other animations only.
    add_moves(a);

    // State changes, at the positions the character state machine names.
    a[run].changes = {{st_walk, {all(run, walk)}}, {st_stop, {all(run, run_to_stand)}},
                      {st_forward_jump, {all(run, running_takeoff)}}};
    a[walk].changes = {{st_run, {all(walk, run)}}, {st_stop, {all(walk, walk_to_stand)}}};
    // Both standing animations get the same table, because the positions count whichever of the
    // two is playing. An entry without dispatches keeps its place, so the ones after it do not
    // move up.
    for (int s : {stand, stand_still}) {
        a[s].changes = {
            {st_walk, {all(s, walk)}},                  // 0 forward with Shift
            {st_run, {all(s, run)}},                    // 1 forward
            {st_back, {all(s, step_back)}},             // 2 back
            {st_turn_right, {all(s, turn_right)}},      // 3 right
            {st_turn_left, {all(s, turn_left)}},        // 4 left
            {st_death, {}},                             // 5 at 0 hit points (add_death_moves)
            {st_jump_prepare, {all(s, jump_prepare)}},  // 6 jump with a direction
            {st_walk_back, {all(s, walk_back)}},        // 7 back with Shift
            {st_step_right, {all(s, sidestep_right)}},  // 8 right with Shift
            {st_step_left, {all(s, sidestep_left)}},    // 9 left with Shift
            {st_up_jump, {all(s, jump_prepare)}},       // 10 jump on the spot
            {st_push_ready, {}},                        // 11 not asked for
            {st_pickup, {all(s, reach)}},               // 12 action
        };
    }
    // The fast turn can be entered only from the last key frame, 11 of 0 to 11, so one full round
    // of the slow turn is played first. The other changes are open at any frame.
    for (int s : {turn_right, turn_left}) {
        int fast = s == turn_right ? fast_turn_right : fast_turn_left;
        a[s].changes = {{st_walk, {all(s, walk)}}, {st_run, {all(s, run)}}, {st_stop, {all(s, stand_still)}},
                        {st_fast_turn, {last(s, fast)}}};
    }
    for (int s : {fast_turn_right, fast_turn_left})
        a[s].changes = {{st_walk, {all(s, walk)}}, {st_run, {all(s, run)}}, {st_stop, {all(s, stand_still)}}};
    a[walk_back].changes = {{st_walk, {all(walk_back, walk)}}, {st_run, {all(walk_back, run)}},
                            {st_stop, {all(walk_back, stand_still)}}};
    a[sidestep_right].changes = {{st_stop, {all(sidestep_right, stand_still)}}};
    a[sidestep_left].changes = {{st_stop, {all(sidestep_left, stand_still)}}};
    // The take-off follows the crouch.
    auto takeoff = [&](int to) { return dispatch_plan{to, 3, a[jump_prepare].frames - 1, 0}; };
    a[jump_prepare].changes = {{st_forward_jump, {takeoff(takeoff_forward)}}, {st_back_jump, {takeoff(takeoff_back)}},
                               {st_right_jump, {takeoff(takeoff_right)}}, {st_left_jump, {takeoff(takeoff_left)}}};
    // Jumps land on their last frames (the landing, or the run), whose end
    // they hold until then; Ctrl in a jump up grabs, in a forward jump
    // reaches.
    a[jump_up].changes = {{st_stop, {last(jump_up, land, 2)}}, {st_fall, {last(jump_up, land, 2)}},
                          {st_hang, {all(jump_up, grab)}}};
    a[jump_forward].changes = {{st_run, {last(jump_forward, run, 2)}},
                               {st_stop, {last(jump_forward, land, 2)}},
                               {st_fall, {}},
                               {st_reach, {all(jump_forward, reach_start)}},
                               {st_swan_dive, {}}};
    for (int s : {jump_back, jump_left, jump_right})
        a[s].changes = {{st_stop, {last(s, land, 2)}}, {st_fall, {last(s, land, 2)}}};
    // The fall lands through its change to the run state, as the first generation's does.
    a[fall].changes = {{st_run, {last(fall, land)}}};
    // These two come last. add_death_moves fills in and appends to the changes of stand,
    // stand_still, run and fall, which therefore have to be assigned already.
    add_item_moves(a);
    add_death_moves(a);
    return a;
}

// --- items -------------------------------------------------------------------

void build_door(level& l, texture_set& t) {
    mesh_maker m(l, t);
    // The leaf runs along -x from its hinge, so it opens by turning -90.
    m.box({-1000, 0, 0}, {0, 64, 2040}, door_planks, trim);
    uint16_t leaf = m.finish();
    animation_plan swing;
    swing.frames = 94;
    swing.rate = 2;
    swing.at = [](double t) {
        // k is the key frame's number, 0 to 93. The door is shut until 20, opens until 42, stands
        // open until 72 and closes again; at 93 it is within about half a degree of shut, and the
        // animation loops.
        double k = t * 93;
        double open = k < 20 ? 0 : k < 42 ? smooth((k - 20) / 22) : k < 72 ? 1 : smooth((94 - k) / 22);
        pose p;
        p.angles = {vec3{0, 0, -90 * open}};
        return p;
    };
    // The box takes in the leaf both along -x when shut and along +y after its turn of -90. A
    // model of one mesh has no tree nodes, so the tree position is merely the current end of the
    // list.
    add_model(l, demo::door_id, 1, leaf, l.mesh_trees.size(), {swing}, {-1024, 0, 0}, {0, 1024, 2048});
}

void build_ornament(level& l, texture_set& t) {
    mesh_maker m(l, t);
    // A gold cross around a gem, turning about the vertical.
    m.box({-300, -36, -36}, {300, 36, 36}, gold, gold);
    m.box({-36, -36, -300}, {36, 36, 300}, gold, gold);
    m.prism(0, 0, -90, 90, 80, 80, 80, 80, 8, lantern_glow, gold);
    uint16_t star = m.finish();
    // A bar tumbling through it.
    m.box({-250, -18, -18}, {250, 18, 18}, metal, metal);
    m.box({-290, -40, -40}, {-210, 40, 40}, gold, gold);
    m.box({210, -40, -40}, {290, 40, 40}, gold, gold);
    m.finish();
    // The second mesh needs one node, hanging from the first. It is pushed before add_model, which
    // is why the position passed there is the size less one.
    mesh_tree r;
    r.flags = 0;
    l.mesh_trees.push_back(r);
    animation_plan turn;
    turn.frames = 60;
    turn.rate = 2;
    turn.at = [](double t) {
        // k is again the key frame's number, 0 to 59. 60 steps of 6 degrees make a full turn; the
        // last key frame is at 354, one step short of the first, so the loop runs on evenly. The
        // bar tumbles at twice that rate, on top of the turn of the mesh it hangs from.
        double k = t * 59;
        pose p;
        p.root = {0, 0, 320};
        p.angles = {vec3{0, 0, 6 * k}, vec3{12 * k, 0, 0}};
        return p;
    };
    add_model(l, demo::ornament_id, 2, star, l.mesh_trees.size() - 1, {turn}, {-320, -320, 0}, {320, 320, 640});
}

// The vault's door: its leaf on the east edge of its cell, hinged at the
// south end, swinging into the shrine.
void build_vault_door(level& l, texture_set& t) {
    mesh_maker m(l, t);
    m.box({-32, 0, 0}, {32, 1024, 2040}, door_planks, trim);
    uint16_t leaf = m.finish();
    auto at = [](double open) {
        pose p;
        p.root = {512, -512, 0};
        // Turning by 90 about the hinge brings the leaf from lying along +y to lying along -x.
        p.angles = {vec3{0, 0, 90 * open}};
        return p;
    };
    add_model(l, demo::vault_door_id, 1, leaf, l.mesh_trees.size(), two_state_plans(0, 30, at), {480, -512, 0},
              {544, 512, 2040});
}

// The switch: a lever on the west wall of its cell that tips down when on.
// Like the first generation's it starts in state 1.
void build_switch(level& l, texture_set& t) {
    mesh_maker m(l, t);
    m.box({-14, -120, -160}, {10, 120, 160}, metal, metal);
    m.box({0, -24, -24}, {180, 24, 24}, gold, gold);
    uint16_t lever = m.finish();
    // `on` runs from 0 in the start state to 1 in the other, whatever numbers the states have.
    // With a start state of 1 the plans put at(1) in state 0.
    auto at = [](double on) {
        pose p;
        p.root = {-500, 0, 1100};
        p.angles = {vec3{0, 50 - 100 * on, 0}};
        return p;
    };
    add_model(l, demo::switch_id, 1, lever, l.mesh_trees.size(), two_state_plans(1, 16, at), {-512, -160, 900},
              {-320, 160, 1300});
}

// One animation of a single key frame.
void build_lantern(level& l, texture_set& t) {
    mesh_maker m(l, t);
    m.box({-10, -10, -300}, {10, 10, 0}, metal, metal);
    m.box({-70, -70, -330}, {70, 70, -300}, metal, metal);
    m.box({-60, -60, -520}, {60, 60, -330}, lantern_glow, metal);
    m.box({-80, -80, -545}, {80, 80, -520}, metal, metal);
    uint16_t mesh = m.finish();
    animation_plan still;
    still.at = [](double) {
        pose p;
        // Even a single mesh that does not turn needs its one angle, because write_animations
        // counts the bones by the size of this vector.
        p.angles = {vec3{}};
        return p;
    };
    add_model(l, demo::lantern_id, 1, mesh, l.mesh_trees.size(), {still}, {-80, -80, -545}, {80, 80, 0});
}

uint16_t angle_of(double heading) {
    // 16384 units make a quarter turn. Headings grow towards the west while the file's angle grows
    // the other way, hence the minus: 90 gives -16384, which wraps to 49152, and 45 gives 57344.
    long a = std::lround(-heading / 90.0 * 16384.0);
    return static_cast<uint16_t>(((a % 65536) + 65536) % 65536);
}

}  // namespace

// Meshes and tree nodes must be in the level before this is called, as only their positions are
// recorded. Models are appended as they come, so the calls themselves have to be made in ascending
// id order.
void add_model(level& l, uint32_t id, uint16_t meshes, uint16_t first_mesh, size_t first_tree,
               const std::vector<animation_plan>& plans, vec3 lo, vec3 hi) {
    moveable m;
    m.object_id = id;
    m.num_meshes = meshes;
    m.starting_mesh = first_mesh;
    // The file counts the tree in 32-bit words, four to a node: the flags and three offsets.
    m.mesh_tree_offset = static_cast<uint32_t>(4 * first_tree);
    // Has to run before the next line, which reads the frame offset of the animation just written.
    m.animation_index = write_animations(l, plans, lo, hi);
    m.frame_offset = l.animations[m.animation_index].frame_offset;
    l.moveables.push_back(m);
}

double smooth(double t) {
    // The clamp is relied on throughout: callers pass phases that run below 0 and above 1. The
    // curve is flat at both ends, so movements start and stop gently: 0.25 gives about 0.16, and
    // 0.5 gives 0.5.
    t = std::max(0.0, std::min(1.0, t));
    return t * t * (3 - 2 * t);
}

std::vector<animation_plan> two_state_plans(uint16_t start_state, int way_frames,
                                            const std::function<pose(double)>& at) {
    // Works for the states 0 and 1 only.
    const uint16_t other = static_cast<uint16_t>(1 - start_state);
    animation_plan rest_start, rest_other, there, back;
    rest_start.state_id = start_state;
    // The lambdas keep their own copy of `at`, because the parameter is a reference and the
    // returned plans may outlive what it refers to.
    rest_start.at = [at](double) { return at(0); };
    // The targets are places in the vector returned below: 0 and 1 are the rests, 2 the way there
    // and 3 the way back. Reordering that list would break these numbers and the two `next`
    // values.
    rest_start.changes = {{other, {{2, 0, 0, 0}}}};
    rest_other.state_id = other;
    rest_other.at = [at](double) { return at(1); };
    rest_other.changes = {{start_state, {{3, 0, 0, 0}}}};
    // The way already carries the state it leads to. It has no state changes of its own, so a
    // request to go back takes effect only once the other rest is reached.
    there.state_id = other;
    there.frames = way_frames;
    there.rate = 2;
    there.next = 1;
    there.at = [at](double t) { return at(smooth(t)); };
    back.state_id = start_state;
    back.frames = way_frames;
    back.rate = 2;
    back.next = 0;
    back.at = [at](double t) { return at(smooth(1 - t)); };
    return {rest_start, rest_other, there, back};
}

// An item's number is its place in l.entities, so the order of these calls matters wherever
// something names an item by number.
void add_item(level& l, int16_t object_id, int room, vec3 at, double heading) {
    entity e;
    e.object_id = object_id;
    e.room = static_cast<int16_t>(room);
    e.position = file_position(at);
    e.angle = angle_of(heading);
    e.intensity1 = 0x0800;
    l.entities.push_back(e);
}

void build_static_meshes(level& l, texture_set& t) {
    mesh_maker m(l, t);
    // Base, shaft and top are stacked without gaps, 0 to 120, 120 to 2952 and 2952 to 3072, and go
    // into one mesh. The box given to add_static repeats the outer measures and has to be changed
    // along with them.
    m.box({-260, -260, 0}, {260, 260, 120}, trim, trim);
    m.prism(0, 0, 120, 2952, 200, 200, 180, 180, 8, pillar_stone, trim);
    m.box({-260, -260, 2952}, {260, 260, 3072}, trim, trim);
    add_static(l, demo::pillar_id, m.finish(true), {-260, -260, 0}, {260, 260, 3072});
    m.box({-256, -256, 0}, {256, 256, 512}, crate_side, crate_top);
    add_static(l, demo::crate_id, m.finish(true), {-256, -256, 0}, {256, 256, 512});
    m.box({-256, -256, 0}, {256, 256, 80}, trim, trim);
    m.prism(0, 0, 80, 560, 200, 200, 170, 170, 8, pillar_stone, trim);
    m.box({-240, -240, 560}, {240, 240, 640}, trim, trim);
    add_static(l, demo::pedestal_id, m.finish(true), {-256, -256, 0}, {256, 256, 640});
}

void build_models(level& l, texture_set& t) {
    // The mesh and tree positions are read before the figure is built, since afterwards the sizes
    // point past it.
    uint16_t first_mesh = static_cast<uint16_t>(l.meshes.size());
    build_figure_meshes(l, t);
    size_t tree_at = l.mesh_trees.size();
    build_figure_tree(l);
    // A box as tall as the capsule, so that a loaded save puts the body
    // where the engine keeps it: its centre 360 above the feet.
    add_model(l, demo::player_id, bone_count, first_mesh, tree_at, figure_animations(), {-256, -256, 0},
              {256, 256, 720});
    std::vector<model_builder> builders = {{demo::switch_id, build_switch},
                                           {demo::door_id, build_door},
                                           {demo::vault_door_id, build_vault_door},
                                           {demo::ornament_id, build_ornament},
                                           {demo::lantern_id, build_lantern}};
    for (const model_builder& b : thing_model_builders()) builders.push_back(b);
    for (const model_builder& b : danger_model_builders()) builders.push_back(b);
    for (const model_builder& b : creature_model_builders()) builders.push_back(b);
    // The builders come from several lists in no common order. The player's model is added before
    // them, so its id has to be lower than all of theirs for the level's models to be ascending.
    // Ids must also be distinct: equal ones would each be built, in no fixed order.
    std::sort(builders.begin(), builders.end(),
              [](const model_builder& a, const model_builder& b) { return a.id < b.id; });
    for (const model_builder& b : builders) b.build(l, t);
}

void build_items(level& l, texture_set& t) {
    using namespace demo;
    // The plant item shows the large plant through its sprite sequence.
    sprite_sequence plants;
    plants.object_id = plant_item_id;
    // The sequence's length is stored negated, so -1 stands for one sprite, the one whose index is
    // in offset.
    plants.negative_length = -1;
    plants.offset = static_cast<int16_t>(t.plant_sprite(l, 420, 936));
    l.sprite_sequences.push_back(plants);
    place s = start_place();
    add_item(l, player_id, s.room, {s.x, s.y, s.z}, s.heading);
    // The door's hinge is its model's origin, so it is placed on a corner of the grid of 1024. The
    // vault door's model reaches 512 out from its origin and is placed at the middle of a cell
    // instead.
    add_item(l, door_id, shrine, world_at(3072, 16384, 0), 0);
    add_item(l, ornament_id, entrance_hall, world_at(4096, 4096, 640), 0);
    add_item(l, ornament_id, courtyard, world_at(-13824, 5632, 640), 45);
    // The lanterns are built downwards from their origin, so the height given is the point they
    // hang from; at 2048 the lowest part is at 1503.
    add_item(l, lantern_id, north_corridor, world_at(3072, 7168, 2048), 0);
    add_item(l, lantern_id, west_corridor, world_at(-2048, 3072, 2048), 0);
    add_item(l, lantern_id, east_corridor, world_at(8704, 1536, 2048), 0);
    add_item(l, lantern_id, slope_corridor, world_at(9728, 5632, 3072), 0);
    add_item(l, static_cast<int16_t>(plant_item_id), courtyard, world_at(-13056, 3584, 0), 0);
    // The switch's trigger refers to the vault door by item number. Nine items are added above, so
    // one more or fewer there shifts that number; the check stops the build instead of letting the
    // trigger point at another item. New items belong after the switch.
    if (l.entities.size() != static_cast<size_t>(vault_door_item))
        throw std::logic_error("the demo's switch trigger names the wrong items");
    add_item(l, vault_door_id, shrine, world_at(3584, 16896, 0), 0);
    add_item(l, switch_id, shrine, world_at(2560, 17920, 0), 0);
    build_thing_items(l, t);
    build_danger_items(l, t);
    build_den_items(l);
}

}  // namespace demo_parts
}  // namespace lw
