#pragma once
// The entities of a level, made from the world's items (world/items_build.h):
// every item becomes an entity in its room, the item with object id 0
// becomes the player (in animation 103, falling, with its capsule); a
// colliding item gets its bone bodies. The bodies need the physics world.
// Last, the items' start state (game/items.h).
// Runs once per level load, after the world and its physics bodies are
// built; entities_release frees what it made, bodies included, and runs
// before the world is released.
struct world;

void entities_build(world& w);
// Every entity of the list and the player, released and freed.
void entities_release(world& w);
