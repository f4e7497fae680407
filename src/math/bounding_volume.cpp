/*
 * Builds and moves the polygon hulls used as bounds: boxes of six faces and open-ended cylinders
 * of n sides. A make function allocates both polygon arrays through make_quads and writes the
 * local faces; volume_transform then derives the world faces from them with the owner's matrix.
 * Changing a box leaves the world faces stale until that call, while changing a cylinder's height
 * refreshes them at once. The kind field guards the setters, which return without effect on a
 * volume of another kind.
 */
#include "math/bounding_volume.h"

#include <cmath>

namespace {

const matrix4& owner_matrix(const bounding_volume& v) {
    // A static, so the returned reference stays valid after the call when the volume has no
    // matrix.
    static const matrix4 identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    return v.matrix ? *v.matrix : identity;
}

// Both arrays of count polygons with four vertices each.
void make_quads(bounding_volume& v, uint16_t count) {
    // Must come before the new count is stored, since the release walks the old arrays with the
    // old count. It also resets kind to none, which is why callers set kind after this function.
    volume_release(v);
    v.polygon_count = count;
    v.base_polygons = polygon_array_new(count);
    v.polygons = polygon_array_new(count);
    for (uint16_t i = 0; i < count; ++i) {
        polygon_resize(v.base_polygons[i], 4);
        polygon_resize(v.polygons[i], 4);
    }
}

void set_quad(polygon& p, const vector3& a, const vector3& b, const vector3& c, const vector3& d) {
    polygon_set_position(p, 0, a);
    polygon_set_position(p, 1, b);
    polygon_set_position(p, 2, c);
    polygon_set_position(p, 3, d);
    // The normal follows from the order of the first three corners, so reversing that order turns
    // the face inwards. For the top face the edges run along -x, then -y, and their cross product
    // points to +z.
    polygon_find_plane(p);
}

}  // namespace

bounding_volume* volume_new() { return new bounding_volume{}; }

void volume_delete(bounding_volume* v) {
    if (!v)
        return;
    volume_release(*v);
    delete v;
}

void volume_release(bounding_volume& v) {
    if (v.polygon_count > 0) {
        polygon_array_free(v.base_polygons, v.polygon_count);
        polygon_array_free(v.polygons, v.polygon_count);
        v.polygon_count = 0;
    }
    v.base_polygons = nullptr;
    v.polygons = nullptr;
    v.kind = volume_none;
}

void volume_make_box(bounding_volume& v, const vector3* min, const vector3* max) {
    make_quads(v, 6);
    v.kind = volume_box;
    if (min && max)
        volume_set_box(v, *min, *max);
}

void volume_set_box(bounding_volume& v, const vector3& min, const vector3& max) {
    if (v.kind != volume_box || v.polygon_count < 6)
        return;
    // Corners (0, 0, 0) and (2, 4, 4) give the centre (1, 2, 2), a diagonal of 6 and a radius of
    // 3.
    v.centre = (min + max) * 0.5f;
    vector3 e = max - min;
    v.radius = static_cast<float>(std::sqrt(static_cast<double>(vector_dot(e, e)))) * 0.5f;

    float x0 = min.x, x1 = max.x, y0 = min.y, y1 = max.y, z0 = min.z, z1 = max.z;
    polygon* f = v.base_polygons;
    set_quad(f[0], {x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}, {x1, y0, z1});  // top
    set_quad(f[1], {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0});  // bottom
    set_quad(f[2], {x1, y1, z1}, {x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0});  // +x
    set_quad(f[3], {x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1});  // -x
    set_quad(f[4], {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1});  // +y
    set_quad(f[5], {x1, y0, z1}, {x0, y0, z1}, {x0, y0, z0}, {x1, y0, z0});  // -y
}

void volume_make_cylinder(bounding_volume& v, float rx, float ry, float top, float bottom, int n) {
    // Clamped to what polygon_count can hold: -3 becomes 0 and 70000 becomes 65535. With zero
    // sides both arrays are null and the loops do nothing.
    uint16_t count = static_cast<uint16_t>(n < 0 ? 0 : n > 0xFFFF ? 0xFFFF : n);
    make_quads(v, count);
    v.radius = rx > ry ? rx : ry;
    // The fallback to 1 avoids a division by zero when there are no sides.
    float step = static_cast<float>(2.0 * M_PI / (count ? count : 1));
    float angle = 0.0f;
    for (uint16_t i = 0; i < count; ++i) {
        float next = angle + step;
        float c0 = std::cos(angle), s0 = std::sin(angle);
        float c1 = std::cos(next), s1 = std::sin(next);
        // Corners 0 and 3 at the bottom, 1 and 2 at the top, wound so that
        // the side's normal points out of the cylinder like a box's faces.
        set_quad(v.base_polygons[i], {rx * c1, ry * s1, bottom}, {rx * c1, ry * s1, top}, {rx * c0, ry * s0, top},
                 {rx * c0, ry * s0, bottom});
        angle = next;
    }
    v.kind = volume_cylinder;
}

void volume_set_cylinder_height(bounding_volume& v, float bottom, float top) {
    if (v.kind != volume_cylinder)
        return;
    const matrix4& m = owner_matrix(v);
    for (uint16_t i = 0; i < v.polygon_count; ++i) {
        polygon& base = v.base_polygons[i];
        // Positions are packed three floats per vertex, so the z of corner i is at 3 * i + 2. The
        // sides are parallel to Z, so their planes still hold as long as top and bottom do not
        // change places.
        base.positions[2] = bottom;
        base.positions[5] = top;
        base.positions[8] = top;
        base.positions[11] = bottom;
        polygon_transform_positions(v.polygons[i], base, m);
    }
    // The axis passes through the local origin, so only z varies: heights -100 and 300 put the
    // centre at 100. Creating a cylinder does not set the centre; this call does.
    v.centre = {0.0f, 0.0f, (bottom + top) * 0.5f};
    transform_point(v.world_centre, m, v.centre);
}

void volume_transform(bounding_volume& v) {
    const matrix4& m = owner_matrix(v);
    for (uint16_t i = 0; i < v.polygon_count; ++i)
        polygon_transform_positions(v.polygons[i], v.base_polygons[i], m);
    transform_point(v.world_centre, m, v.centre);
}
