#pragma once
// The demo level: a small level made entirely in code, for anyone without
// game files and for the end-to-end tests of character control, in the
// layout of every generation with the same rooms, figure, animations and
// places. make_samples writes it to DIR/demo/ as DEMO.PHD, DEMO2.TR2,
// DEMO3.TR2, DEMO.TR4 and DEMO.TRC, with its places (a floor point in every
// room, the start and a run-up to the jump) in DIR/demo/places.txt. The
// fifth generation's rooms have no list of room sprites: there the plants
// in the rooms are sprite items (ids from room_sprite_item_first) instead.
//
// Twelve rooms joined by portals: an entrance hall with pillars, plants and a
// turning ornament; a dark corridor north to a pool hall, whose pool is a
// water room below it (a floor portal) with steps out; a staircase of
// 256-unit steps up to a sloped corridor that leads back down to the
// entrance (the loop); a shrine behind a swinging door, and beyond it a
// vault that only its door leads into, opened and shut by the switch on the
// shrine's west wall (Ctrl, facing it, with the level's triggers on); a dark corridor west
// to a chasm with a pit and stairs out of it, and beyond the chasm a ledge
// that only a running jump reaches, opening on a walled courtyard open to
// the sky with hills beyond its walls (the first generation has no sky
// model, so the sky is the window's clear colour). The stair hall's and the
// cistern's steps are sheer one-click (256-unit) risers, as the original
// levels build them (the player climbs them with step_height 256); the pit's
// stairs alone rise over 256-long ramps, which a capsule climbs without
// any step-up. The player is a 15-bone figure whose animations
// carry the first generation's numbers and whose state changes sit where
// the character state machine asks for them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "level_writer/level_desc.h"

namespace lw {

// The demo in the layout of game_version (tr1, tr2, tr3, tr4 or tr5).
level demo_level(int32_t game_version = tr1);

namespace demo {

// The generations the demo is written in, and the file name of each.
const int32_t generations[] = {tr1, tr2, tr3, tr4, tr5};
const char* file_name(int32_t game_version);

// World z of the entrance hall's floor. The level stands high above the
// world origin and south of it, so the engine's light (from the origin
// towards the camera) falls steeply onto floors and onto the walls that
// face south, the ones ahead of a player heading north from the start.
const int32_t ground = 20480;
// World y of the plan's origin: the map lies south of the world origin.
const int32_t plan_y = -16384;

// What the level holds; demo_level() checks itself against these.
const int room_count = 24;
const int page_count = 4;
const int player_bones = 15;
const int player_animations = 147;
// 15 bones, door, ornament (2), vault door, switch, lantern, 3 statics, and
// the things' collapsing floor, block, bridge, medipack, key and puzzle item
// (on the floor and in the inventory), keyhole, puzzle hole and its done
// look, the dangers' blade, dart and emitter, and the den's runner (7),
// flyer (3), the pistols' arms (15) and their flash
const int mesh_count = 65;
const int model_count = 25;  // player, door, ornament, vault door, switch, lantern, the things' twelve, the dangers' three, the den's four
const int static_mesh_count = 3;
const int sprite_texture_count = 2;
const uint32_t player_id = 0;
const uint32_t door_id = 57;       // a door: the collision script gives it bodies
const uint32_t ornament_id = 120;  // turns on its loop, no bodies
const uint32_t vault_door_id = 58;  // a door that opens and shuts through its states
const uint32_t switch_id = 55;      // the switch on the shrine's wall that works it
const uint32_t lantern_id = 121;
const uint32_t crate_id = 10;      // furniture: collides
const uint32_t pillar_id = 30;     // architecture: collides
const uint32_t pedestal_id = 31;
const int32_t plant_item_id = 190;  // a sprite item
const int32_t room_sprite_item_first = 191;  // fifth generation: the room sprites as items
const uint32_t arms_id = 1;     // the player's arms with the pistols (game/weapons.h)
const uint32_t runner_id = 7;   // the den's runner: the first generation's wolf
const uint32_t flyer_id = 9;    // and flyer: its bat
const uint32_t flash_id = 166;  // the pistols' muzzle flash

enum room_index : int {
    entrance_hall, north_corridor, pool_hall, stair_hall, slope_corridor, east_corridor,
    chasm_hall, west_corridor, courtyard, cistern, shrine, vault,
    things_corridor, block_hall, key_room, far_hall, climbing_yard,
    trap_hall, kill_shaft, lower_hall, tunnel, shaft, pool_room, creature_den
};
// The items the shrine's switch trigger names, by their index in the level.
const int vault_door_item = 9;
const int switch_item = 10;
extern const char* const room_names[room_count];

// The level's things north of the shrine (demo_things.cpp), on the plan's
// grid of cells (gx, gy): each cell's centre is world_at(1024 gx + 512,
// 1024 gy + 512).
namespace things {
const uint32_t collapsing_floor_id = 35, block_id = 48, bridge_id = 68, medipack_look_id = 108,
               puzzle_look_id = 114, puzzle_hole_id = 118, puzzle_done_id = 122, key_look_id = 133,
               keyhole_id = 137;
const int32_t key_id = 129, medipack_id = 93, puzzle_id = 110;  // on the floor
const double pit_floor = -512;                  // both pits', below the ground
const int door_gx = 1;                          // both doors' column
// Blocks A (pushed west onto the plate opens the block hall's door), B
// (a step north of it), C (block D north of it) and D, in the block hall.
const int block_cells[4][2] = {{-1, 21}, {5, 21}, {7, 21}, {7, 22}};
const int plate_cell[2] = {-2, 21};
const int key_cell[2] = {3, 23};
const int keyhole_cell[2] = {0, 26};     // in the key room, the plate on its north wall
const int collapse_cell[2] = {-3, 28};   // far hall, over the first pit
const int medipack_cell[2] = {-5, 28};
const int bridge_cell[2] = {4, 28};      // over the second pit
const int end_cell[2] = {7, 28};
const int puzzle_cell[2] = {6, 23};       // block hall
const int puzzle_hole_cell[2] = {3, 25};  // key room, the hole on its east wall
// Their items, in level order after the vault's switch.
const int first_block_item = 11, block_door_item = 15, key_item = 16, keyhole_item = 17, key_door_item = 18,
          collapsing_floor_item = 19, medipack_item = 20, bridge_item = 21, puzzle_item = 22, puzzle_hole_item = 23;
}  // namespace things

// Player animations by the first generation's numbers.
namespace anim {
const int run = 0, walk = 1, walk_to_stand = 2, run_to_stand = 8, stand_still = 11,
          turn_right = 12, turn_left = 13, running_jump = 17, fall = 23, land = 24,
          jump_up = 28, walk_back = 40, fast_turn_right = 44, sidestep_left = 65,
          sidestep_right = 67, fast_turn_left = 69, jump_prepare = 73, step_back = 88,
          jump_back = 75, jump_forward = 77, jump_left = 79, jump_right = 81, swim = 86,
          stand = 103, swim_stop = 108, tread = 110, climb_out = 111, dive = 112, surfacing = 114,
          surface_swim = 116, push_ready = 120, push_release = 121, pull = 122, push = 123,
          pickup_underwater = 130, use_key = 131, use_puzzle = 134, reach = 135, roll = 146;
// The moves (climbs, jumps with their take-offs, hangs, slides).
const int running_takeoff = 16, grab = 29, let_go = 30, climb_3 = 42, climb_2 = 50, climb_2_end = 51,
          slide = 70, slide_end = 71, slide_stop = 72, takeoff_back = 74, takeoff_forward = 76,
          takeoff_left = 78, takeoff_right = 80, jump_up_start = 91, reach_start = 94, reach_hold = 95,
          hang = 96, pull_up = 97, pull_up_end = 102, slide_back_start = 104, slide_back = 105,
          slide_back_end = 106, shimmy_left = 136, shimmy_right = 137;
// The deaths.
const int fall_death = 25, underwater_death = 124, run_death = 133, stand_death = 138;
}

// A spot on a floor, world coordinates of the feet, and the heading (the
// entity's rot.x in degrees: 0 faces north, 90 west).
struct place {
    int room;
    double x, y, z;
    double heading;
};
// One floor spot per room, in room order.
std::vector<place> room_places();
// Where the level puts the player.
place start_place();
// Facing west on the chasm's near side, the edge 2048 ahead: running from
// here for about one second, then jumping, lands on the far ledge.
place jump_start();
// The chasm: its near edge and the far ledge start along x (world), the
// ledge's floor and the pit's floor heights.
struct chasm_plan {
    double near_edge_x, far_ledge_x, ledge_z, pit_z;
};
chasm_plan chasm();

// The demo's sound (the writer's demo_sound.cpp): its sound ids, the tone
// of each one's sample, and where its two ambient sources stand (world
// coordinates). The sounds carry eight cells.
namespace sound {
const uint16_t footstep = 0, door = 1, ambient_courtyard = 2, ambient_pool = 3;
const double footstep_hz = 2000, door_hz = 500, courtyard_hz = 1200, pool_hz = 3000;
struct spot {
    double x, y, z;
};
spot courtyard_source();  // half a cell above the courtyard's floor
spot pool_source();       // the middle of the pool's surface
}  // namespace sound
// The sounds as text: "sound NAME ID HZ" per sound, then "source NAME X Y
// Z" per ambient source.
std::string sounds_text();

// The climbing yard (demo_yard.cpp), east of the east corridor, on the
// plan grid (cells of 1024; heights above the ground).
namespace yard {
const int first_cell_x = 11, first_cell_y = -4, cells_x = 13, cells_y = 12;
const double ceiling = 4096;
const double block_2 = 512, block_3 = 768, block_4 = 1024;  // the blocks along the north wall
// Two-click blocks between them that refuse a climb: one with its roof this
// far above its top, one whose top falls back to the yard's floor across
// its cell; the ledge's north end has its roof as low.
const int low_roof_x = 15, falling_top_x = 18;
const double low_head_room = 512;
const double ledge = 1280;                                  // along the east wall, cells y 0 to 4
const int ledge_first_y = 0, ledge_last_y = 4;
const double pit = -1536, slope_drop = 768;  // the slope falls 768 over each of its two cells
const int gap_first_x = 19;                  // the gap: cells x 19 and 20
// Facing north a cell short of the two- and three-click blocks (and of the
// low-roofed and falling-topped ones), and against the four-click wall;
// facing east a cell short of the ledge (a standing jump forward reaches
// it), there and at its low-roofed end; on the slope's upper cell facing
// down it (south); facing east two cells short of the gap, and at its edge.
place climb_2();
place climb_3();
place low_roof();
place falling_top();
place wall_4();
place ledge_jump();
place ledge_jump_low_roof();
place slide();
place run_up();
place gap_edge();
}  // namespace yard

// The dangers south of the chasm hall (demo_dangers.cpp), on the plan
// grid (cells of 1024; heights above the ground): the trap hall's corridor
// (x -7 and -6, from y -6 south to -16) with two rows of pads that wake a
// dart emitter each and a swinging blade started by the trigger on the row
// before it; its hall (x -4 to 3, y -16 to -9), whose walkway runs round
// a pit into the kill shaft (x -3, -2) and one into the lower hall (x 0 to
// 3, y -14 to -11); the lower hall's passage east to the pool of the
// flooded tunnel (x 5 to 11, y -13, -12), whose east end dives into the
// shaft (x 10, 11, y -11 to -7) up to the pool room (x 4 to 11, y -9 to
// -6), whose corridor leads back to the walkway.
namespace dangers {
const uint32_t blade_id = 36, dart_id = 39, emitter_id = 40;
const double hurt_drop = 4096;    // 16 clicks: hurts
const double kill_drop = 6144;    // 24 clicks, onto a killing floor
const double tunnel_floor = -8192;
const double shelf = 512;         // the water over the shelves at the tunnel's and the shaft's ends
const double blade_swing = 50;    // degrees either way
const int emitter_cells[2][2] = {{-7, -8}, {-6, -10}};  // facing east, facing west
const int pad_rows[2] = {-8, -10};                      // the row of pads for each
const int blade_row = -13;         // the trigger is on the row before it, -12
const int safe_cell[2] = {-2, -11};  // the kill shaft's one floor without the kill function
const int medipack_cell[2] = {4, -12};
// Their items, in level order after the things'.
const int first_emitter_item = 24, blade_item = 26, medipack_item = 27;
// Places: on the first pad, two rows before the blade and under it, on the
// walkway at the hurting and the killing pit's edge (facing them), in the
// lower hall at the pool's edge, on the shaft's shelf under the pool room.
std::vector<std::pair<const char*, place>> named_places();
}  // namespace dangers

// The den (demo_creatures.cpp), north of the climbing yard, on the plan
// grid: a hall of pillars with a pit, its doorway from the yard's north
// wall, the pad just inside it that wakes its runner and its flyer.
namespace den {
const int first_cell_x = 11, first_cell_y = 8, cells_x = 13, cells_y = 10;
const double ceiling = 3072, pit_floor = -1024;
const int pillar_cells[4][2] = {{15, 11}, {15, 12}, {19, 13}, {19, 14}};
const int pit_cells[2][2] = {{17, 15}, {18, 15}};  // from, to
const int doorway_x[2] = {21, 22};  // cells y 8, from the yard's 7
const int pad_y = 9;
const int runner_cell[2] = {16, 16};  // asleep, facing south
const int flyer_cell[2] = {20, 12};   // hanging 256 under the ceiling
const int runner_item = 28, flyer_item = 29;
}  // namespace den

// The places as text, one per line: "room <index> <name> x y z heading",
// then "start ..." and "jump_start ..." with the same fields, the dangers'
// places by their names, and "chasm near_edge_x far_ledge_x ledge_z
// pit_z".
std::string places_text();

}  // namespace demo
}  // namespace lw
