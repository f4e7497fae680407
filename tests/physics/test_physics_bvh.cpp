// The collision meshes' BVH trees and bounds against the ones Bullet builds
// itself over the same triangles: every node, every subtree header and the
// quantization must come out with the same bits, so that collisions test
// the same triangles in the same order as with Bullet's own build.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "level/level_file.h"
#include "level/textiles.h"
#include "physics/physics_internal.h"
#include "physics_fixtures.h"
#include "support/fatal_catcher.h"
#include "support/test_levels.h"
#include "world/world_build.h"

namespace {

using namespace physics_test;

// Compares the bytes of x, y and z, so -0 and +0 differ where == would call them equal. The fourth
// component of btVector3 is left out because it is not part of the point.
bool same_bits(const btVector3& a, const btVector3& b) {
    return std::memcmp(&a[0], &b[0], 3 * sizeof(btScalar)) == 0;
}

// Used for failure messages only. std::to_string prints six decimals, so two vectors that differ
// in their last bits can read the same here.
std::string text(const btVector3& v) {
    return std::to_string(v.x()) + " " + std::to_string(v.y()) + " " + std::to_string(v.z());
}

// Bullet's own shape over a copy of the shape's triangle mesh, without the
// bounds the engine gives it, so that Bullet finds them as well.
struct bullet_reference {
    // Declared before the shape, which keeps a pointer to it: members are destroyed in reverse
    // order, so the mesh outlives the shape. The flags ask for 32-bit indices and four-component
    // vertices.
    btTriangleMesh mesh{true, true};
    std::unique_ptr<btBvhTriangleMeshShape> shape;

    explicit bullet_reference(btTriangleMesh& from) {
        const unsigned char *vertices, *indices;
        int vertex_count, stride, index_stride, triangles;
        PHY_ScalarType type, index_type;
        from.getLockedReadOnlyVertexIndexBase(&vertices, vertex_count, type, stride, &indices, index_stride,
                                              triangles, index_type);
        for (int i = 0; i < vertex_count; ++i) {
            const float* v = reinterpret_cast<const float*>(vertices + i * stride);
            // The false turns off the merging of equal vertices. Each vertex then keeps its index,
            // and the corner indices copied below still point at the right ones.
            mesh.findOrAddVertex(btVector3(v[0], v[1], v[2]), false);
        }
        // Triangles are added in their original order, since the tree's leaves store triangle
        // numbers and another order would give other nodes.
        for (int t = 0; t < triangles; ++t) {
            const unsigned* corner = reinterpret_cast<const unsigned*>(indices + t * index_stride);
            mesh.addTriangleIndices(corner[0], corner[1], corner[2]);
        }
        from.unLockReadOnlyVertexBase(0);
        // The two flags turn on quantized nodes and build the tree at once. No bounds are passed,
        // so Bullet works them out from the vertices.
        shape = std::make_unique<btBvhTriangleMeshShape>(&mesh, true, true);
    }
};

// Empty when the engine's shape matches Bullet's own build, else what differs.
std::string compare_with_bullet(const physics_shape& built) {
    auto* ours = static_cast<btBvhTriangleMeshShape*>(built.shape);
    bullet_reference reference(*built.mesh);
    btBvhTriangleMeshShape& theirs = *reference.shape;
    // The checks run from cause to effect: the bounds set the quantization, which in turn sets the
    // node boxes. The first difference reported is thus the one nearest its source.
    if (!same_bits(ours->getLocalAabbMin(), theirs.getLocalAabbMin()) ||
        !same_bits(ours->getLocalAabbMax(), theirs.getLocalAabbMax()))
        return "bounds " + text(ours->getLocalAabbMin()) + " .. " + text(ours->getLocalAabbMax()) + " against " +
               text(theirs.getLocalAabbMin()) + " .. " + text(theirs.getLocalAabbMax());

    btOptimizedBvh& a = *ours->getOptimizedBvh();
    btOptimizedBvh& b = *theirs.getOptimizedBvh();
    // The lowest and highest quantized corners expose the tree's origin and its scale, which are
    // compared here through the points they unquantize to.
    const unsigned short corners[2][3] = {{0, 0, 0}, {65535, 65535, 65535}};
    for (const auto& corner : corners)
        if (!same_bits(a.unQuantize(corner), b.unQuantize(corner))) return "quantization";

    const auto& nodes_a = a.getQuantizedNodeArray();
    const auto& nodes_b = b.getQuantizedNodeArray();
    if (nodes_a.size() != nodes_b.size())
        return "node count " + std::to_string(nodes_a.size()) + " against " + std::to_string(nodes_b.size());
    for (int i = 0; i < nodes_a.size(); ++i)
        if (std::memcmp(&nodes_a[i], &nodes_b[i], sizeof nodes_a[i]) != 0) return "node " + std::to_string(i);

    const auto& heads_a = a.getSubtreeInfoArray();
    const auto& heads_b = b.getSubtreeInfoArray();
    if (heads_a.size() != heads_b.size())
        return "subtree count " + std::to_string(heads_a.size()) + " against " + std::to_string(heads_b.size());
    for (int i = 0; i < heads_a.size(); ++i) {
        // Compared field by field because the struct ends in padding that carries no meaning; a
        // memcmp of the whole header could report a difference there.
        const btBvhSubtreeInfo &x = heads_a[i], &y = heads_b[i];
        if (x.m_rootNodeIndex != y.m_rootNodeIndex || x.m_subtreeSize != y.m_subtreeSize ||
            std::memcmp(x.m_quantizedAabbMin, y.m_quantizedAabbMin, sizeof x.m_quantizedAabbMin) != 0 ||
            std::memcmp(x.m_quantizedAabbMax, y.m_quantizedAabbMax, sizeof x.m_quantizedAabbMax) != 0)
            return "subtree " + std::to_string(i);
    }
    return "";
}

// The seed is fixed so that a failing case can be run again. The draws sit in braced lists, which
// are evaluated from left to right, so their order is fixed as well.
std::vector<face> random_triangles(int count, float extent, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> at(-extent, extent), step(-300.0f, 300.0f);
    std::vector<face> faces;
    for (int i = 0; i < count; ++i) {
        const vector3 a = {at(random), at(random), at(random)};
        faces.push_back({{a, a + vector3{step(random), step(random), 0}, a + vector3{0, step(random), step(random)}}});
    }
    return faces;
}

// Floor squares with many equal centres along each axis.
std::vector<face> grid(int side, float z) {
    // With side 24 this gives 576 squares, and the 24 squares of one column share the same x
    // centre, for example 512 in the first.
    std::vector<face> faces;
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y) faces.push_back(floor_face(x * 1024.0f, y * 1024.0f, x * 1024.0f + 1024, y * 1024.0f + 1024, z));
    return faces;
}

// The same square many times over: every centre equal, so every split
// falls back to the middle.
std::vector<face> stacked(int count) { return std::vector<face>(count, floor_face(0, 0, 512, 512, 0)); }

using physics_bvh_test = physics_fixture;

TEST_F(physics_bvh_test, trees_and_bounds_are_bullets_own) {
    // Some cases sit at the edges of Bullet's build. 1500 triangles make 2999 nodes, too many for
    // one subtree. A triangle 0.0005 wide is below the size to which Bullet widens thin boxes. The
    // far apart squares span about 2e9 units, so one of the 65535 quantization steps covers some
    // 30000 units, more than a whole square.
    struct {
        const char* name;
        std::vector<face> faces;
    } cases[] = {
        {"one triangle", random_triangles(1, 1000, 1)},
        {"two triangles", random_triangles(2, 1000, 2)},
        {"three triangles", random_triangles(3, 1000, 3)},
        {"a hundred triangles", random_triangles(100, 20000, 4)},
        {"a room's worth, over several subtrees", random_triangles(1500, 40000, 5)},
        {"many thousand triangles", random_triangles(6000, 200000, 6)},
        {"floor grid", grid(24, -256)},
        {"floor grid at -0", grid(5, -0.0f)},
        {"one square stacked", stacked(300)},
        {"thinner than the smallest box", {{{{0, 0, 0}, {0.0005f, 1000, 0}, {0.0005f, 0, 1000}}}, floor_face(0, 0, 10, 10, 0)}},
        {"far apart", {floor_face(-1e9f, -1e9f, -1e9f + 4096, -1e9f + 4096, 0), floor_face(1e9f, 1e9f, 1e9f + 4096, 1e9f + 4096, 7)}},
        {"corners at -0 and +0",
         {{{{-0.0f, -0.0f, -0.0f}, {100, -0.0f, 0}, {0, 100, -0.0f}}}, {{{0, 0, 0}, {-100, 0, 0}, {0, -100, 0}}}}},
    };
    for (const auto& c : cases) {
        auto mesh = make_mesh(c.faces);
        physics_shape* shape = mesh_collision_shape(*mesh);
        ASSERT_NE(shape, nullptr) << c.name;
        EXPECT_EQ(compare_with_bullet(*shape), "") << c.name;
        // No body takes over the shape in this test, so it has to be deleted here.
        physics_shape_delete(shape);
    }
}

TEST_F(physics_bvh_test, real_level_rooms_and_static_meshes_are_bullets_own) {
    REQUIRE_TEST_LEVELS(files);
    for (const std::string& path : files) {
        tr_level level;
        world_init(engine_world);
        // The build steps run inside the catcher, so a fatal error in any of them fails the test
        // with its message and the level's path.
        ASSERT_EQ(fatal_message_of([&] {
                      open_level(level, path.c_str(), detect_level_version(path.c_str()));
                      convert_textiles(level);
                      world_build(engine_world, level);
                  }),
                  "")
            << path;
        int shapes = 0;
        auto check = [&](const render_mesh* mesh, const std::string& what) {
            if (!mesh) return;
            physics_shape* shape = mesh_collision_shape(*mesh);
            // A mesh may give no shape, which is not a failure here. The count of shapes is
            // checked after the loop, as a level where every mesh was skipped would otherwise pass
            // without a single comparison.
            if (!shape) return;
            ++shapes;
            EXPECT_EQ(compare_with_bullet(*shape), "") << path << ": " << what;
            physics_shape_delete(shape);
        };
        int r = 0;
        for (const room& rm : engine_world.rooms) {
            check(rm.mesh.get(), "room " + std::to_string(r));
            // Counts placements without a mesh too, so the number in a message is the index into
            // the room's static_meshes.
            int s = 0;
            for (const static_mesh& sm : rm.static_meshes)
                check(sm.mesh, "room " + std::to_string(r) + " static mesh " + std::to_string(s++));
            ++r;
        }
        EXPECT_GT(shapes, 0) << path;
        // engine_world is shared by all the levels, so it is emptied before the next one is built
        // into it.
        world_release(engine_world);
        release_level(level);
    }
}

}  // namespace
