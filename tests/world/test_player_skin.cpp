// The player's skin pieces: copying bone meshes between models, the vertex
// search, and the linking of joint meshes to the bone meshes, checked
// against a plain scan of every vertex on random models and bounded in the
// work it takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "support/fatal_catcher.h"
#include "world/world_fixtures.h"
#include "world/model.h"
#include "world/player_skin.h"
#include "world/render_mesh.h"

namespace {

TEST(ModelMeshCopies, StopAtTheShorterModel) {
    render_mesh meshes[4];
    animated_model dst, src;
    dst.bones.resize(3);
    src.bones.resize(2);
    src.bones[0].mesh = &meshes[0];
    src.bones[1].mesh = &meshes[1];
    dst.bones[2].mesh = &meshes[3];
    model_copy_meshes(dst, src, 3);
    EXPECT_EQ(dst.bones[0].mesh, &meshes[0]);
    EXPECT_EQ(dst.bones[1].mesh, &meshes[1]);
    EXPECT_EQ(dst.bones[2].mesh, &meshes[3]);
    model_copy_joint_meshes(dst, src, 1);
    EXPECT_EQ(dst.bones[0].joint_mesh, &meshes[0]);
    EXPECT_EQ(dst.bones[1].joint_mesh, nullptr);
}

TEST(MeshFindVertexNear, FirstVertexWithinTwoUnits) {
    render_mesh m;
    m.positions = {10, 0, 0, 0, 0, 1.9f, 0, 0, 1.5f};
    m.vertex_count = 3;
    EXPECT_EQ(mesh_find_vertex_near(m, {0, 0, 0}), 1);
    EXPECT_EQ(mesh_find_vertex_near(m, {0, 0, -0.5f}), -1);  // exactly 2 away is not near
    EXPECT_EQ(mesh_find_vertex_near(m, {11.9f, 0, 0}), 0);
    EXPECT_EQ(mesh_find_vertex_near(render_mesh{}, {0, 0, 0}), -1);
}

// Joint linking as a scan of every vertex of every bone mesh, for each
// joint vertex: the plain reading the indexed search must agree with.
void link_joints_by_scan(animated_model& m) {
    auto vertex_of = [](const std::vector<float>& v, int32_t i) {
        const size_t at = static_cast<size_t>(i) * 3;
        return at + 3 > v.size() ? vector3{0, 0, 0} : vector3{v[at], v[at + 1], v[at + 2]};
    };
    for (model_bone& bone : m.bones) {
        render_mesh* joint = bone.joint_mesh;
        if (!joint) continue;
        joint->vertex_links.clear();
        for (uint32_t f = 0; f < joint->polygon_count; ++f) {
            polygon& face = joint->polygons[f];
            for (uint32_t v = 0; v < face.vertex_count; ++v) {
                const vector3 p = polygon_position(face, v);
                int32_t u = bone.mesh ? mesh_find_vertex_near(*bone.mesh, p) : -1;
                if (u >= 0) {
                    joint->vertex_links.push_back(1);
                    polygon_set_position(face, v, vertex_of(bone.mesh->positions, u));
                    polygon_set_normal(face, v, vertex_of(bone.mesh->normals, u));
                    continue;
                }
                uint8_t link = 0;
                for (const model_bone& other : m.bones) {
                    u = other.mesh ? mesh_find_vertex_near(*other.mesh, p + bone.offset) : -1;
                    if (u < 0) continue;
                    link = 2;
                    polygon_set_position(face, v, vertex_of(other.mesh->positions, u) - bone.offset);
                    polygon_set_normal(face, v, vertex_of(other.mesh->normals, u));
                    break;
                }
                joint->vertex_links.push_back(link);
            }
        }
    }
}

// Meshes and a model over them, built in code; bones point into `meshes`.
struct joint_fixture {
    std::vector<render_mesh> meshes;
    animated_model model;
};

void add_face(render_mesh& m, const std::vector<vector3>& corners) {
    polygon* grown = polygon_array_new(m.polygon_count + 1);
    for (uint32_t i = 0; i < m.polygon_count; ++i) polygon_move_record(grown[i], m.polygons[i]);
    // The records moved over; only the old array itself is freed.
    polygon_array_free(m.polygons, 0);
    m.polygons = grown;
    const float tex[2] = {0, 0};
    const float color[4] = {1, 1, 1, 1};
    for (const vector3& c : corners) polygon_add_vertex(m.polygons[m.polygon_count], c, {0, 0, 1}, tex, color);
    m.polygon_count++;
}

void add_vertex(render_mesh& m, const vector3& p, const vector3& n) {
    m.positions.insert(m.positions.end(), {p.x, p.y, p.z});
    m.normals.insert(m.normals.end(), {n.x, n.y, n.z});
    m.vertex_count++;
}

// Seeded random model: a few meshes with vertices crowded into a small box
// (lattice points, repeated points and points off the lattice), faces
// whose corners sit on, next to or exactly 2 units from mesh vertices,
// bones sharing meshes or having none, and joint meshes that are also
// bone meshes.
void make_random_joints(joint_fixture& f, uint32_t seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    auto coord = [&]() -> float {
        switch (pick(4)) {
            case 0: return static_cast<float>(pick(9) - 4);
            case 1: return static_cast<float>(pick(17) - 8) * 0.5f;
            case 2: return std::uniform_real_distribution<float>(-5.0f, 5.0f)(rng);
            default: return static_cast<float>(pick(5) - 2) * 1.999f;
        }
    };
    const int mesh_count = 1 + pick(6);
    f.meshes = std::vector<render_mesh>(mesh_count);
    std::vector<vector3> all;
    for (render_mesh& m : f.meshes) {
        const int n = pick(25);
        for (int i = 0; i < n; ++i) {
            const vector3 p = !all.empty() && pick(4) == 0 ? all[pick(static_cast<int>(all.size()))]
                                                           : vector3{coord(), coord(), coord()};
            add_vertex(m, p, {coord(), coord(), coord()});
            all.push_back(p);
        }
    }
    const vector3 steps[] = {{0, 0, 0}, {2, 0, 0}, {0, -2, 0}, {0, 0, 1.999f}, {1.5f, 1.5f, 0}, {-1, 1, -1}};
    for (render_mesh& m : f.meshes) {
        const int faces = pick(5);
        for (int i = 0; i < faces; ++i) {
            std::vector<vector3> corners(3 + pick(2));
            for (vector3& c : corners)
                c = all.empty() || pick(5) == 0 ? vector3{coord(), coord(), coord()}
                                               : all[pick(static_cast<int>(all.size()))] + steps[pick(6)];
            add_face(m, corners);
        }
    }
    const int bone_count = 1 + pick(8);
    f.model.bones.resize(bone_count);
    for (model_bone& b : f.model.bones) {
        b.mesh = pick(5) == 0 ? nullptr : &f.meshes[pick(mesh_count)];
        b.joint_mesh = pick(3) == 0 ? nullptr : &f.meshes[pick(mesh_count)];
        b.offset = pick(3) == 0 ? vector3{0, 0, 0} : pick(2) ? vector3{coord(), coord(), coord()} : steps[pick(6)];
    }
}

void expect_same_joints(const joint_fixture& a, const joint_fixture& b) {
    for (size_t i = 0; i < a.meshes.size(); ++i) {
        const render_mesh& x = a.meshes[i];
        const render_mesh& y = b.meshes[i];
        ASSERT_EQ(x.vertex_links, y.vertex_links) << "mesh " << i;
        for (uint32_t f = 0; f < x.polygon_count; ++f)
            for (uint32_t v = 0; v < 3 * x.polygons[f].vertex_count; ++v) {
                ASSERT_EQ(x.polygons[f].positions[v], y.polygons[f].positions[v]) << i << " " << f << " " << v;
                ASSERT_EQ(x.polygons[f].normals[v], y.polygons[f].normals[v]) << i << " " << f << " " << v;
            }
    }
}

TEST(ModelLinkJoints, MatchesTheScanOnRandomModels) {
    size_t linked[3] = {0, 0, 0};
    for (uint32_t seed = 1; seed <= 2000; ++seed) {
        SCOPED_TRACE(seed);
        joint_fixture fast, slow;
        make_random_joints(fast, seed);
        make_random_joints(slow, seed);
        model_link_joints(fast.model);
        link_joints_by_scan(slow.model);
        expect_same_joints(fast, slow);
        if (HasFatalFailure()) return;
        for (const render_mesh& m : fast.meshes)
            for (uint8_t link : m.vertex_links) linked[link]++;
    }
    // The fixtures reach every outcome often.
    for (size_t n : linked) EXPECT_GT(n, 1000u);
}

// Own mesh: (10, 0, 0), (0, 0, 1.9), (0, 0, 1.5), (0, 0, -2.5). Bone 1's
// mesh and bone 2's both lie near (100, 0, 0), bone 2's nearer; the joint
// bone's offset is (100, 0, 0.5).
TEST(ModelLinkJoints, FirstVertexInOrderAndFirstBoneWin) {
    joint_fixture f;
    f.meshes = std::vector<render_mesh>(4);
    const vector3 own[] = {{10, 0, 0}, {0, 0, 1.9f}, {0, 0, 1.5f}, {0, 0, -2.5f}};
    for (int i = 0; i < 4; ++i) add_vertex(f.meshes[0], own[i], {0, 0, static_cast<float>(i)});
    add_vertex(f.meshes[1], {300, 0, 0}, {1, 0, 0});
    add_vertex(f.meshes[1], {100, 0, 2.5f}, {1, 1, 0});   // exactly 2 from (100, 0, 0.5)
    add_vertex(f.meshes[1], {101.5f, 0, 0.5f}, {1, 2, 0});
    add_vertex(f.meshes[2], {100.1f, 0, 0.5f}, {2, 0, 0});
    // Corners: near vertices 1 and 2 of its own mesh (1 is further but
    // first); exactly 2 from vertices 2 and 3 and near bone 1's third
    // vertex after the offset; near nothing.
    add_face(f.meshes[3], {{0, 0, 0}, {0, 0, -0.5f}, {50, 50, 50}});
    f.model.bones.resize(3);
    f.model.bones[0] = {&f.meshes[0], &f.meshes[3], {100, 0, 0.5f}, 0};
    f.model.bones[1].mesh = &f.meshes[1];
    f.model.bones[2].mesh = &f.meshes[2];

    model_link_joints(f.model);
    const render_mesh& joint = f.meshes[3];
    ASSERT_EQ(joint.vertex_links, (std::vector<uint8_t>{1, 2, 0}));
    const polygon& face = joint.polygons[0];
    const vector3 own_normal = {0, 0, 1}, kept = {1.5f, 0, 0}, other_normal = {1, 2, 0}, far = {50, 50, 50};
    EXPECT_VEC3_NEAR(polygon_position(face, 0), own[1], 0.0f);
    EXPECT_VEC3_NEAR(polygon_normal(face, 0), own_normal, 0.0f);
    EXPECT_VEC3_NEAR(polygon_position(face, 1), kept, 1e-5f);
    EXPECT_VEC3_NEAR(polygon_normal(face, 1), other_normal, 0.0f);
    EXPECT_VEC3_NEAR(polygon_position(face, 2), far, 0.0f);
}

TEST(ModelLinkJoints, NonFinitePointsAreNearNothing) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    joint_fixture f;
    f.meshes = std::vector<render_mesh>(2);
    add_vertex(f.meshes[0], {inf, 0, 0}, {1, 0, 0});
    add_vertex(f.meshes[0], {nan, 0, 0}, {1, 0, 0});
    add_vertex(f.meshes[0], {3e38f, 0, 0}, {0, 1, 0});
    add_face(f.meshes[1], {{inf, 0, 0}, {nan, 0, 0}, {3e38f, 1, 0}});
    f.model.bones.resize(1);
    f.model.bones[0] = {&f.meshes[0], &f.meshes[1], {0, 0, 0}, 0};
    model_link_joints(f.model);
    EXPECT_EQ(f.meshes[1].vertex_links, (std::vector<uint8_t>{0, 0, 1}));
}

// A model a plain scan takes seconds over links at once: a player of 150
// bones whose joint vertices each search every bone mesh.
TEST(ModelLinkJoints, ManyBonesLinkWithoutAScanOfEveryMesh) {
    joint_fixture f;
    const int bones = 150, mesh_vertices = 400, joint_faces = 100;
    f.meshes = std::vector<render_mesh>(bones + 1);
    for (int k = 0; k < bones; ++k)
        for (int i = 0; i < mesh_vertices; ++i)
            add_vertex(f.meshes[k], {static_cast<float>(10 * k), static_cast<float>(10 * i), 0}, {0, 0, 1});
    render_mesh& joint = f.meshes[bones];
    for (int i = 0; i < joint_faces; ++i) {
        const float x = 5.0f + static_cast<float>(i);
        add_face(joint, {{x, 5, 5}, {x, 6, 5}, {x, 6, 6}, {x, 5, 6}});
    }
    f.model.bones.resize(bones);
    for (int k = 0; k < bones; ++k) f.model.bones[k] = {&f.meshes[k], &joint, {0, 0, 0}, 0};
    model_link_joints(f.model);
    EXPECT_EQ(joint.vertex_links, std::vector<uint8_t>(4 * joint_faces, 0));
}

// Bones that share one joint mesh relink it each: a model whose links add
// up past the limit is refused before any work, one at the limit links.
TEST(ModelLinkJoints, SharedJointMeshWorkIsBounded) {
    joint_fixture f;
    f.meshes = std::vector<render_mesh>(2);
    add_vertex(f.meshes[0], {0, 0, 0}, {0, 0, 1});
    add_face(f.meshes[1], {{10, 0, 0}, {11, 0, 0}, {11, 1, 0}, {10, 0, 1}});
    const uint64_t per_bone = 5;  // one face, four corners
    const size_t at_limit = static_cast<size_t>(joint_link_limit / per_bone);
    f.model.bones.assign(at_limit + 1, {&f.meshes[0], &f.meshes[1], {0, 0, 0}, 0});
    EXPECT_EQ(fatal_message_of([&] { model_link_joints(f.model); }), "array[] not enough memory");
    EXPECT_TRUE(f.meshes[1].vertex_links.empty());
    f.model.bones.resize(at_limit);
    EXPECT_EQ(fatal_message_of([&] { model_link_joints(f.model); }), "");
    EXPECT_EQ(f.meshes[1].vertex_links, (std::vector<uint8_t>{0, 0, 0, 0}));
}

}  // namespace
