// Portal visibility over small worlds built in code: which rooms are listed,
// through how many frustums, and that every chain ends.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "game/entity.h"
#include "render/visibility.h"
#include "render_fixtures.h"
#include "world/flipmap.h"

using namespace render_test;

namespace {

// Builds small worlds of boxes and portals, runs visibility_update on them and checks the rooms
// listed in the global renderer and the frustums left on each room. A test sets its boxes and
// portals first, then attaches the world, then updates, since attaching resets the lists and the
// camera's room. The walk starts in the camera's room with the camera's frustum, and a portal seen
// from the front gives the room behind it a frustum of its own. Without a starting room, box tests
// choose the rooms. The camera and the renderer are shared by the tests, so SetUp places the
// camera afresh.
class visibility_test : public ::testing::Test {
protected:
    void SetUp() override {
        ensure_cvars();
        place_camera({0, 0, 0});
    }
    // The test_world is a local of the test body and is gone by now, so the global pointer must
    // not carry over into the next test.
    void TearDown() override { renderer.world = nullptr; }
};

// Room 0 holds the camera; rooms beyond lie towards -Y.
const vector3 camera_room_min = {-200, -100, -200};
// The camera at the origin is inside this box. Its face at y = -100 is where most of the tests put
// their first portal.
const vector3 camera_room_max = {200, 100, 200};

}  // namespace

TEST_F(visibility_test, renderer_starts_and_attaches_empty_lists) {
    renderer_init();
    EXPECT_EQ(renderer.inited, 1);
    EXPECT_EQ(renderer.world, nullptr);
    EXPECT_EQ(renderer.render_flags, 0u);
    EXPECT_EQ(renderer.polygon_mode, static_cast<uint32_t>(GL_POLYGON));
    EXPECT_EQ(renderer.scratch.size(), renderer_scratch_size);
    visibility_update();  // without a world: nothing
    EXPECT_EQ(renderer.visible_count, 0u);

    test_world t(3);
    // This flag and the camera's room below are stale values set on purpose: attaching a world
    // must clear both.
    t[1].in_visible_list = 1;
    engine_camera.current_room = &t[2];
    renderer_attach_world(t.w);
    EXPECT_EQ(renderer.world, &t.w);
    EXPECT_EQ(renderer.camera, &engine_camera);
    EXPECT_EQ(renderer.visible_capacity, 131u);
    EXPECT_EQ(renderer.blended_capacity, 131u);
    EXPECT_EQ(renderer.visible.size(), 131u);
    EXPECT_EQ(engine_camera.current_room, nullptr);
    EXPECT_EQ(t[1].in_visible_list, 0);

    renderer_release();
    EXPECT_EQ(renderer.world, nullptr);
    EXPECT_EQ(renderer.visible_capacity, 0u);
    EXPECT_TRUE(renderer.scratch.empty());
    renderer_release();  // the exit path releases twice
}

TEST_F(visibility_test, room_seen_through_two_portals_is_listed_once_with_two_frustums) {
    test_world t(2);
    t.set_box(0, camera_room_min, camera_room_max);
    t.set_box(1, {-200, -400, -200}, {200, -100, 200});
    // The two openings lie side by side at y = -100, with x from -60 to -20 and from 20 to 60.
    // Both fit inside the view, which reaches |x| = 100 at that depth, so neither loses a corner
    // and each frustum keeps four vertices.
    t.add_portal(0, 1, -100, -60, -20, -20, 20);
    t.add_portal(0, 1, -100, 20, 60, -20, 20);
    t.attach();

    visibility_update();
    EXPECT_EQ(visible_rooms(), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(engine_camera.current_room, &t[0]);
    // The camera's room is seen through the camera's own frustum and gets no record of its own;
    // that frustum is the parent of the two in room 1.
    EXPECT_EQ(active_frustums(t[0]), 0);
    ASSERT_EQ(active_frustums(t[1]), 2);
    for (const frustum* f = t[1].frustums; f && f->active; f = f->next) {
        EXPECT_EQ(f->parent, engine_camera.frustum);
        EXPECT_EQ(f->vertex_count, 4);
    }
    EXPECT_TRUE(in_visible_list(&t[1]));

    // The next frame reuses the same records.
    const frustum* first = t[1].frustums;
    const frustum* second = first->next;
    visibility_update();
    EXPECT_EQ(visible_rooms(), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(t[1].frustums, first);
    EXPECT_EQ(t[1].frustums->next, second);
    // A null end shows that the second update appended no third record to the chain.
    EXPECT_EQ(second->next, nullptr);
}

// A portal into a room that has flipped leads to its alternate, which
// stands in the same place; the room out of place is never listed.
TEST_F(visibility_test, portals_lead_to_the_room_in_place) {
    test_world t(3);
    t.set_box(0, camera_room_min, camera_room_max);
    t.set_box(1, {-200, -400, -200}, {200, -100, 200});
    t.set_box(2, {-200, -400, -200}, {200, -100, 200});
    t.add_portal(0, 1, -100, -60, 60, -20, 20);
    // The pair is linked from both sides: room 1 names its alternate, and room 2 names the room it
    // stands in for. The portal keeps pointing at room 1 throughout.
    t[1].alternate_room = 2;
    t[2].alternate_of = 1;
    t.w.game_version = 0;
    world_flips_reset(t.w);
    t.attach();
    visibility_update();
    EXPECT_EQ(visible_rooms(), (std::vector<uint32_t>{0, 1}));
    ASSERT_TRUE(world_flip(t.w, 3));  // any number flips every pair in the first generations
    visibility_update();
    EXPECT_EQ(visible_rooms(), (std::vector<uint32_t>{0, 2}));
    EXPECT_TRUE(world_is_flipped(t.w, 0));
    // Flipping again swaps the pair back, so room 1 returns to the list in place of room 2.
    ASSERT_TRUE(world_flip(t.w, 0));
    visibility_update();
    EXPECT_EQ(visible_rooms(), (std::vector<uint32_t>{0, 1}));
}

TEST_F(visibility_test, clipped_openings_stay_within_the_parent_frustum) {
    test_world t(2);
    t.set_box(0, camera_room_min, camera_room_max);
    t.set_box(1, {-400, -400, -200}, {400, -100, 200});
    // Wider than the view on the left: the opening is cut where |x| = -y.
    t.add_portal(0, 1, -100, -300, 50, -20, 20);
    t.attach();

    visibility_update();
    ASSERT_EQ(active_frustums(t[1]), 1);
    const frustum& f = *t[1].frustums;
    // Clipping works with this tolerance, so a vertex may lie up to portal_eps behind a plane,
    // plus a small margin for rounding.
    const float eps = cvar_get_value("portal_eps");
    float min_x = 1e9f;
    for (uint16_t i = 0; i < f.vertex_count; ++i) {
        for (int k = 0; k < 4; ++k)
            EXPECT_GE(plane_distance(engine_camera.clip_planes[k], f.vertices[i]), -eps - 1e-3f);
        min_x = std::min(min_x, f.vertices[i].x);
    }
    // The opening runs from x = -300 to 50 at y = -100, and the view's left edge there is x =
    // -100, so the cut corners must land on that value.
    EXPECT_NEAR(min_x, -100.0f, 0.1f);
}

// The far limit is strict: with the portal at depth 100, a far distance of 100 stops the walk and
// 101 lets it through. The portal beside the view fails on its sides instead, as x from 300 to 400
// is well outside |x| = 100.
TEST_F(visibility_test, portal_out_of_view_or_beyond_far_is_not_passed) {
    struct row {
        const char* name;
        float far;
        float at, x0, x1;
        bool passed;
    } rows[] = {
        {"portal ahead", 65536, -100, -20, 20, true},
        {"portal beside the view", 65536, -100, 300, 400, false},
        {"every corner exactly at far", 100, -100, -20, 20, false},
        {"every corner beyond far", 50, -100, -20, 20, false},
        {"corners just inside far", 101, -100, -20, 20, true},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.name);
        // Far differs from row to row, so the camera is placed again before the world is attached.
        place_camera({0, 0, 0}, c.far);
        test_world t(2);
        t.set_box(0, camera_room_min, camera_room_max);
        t.set_box(1, {-500, -400, -200}, {500, -100, 200});
        t.add_portal(0, 1, c.at, c.x0, c.x1, -20, 20);
        t.attach();
        visibility_update();
        EXPECT_EQ(visible_rooms(), (c.passed ? std::vector<uint32_t>{0, 1} : std::vector<uint32_t>{0}));
        EXPECT_EQ(active_frustums(t[1]), c.passed ? 1 : 0);
    }
}

TEST_F(visibility_test, chain_never_reenters_a_room_it_passed) {
    // 0 -> 1 -> 2 -> 3 -> 1: every portal is the same window in front of
    // the camera, so only the chain rule can stop the walk at room 1.
    test_world t(4);
    t.set_box(0, camera_room_min, camera_room_max);
    for (size_t i = 1; i < 4; ++i) t.set_box(i, {-200, -400, -200}, {200, -100, 200});
    t.add_portal(0, 1, -100, -20, 20, -20, 20);
    t.add_portal(1, 2, -100, -20, 20, -20, 20);
    t.add_portal(2, 3, -100, -20, 20, -20, 20);
    t.add_portal(3, 1, -100, -20, 20, -20, 20);
    t.attach();

    visibility_update();
    EXPECT_EQ(visible_rooms(), (std::vector<uint32_t>{0, 1, 2, 3}));
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(active_frustums(t[i]), 1) << "room " << i;
    // The parent links retrace the walk from room 3 back to room 1. The portal from 3 to 1
    // therefore leads to a room already on its own chain, and room 1 keeps its single frustum.
    EXPECT_EQ(t[2].frustums->parent, t[1].frustums);
    EXPECT_EQ(t[3].frustums->parent, t[2].frustums);
}

TEST_F(visibility_test, a_straight_chain_longer_than_the_depth_bound_lists_as_many_rooms_as_it_allows) {
    // Rooms one behind the other along -Y, each portal the same window right
    // in front of the camera, so only the depth bound ends the walk: the
    // camera's room, the room behind its portal, and one more room for each
    // portal passed after that up to the bound.
    const size_t rooms = visibility_max_depth + 20;
    test_world t(rooms);
    t.set_box(0, camera_room_min, camera_room_max);
    for (size_t i = 1; i < rooms; ++i) {
        // Each room is 300 deep and starts where the one before it ends: room 1 spans y from -400
        // to -100, room 2 from -700 to -400. The portal stands on the shared wall.
        const float near_y = -100.0f - 300.0f * static_cast<float>(i - 1);
        t.set_box(i, {-200, near_y - 300.0f, -200}, {200, near_y, 200});
        t.add_portal(i - 1, i, near_y, -20, 20, -20, 20);
    }
    t.attach();

    visibility_update();
    std::vector<uint32_t> expected;
    // The bound is included, so the list holds visibility_max_depth + 1 rooms, counting the
    // camera's room 0.
    for (uint32_t i = 0; i <= static_cast<uint32_t>(visibility_max_depth); ++i) expected.push_back(i);
    EXPECT_EQ(visible_rooms(), expected);
    EXPECT_TRUE(in_visible_list(&t[visibility_max_depth]));
    EXPECT_FALSE(in_visible_list(&t[visibility_max_depth + 1]));
}

TEST_F(visibility_test, camera_outside_every_room_falls_back_to_box_tests) {
    test_world t(3);
    t.set_box(0, {-100, -500, -100}, {100, -300, 100});  // ahead
    t.set_box(1, {-100, 300, -100}, {100, 500, 100});    // behind
    t.set_box(2, {1000, -300, -100}, {1200, -200, 100}); // beside the view
    // This portal would give room 1 a frustum if it were walked. With no starting room it isn't,
    // which is why the counts at the end are all zero.
    t.add_portal(0, 1, -300, -20, 20, -20, 20);
    t.attach();

    visibility_update();
    EXPECT_EQ(visible_rooms(), (std::vector<uint32_t>{0}));
    EXPECT_EQ(engine_camera.current_room, nullptr);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(active_frustums(t[i]), 0);
}

TEST_F(visibility_test, overlapping_room_boxes_do_not_recurse_without_end) {
    // Three rooms whose boxes all hold the camera, every portal seen from
    // its back: each one hands the camera's frustum on unchanged, in a ring.
    test_world t(3);
    for (size_t i = 0; i < 3; ++i) t.set_box(i, {-500, -500, -500}, {500, 500, 500});
    // Each room gets a portal to both others, six in all, so the walk could go round in either
    // direction.
    for (size_t a = 0; a < 3; ++a)
        for (size_t b = 0; b < 3; ++b)
            if (a != b) t.add_portal(a, b, -100, -20, 20, -20, 20, -1);
    t.attach();

    visibility_update();
    EXPECT_EQ(visible_rooms(), (std::vector<uint32_t>{0, 1, 2}));
    // A frustum handed on unchanged needs no new record, so the rooms are listed while their own
    // frustums stay inactive.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(active_frustums(t[i]), 0);
}

// The eye is at the origin. The first box spans -300 to 300 on each axis and holds it, so the room
// is listed; the second spans y from -600 to -300 and doesn't. Even when passed, the room gets no
// frustum of its own.
TEST_F(visibility_test, back_of_a_portal_passes_the_frustum_only_from_inside_the_room_behind) {
    struct row {
        const char* name;
        vector3 behind_min, behind_max;
        bool passed;
    } rows[] = {
        {"eye inside the room behind", {-300, -300, -300}, {300, 300, 300}, true},
        {"eye outside the room behind", {-300, -600, -300}, {300, -300, 300}, false},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.name);
        test_world t(2);
        t.set_box(0, camera_room_min, camera_room_max);
        t.set_box(1, c.behind_min, c.behind_max);
        t.add_portal(0, 1, -100, -20, 20, -20, 20, -1);
        t.attach();
        visibility_update();
        EXPECT_EQ(visible_rooms(), (c.passed ? std::vector<uint32_t>{0, 1} : std::vector<uint32_t>{0}));
        EXPECT_EQ(active_frustums(t[1]), 0);
    }
}

TEST_F(visibility_test, only_rooms_with_blended_faces_enter_the_blended_list) {
    test_world t(3);
    t.set_box(0, camera_room_min, camera_room_max);
    t.set_box(1, {-200, -400, -200}, {0, -100, 200});
    t.set_box(2, {0, -400, -200}, {200, -100, 200});
    t.add_portal(0, 1, -100, -60, -20, -20, 20);
    t.add_portal(0, 2, -100, 20, 60, -20, 20);
    // What counts is the difference between the two numbers: faces beyond opaque_count are
    // blended. Room 0 has 2 - 2 = 0 of them and stays out, while rooms 1 and 2 have 2 - 1 = 1 and
    // 1 - 0 = 1 and go in.
    auto mesh_with = [](uint32_t opaque, uint32_t total) {
        auto m = std::make_unique<render_mesh>();
        m->polygons = polygon_array_new(total);
        m->polygon_count = total;
        m->opaque_count = opaque;
        return m;
    };
    t[0].mesh = mesh_with(2, 2);
    t[1].mesh = mesh_with(1, 2);
    t[2].mesh = mesh_with(0, 1);
    t.attach();

    visibility_update();
    EXPECT_EQ(visible_rooms(), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(blended_rooms(), (std::vector<uint32_t>{1, 2}));
}

TEST_F(visibility_test, entering_the_list_clears_drawn_flags_and_reset_empties_it) {
    test_world t(1);
    t.set_box(0, camera_room_min, camera_room_max);
    // Swapping in a vector of the right size needs only default construction, where resize would
    // also require static_mesh to be movable or copyable.
    std::vector<static_mesh>(2).swap(t[0].static_meshes);
    t[0].sprites.resize(1);
    for (static_mesh& s : t[0].static_meshes) s.drawn = 1;
    t[0].sprites[0].drawn = 1;
    t.attach();

    visible_add_room(t[0]);
    // Adding a room that is already listed must change nothing, or it would be drawn twice.
    visible_add_room(t[0]);
    EXPECT_EQ(renderer.visible_count, 1u);
    EXPECT_EQ(t[0].in_visible_list, 1);
    for (const static_mesh& s : t[0].static_meshes) EXPECT_EQ(s.drawn, 0);
    EXPECT_EQ(t[0].sprites[0].drawn, 0);

    // The room's first frustum record is filled by hand, as a portal would do it. The reset clears
    // its active mark and parent but keeps the record for the next frame.
    t[0].frustums->active = 1;
    t[0].frustums->parent = engine_camera.frustum;
    visible_reset();
    EXPECT_EQ(renderer.visible_count, 0u);
    EXPECT_EQ(t[0].in_visible_list, 0);
    EXPECT_EQ(t[0].frustums->active, 0);
    EXPECT_EQ(t[0].frustums->parent, nullptr);
    EXPECT_FALSE(in_visible_list(&t[0]));
    EXPECT_FALSE(in_visible_list(nullptr));
}

TEST_F(visibility_test, camera_outside_every_room_with_a_player_starts_in_the_player_room) {
    test_world t(2);
    // Neither box holds the camera at the origin, so the player's room is the fallback start. From
    // there the walk passes the portal at y = -900 into room 1.
    t.set_box(0, {-200, -900, -200}, {200, -700, 200});
    t.set_box(1, {-200, -1200, -200}, {200, -900, 200});
    t.add_portal(0, 1, -900, -20, 20, -20, 20);
    entity* player = entity_new();
    player->ref->room = &t[0];
    player->drawn = 1;
    entity* item = entity_new();
    // The item joins the room's own list of objects, while the player above merely points at its
    // room. That makes two separate paths on which the drawn flags have to be cleared.
    room_add_entity(t[1], *item);
    item->drawn = 1;
    t.w.player = player;
    t.attach();

    visibility_update();
    EXPECT_EQ(engine_camera.current_room, &t[0]);
    EXPECT_EQ(visible_rooms(), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(active_frustums(t[1]), 1);
    EXPECT_EQ(player->drawn, 0);  // cleared for the new frame
    EXPECT_EQ(item->drawn, 0);    // cleared when its room entered the list

    // A player in no room: the box tests decide, and the camera has no room.
    player->ref->room = nullptr;
    // The update before this left the camera in room 0, so its room is cleared by hand to begin
    // again from nowhere.
    engine_camera.current_room = nullptr;
    visibility_update();
    EXPECT_EQ(engine_camera.current_room, nullptr);
    EXPECT_EQ(visible_rooms(), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(active_frustums(t[1]), 0);

    // The world and its room let go of both entities before they are deleted, so neither keeps a
    // pointer to freed memory when the world is destroyed.
    t.w.player = nullptr;
    room_remove_object(t[1], item);
    entity_delete(item);
    entity_delete(player);
}
