/*
 * Draws animated models by letting the GL matrix stack follow the bone tree, plus the player's
 * joint meshes and status lines. The per-room pass tests an entity's volume against the room, then
 * hands it to the entity drawer, which sets its light, applies its transform and walks the bones
 * of its current key frame. The drawn flag joins these steps: the room pass sets it, the entity
 * drawer only reads it, and it has to be cleared before the entity can appear again.
 */
#include "render/draw_entity.h"

#include <GL/gl.h>

#include <cstdio>

#include "console/engine_state.h"
#include "game/entity.h"
#include "physics/physics.h"
#include "render/draw.h"
#include "render/draw_light.h"
#include "render/draw_physics.h"
#include "render/frame.h"
#include "render/frustum.h"
#include "render/renderer.h"
#include "world/model.h"
#include "world/render_mesh.h"
#include "world/world.h"

namespace {

// Sizes the stack buffers of draw_joint_mesh, which skips faces with more vertices than this.
constexpr uint32_t joint_face_vertices = 4;
// Deeper bone trees than this are drawn flattened rather than overflowing
// the GL matrix stack (32 entries at least), which would unbalance it.
constexpr int bone_stack_limit = 16;

// v' = Lᵀ·v over the rotation part of L.
void rotate_back(float* dst, const float* v, const matrix4& l) {
    // The matrix is stored by columns, so a dot product with each column multiplies by the
    // transpose, which undoes a pure rotation. A quarter turn about z has the columns (0,1,0) and
    // (-1,0,0), and takes (0,1,0) back to (1,0,0).
    const float* m = l.m;
    dst[0] = m[0] * v[0] + m[1] * v[1] + m[2] * v[2];
    dst[1] = m[4] * v[0] + m[5] * v[1] + m[6] * v[2];
    dst[2] = m[8] * v[0] + m[9] * v[1] + m[10] * v[2];
}

}  // namespace

void draw_entity(const entity& e) {
    if (e.drawn || e.hidden) return;
    if ((renderer.render_flags & render_volumes) && e.volume) draw_volume_outline(*e.volume);
    // Looked up after the outline is drawn, so an entity without a model or frame still shows its
    // volume.
    const key_frame* f = entity_key_frame(e);
    if (!e.model || !f) return;
    light_entity(e);
    glPushMatrix();
    glMultMatrixf(e.transform.m);
    draw_model_frame(*f, *e.model, e.overrides);
    glPopMatrix();
}

void draw_model_frame(const key_frame& f, const animated_model& m, const bone_overrides* overrides) {
    if (renderer.render_flags & render_axes) draw_axes(1000.0f);
    // The smaller count bounds the walk, so neither array is read past its end: 15 poses on a
    // 14-bone model draw 14 bones.
    const uint32_t bones = f.bone_count < m.bones.size() ? f.bone_count : static_cast<uint32_t>(m.bones.size());
    if (bones == 0 || !f.poses) return;
    if (overrides) {
        // The extra meshes are placed in the model's frame.
        for (int i = 0; i < overrides->extra_count && i < bone_overrides::extra_limit; ++i) {
            glPushMatrix();
            glMultMatrixf(overrides->extra[i].m);
            draw_mesh(*overrides->extra_mesh[i]);
            glPopMatrix();
        }
    }
    auto mesh_of = [&](uint32_t k) -> const render_mesh* {
        if (overrides && k < bone_overrides::bone_limit && overrides->mesh[k]) return overrides->mesh[k];
        return m.bones[k].mesh;
    };
    auto local_of = [&](uint32_t k) -> const matrix4& {
        if (overrides && k < bone_overrides::bone_limit && ((overrides->posed >> k) & 1)) return overrides->local[k];
        return f.poses[k].local;
    };
    // The root goes straight onto the caller's matrix without a push, so the caller's own push and
    // pop must enclose this call.
    glMultMatrixf(local_of(0).m);
    if (const render_mesh* mesh = mesh_of(0)) draw_mesh(*mesh);
    int depth = 0;
    for (uint32_t k = 1; k < bones; ++k) {
        const model_bone& bone = m.bones[k];
        // The pop comes before the push, so a bone with both flags (value 3) returns to the saved
        // matrix and saves it again for the next branch: depth goes 1, 0, 1.
        if ((bone.flags & 1) && depth > 0) {
            glPopMatrix();
            depth--;
        }
        if ((bone.flags & 2) && depth < bone_stack_limit) {
            glPushMatrix();
            depth++;
        }
        const matrix4& local = local_of(k);
        glMultMatrixf(local.m);
        if (const render_mesh* mesh = mesh_of(k)) draw_mesh(*mesh);
        if (bone.joint_mesh) draw_joint_mesh(*bone.joint_mesh, local);
    }
    for (; depth > 0; depth--) glPopMatrix();
}

// The current matrix already ends in L, so a vertex multiplied by the transpose of L comes out as
// L·Lᵀ·v = v: turned with the parent, but placed at this bone's origin. This holds only while L's
// upper part is a pure rotation.
void draw_joint_mesh(const render_mesh& m, const matrix4& local) {
    glEnable(GL_CULL_FACE);
    size_t cursor = 0;
    float positions[3 * joint_face_vertices];
    float normals[3 * joint_face_vertices];
    for (uint32_t i = 0; i < m.polygon_count; ++i) {
        const polygon& p = m.polygons[i];
        const size_t first = cursor;
        // Links are numbered through all faces in order, so the cursor must advance before any
        // skip. With faces of 4, 5 and 3 vertices the second is skipped, yet the third still
        // starts at link 9.
        cursor += p.vertex_count;
        if (p.vertex_count == 0 || p.vertex_count > joint_face_vertices) continue;
        if (p.transparency != 0 && p.transparency != 1) continue;
        for (uint32_t v = 0; v < p.vertex_count; ++v) {
            const uint8_t link = first + v < m.vertex_links.size() ? m.vertex_links[first + v] : 0;
            if (link == 1) {
                for (int c = 0; c < 3; ++c) {
                    positions[3 * v + c] = p.positions[3 * v + c];
                    normals[3 * v + c] = p.normals[3 * v + c];
                }
            } else {
                rotate_back(&positions[3 * v], &p.positions[3 * v], local);
                rotate_back(&normals[3 * v], &p.normals[3 * v], local);
            }
        }
        draw_textured_face_arrays(p, p.transparency == 1, positions, normals);
    }
    draw_mesh_normals(m);
    glDisable(GL_CULL_FACE);
}

void draw_room_entities(room& r) {
    for (object_ref* ref = r.objects; ref; ref = ref->next) {
        if (ref->kind != object_entity || !ref->object) continue;
        entity& e = *static_cast<entity*>(ref->object);
        if (e.drawn) continue;
        if (e.volume && room_test_volume(*e.volume, r)) draw_entity(e);
        // Set after the draw, because draw_entity returns at once on a set flag. Entities that
        // fail the test or have no volume are marked too.
        e.drawn = 1;
    }
}

void room_reset_entity_flags(room& r) {
    for (object_ref* ref = r.objects; ref; ref = ref->next)
        if (ref->kind == object_entity && ref->object) static_cast<entity*>(ref->object)->drawn = 0;
}

void draw_player_status() {
    const world* w = renderer.world;
    if (!w || !w->player) return;
    const entity& player = *w->player;
    char text[256];
    const int x = screen_settings.width - 380;
    snprintf(text, sizeof(text), "movetype = %d (1 - floor, 4 - freefall)", player.movetype);
    draw_text(x, 72, text);
    if (player.body) {
        // The capsule drawer takes the half length of the cylinder alone, so the cap radius is
        // taken off the full half height.
        draw_capsule(player_capsule_radius, player_capsule_half_height - player_capsule_radius,
                     physics_body_transform(player.body));
    }
    if (player.ref && player.ref->room) {
        snprintf(text, sizeof(text), "room = %d, co = %d", static_cast<int>(player.ref->room->index),
                 physics_object_count());
        draw_text(x, 28, text);
    }
}
