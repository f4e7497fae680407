/*
 * Turns the camera into a listener and key frames into sounds. Each play-sound command that falls
 * in a range of frames plays at the entity's position with the entity's address as owner, the same
 * key by which a newly started animation ends the old loops.
 */
#include "game/game_sound.h"

#include "game/camera.h"
#include "game/entity.h"
#include "world/model.h"
#include "world/world.h"

namespace {

// anim_command::where of a sound for land or for water only.
constexpr uint8_t where_land = 1;
constexpr uint8_t where_water = 2;

bool in_water(const entity& e) { return e.ref && e.ref->room && (e.ref->room->flags & 1); }

}  // namespace

sound_listener camera_listener(const camera& c) {
    sound_listener l;
    l.position = c.pos;
    l.forward = {c.view_dir[0], c.view_dir[1], c.view_dir[2]};
    l.up = {c.up_dir[0], c.up_dir[1], c.up_dir[2]};
    l.under_water = c.current_room && (c.current_room->flags & 1);
    return l;
}

void entity_frame_sounds(const entity& e, uint32_t first, uint32_t last) {
    const model_animation* a = entity_animation(e);
    if (!a || a->commands.empty() || !sound_active()) return;
    const uint8_t here = in_water(e) ? where_water : where_land;
    for (uint32_t f = first; f <= last; ++f)
        for (const anim_command& c : a->commands) {
            if (c.kind != anim_play_sound || !anim_command_in_key_frame(*a, c, f)) continue;
            // A where of 0 sounds anywhere; a command with 2 in a dry room, where here is 1, is
            // skipped.
            if (c.where != 0 && c.where != here) continue;
            sound_play(c.id, entity_position(e), &e);
        }
}

void entity_animation_sounds(const entity& e) {
    // Ending loops must come first, or it would cut off a loop that the starting frame has just
    // begun.
    sound_end_loops(&e);
    if (e.frame >= 0) entity_frame_sounds(e, static_cast<uint32_t>(e.frame), static_cast<uint32_t>(e.frame));
}
