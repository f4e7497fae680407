// Keyholes and puzzle holes, while the cvar "items_pickup" is 1: Ctrl, with
// the player within reach facing the hole, uses the fitting key or puzzle
// item (game/item_kinds.h) if it is carried: it leaves the inventory, the
// player plays the use (animation 131 for a key, 134 for a puzzle item),
// the key triggers whose first action names the hole fire, and a puzzle
// hole shows its done model. Without the item the HUD says what is needed
// and nothing moves. A hole is used once.
#include <cstdio>

#include "console/cvar.h"
#include "game/entity.h"
#include "game/hud_notice.h"
#include "game/inventory.h"
#include "game/items.h"
#include "world/floor_data.h"
#include "world/model.h"
#include "world/world.h"

namespace {

cvar_cached holes_cvar{"items_pickup"};

constexpr int anim_use_key = 131, anim_use_puzzle = 134;
constexpr uint8_t used = 1;

void show_done_model(world& w, level_item& hole) {
    const uint32_t done = hole_done_model(w.game_version, hole.object_id);
    animated_model* m = done ? world_find_model(w, done) : nullptr;
    if (!m || !hole.entity) return;
    hole.entity->model = m;
    entity_set_animation(*hole.entity, 0, 0);
    entity_update_volume(*hole.entity);
}

bool hole_use(world& w, uint32_t index) {
    entity* player = w.player;
    level_item& hole = w.level_items[index];
    if (holes_cvar.value() == 0.0f || hole.step == used || !player || player->movetype != movetype_floor) return false;
    if (!player_reaches(*player, hole)) return false;
    const uint32_t fitting = hole_fitting_pickup(w.game_version, hole.object_id);
    char scratch[32], line[64];
    if (!inventory_take(fitting)) {
        std::snprintf(line, sizeof line, "You need: %s", inventory_name(w.game_version, fitting, scratch));
        hud_notice_show(line);
        return true;
    }
    hole.step = used;
    const bool key = pickup_info_of(w.game_version, fitting).type == pickup_class::key;
    entity_set_animation(*player, key ? anim_use_key : anim_use_puzzle, 0);
    std::snprintf(line, sizeof line, "Used: %s", inventory_name(w.game_version, fitting, scratch));
    hud_notice_show(line);
    if (!key) show_done_model(w, hole);
    items_fire_naming(w, index, *player, trigger_key);
    return true;
}

}  // namespace

const item_controller item_hole = {nullptr, hole_use, nullptr};
