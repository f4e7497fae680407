// Pickups, while the cvar "items_pickup" is 1: Ctrl, with the player
// standing (or swimming) within reach and facing the pickup, takes it: the
// item leaves the level (its model or its sprite is no longer drawn), goes
// into the inventory (game/inventory.h), the HUD says what was picked up,
// the player plays the pickup (state 39: animation 135, 130 under water)
// and the pickup triggers that name the item fire.
#include <cstdio>

#include "console/cvar.h"
#include "game/entity.h"
#include "game/hud_notice.h"
#include "game/inventory.h"
#include "game/items.h"
#include "game/level_end.h"
#include "world/floor_data.h"
#include "world/model.h"
#include "world/world.h"

namespace {

cvar_cached pickup_cvar{"items_pickup"};

constexpr uint32_t state_pickup = 39;
constexpr int anim_pickup = 135, anim_pickup_underwater = 130;

bool pickup_use(world& w, uint32_t index) {
    entity* player = w.player;
    level_item& item = w.level_items[index];
    if (pickup_cvar.value() == 0.0f || item.taken || !player || !player->body) return false;
    const bool underwater = player->movetype == movetype_underwater;
    if (player->movetype != movetype_floor && !underwater) return false;
    if (!player_reaches(*player, item)) return false;
    item_remove_from_level(w, item);
    inventory_add(item.object_id);
    level_end_count_pickup();
    char scratch[32], line[64];
    std::snprintf(line, sizeof line, "Picked up: %s", inventory_name(w.game_version, item.object_id, scratch));
    hud_notice_show(line);
    const model_animation* a = entity_animation(*player);
    if (!a || a->state_id != state_pickup) entity_set_animation(*player, underwater ? anim_pickup_underwater : anim_pickup, 0);
    items_fire_naming(w, index, *player, trigger_pickup);
    return true;
}

}  // namespace

const item_controller item_pickup = {nullptr, pickup_use, nullptr};
