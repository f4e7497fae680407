/*
 * Stores convex polygons and answers the geometric questions asked of them: which side of a plane
 * they are on, whether a ray or another polygon meets them, how high they are at a point, and how
 * a plane cuts them. Vertex data lives in five parallel float arrays that share one count and one
 * capacity and grow together through reserve. The plane is kept beside the vertices and is not
 * refreshed when vertices are added or set, so polygon_find_plane has to run before the tests that
 * read it. Classifying, intersecting and splitting share the tolerance in portal_eps, so they
 * agree on which vertices lie on a plane.
 */
#include "math/polygon.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "console/cvar.h"

namespace {

// Looked up on each call, so a changed setting takes effect at once. Callers keep the result in a
// local to judge a whole polygon by one tolerance.
float plane_eps() { return cvar_get_value("portal_eps"); }

float* grow(float* block, uint32_t vertices, uint32_t per_vertex) {
    // realloc on a null block acts like malloc, so a zeroed polygon needs no separate first
    // allocation.
    return static_cast<float*>(std::realloc(block, sizeof(float) * per_vertex * vertices));
}

// Makes every array hold at least n vertices; vertex_count is not touched.
void reserve(polygon& p, uint32_t n) {
    // Capacity does not shrink here. When it grows, existing vertices keep their values and the
    // added slots are uninitialised.
    if (n <= p.capacity)
        return;
    p.positions = grow(p.positions, n, 3);
    p.normals = grow(p.normals, n, 3);
    p.tex_coords = grow(p.tex_coords, n, 2);
    p.colors = grow(p.colors, n, 4);
    p.lit_colors = grow(p.lit_colors, n, 4);
    p.capacity = n;
}

// d for the plane's current normal through the first vertex; with no
// vertices the plane is moved along with the translation t instead.
float plane_d_through_first(const polygon& p, const vector3& normal, float old_d, const vector3& t) {
    // Expects the vertices to have been moved already. With none, a normal of (0, 0, 1), an old d
    // of -5 and a shift of 2 along z give -7.
    if (p.vertex_count > 0)
        return -vector_dot(normal, polygon_position(p, 0));
    return old_d - vector_dot(normal, t);
}

vector3 translation_of(const matrix4& m) { return {m.m[12], m.m[13], m.m[14]}; }

// Accepts the two ends in either order and counts both as inside.
bool between(float x, float a, float b) { return (a <= x && x <= b) || (b <= x && x <= a); }

// Where the edge prev -> cur meets q, as a fraction of the edge from prev.
float crossing_fraction(const plane& q, const vector3& prev, const vector3& cur, float s_prev) {
    // Distances of 2 at prev and -6 at cur give -2 / -8 = 0.25. Callers first make sure that the
    // two ends lie on opposite sides, which keeps the divisor away from zero.
    return -s_prev / vector_dot(q.normal, cur - prev);
}

}  // namespace

polygon* polygon_array_new(uint32_t count) {
    if (count == 0)
        return nullptr;
    // Zeroed memory is the valid empty state: null arrays and zero counts, as reserve and
    // polygon_clear expect. The block comes from calloc, so it must be returned through
    // polygon_array_free and not with delete.
    return static_cast<polygon*>(std::calloc(count, sizeof(polygon)));
}

void polygon_array_free(polygon* array, uint32_t count) {
    if (!array)
        return;
    // The count must be the one used for allocation. Each polygon's own arrays are freed before
    // the block that holds their pointers.
    for (uint32_t i = 0; i < count; ++i)
        polygon_clear(array[i]);
    std::free(array);
}

void polygon_resize(polygon& p, uint32_t n) {
    // Vertices gained by growing hold no defined values until the caller writes them, and the
    // plane is left as it was.
    reserve(p, n);
    p.vertex_count = n;
}

void polygon_clear(polygon& p) {
    std::free(p.tex_coords);
    std::free(p.colors);
    std::free(p.lit_colors);
    std::free(p.positions);
    std::free(p.normals);
    // Clearing the pointers and counts returns the polygon to its empty state, so it can be filled
    // again or cleared twice.
    p.tex_coords = p.colors = p.lit_colors = p.positions = p.normals = nullptr;
    p.vertex_count = 0;
    p.capacity = 0;
}

// Copies the record with its pointers, not the vertex data. Afterwards both records name the same
// arrays, so just one of them may be cleared or grown, and arrays dst owned before must have been
// dealt with first.
void polygon_move_record(polygon& dst, const polygon& src) { dst = src; }

void polygon_find_plane(polygon& p) {
    if (p.vertex_count < 3) {
        p.plane = {{0, 0, 0}, 0};
        return;
    }
    vector3 v0 = polygon_position(p, 0), v1 = polygon_position(p, 1), v2 = polygon_position(p, 2);
    // Uses the first three corners, counterclockwise as seen from the front. (0, 0, 0), (1, 0, 0),
    // (1, 1, 0) give the normal (0, 0, 1). If those three are in line the cross product is zero,
    // even when later corners are not.
    vector3 n = vector_normalize(vector_cross(v1 - v0, v2 - v1));
    p.plane = {n, -vector_dot(n, v0)};
}

bool polygon_is_degenerate(const polygon& p) {
    if (p.vertex_count < 3)
        return true;
    // Judges the stored plane rather than recomputing it, so polygon_find_plane must have run. A
    // squared length away from 1 shows that no proper normal was found.
    double len2 = vector_dot(p.plane.normal, p.plane.normal);
    if (len2 < 0.999 || len2 > 1.001)
        return true;
    // Starting from the last vertex includes the closing edge in the test.
    vector3 prev = polygon_position(p, p.vertex_count - 1);
    for (uint32_t i = 0; i < p.vertex_count; ++i) {
        vector3 cur = polygon_position(p, i);
        vector3 e = cur - prev;
        // The limit applies to the squared length, so edges shorter than 0.01 count as collapsed.
        if (vector_dot(e, e) < 0.0001f)
            return true;
        prev = cur;
    }
    return false;
}

void polygon_transform_positions(polygon& dst, const polygon& src, const matrix4& m) {
    // Makes room but leaves dst.vertex_count alone, so the caller has to size dst itself.
    reserve(dst, src.vertex_count);
    for (uint32_t i = 0; i < src.vertex_count; ++i) {
        vector3 v;
        // The result goes through a local before being stored, which allows dst and src to be the
        // same polygon.
        transform_point(v, m, polygon_position(src, i));
        polygon_set_position(dst, i, v);
    }
    vector3 n;
    transform_direction(n, m, src.plane.normal);
    float old_d = src.plane.d;
    // dst's own count may differ; the first vertex is the one just written.
    dst.plane.normal = n;
    // Taking d from the moved vertex fits the plane to the new positions: a face at z = 1 raised
    // by 4 goes from d = -1 to d = -5. The normal is not rescaled, so m should be a rigid
    // placement.
    dst.plane.d = src.vertex_count > 0 ? -vector_dot(n, polygon_position(dst, 0))
                                       : old_d - vector_dot(n, translation_of(m));
}

// Moves positions, plane and vertex normals. Texture coordinates and colours are not copied, so a
// separate dst must get them elsewhere.
void polygon_transform(polygon& dst, const polygon& src, const matrix4& m) {
    polygon_transform_positions(dst, src, m);
    for (uint32_t i = 0; i < src.vertex_count; ++i) {
        vector3 n;
        transform_direction(n, m, polygon_normal(src, i));
        polygon_set_normal(dst, i, n);
    }
}

void polygon_transform_in_place(polygon& p, const matrix4& m) { polygon_transform(p, p, m); }

void polygon_translate(polygon& p, const vector3& v) {
    for (uint32_t i = 0; i < p.vertex_count; ++i)
        polygon_set_position(p, i, polygon_position(p, i) + v);
    // Comes after the loop because d is taken from the shifted first vertex; the normal does not
    // change.
    p.plane.d = plane_d_through_first(p, p.plane.normal, p.plane.d, v);
}

void polygon_translate_from(polygon& dst, const polygon& src, const vector3& v) {
    reserve(dst, src.vertex_count);
    for (uint32_t i = 0; i < src.vertex_count; ++i)
        polygon_set_position(dst, i, polygon_position(src, i) + v);
    vector3 n = src.plane.normal;
    dst.plane.d = src.vertex_count > 0 ? -vector_dot(n, polygon_position(dst, 0)) : src.plane.d - vector_dot(n, v);
    dst.plane.normal = n;
}

bool polygon_ray_test(const polygon& p, const vector3& dir, const vector3& origin, float& t) {
    float den = vector_dot(p.plane.normal, dir);
    // The line runs nearly parallel to the plane, and dividing by den would give a huge or
    // undefined t. In this case t is left untouched.
    if (std::fabs(static_cast<double>(den)) < 0.001)
        return false;
    // From z = 10 along (0, 0, -2) towards the plane z = 0, t is -10 / -2 = 5. It is negative when
    // the plane lies behind the origin, and it is written even if the polygon is then missed, so
    // callers must check both.
    t = -plane_distance(p.plane, origin) / den;
    if (p.vertex_count < 3)
        return false;
    vector3 v0 = polygon_position(p, 0);
    vector3 to_origin = origin - v0;
    // The polygon is tested as a fan of triangles around vertex 0: five vertices give three
    // triangles. A hit in one is enough.
    for (uint32_t i = 1; i + 1 < p.vertex_count; ++i) {
        vector3 e1 = polygon_position(p, i) - v0;
        vector3 e2 = polygon_position(p, i + 1) - v0;
        vector3 pv = vector_cross(dir, e2);
        float det = vector_dot(e1, pv);
        if (det == 0.0f)
            continue;  // the line runs along this triangle's plane
        vector3 qv = vector_cross(to_origin, e1);
        // Dividing by the signed det makes the test work from both sides of the polygon. u, v and
        // w are the hit's weights at the corners, and all must lie in 0..1, edges included.
        float u = vector_dot(to_origin, pv) / det;
        float v = vector_dot(qv, dir) / det;
        double w = 1.0 - static_cast<double>(u) - static_cast<double>(v);
        if (u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f && w >= 0.0 && w <= 1.0)
            return true;
    }
    return false;
}

bool polygon_in_rect(const polygon& p, const float min[2], const float max[2]) {
    // Compares x and y and ignores z. Points on the border count as inside, and a polygon without
    // vertices passes.
    for (uint32_t i = 0; i < p.vertex_count; ++i) {
        float x = p.positions[3 * i], y = p.positions[3 * i + 1];
        if (x < min[0] || x > max[0] || y < min[1] || y > max[1])
            return false;
    }
    return true;
}

bool polygon_in_box(const polygon& p, const vector3& min, const vector3& max) {
    // As in the rectangle test, the bounds are inclusive and an empty polygon passes.
    for (uint32_t i = 0; i < p.vertex_count; ++i) {
        vector3 v = polygon_position(p, i);
        if (v.x < min.x || v.x > max.x || v.y < min.y || v.y > max.y || v.z < min.z || v.z > max.z)
            return false;
    }
    return true;
}

bool polygon_floor_height(const polygon& p, vector3& point) {
    const float tolerance = 0.005f;
    // A vertical face has no height to give, and a face needs three corners.
    if (p.vertex_count < 3 || p.plane.normal.z == 0.0f)
        return false;
    float px = point.x, py = point.y;
    vector3 last = polygon_position(p, p.vertex_count - 1);
    vector3 first = polygon_position(p, 0);
    // The sign tells on which side of the closing edge the point lies, seen from above. For the
    // square (0,0), (4,0), (4,4), (0,4) and the point (1, 1) this is 4, and the other edges give
    // 4, 12 and 12.
    float f = (last.x - first.x) * (last.y - py) - (last.y - first.y) * (last.x - px);
    bool inside = true;
    // A point on an edge's line is inside only within the edge itself; x
    // alone cannot tell that for an edge that runs along Y.
    if (std::fabs(f) <= tolerance) {
        if (!between(px, last.x, first.x) || !between(py, last.y, first.y))
            return false;
    } else {
        for (uint32_t i = 0; i + 1 < p.vertex_count; ++i) {
            vector3 a = polygon_position(p, i), b = polygon_position(p, i + 1);
            float g = (a.x - b.x) * (a.y - py) - (a.y - b.y) * (a.x - px);
            if (std::fabs(g) <= tolerance) {
                // On the line of an edge the sign means nothing, so the extent of that edge
                // settles the answer and the loop ends.
                inside = between(px, a.x, b.x) && between(py, a.y, b.y);
                break;
            }
            // A change of sign puts the point outside. In the same square, the point (5, 1) gives
            // 20, 4 and then -4. Comparing signs with each other makes either winding work.
            if (f * g < 0.0f)
                return false;
            f = g;
        }
    }
    if (!inside)
        return false;
    const vector3& n = p.plane.normal;
    // Solves the plane equation for z; the early test has ruled out a zero divisor. A normal of
    // (0, 0, 1) with d = -5 gives 5. On every false return, point.z keeps its old value.
    point.z = -(n.x * px + n.y * py + p.plane.d) / n.z;
    return true;
}

polygon_side polygon_classify(const polygon& p, const plane& q) {
    float eps = plane_eps();
    // Vertices within eps of the plane count for neither side, so a polygon that touches it with
    // one edge is still in front or behind. With no vertices the result is polygon_on_plane.
    uint32_t front = 0, behind = 0;
    for (uint32_t i = 0; i < p.vertex_count; ++i) {
        float s = plane_distance(q, polygon_position(p, i));
        if (s > eps)
            ++front;
        else if (s < -eps)
            ++behind;
    }
    if (front && behind)
        return polygon_crossing;
    if (front)
        return polygon_front;
    if (behind)
        return polygon_behind;
    return polygon_on_plane;
}

namespace {

// Collects, into points[count..limit), the vertices of p that lie on q and
// the points where p's edges (the closing one first) cross q.
void collect_plane_points(const polygon& p, const plane& q, float eps, vector3* points, int& count, int limit) {
    if (p.vertex_count == 0)
        return;
    vector3 prev = polygon_position(p, p.vertex_count - 1);
    float s_prev = plane_distance(q, prev);
    // count carries over between calls, so a second call appends behind the points of the first
    // until limit is reached.
    for (uint32_t i = 0; i < p.vertex_count && count < limit; ++i) {
        vector3 cur = polygon_position(p, i);
        float s_cur = plane_distance(q, cur);
        // A vertex on the plane is added once, as itself. The edges next to it fail the crossing
        // test below, which needs both ends beyond eps, so the point is not repeated.
        if (std::fabs(s_cur) <= eps)
            points[count++] = cur;
        else if ((s_cur > eps && s_prev < -eps) || (s_cur < -eps && s_prev > eps))
            points[count++] = prev + (cur - prev) * crossing_fraction(q, prev, cur, s_prev);
        prev = cur;
        s_prev = s_cur;
    }
}

float axis_of(const vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

}  // namespace

bool polygon_intersects(const polygon& a, const polygon& b) {
    // Each polygon must have vertices on both sides of the other's plane. This cheap test rejects
    // most distant pairs, and polygons that merely touch count as not intersecting.
    if (polygon_classify(a, b.plane) != polygon_crossing || polygon_classify(b, a.plane) != polygon_crossing)
        return false;
    float eps = plane_eps();
    vector3 points[4];
    int count = 0;
    // Each polygon cuts the other's plane in a segment: points 0 and 1 come from a, points 2 and 3
    // from b.
    collect_plane_points(a, b.plane, eps, points, count, 2);
    if (count != 2)
        return false;
    collect_plane_points(b, a.plane, eps, points, count, 4);
    if (count != 4)
        return false;

    // Compare the two segments along the line where the planes meet, on the
    // axis where that line moves fastest.
    vector3 dir = vector_cross(a.plane.normal, b.plane.normal);
    float ax = std::fabs(dir.x), ay = std::fabs(dir.y), az = std::fabs(dir.z);
    int axis = (az > ax && az > ay) ? 2 : (ax < ay ? 1 : 0);
    float d = axis_of(dir, axis);
    // A zero direction means that the planes are parallel and have no line in common.
    if (d == 0.0f)
        return false;
    // Positions are measured from points[0], so the first segment runs from 0 to o and the second
    // from t to m. With o = 4, a second segment from 3 to 7 overlaps, while one from 5 to 7 does
    // not. Touching ends count as overlap.
    float base = axis_of(points[0], axis);
    float o = (axis_of(points[1], axis) - base) / d;
    float t = (axis_of(points[2], axis) - base) / d;
    float m = (axis_of(points[3], axis) - base) / d;
    if (o > 0.0f)
        return !((t < 0.0f && m < 0.0f) || (t > o && m > o));
    // The same test for a negative o, where the first segment runs from o up to 0.
    return !((t < o && m < o) || (t > 0.0f && m > 0.0f));
}

namespace {

// One vertex gathered from the parallel arrays, so it can be interpolated and appended as a unit.
// Lit colours are left out, because polygon_add_vertex restarts them from the plain colour.
struct vertex_data {
    vector3 position;
    vector3 normal;
    float tex[2];
    float color[4];
};

vertex_data vertex_of(const polygon& p, uint32_t i) {
    vertex_data v;
    v.position = polygon_position(p, i);
    v.normal = polygon_normal(p, i);
    std::memcpy(v.tex, p.tex_coords + 2 * i, sizeof v.tex);
    std::memcpy(v.color, p.colors + 4 * i, sizeof v.color);
    return v;
}

void append(polygon& p, const vertex_data& v) { polygon_add_vertex(p, v.position, v.normal, v.tex, v.color); }

vertex_data interpolate(const vertex_data& a, const vertex_data& b, float k) {
    vertex_data v;
    v.position = a.position + (b.position - a.position) * k;
    // Blending shortens a normal: halfway between two perpendicular ones the length is about 0.71,
    // so it is brought back to unit length.
    v.normal = vector_normalize(a.normal + (b.normal - a.normal) * k);
    for (int i = 0; i < 2; ++i)
        v.tex[i] = a.tex[i] + (b.tex[i] - a.tex[i]) * k;
    for (int i = 0; i < 4; ++i)
        v.color[i] = a.color[i] + (b.color[i] - a.color[i]) * k;
    return v;
}

}  // namespace

// Appends to front and back without emptying them or setting their planes, so the caller prepares
// both and finds the planes afterwards. A square with signed distances 2, 2, -2, -2 yields four
// vertices on each side.
void polygon_split(const polygon& p, const plane& q, polygon& front, polygon& back) {
    if (p.vertex_count == 0)
        return;
    float eps = plane_eps();
    vertex_data prev = vertex_of(p, p.vertex_count - 1);
    float s_prev = plane_distance(q, prev.position);
    for (uint32_t i = 0; i < p.vertex_count; ++i) {
        vertex_data cur = vertex_of(p, i);
        float s_cur = plane_distance(q, cur.position);
        bool crosses = (s_cur > eps && s_prev < -eps) || (s_cur < -eps && s_prev > eps);
        if (crosses) {
            vertex_data x = interpolate(prev, cur, crossing_fraction(q, prev.position, cur.position, s_prev));
            // The crossing point goes in before cur, which keeps both outlines in the winding
            // order of p.
            append(front, x);
            append(back, x);
        }
        if (s_cur > eps) {
            append(front, cur);
        } else if (s_cur < -eps) {
            append(back, cur);
        } else {
            // A vertex on the plane belongs to both parts. No crossing is computed on its edges,
            // so it is not doubled.
            append(front, cur);
            append(back, cur);
        }
        prev = cur;
        s_prev = s_cur;
    }
}

void polygon_add_vertex(polygon& p, const vector3& position, const vector3& normal, const float tex[2],
                        const float color[4]) {
    // Capacity in steps of four: the smallest multiple of 4 above count + 1.
    uint32_t needed = ((p.vertex_count + 1) / 4 + 1) * 4;
    // Counts 0 to 2 ask for 4 and count 3 asks for 8, so most additions return early without
    // reallocating. This must precede the writes below, since growing can move the arrays.
    reserve(p, needed);
    uint32_t i = p.vertex_count;
    polygon_set_position(p, i, position);
    polygon_set_normal(p, i, normal);
    std::memcpy(p.tex_coords + 2 * i, tex, 2 * sizeof(float));
    std::memcpy(p.colors + 4 * i, color, 4 * sizeof(float));
    // Lit colours start out equal to the plain ones, so they hold usable values before any
    // lighting is applied.
    std::memcpy(p.lit_colors + 4 * i, color, 4 * sizeof(float));
    p.vertex_count = i + 1;
}
