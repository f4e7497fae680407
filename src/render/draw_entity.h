#pragma once
// Drawing entities: a skeletal model in one key frame walked with the GL
// matrix stack as its bones were posed at load, the player's joint meshes,
// the entities of a visible room, and the player's status lines.
//
// Same GL expectations as render/draw.h: every call leaves the matrix stack
// depth, GL_CULL_FACE and GL_TEXTURE_2D as it found them.

struct animated_model;
struct bone_overrides;
struct entity;
struct key_frame;
struct matrix4;
struct render_mesh;
struct room;

// The entity's model in its current key frame (nothing once it was drawn
// this frame, or while it is hidden); with the volumes view also its
// volume's outline.
void draw_entity(const entity& e);
// The model in one key frame, in the current GL frame, its bones' meshes
// and local matrices replaced where overrides give them (game/entity.h)
// and the overrides' extra meshes drawn; the caller saves and restores the
// model-view matrix around it.
void draw_model_frame(const key_frame& f, const animated_model& m, const bone_overrides* overrides = nullptr);
// A joint mesh of the player at a bone with local matrix L: vertices linked
// to their own bone follow it, the others keep the parent bone's orientation.
void draw_joint_mesh(const render_mesh& m, const matrix4& local);

// The room's entities not drawn yet this frame, those visible through the
// room's frustums; every one is marked drawn.
void draw_room_entities(room& r);
// Clears the drawn flag of every entity in the room's object list.
void room_reset_entity_flags(room& r);

// The player's movetype line, its capsule, and its room line with the
// number of collision objects, at the bottom right of the picture.
void draw_player_status();
