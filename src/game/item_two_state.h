#pragma once
// What doors, trapdoors and switches share: a model with two states (0 and
// 1, and a change between them) whose animation heads for its "on" state
// while the item is active and back to its first animation's state while
// it is not, with bone bodies that follow the animation. They move only
// while the cvar "triggers" is 1, as the triggers that work them.
#include <cstdint>

#include "game/item_kinds.h"

struct animated_model;
struct key_frame;
struct level_item;
struct world;

// Every state of its animations and their changes is 0 or 1, and there is
// a change between them.
bool two_state_model(const animated_model& m);
// The item's entity has a two-state model.
bool two_state_item(const level_item& item);
// The kind of a two-state item whose id the generation's table does not
// name, from its model's shut pose: a door when its leaf fills a doorway on
// an edge of the item's cell, a trapdoor when it lies flat over the cell, a
// switch otherwise; none for an item without a two-state model.
item_kind two_state_kind_by_model(const level_item& item);

// Bone bodies whatever the collide script says, the room it was placed in
// kept, and the resting pose of its start state taken at once.
void two_state_start(world& w, uint32_t index);
// Heads for the state its activation asks for.
void two_state_follow(world& w, uint32_t index);
// The first key frame of the model's first animation: a door's shut pose.
const key_frame* two_state_rest_frame(const level_item& item);
