// Camera targets: the marks that look-at actions turn the view toward
// (game/camera_cut.h). They are never drawn while the cvar "cam_cuts" is 1,
// even once a trigger has activated them.
#include "game/camera_cut.h"
#include "game/entity.h"
#include "game/items.h"
#include "world/world.h"

namespace {

void camera_target_hide(world& w, uint32_t index, float) {
    entity* e = w.level_items[index].entity;
    if (e && camera_cuts_enabled()) e->hidden = 1;
}

void camera_target_start(world& w, uint32_t index) { camera_target_hide(w, index, 0.0f); }

}  // namespace

const item_controller item_camera_target = {camera_target_start, nullptr, camera_target_hide};
