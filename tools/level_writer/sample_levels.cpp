/*
 * Builds level descriptions in memory by appending parts to one level: colour page, rooms with
 * their boxes, meshes, models, then sprites and entities. The generation number is set first
 * because the later steps choose layouts and units by it. The parts refer to each other by list
 * position, so the order of the push_backs fixes the numbers written elsewhere, such as a model's
 * starting mesh or an animation's successor. The light test level makes its own rooms but shares
 * the mesh and model steps with the sample level.
 */
#include "level_writer/sample_levels.h"

#include "level_writer/box_builders.h"
#include "level_writer/level_builders.h"

namespace lw {
namespace {

// Room interiors in file units relative to the sample origin: x from .x0 to
// .x1, z from 1024 to 3072.
struct interior {
    int32_t x0, x1;
};
// Each span is the room without its wall ring: room 1 starts at 3072 and is 5 sectors wide, so its
// inside runs from 3072 + 1024 to 3072 + 4096.
const interior interiors[3] = {{1024, 4096}, {4096, 7168}, {7168, 9216}};

// One spec is reused for all three rooms, so a field not set again keeps its value from the room
// before; room 1 is 5 sectors wide through room 0's num_x.
void add_rooms(level& l) {
    box_room_spec s;
    s.x = sample::origin_x;
    s.z = sample::origin_z;
    s.num_x = 5;
    s.num_z = 4;
    s.open_sides = east;
    s.box_index = 0;
    l.rooms.push_back(box_room(l, s));

    // Neighbours overlap by two sectors, their wall rings: 5 - 2 = 3 sectors, or 3072 units, from
    // one origin to the next. That makes the insides meet at x 4096 and 7168.
    s.x = sample::origin_x + 3072;
    s.ceiling_y = -3072;
    s.open_sides = west | east;
    s.floor_texture = 3, s.wall_texture = 4, s.ceiling_texture = 5;
    s.box_index = 1;
    l.rooms.push_back(box_room(l, s));

    s.x = sample::origin_x + 6144;
    s.num_x = 4;
    s.ceiling_y = -2048;
    s.open_sides = west;
    s.floor_texture = 6, s.wall_texture = 7, s.ceiling_texture = 8;
    s.box_index = 2;
    l.rooms.push_back(box_room(l, s));

    // Joining takes room indices, so both rooms must already be in the list.
    join_rooms_along_x(l, 0, 1);
    join_rooms_along_x(l, 1, 2);

    // A floor slope entry and a trigger with one object action, the last.
    l.floor_data = {0, 0x8002, 0x0000, 0x8004, 0x0000, 0x8001};
    // Sectors run along z first, so 1 * 4 + 1 is cell (1, 1) of a room 4 sectors deep. Index 1
    // starts the slope entry (two words) and index 3 the trigger (three words); word 0 is a
    // filler, as index 0 means no floor data.
    l.rooms[0].sectors[1 * 4 + 1].fd_index = 1;
    l.rooms[1].sectors[2 * 4 + 1].fd_index = 3;

    room_sprite sprite;
    sprite.vertex = 0;
    // Refers to the second sprite texture, which add_sprites_and_entities appends later.
    sprite.texture = 1;
    l.rooms[0].sprites.push_back(sprite);

    room_static_mesh placed;
    // File y grows downwards: at -256 the static mesh's box of 256 each way reaches from -512 to 0
    // and so stands on the floor.
    placed.position = {sample::origin_x + 6656, -256, sample::origin_z + 1536};
    placed.rotation = 0x4000;
    placed.intensity1 = placed.intensity2 = 0x1000;
    placed.object_id = sample::static_id;
    l.rooms[1].static_meshes.push_back(placed);

    // Later generations count boxes in unsigned sector bytes, which cannot
    // hold the negative origin; their boxes stay at the unshifted sectors.
    for (int r = 0; r < 3; ++r) {
        box b;
        bool cells = !is_tr1(l.game_version);
        int32_t unit = cells ? 1024 : 1;
        int32_t ox = cells ? 0 : sample::origin_x, oz = cells ? 0 : sample::origin_z;
        // For room 0 the first generation gets z -6144 to -4096 in file units, later ones z 1 to 3
        // in sectors.
        b.z_first = (oz + 1024) / unit;
        b.z_second = (oz + 3072) / unit;
        b.x_min = (ox + interiors[r].x0) / unit;
        b.x_max = (ox + interiors[r].x1) / unit;
        b.floor = 0;
        l.boxes.push_back(b);
    }
    // One list of neighbours per box, in box order: the middle box borders both others.
    join_boxes(l, {{1}, {0, 2}, {1}});
}

// The order matters: mesh 0 is the static mesh, 1 to 3 are the player's and 4 is the creature's,
// and add_models relies on these numbers.
void add_meshes(level& l) {
    bool late = l.game_version >= tr4;
    l.meshes.push_back(cube_mesh(256, sample::static_block));
    l.meshes.push_back(cube_mesh(200, sample::player_block));
    l.meshes.push_back(cube_mesh(100, sample::player_block + 1, true));
    l.meshes.push_back(cube_mesh(80, sample::player_block + 2));
    mesh creature = cube_mesh(300, 15);
    // The fourth and fifth generations have no coloured faces in their mesh format, so there the
    // creature keeps its textured ones.
    if (!late) {
        // Coloured faces use palette entry 16, the colour of block 15.
        for (face4& f : creature.textured_rectangles) f.texture = 16;
        creature.coloured_rectangles = creature.textured_rectangles;
        creature.textured_rectangles.clear();
    }
    l.meshes.push_back(creature);
    // Models and static meshes name a slot in this list, not a mesh. The sixth slot points at mesh
    // 0 again, so from here on slot numbers and mesh numbers differ.
    l.mesh_pointers = {0, 1, 2, 3, 4, 0};

    static_mesh s;
    s.object_id = sample::static_id;
    s.mesh = 0;
    const int16_t box[6] = {-256, 256, -256, 256, -256, 256};
    for (int k = 0; k < 6; ++k) s.visibility_box[k] = s.collision_box[k] = box[k];
    l.static_meshes.push_back(s);
}

animation make_animation(uint32_t frame_offset, uint8_t size, uint16_t start, uint16_t end,
                         uint16_t next, uint16_t next_frame) {
    animation a;
    a.frame_offset = frame_offset;
    a.frame_rate = 1;
    a.frame_size = size;
    a.frame_start = start;
    a.frame_end = end;
    a.next_animation = next;
    a.next_frame = next_frame;
    return a;
}

void add_models(level& l) {
    int32_t v = l.game_version;
    uint8_t player_size = frame_words(v, sample::player_meshes);
    uint8_t creature_size = frame_words(v, 1);

    // Key frames of one animation must be added back to back, since it stores just the offset of
    // its first one. The list holds one angle per mesh.
    uint32_t stand = add_key_frame(l, {0, 0, 0}, 200);
    add_key_frame(l, {90, 0, 45}, 200);
    uint32_t rest = add_key_frame(l, {0, 0, 0}, 200);
    uint32_t creature_first = add_key_frame(l, {0}, 300);
    add_key_frame(l, {180}, 300);
    uint32_t creature_last = add_key_frame(l, {270}, 300);

    // Player: animation 0 has two key frames, 1 to 103 one each; 0 and 103
    // lead to each other through a state change.
    animation first = make_animation(stand, player_size, 0, 1, 0, 0);
    first.state_id = 2;
    // Speeds and accelerations are 16.16 fixed point: 0x00020000 is 2 units a frame, 0x00018000
    // further down is 1.5.
    first.speed = 0x00020000;
    first.num_state_changes = 1;
    first.state_change_offset = 0;
    l.animations.push_back(first);
    for (uint16_t k = 1; k < sample::player_animations; ++k) {
        // Animation k sits on the single frame k + 1 and names itself as successor, so it loops
        // there: animation 103 holds frame 104.
        animation a = make_animation(rest, player_size, uint16_t(k + 1), uint16_t(k + 1), k,
                                     uint16_t(k + 1));
        a.state_id = k;
        l.animations.push_back(a);
    }
    // This reference is good only until the next push_back on the animations, which may move them,
    // so the creature's come after its last use.
    animation& last = l.animations.back();
    last.speed = 0x00018000;
    last.accel = 0x00000800;
    if (v >= tr4) {
        last.speed_lateral = -0x00010000;
        last.accel_lateral = 0x00004000;
    }
    last.num_state_changes = 1;
    last.state_change_offset = 1;
    // Each entry is a wanted state, a dispatch count and the first dispatch. State 1 uses dispatch
    // 0, which leads from frames 0 to 1 to animation 103 at frame 104; state 2 uses dispatch 1,
    // from frame 104 back to animation 0.
    l.state_changes = {{1, 1, 0}, {2, 1, 1}};
    l.anim_dispatches = {{0, 1, 103, 104}, {104, 104, 0, 0}};
    l.count_only.anim_commands = 3;

    // Creature: animation 104 with two key frames, 105 with one.
    l.animations.push_back(make_animation(creature_first, creature_size, 0, 1, 105, 2));
    l.animations.push_back(make_animation(creature_last, creature_size, 2, 2, 104, 0));

    // Head above the torso (saved matrix), arm from the torso again.
    l.mesh_trees = {{2, {0, -300, 0}}, {1, {280, -100, 0}}};

    moveable player;
    player.object_id = sample::player_id;
    player.num_meshes = sample::player_meshes;
    player.starting_mesh = 1;
    player.mesh_tree_offset = 0;
    player.frame_offset = stand;
    player.animation_index = 0;
    l.moveables.push_back(player);

    moveable creature;
    creature.object_id = sample::creature_id;
    creature.num_meshes = 1;
    creature.starting_mesh = 4;
    // The offset counts 32-bit words: the player's two tree nodes take four each, so 8 is the end
    // of the list. A model of one mesh has no node to read.
    creature.mesh_tree_offset = 8;
    creature.frame_offset = creature_first;
    creature.animation_index = sample::player_animations;
    l.moveables.push_back(creature);
}

void add_sprites_and_entities(level& l) {
    for (int b : sample::sprite_blocks) {
        sprite_texture t;
        t.tile = 0;
        // The colour page has four blocks to a row: block 13 is column 1 of row 3, block 14 column
        // 2.
        t.x = static_cast<uint8_t>((b % 4) * block_pixels);
        t.y = static_cast<uint8_t>((b / 4) * block_pixels);
        t.width = t.height = block_pixels * 256;
        t.left = -256;
        t.top = -512;
        t.right = 256;
        t.bottom = 0;
        l.sprite_textures.push_back(t);
    }
    // The length is stored negative, so -1 means one sprite; the last number is its sprite
    // texture.
    l.sprite_sequences = {{sample::sprite_item_id, -1, 0}, {sample::second_sprite_id, -1, 1}};

    entity player;
    player.object_id = sample::player_id;
    player.room = 0;
    player.position = {sample::origin_x + 2560, 0, sample::origin_z + 2048};
    player.angle = 0x4000;
    player.intensity1 = player.intensity2 = 0x1000;
    l.entities.push_back(player);

    // Copied from the player to keep its light intensities; id, room, place and angle are then
    // replaced.
    entity creature = player;
    creature.object_id = sample::creature_id;
    creature.room = 1;
    creature.position = {sample::origin_x + 5120, 0, sample::origin_z + 2048};
    creature.angle = 0x8000;
    l.entities.push_back(creature);

    entity item = player;
    item.object_id = sample::sprite_item_id;
    item.room = 2;
    item.position = {sample::origin_x + 8192, 0, sample::origin_z + 2048};
    item.angle = 0;
    l.entities.push_back(item);
    l.count_only.cameras = 1;
}

void add_light_room(level& l, int index, int16_t vertex_light, bool lamp) {
    namespace lr = light_rooms;
    box_room_spec s;
    // Rooms are 6 sectors, 6144 units, wide and 8192 apart, which leaves 2048 units between them
    // on each axis.
    s.x = s.z = lr::origin + index * lr::step;
    s.num_x = s.num_z = lr::cells;
    s.floor_texture = lr::floor_block;
    s.wall_texture = lr::wall_block;
    s.ceiling_texture = lr::ceiling_block;
    s.box_index = static_cast<uint16_t>(index);
    room r = box_room(l, s);
    // The vertex light and the lamp list are replaced after box_room, so that just the given light
    // and lamp tell the rooms apart.
    for (room_vertex& v : r.vertices) v.lighting = vertex_light;
    r.ambient_intensity1 = r.ambient_intensity2 = lr::bright;
    r.lights.clear();
    if (lamp) {
        room_light light;
        light.position = {s.x + lr::player_x, -512 - 256, s.z + lr::player_z};
        light.intensity1 = light.intensity2 = 8191;
        light.fade1 = light.fade2 = 1024;
        r.lights.push_back(light);
    }
    for (int k = 0; k < 2; ++k) {
        room_static_mesh placed;
        placed.position = {s.x + lr::static_x[k], -256, s.z + lr::static_z};
        placed.intensity1 = placed.intensity2 = static_cast<uint16_t>(k == 0 ? lr::bright : lr::dark);
        placed.object_id = sample::static_id;
        r.static_meshes.push_back(placed);
    }
    l.rooms.push_back(r);
    // In file units without a switch to sectors, as this step serves a first-generation level
    // only. Room 0's box runs from 62464 to 66560 on both axes.
    box b;
    b.z_first = s.z + 1024;
    b.z_second = s.z + (lr::cells - 1) * 1024;
    b.x_min = s.x + 1024;
    b.x_max = s.x + (lr::cells - 1) * 1024;
    l.boxes.push_back(b);
}

}  // namespace

level light_rooms_level(bool with_player) {
    level l;
    l.game_version = tr1;
    add_colour_page(l);
    add_light_room(l, 0, light_rooms::bright, true);
    add_light_room(l, 1, light_rooms::dark, false);
    add_light_room(l, 2, light_rooms::black, false);
    // The boxes are linked in a row although no portal joins the rooms.
    join_boxes(l, {{1}, {0, 2}, {1}});
    add_meshes(l);
    add_models(l);
    if (with_player) {
        entity player;
        player.object_id = sample::player_id;
        player.room = 0;
        player.position = {light_rooms::origin + light_rooms::player_x, 0,
                           light_rooms::origin + light_rooms::player_z};
        player.intensity1 = player.intensity2 = 0x1000;
        l.entities.push_back(player);
    }
    l.count_only.cameras = 1;
    return l;
}

level minimal_level(int32_t game_version) {
    level l;
    l.game_version = game_version;
    add_colour_page(l);
    box_room_spec s;
    s.num_x = s.num_z = 3;
    l.rooms.push_back(box_room(l, s));
    return l;
}

level sample_level(int32_t game_version) {
    level l;
    l.game_version = game_version;
    add_colour_page(l);
    add_rooms(l);
    add_meshes(l);
    add_models(l);
    add_sprites_and_entities(l);
    return l;
}

}  // namespace lw
