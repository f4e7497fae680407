// Meshes made in world axes: faces, prisms and boxes, turned into the
// file's mesh records with their normals.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "level_writer/demo_parts.h"

namespace lw {
namespace demo_parts {
namespace {

const double pi = 3.14159265358979323846;

// A zero vector comes back as zero instead of being divided by its length, as when the normals
// summed at a vertex cancel out.
vec3 unit(vec3 v) {
    double n = std::sqrt(dot(v, v));
    return n > 0 ? v * (1 / n) : vec3{};
}

}  // namespace

void push_face(const std::vector<uint16_t>& vertices, uint16_t texture, std::vector<face4>& rectangles,
               std::vector<face3>& triangles) {
    // Any count other than four is taken as a triangle and its first three indices are read, so
    // the caller must pass at least three.
    if (vertices.size() == 4) {
        face4 f;
        for (int k = 0; k < 4; ++k) f.vertices[k] = vertices[k];
        f.texture = texture;
        rectangles.push_back(f);
    } else {
        face3 f;
        for (int k = 0; k < 3; ++k) f.vertices[k] = vertices[k];
        f.texture = texture;
        triangles.push_back(f);
    }
}

// Returns the index of an earlier vertex less than half a unit away (0.25 is the distance
// squared), or adds a new one. Faces that meet therefore share vertices and their normals blend: a
// large enough box has 8 vertices, not 24.
uint16_t mesh_maker::vertex(vec3 p) {
    for (size_t i = 0; i < positions_.size(); ++i) {
        vec3 d = positions_[i] - p;
        if (dot(d, d) < 0.25) return static_cast<uint16_t>(i);
    }
    // These three lists grow together, so one index serves the position, the normal sum and the
    // file's vertex.
    positions_.push_back(p);
    normal_sums_.push_back({});
    mesh_.vertices.push_back(file_vertex(p));
    return static_cast<uint16_t>(positions_.size() - 1);
}

void mesh_maker::face(const std::vector<vec3>& c, tile t, const std::vector<std::array<double, 2>>& uv) {
    // More than four corners are split into a fan around the first, which suits convex outlines:
    // six corners give four triangles. uv needs one entry per corner.
    if (c.size() > 4) {
        for (size_t k = 1; k + 1 < c.size(); ++k)
            face({c[0], c[k], c[k + 1]}, t, {uv[0], uv[k], uv[k + 1]});
        return;
    }
    const size_t n = c.size();
    // Corners given counter-clockwise from outside make this point outwards. It is taken from the
    // first three, so a quad should be flat, and its unit length gives large and small faces equal
    // weight in the sums.
    vec3 normal = unit(cross(c[1] - c[0], c[2] - c[1]));
    // Clockwise in the file: the builder reverses the order (see the rooms).
    std::array<double, 8> tex{};
    std::vector<uint16_t> v(n);
    for (size_t k = 0; k < n; ++k) {
        v[k] = vertex(c[n - 1 - k]);
        tex[2 * k] = uv[n - 1 - k][0];
        tex[2 * k + 1] = uv[n - 1 - k][1];
        normal_sums_[v[k]] = normal_sums_[v[k]] + normal;
    }
    push_face(v, textures_.face_texture(level_, t, tex, static_cast<int>(n)), mesh_.textured_rectangles,
              mesh_.textured_triangles);
}

void mesh_maker::quad(vec3 a, vec3 b, vec3 c, vec3 d, tile t) {
    // The corners run from bottom left to bottom right, top right and top left; v is 1 along the
    // bottom edge because it grows downwards.
    face({a, b, c, d}, t, {{{0, 1}}, {{1, 1}}, {{1, 0}}, {{0, 0}}});
}

void mesh_maker::prism(double cx, double cy, double z0, double z1, double rx0, double ry0, double rx1,
                       double ry1, int sides, tile side, tile cap, tile front) {
    // The radii are swapped along with the heights, so each stays at its own end and the sides
    // still face outwards.
    if (z1 < z0) {
        std::swap(z0, z1);
        std::swap(rx0, rx1);
        std::swap(ry0, ry1);
    }
    std::vector<vec3> low, high;
    for (int k = 0; k < sides; ++k) {
        // Side 0 spans the +y direction.
        double a = 2 * pi * k / sides + pi / 2 - pi / sides;
        // The radii reach to the corners, not to the flat sides. With four sides the first corners
        // lie at 45 and 135 degrees, so side 0 faces +y, and a radius of 100 puts the sides about
        // 70.7 from the axis.
        low.push_back({cx + rx0 * std::cos(a), cy + ry0 * std::sin(a), z0});
        high.push_back({cx + rx1 * std::cos(a), cy + ry1 * std::sin(a), z1});
    }
    for (int k = 0; k < sides; ++k) {
        int j = (k + 1) % sides;
        // tile_count stands for no separate front tile, and side 0 then looks like the rest.
        quad(low[k], low[j], high[j], high[k], k == 0 && front != tile_count ? front : side);
    }
    std::vector<std::array<double, 2>> top_uv, bottom_uv;
    // Reversed to run counter-clockwise when seen from below; its texture coordinates are reversed
    // with it.
    std::vector<vec3> bottom(low.rbegin(), low.rend());
    for (int k = 0; k < sides; ++k) {
        double a = 2 * pi * k / sides + pi / 2 - pi / sides;
        // The cap's corners lie on the circle that just fits inside the tile.
        top_uv.push_back({0.5 + 0.5 * std::cos(a), 0.5 - 0.5 * std::sin(a)});
    }
    bottom_uv.assign(top_uv.rbegin(), top_uv.rend());
    face(high, cap, top_uv);
    face(bottom, cap, bottom_uv);
}

void mesh_maker::box(vec3 lo, vec3 hi, tile side, tile top, tile front) {
    // Each face counter-clockwise from outside, from its bottom left.
    quad({hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z},
         front != tile_count ? front : side);                                                  // +y
    quad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, side);  // -y
    quad({hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, side);  // +x
    quad({lo.x, hi.y, lo.z}, {lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, side);  // -x
    quad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, top);   // +z
    // The underside shares the top's tile.
    quad({hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, top);   // -z
}

uint16_t mesh_maker::finish(bool with_lights) {
    if (positions_.empty()) throw std::invalid_argument("an empty demo mesh");
    vec3 lo = positions_[0], hi = positions_[0];
    for (const vec3& p : positions_) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    vec3 centre = (lo + hi) * 0.5;
    double radius = 0;
    for (const vec3& p : positions_) {
        vec3 d = p - centre;
        radius = std::max(radius, std::sqrt(dot(d, d)));
    }
    mesh_.centre = file_vertex(centre);
    // Rounded up so that the sphere about the box's centre holds every vertex: a cube with edges
    // of 100 has a radius of 86.6, stored as 87.
    mesh_.collision_size = static_cast<int32_t>(std::ceil(radius));
    for (size_t i = 0; i < positions_.size(); ++i) {
        vec3 n = unit(normal_sums_[i]);
        // A mesh gets either lights or normals, one for each vertex. A lower light value is
        // brighter: 2048 facing up, 4096 sideways and 6144 facing down.
        if (with_lights) {
            // Brighter where the face looks up: the old games' baked light.
            mesh_.lights.push_back(static_cast<int16_t>(0x1000 - 0x0800 * n.z));
        } else {
            mesh_.normals.push_back(file_vertex(n * 16383));
        }
    }
    level_.meshes.push_back(mesh_);
    uint16_t index = static_cast<uint16_t>(level_.meshes.size() - 1);
    level_.mesh_pointers.push_back(index);
    // The mesh has been copied into the level, so the maker is emptied here and can start on the
    // next one.
    mesh_ = mesh{};
    positions_.clear();
    normal_sums_.clear();
    return index;
}

}  // namespace demo_parts
}  // namespace lw
