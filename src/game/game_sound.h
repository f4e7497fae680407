#pragma once
// What the game hands the sound system (sound/sound.h): a listener at the
// camera, and the play-sound commands of the animations (world/model.h) at
// their frames, at their entity's position, with the entity as the owner
// of any loop. From the second generation on a command may be for land or
// for water only; it sounds only where the entity's room is of that kind.
#include <cstdint>

#include "sound/sound.h"

struct camera;
struct entity;

// The camera's eye, its view and up directions, under water in a water room.
sound_listener camera_listener(const camera& c);

// The commands of key frames first .. last of the entity's animation.
void entity_frame_sounds(const entity& e, uint32_t first, uint32_t last);
// A new animation has started: the last one's loops end and the key frame
// it starts at sounds.
void entity_animation_sounds(const entity& e);
