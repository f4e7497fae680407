/*
 * Describes how the animations of the runner and the flyer follow one another, leaving the poses
 * to the caller. Each maker fills a table indexed by its animation enum, then links the entries by
 * changes that pair a wanted state with the animation showing it. The plans must be filled first,
 * as to() reads their frame counts.
 */
#include "level_writer/creature_plans.h"

#include "level_writer/level_builders.h"

namespace lw {
namespace {

using demo_parts::animation_plan;
using demo_parts::change_plan;

animation_plan plan(const creature_pose& at, int animation, int frames, uint8_t rate, int speed, uint16_t state,
                    int next = -1, int next_frame = 0) {
    animation_plan p;
    p.frames = frames;
    p.rate = rate;
    p.speed = speed;
    p.state_id = state;
    p.next = next;
    p.next_frame = next_frame;
    // The pose function is copied, so a plan does not depend on the caller's object staying alive.
    p.at = [at, animation](double t) { return at(animation, t); };
    return p;
}

// A change to `state` through animation `target` from any key frame of p.
change_plan to(const animation_plan& p, uint16_t state, int target) {
    // The range includes both ends: a plan of 8 key frames gives 0 to 7.
    return {state, {{target, 0, p.frames - 1, 0}}};
}

}  // namespace

std::vector<animation_plan> runner_plans(const creature_pose& at) {
    using namespace runner;
    std::vector<animation_plan> a(animation_count);
    a[sleep] = plan(at, sleep, 8, 4, 0, sleep_state);
    a[stand] = plan(at, stand, 1, 1, 0, stop);
    a[run] = plan(at, run, 8, 2, run_speed, run_state);
    a[leap] = plan(at, leap, 8, 2, leap_speed, leap_state, run);
    a[stalk] = plan(at, stalk, 8, 3, stalk_speed, stalk_state);
    a[crouch] = plan(at, crouch, 1, 1, 0, crouch_state);
    // The bite has no changes of its own and leaves only by running on into the crouch.
    a[bite] = plan(at, bite, 10, 2, 0, bite_state, crouch);
    // No change leads here or away, so the runner's death has to be set from outside these plans.
    a[death] = plan(at, death, 10, 2, 0, death_state);
    a[death].commands = {kill_command()};
    a[sleep].changes = {to(a[sleep], stop, stand)};
    a[stand].changes = {to(a[stand], run_state, run), to(a[stand], stalk_state, stalk),
                        to(a[stand], crouch_state, crouch), to(a[stand], sleep_state, sleep)};
    a[run].changes = {to(a[run], stop, stand), to(a[run], leap_state, leap), to(a[run], crouch_state, crouch),
                      to(a[run], stalk_state, stalk)};
    // The leap lands before it runs on.
    a[leap].changes = {{run_state, {{run, 6, 7, 0}}}};
    a[stalk].changes = {to(a[stalk], stop, stand), to(a[stalk], run_state, run), to(a[stalk], crouch_state, crouch),
                        to(a[stalk], bite_state, bite)};
    a[crouch].changes = {to(a[crouch], stop, stand), to(a[crouch], run_state, run),
                         to(a[crouch], stalk_state, stalk), to(a[crouch], bite_state, bite)};
    return a;
}

std::vector<animation_plan> flyer_plans(const creature_pose& at) {
    using namespace flyer;
    std::vector<animation_plan> a(animation_count);
    a[drop] = plan(at, drop, 10, 2, 0, hang_state, fly);
    a[fly] = plan(at, fly, 8, 1, fly_speed, fly_state);
    a[bite] = plan(at, bite, 8, 2, bite_speed, bite_state);
    a[fall] = plan(at, fall, 4, 2, 0, fall_state);
    a[death] = plan(at, death, 6, 2, 0, death_state);
    a[death].commands = {kill_command()};
    a[fly].changes = {to(a[fly], bite_state, bite), to(a[fly], fall_state, fall)};
    a[bite].changes = {to(a[bite], fly_state, fly), to(a[bite], fall_state, fall)};
    // Unlike the runner's, this death is reached by a change, and only from the fall.
    a[fall].changes = {to(a[fall], death_state, death)};
    return a;
}

}  // namespace lw
