/*
 * Empties, frees and searches the world, and keeps the links between rooms. Release walks the
 * rooms, models, meshes and creatures to free what they hold before it drops the tables
 * themselves. The point lookups run from room to cell, using the near list built from the portals
 * to avoid a scan of all rooms. The near lists can only be built once every room has its portals.
 */
#include "world/world.h"

#include "world/flipmap.h"

// The engine's one world.
world engine_world;

namespace {

// Frees the storage too, not only the elements.
template <typename T>
void free_list(std::vector<T>& list) {
    // The temporary takes over the old storage and frees it at the end of the statement; clear()
    // would keep the capacity.
    std::vector<T>().swap(list);
}

}  // namespace

static_mesh::~static_mesh() { volume_release(volume); }

void world_init(world& w) {
    w.loaded = false;
    w.game_version = -1;
    w.room_count = 0;
    w.rooms.clear();
    w.mesh_count = 0;
    w.meshes.clear();
    w.sprite_count = 0;
    w.sprites.clear();
    w.model_count = 0;
    w.models.clear();
    w.items.clear();
    w.player = nullptr;
    w.sky_model = nullptr;
    w.entity_count = 0;
    w.entities = nullptr;
    w.floor_data.clear();
    w.floor_data_size = 0;
    w.triggers.clear();
    w.trigger_actions.clear();
    w.level_items.clear();
    w.cameras.clear();
    w.floor_data_errors = 0;
    w.boxes.clear();
    w.overlaps.clear();
    w.box_block_changes = 0;
    w.creatures.clear();
    w.darts.clear();
    world_flips_reset(w);
}

void room_release(room& r) {
    // The pointers in near_rooms stay as they were; a count of 0 is what keeps readers off them.
    r.near_count = 0;
    free_list(r.portals);
    r.portal_count = 0;
    if (r.mesh) mesh_release(*r.mesh);
    r.mesh.reset();
    // The static mesh's destructor releases the same volume again when the list is freed, so
    // volume_release must accept a volume already released.
    for (static_mesh& s : r.static_meshes) volume_release(s.volume);
    free_list(r.static_meshes);
    r.static_count = 0;
    free_list(r.lamps);
    for (sector& s : r.sectors) {
        free_list(s.floor_polygons);
        s.floor_polygon_count = 0;
        free_list(s.ceiling_polygons);
        s.ceiling_polygon_count = 0;
        free_list(s.wall_polygons);
        s.wall_polygon_count = 0;
    }
    free_list(r.sectors);
    r.sector_count = 0;
    free_list(r.sprites);
    r.sprite_count = 0;
    r.objects = nullptr;
    r.self_ref = object_ref{};
}

void world_release(world& w) {
    w.loaded = false;
    w.game_version = -1;
    for (room& r : w.rooms) room_release(r);
    free_list(w.rooms);
    w.room_count = 0;
    free_list(w.sprites);
    w.sprite_count = 0;
    free_list(w.items);
    // The player and the entities are only forgotten here, not deleted, because they belong to the
    // game.
    w.player = nullptr;
    w.entities = nullptr;
    w.entity_count = 0;
    for (animated_model& m : w.models) model_release(m);
    free_list(w.models);
    w.model_count = 0;
    w.sky_model = nullptr;
    for (render_mesh& m : w.meshes) mesh_release(m);
    free_list(w.meshes);
    w.mesh_count = 0;
    free_list(w.floor_data);
    w.floor_data_size = 0;
    free_list(w.triggers);
    free_list(w.trigger_actions);
    free_list(w.level_items);
    free_list(w.cameras);
    w.floor_data_errors = 0;
    free_list(w.boxes);
    free_list(w.overlaps);
    w.box_block_changes = 0;
    for (creature_record& c : w.creatures) box_path_release(c.path);
    free_list(w.creatures);
    free_list(w.darts);
    world_flips_reset(w);
}

void level_item_set_flags(level_item& item, uint16_t flags) {
    item.flags = flags;
    // Flags 0x0200 give mask 1 and an inactive item; 0x3E00 gives 0x1F, the full mask, which the
    // test below turns into mask 0, reversed and active.
    item.mask = static_cast<uint8_t>((flags >> 9) & item_mask_full);
    item.invisible = (flags & item_flag_invisible) ? 1 : 0;
    item.once = 0;
    item.timer = 0.0f;
    item.reversed = 0;
    item.active = 0;
    if (item.mask == item_mask_full) {
        item.mask = 0;
        item.reversed = 1;
        item.active = 1;
    }
}

// The half-open ranges give a point on the face shared by two adjoining boxes to just one of them.
bool room_contains_point(const room& r, const vector3& p) {
    return p.x >= r.box_min.x && p.x < r.box_max.x && p.y >= r.box_min.y && p.y < r.box_max.y &&
           p.z >= r.box_min.z && p.z < r.box_max.z;
}

room* world_find_room(world& w, const vector3& p) {
    for (room& r : w.rooms)
        if (r.in_place && room_contains_point(r, p)) return &r;
    return nullptr;
}

// Where boxes overlap the answer depends on the hint, as the hint and its near rooms win over
// earlier rooms in the array. Without a hint this is the plain scan.
room* world_find_room_near(world& w, const vector3& p, room* hint) {
    if (hint) {
        if (hint->in_place && room_contains_point(*hint, p)) return hint;
        for (uint16_t i = 0; i < hint->near_count; ++i) {
            room* n = hint->near_rooms[i];
            if (n->in_place && room_contains_point(*n, p)) return n;
        }
    }
    return world_find_room(w, p);
}

light_rgb room_light_at(const room& r, const vector3& p) {
    light_rgb sum = r.ambient;
    for (const level_lamp& lamp : r.lamps) {
        const float f = lamp_falloff(lamp, vector_length(lamp.position - p));
        sum.r += f * lamp.colour.r;
        sum.g += f * lamp.colour.g;
        sum.b += f * lamp.colour.b;
    }
    // The limit applies to the sum, not to each lamp: ambient 0.6 and two lamps adding 0.3 each
    // make 1.2, which comes back as 1.
    return {light_unit(sum.r), light_unit(sum.g), light_unit(sum.b)};
}

sector* room_find_sector(room& r, const vector3& p) {
    // Truncation toward zero, so the 1023 units before the origin still
    // belong to column 0.
    float fx = p.x - r.transform.m[12];
    float fy = p.y - r.transform.m[13];
    // Written as a negated range so that NaN fails too. The upper bound is the largest float below
    // 2^31, which keeps the conversions to int32_t defined.
    if (!(fx > -1024.0f && fx < 2147483520.0f) || !(fy > -1024.0f && fy < 2147483520.0f))
        return nullptr;
    int32_t dx = static_cast<int32_t>(fx);
    int32_t dy = static_cast<int32_t>(fy);
    if (dx < -1023 || dy < -1023) return nullptr;
    int32_t ix = dx / 1024;
    int32_t iy = dy / 1024;
    if (ix >= r.sectors_x || iy >= r.sectors_y) return nullptr;
    // Cells are stored column by column: with sectors_y 10, cell (2, 3) is entry 23.
    size_t i = static_cast<size_t>(iy) + static_cast<size_t>(ix) * r.sectors_y;
    // room_release empties the cells but leaves sectors_x and sectors_y, so the list's own size
    // has to be checked as well.
    if (i >= r.sectors.size()) return nullptr;
    return &r.sectors[i];
}

room* world_find_room_by_index(world& w, int32_t index) {
    // Both sides are compared as 64-bit values, so index -1 matches no room instead of 0xFFFFFFFF.
    for (room& r : w.rooms)
        if (static_cast<int64_t>(r.index) == index) return &r;
    return nullptr;
}

animated_model* world_find_model(world& w, uint32_t id) {
    if (w.models.empty()) return nullptr;
    size_t count = w.models.size();
    if (w.models[0].id == id) return &w.models[0];
    if (w.models[count - 1].id == id) return &w.models[count - 1];
    size_t lo = 0;
    // Both ends are already ruled out, so only entries strictly between lo and hi remain. With ids
    // 0, 5, 9, 20, 254 and a search for 10, lo moves to 2, hi to 3, and the loop ends with none.
    size_t hi = count - 1;
    while (lo + 1 < hi) {
        size_t mid = (lo + hi) / 2;
        if (w.models[mid].id == id) return &w.models[mid];
        if (w.models[mid].id < id)
            lo = mid;
        else
            hi = mid;
    }
    return nullptr;
}

// Sprites that start no sequence carry id 0, so asking for 0 returns the first of those or a real
// object 0, whichever comes first.
const sprite* world_find_sprite(int32_t id, const world& w) {
    for (const sprite& s : w.sprites)
        if (static_cast<int64_t>(s.id) == id) return &s;
    return nullptr;
}

bool room_remove_object(room& r, const void* object) {
    // link is the address of the pointer that leads to the ref, so the head of the list needs no
    // case of its own. The ref is unlinked, not deleted.
    for (object_ref** link = &r.objects; *link; link = &(*link)->next) {
        object_ref* ref = *link;
        if (ref->object == object) {
            *link = ref->next;
            ref->next = nullptr;
            return true;
        }
    }
    return false;
}

namespace {

bool has_portal_to(const room& r, uint32_t index) {
    for (const portal& p : r.portals)
        if (p.destination && p.destination->index == index) return true;
    return false;
}

}  // namespace

// Searching the shorter portal list is enough only while every portal has a counterpart in the
// room it leads to.
bool rooms_are_neighbours(const room& a, const room& b) {
    if (b.portal_count < a.portal_count) return has_portal_to(b, a.index);
    return has_portal_to(a, b.index);
}

bool room_is_near(const room& r, const room* n) {
    if (n->index == r.index) return true;
    for (uint16_t i = 0; i < r.near_count; ++i)
        if (r.near_rooms[i]->index == n->index) return true;
    return false;
}

// A full list drops further rooms without a sign, so a room missing from it may still be near.
void room_add_near(room& r, room* n) {
    if (!n || r.near_count >= room_near_capacity || room_is_near(r, n)) return;
    r.near_rooms[r.near_count++] = n;
}

void room_build_near_list(room& r) {
    r.near_count = 0;
    for (portal& p : r.portals) room_add_near(r, p.destination);
    // Fixed before the second loop, which appends to the same array. For rooms in a row A, B, C,
    // D, A gets B and C; with a growing bound D would follow.
    uint16_t first_ring = r.near_count;
    for (uint16_t i = 0; i < first_ring; ++i)
        for (portal& p : r.near_rooms[i]->portals) room_add_near(r, p.destination);
}
