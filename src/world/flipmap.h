#pragma once
// Flipmaps: a room with an alternate room swaps places with it when the
// level flips it. Only the room in place is looked up (world_find_room),
// drawn through portals (room_in_place) and collided with (the physics
// world follows in_place); bodies stay where they are. The first three
// generations flip every such pair at once, whatever the flip number; the
// fourth and fifth flip the pairs of alternate group N. Alternates start
// out of place.
#include <cstdint>

struct room;
struct world;

// Pairs every room with its alternate (alternate_of), in room order. A link
// that would pair a room with itself, or put a room in two pairs (a chain,
// a cycle, two rooms with one alternate), is dropped, as a damaged level's
// would leave a room in place in no flip state: every room then stands in
// place in one of them.
void world_pair_alternates(world& w);
// Every alternate out of place, no flip flipped (the flip state of a world
// without rooms cleared).
void world_flips_reset(world& w);
// Toggles flip n (0 .. flip_count - 1; others do nothing); false when no
// room changed.
bool world_flip(world& w, int n);
// Toggles every flip that has rooms.
bool world_flip_all(world& w);
bool world_is_flipped(const world& w, int n);
// The room standing in r's place now: r, or the other room of its pair.
room* room_in_place(world& w, room* r);
