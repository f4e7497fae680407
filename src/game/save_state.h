#pragma once
// Save files: which level is loaded and where the player character stands,
// how it is turned and which animation frame it shows, as a small text file
// in the block syntax of config.cfg:
//
//   3
//   "data/tr1/data/LEVEL1.PHD"
//   LARA
//   {
//   	pos 	...	...	...
//   	rot 	...
//   	anim 	anim	frame	time
//   	room 	index	1	1
//   	move 	movetype
//   	health 	hit points	(with player_health 1)
//   	air 	frames
//   }
//
// and, while the cvar "save_items" is 1, the level's things after it: the
// inventory, every item's state, the figures, the flips
// (game/save_items.h).
//
// A block without health and air (written before them, or with
// player_health 0) loads with full health and air. While the player is
// dead nothing is saved, the exit's save neither.
//
// A name containing "/" or "\" is used as the path, any other lands in the
// folder "save" (which is not created). A save is written to a temporary
// file of its writer's own, "NAME.tmp.PID" (created new, never through a
// link), synced to disk and renamed over the old file, so a failed save
// leaves the previous one whole and of two engines saving one name the last
// rename wins. Loading a save of another level loads that level first; then
// only the player character changes. While "save_items" is 1 a save with
// the level's things loads its level afresh even when it is the one
// running (where it cannot start again, the things go into it as it is),
// and the things are then set as saved. A save of another level that
// cannot be loaded changes nothing. A load ends the figures of a level's end.
#include <cstdio>
#include <string>

struct entity;
struct world;

// Loads the level of a save that names another one, false when the file is
// not a level it can load; the application shell installs its level loading
// at start-up. Without one, saves of other levels are refused.
using level_loader = bool (*)(const char* path);
void save_set_level_loader(level_loader loader);

// 1 on success, 0 (with a warning) when the file cannot be written or the
// name has a temporary's form, and (with a console line) while the player
// is dead.
int save_state(const char* name);
// The quick save of F6 and F7.
constexpr char quick_save_name[] = "qsave.txt";
// The name of the save this run last wrote or loaded; before any, the
// quick save when its file is there; "" when there is neither.
std::string save_last_name();
// Removes the temporaries in "save" whose writer is gone (a save cut short
// by a kill); those of a live process stay. Called once at start.
void save_remove_stale_temporaries();
// A file that cannot be read whole (missing, not a regular file, larger
// than text_file_max_bytes), that names a level path longer than any path
// or whose level cannot be loaded is a warning; parse problems go to
// d_log.txt, the first few of them verbatim (log_problem). Returns 0.
int load_state(const char* name);

// The character's block; nothing without a character.
void write_entity_block(FILE* file, const entity* character);
// Reads one "{ ... }" block at *pos into the character (advancing *pos):
// the number of recognised properties, -1 when the block does not open
// with "{", 0 (the block skipped) without a character. Rooms are looked up
// in w; a character with a body that was given a position has its body put
// there (entity_place_body), unless that place lies in no room or in a
// solid cell: then it starts at the level's start (its own item's place),
// with a warning.
int parse_entity_block(const char** pos, world& w, entity* character);
