// Water surfaces (water_surfaces): the faces that lie on a horizontal
// portal between a dry room and a water room take no part in collision,
// from above or below, while the dry room's floor beside the portal and the
// faces on a portal between two dry rooms keep theirs.
#include <gtest/gtest.h>

#include "console/cvar.h"
#include "physics/physics.h"
#include "physics/physics_fixtures.h"
#include "world/water_surfaces.h"
#include "world/world.h"

namespace {

using physics_test::face;
using physics_test::floor_face;

// The portal of room `from` onto room `to` over x, y 0..1024 at height 0.
void floor_portal(world& w, size_t from, size_t to) {
    portal p;
    p.owner = &w.rooms[from];
    p.destination = &w.rooms[to];
    const float corners[12] = {0, 0, 0, 1024, 0, 0, 1024, 1024, 0, 0, 1024, 0};
    std::copy(corners, corners + 12, p.vertices);
    p.plane = {{0, 0, from == 0 ? 1.0f : -1.0f}, 0};
    w.rooms[from].portals.push_back(p);
    w.rooms[from].portal_count = static_cast<uint16_t>(w.rooms[from].portals.size());
}

class water_surfaces_test : public physics_test::physics_fixture {
protected:
    void SetUp() override {
        physics_fixture::SetUp();
        if (!cvar_find("water_surfaces")) cvar_register_defaults();
    }
    void TearDown() override {
        cvar_set_value("water_surfaces", 0.0f);
        physics_fixture::TearDown();
    }
    // Room 0 above room 1, the surface's face in both, the floor beside it
    // in room 0.
    static std::unique_ptr<physics_test::test_world> pool(bool lower_is_water) {
        auto t = std::make_unique<physics_test::test_world>(2);
        world& w = t->w;
        w.rooms[0].box_min = {-2048, -2048, 0};
        w.rooms[0].box_max = {4096, 4096, 2048};
        w.rooms[1].box_min = {-2048, -2048, -2048};
        w.rooms[1].box_max = {4096, 4096, 0};
        w.rooms[1].flags = lower_is_water ? 1 : 0;
        t->set_mesh(0, {floor_face(0, 0, 1024, 1024, 0), floor_face(1024, 0, 2048, 1024, 0)});
        face underside = floor_face(0, 0, 1024, 1024, 0);
        std::reverse(underside.corners.begin(), underside.corners.end());
        t->set_mesh(1, {underside});
        floor_portal(w, 0, 1);
        floor_portal(w, 1, 0);
        for (room& r : w.rooms) room_build_near_list(r);
        return t;
    }
};

TEST_F(water_surfaces_test, the_faces_on_a_water_surface_stop_nothing) {
    const struct {
        const char* name;
        float on;
        bool water;
        bool surface_collides;
    } cases[] = {{"water below, on", 1, true, false}, {"water below, off", 0, true, true},
                 {"two dry rooms, on", 1, false, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        cvar_set_value("water_surfaces", k.on);
        auto t = pool(k.water);
        world& w = t->w;
        world_open_water_surfaces(w);
        EXPECT_EQ(w.rooms[0].mesh->polygons[0].collides != 0, k.surface_collides);
        EXPECT_EQ(w.rooms[1].mesh->polygons[0].collides != 0, k.surface_collides);
        EXPECT_NE(w.rooms[0].mesh->polygons[1].collides, 0) << "the floor beside the portal";
        physics_build_world(w);
        const float down = sweep_sphere(8.0f, {512, 512, 100}, {512, 512, -100});
        const float up = sweep_sphere(8.0f, {512, 512, -100}, {512, 512, 100});
        if (k.surface_collides) {
            EXPECT_LT(down, 1.0f);
            EXPECT_LT(up, 1.0f);
        } else {
            EXPECT_FLOAT_EQ(down, 1.0f) << "down through the surface";
            EXPECT_FLOAT_EQ(up, 1.0f) << "up through it";
        }
        EXPECT_LT(sweep_sphere(8.0f, {1536, 512, 100}, {1536, 512, -100}), 1.0f) << "the floor beside it holds";
        physics_release_world();
    }
}

}  // namespace
