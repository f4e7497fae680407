// Bridges, while the cvar "items_bridges" is 1: floors with bodies, flat or
// tilted as their models are, whatever the collide script says. Triggers
// that name them only mark their floors (game/item_kinds.h).
#include "console/cvar.h"
#include "game/entity.h"
#include "game/items.h"
#include "world/world.h"

namespace {

cvar_cached bridges_cvar{"items_bridges"};

void bridge_start(world& w, uint32_t index) {
    entity* e = w.level_items[index].entity;
    if (bridges_cvar.value() == 0.0f || !e || !e->model || e->collide != 0) return;
    e->collide = 1;
    entity_build_bone_bodies(*e);
}

}  // namespace

const item_controller item_bridge = {bridge_start, nullptr, nullptr};
