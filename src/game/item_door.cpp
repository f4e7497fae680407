// Doors: two-state items (item_two_state.h) that open while active. A shut
// door is solid for the bodies kept in the level (the player, the balls) in
// its doorway cell and, through that cell's wall portal, in the matching
// cell of the room beyond (sector::door_solid).
#include <cmath>

#include "game/entity.h"
#include "game/item_two_state.h"
#include "game/items.h"
#include "game/triggers.h"
#include "physics/physics.h"
#include "world/model.h"
#include "world/world.h"

namespace {

// A door's leaf stands on an edge of its item's cell when shut: the doorway
// is the cell beyond that edge, found from where the shut leaf's box lies.
sector* doorway_cell(const level_item& item) {
    const entity* e = item.entity;
    const key_frame* f = two_state_rest_frame(item);
    if (!item.room || !f) return nullptr;
    vector3 centre;
    transform_point(centre, e->transform, f->center);
    vector3 at = item.position;
    const float dx = centre.x - at.x, dy = centre.y - at.y;
    constexpr float cell = 1024.0f, quarter_cell = 256.0f;
    if (std::fabs(dx) >= std::fabs(dy) && std::fabs(dx) > quarter_cell) at.x += dx > 0 ? cell : -cell;
    if (std::fabs(dy) > std::fabs(dx) && std::fabs(dy) > quarter_cell) at.y += dy > 0 ? cell : -cell;
    return room_find_sector(*item.room, at);
}

// The doorway cell and the matching cell beyond its wall portal, none where
// there is none.
void doorway_cells(world& w, const level_item& item, sector* (&cells)[2]) {
    cells[0] = doorway_cell(item);
    cells[1] = nullptr;
    const sector* cell = cells[0];
    if (!cell || cell->portal_room < 0 || static_cast<uint32_t>(cell->portal_room) >= w.rooms.size()) return;
    cells[1] = room_find_sector(w.rooms[cell->portal_room], {cell->center_x, cell->center_y, 0.0f});
}

bool body_in(const sector* const (&cells)[2]) {
    for (const sector* cell : cells)
        if (cell && physics_kept_body_in_cell(*cell)) return true;
    return false;
}

// A door that shuts on a body leaves it free to walk out: the doorway turns
// solid only once no body is in it.
void mark_doorway(world& w, uint32_t index) {
    if (!triggers_enabled() || !two_state_item(w.level_items[index])) return;
    const level_item& item = w.level_items[index];
    sector* cells[2];
    doorway_cells(w, item, cells);
    const uint8_t solid = item.active ? 0 : 1;
    if (solid && cells[0] && !cells[0]->door_solid && body_in(cells)) return;
    for (sector* cell : cells)
        if (cell) cell->door_solid = solid;
}

void door_start(world& w, uint32_t index) {
    two_state_start(w, index);
    mark_doorway(w, index);
}

void door_update(world& w, uint32_t index, float) {
    two_state_follow(w, index);
    mark_doorway(w, index);
}

}  // namespace

const item_controller item_door = {door_start, nullptr, door_update};
