// Bears (the first generation's object 8). Woken, a bear runs at the
// player on all fours over its path, strolls the last cells, and close by
// rears up and swipes (or, caught on the run, charges). The states, as the
// real level's model numbers them: 0 stroll, 1 stop, 2 walk upright, 3
// run, 4 rear up, 5 roar, 6 charge, 7 swipe, 8 eat, 9 death.
#include "game/creature.h"
#include "game/items.h"

namespace {

enum : uint16_t { stroll = 0, stop = 1, run = 3, charge = 6, swipe = 7, death = 9 };

constexpr float stroll_distance = 2048.0f;

uint16_t choose(const creature_view& v, uint32_t state) {
    if (v.in_reach) return state == run ? charge : swipe;
    return v.distance < stroll_distance ? stroll : run;
}

const creature_kind bear = {
    "bear_hit_points", "bear_bite", zone_ground1, false,
    /* reach */ 1024.0f, /* radius */ 320.0f, /* stand_off */ 768.0f, /* turn_rate */ 120.0f,
    (1u << charge) | (1u << swipe), /* rest */ stop, death, -1, choose,
};

void bear_start(world& w, uint32_t index) { creature_start(w, index, bear); }
void bear_update(world& w, uint32_t index, float dt) { creature_update(w, index, dt, bear); }

}  // namespace

const item_controller item_bear = {bear_start, nullptr, bear_update};
