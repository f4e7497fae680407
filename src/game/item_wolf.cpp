// Wolves (the first generation's object 7). Woken, a wolf gets up from
// where it lies asleep, runs at the player over its path, leaps at it on
// the run when it is close and ahead (the leap bites too), stalks the last
// steps, and bites.
// The states, as the real level's model numbers them: 1 stop, 2 walk, 3
// run, 5 stalk, 6 leap, 7 howl, 8 asleep, 9 crouch, 10 fast turn, 11
// death, 12 bite.
#include <cmath>

#include "game/creature.h"
#include "game/items.h"

namespace {

enum : uint16_t { stop = 1, run = 3, stalk = 5, leap = 6, crouch = 9, death = 11, bite = 12 };

constexpr float leap_distance = 1536.0f;  // it leaps on the run from this close
constexpr float leap_cone = 20.0f;        // with the player this straight ahead
constexpr float stalk_distance = 1536.0f;
constexpr float run_cone = 60.0f;  // it runs only toward a point within this of its heading

uint16_t choose(const creature_view& v, uint32_t state) {
    if (v.in_reach) return bite;
    if (state == run && v.distance < leap_distance && std::fabs(v.bearing) < leap_cone) return leap;
    if (v.distance < stalk_distance || std::fabs(v.target_bearing) > run_cone) return stalk;
    return run;
}

const creature_kind wolf = {
    "wolf_hit_points", "wolf_bite", zone_ground1, false,
    /* reach */ 640.0f, /* radius */ 192.0f, /* stand_off */ 448.0f, /* turn_rate */ 180.0f,
    (1u << leap) | (1u << bite), /* rest */ crouch, death, -1, choose,
};

void wolf_start(world& w, uint32_t index) { creature_start(w, index, wolf); }
void wolf_update(world& w, uint32_t index, float dt) { creature_update(w, index, dt, wolf); }

}  // namespace

const item_controller item_wolf = {wolf_start, nullptr, wolf_update};
