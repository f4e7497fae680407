#pragma once
// What an animation's commands do when it ends (world/model.h,
// level/anim_commands.h), with char_anim_commands 1; with 0 they do
// nothing. entity_advance calls it once each time the current animation
// runs past its last key frame, before the next animation starts (or the
// last frame is held):
//   set position   moves the entity's origin in its own axes: file x to the
//                  side, y down, z forward; a body moves with it (a climb
//                  so ends on top of the block)
//   jump velocity  gives the entity its jump: fall_speed and jump_speed
//                  (units per frame at 30 a second), and marks it in_arc;
//                  the character's jump arcs (game/character_fall.h) fly it
//   empty hands    nothing is held, so there is nothing to empty
//   kill           the entity plays no more: it holds the last key frame
//                  from then on
// Play sound and effect act at their own frames, not here.
struct entity;
struct model_animation;

void entity_end_commands(entity& e, const model_animation& a);
