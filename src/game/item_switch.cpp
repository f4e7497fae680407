// Switches: two-state items (item_two_state.h) worked by the action key.
// Ctrl, with the player standing by the switch and facing it, fires the
// switch trigger of the player's sector whose first action names the
// switch: it toggles the masks of the switch and of what it names.
#include "game/entity.h"
#include "game/item_two_state.h"
#include "game/items.h"
#include "game/triggers.h"
#include "world/floor_data.h"
#include "world/world.h"

namespace {

bool switch_use(world& w, uint32_t index) {
    const entity* player = w.player;
    const level_item& item = w.level_items[index];
    if (!triggers_enabled() || !two_state_item(item) || !player || !player->ref || !player->ref->room) return false;
    if (!player_reaches(*player, item)) return false;
    const sector* s = trigger_floor_sector(w, player->ref->room, entity_position(*player));
    return s && trigger_fire_for_item(w, *s, trigger_switch, index, trigger_mask_op::toggle);
}

void switch_update(world& w, uint32_t index, float) { two_state_follow(w, index); }

}  // namespace

const item_controller item_switch = {two_state_start, switch_use, switch_update};
