#pragma once
// The engine's one face record: room faces, mesh faces, bounding-volume sides
// and collision faces are all polygons.
//
// A polygon owns its vertices as parallel heap arrays (positions, normals,
// colours, lit colours, texture coordinates), ready for GL client-side vertex
// arrays, and carries its own plane. Polygons live in zero-filled arrays
// (polygon_array_new), so a fresh polygon has no arrays and no vertices;
// polygon_clear frees the arrays but not the record. The plane is not kept up
// to date by itself: builders call polygon_find_plane after filling positions.
//
// The arrays only ever grow: setting vertex_count to 0 and appending again
// (polygon_add_vertex, polygon_split) or resizing within `capacity` reuses
// them without touching the heap, so per-frame work can run allocation-free.
#include <cstdint>

#include "math/matrix.h"
#include "math/plane.h"
#include "math/vector.h"

struct polygon {
    uint32_t vertex_count;
    float* positions;   // 3 per vertex
    float* normals;     // 3 per vertex, for lighting
    ::plane plane;      // normal points to the side from which the vertices run counter-clockwise
    float* colors;      // 4 per vertex, base colour r, g, b, a in 0..1
    float* lit_colors;  // 4 per vertex, the colour handed to GL
    float* tex_coords;  // 2 per vertex
    uint32_t texture;   // index into the world's GL texture names
    int16_t collides;   // nonzero: may take part in collision shapes
    uint16_t transparency;  // 0 opaque, 1 alpha-tested, 2 blended
    uint32_t capacity;  // vertices every array has room for
    // 4 per vertex: the light the level gives the face's vertices (room
    // faces), or none. It lives in its mesh's storage: never freed or grown
    // with the polygon's own arrays.
    float* light_colors;
};

// Results of polygon_classify.
enum polygon_side : int {
    polygon_front = 0,
    polygon_behind = 1,
    polygon_on_plane = 2,
    polygon_crossing = 3,
};

// Zero-filled array of count polygons; polygon_array_free clears each of them
// and frees the array.
polygon* polygon_array_new(uint32_t count);
void polygon_array_free(polygon* array, uint32_t count);

// Sets vertex_count to n, growing the arrays when needed and keeping their
// contents; new entries are uninitialised.
void polygon_resize(polygon& p, uint32_t n);
// Frees the arrays; vertex_count and capacity become 0.
void polygon_clear(polygon& p);
// Copies every field, array pointers included: afterwards dst and src share
// one set of arrays and only one of the two may be cleared.
void polygon_move_record(polygon& dst, const polygon& src);

// Plane from the first three vertices: n = normalise((V1 - V0) × (V2 - V1)),
// d = -(n·V0). A polygon with fewer than three vertices gets a zero plane.
void polygon_find_plane(polygon& p);
// Fewer than 3 vertices, a plane normal that is not of unit length, or an
// edge (the closing one included) shorter than 0.01.
bool polygon_is_degenerate(const polygon& p);

// dst positions <- m·src positions, dst plane normal rotated, d recomputed
// from dst's first vertex. dst's vertex_count, normals, colours and texture
// coordinates are left alone; its arrays grow if they are too small.
void polygon_transform_positions(polygon& dst, const polygon& src, const matrix4& m);
// The same, and the vertex normals rotated as well.
void polygon_transform(polygon& dst, const polygon& src, const matrix4& m);
void polygon_transform_in_place(polygon& p, const matrix4& m);
void polygon_translate(polygon& p, const vector3& v);
void polygon_translate_from(polygon& dst, const polygon& src, const vector3& v);

// The line origin + t·dir against the polygon. t is written whenever the line
// is not parallel to the plane, hit or not, and may be any value.
bool polygon_ray_test(const polygon& p, const vector3& dir, const vector3& origin, float& t);
// Every vertex within the rectangle (x, y) or box, bounds inclusive; true for
// an empty polygon.
bool polygon_in_rect(const polygon& p, const float min[2], const float max[2]);
bool polygon_in_box(const polygon& p, const vector3& min, const vector3& max);
// Whether point's x, y lies inside the polygon seen from above (edges count
// as inside); if so point.z becomes the height of the polygon's plane there.
// Vertical faces and faces with fewer than three corners give false.
bool polygon_floor_height(const polygon& p, vector3& point);

// Tests against a plane treat |n·p + d| <= portal_eps (the console variable,
// read at each call) as on the plane.
polygon_side polygon_classify(const polygon& p, const plane& q);
// Whether two convex polygons cross each other; touching or coplanar ones do not.
bool polygon_intersects(const polygon& a, const polygon& b);
// Appends the part of p in front of q to front and the part behind it to
// back; vertices on the plane go to both. Crossing vertices interpolate
// normals, colours and texture coordinates. front and back must be records
// other than p.
void polygon_split(const polygon& p, const plane& q, polygon& front, polygon& back);

// Appends one vertex; its lit colour is a copy of its base colour.
void polygon_add_vertex(polygon& p, const vector3& position, const vector3& normal, const float tex[2],
                        const float color[4]);

// Vertex i's position and normal as vectors.
inline vector3 polygon_position(const polygon& p, uint32_t i) {
    return {p.positions[3 * i], p.positions[3 * i + 1], p.positions[3 * i + 2]};
}
inline vector3 polygon_normal(const polygon& p, uint32_t i) {
    return {p.normals[3 * i], p.normals[3 * i + 1], p.normals[3 * i + 2]};
}
inline void polygon_set_position(polygon& p, uint32_t i, const vector3& v) {
    p.positions[3 * i] = v.x;
    p.positions[3 * i + 1] = v.y;
    p.positions[3 * i + 2] = v.z;
}
inline void polygon_set_normal(polygon& p, uint32_t i, const vector3& v) {
    p.normals[3 * i] = v.x;
    p.normals[3 * i + 1] = v.y;
    p.normals[3 * i + 2] = v.z;
}
