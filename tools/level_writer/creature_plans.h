#pragma once
// The animations of the level writer's creatures, with the first
// generation's state numbers, so that the engine's wolf and bat (object ids
// 7 and 9) drive them as they drive the real levels' own: a runner that
// sleeps, stands, runs, leaps, stalks, crouches, bites and dies, and a
// flyer that hangs, flies, bites, falls and dies. The poses are the maker's
// (demo_creatures.cpp, creature_levels.cpp): `at(animation, t)` gives the
// pose of animation `animation` (the enums below) at t from 0 at its first
// key frame to 1 at its last.
#include <cstdint>
#include <functional>
#include <vector>

#include "level_writer/demo_model_plan.h"

namespace lw {

using creature_pose = std::function<demo_parts::pose(int animation, double t)>;

namespace runner {
// States: the real wolf's.
const uint16_t stop = 1, run_state = 3, stalk_state = 5, leap_state = 6, sleep_state = 8, crouch_state = 9,
               death_state = 11, bite_state = 12;
// Animations, in the model's order; the first is its sleep, which loops.
enum animation : int { sleep, stand, run, leap, stalk, crouch, bite, death, animation_count };
const int run_speed = 60, leap_speed = 70, stalk_speed = 16;
}  // namespace runner

namespace flyer {
// States: the real bat's.
const uint16_t hang_state = 1, fly_state = 2, bite_state = 3, fall_state = 4, death_state = 5;
// The first, its drop from the ceiling, leads on into the flight.
enum animation : int { drop, fly, bite, fall, death, animation_count };
const int fly_speed = 40, bite_speed = 6;
}  // namespace flyer

std::vector<demo_parts::animation_plan> runner_plans(const creature_pose& at);
std::vector<demo_parts::animation_plan> flyer_plans(const creature_pose& at);

}  // namespace lw
