#pragma once
// Camera cuts: a trigger's camera action shows the view from one of the
// level's fixed cameras (world::cameras) for a while, and its look-at
// action turns that view toward an item; then the follow camera comes back.
// While the cvar "cam_cuts" is 0 both actions are only logged.
//
// The camera action's second word: bits 0-7 the seconds it lasts (0 counts
// as one second), bit 8 "once" (that camera cuts once per level), bit 15
// the end of the trigger's action list. Bits 9-13 are kept but do nothing:
// the cut is at once. A look-at without a camera action turns the follow
// camera's view toward the item for the trigger's timer (at least a
// second). A trigger that keeps firing (the player stays on it) does not
// cut again until it has stopped firing for a frame.
//
// The view is the game's: the cut record lives here from the level's start
// (camera_cut_reset) and is applied to the camera after the follow camera
// has placed it, in character mode only (not in free look or noclip).
#include <cstdint>

struct camera;
struct floor_action;
struct world;
struct world_trigger;

bool camera_cuts_enabled();
// No cut, no look, nothing fired: at every level start.
void camera_cut_reset();
// A camera (action 1) or look-at (action 6) action of trigger t.
void camera_cut_fire(world& w, const world_trigger& t, const floor_action& a);
// One frame of dt seconds: the time runs, and while a cut or a look lasts
// the camera shows it.
void camera_cut_update(world& w, camera& cam, float dt);
// The fixed camera shown now, -1 for none.
int camera_cut_current();
