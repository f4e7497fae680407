// Triangle-mesh collision shapes made from the engine's meshes.
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "math/polygon.h"
#include "physics/physics.h"
#include "physics/physics_bvh.h"
#include "physics/physics_internal.h"
#include "world/render_mesh.h"

namespace {

// Bullet's own duplicate removal compares each new vertex with every vertex
// so far, which a room of many thousand faces turns into minutes. This
// welds the same way (exactly equal positions share one index) through an
// open-addressed table sized once for the mesh.
class vertex_welder {
public:
    explicit vertex_welder(size_t most) {
        size_t size = 16;
        while (size < 2 * most) size *= 2;
        slots_.assign(size, -1);
        vertices_.reserve(most);
    }

    int count() const { return static_cast<int>(vertices_.size()); }
    const std::vector<vector3>& vertices() const { return vertices_; }

    int index_of(const vector3& v) {
        const key k = key_of(v);
        const size_t mask = slots_.size() - 1;
        for (size_t slot = hash(k) & mask;; slot = (slot + 1) & mask) {
            int32_t& index = slots_[slot];
            if (index < 0) {
                index = count();
                vertices_.push_back(v);
                return index;
            }
            if (key_of(vertices_[index]) == k) return index;
        }
    }

private:
    struct key {
        uint32_t x, y, z;
        bool operator==(const key& o) const { return x == o.x && y == o.y && z == o.z; }
    };

    static size_t hash(const key& k) {
        uint64_t h = k.x;
        h = h * 0x9E3779B97F4A7C15ull ^ k.y;
        h = h * 0x9E3779B97F4A7C15ull ^ k.z;
        h *= 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h ^ (h >> 32));
    }

    static key key_of(const vector3& v) { return {bits(v.x), bits(v.y), bits(v.z)}; }

    // -0 and +0 are the same position.
    static uint32_t bits(float f) {
        if (f == 0.0f) f = 0.0f;
        uint32_t b;
        std::memcpy(&b, &f, sizeof b);
        return b;
    }

    std::vector<int32_t> slots_;
    std::vector<vector3> vertices_;
};

// Level positions are 32-bit integers. Far past them Bullet's float
// arithmetic on a triangle turns to noise, and sweeps near it hit at once;
// NaN and infinity it cannot bound at all.
constexpr float farthest_position = 1e12f;

bool usable(const vector3& v) {
    return std::fabs(v.x) <= farthest_position && std::fabs(v.y) <= farthest_position &&
           std::fabs(v.z) <= farthest_position;
}

bool face_may_collide(const polygon& p, uint16_t transparency_limit) {
    if (p.transparency > transparency_limit || p.collides == 0) return false;
    return p.positions && p.vertex_count <= p.capacity;
}

bool face_collides(const polygon& p, uint16_t transparency_limit) {
    return face_may_collide(p, transparency_limit) && !polygon_is_degenerate(p);
}

// The bounds Bullet would find by asking the mesh for its extreme vertex
// along each axis (the first of equals), kept with the mesh so that the
// shape does not walk every triangle six times to find them again.
void set_bounds(btTriangleMesh& mesh, const std::vector<vector3>& vertices) {
    vector3 lo = vertices[0], hi = vertices[0];
    for (const vector3& v : vertices) {
        if (v.x < lo.x) lo.x = v.x;
        if (v.y < lo.y) lo.y = v.y;
        if (v.z < lo.z) lo.z = v.z;
        if (v.x > hi.x) hi.x = v.x;
        if (v.y > hi.y) hi.y = v.y;
        if (v.z > hi.z) hi.z = v.z;
    }
    // Bullet adds the shape's margin, 0, to the maxima, which makes -0 into +0.
    mesh.setPremadeAabb(vector_to_bullet(lo), vector_to_bullet(hi) + btVector3(0, 0, 0));
}

}  // namespace

physics_shape* mesh_collision_shape(const render_mesh& mesh, uint16_t transparency_limit) {
    if (!physics.world || mesh.polygon_count == 0 || !mesh.polygons) return nullptr;
    size_t most_corners = 0;
    for (uint32_t i = 0; i < mesh.polygon_count; ++i) {
        const polygon& p = mesh.polygons[i];
        if (face_may_collide(p, transparency_limit) && p.vertex_count >= 3) most_corners += 3 * (p.vertex_count - 2);
    }
    if (most_corners == 0) return nullptr;

    vertex_welder welder(most_corners);
    std::vector<int> indices;
    indices.reserve(most_corners);
    for (uint32_t i = 0; i < mesh.polygon_count; ++i) {
        const polygon& p = mesh.polygons[i];
        if (!face_collides(p, transparency_limit)) continue;
        vector3 v0 = polygon_position(p, 0);
        for (uint32_t k = 1; k + 1 < p.vertex_count; ++k) {
            vector3 v1 = polygon_position(p, k), v2 = polygon_position(p, k + 1);
            if (!usable(v0) || !usable(v1) || !usable(v2)) continue;
            indices.push_back(welder.index_of(v0));
            indices.push_back(welder.index_of(v1));
            indices.push_back(welder.index_of(v2));
        }
    }
    if (indices.empty()) return nullptr;

    auto* triangles = new btTriangleMesh(true, true);
    triangles->preallocateVertices(welder.count());
    triangles->preallocateIndices(static_cast<int>(indices.size()));
    for (const vector3& v : welder.vertices()) triangles->findOrAddVertex(vector_to_bullet(v), false);
    for (size_t i = 0; i < indices.size(); i += 3)
        triangles->addTriangleIndices(indices[i], indices[i + 1], indices[i + 2]);
    set_bounds(*triangles, welder.vertices());

    auto* shape = new physics_shape;
    auto* bvh_shape = new btBvhTriangleMeshShape(triangles, true, false);
    shape->bvh = quantized_bvh_build(*triangles, bvh_shape->getLocalAabbMin(), bvh_shape->getLocalAabbMax());
    bvh_shape->setOptimizedBvh(shape->bvh);
    shape->shape = bvh_shape;
    shape->mesh = triangles;
    shape->triangles = static_cast<int>(indices.size() / 3);
    shape->vertices = welder.count();
    return shape;
}

void physics_shape_delete(physics_shape* shape) {
    if (!shape) return;
    shape_parts_delete(*shape);
    delete shape;
}

int physics_shape_triangle_count(const physics_shape* shape) { return shape ? shape->triangles : 0; }

int physics_shape_vertex_count(const physics_shape* shape) { return shape ? shape->vertices : 0; }
