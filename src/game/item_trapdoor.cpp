// Trapdoors: two-state items (item_two_state.h) that swing open while
// active. The leaf's bone bodies are the floor while it is shut.
#include "game/item_two_state.h"
#include "game/items.h"

namespace {

void trapdoor_update(world& w, uint32_t index, float) { two_state_follow(w, index); }

}  // namespace

const item_controller item_trapdoor = {two_state_start, nullptr, trapdoor_update};
