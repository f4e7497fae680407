// Drawing entities in a real GL context (private Xvfb): a model's bones walk
// the matrix stack and leave it balanced however the bone flags nest, drawn
// entities are skipped, room entities are culled by the room's frustums but
// marked drawn either way, and joint meshes keep linked vertices on their
// bone while the others take the parent's orientation.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "game/entity_fixture.h"
#include "gl_feedback.h"
#include "gl_window.h"
#include "render/draw_entity.h"
#include "render_fixtures.h"
#include "world/model.h"
#include "world/render_mesh.h"

using namespace render_test;

namespace {

gl_window window;
std::string window_problem;

// One counter-clockwise triangle (seen from +Z) with the given corners.
void make_triangle_mesh(render_mesh& m, const vector3 (&corners)[3]) {
    m.polygons = polygon_array_new(1);
    m.polygon_count = 1;
    m.opaque_count = 1;
    polygon& p = m.polygons[0];
    polygon_resize(p, 3);
    for (int i = 0; i < 3; ++i) {
        polygon_set_position(p, i, corners[i]);
        polygon_set_normal(p, i, {0, 0, 1});
        for (int c = 0; c < 4; ++c) p.colors[4 * i + c] = p.lit_colors[4 * i + c] = 1.0f;
        p.tex_coords[2 * i] = p.tex_coords[2 * i + 1] = 0.0f;
    }
    polygon_find_plane(p);
    p.transparency = 0;
}

GLint stack_depth() {
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    return depth;
}

// A model of `flags.size()` bones, each carrying the same small triangle,
// with one key frame whose bones all sit at the parent's origin.
struct test_model {
    render_mesh mesh;
    animated_model model;

    explicit test_model(const std::vector<uint16_t>& flags) {
        make_triangle_mesh(mesh, {{0, 0, -5}, {1, 0, -5}, {0, 1, -5}});
        const uint16_t n = static_cast<uint16_t>(flags.size());
        model.mesh_count = n;
        model.bones.resize(n);
        for (uint16_t k = 0; k < n; ++k) {
            model.bones[k].mesh = &mesh;
            model.bones[k].flags = flags[k];
        }
        model.frames.resize(1);
        model.poses.resize(n);
        for (bone_pose& p : model.poses) {
            matrix_identity(p.local);
            matrix_identity(p.full);
        }
        key_frame& f = model.frames[0];
        f.bone_count = n;
        f.poses = model.poses.data();
        f.box_min = {-1, -1, -6};
        f.box_max = {1, 1, -4};
        f.center = {0, 0, -5};
        model.animations.resize(1);
        model.animations[0].frame_count = 1;
        model.animations[0].frames = &model.frames[0];
        model.frame_count = 1;
        model.animation_count = 1;
    }
};

class draw_entity_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { window_problem = window.open(160, 120); }
    static void TearDownTestSuite() { window.close_window(); }

    void SetUp() override {
        if (!window_problem.empty()) GTEST_SKIP() << window_problem;
        ensure_cvars();
        renderer_init();
        renderer.render_flags = 0;
        glViewport(0, 0, 160, 120);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glDisable(GL_TEXTURE_2D);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override { renderer.render_flags = 0; }
};

}  // namespace

TEST_F(draw_entity_test, every_bone_is_drawn_and_the_stack_stays_balanced) {
    glMatrixMode(GL_PROJECTION);
    glOrtho(-10, 10, -10, 10, 0, 100);
    glMatrixMode(GL_MODELVIEW);
    struct row {
        const char* name;
        std::vector<uint16_t> flags;
    } rows[] = {
        {"no flags", {0, 0, 0}},
        {"push and pop", {0, 2, 1, 3, 2, 1}},
        {"pop with nothing saved", {0, 1, 1, 0}},
        {"deeper than the GL stack", std::vector<uint16_t>(48, 2)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        test_model m(r.flags);
        auto e = make_entity(&m.model);
        const GLint before = stack_depth();
        gl_feedback f = feedback_of([&] { draw_entity(*e); });
        EXPECT_EQ(stack_depth(), before);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(f.polygons, static_cast<int>(r.flags.size()));
    }
}

TEST_F(draw_entity_test, drawn_entities_are_skipped_and_volumes_outlined) {
    glMatrixMode(GL_PROJECTION);
    glOrtho(-10, 10, -10, 10, 0, 100);
    glMatrixMode(GL_MODELVIEW);
    test_model m({0, 0});
    auto e = make_entity(&m.model);
    renderer.render_flags = render_volumes;
    gl_feedback f = feedback_of([&] { draw_entity(*e); });
    EXPECT_EQ(f.polygons, 2);
    EXPECT_GT(f.lines, 0);  // the box's faces as line loops
    e->drawn = 1;
    f = feedback_of([&] { draw_entity(*e); });
    EXPECT_EQ(f.polygons, 0);
    EXPECT_EQ(f.lines, 0);

    // An animation or frame the model lacks draws no model.
    e->drawn = 0;
    e->frame = 5;
    renderer.render_flags = 0;
    EXPECT_EQ(feedback_of([&] { draw_entity(*e); }).polygons, 0);
}

TEST_F(draw_entity_test, room_entities_are_culled_but_all_marked_drawn) {
    test_world t(1);
    t.set_box(0, {-1000, -1000, -1000}, {1000, 1000, 1000});
    t.attach();
    place_camera({0, 0, 0});
    camera_apply(engine_camera);
    test_model m({0});
    auto seen = make_entity(&m.model);
    auto behind = make_entity(&m.model);
    // Looking along -Y: one in front of the eye, one behind it.
    seen->transform.m[13] = -100.0f;
    behind->transform.m[13] = 100.0f;
    for (auto* e : {seen.get(), behind.get()}) {
        e->rot = {0, -90.0f, 0};  // the triangle faces the eye
        entity_update_transform(*e);
        entity_update_volume(*e);
        e->ref->room = &t[0];
        room_add_entity(t[0], *e);
    }
    gl_feedback f = feedback_of([&] { draw_room_entities(t[0]); });
    EXPECT_EQ(f.polygons, 1);
    EXPECT_EQ(seen->drawn, 1);
    EXPECT_EQ(behind->drawn, 1);
    EXPECT_EQ(feedback_of([&] { draw_room_entities(t[0]); }).polygons, 0);

    room_reset_entity_flags(t[0]);
    EXPECT_EQ(seen->drawn, 0);
    EXPECT_EQ(behind->drawn, 0);
    t[0].objects = nullptr;
}

TEST_F(draw_entity_test, joint_vertices_follow_their_links) {
    // With identity matrices a vertex (x, y) lands at window ((x + 1) 80, (y + 1) 60).
    render_mesh joint;
    make_triangle_mesh(joint, {{0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0}});
    matrix4 local;
    matrix_identity(local);
    matrix_rotate_z(local, 90.0f);
    struct row {
        std::vector<uint8_t> links;
        vector3 first;  // a window position only this case gives a corner
    } rows[] = {
        {{1, 1, 1}, {80, 90, 0}},  // on its bone: (0, 0.5) as stored
        {{0, 0, 0}, {80, 30, 0}},  // the bone's rotation undone: (0.5, 0) -> (0, -0.5)
        {{2, 2, 2}, {80, 30, 0}},
        {{}, {80, 30, 0}},          // no links computed counts as link 0
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "links: " << r.links.size());
        joint.vertex_links = r.links;
        gl_feedback f = feedback_of([&] { draw_joint_mesh(joint, local); });
        ASSERT_EQ(f.polygons, 1);
        ASSERT_EQ(f.corners[0].size(), 3u);
        // GL may start the polygon at another corner.
        bool found = false;
        for (const feedback_vertex& v : f.corners[0])
            found |= std::fabs(v.window.x - r.first.x) < 0.01f && std::fabs(v.window.y - r.first.y) < 0.01f;
        EXPECT_TRUE(found);
    }
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}
