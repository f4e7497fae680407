// Bats (the first generation's object 9). A bat waits hanging from the
// ceiling; woken, it drops into flight, flutters at the player's chest and
// bites while it is there; shot dead it falls to the floor. The states, as
// the real level's model numbers them: 1 hanging, 2 fly, 3 bite, 4 fall, 5
// death.
#include "game/creature.h"
#include "game/items.h"

namespace {

enum : uint16_t { fly = 2, bite = 3, fall = 4, death = 5 };

uint16_t choose(const creature_view& v, uint32_t) { return v.in_reach ? bite : fly; }

const creature_kind bat = {
    "bat_hit_points", "bat_bite", zone_fly, true,
    /* reach */ 320.0f, /* radius */ 64.0f, /* stand_off */ 160.0f, /* turn_rate */ 360.0f,
    1u << bite, /* rest */ fly, death, fall, choose,
};

void bat_start(world& w, uint32_t index) { creature_start(w, index, bat); }
void bat_update(world& w, uint32_t index, float dt) { creature_update(w, index, dt, bat); }

}  // namespace

const item_controller item_bat = {bat_start, nullptr, bat_update};
