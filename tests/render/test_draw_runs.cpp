// Built meshes drawn in runs of triangles (private Xvfb, real GL): the
// picture is byte for byte the one of every face drawn on its own as a GL
// polygon, in the same state and order, for a level mesh and a room, lit,
// in the level's light and as wireframe. Drawn by page (r_page_order), the
// picture is that of the faces one by one in the mesh's page order.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <vector>

#include "console/cvar.h"
#include "render/draw.h"
#include "render/gl_window.h"
#include "render/renderer.h"
#include "render/textures.h"
#include "world/world_fixtures.h"

namespace {

using namespace world_test;

constexpr int size = 96;

// A quad in the file plane y = -height over x0..x1, z0..z1.
void add_quad(lw::mesh& m, int16_t height, int16_t x0, int16_t x1, int16_t z0, int16_t z1, uint16_t texture,
              bool textured = true) {
    const uint16_t first = static_cast<uint16_t>(m.vertices.size());
    const int16_t y = static_cast<int16_t>(-height);
    for (const lw::vertex16& v : {lw::vertex16{x0, y, z0}, lw::vertex16{x0, y, z1}, lw::vertex16{x1, y, z1},
                                  lw::vertex16{x1, y, z0}})
        m.vertices.push_back(v);
    lw::face4 q;
    for (int k = 0; k < 4; ++k) q.vertices[k] = static_cast<uint16_t>(first + k);
    q.texture = texture;
    (textured ? m.textured_rectangles : m.coloured_rectangles).push_back(q);
}

// Overlapping faces in one plane (depth ties go to the one drawn first),
// pages and alpha tests changing between them, a tilted quad through them
// and blended faces over them.
lw::level overlapping_faces() {
    lw::level desc = lw::minimal_level(lw::tr1);
    auto with_attribute = [&desc](uint16_t block, uint16_t attribute) {
        lw::object_texture t = desc.object_textures[block];
        t.attribute = attribute;
        desc.object_textures.push_back(t);
        return static_cast<uint16_t>(desc.object_textures.size() - 1);
    };
    lw::mesh m;
    add_quad(m, 0, -600, 200, -600, 200, 3);
    add_quad(m, 0, -200, 600, -200, 600, 5);
    add_quad(m, 0, -400, 400, -100, 300, with_attribute(9, 1));
    add_quad(m, 0, -500, 100, 0, 500, 7);
    add_quad(m, 0, -300, 300, -500, 0, 11, false);
    add_quad(m, 100, -100, 500, -500, 100, with_attribute(2, 2));
    add_quad(m, 200, -500, 0, -200, 400, with_attribute(12, 2));
    // Tilted: its corners at heights -300 to 300.
    const uint16_t first = static_cast<uint16_t>(m.vertices.size());
    for (const lw::vertex16& v : {lw::vertex16{-550, 300, -550}, lw::vertex16{-550, -300, 550},
                                  lw::vertex16{550, -300, 550}, lw::vertex16{550, 300, -550}})
        m.vertices.push_back(v);
    lw::face4 q;
    for (int k = 0; k < 4; ++k) q.vertices[k] = static_cast<uint16_t>(first + k);
    q.texture = 14;
    m.textured_rectangles.push_back(q);
    lw::face3 t;
    t.vertices[0] = first;
    t.vertices[1] = static_cast<uint16_t>(first + 2);
    t.vertices[2] = static_cast<uint16_t>(first + 1);
    t.texture = 6;
    m.textured_triangles.push_back(t);
    desc.meshes.push_back(m);
    desc.mesh_pointers.push_back(0);
    return desc;
}

// The unblended faces alone in the given order as the per-face path draws
// each, culled and alpha-tested as asked, then the blended ones.
void draw_faces_in_order(const render_mesh& m, const std::vector<uint32_t>& order) {
    glEnable(GL_CULL_FACE);
    for (uint32_t i : order)
        draw_textured_face_arrays(m.polygons[i], m.polygons[i].transparency == 1, m.polygons[i].positions,
                                  m.polygons[i].normals);
    glDisable(GL_CULL_FACE);
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
    for (uint32_t i = m.opaque_count; i < m.polygon_count; ++i)
        draw_textured_face_arrays(m.polygons[i], false, m.polygons[i].positions, m.polygons[i].normals);
    glPopAttrib();
}

std::vector<uint32_t> face_order(const render_mesh& m) {
    std::vector<uint32_t> order(m.opaque_count);
    for (uint32_t i = 0; i < m.opaque_count; ++i) order[i] = i;
    return order;
}

// Every face alone in face order.
void draw_face_by_face(const render_mesh& m) { draw_faces_in_order(m, face_order(m)); }

// A second page (the first's colours shifted by one) and two meshes: side
// by side in one plane, quads that alternate between the two pages and the
// coloured faces, some of them cut-outs, with a blended one over them; and
// a quad on the second page under one on the first over the same square.
void add_page_meshes(lw::level& desc) {
    lw::page8 second = desc.textiles8[0];
    for (uint8_t& v : second) v = static_cast<uint8_t>(v % 16 + 1);
    desc.textiles8.push_back(second);
    auto on_page = [&desc](uint16_t block, uint8_t tile, uint16_t attribute) {
        lw::object_texture t = desc.object_textures[block];
        t.tile = tile;
        t.attribute = attribute;
        desc.object_textures.push_back(t);
        return static_cast<uint16_t>(desc.object_textures.size() - 1);
    };
    lw::mesh m;
    const uint16_t textures[] = {on_page(3, 1, 0), on_page(5, 0, 0), on_page(9, 1, 1), on_page(7, 0, 1),
                                 on_page(4, 1, 0), on_page(6, 0, 0)};
    for (int k = 0; k < 8; ++k) {
        const int16_t x = static_cast<int16_t>(-600 + 300 * (k % 4)), z = static_cast<int16_t>(-600 + 600 * (k / 4));
        if (k == 5)
            add_quad(m, 0, x, static_cast<int16_t>(x + 300), z, static_cast<int16_t>(z + 600), 12, false);
        else
            add_quad(m, 0, x, static_cast<int16_t>(x + 300), z, static_cast<int16_t>(z + 600), textures[k % 6]);
    }
    add_quad(m, 100, -300, 300, -300, 300, on_page(2, 1, 2));
    lw::mesh tie;
    add_quad(tie, 0, -600, 600, -600, 600, textures[0]);
    add_quad(tie, 0, -600, 600, -600, 600, textures[1]);
    for (const lw::mesh& added : {m, tie}) {
        desc.meshes.push_back(added);
        desc.mesh_pointers.push_back(static_cast<uint32_t>(desc.meshes.size() - 1));
    }
}

template <typename Fn>
std::vector<uint8_t> picture_of(Fn&& draw) {
    glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw();
    std::vector<uint8_t> pixels(size * size * 4);
    glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Pixels other than the clear colour.
int drawn_pixels(const std::vector<uint8_t>& pixels) {
    const std::vector<uint8_t> clear = picture_of([] {});
    int n = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) n += !std::equal(&pixels[i], &pixels[i + 3], &clear[i]);
    return n;
}

vector3 mesh_centre(const render_mesh& m) {
    vector3 lo = {m.positions[0], m.positions[1], m.positions[2]}, hi = lo;
    for (size_t i = 0; i + 2 < m.positions.size(); i += 3) {
        lo = {std::min(lo.x, m.positions[i]), std::min(lo.y, m.positions[i + 1]), std::min(lo.z, m.positions[i + 2])};
        hi = {std::max(hi.x, m.positions[i]), std::max(hi.y, m.positions[i + 1]), std::max(hi.z, m.positions[i + 2])};
    }
    return (lo + hi) * 0.5f;
}

using draw_runs_test = gl_window_test<size, size>;

}  // namespace

TEST_F(draw_runs_test, runs_of_triangles_draw_what_the_faces_draw_one_by_one) {
    lw::level desc = overlapping_faces();
    desc.rooms[0].flags |= 1;  // tinted after the build
    built_world b(desc);
    ASSERT_TRUE(b.w.rooms[0].mesh);
    textures_build(b.level);
    renderer.world = &b.w;
    glViewport(0, 0, size, size);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glShadeModel(GL_SMOOTH);

    struct row {
        const char* name;
        const render_mesh& mesh;
        vector3 eye_offset;  // from the mesh's centre, looking at it
        uint8_t level_light;
        uint32_t mode;
        int least_filled;  // pixels the faces cover at least
    } rows[] = {
        {"level mesh from above", b.w.meshes[0], {120, 260, 1400}, 0, GL_POLYGON, size * size / 4},
        {"level mesh from below: the tilted and blended faces", b.w.meshes[0], {-200, -150, -1300}, 0, GL_POLYGON,
         size * size / 8},
        {"level mesh as wireframe", b.w.meshes[0], {120, 260, 1400}, 0, GL_LINE_LOOP, size * size / 4},
        {"room in the plain light", *b.w.rooms[0].mesh, {300, 200, 700}, 0, GL_POLYGON, size * size / 2},
        {"room in its own light", *b.w.rooms[0].mesh, {300, 200, 700}, 1, GL_POLYGON, size * size / 2},
        {"room as wireframe", *b.w.rooms[0].mesh, {300, 200, 700}, 1, GL_LINE_LOOP, size * size / 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(80.0, 1.0, 10.0, 20000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const vector3 c = mesh_centre(r.mesh), eye = c + r.eye_offset;
        gluLookAt(eye.x, eye.y, eye.z, c.x, c.y, c.z, 0, 0, 1);
        const GLfloat light_at[4] = {0.3f, -0.5f, 1.0f, 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, light_at);
        renderer.level_light = r.level_light;
        renderer.polygon_mode = r.mode;

        const std::vector<uint8_t> runs = picture_of([&] {
            draw_mesh(r.mesh);
            draw_mesh_blended(r.mesh);
        });
        const std::vector<uint8_t> faces = picture_of([&] { draw_face_by_face(r.mesh); });
        EXPECT_TRUE(runs == faces);
        const int drawn = drawn_pixels(runs);
        renderer.polygon_mode = GL_POLYGON;
        const int filled = drawn_pixels(picture_of([&] { draw_face_by_face(r.mesh); }));
        EXPECT_GT(filled, r.least_filled);
        if (r.mode == GL_LINE_LOOP) {
            // Outlines only: some pixels, far fewer than the faces cover.
            EXPECT_GT(drawn, size);
            EXPECT_LT(drawn, filled / 2);
        } else {
            EXPECT_EQ(drawn, filled);
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    renderer.level_light = 0;
    renderer.polygon_mode = GL_POLYGON;
    renderer.world = nullptr;
    textures_release();
}

TEST_F(draw_runs_test, faces_drawn_by_page_draw_what_the_faces_draw_in_page_order) {
    lw::level desc = lw::minimal_level(lw::tr1);
    add_page_meshes(desc);
    built_world b(desc);
    ASSERT_EQ(b.w.meshes.size(), 2u);
    textures_build(b.level);
    renderer.world = &b.w;
    if (!cvar_find("r_page_order")) cvar_register_defaults();
    renderer.polygon_mode = GL_POLYGON;
    glViewport(0, 0, size, size);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(80.0, 1.0, 10.0, 20000.0);

    struct row {
        const char* name;
        const render_mesh& mesh;
        bool ties;  // faces overlap in one plane, so the order shows
    } rows[] = {
        {"faces side by side on alternating pages", b.w.meshes[0], false},
        {"a face over another in one plane, the page order against the face order", b.w.meshes[1], true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const vector3 c = mesh_centre(r.mesh), eye = c + vector3{120, 260, 1400};
        gluLookAt(eye.x, eye.y, eye.z, c.x, c.y, c.z, 0, 0, 1);
        ASSERT_NE(r.mesh.page_faces, face_order(r.mesh));

        auto drawn_by_mesh = [&r](float page_order) {
            cvar_set_value("r_page_order", page_order);
            return picture_of([&] {
                draw_mesh(r.mesh);
                draw_mesh_blended(r.mesh);
            });
        };
        const std::vector<uint8_t> by_page = drawn_by_mesh(1.0f), by_face = drawn_by_mesh(0.0f);
        EXPECT_TRUE(by_page == picture_of([&] { draw_faces_in_order(r.mesh, r.mesh.page_faces); }));
        EXPECT_TRUE(by_face == picture_of([&] { draw_face_by_face(r.mesh); }));
        EXPECT_EQ(by_page == by_face, !r.ties);
        EXPECT_GT(drawn_pixels(by_page), size * size / 5);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    cvar_set_value("r_page_order", 0.0f);
    renderer.world = nullptr;
    textures_release();
}
