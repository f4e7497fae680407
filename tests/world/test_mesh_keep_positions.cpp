// A room mesh that keeps its positions alone (mesh_keep_positions, for a
// mesh drawn from a copy elsewhere): every face keeps its corners and its
// plane, its other arrays go, the face order's triangles stay and still say
// where each face lies, and the mesh is released as before.
#include <gtest/gtest.h>

#include <vector>

#include "world/render_mesh.h"
#include "world/world_fixtures.h"

using namespace world_test;

TEST(mesh_keep_positions, faces_keep_corners_and_planes_and_lose_the_rest) {
    built_world b(lw::sample_level(lw::tr1));
    ASSERT_FALSE(b.w.rooms.empty());
    ASSERT_TRUE(b.w.rooms[0].mesh);
    render_mesh& m = *b.w.rooms[0].mesh;
    ASSERT_FALSE(mesh_positions_only(m));
    std::vector<std::vector<float>> corners;
    std::vector<plane> planes;
    for (uint32_t i = 0; i < m.polygon_count; ++i) {
        const polygon& p = m.polygons[i];
        corners.emplace_back(p.positions, p.positions + 3 * p.vertex_count);
        planes.push_back(p.plane);
    }
    const std::vector<uint32_t> fans = m.fan_indices;

    mesh_keep_positions(m);
    EXPECT_TRUE(mesh_positions_only(m));
    EXPECT_EQ(m.face_storage.size(), 3u * m.storage_vertices);
    const mesh_face_arrays a = mesh_storage_arrays(m);
    EXPECT_EQ(a.positions, m.face_storage.data());
    EXPECT_EQ(a.normals, nullptr);
    EXPECT_EQ(a.lit_colors, nullptr);
    EXPECT_EQ(a.tex_coords, nullptr);
    EXPECT_EQ(a.light_colors, nullptr);
    EXPECT_EQ(m.fan_indices, fans);
    EXPECT_TRUE(m.page_indices.empty());
    for (uint32_t i = 0; i < m.polygon_count; ++i) {
        const polygon& p = m.polygons[i];
        EXPECT_EQ(std::vector<float>(p.positions, p.positions + 3 * p.vertex_count), corners[i]) << "face " << i;
        EXPECT_EQ(p.plane.normal.x, planes[i].normal.x);
        EXPECT_EQ(p.plane.d, planes[i].d);
        EXPECT_EQ(p.normals, nullptr);
        EXPECT_EQ(p.colors, nullptr);
        EXPECT_EQ(p.lit_colors, nullptr);
        EXPECT_EQ(p.tex_coords, nullptr);
        EXPECT_EQ(p.light_colors, nullptr);
        EXPECT_TRUE(mesh_face_in_fans(m, a, i)) << "face " << i;
    }
    mesh_keep_positions(m);  // a second time changes nothing
    EXPECT_EQ(a.positions, m.face_storage.data());
}
