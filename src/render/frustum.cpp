/*
 * Builds the view volumes through which rooms are seen and tests polygons, boxes, volumes and
 * spheres against them. An opening is copied from a portal by frustum_from_portal, cut by
 * frustum_clip one plane at a time, and then given its side planes by frustum_build_planes, which
 * must run after the last cut because it works from the final vertices. The box and volume tests
 * hand their faces to frustum_test_polygon. The room tests walk a room's active frustums and fall
 * back on the camera's when there are none.
 */
#include "render/frustum.h"

#include <GL/gl.h>

#include <cmath>

#include "game/camera.h"
#include "console/cvar.h"
#include "math/bounding_volume.h"
#include "render/renderer.h"
#include "world/world.h"

namespace {

// Looked up by name on each call, so the callers read it once before their loops.
float portal_eps() { return cvar_get_value("portal_eps"); }

// Point of the segment a -> b where it meets q.
vector3 crossing_point(const plane& q, const vector3& a, const vector3& b) {
    vector3 edge = b - a;
    // The divisor is zero for an edge parallel to q; callers pass edges whose ends lie on opposite
    // sides. With a 1 behind q and b 3 in front, t is 1 / 4.
    float t = -plane_distance(q, a) / vector_dot(q.normal, edge);
    return a + edge * t;
}

}  // namespace

frustum* frustum_new() { return new frustum(); }

void frustum_free_list(frustum* head) {
    while (head && !head->camera_own) {
        frustum* next = head->next;
        delete head;
        head = next;
    }
}

// Resizing may move the storage, so both pointers are taken again and older copies of them must
// not be used. Vertices already stored keep their values, but side planes are not recomputed for
// the new count.
void frustum_set_vertex_count(frustum& f, uint16_t n) {
    if (f.vertex_store.size() < n) f.vertex_store.resize(n);
    f.vertices = f.vertex_store.data();
    if (!f.camera_own) {
        if (f.plane_store.size() < n) f.plane_store.resize(n);
        f.planes = f.plane_store.data();
    }
    f.vertex_count = n;
}

void frustum_attach_camera(frustum& f, camera* c, plane* clip_planes) {
    // Set before frustum_set_vertex_count, which would otherwise point planes at f's own storage
    // instead of the camera's clip planes.
    f.camera_own = true;
    f.planes = clip_planes;
    frustum_set_vertex_count(f, 4);
    f.active = 1;
    f.eye = c;
    f.parent = nullptr;
    f.next = nullptr;
}

void frustum_from_portal(frustum& f, const portal& p) {
    // A portal holds four corners whatever its count says.
    const uint16_t n = p.vertex_count < 4 ? p.vertex_count : 4;
    frustum_set_vertex_count(f, n);
    for (uint16_t i = 0; i < n; ++i)
        f.vertices[i] = {p.vertices[3 * i], p.vertices[3 * i + 1], p.vertices[3 * i + 2]};
    f.base_plane = plane_negate(p.plane);
    // The side planes do not fit this opening yet; frustum_build_planes has to fill them before a
    // test uses them.
    f.active = 0;
}

// Walks the edges prev -> cur, starting with the one that closes the polygon, and emits what lies
// in front of q. Cutting the square (0,0), (4,0), (4,4), (0,4) by x >= 1, with portal_eps below 1,
// gives distances -1, 3, 3, -1 and the opening (1,0), (4,0), (4,4), (1,4). A vertex within
// portal_eps of q is kept as it is, with no crossing point made beside it. Side planes built
// earlier are out of date afterwards.
bool frustum_clip(frustum& f, const plane& q) {
    float eps = portal_eps();
    // The scratch buffer bounds the opening; each clip adds at most one
    // vertex, so an opening only nears the bound after hundreds of clips, and
    // anything past it is dropped rather than written out of bounds.
    vector3* out = renderer.scratch.data();
    uint32_t cap = static_cast<uint32_t>(renderer.scratch.size());
    uint32_t n = 0;
    auto emit = [&](const vector3& v) {
        if (n < cap) out[n++] = v;
    };
    if (f.vertex_count > 0) {
        vector3 prev = f.vertices[f.vertex_count - 1];
        float s_prev = plane_distance(q, prev);
        for (uint16_t i = 0; i < f.vertex_count; ++i) {
            vector3 cur = f.vertices[i];
            float s_cur = plane_distance(q, cur);
            if (s_cur > eps) {
                if (s_prev < -eps) emit(crossing_point(q, prev, cur));
                emit(cur);
            } else if (s_cur >= -eps) {
                emit(cur);
            } else if (s_prev > eps) {
                emit(crossing_point(q, prev, cur));
            }
            prev = cur;
            s_prev = s_cur;
        }
    }
    if (n > 2) {
        frustum_set_vertex_count(f, static_cast<uint16_t>(n));
        // Copied back only now, since the loop above was still reading the old vertices.
        for (uint32_t i = 0; i < n; ++i) f.vertices[i] = out[i];
        f.active = 1;
        return true;
    }
    f.vertex_count = 0;
    f.active = 0;
    return false;
}

// Plane i passes through the eye and the edge from vertex i - 2 to i - 1, counted round the
// opening: with four vertices, plane 0 holds edge 2 -> 3 and plane 1 edge 3 -> 0. Planes next to
// each other in the array thus share a vertex, which frustum_test_polygon relies on. The opening
// needs three vertices or more, so that vertex i lies off the edge.
void frustum_build_planes(frustum& f, camera* c) {
    vector3 eye = c->pos;
    uint16_t n = f.vertex_count;
    for (uint16_t i = 0; i < n; ++i) {
        const vector3& a = f.vertices[(i + n - 2) % n];
        const vector3& b = f.vertices[(i + n - 1) % n];
        const vector3& t = f.vertices[i];
        vector3 normal = vector_normalize(vector_cross(a - eye, b - a));
        plane side = plane_through(normal, a);
        // The opening is convex, so one vertex off the edge tells the inner side, whichever way
        // the vertices wind.
        if (plane_distance(side, t) < 0) side = plane_negate(side);
        f.planes[i] = side;
    }
    f.eye = c;
    f.active = 1;
}

// Compares records by address, not by their openings. Both walks end at the first inactive record,
// so an active ancestor above an inactive one is not found.
bool frustum_chain_in_list(const frustum* h, const frustum* f) {
    for (const frustum* g = f; g && g->active; g = g->parent) {
        for (const frustum* r = h; r && r->active; r = r->next)
            if (r == g) return true;
    }
    return false;
}

bool frustum_test_polygon(const polygon& p, const frustum& f) {
    if (!f.eye || f.vertex_count == 0 || p.vertex_count == 0) return false;
    float eps = portal_eps();
    vector3 eye = f.eye->pos;
    if (plane_distance(p.plane, eye) < 0) return false;

    // The ray from the eye through the opening, not the whole line: a face
    // behind the eye cannot be seen whatever the line meets.
    float t = 0;
    // Catches a face that covers the whole opening, whose edges meet no side plane within it.
    if (polygon_ray_test(p, f.vertices[0] - eye, eye, t) && t >= 0) return true;

    uint16_t n = f.vertex_count;
    bool all_inside = true;
    for (uint16_t step = 0; step < n; ++step) {
        uint16_t k = (step + n - 1) % n;  // n - 1 first, then 0, 1, ...
        const plane& side = f.planes[k];
        // A side plane is endless; its two neighbours limit it to the stretch that borders the
        // opening, and a point on it counts only between them.
        const plane& side_prev = f.planes[(k + n - 1) % n];
        const plane& side_next = f.planes[(k + 1) % n];
        bool all_outside = true;
        vector3 a = polygon_position(p, p.vertex_count - 1);
        for (uint32_t i = 0; i < p.vertex_count; ++i) {
            vector3 b = polygon_position(p, i);
            float sa = plane_distance(side, a);
            float sb = plane_distance(side, b);
            if (std::fabs(sa) < eps && plane_distance(side_prev, a) > -eps &&
                plane_distance(side_next, a) > -eps && plane_distance(f.base_plane, a) > -eps)
                return true;
            // Opposite signs keep the divisor in crossing_point from being zero. An end within
            // portal_eps of the plane is left to the vertex check above, which sees each vertex
            // once as a.
            if (sa * sb < 0 && std::fabs(sb) >= eps) {
                vector3 x = crossing_point(side, a, b);
                if (plane_distance(side_prev, x) > -eps && plane_distance(side_next, x) > -eps) return true;
            }
            if (sb >= -eps)
                all_outside = false;
            else
                all_inside = false;
            a = b;
        }
        // With all its vertices beyond one side plane, a convex face cannot reach into the
        // frustum.
        if (all_outside) return false;
    }
    return all_inside;
}

// Tests just the faces turned to the eye, at most one per axis: for a box from -1 to 1 on each
// axis and the eye at (5, 0, 0), that is the face x = 1. With the eye inside, no axis picks a face
// and the result stays true.
bool frustum_test_box(const vector3& min, const vector3& max, const frustum& f) {
    if (!f.eye) return false;
    vector3 eye = f.eye->pos;
    // One face on the stack: the polygon test reads positions and plane only.
    float positions[12];
    float unused[16] = {};
    polygon face = {};
    face.vertex_count = 4;
    face.capacity = 4;
    face.positions = positions;
    face.normals = unused;
    face.colors = unused;
    face.lit_colors = unused;
    face.tex_coords = unused;

    const float lo[3] = {min.x, min.y, min.z};
    const float hi[3] = {max.x, max.y, max.z};
    const float e[3] = {eye.x, eye.y, eye.z};
    bool result = true;
    for (int axis = 0; axis < 3; ++axis) {
        float c;
        float sign;
        if (e[axis] < lo[axis]) {
            c = lo[axis];
            sign = -1;
        } else if (e[axis] > hi[axis]) {
            c = hi[axis];
            sign = 1;
        } else {
            continue;
        }
        // Corners in the order (hi, hi), (lo, hi), (lo, lo), (hi, lo) over
        // the two other axes, the first of them varying first.
        int u = axis == 0 ? 1 : 0;
        int w = axis == 2 ? 1 : 2;
        const float cu[4] = {hi[u], lo[u], lo[u], hi[u]};
        const float cw[4] = {hi[w], hi[w], lo[w], lo[w]};
        for (int k = 0; k < 4; ++k) {
            positions[3 * k + axis] = c;
            positions[3 * k + u] = cu[k];
            positions[3 * k + w] = cw[k];
        }
        vector3 normal = {0, 0, 0};
        (axis == 0 ? normal.x : axis == 1 ? normal.y : normal.z) = sign;
        // The offset puts the plane through the face with its front outwards: for c = 1 and sign =
        // 1, an eye at x = 5 is 4 in front.
        face.plane = {normal, -sign * c};
        if (frustum_test_polygon(face, f)) return true;
        result = false;
    }
    return result;
}

bool room_test_volume(const bounding_volume& v, const room& r) {
    const frustum* first = r.frustums;
    if (first && first->active) {
        for (const frustum* f = first; f && f->active; f = f->next) {
            if (!f->eye) continue;
            for (uint16_t i = 0; i < v.polygon_count; ++i) {
                const polygon& p = v.polygons[i];
                if (plane_distance(p.plane, f->eye->pos) > 0 && frustum_test_polygon(p, *f)) return true;
            }
        }
        return false;
    }
    const camera* cam = renderer.camera;
    // With no camera frustum to test against, the volume counts as visible.
    if (!cam || !cam->frustum) return true;
    bool result = true;
    for (uint16_t i = 0; i < v.polygon_count; ++i) {
        const polygon& p = v.polygons[i];
        if (plane_distance(p.plane, cam->pos) > 0) {
            if (frustum_test_polygon(p, *cam->frustum)) return true;
            result = false;
        }
    }
    return result;
}

bool frustum_test_sphere(const vector3& centre, float radius, const frustum& f) {
    for (uint16_t i = 0; i < f.vertex_count; ++i)
        if (plane_distance(f.planes[i], centre) < -radius) return false;
    return plane_distance(f.base_plane, centre) >= -radius;
}

bool room_test_sphere(const vector3& centre, float radius, const room& r) {
    // Active records stand first, so an inactive head means the room has none.
    const frustum* first = r.frustums;
    if (first && first->active) {
        for (const frustum* f = first; f && f->active; f = f->next)
            if (frustum_test_sphere(centre, radius, *f)) return true;
        return false;
    }
    const camera* cam = renderer.camera;
    return !cam || !cam->frustum || frustum_test_sphere(centre, radius, *cam->frustum);
}

void frustum_draw(const frustum& f) {
    GLfloat width = 1;
    glGetFloatv(GL_LINE_WIDTH, &width);
    glLineWidth(3);
    glBegin(GL_LINE_LOOP);
    for (uint16_t i = 0; i < f.vertex_count; ++i) glVertex3f(f.vertices[i].x, f.vertices[i].y, f.vertices[i].z);
    glEnd();
    glLineWidth(width);
}
