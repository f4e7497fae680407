/*
 * Extends the sample level with items that triggers work on: a door, a switch, an alternate room
 * and, in one variant, a trapdoor over a pit. Each moving item gets its animations first, then a
 * one-mesh model that points at them, then an entity. The floor data is rebuilt from nothing last,
 * because its triggers name entities and its reset must reach the alternate room as well. The
 * trapdoor is added to the finished trigger level, so the numbers used by the triggers stay as
 * they were.
 */
#include "level_writer/trigger_levels.h"

#include <array>
#include <vector>

#include "level_writer/level_builders.h"
#include "level_writer/room_cells.h"
#include "level_writer/sample_levels.h"

namespace lw {
namespace {

using namespace trigger_sample;

// Set on the last function of a sector's floor data and, separately, on the last action of a
// trigger.
constexpr uint16_t last = 0x8000;
constexpr uint16_t function_portal = 1, function_trigger = 4;
constexpr uint16_t action_item = 0, action_flipmap = 3;
// The five activation bits, 9 to 13 of the trigger's setup word: 0x3E00.
constexpr uint16_t full_mask = 0x1F << 9;

// A cube mesh stretched to the box lo..hi (file axes).
mesh box_mesh(const vertex16& lo, const vertex16& hi, uint16_t texture) {
    mesh m = cube_mesh(1, texture);
    // Only the sign of each cube coordinate is used, to pick the low or the high side of the box.
    for (vertex16& v : m.vertices) {
        v.x = v.x < 0 ? lo.x : hi.x;
        v.y = v.y < 0 ? lo.y : hi.y;
        v.z = v.z < 0 ? lo.z : hi.z;
    }
    return m;
}

// Four animations of a two-state item, as the first generation's doors and
// switches have them: rest in the start state, the way to the other state,
// rest in the other state, the way back. Frames are angles about the
// vertical; the start state is `first_state`.
uint16_t add_two_state_animations(level& l, int closed, int open, uint16_t first_state, const std::array<int16_t, 6>& box,
                                  const vertex16& root) {
    const uint8_t size = frame_words(l.game_version, 1);
    const uint16_t first = static_cast<uint16_t>(l.animations.size());
    // States must be 0 and 1 for this to give the other one.
    const uint16_t other_state = static_cast<uint16_t>(1 - first_state);
    auto frames = [&](std::vector<int> degrees) {
        uint32_t at = add_key_frame(l, {degrees[0]}, box, root);
        for (size_t i = 1; i < degrees.size(); ++i) add_key_frame(l, {degrees[i]}, box, root);
        return at;
    };
    const int mid = (closed + open) / 2;
    struct plan {
        uint32_t frames;
        uint16_t count, state, next;
    };
    // Braced initialisers run in order, so the start state's resting frame is stored first;
    // callers rely on that when they take the model's frame offset before this call. Animation
    // first + 1 turns from open to closed and ends in first, while first + 3 turns from closed to
    // open and ends in first + 2.
    const plan plans[4] = {
        {frames({closed}), 1, first_state, first},
        {frames({open, mid, closed, closed}), 4, first_state, first},
        {frames({open}), 1, other_state, static_cast<uint16_t>(first + 2)},
        {frames({closed, mid, open, open}), 4, other_state, static_cast<uint16_t>(first + 2)},
    };
    for (int k = 0; k < 4; ++k) {
        animation a;
        a.frame_offset = plans[k].frames;
        a.frame_rate = 4;
        a.frame_size = size;
        a.state_id = plans[k].state;
        a.frame_start = 0;
        a.frame_end = static_cast<uint16_t>(plans[k].count - 1);
        a.next_animation = plans[k].next;
        a.next_frame = 0;
        if (k == 0 || k == 2) {
            // The resting animations change to the other state through the way there.
            a.num_state_changes = 1;
            // Both offsets are read before the push_back, so they name the entry about to be
            // added. From rest at first the dispatch goes to first + 3, from rest at first + 2 to
            // first + 1.
            a.state_change_offset = static_cast<uint16_t>(l.state_changes.size());
            const uint16_t to = k == 0 ? other_state : first_state;
            l.state_changes.push_back({to, 1, static_cast<uint16_t>(l.anim_dispatches.size())});
            l.anim_dispatches.push_back({0, 0, static_cast<int16_t>(first + (k == 0 ? 3 : 1)), 0});
        }
        l.animations.push_back(a);
    }
    return first;
}

void add_model(level& l, uint32_t id, const mesh& m, uint16_t first_animation, uint32_t frame_offset) {
    l.meshes.push_back(m);
    // The slot must be counted separately from the mesh: on the sample level the first model added
    // here gets mesh 5 but slot 6, as the sample lists mesh 0 twice.
    l.mesh_pointers.push_back(static_cast<uint32_t>(l.meshes.size() - 1));
    moveable mv;
    mv.object_id = id;
    mv.num_meshes = 1;
    mv.starting_mesh = static_cast<uint16_t>(l.mesh_pointers.size() - 1);
    mv.mesh_tree_offset = 0;
    mv.frame_offset = frame_offset;
    mv.animation_index = first_animation;
    l.moveables.push_back(mv);
}

// Takes x and z with the sample's origin already added; every item stands at file y 0.
void add_item(level& l, int32_t id, int16_t room, int32_t x, int32_t z, uint16_t angle) {
    entity e;
    e.object_id = static_cast<int16_t>(id);
    e.room = room;
    e.position = {x, 0, z};
    e.angle = angle;
    e.intensity1 = e.intensity2 = 0x1000;
    l.entities.push_back(e);
}

void add_door_and_switch(level& l) {
    const int32_t ox = sample::origin_x, oz = sample::origin_z;
    // The switch: a lever box on the west wall, 512 from the item's cell
    // centre. Its model comes first: the engine finds models by ascending id.
    const uint16_t switch_first = static_cast<uint16_t>(l.animations.size());
    // Frame offsets are in bytes and frame data in 16-bit words, hence the factor 2.
    const uint32_t switch_frames = static_cast<uint32_t>(l.frame_data.size() * 2);
    // The switch rests in state 1 at 0 degrees and in state 0 at 60. The box is the mesh moved by
    // the root: x -32 to 32 around -480 gives -512 to -448.
    add_two_state_animations(l, 0, 60, 1, {-512, -448, -1200, -900, -100, 100}, {-480, -1050, 0});
    add_model(l, switch_id, box_mesh({-32, -150, -100}, {32, 150, 100}, 7), switch_first, switch_frames);
    // The door leaf hangs from its hinge at the doorway's south end and
    // covers the whole doorway; the item stands in the cell before it.
    const uint16_t door_first = static_cast<uint16_t>(l.animations.size());
    const uint32_t door_frames = static_cast<uint32_t>(l.frame_data.size() * 2);
    // The root puts the hinge 512 further in x and 512 back in z from the item: x 3584 + 512 =
    // 4096 is the doorway, and the leaf covers z 1024 to 3072.
    add_two_state_animations(l, 0, 90, 0, {480, 544, -2000, 0, -512, 1536}, {512, 0, -512});
    add_model(l, door_id, box_mesh({-32, -2000, 0}, {32, -16, 2048}, 6), door_first, door_frames);
    // The sample has entities 0 to 2, so the door becomes 3 and the switch 4; swapping these calls
    // would swap what the triggers act on.
    add_item(l, door_id, 0, ox + 3584, oz + 1536, 0);
    add_item(l, switch_id, 0, ox + 1536, oz + 2560, 0);
}

// The alternate of room 2: the same place and portals, its floor 1024 higher.
void add_alternate_room(level& l) {
    box_room_spec s;
    s.x = sample::origin_x + 6144;
    s.z = sample::origin_z;
    s.num_x = 4;
    s.num_z = 4;
    s.floor_y = -1024;
    s.ceiling_y = -2048;
    s.open_sides = west;
    s.floor_texture = 12, s.wall_texture = 13, s.ceiling_texture = 14;
    s.box_index = 2;
    room alternate = box_room(l, s);
    // The alternate is not joined to a neighbour itself, so it takes the portals already made for
    // the room it replaces.
    alternate.portals = l.rooms[flip_room].portals;
    l.rooms[flip_room].alternate_room = alternate_room;
    // The room's number must equal the alternate_room set above, so it has to be the next one
    // added.
    l.rooms.push_back(alternate);
}

void add_floor_data(level& l, uint16_t pad_type) {
    // The sample's indices point into the list that is about to be replaced and would land inside
    // other entries.
    for (room& r : l.rooms)
        for (sector& s : r.sectors) s.fd_index = 0;
    std::vector<uint16_t>& fd = l.floor_data;
    fd = {0};
    auto cell = [&](int room, int ix, int iz) -> sector& {
        return l.rooms[room].sectors[ix * l.rooms[room].num_z_sectors + iz];
    };
    // Appends a header, the mask and the actions, and returns where they start. Type 2 gives the
    // header 0x8204. The action list must not be empty, as its last word gets the end bit.
    auto trigger = [&](uint16_t type, std::vector<uint16_t> actions) {
        const uint16_t at = static_cast<uint16_t>(fd.size());
        fd.push_back(static_cast<uint16_t>(last | type << 8 | function_trigger));
        fd.push_back(full_mask);
        actions.back() |= last;
        fd.insert(fd.end(), actions.begin(), actions.end());
        return at;
    };
    auto item = [](int index) { return static_cast<uint16_t>(action_item << 10 | index); };
    cell(0, 1, 1).fd_index = trigger(pad_type, {item(door_item)});
    // A switch trigger names its switch first; the items after it are what the switch works.
    cell(0, 1, 2).fd_index = trigger(2, {item(switch_item), item(door_item)});
    cell(1, 2, 1).fd_index = trigger(0, {static_cast<uint16_t>(action_flipmap << 10 | 0)});
    // The entry is the portal function and the room beyond, 1. Both doorway cells in room 0's east
    // wall column share it.
    const uint16_t portal = static_cast<uint16_t>(fd.size());
    fd.push_back(last | function_portal);
    fd.push_back(1);
    cell(0, 4, 1).fd_index = portal;
    cell(0, 4, 2).fd_index = portal;
}

void add_trapdoor(level& l) {
    // World height is file y negated, hence the sign. Texture 3 is the floor block of room 1, so
    // the pit matches its surroundings.
    set_cell_floor(l, l.rooms[1], 3, 2, -static_cast<int32_t>(pit_floor_z), 3);
    const uint16_t first = static_cast<uint16_t>(l.animations.size());
    const uint32_t frames = static_cast<uint32_t>(l.frame_data.size() * 2);
    // The root moves the hinge to the cell's corner, so the closed leaf, 0 to 1024 in x and z,
    // covers the cell from -512 to 512 around the item.
    add_two_state_animations(l, 0, 90, 0, {-512, 512, -16, 16, -512, 512}, {-512, 0, -512});
    add_model(l, trapdoor_id, box_mesh({0, -16, 0}, {1024, 16, 1024}, 8), first, frames);
    add_item(l, trapdoor_id, 1, static_cast<int32_t>(trapdoor_x), static_cast<int32_t>(trapdoor_y), 0);
}

}  // namespace

level trapdoor_level(int32_t game_version) {
    level l = trigger_level(game_version);
    add_trapdoor(l);
    return l;
}

level trigger_level(int32_t game_version, uint16_t pad_type) {
    level l = sample_level(game_version);
    add_door_and_switch(l);
    add_alternate_room(l);
    add_floor_data(l, pad_type);
    return l;
}

}  // namespace lw
