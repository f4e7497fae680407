#pragma once
// Small worlds built in code for the physics tests: faces given as corner
// lists, rooms that are boxes with a mesh of such faces, and a fixture that
// owns the one physics world for the length of a test.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "math/matrix.h"
#include "math/polygon.h"
#include "physics/physics.h"
#include "support/code_rooms.h"
#include "world/render_mesh.h"
#include "world/world.h"

namespace physics_test {

constexpr float frame = 1.0f / 60.0f;

struct face {
    std::vector<vector3> corners;
    uint16_t transparency = 0;
    int16_t collides = 1;
};

// Horizontal square x0..x1, y0..y1 at height z, seen counter-clockwise from above.
inline face floor_face(float x0, float y0, float x1, float y1, float z) {
    return {{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}};
}

// Vertical square in the plane x = at, y0..y1, z0..z1, facing -x.
inline face wall_x_face(float at, float y0, float y1, float z0, float z1) {
    return {{{at, y0, z0}, {at, y0, z1}, {at, y1, z1}, {at, y1, z0}}};
}

// Every face with its plane found, as the mesh builder leaves them.
inline std::unique_ptr<render_mesh> make_mesh(const std::vector<face>& faces) {
    auto mesh = std::make_unique<render_mesh>();
    mesh->polygon_count = static_cast<uint32_t>(faces.size());
    mesh->polygons = polygon_array_new(mesh->polygon_count);
    const float tex[2] = {0, 0};
    const float color[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < faces.size(); ++i) {
        polygon& p = mesh->polygons[i];
        for (const vector3& c : faces[i].corners) polygon_add_vertex(p, c, {0, 0, 1}, tex, color);
        polygon_find_plane(p);
        p.transparency = faces[i].transparency;
        p.collides = faces[i].collides;
    }
    return mesh;
}

inline matrix4 translation(const vector3& v) {
    matrix4 m;
    matrix_identity(m);
    matrix_translate(m, v);
    return m;
}

// The physics world for one test; whatever the test leaves in it goes with it.
class physics_fixture : public ::testing::Test {
protected:
    void SetUp() override { physics_init(); }
    void TearDown() override {
        physics_release_world();
        physics_shutdown();
    }
};

inline void step_for(float seconds) {
    int frames = static_cast<int>(std::lround(seconds / frame));
    for (int i = 0; i < frames; ++i) physics_step(frame);
}

// n rooms of the world record, each its own kind-room ref; the physics
// bodies of the world are released before the rooms go.
struct test_world : code_world {
    explicit test_world(size_t n) : code_world(n) {
        for (room& r : w.rooms) r.self_ref = object_ref{object_room, nullptr, &r, nullptr};
    }
    ~test_world() {
        physics_release_world();
        world_release(w);
    }

    void set_mesh(size_t i, const std::vector<face>& faces) { w.rooms[i].mesh = make_mesh(faces); }

    // Portals both ways, as levels have them; the vertices do not matter here.
    void join(size_t a, size_t b) {
        add_portal(a, b);
        add_portal(b, a);
        for (room& r : w.rooms) room_build_near_list(r);
    }

    // Static meshes placed in room i, each over a mesh of the world's table.
    struct placement {
        int16_t collide;
        int mesh;  // index into meshes, -1 for none
        matrix4 transform;
    };
    void place_statics(size_t i, const std::vector<std::vector<face>>& meshes, const std::vector<placement>& placed) {
        w.meshes.clear();
        for (const auto& faces : meshes) w.meshes.push_back(std::move(*make_mesh(faces)));
        w.mesh_count = static_cast<uint32_t>(w.meshes.size());
        room& r = w.rooms[i];
        r.static_meshes = std::vector<static_mesh>(placed.size());
        r.static_count = static_cast<uint32_t>(placed.size());
        for (size_t k = 0; k < placed.size(); ++k) {
            static_mesh& s = r.static_meshes[k];
            s.collide = placed[k].collide;
            s.mesh = placed[k].mesh >= 0 ? &w.meshes[placed[k].mesh] : nullptr;
            s.transform = placed[k].transform;
            s.ref = object_ref{object_static_mesh, &s, &r, nullptr};
        }
    }

private:
    void add_portal(size_t from, size_t to) { code_portal(w, from, to); }
};

}  // namespace physics_test
