#pragma once
// Entities: animated objects placed in the world. Every level item that has
// a skeletal model becomes one, and so does the player character. An entity
// ties a model (owned by the world) to a placement, plays the model's
// animations in real time, keeps its bounding volume in step with the
// current key frame and tracks the room it stands in.
//
// Lifecycle: entity_new, then placement, model and entity_set_animation by
// the entity builder (game/entities_build.h); advanced every frame by the
// game update (game/game_update.h); drawn by the renderer; released before
// the world (entities_release, entity_delete). The record is never moved: its volume follows
// its own transform and its ref points back at it.
#include <cstdint>
#include <vector>

#include "game/health.h"
#include "math/bounding_volume.h"
#include "math/matrix.h"
#include "math/vector.h"

struct animated_model;
struct physics_body;
struct render_mesh;
struct model_animation;
struct key_frame;
struct object_ref;
struct room;
struct world;

// The animation the player starts in, standing.
constexpr int player_start_animation = 103;

// The player's entity::movetype.
constexpr uint16_t movetype_floor = 1;
constexpr uint16_t movetype_freefall = 4;
constexpr uint16_t movetype_underwater = 5;
constexpr uint16_t movetype_on_water = 6;

// Bones drawn otherwise than the key frame poses them: the player's arms
// holding its weapons (game/weapons.h). Per bone a mesh in place of the
// model's where one is given and, for the bones `posed` marks (a bit per
// bone), the local matrix of `local` in place of the pose's; then meshes
// drawn at matrices in the model's frame (the muzzle flashes).
struct bone_overrides {
    static constexpr int bone_limit = 16;
    static constexpr int extra_limit = 2;
    const render_mesh* mesh[bone_limit] = {};
    uint32_t posed = 0;
    matrix4 local[bone_limit];
    int extra_count = 0;
    const render_mesh* extra_mesh[extra_limit] = {};
    matrix4 extra[extra_limit];
};

struct entity {
    uint32_t id = 0;         // index of the level item it was built from
    int16_t collide = 0;     // collision flag from the collide script; the player has 4
    uint16_t move_dir = 0;   // 1 forward, 2 backward, 4 left, 8 right
    int16_t anim_mode = 0;   // 0 normal, 2 hold the last frame, 3 next switch starts at its last frame
    uint16_t movetype = 0;   // player: 1 floor, 4 freefall, 5 underwater, 6 on the water
    float air_time = 0.0f;   // player: seconds off the floor since it last stood
    uint8_t drawn = 0;       // already drawn this frame
    uint8_t hidden = 0;      // not drawn: invisible until a trigger activates it
    int16_t goal_state = -1;  // state the animation heads for through its state changes; -1 none
    uint8_t fixed_room = 0;   // keeps the room it was placed in: a door's box centre lies in its doorway, in no room
    float speed = 0.0f;      // the animation's speed, plus its acceleration per frame change
    // The jump a jump-velocity command gave (game/entity_commands.h):
    // units per frame at 30 frames a second, fall_speed down positive,
    // jump_speed along the heading; in_arc until the character lands.
    float fall_speed = 0.0f;
    float jump_speed = 0.0f;
    uint8_t in_arc = 0;
    uint8_t falling = 0;     // player: the original's fall drives its body (game/character_fall.h)
    float fall_set_z = 0.0f;  // player: the vertical velocity that fall gave the body last
    uint8_t killed = 0;      // a kill command ended its animation: it holds that last key frame
    uint8_t ended = 0;       // holds the last key frame of an animation without a next one; its end commands ran
    player_vitals vitals;    // player: hit points and air (game/health.h)
    uint8_t still = 0;       // not played on: holds its key frame (a creature waiting)
    vector3 rot = {0, 0, 0};  // degrees: about Z, then the new X, then the new Y
    matrix4 transform;        // translation = position
    bounding_volume* volume = nullptr;  // owned; follows transform
    const bone_overrides* overrides = nullptr;  // not owned; none: drawn as the key frame poses it
    int16_t anim = 0;         // index into the model's animations
    int16_t frame = 0;        // key frame of that animation
    float frame_period = 0.0f;  // seconds per key frame
    float anim_time = 0.0f;     // seconds played in the animation
    animated_model* model = nullptr;  // owned by the world
    entity* next = nullptr;           // world's entity list
    object_ref* ref = nullptr;        // owned; kind entity, room = the room it is in
    std::vector<physics_body*> bone_bodies;  // owned; one per bone or none, for a colliding item
    physics_body* body = nullptr;            // owned; the player's capsule
};

// A zeroed entity with an identity transform, its ref (kind entity, no room)
// and an empty volume following its transform.
entity* entity_new();
// Frees what the entity owns (volume, bodies, ref), not the record, and
// ends the sounds that loop for it.
void entity_release(entity& e);
// entity_release, then the record made by entity_new.
void entity_delete(entity* e);

// Animation a (0 when out of range) from key frame f; nothing without a model.
void entity_set_animation(entity& e, int a, int f);
// Switches at once to the first dispatch of the current animation's state
// change n, whatever its frame interval; false when there is none.
bool entity_take_change(entity& e, int n);
// Plays dt seconds; n is a state change to follow (-1 for none). Returns 0
// when nothing changed, 1 when the key frame changed, 2 when the animation
// switched. An animation that runs past its last key frame runs its end
// commands first (game/entity_commands.h); a killed or still entity holds
// its frame.
int entity_advance(entity& e, int n, float dt);

// The first of the current animation's state changes that leads to state,
// -1 when it has none (or there is no current animation).
int entity_find_change(const entity& e, uint32_t state);

// The current animation's state change to goal_state, -1 when there is
// none or no goal (the animation is already in that state, or cannot reach
// it from here).
int entity_goal_change(const entity& e);

// Rotation from rot, keeping the position.
void entity_update_transform(entity& e);
// The volume follows the current key frame and the transform.
void entity_update_volume(entity& e);
// After a frame change, for an item whose collide flag is nonzero: the room
// is found again from the centre of the current key frame's box (unless
// fixed_room), and the entity moves between the rooms' object lists when it
// changed; then every
// bone body follows its bone and moves as a kinematic body.
void entity_update_bones(world& w, entity& e);

// The current animation and key frame, or none when anim or frame lies
// outside the model (a save file may name any).
const model_animation* entity_animation(const entity& e);
const key_frame* entity_key_frame(const entity& e);

// Position of the entity (the translation of its transform).
vector3 entity_position(const entity& e);
void entity_set_position(entity& e, const vector3& p);

// One body per bone of the model, from the bone's mesh at the bone's place
// in the current key frame, with the entity's ref; none for a bone without
// a mesh shape. Nothing without a model, a key frame or a physics world.
void entity_build_bone_bodies(entity& e);
// After the position was set from outside (a save): the body's origin and
// the room from the capsule's centre above the position, and the body
// forgets where it last was inside a room. Nothing without a model or a
// body.
void entity_place_body(world& w, entity& e);

// Moves the entity from its room's objects to the new room's (none: into
// no room's), when the room changed.
void entity_set_room(entity& e, room* r);

// Pushes the entity's ref on the front of the room's objects.
void room_add_entity(room& r, entity& e);
// Pushes the entity on the front of the world's entity list.
void world_add_entity(world& w, entity& e);
