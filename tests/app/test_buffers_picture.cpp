// The world's meshes drawn from GL buffer objects (r_buffers 1) give the
// very picture of the faces' own client arrays (r_buffers 0), pixel for
// pixel, in the level's light and in the camera's, filled and as wireframe:
// the demo and LEVEL1.PHD loaded as the engine loads them (private Xvfb,
// real GL), the whole scene from several places in each, looking both ways,
// with the shipped picture otherwise (page order, no debug shapes). With
// the buffers the rooms' faces keep their positions alone. The same holds
// for every choice of GL types the buffers make from the values.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <functional>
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
#include "support/test_levels.h"
#include "world/render_mesh.h"
#include "world/world.h"

namespace {

constexpr int width = 160, height = 120;

using picture = std::vector<uint8_t>;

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
        renderer.polygon_mode = GL_POLYGON;
    }

    static picture shot(const vector3& eye, float yaw) {
        engine_camera.pos = eye;
        camera_set_angles(engine_camera, {yaw, 0.0f, 0.0f});
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor4f(0, 0, 0, 1);
        draw_scene();
        picture pixels(width * height * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // Every place looking one way and the other, in both lights, filled
    // and as wireframe.
    static std::vector<picture> shots(const std::vector<vector3>& eyes) {
        std::vector<picture> out;
        for (const vector3& eye : eyes)
            for (float yaw : {0.0f, 3.14159265f})
                for (float light : {1.0f, 0.0f})
                    for (uint32_t mode : {GL_POLYGON, GL_LINE_LOOP}) {
                        cvar_set_value("r_vertex_light", light);
                        renderer.polygon_mode = mode;
                        out.push_back(shot(eye, yaw));
                    }
        renderer.polygon_mode = GL_POLYGON;
        return out;
    }

    // The level loaded without the buffers and with them (`change` run on
    // the world after each load): the same pictures, which show the level.
    static void expect_same_pictures(const std::string& path, const std::function<std::vector<vector3>()>& eyes,
                                     const std::function<void()>& change = [] {}) {
        cvar_set_value("r_buffers", 0.0f);
        ASSERT_TRUE(load_level(path.c_str()));
        change();
        EXPECT_EQ(mesh_buffers_bytes(), 0u);
        const std::vector<vector3> places = eyes();
        const std::vector<picture> from_arrays = shots(places);
        cvar_set_value("r_buffers", 1.0f);
        ASSERT_TRUE(load_level(path.c_str()));
        change();
        ASSERT_GT(mesh_buffers_bytes(), 0u);
        for (const room& r : engine_world.rooms) {
            if (r.mesh) {
                EXPECT_TRUE(mesh_positions_only(*r.mesh)) << "room " << r.index;
            }
        }
        const std::vector<picture> from_buffers = shots(places);
        ASSERT_EQ(from_arrays.size(), from_buffers.size());
        const picture white(width * height * 4, 255);
        for (size_t k = 0; k < from_arrays.size(); ++k) {
            EXPECT_NE(from_arrays[k], white) << "the level is in view in picture " << k;
            size_t differ = 0;
            for (size_t i = 0; i < from_arrays[k].size(); ++i) differ += from_arrays[k][i] != from_buffers[k][i];
            EXPECT_EQ(differ, 0u) << "bytes that differ in picture " << k << " (place " << k / 8 << ", "
                                  << (k % 8 < 4 ? "yaw 0" : "yaw pi") << ", "
                                  << (k % 4 < 2 ? "the level's light" : "the camera's light") << ", "
                                  << (k % 2 ? "wireframe" : "filled") << ")";
        }
    }

    static vector3 box_centre(const room& r) { return (r.box_min + r.box_max) * 0.5f; }
};

std::string written_demo(const char* name) {
    const std::string path = testing::TempDir() + name;
    EXPECT_TRUE(lw::write_level_file(lw::demo_level(), path));
    return path;
}

}  // namespace

TEST_F(buffers_picture_test, the_demo_from_buffers_is_the_demo_from_arrays) {
    const std::string path = written_demo("buffers_DEMO.PHD");
    expect_same_pictures(path, [] {
        // Behind the player at the start, then in the middle of every room.
        std::vector<vector3> eyes;
        const lw::demo::place s = lw::demo::start_place();
        eyes.push_back({static_cast<float>(s.x), static_cast<float>(s.y) - 900.0f, static_cast<float>(s.z) + 700.0f});
        for (const room& r : engine_world.rooms) eyes.push_back(box_centre(r));
        return eyes;
    });
    std::remove(path.c_str());
}

TEST_F(buffers_picture_test, level1_from_buffers_is_level1_from_arrays) {
    std::string why;
    const std::string dir = test_levels_dir(&why);
    if (dir.empty()) GTEST_SKIP() << why;
    expect_same_pictures(dir + "/LEVEL1.PHD", [] {
        std::vector<vector3> eyes;
        for (uint32_t i = 0; i < engine_world.rooms.size(); i += 3) eyes.push_back(box_centre(engine_world.rooms[i]));
        return eyes;
    });
}

TEST_F(buffers_picture_test, every_choice_of_types_draws_the_same) {
    const std::string path = written_demo("buffers_types_DEMO.PHD");
    auto each_mesh = [](const std::function<void(render_mesh&, const mesh_face_arrays&)>& fn) {
        for (render_mesh& m : engine_world.meshes) fn(m, mesh_storage_arrays(m));
        for (room& r : engine_world.rooms)
            if (r.mesh) fn(*r.mesh, mesh_storage_arrays(*r.mesh));
    };
    // Changes made to the faces' values after each load, before the buffers
    // are made from them.
    struct row {
        const char* what;
        std::function<void()> change;
        GLenum position, colour, tex_coord;
    } rows[] = {
        {"as built", [] {}, GL_SHORT, GL_FLOAT, GL_SHORT},
        {"a position off the whole numbers",
         [] { engine_world.rooms[0].mesh->polygons[0].positions[0] += 0.25f; }, GL_FLOAT, GL_FLOAT, GL_SHORT},
        {"a texture corner off the half pixels",
         [] { engine_world.rooms[0].mesh->polygons[0].tex_coords[0] += 1.0f / 2048.0f; }, GL_SHORT, GL_FLOAT,
         GL_FLOAT},
        {"every colour a byte's",
         [&each_mesh] {
             each_mesh([](render_mesh& m, const mesh_face_arrays& a) {
                 auto to_byte = [](float* c, size_t n) {
                     for (size_t i = 0; i < n; ++i) c[i] = static_cast<float>(std::lround(c[i] * 255.0f)) / 255.0f;
                 };
                 const size_t n = 4 * static_cast<size_t>(m.storage_vertices);
                 to_byte(const_cast<float*>(a.lit_colors), n);
                 if (a.light_colors) to_byte(const_cast<float*>(a.light_colors), n);
             });
         },
         GL_SHORT, GL_UNSIGNED_BYTE, GL_SHORT},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.what);
        // The changes go to the world the buffers are made from: a world
        // loaded with r_buffers 0, whose buffers are then made by hand.
        cvar_set_value("r_buffers", 0.0f);
        ASSERT_TRUE(load_level(path.c_str()));
        c.change();
        const std::vector<vector3> eyes = {box_centre(engine_world.rooms[0])};
        const std::vector<picture> from_arrays = shots(eyes);
        mesh_buffers_build(engine_world);
        const mesh_buffer_formats& f = mesh_buffers_formats();
        EXPECT_EQ(f.position_type, c.position);
        EXPECT_EQ(f.color_type, c.colour);
        EXPECT_EQ(f.tex_coord_type, c.tex_coord);
        EXPECT_EQ(shots(eyes), from_arrays);
    }
    std::remove(path.c_str());
}
