#pragma once
// The level's items as the world keeps them: every item whose object id has
// a skeletal model (its own, or the stand-in the override script names)
// becomes a world item, from which the game makes its entities; an item
// without a model but with a sprite becomes a sprite placed in its room.
// Other items are dropped, and so are the first generations' object 83.
// The first player item (object id 0) gets the player's skin. Runs once per
// level load, after the rooms and the models.
struct level_scripts;
struct tr_level;
struct world;

void items_build(world& w, const tr_level& level, const level_scripts& scripts);
// The level's fixed cameras, in level order (world::cameras).
void cameras_build(world& w, const tr_level& level);
