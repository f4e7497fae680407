/*
 * Draws moving physics bodies as balls and the player's shape as a wire capsule. The balls share
 * one set of static arrays, filled on the first draw; draw_physics_bodies points GL at the solid
 * or the line half of it and passes draw_ball to the physics visitor, which calls it with a body's
 * matrix. The capsule uses two cached GLU quadrics instead, which live until draw_physics_release
 * and are made again on the next use.
 */
#include "render/draw_physics.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "physics/physics.h"
#include "render/renderer.h"
#include "render/visibility.h"
#include "world/world.h"

namespace {

constexpr double ball_radius = 128.0;
constexpr int slices = 12;
constexpr int stacks = 12;

GLUquadric* quadrics[2] = {nullptr, nullptr};  // spheres, cylinders

GLUquadric* wire(int which) {
    // A reference to the slot, so a new quadric is kept for later calls.
    GLUquadric*& q = quadrics[which];
    if (!q) {
        q = gluNewQuadric();
        gluQuadricTexture(q, GL_TRUE);
    }
    if (q) gluQuadricDrawStyle(q, GLU_LINE);
    return q;
}

// The ball's sphere, made once and shared by every ball: the vertices,
// normals and texture coordinates gluSphere gives a radius-128 sphere of 12
// slices and 12 stacks, in its order, each ball one indexed draw: the quads
// of its strips as the two triangles the driver makes of them (the same
// pixels), and the segments of its inner latitudes and its meridians.
constexpr int fill_strip_vertices = 2 * (slices + 1);
constexpr int fill_vertices = stacks * fill_strip_vertices;
constexpr int latitude_vertices = slices + 1;
constexpr int meridian_vertices = stacks + 1;
constexpr int line_vertices = (stacks - 1) * latitude_vertices + slices * meridian_vertices;
constexpr int fill_indices = 6 * stacks * slices;
// With 12 slices and 12 stacks this makes 312 fill vertices, 299 line vertices, 864 fill indices
// and 552 line indices, so the vertex numbers fit a GLushort with ease. Finer spheres must keep
// both vertex counts within 65536.
constexpr int line_indices = 2 * ((stacks - 1) * slices + slices * stacks);

// GL reads these arrays from client memory at each draw, so they have to stay in place while the
// pointers are set. Solid and line vertices are kept apart because their orders differ, and each
// index list is valid only with its own set.
struct sphere_arrays {
    float positions[3 * fill_vertices];
    float normals[3 * fill_vertices];
    float tex_coords[2 * fill_vertices];
    float line_positions[3 * line_vertices];
    float line_normals[3 * line_vertices];
    float line_tex_coords[2 * line_vertices];
    GLushort fill[fill_indices];
    GLushort lines[line_indices];
    bool built = false;
};
sphere_arrays ball_sphere;

struct sphere_point {
    float sin_slice, cos_slice, sin_stack, cos_stack;
};

sphere_point point_at(int slice, int stack) {
    const double pi = 3.14159265358979323846;
    // The seam and the poles are exact, as in gluSphere.
    const int i = slice == slices ? 0 : slice;
    // Slice 3 gives a quarter turn, so sine 1 and cosine 0 up to rounding; stack 6 lies on the
    // equator, and stack 0 is the pole at +z.
    const float a = static_cast<float>(2 * pi * i / slices);
    const float b = static_cast<float>(pi * stack / stacks);
    sphere_point p{std::sin(a), std::cos(a), std::sin(b), std::cos(b)};
    // The sine of pi rounded to float is not quite 0, which would spread a pole's vertices into a
    // tiny ring.
    if (stack == 0 || stack == stacks) p.sin_stack = 0.0f;
    if (stack == 0) p.cos_stack = 1.0f;
    if (stack == stacks) p.cos_stack = -1.0f;
    return p;
}

// Writes vertex number at, counted in vertices and not in floats. The normal is the position
// divided by the radius, so it has unit length.
void put_vertex(float* positions, float* normals, float* tex_coords, int at, int slice, int stack) {
    const sphere_point p = point_at(slice, stack);
    const float r = static_cast<float>(ball_radius);
    float* n = normals + 3 * at;
    n[0] = p.sin_slice * p.sin_stack;
    n[1] = p.cos_slice * p.sin_stack;
    n[2] = p.cos_stack;
    float* v = positions + 3 * at;
    v[0] = r * p.sin_stack * p.sin_slice;
    v[1] = r * p.sin_stack * p.cos_slice;
    v[2] = r * p.cos_stack;
    float* t = tex_coords + 2 * at;
    // Uses the slice as passed, not folded to 0: slices 0 and 12 share a position but have
    // coordinates 1 and 0. That is why a ring stores 13 vertices for 12 slices.
    t[0] = 1.0f - static_cast<float>(slice) / slices;
    t[1] = 1.0f - static_cast<float>(stack) / stacks;
}

void build_ball_sphere() {
    sphere_arrays& s = ball_sphere;
    int at = 0;
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i <= slices; ++i) {
            // Each pair puts the vertex of the farther stack, j + 1, first, so even numbers lie on
            // one edge of the strip and odd ones on the other. The indices below depend on this.
            put_vertex(s.positions, s.normals, s.tex_coords, at++, i, j + 1);
            put_vertex(s.positions, s.normals, s.tex_coords, at++, i, j);
        }
    // Quad k of a strip: q0 q1 q2 q3 = a_k b_k b_k+1 a_k+1, as (q0 q1 q2) and (q3 q0 q2).
    int n = 0;
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            // For j = 1 and i = 2, a is 26 + 4 = 30, and the triangles are 30, 31, 33 and 32, 30,
            // 33.
            const int a = j * fill_strip_vertices + 2 * i;
            const GLushort q[4] = {static_cast<GLushort>(a), static_cast<GLushort>(a + 1), static_cast<GLushort>(a + 3),
                                   static_cast<GLushort>(a + 2)};
            const GLushort order[6] = {q[0], q[1], q[2], q[3], q[0], q[2]};
            for (GLushort v : order) s.fill[n++] = v;
        }
    // The line arrays have their own numbering, so both counters start again.
    at = 0;
    n = 0;
    // Joins the next count vertices into count - 1 segments. It reads at by reference, so it must
    // run before the loop that stores those vertices and advances at: the first latitude gives 0-1
    // up to 11-12, the second starts at 13.
    auto strip = [&](int count) {
        for (int k = 0; k + 1 < count; ++k) {
            s.lines[n++] = static_cast<GLushort>(at + k);
            s.lines[n++] = static_cast<GLushort>(at + k + 1);
        }
    };
    // Stacks 0 and 12 are left out, since their rings shrink to a point.
    for (int j = 1; j < stacks; ++j) {
        strip(latitude_vertices);
        for (int i = 0; i <= slices; ++i) put_vertex(s.line_positions, s.line_normals, s.line_tex_coords, at++, i, j);
    }
    // Slice 12 would repeat the meridian of slice 0.
    for (int i = 0; i < slices; ++i) {
        strip(meridian_vertices);
        for (int j = 0; j <= stacks; ++j) put_vertex(s.line_positions, s.line_normals, s.line_tex_coords, at++, i, j);
    }
    s.built = true;
}

struct ball_pass {
    bool wire;
};

// One ball at t: a wire sphere among the debug shapes, else a lit solid one.
void draw_ball(const matrix4& t, const object_ref* ref, void* user) {
    // The room test needs the visible list of this frame, so visibility_update has to run before
    // the bodies are drawn.
    if (ref && (ref->kind != object_free_body || (ref->room && !in_visible_list(ref->room)))) return;
    const bool wire = static_cast<const ball_pass*>(user)->wire;
    glPushMatrix();
    glMultMatrixf(t.m);
    glColor3f(1.0f, 1.0f, 1.0f);
    if (wire)
        glDrawElements(GL_LINES, line_indices, GL_UNSIGNED_SHORT, ball_sphere.lines);
    else
        glDrawElements(GL_TRIANGLES, fill_indices, GL_UNSIGNED_SHORT, ball_sphere.fill);
    glPopMatrix();
}

}  // namespace

void draw_physics_bodies() {
    if (!ball_sphere.built) build_ball_sphere();
    const sphere_arrays& s = ball_sphere;
    // Read once for the whole pass, so the arrays set here and the index list chosen in draw_ball
    // agree.
    ball_pass pass{renderer_debug_shown()};
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, pass.wire ? s.line_positions : s.positions);
    glNormalPointer(GL_FLOAT, 0, pass.wire ? s.line_normals : s.normals);
    glTexCoordPointer(2, GL_FLOAT, 0, pass.wire ? s.line_tex_coords : s.tex_coords);
    physics_visit_moving_bodies(draw_ball, &pass);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void draw_capsule(float r, float h, const matrix4& t) {
    GLUquadric* sphere = wire(0);
    GLUquadric* cylinder = wire(1);
    // Checked before any GL state changes, so a missing quadric leaves nothing to undo.
    if (!sphere || !cylinder) return;
    glColor3f(1.0f, 1.0f, 1.0f);
    glPushMatrix();
    // The offset is applied outside t, along the z axis of the current frame, while the cylinder
    // follows t's own z axis; the parts meet when t keeps z upright. With r = 100 and h = 300
    // about the origin, the spheres sit at -300 and 300 and the whole reaches from -400 to 400.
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
        // Clearing the slot lets wire make a new quadric later, and a second release finds nothing
        // to delete.
        if (q) gluDeleteQuadric(q);
        q = nullptr;
    }
}
