#pragma once
// The save's block of the level's things, written after the character's
// block while the cvar "save_items" is 1 (and read only then):
//
//   ITEMS
//   {
//   	carried 	OBJECT	COUNT        one line a kind carried, in order
//   	figures 	SECONDS	PICKUPS      the level's time and pickups taken
//   	secret  	NUMBER               a secret found
//   	flip    	N	MASK	ONCE	FLIPPED
//   	camera  	N                    a "once" camera that has cut
//   	item    	INDEX	ACTIVE	MASK	ONCE	REVERSED	INVISIBLE	TIMER
//   	        	TAKEN	STEP	STEP_VALUE	X	Y	Z
//   	pose    	INDEX	MODEL	ANIM	FRAME	TIME	GOAL   an item's entity
//   	creature	INDEX	MODE	HIT_POINTS	HUNTING	HEADING  (game/creature.h;
//   	        	MODE 0 waits, 1 awake, 2 dead)
//   	dart    	INDEX	X	Y	Z	HEADING	FLOWN   a dart emitter's dart in flight
//   	        	(game/traps.h): where it is, its heading, the units it has flown
//   }
//
// A save without it (one written before, or with the cvar 0) leaves the
// things as the level's load left them. Read, it lands every dart in flight
// first, so only the save's fly on. Read into the level the save names,
// after its character block; a line naming an item, flip or camera the
// level does not have, a model it does not have or a number that is not
// finite is skipped, and so is a kind carried that is neither a pickup of
// the level's generation nor a model or sprite of the level (one line in
// d_log.txt counts those).
#include <cstdio>

struct world;

void write_items_block(FILE* file, const world& w);
// Reads the block at *pos (advancing it): the number of lines read, -1 when
// it does not open with "{".
int parse_items_block(const char** pos, world& w);
