#pragma once
// The world: the engine's own form of one loaded level. Rooms with their
// geometry, floor cells, portals, placed static meshes and sprites; the
// shared meshes, sprites and skeletal models; the items that become
// entities. Everything it reaches it owns, except fields marked as
// references or as belonging to another layer: the entities and the player
// are the game's, the rooms' frustum lists the renderer's.
//
// There is one world, engine_world. It is empty after world_init, filled in
// one pass by world_build from a level record (world/world_build.h), read
// every frame by the game and the renderer, and thrown away whole by
// world_release before the next level (and at exit), after the game has
// released its entities and the renderer has let go of it. After the build
// nothing changes apart from the per-frame flags, the rooms' object lists,
// the items' activation state and the boxes' blocked marks, so pointers into
// the world stay valid until the release.
//
// Frame: right-handed, Z up, level units (a floor cell is 1024 wide). The
// lookups never allocate and report a missing item as none (nullptr).
#include <cstdint>
#include <memory>
#include <vector>

#include "level/level_light.h"
#include "math/bounding_volume.h"
#include "math/matrix.h"
#include "math/plane.h"
#include "math/polygon.h"
#include "math/vector.h"
#include "world/box_path.h"
#include "world/boxes.h"
#include "world/floor_data.h"
#include "world/model.h"
#include "world/render_mesh.h"

struct frustum;
struct entity;

struct room;

enum object_kind : int16_t {
    object_static_mesh = 1,
    object_room = 2,
    object_entity = 3,
    object_free_body = 4,
};

// Leads from a room's object list back to the object and its room. Freed by
// the room (static meshes, rooms) or the entity.
struct object_ref {
    int16_t kind = 0;
    void* object = nullptr;
    struct room* room = nullptr;
    object_ref* next = nullptr;
};

// One floor cell of a room.
struct sector {
    int32_t floor = 0;    // world z; sector_solid marks a solid cell
    int32_t ceiling = 0;
    uint16_t fd_index = 0;          // first word in world.floor_data, 0 = none
    int16_t end_level_trigger = 0;  // 1: the cell's floor data ends the level
    uint8_t kills = 0;              // 1: the floor data's kill function: death to who stands on it
    int32_t portal_room = -1;       // a wall portal's room: the cell belongs there
    uint8_t solid = 0;              // nothing may stand in it; see sector_is_solid
    uint32_t first_trigger = 0;     // into world.triggers
    uint16_t trigger_count = 0;
    uint8_t door_solid = 0;         // a shut door stands here: solid for the player
    int16_t thing_height = 0;       // a thing at rest on the floor (a block) raises it so much
    // The floor data's slants, in clicks across the cell (world/floor_height.h).
    int8_t floor_tilt_x = 0, floor_tilt_y = 0;
    int8_t ceiling_tilt_x = 0, ceiling_tilt_y = 0;
    int32_t box = box_none;         // the level's box of the cell (world/boxes.h)
    int16_t floor_polygon_count = 0;
    std::vector<polygon*> floor_polygons;    // faces over the cell pointing up
    int16_t ceiling_polygon_count = 0;
    std::vector<polygon*> ceiling_polygons;  // faces pointing down
    int16_t wall_polygon_count = 0;
    std::vector<polygon*> wall_polygons;     // vertical faces turned to the cell centre
    sector* below = nullptr;  // cell of the room below at this cell's centre
    sector* above = nullptr;
    struct room* room = nullptr;
    int16_t index_x = 0;
    int16_t index_y = 0;
    float center_x = 0.0f;
    float center_y = 0.0f;
};

constexpr int32_t sector_solid = 0x7F00;

// Whether bodies kept in the level may not enter the cell. The build marks
// the cells whose floor is sector_solid and that hold no wall portal; a shut
// door marks its doorway while the level runs (door_solid), and this is the
// one check the physics reads.
inline bool sector_is_solid(const sector& s) { return s.solid != 0 || s.door_solid != 0; }

// An opening into another room; four world positions.
struct portal {
    uint16_t vertex_count = 4;
    float vertices[12] = {};
    ::plane plane = {{0, 0, 0}, 0};  // n·p + d > 0 on the owner's side
    vector3 center = {0, 0, 0};
    struct room* destination = nullptr;
    struct room* owner = nullptr;
};

// Built in place and never moved: its volume and ref point back into it.
struct static_mesh {
    static_mesh() = default;
    static_mesh(const static_mesh&) = delete;
    static_mesh& operator=(const static_mesh&) = delete;
    ~static_mesh();

    uint32_t object_id = 0;
    int16_t collide = 0;  // answer of the collide script; 0: no body
    uint8_t drawn = 0;
    vector3 position = {0, 0, 0};
    float rotation = 0.0f;  // about z, degrees
    matrix4 transform;
    bounding_volume volume;  // the mesh's box placed by transform
    object_ref ref;          // kind static mesh
    render_mesh* mesh = nullptr;
    light_rgb light;         // the level's light for it (level/level_light.h)
};

struct sprite;

struct room_sprite {
    const struct sprite* sprite = nullptr;  // none for a bad sprite index: never drawn
    vector3 position = {0, 0, 0};
    uint8_t drawn = 0;
    uint8_t hidden = 0;  // a sprite item that has left the level: never drawn
};

// A textured quad that always faces the camera.
struct sprite {
    uint32_t id = 0;       // object id of the sequence that starts here, else 0
    uint32_t texture = 0;  // index into world.textures
    float tex_coords[8] = {};  // (right, bottom), (left, bottom), (left, top), (right, top)
    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;  // up positive
    float top = 0.0f;
};

constexpr uint16_t room_near_capacity = 64;

// Built in place and not moved afterwards: its cells, portals and refs
// point into it. room_release frees what it owns.
struct room {
    uint32_t index = 0;
    uint32_t flags = 0;  // bit 0: water
    int32_t alternate_room = -1;  // the room that takes its place when the level flips it; -1 none
    int32_t alternate_of = -1;    // the room whose place it takes; -1 none
    uint8_t alternate_group = 0;  // fourth and fifth generation: the flip that swaps it
    uint8_t in_place = 1;         // 0 while the other room of its pair stands in its place
    uint8_t in_visible_list = 0;
    std::unique_ptr<render_mesh> mesh;  // none when the level room has no faces
    uint32_t static_count = 0;
    std::vector<static_mesh> static_meshes;
    uint32_t sprite_count = 0;
    std::vector<room_sprite> sprites;
    object_ref* objects = nullptr;  // entities in the room, newest first
    vector3 box_min = {0, 0, 0};    // the outer ring of cells (walls) lies outside
    vector3 box_max = {0, 0, 0};
    matrix4 transform;  // translation = room origin
    uint16_t portal_count = 0;
    std::vector<portal> portals;
    uint32_t sector_count = 0;
    uint16_t sectors_x = 0;  // columns along x
    uint16_t sectors_y = 0;  // rows along y
    std::vector<sector> sectors;  // cell (ix, iy) is entry iy + ix × sectors_y
    frustum* frustums = nullptr;  // the renderer's list, records reused frame to frame
    uint16_t near_count = 0;
    room* near_rooms[room_near_capacity] = {};  // rooms one or two portals away
    object_ref self_ref;  // kind room
    // The level's light (level/level_light.h): the room's ambient and its
    // lamps, placed in world coordinates, for what moves in the room.
    light_rgb ambient;
    std::vector<level_lamp> lamps;
};

// A level item that becomes an entity: it has a skeletal model.
struct world_item {
    uint32_t index = 0;  // in the level's item list
    uint32_t object_id = 0;
    struct room* room = nullptr;  // none for a room index the level does not have
    vector3 position = {0, 0, 0};
    float angle = 0.0f;  // about z, degrees
    animated_model* model = nullptr;  // its own, or the override script's stand-in
    int16_t collide = 0;  // answer of the collide script; 0 for the player
};

// A trigger of a cell's floor data as the game fires it; its actions are
// world.trigger_actions[first_action .. first_action + action_count).
struct world_trigger {
    uint8_t type = 0;   // trigger_type (world/floor_data.h)
    uint8_t timer = 0;  // seconds
    uint8_t once = 0;
    uint8_t mask = 0;   // five bits
    uint8_t logged = 0;  // its actions the engine does not act on were logged
    uint32_t first_action = 0;
    uint16_t action_count = 0;
};

// The object id of the player's item in every generation.
constexpr uint32_t player_object_id = 0;

// Every item of the level, at its index in the level's list (triggers name
// items so), with its activation state. Items with a model also have a
// world_item and, once the game has built it, an entity.
struct level_item {
    uint32_t object_id = 0;
    struct room* room = nullptr;  // none for a room index the level does not have
    vector3 position = {0, 0, 0};
    float angle = 0.0f;
    uint16_t flags = 0;     // as in the file
    uint8_t mask = 0;       // activation mask: bits 9-13 of the flags
    uint8_t once = 0;       // a once trigger activated it: it stays as it is
    uint8_t invisible = 0;  // bit 8 of the flags: not drawn until activated
    uint8_t reversed = 0;   // started active: a completed mask deactivates it
    uint8_t active = 0;
    float timer = 0.0f;     // seconds left before it deactivates; 0 none
    struct entity* entity = nullptr;  // the game's; none without a model
    int32_t darts = -1;               // the game's: a dart emitter's first dart in world.darts; -1 none
    int32_t room_sprite = -1;         // a sprite item's in its room's sprites; -1 none
    uint8_t kind = 0;  // the game's item_kind (game/item_kinds.h); 0: inert
    // The game's state of the item beyond its activation (game/items.h).
    uint8_t taken = 0;        // picked up: it has left the level
    uint8_t step = 0;         // its kind's own progress (a floor's collapse, a block's move, a hole used)
    float step_value = 0.0f;  // and a number that goes with it
    int32_t creature = -1;    // its record in world.creatures; -1 for any other item
    sector* raised = nullptr;  // the cell whose floor it raises while at rest (a block)
};

// What a creature item keeps besides its activation (game/creature.h): the
// game makes one per creature when the level starts.
enum class creature_mode : uint8_t { waits, awake, dead };
struct creature_record {
    uint32_t item = 0;  // its index in world.level_items
    creature_mode mode = creature_mode::waits;
    int16_t hit_points = 0;
    uint8_t struck = 0;     // its attack of this time through an attack state has landed
    uint8_t hunting = 0;    // it has sensed the player and chases it
    zone_kind zone = zone_ground1;  // whose boxes it keeps to
    uint32_t bites = 0;       // its attacks that landed
    float fall_speed = 0.0f;  // a flyer falling dead, units a second
    int32_t box = box_none;       // the box it stands in
    int32_t goal_box = box_none;  // the player's, as it last looked
    int32_t next_box = box_none;  // where its path leads on
    vector3 target = {0, 0, 0};   // the point it heads for
    box_path path;
};

// A dart a trap shoots (game/traps.h): the game makes a few per emitter
// when the level starts; hidden while it waits to be shot.
struct dart_record {
    struct entity* entity = nullptr;  // the game's
    float flown = 0.0f;  // units since it was shot
};

// The file flags' parts, and the start state they give: a full mask starts
// the item active, cleared and reversed.
constexpr uint16_t item_flag_invisible = 0x0100;
constexpr uint8_t item_mask_full = 0x1F;
void level_item_set_flags(level_item& item, uint16_t flags);

// A fixed camera of the level, which a trigger's camera action cuts to.
struct world_camera {
    vector3 position = {0, 0, 0};
    struct room* room = nullptr;  // none for a room index the level does not have
    uint16_t flags = 0;           // as in the file
    uint8_t cut_once = 0;         // a "once" camera action has cut to it
};

constexpr int flip_count = 16;  // flip numbers 0 .. 15

struct world {
    bool loaded = false;  // a level was built into it
    int32_t game_version = -1;  // the level's generation code
    uint32_t room_count = 0;
    std::vector<room> rooms;
    uint32_t mesh_count = 0;
    std::vector<render_mesh> meshes;
    uint32_t sprite_count = 0;
    std::vector<sprite> sprites;
    uint32_t model_count = 0;
    std::vector<animated_model> models;  // ascending by id
    std::vector<world_item> items;  // in level order
    entity* player = nullptr;       // the game's
    const animated_model* sky_model = nullptr;
    int32_t entity_count = 0;
    entity* entities = nullptr;  // the game's, newest first, through entity::next
    std::vector<uint16_t> floor_data;
    uint32_t floor_data_size = 0;
    std::vector<world_trigger> triggers;
    std::vector<floor_action> trigger_actions;
    std::vector<level_item> level_items;  // every item of the level, in level order
    std::vector<world_camera> cameras;    // in level order
    uint32_t floor_data_errors = 0;  // cells whose floor data did not decode
    // The boxes creatures move over and their neighbours (world/boxes.h).
    std::vector<world_box> boxes;
    std::vector<uint16_t> overlaps;
    uint32_t box_block_changes = 0;  // counts the changes of the boxes' blocked marks
    std::vector<creature_record> creatures;  // the game's, in level order of their items
    std::vector<dart_record> darts;          // the game's, in level order of their emitters
    // Flipmaps (world/flipmap.h): each flip's mask and once bit, and which
    // flips stand flipped.
    uint8_t flip_masks[flip_count] = {};
    uint8_t flip_once[flip_count] = {};
    uint8_t flipped[flip_count] = {};
};

extern world engine_world;

// Every count 0, every table, list and reference empty.
void world_init(world& w);
// Frees everything the world owns; world_init follows before the next build.
// The entities and the rooms' frustum lists must be gone already.
void world_release(world& w);
void room_release(room& r);

// First room in array order whose box holds p (lower bounds inclusive,
// upper exclusive), among the rooms in place (world/flipmap.h).
room* world_find_room(world& w, const vector3& p);
// The hint, then its near rooms, then every room.
room* world_find_room_near(world& w, const vector3& p, room* hint);
bool room_contains_point(const room& r, const vector3& p);
sector* room_find_sector(room& r, const vector3& p);
// The room's ambient light plus its lamps' reaching p, kept to 0..1.
light_rgb room_light_at(const room& r, const vector3& p);
room* world_find_room_by_index(world& w, int32_t index);
// Binary search over the models, which are ascending by id.
animated_model* world_find_model(world& w, uint32_t id);
const sprite* world_find_sprite(int32_t id, const world& w);

// Unlinks the first ref whose object is the given one; false if none.
bool room_remove_object(room& r, const void* object);
bool rooms_are_neighbours(const room& a, const room& b);

void room_build_near_list(room& r);
void room_add_near(room& r, room* n);
bool room_is_near(const room& r, const room* n);
