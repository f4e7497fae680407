/*
 * Sets the fixed-function light and texture state for drawing the world in the level's light, and
 * puts it back afterwards. An outer begin/end pair sets the doubling texture stage and the flag
 * that the lighting calls check before touching GL. Between them, light 0 is recoloured for each
 * mesh or entity, while room faces briefly swap in a full ambient light. The inner pairs save GL's
 * state in one static record each, so a pair must be closed before it is opened again.
 */
#include "render/draw_light.h"

#include <GL/gl.h>

#include "game/entity.h"
#include "render/renderer.h"
#include "world/world.h"

namespace {

// How an entity's light splits between the even part and the part from the
// camera's direction, which keeps its shape readable.
constexpr float entity_ambient_share = 0.5f;
// The two shares add up to 1, so a surface facing the light gets the full level light and one
// turned away gets half. A light of 0.5 splits into 0.25 and 0.25, which the texture stage doubles
// to 1.0 facing and 0.5 turned away.
constexpr float entity_diffuse_share = 0.5f;

void set_light0(const light_rgb& ambient, const light_rgb& diffuse) {
    const GLfloat a[4] = {ambient.r, ambient.g, ambient.b, 1.0f};
    const GLfloat d[4] = {diffuse.r, diffuse.g, diffuse.b, 1.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, a);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, d);
}

light_rgb scaled(const light_rgb& c, float s) { return {c.r * s, c.g * s, c.b * s}; }

// What untextured_begin and room_faces_begin change, read before they do
// and set back by their ends (kept by hand: see render/gl_state.h).
struct untextured_kept {
    GLboolean alpha_on = GL_FALSE, texture_on = GL_FALSE;
    GLint alpha_func = GL_ALWAYS, texture = 0, env_mode = GL_MODULATE, combine_rgb = GL_MODULATE,
          combine_alpha = GL_MODULATE;
    GLfloat alpha_ref = 0.0f, rgb_scale = 1.0f;
};
untextured_kept untextured_state;

struct room_faces_kept {
    GLfloat model_ambient[4] = {0, 0, 0, 1}, ambient[4] = {0, 0, 0, 1}, diffuse[4] = {0, 0, 0, 1};
};
room_faces_kept room_faces_state;

// Only the functions and the scale are set; the combiner's sources are left alone, by GL's default
// the texture and the incoming colour. A texel of 0.8 under a light of 0.5 gives 0.8 × 0.5 × 2 =
// 0.8, and results above 1 are clamped.
void combine_twice() {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 2.0f);
}

}  // namespace

void level_light_begin() {
    combine_twice();
    const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // With no global ambient, light 0 alone decides how bright a lit mesh is.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
    renderer.level_light = 1;
}

// Writes fixed values rather than saved ones, so whatever was set before level_light_begin is
// lost.
void level_light_end() {
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const GLfloat plain_ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, plain_ambient);
    set_light0({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    renderer.level_light = 0;
}

// Lighting stays on, with an ambient light of 1 and light 0 dark: every
// vertex is lit to exactly its own colour (colour × 1 + 0), the picture of
// lighting off, and the faces share the lit meshes' GL program instead of
// needing one of their own.
void untextured_begin() {
    untextured_kept& k = untextured_state;
    k.alpha_on = glIsEnabled(GL_ALPHA_TEST);
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &k.alpha_func);
    glGetFloatv(GL_ALPHA_TEST_REF, &k.alpha_ref);
    k.texture_on = glIsEnabled(GL_TEXTURE_2D);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &k.texture);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &k.env_mode);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_RGB, &k.combine_rgb);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, &k.combine_alpha);
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_RGB_SCALE, &k.rgb_scale);
    glEnable(GL_ALPHA_TEST);
    // Alpha lies between 0 and 1, so this test passes every fragment.
    glAlphaFunc(GL_GEQUAL, 0.0f);
    // Everything has been read by now, so untextured_end can restore it all even when this return
    // leaves the texture state untouched.
    if (!renderer.half_texel || !renderer_vertex_light()) return;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, renderer.half_texel);
    combine_twice();
}

void untextured_end() {
    const untextured_kept& k = untextured_state;
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, k.env_mode);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, k.combine_rgb);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, k.combine_alpha);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, k.rgb_scale);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(k.texture));
    if (k.texture_on)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
    glAlphaFunc(static_cast<GLenum>(k.alpha_func), k.alpha_ref);
    if (k.alpha_on)
        glEnable(GL_ALPHA_TEST);
    else
        glDisable(GL_ALPHA_TEST);
}

// Must run after level_light_begin, and the flag must not change before room_faces_end, since both
// check it. Otherwise the end would skip the restore or write back old values.
void room_faces_begin() {
    if (!renderer.level_light) return;
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, room_faces_state.model_ambient);
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, room_faces_state.ambient);
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, room_faces_state.diffuse);
    const GLfloat full[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Global ambient 1 with a dark light 0 makes the normals irrelevant: a vertex colour of 0.3
    // stays 0.3 × 1 + 0 = 0.3.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, full);
    set_light0({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
}

void room_faces_end() {
    if (!renderer.level_light) return;
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, room_faces_state.model_ambient);
    glLightfv(GL_LIGHT0, GL_AMBIENT, room_faces_state.ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, room_faces_state.diffuse);
}

void light_static_mesh(const static_mesh& s) {
    // Ambient only, so the mesh is lit evenly whichever way its faces point.
    if (renderer.level_light) set_light0(s.light, {0.0f, 0.0f, 0.0f});
}

void light_entity(const entity& e) {
    if (!renderer.level_light) return;
    // Used when the entity is in no room; after doubling, surfaces facing the light show their
    // texture unchanged.
    light_rgb c = {0.5f, 0.5f, 0.5f};
    // Elements 12 to 14 are the transform's translation, so the light is sampled at the entity's
    // origin.
    if (e.ref && e.ref->room) c = room_light_at(*e.ref->room, {e.transform.m[12], e.transform.m[13], e.transform.m[14]});
    set_light0(scaled(c, entity_ambient_share), scaled(c, entity_diffuse_share));
}

light_rgb room_sprite_colour(const room& r) {
    if (!renderer.level_light) return {1.0f, 1.0f, 1.0f};
    return r.ambient;
}
