// Triangle-mesh collision shapes made from the engine's meshes.
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "math/polygon.h"
#include "physics/physics.h"
#include "physics/physics_internal.h"
#include "world/render_mesh.h"

namespace {

// Bullet's own duplicate removal compares each new vertex with every vertex
// so far, which a room of many thousand faces turns into minutes. This
// welds the same way (exactly equal positions share one index) in one pass.
class vertex_welder {
public:
    explicit vertex_welder(btTriangleMesh& mesh) : mesh_(mesh) {}

    int count() const { return static_cast<int>(indices_.size()); }

    int index_of(const vector3& v) {
        key k = {bits(v.x), bits(v.y), bits(v.z)};
        auto found = indices_.find(k);
        if (found != indices_.end()) return found->second;
        int index = mesh_.findOrAddVertex(vector_to_bullet(v), false);
        indices_.emplace(k, index);
        return index;
    }

private:
    struct key {
        uint32_t x, y, z;
        bool operator==(const key& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct key_hash {
        size_t operator()(const key& k) const {
            uint64_t h = k.x;
            h = h * 0x9E3779B97F4A7C15ull ^ k.y;
            h = h * 0x9E3779B97F4A7C15ull ^ k.z;
            return static_cast<size_t>(h ^ (h >> 29));
        }
    };

    // -0 and +0 are the same position.
    static uint32_t bits(float f) {
        if (f == 0.0f) f = 0.0f;
        uint32_t b;
        std::memcpy(&b, &f, sizeof b);
        return b;
    }

    btTriangleMesh& mesh_;
    std::unordered_map<key, int, key_hash> indices_;
};

// Level positions are 32-bit integers. Far past them Bullet's float
// arithmetic on a triangle turns to noise, and sweeps near it hit at once;
// NaN and infinity it cannot bound at all.
constexpr float farthest_position = 1e12f;

bool usable(const vector3& v) {
    return std::fabs(v.x) <= farthest_position && std::fabs(v.y) <= farthest_position &&
           std::fabs(v.z) <= farthest_position;
}

bool face_collides(const polygon& p, uint16_t transparency_limit) {
    if (p.transparency > transparency_limit || p.collides == 0) return false;
    if (!p.positions || p.vertex_count > p.capacity) return false;
    return !polygon_is_degenerate(p);
}

}  // namespace

physics_shape* mesh_collision_shape(const render_mesh& mesh, uint16_t transparency_limit) {
    if (!physics.world || mesh.polygon_count == 0 || !mesh.polygons) return nullptr;
    auto* triangles = new btTriangleMesh(true, true);
    vertex_welder welder(*triangles);
    for (uint32_t i = 0; i < mesh.polygon_count; ++i) {
        const polygon& p = mesh.polygons[i];
        if (!face_collides(p, transparency_limit)) continue;
        vector3 v0 = polygon_position(p, 0);
        for (uint32_t k = 1; k + 1 < p.vertex_count; ++k) {
            vector3 v1 = polygon_position(p, k), v2 = polygon_position(p, k + 1);
            if (!usable(v0) || !usable(v1) || !usable(v2)) continue;
            int a = welder.index_of(v0), b = welder.index_of(v1), c = welder.index_of(v2);
            triangles->addTriangleIndices(a, b, c);
        }
    }
    int count = triangles->getNumTriangles();
    if (count == 0) {
        delete triangles;
        return nullptr;
    }
    auto* shape = new physics_shape;
    shape->shape = new btBvhTriangleMeshShape(triangles, true, true);
    shape->mesh = triangles;
    shape->triangles = count;
    shape->vertices = welder.count();
    return shape;
}

void physics_shape_delete(physics_shape* shape) {
    if (!shape) return;
    delete shape->shape;
    delete shape->mesh;
    delete shape;
}

int physics_shape_triangle_count(const physics_shape* shape) { return shape ? shape->triangles : 0; }

int physics_shape_vertex_count(const physics_shape* shape) { return shape ? shape->vertices : 0; }
