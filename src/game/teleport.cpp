#include "game/teleport.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "console/commands.h"
#include "console/console.h"
#include "console/cvar.h"
#include "game/camera.h"
#include "game/camera_follow.h"
#include "game/control.h"
#include "game/character.h"
#include "game/entity.h"
#include "game/item_kinds.h"
#include "game/items.h"
#include "physics/physics.h"
#include "world/floor_data.h"
#include "world/world.h"

namespace {

constexpr float head_room = 2.0f * player_capsule_half_height;
constexpr float eye_height = 512.0f;  // the camera above a floor spot
constexpr float item_front = 1024.0f;  // one cell in front of an item
constexpr float half_cell = 512.0f;
constexpr float block_floor_slack = 64.0f;  // a floor this near the block's base is its own

bool cell_takes_the_player(const room& r, const sector& s) {
    if (r.flags & 1) return false;  // water
    if (sector_is_solid(s) || s.floor == sector_solid || s.ceiling == sector_solid || s.below) return false;
    if (s.portal_room >= 0) return false;  // the cell belongs to the room beyond
    // Heights grow upwards, so this is the free height of the cell; a gap of exactly the capsule's
    // full height still passes.
    return static_cast<float>(s.ceiling - s.floor) >= head_room;
}

// Faces over the cell, all level: the capsule stands still on them.
bool cell_is_flat(const sector& s) {
    // A cell without faces counts as not level and so ranks with the slopes in room_floor_spot.
    // The limit below lets through a tilt of about 2.5 degrees.
    if (s.floor_polygons.empty()) return false;
    for (const polygon* face : s.floor_polygons)
        if (face->plane.normal.z < 0.999f) return false;
    return true;
}

// The floor under the cell's centre: the level's geometry where the physics
// world has it (slopes), else the cell's floor height.
float floor_height(float x, float y, const sector& s) {
    if (!physics_ready()) return static_cast<float>(s.floor);
    const vector3 from = {x, y, static_cast<float>(s.floor) + 256.0f};
    const vector3 to = {x, y, static_cast<float>(s.floor) - 256.0f};
    // The sphere's centre stops one radius above the surface, hence the 1 taken off below. With a
    // floor at 1000 the sweep runs from 1256 to 744; a hit at f = 255/512 puts the centre at 1001
    // and the floor at 1000. An f of 1 means nothing was hit.
    const float f = sweep_sphere(1.0f, from, to);
    return f < 1.0f ? from.z + (to.z - from.z) * f - 1.0f : static_cast<float>(s.floor);
}

// Free look and noclip fly the camera; a world without a player too.
bool moves_camera(const world& w) {
    // These tests match the modes in look_and_fly, which compares with exactly 1 as well, so the
    // thing moved is the one the next frame steers.
    return !w.player || cvar_get_value("free_look") == 1.0f || cvar_get_value("noclip") == 1.0f;
}

void move_camera(world& w, const floor_spot& spot, float eye, const float* heading) {
    engine_camera.pos = spot.position + vector3{0.0f, 0.0f, eye};
    engine_camera.current_room = world_find_room_near(w, engine_camera.pos, spot.in_room);
    // camera_angles has to change too: fly() sets the camera from it each frame and would undo a
    // turn made on engine_camera alone.
    if (heading) {
        // The camera looks where the player would.
        camera_angles = {static_cast<float>(yaw_from_heading(*heading)), 0.0f, 0.0f};
        camera_set_angles(engine_camera, camera_angles);
    }
}

void move_player(world& w, const floor_spot& spot, const float* heading) {
    entity& player = *w.player;
    entity_set_position(player, spot.position);
    if (heading) {
        player.rot.x = *heading;
        entity_update_transform(player);
    }
    if (player.ref) player.ref->room = spot.in_room;
    entity_place_body(w, player);
    character_stand(player);
    camera_behind_player_after_move(engine_camera, player);
}

// Moves the camera or the player there and says which went where.
void move_to(world& w, const floor_spot& spot, float eye, const float* heading) {
    const bool camera = moves_camera(w);
    if (camera)
        move_camera(w, spot, eye, heading);
    else
        move_player(w, spot, heading);
    const vector3& p = spot.position;
    // Reads in_room unchecked, so callers must have ruled out a null room.
    console_printf("%s: room %u, %.0f %.0f %.0f", camera ? "Camera" : "Player", spot.in_room->index, p.x, p.y, p.z);
}

void tp_room(world& w, long index) {
    room* r = index >= 0 && index < static_cast<long>(w.room_count)
                  ? world_find_room_by_index(w, static_cast<int32_t>(index))
                  : nullptr;
    if (!r) {
        console_printf("No room %ld: the level has rooms 0 to %d", index, static_cast<int>(w.room_count) - 1);
        return;
    }
    // Nothing finds a room out of place: the player would stand in none.
    if (!r->in_place) {
        console_printf("Room %ld is not in place: a flipmap has another room there now", index);
        return;
    }
    const floor_spot spot = room_floor_spot(w, *r);
    if (!spot.in_room) {
        console_printf("Room %ld has no floor for the player (solid, water or too low everywhere)", index);
        return;
    }
    move_to(w, spot, eye_height, nullptr);
}

void tp_point(world& w, const vector3& p) {
    floor_spot spot;
    spot.position = p;
    spot.in_room = world_find_room_near(w, p, engine_camera.current_room);
    if (!spot.in_room) {
        console_printf("No room at %g %g %g", p.x, p.y, p.z);
        return;
    }
    // An eye height of 0 puts the camera exactly at the typed point; for the player the same point
    // is where the feet go.
    move_to(w, spot, 0.0f, nullptr);
}

bool is_block(const level_item& item) { return static_cast<item_kind>(item.kind) == item_kind::block; }

// Whether a block stands in the cell around p.
bool block_at(const world& w, const vector3& p) {
    for (const level_item& other : w.level_items)
        if (is_block(other) && std::fabs(other.position.x - p.x) < half_cell &&
            std::fabs(other.position.y - p.y) < half_cell && std::fabs(other.position.z - p.z) < item_front)
            return true;
    return false;
}

// One cell away from the item, first in front of it, then behind and to
// its sides, facing it; on the floor of the cell found there. A block is
// faced along the cell axes from a free cell at its own floor's height,
// where Ctrl readies it.
floor_spot spot_beside(world& w, const level_item& item, float& heading) {
    floor_spot spot;
    if (!item.room) return spot;
    const bool block = is_block(item);
    const float angle = block ? std::round(item.angle / 90.0f) * 90.0f : item.angle;
    for (float turn : {0.0f, 180.0f, 90.0f, -90.0f}) {
        const double a = (angle + turn) * M_PI / 180.0;
        const float x = item.position.x + static_cast<float>(-std::sin(a) * item_front);
        const float y = item.position.y + static_cast<float>(std::cos(a) * item_front);
        room* r = world_find_room_near(w, {x, y, item.position.z + 16.0f}, item.room);
        sector* s = r ? room_find_sector(*r, {x, y, 0.0f}) : nullptr;
        if (!s || !cell_takes_the_player(*r, *s)) continue;
        const float z = floor_height(x, y, *s);
        if (block && (std::fabs(z - item.position.z) > block_floor_slack || block_at(w, {x, y, z}))) continue;
        spot.position = {x, y, z};
        spot.in_room = r;
        heading = angle + turn + 180.0f;
        return spot;
    }
    return spot;
}

// Switches and keyholes hang on a wall and are worked from the cell they
// stand in: the items that a switch or key trigger's first action names.
bool worked_at_wall(const world& w, uint32_t index) {
    for (const world_trigger& t : w.triggers) {
        if ((t.type != trigger_switch && t.type != trigger_key) || t.action_count == 0 ||
            t.first_action >= w.trigger_actions.size())
            continue;
        const floor_action& first = w.trigger_actions[t.first_action];
        if (first.action == action_item && first.parameter == index) return true;
    }
    return false;
}

// The heading that faces the item's model squarely, a quarter turn as the
// walls run: toward the centre of its box, or the item's own angle when
// it has no posed model.
float heading_to_model(const level_item& item) {
    const vector3 centre = item_look_point(item);
    const float dx = centre.x - item.position.x, dy = centre.y - item.position.y;
    if (dx * dx + dy * dy < 1.0f) return item.angle;
    const double heading = std::atan2(-dx, dy) * 180.0 / M_PI;  // a heading h faces (-sin h, cos h)
    return static_cast<float>(std::round(heading / 90.0) * 90.0);
}

// Where the player works the item from: a wall item from its own cell,
// facing the wall; any other item from a cell beside it.
floor_spot item_spot(world& w, uint32_t index, float& heading) {
    const level_item& item = w.level_items[index];
    if (!item.room || !worked_at_wall(w, index)) return spot_beside(w, item, heading);
    floor_spot spot;
    const vector3& p = item.position;
    room* r = world_find_room_near(w, {p.x, p.y, p.z + 16.0f}, item.room);
    sector* s = r ? room_find_sector(*r, {p.x, p.y, 0.0f}) : nullptr;
    if (!s || !cell_takes_the_player(*r, *s)) return spot_beside(w, item, heading);
    spot.position = {p.x, p.y, floor_height(p.x, p.y, *s)};
    spot.in_room = r;
    heading = heading_to_model(item);
    return spot;
}

void tp_item(world& w, const char* text) {
    long index = 0;
    if (!command_parse_int(text, index)) {
        console_print("Usage: tp ROOM | tp X Y Z | tp item N");
        return;
    }
    const size_t count = w.level_items.size();
    if (index < 0 || static_cast<size_t>(index) >= count) {
        console_printf("No item %ld: the level has items 0 to %ld", index, static_cast<long>(count) - 1);
        return;
    }
    float heading = 0.0f;
    const floor_spot spot = item_spot(w, static_cast<uint32_t>(index), heading);
    if (!spot.in_room) {
        console_printf("No floor for the player next to item %ld", index);
        return;
    }
    move_to(w, spot, eye_height, &heading);
}

void command_tp(command_args& args) {
    world& w = engine_world;
    const std::string first = args.next();
    if (!w.loaded) {
        console_print("No level loaded");
        return;
    }
    const std::string second = args.next();
    const std::string third = args.next();
    // Read only so that a fourth coordinate is refused instead of ignored.
    const std::string fourth = args.next();
    long index = 0;
    vector3 p;
    if (first == "item" && !second.empty() && third.empty()) {
        tp_item(w, second.c_str());
    } else if (!first.empty() && second.empty() && command_parse_int(first.c_str(), index)) {
        tp_room(w, index);
    } else if (fourth.empty() && command_parse_float(first.c_str(), p.x) && command_parse_float(second.c_str(), p.y) &&
               command_parse_float(third.c_str(), p.z)) {
        tp_point(w, p);
    } else {
        console_print("Usage: tp ROOM | tp X Y Z | tp item N");
    }
}

}  // namespace

floor_spot room_floor_spot(world& w, room& r) {
    const float cx = (r.box_min.x + r.box_max.x) / 2;
    const float cy = (r.box_min.y + r.box_max.y) / 2;
    // A level cell is taken before a sloped one, where the capsule slides.
    const sector* best = nullptr;
    bool best_flat = false;
    float best_distance = 0.0f;
    // A level cell beats any sloped one however far off it is; between two of the same kind the
    // one nearer the box centre wins, and on a tie the earlier one stays. Squared distances are
    // enough for the comparison.
    for (const sector& s : r.sectors) {
        // The outer ring holds the walls and the portals into other rooms.
        if (s.index_x < 1 || s.index_y < 1 || s.index_x >= r.sectors_x - 1 || s.index_y >= r.sectors_y - 1) continue;
        if (!cell_takes_the_player(r, s)) continue;
        const bool flat = cell_is_flat(s);
        const float dx = s.center_x - cx;
        const float dy = s.center_y - cy;
        const float distance = dx * dx + dy * dy;
        if (!best || (flat && !best_flat) || (flat == best_flat && distance < best_distance)) {
            best = &s;
            best_flat = flat;
            best_distance = distance;
        }
    }
    floor_spot spot;
    // A null in_room tells the caller that no cell of the room can take the player.
    if (!best) return spot;
    spot.position = {best->center_x, best->center_y, floor_height(best->center_x, best->center_y, *best)};
    spot.in_room = &r;
    return spot;
}

void teleport_register_command() {
    command_register("tp", command_tp, "tp ROOM, tp X Y Z, tp item N - put the player (in free look the camera) there",
                     help_order_later);
}
