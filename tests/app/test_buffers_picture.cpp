// The world's meshes drawn from GL buffer objects (r_buffers 1) give the
// very picture of the faces' own client arrays (r_buffers 0), pixel for
// pixel, in the level's light and in the camera's: the demo and LEVEL1.PHD
// loaded as the engine loads them (private Xvfb, real GL), the whole scene
// from several places in each, looking both ways, with the shipped picture
// otherwise (page order, no debug shapes). The buffers are made at load
// when r_buffers is on, and at the first frame after it is turned on; the
// same holds for every choice of GL types they make from the values.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/level_load.h"
#include "console/cvar.h"
#include "console/engine_state.h"
#include "game/camera.h"
#include "level_writer/demo_level.h"
#include "level_writer/write_level.h"
#include "physics/physics.h"
#include "render/frame.h"
#include "render/gl_window.h"
#include "render/mesh_buffers.h"
#include "render/renderer.h"
#include "render/view.h"
#include "world/render_mesh.h"
#include "support/test_levels.h"
#include "world/world.h"

namespace {

constexpr int width = 160, height = 120;

class buffers_picture_test : public gl_window_test<width, height> {
protected:
    void SetUp() override {
        gl_window_test::SetUp();
        if (IsSkipped()) return;
        if (!cvar_find("game_level")) cvar_register_defaults();
        cvar_set_value("r_page_order", 1.0f);
        cvar_set_value("r_debug", 0.0f);
        cvar_set_value("free_look", 1.0f);
        screen_settings.width = width;
        screen_settings.height = height;
        renderer_init();
        camera_init(engine_camera);
        view_attach_camera(engine_camera);
        renderer.camera = &engine_camera;
        engine_camera.near = 10.0f;
        engine_camera.far = 65536.0f;
        camera_set_fov(engine_camera, 75.0f, static_cast<float>(width) / height);
        physics_init();
        glViewport(0, 0, width, height);
        glClearColor(1, 1, 1, 1);
        glShadeModel(GL_SMOOTH);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
    }
    void TearDown() override {
        if (IsSkipped()) return;
        level_release_world();
        renderer_release();
        physics_shutdown();
        view_release_camera(engine_camera);
        camera_release(engine_camera);
        for (const char* name : {"r_buffers", "r_vertex_light", "r_page_order", "free_look"})
            cvar_set_value(name, 0.0f);
        cvar_set_value("r_debug", 1.0f);
    }

    static std::vector<uint8_t> picture(const vector3& eye, float yaw) {
        engine_camera.pos = eye;
        camera_set_angles(engine_camera, {yaw, 0.0f, 0.0f});
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor4f(0, 0, 0, 1);
        draw_scene();
        std::vector<uint8_t> pixels(width * height * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // Every place looking one way and the other, in both lights: the
    // picture with buffers on is the one with them off, and shows the level.
    static void expect_same_pictures(const std::vector<vector3>& eyes) {
        const std::vector<uint8_t> white(width * height * 4, 255);
        for (const vector3& eye : eyes)
            for (float yaw : {0.0f, 3.14159265f})
                for (float light : {1.0f, 0.0f}) {
                    cvar_set_value("r_vertex_light", light);
                    cvar_set_value("r_buffers", 1.0f);
                    const std::vector<uint8_t> on = picture(eye, yaw);
                    EXPECT_TRUE(mesh_buffers_ready());
                    cvar_set_value("r_buffers", 0.0f);
                    const std::vector<uint8_t> off = picture(eye, yaw);
                    EXPECT_NE(off, white) << "the level is in view";
                    size_t differ = 0;
                    for (size_t i = 0; i < on.size(); ++i) differ += on[i] != off[i];
                    EXPECT_EQ(differ, 0u) << "bytes that differ at " << eye.x << " " << eye.y << " " << eye.z
                                          << " yaw " << yaw << " light " << light;
                }
    }

    static vector3 box_centre(const room& r) { return (r.box_min + r.box_max) * 0.5f; }
};

}  // namespace

TEST_F(buffers_picture_test, the_demo_from_buffers_is_the_demo_from_arrays) {
    const std::string path = testing::TempDir() + "buffers_DEMO.PHD";
    ASSERT_TRUE(lw::write_level_file(lw::demo_level(), path));
    cvar_set_value("r_buffers", 1.0f);  // made at load
    ASSERT_TRUE(load_level(path.c_str()));
    EXPECT_GT(mesh_buffers_bytes(), 0u);
    std::vector<vector3> eyes;
    // Behind the player at the start, then in the middle of every room.
    const lw::demo::place s = lw::demo::start_place();
    eyes.push_back({static_cast<float>(s.x), static_cast<float>(s.y) - 900.0f, static_cast<float>(s.z) + 700.0f});
    for (const room& r : engine_world.rooms) eyes.push_back(box_centre(r));
    expect_same_pictures(eyes);
    std::remove(path.c_str());
}

TEST_F(buffers_picture_test, level1_from_buffers_is_level1_from_arrays) {
    std::string why;
    const std::string dir = test_levels_dir(&why);
    if (dir.empty()) GTEST_SKIP() << why;
    cvar_set_value("r_buffers", 0.0f);  // made at the first frame that wants them
    ASSERT_TRUE(load_level((dir + "/LEVEL1.PHD").c_str()));
    EXPECT_EQ(mesh_buffers_bytes(), 0u);
    std::vector<vector3> eyes;
    for (uint32_t i = 0; i < engine_world.rooms.size(); i += 3) eyes.push_back(box_centre(engine_world.rooms[i]));
    expect_same_pictures(eyes);
}

TEST_F(buffers_picture_test, every_choice_of_types_draws_the_same) {
    const std::string path = testing::TempDir() + "buffers_types_DEMO.PHD";
    ASSERT_TRUE(lw::write_level_file(lw::demo_level(), path));
    ASSERT_TRUE(load_level(path.c_str()));
    // Every colour of every face as a byte gives it, so that bytes keep them.
    auto colours_as_bytes = [] {
        auto to_byte = [](float* c, size_t n) {
            for (size_t i = 0; i < n; ++i) c[i] = static_cast<float>(std::lround(c[i] * 255.0f)) / 255.0f;
        };
        auto each_mesh = [&](render_mesh& m) {
            const mesh_face_arrays a = mesh_storage_arrays(m);
            to_byte(const_cast<float*>(a.lit_colors), 4 * static_cast<size_t>(m.storage_vertices));
            if (a.light_colors) to_byte(const_cast<float*>(a.light_colors), 4 * static_cast<size_t>(m.storage_vertices));
        };
        for (render_mesh& m : engine_world.meshes) each_mesh(m);
        for (room& r : engine_world.rooms)
            if (r.mesh) each_mesh(*r.mesh);
    };
    render_mesh& first_room = *engine_world.rooms[0].mesh;
    struct row {
        const char* what;
        void (*change)(render_mesh& room_mesh);
        GLenum position, colour, tex_coord;
    } rows[] = {
        {"as built", [](render_mesh&) {}, GL_SHORT, GL_FLOAT, GL_SHORT},
        {"a position off the whole numbers",
         [](render_mesh& m) { m.polygons[0].positions[0] += 0.25f; }, GL_FLOAT, GL_FLOAT, GL_SHORT},
        {"a texture corner off the half pixels",
         [](render_mesh& m) { m.polygons[0].tex_coords[0] += 1.0f / 2048.0f; }, GL_FLOAT, GL_FLOAT, GL_FLOAT},
        {"every colour a byte's", [](render_mesh&) {}, GL_FLOAT, GL_UNSIGNED_BYTE, GL_FLOAT},
    };
    const room& r = engine_world.rooms[0];
    const std::vector<vector3> eyes = {box_centre(r)};
    for (const row& c : rows) {
        SCOPED_TRACE(c.what);
        c.change(first_room);
        if (c.colour == GL_UNSIGNED_BYTE) colours_as_bytes();
        mesh_buffers_build(engine_world);
        const mesh_buffer_formats& f = mesh_buffers_formats();
        EXPECT_EQ(f.position_type, c.position);
        EXPECT_EQ(f.color_type, c.colour);
        EXPECT_EQ(f.tex_coord_type, c.tex_coord);
        expect_same_pictures(eyes);
    }
    std::remove(path.c_str());
}
