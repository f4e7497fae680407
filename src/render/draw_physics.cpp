#include "render/draw_physics.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "physics/physics.h"
#include "render/renderer.h"
#include "render/visibility.h"
#include "world/world.h"

namespace {

constexpr double ball_radius = 128.0;
constexpr int slices = 12;
constexpr int stacks = 12;

GLUquadric* quadrics[2] = {nullptr, nullptr};  // spheres, cylinders

GLUquadric* quadric(int which, GLenum style) {
    GLUquadric*& q = quadrics[which];
    if (!q) {
        q = gluNewQuadric();
        gluQuadricTexture(q, GL_TRUE);
    }
    if (q) gluQuadricDrawStyle(q, style);
    return q;
}

GLUquadric* wire(int which) { return quadric(which, GLU_LINE); }

// One ball at t: a wire sphere among the debug shapes, else a lit solid one.
void draw_ball_shape(const matrix4& t) {
    GLUquadric* sphere = quadric(0, renderer_debug_shown() ? GLU_LINE : GLU_FILL);
    if (!sphere) return;
    glPushMatrix();
    glMultMatrixf(t.m);
    glColor3f(1.0f, 1.0f, 1.0f);
    gluSphere(sphere, ball_radius, slices, stacks);
    glPopMatrix();
}

void draw_ball(const matrix4& t, const object_ref* ref, void*) {
    if (ref && (ref->kind != object_free_body || (ref->room && !in_visible_list(ref->room)))) return;
    draw_ball_shape(t);
}

}  // namespace

void draw_physics_bodies() { physics_visit_moving_bodies(draw_ball, nullptr); }

void draw_capsule(float r, float h, const matrix4& t) {
    GLUquadric* sphere = wire(0);
    GLUquadric* cylinder = wire(1);
    if (!sphere || !cylinder) return;
    glColor3f(1.0f, 1.0f, 1.0f);
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -h);
    glMultMatrixf(t.m);
    gluSphere(sphere, r, slices, stacks);
    gluCylinder(cylinder, r, r, 2.0 * h, slices, stacks);
    glPopMatrix();
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, h);
    glMultMatrixf(t.m);
    gluSphere(sphere, r, slices, stacks);
    glPopMatrix();
}

void draw_physics_release() {
    for (GLUquadric*& q : quadrics) {
        if (q) gluDeleteQuadric(q);
        q = nullptr;
    }
}
