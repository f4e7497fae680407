#include "render/draw_physics.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "console/cvar.h"
#include "game/camera.h"
#include "physics/physics.h"
#include "render/frustum.h"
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

// The coarser spheres of r_ball_lod, radius 128 as the full one: `slices`
// around and `stacks` from pole to pole, each vertex once (a fan at each
// pole), so a ball far away costs the driver a few vertices. Texture
// coordinates are all 0 (the balls are drawn untextured); they are given so
// that the balls share the GL program of the full sphere.
struct detail_level {
    int slices, stacks;
    float least_pixels;  // drawn at this radius on screen and above
};
// The first is the full sphere: on its own, as without r_ball_lod, when
// close; from the shared batch otherwise. Each is used down to the size at
// which its outline strays about a pixel and a half from the true circle,
// r (1 - cos(pi / slices)).
constexpr detail_level detail_levels[] = {{12, 12, 20.0f}, {8, 6, 11.0f}, {6, 4, 5.0f}, {4, 2, 0.0f}};
constexpr int detail_count = sizeof(detail_levels) / sizeof(detail_levels[0]);
// A ball this large on screen is drawn on its own, the very pixels it had
// before levels of detail.
constexpr float own_draw_pixels = 48.0f;

constexpr int level_vertices(const detail_level& l) { return l.slices * (l.stacks - 1) + 2; }
constexpr int level_triangles(const detail_level& l) { return 2 * l.slices * (l.stacks - 1); }

struct coarse_sphere {
    std::vector<float> positions, normals;  // 3 per vertex
    std::vector<GLuint> triangles;          // 3 per triangle
};
coarse_sphere coarse_spheres[detail_count];

void build_coarse_sphere(coarse_sphere& s, const detail_level& l) {
    const double pi = 3.14159265358979323846;
    const float r = static_cast<float>(ball_radius);
    auto put = [&s, r](float x, float y, float z) {
        s.normals.insert(s.normals.end(), {x, y, z});
        s.positions.insert(s.positions.end(), {r * x, r * y, r * z});
    };
    put(0.0f, 0.0f, 1.0f);
    for (int j = 1; j < l.stacks; ++j)
        for (int i = 0; i < l.slices; ++i) {
            const double a = 2 * pi * i / l.slices, b = pi * j / l.stacks;
            put(static_cast<float>(std::sin(b) * std::sin(a)), static_cast<float>(std::sin(b) * std::cos(a)),
                static_cast<float>(std::cos(b)));
        }
    put(0.0f, 0.0f, -1.0f);
    const GLuint last = static_cast<GLuint>(level_vertices(l) - 1);
    auto ring = [&l](int j, int i) { return static_cast<GLuint>(1 + (j - 1) * l.slices + (i % l.slices)); };
    // Counter-clockwise seen from outside, so that back faces can be culled.
    for (int i = 0; i < l.slices; ++i) s.triangles.insert(s.triangles.end(), {0, ring(1, i + 1), ring(1, i)});
    for (int j = 1; j + 1 < l.stacks; ++j)
        for (int i = 0; i < l.slices; ++i) {
            const GLuint a = ring(j, i), b = ring(j, i + 1), c = ring(j + 1, i + 1), d = ring(j + 1, i);
            s.triangles.insert(s.triangles.end(), {a, b, c, a, c, d});
        }
    for (int i = 0; i < l.slices; ++i)
        s.triangles.insert(s.triangles.end(), {last, ring(l.stacks - 1, i), ring(l.stacks - 1, i + 1)});
}

// The balls drawn from the coarse spheres, placed on the CPU into one set
// of arrays and drawn in one call each time the arrays fill: a fixed size,
// made with the first ball batched, so that no frame allocates after it.
constexpr int batch_vertices = 4096;
struct ball_batch {
    std::vector<float> positions, normals, tex_coords;
    std::vector<GLuint> triangles;
    int vertex_count = 0, index_count = 0;
};
ball_batch batch;

// Whether GL's arrays point at the batch rather than the full sphere.
bool arrays_at_batch = false;

void point_at_full_sphere(bool wire) {
    const sphere_arrays& s = ball_sphere;
    glVertexPointer(3, GL_FLOAT, 0, wire ? s.line_positions : s.positions);
    glNormalPointer(GL_FLOAT, 0, wire ? s.line_normals : s.normals);
    glTexCoordPointer(2, GL_FLOAT, 0, wire ? s.line_tex_coords : s.tex_coords);
    arrays_at_batch = false;
}

// The far side of a ball is hidden by its near side: culled, the driver
// sets up half the triangles.
void batch_flush() {
    if (batch.index_count == 0) return;
    arrays_at_batch = true;
    glVertexPointer(3, GL_FLOAT, 0, batch.positions.data());
    glNormalPointer(GL_FLOAT, 0, batch.normals.data());
    glTexCoordPointer(2, GL_FLOAT, 0, batch.tex_coords.data());
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_CULL_FACE);
    glDrawElements(GL_TRIANGLES, batch.index_count, GL_UNSIGNED_INT, batch.triangles.data());
    glDisable(GL_CULL_FACE);
    batch.vertex_count = batch.index_count = 0;
}

// The coarse sphere placed by t (a rotation and a translation) into the batch.
void batch_add(const coarse_sphere& s, const matrix4& t) {
    const int n = static_cast<int>(s.positions.size() / 3);
    if (batch.vertex_count + n > batch_vertices) batch_flush();
    const float* m = t.m;
    float* p = batch.positions.data() + 3 * batch.vertex_count;
    float* q = batch.normals.data() + 3 * batch.vertex_count;
    for (int k = 0; k < n; ++k) {
        const float* v = &s.positions[3 * k];
        const float* w = &s.normals[3 * k];
        for (int c = 0; c < 3; ++c) {
            p[3 * k + c] = m[c] * v[0] + m[4 + c] * v[1] + m[8 + c] * v[2] + m[12 + c];
            q[3 * k + c] = m[c] * w[0] + m[4 + c] * w[1] + m[8 + c] * w[2];
        }
    }
    GLuint* out = batch.triangles.data() + batch.index_count;
    const GLuint first = static_cast<GLuint>(batch.vertex_count);
    for (size_t k = 0; k < s.triangles.size(); ++k) out[k] = first + s.triangles[k];
    batch.vertex_count += n;
    batch.index_count += static_cast<int>(s.triangles.size());
}

void prepare_coarse_spheres() {
    if (!batch.positions.empty()) return;
    for (int k = 0; k < detail_count; ++k) build_coarse_sphere(coarse_spheres[k], detail_levels[k]);
    batch.positions.assign(3 * batch_vertices, 0.0f);
    batch.normals.assign(3 * batch_vertices, 0.0f);
    batch.tex_coords.assign(2 * batch_vertices, 0.0f);
    size_t most = 0;
    for (const coarse_sphere& s : coarse_spheres) most = std::max(most, s.triangles.size());
    // As many triangles as the vertices' worth of the densest sphere can make.
    batch.triangles.assign(most * (batch_vertices / level_vertices(detail_levels[0]) + 1), 0);
}

// Per frame: what a ball's size on screen is, from the camera and viewport.
struct ball_view {
    const camera* eye = nullptr;
    float pixels_per_unit_at_one = 0.0f;  // screen pixels of one unit at depth 1
};

ball_view view_of_balls() {
    ball_view v;
    v.eye = renderer.camera;
    if (!v.eye) return v;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const double half_fov = v.eye->fov * 3.14159265358979323846 / 360.0;
    v.pixels_per_unit_at_one = static_cast<float>(viewport[3] / (2.0 * std::tan(half_fov)));
    return v;
}

struct ball_pass {
    bool wire;
    bool detail;  // r_ball_lod: seen balls only, coarser ones further away
    ball_view view;
    ball_counts counts;
};

ball_counts last_counts;

void draw_ball_own(const matrix4& t, bool wire) {
    if (arrays_at_batch) point_at_full_sphere(wire);
    glColor3f(1.0f, 1.0f, 1.0f);
    glPushMatrix();
    glMultMatrixf(t.m);
    if (wire)
        glDrawElements(GL_LINES, line_indices, GL_UNSIGNED_SHORT, ball_sphere.lines);
    else
        glDrawElements(GL_TRIANGLES, fill_indices, GL_UNSIGNED_SHORT, ball_sphere.fill);
    glPopMatrix();
}

// One ball at t: a wire sphere among the debug shapes, else a lit solid one.
void draw_ball(const matrix4& t, const object_ref* ref, void* user) {
    if (ref && (ref->kind != object_free_body || (ref->room && !in_visible_list(ref->room)))) return;
    ball_pass& pass = *static_cast<ball_pass*>(user);
    ++pass.counts.visited;
    if (!pass.detail) {
        ++pass.counts.drawn;
        pass.counts.triangles += pass.wire ? 0 : fill_indices / 3;
        draw_ball_own(t, pass.wire);
        return;
    }
    const vector3 centre = {t.m[12], t.m[13], t.m[14]};
    const float radius = static_cast<float>(ball_radius);
    if (pass.view.eye) {
        const bool seen = ref && ref->room ? room_test_sphere(centre, radius, *ref->room)
                                           : !pass.view.eye->frustum ||
                                                 frustum_test_sphere(centre, radius, *pass.view.eye->frustum);
        if (!seen) return;
    }
    ++pass.counts.drawn;
    float pixels = own_draw_pixels;
    if (pass.view.eye) {
        const float* d = pass.view.eye->view_dir;
        const vector3 to = centre - pass.view.eye->pos;
        const float depth = to.x * d[0] + to.y * d[1] + to.z * d[2];
        pixels = depth > radius ? radius * pass.view.pixels_per_unit_at_one / depth : own_draw_pixels;
    }
    if (pass.wire || pixels >= own_draw_pixels) {
        pass.counts.triangles += pass.wire ? 0 : fill_indices / 3;
        draw_ball_own(t, pass.wire);
        return;
    }
    const int level = ball_detail_level(pixels);
    pass.counts.triangles += static_cast<uint32_t>(level_triangles(detail_levels[level]));
    prepare_coarse_spheres();
    batch_add(coarse_spheres[level], t);
}


}  // namespace

int ball_detail_level(float pixels) {
    for (int k = 0; k < detail_count; ++k)
        if (pixels >= detail_levels[k].least_pixels) return k;
    return detail_count - 1;
}

uint32_t ball_detail_triangles(float pixels) {
    if (pixels >= own_draw_pixels) return fill_indices / 3;
    return static_cast<uint32_t>(level_triangles(detail_levels[ball_detail_level(pixels)]));
}

void draw_physics_bodies() {
    if (!ball_sphere.built) build_ball_sphere();
    static cvar_cached ball_lod{"r_ball_lod"};
    ball_pass pass{renderer_debug_shown(), ball_lod.value() != 0.0f, {}, {}};
    if (pass.detail) pass.view = view_of_balls();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    point_at_full_sphere(pass.wire);
    physics_visit_moving_bodies(draw_ball, &pass);
    batch_flush();
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    last_counts = pass.counts;
}

const ball_counts& draw_physics_counts() { return last_counts; }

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
        if (q) gluDeleteQuadric(q);
        q = nullptr;
    }
    for (coarse_sphere& s : coarse_spheres) s = coarse_sphere{};
    batch = ball_batch{};
}
