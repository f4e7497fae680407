// Level meshes into render meshes: face order, vertex reversal, texture
// coordinates, transparency classes and the blended sort, colours, normals.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "support/cvar_setting.h"
#include "support/test_levels.h"
#include "world_fixtures.h"

namespace {

using namespace world_test;

// A first-generation level with the colour page and one 3 x 3 room; the
// test adds its mesh as mesh 0.
struct mesh_level {
    // The minimal level brings 16 object textures of its own, so the first one added here gets
    // index 16. Tests must use the index add_texture returns and not count from 0.
    lw::level desc = lw::minimal_level(lw::tr1);
    lw::mesh mesh;

    // An object texture with the given attribute whose corners k have
    // pixels (10k + 1, 20k + 2); returns its index.
    uint16_t add_texture(uint16_t attribute, uint8_t tile = 0) {
        // The coordinate bytes 1 and -1 move a corner by half a pixel, right in x and up in y.
        // Corner 2 has the pixel (21, 42) and so ends at (21.5, 41.5), which is divided by 256 for
        // the texture coordinates.
        lw::object_texture t;
        t.attribute = attribute;
        t.tile = tile;
        for (int k = 0; k < 4; ++k) {
            t.vertices[k].x_pixel = static_cast<uint8_t>(10 * k + 1);
            t.vertices[k].y_pixel = static_cast<uint8_t>(20 * k + 2);
            t.vertices[k].x_coordinate = 1;
            t.vertices[k].y_coordinate = -1;
        }
        desc.object_textures.push_back(t);
        return static_cast<uint16_t>(desc.object_textures.size() - 1);
    }
    // A triangle on three new vertices in the plane y = -level (file axes),
    // so faces can be told apart by their height.
    void add_triangle(int16_t level, uint16_t texture, bool textured = true) {
        // The index has to be taken before the three vertices go in. No vertex is shared between
        // triangles, so each face keeps a height of its own. File y points down and becomes world
        // z with its sign turned: level 3 is stored as y -3 and read back by face_level as 3.
        uint16_t first = static_cast<uint16_t>(mesh.vertices.size());
        mesh.vertices.push_back({0, static_cast<int16_t>(-level), 0});
        mesh.vertices.push_back({100, static_cast<int16_t>(-level), 0});
        mesh.vertices.push_back({0, static_cast<int16_t>(-level), 100});
        lw::face3 f;
        f.vertices[0] = first;
        f.vertices[1] = static_cast<uint16_t>(first + 1);
        f.vertices[2] = static_cast<uint16_t>(first + 2);
        // For a textured face this is an object texture index, for a coloured one a palette value
        // whose low byte picks the entry. The same number therefore means different things
        // depending on the list the face goes into.
        f.texture = texture;
        (textured ? mesh.textured_triangles : mesh.coloured_triangles).push_back(f);
    }
    // Works on a copy, so desc and mesh stay as they were. Whatever a test changes in them must be
    // changed before this call to reach the built level.
    lw::level finished() {
        lw::level out = desc;
        out.meshes.push_back(mesh);
        out.mesh_pointers.push_back(0);
        return out;
    }
};

// The height (world z) of a face made by add_triangle.
float face_level(const polygon& p) { return p.positions[2]; }

// The nine coordinates all differ, so a swapped axis or a wrong vertex order cannot pass
// unnoticed. File (x, y, z) becomes world (x, z, -y): the vertex (7, 80, 9) lands at (7, 9, -80),
// and as the last of the file's triangle it is the first corner of the built face.
TEST(mesh_build, triangle_vertices_and_texture_corners_are_reversed) {
    mesh_level m;
    uint16_t t = m.add_texture(0);
    m.mesh.vertices = {{1, 2, 3}, {40, 5, 6}, {7, 80, 9}};
    lw::face3 f;
    f.vertices[0] = 0;
    f.vertices[1] = 1;
    f.vertices[2] = 2;
    f.texture = t;
    m.mesh.textured_triangles.push_back(f);
    built_world b(m.finished());

    ASSERT_EQ(b.w.mesh_count, 1u);
    const render_mesh& mesh = b.w.meshes[0];
    ASSERT_EQ(mesh.polygon_count, 1u);
    const polygon& p = mesh.polygons[0];
    ASSERT_EQ(p.vertex_count, 3u);
    EXPECT_VEC3_NEAR(position_of(p, 0), world_of_file(7, 80, 9), 1e-4);
    EXPECT_VEC3_NEAR(position_of(p, 1), world_of_file(40, 5, 6), 1e-4);
    EXPECT_VEC3_NEAR(position_of(p, 2), world_of_file(1, 2, 3), 1e-4);
    // Corner k takes object texture vertex 2 - k; half-pixel nudges by sign.
    for (int k = 0; k < 3; ++k) {
        // The texture corners must turn round together with the positions, or the picture would be
        // mirrored on the face. For k = 0 this is vertex 2, with u = 21.5 / 256 and v = 41.5 /
        // 256.
        int v = 2 - k;
        EXPECT_FLOAT_EQ(p.tex_coords[2 * k], (10 * v + 1 + 0.5f) / 256.0f) << k;
        EXPECT_FLOAT_EQ(p.tex_coords[2 * k + 1], (20 * v + 2 - 0.5f) / 256.0f) << k;
    }
    EXPECT_EQ(p.texture, 0u);
    EXPECT_EQ(p.collides, 1);
    // Three corners of four channels each: a textured face in a level mesh starts out white.
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(p.colors[i], 1.0f);
    // The world positions of the mesh itself keep level order.
    EXPECT_FLOAT_EQ(mesh.positions[0], 1.0f);
    EXPECT_FLOAT_EQ(mesh.positions[1], 3.0f);
    EXPECT_FLOAT_EQ(mesh.positions[2], -2.0f);
}

// The two ends of a page's pixel range, each moved inwards. Vertex 2 of the object texture is the
// one changed because the reversal makes it corner 0 of the built triangle, the corner read below.
// Were the byte 255 taken as unsigned, the corner would move far to the right and not half a pixel
// to the left.
TEST(mesh_build, half_pixel_nudge_of_the_last_pixel) {
    mesh_level m;
    uint16_t t = m.add_texture(0);
    m.desc.object_textures[t].vertices[2].x_pixel = 255;
    m.desc.object_textures[t].vertices[2].x_coordinate = -1;  // stored as 255
    m.desc.object_textures[t].vertices[2].y_pixel = 0;
    m.desc.object_textures[t].vertices[2].y_coordinate = 1;
    m.add_triangle(0, t);
    built_world b(m.finished());
    const polygon& p = b.w.meshes[0].polygons[0];
    EXPECT_FLOAT_EQ(p.tex_coords[0], 254.5f / 256.0f);
    EXPECT_FLOAT_EQ(p.tex_coords[1], 0.5f / 256.0f);
}

// With tex_corner_fraction 1 a fourth- or fifth-generation corner is its
// pixel plus the byte before it in 256ths (unsigned); the earlier
// generations keep their half pixels, as every generation does with 0.
TEST(mesh_build, later_generations_corners_in_256ths_of_a_pixel) {
    // The half-pixel form multiplies the signed byte by 0.5 and does not look at its sign alone:
    // 127 moves a corner by 63.5 pixels and -128 by -64. The fraction form reads the same bytes as
    // 127 and 128 and moves it by about 0.496 and 0.5. These extreme values keep the two forms far
    // apart.
    const float half_pixels = 0.5f * 127, half_pixels_y = 0.5f * -128;
    const float fraction = 127 / 256.0f, fraction_y = 128 / 256.0f;
    const struct {
        int32_t generation;
        const char* setting;
        float dx, dy;  // added to each corner's pixel
    } cases[] = {
        {lw::tr1, "1", half_pixels, half_pixels_y}, {lw::tr3, "1", half_pixels, half_pixels_y},
        {lw::tr4, "0", half_pixels, half_pixels_y}, {lw::tr4, "1", fraction, fraction_y},
        {lw::tr5, "1", fraction, fraction_y},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "generation " << c.generation << ", tex_corner_fraction " << c.setting);
        // Has to be in place before the level is built, since the texture coordinates are worked
        // out during the build.
        cvar_setting fractions("tex_corner_fraction", c.setting);
        mesh_level m;
        m.desc = lw::minimal_level(c.generation);
        const uint16_t t = m.add_texture(0);
        for (lw::object_texture_vertex& v : m.desc.object_textures[t].vertices) {
            v.x_coordinate = 127;
            v.y_coordinate = -128;  // the byte 128
        }
        m.add_triangle(0, t);
        built_world b(m.finished());
        const polygon& p = b.w.meshes[0].polygons[0];
        for (int k = 0; k < 3; ++k) {
            const int v = 2 - k;
            EXPECT_FLOAT_EQ(p.tex_coords[2 * k], (10 * v + 1 + c.dx) / 256.0f) << k;
            EXPECT_FLOAT_EQ(p.tex_coords[2 * k + 1], (20 * v + 2 + c.dy) / 256.0f) << k;
        }
    }
}

// Each of the four face lists gets one face, and its height is its expected place in the mesh, so
// the heights read 1, 2, 3, 4 when the lists are taken in the right order. The number 5 on the
// coloured triangle is a palette index, not a texture.
TEST(mesh_build, faces_in_list_order_textured_triangles_first) {
    mesh_level m;
    uint16_t t = m.add_texture(0);
    m.add_triangle(1, t);           // textured triangle
    m.add_triangle(2, 5, false);    // coloured triangle
    // The two triangles have used vertices 0 to 5, so the first rectangle starts at 6 and the
    // second, four further on, at 10. The same face record q serves for both, as push_back copies
    // it.
    uint16_t base = static_cast<uint16_t>(m.mesh.vertices.size());
    m.mesh.vertices.push_back({0, -3, 0});
    m.mesh.vertices.push_back({100, -3, 0});
    m.mesh.vertices.push_back({100, -3, 100});
    m.mesh.vertices.push_back({0, -3, 100});
    lw::face4 q;
    for (int k = 0; k < 4; ++k) q.vertices[k] = static_cast<uint16_t>(base + k);
    q.texture = t;
    m.mesh.textured_rectangles.push_back(q);
    for (auto& v : {lw::vertex16{0, -4, 0}, lw::vertex16{100, -4, 0}, lw::vertex16{100, -4, 100},
                    lw::vertex16{0, -4, 100}})
        m.mesh.vertices.push_back(v);
    for (int k = 0; k < 4; ++k) q.vertices[k] = static_cast<uint16_t>(base + 4 + k);
    q.texture = 7;
    m.mesh.coloured_rectangles.push_back(q);
    built_world b(m.finished());

    const render_mesh& mesh = b.w.meshes[0];
    ASSERT_EQ(mesh.polygon_count, 4u);
    // Build order: textured triangles, coloured triangles, textured rectangles, coloured rectangles.
    EXPECT_FLOAT_EQ(face_level(mesh.polygons[0]), 1.0f);
    EXPECT_FLOAT_EQ(face_level(mesh.polygons[1]), 2.0f);
    EXPECT_FLOAT_EQ(face_level(mesh.polygons[2]), 3.0f);
    EXPECT_FLOAT_EQ(face_level(mesh.polygons[3]), 4.0f);
    EXPECT_EQ(mesh.polygons[2].vertex_count, 4u);
    // Coloured faces have no texture attribute and count as unblended, so all four fall before the
    // split.
    EXPECT_EQ(mesh.opaque_count, 4u);
    EXPECT_EQ(mesh.transparency_class, 0u);
}

// The heights follow the order of adding, so they show where each face went. The unblended faces 1
// and 3 keep their order, while the blended ones, added as 2 and then 4, come out as 4 and then 2.
// A face with attribute 1 stays with the unblended ones.
TEST(mesh_build, blended_faces_go_last_in_reverse_order) {
    mesh_level m;
    uint16_t opaque = m.add_texture(0), tested = m.add_texture(1), blended = m.add_texture(2);
    m.add_triangle(1, opaque);
    m.add_triangle(2, blended);
    m.add_triangle(3, tested);
    m.add_triangle(4, blended);
    built_world b(m.finished());

    const render_mesh& mesh = b.w.meshes[0];
    ASSERT_EQ(mesh.polygon_count, 4u);
    EXPECT_EQ(mesh.transparency_class, 2u);
    EXPECT_EQ(mesh.opaque_count, 2u);
    const float expected[4] = {1, 3, 4, 2};
    const uint16_t transparency[4] = {0, 1, 2, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(face_level(mesh.polygons[i]), expected[i]) << i;
        EXPECT_EQ(mesh.polygons[i].transparency, transparency[i]) << i;
    }
}

// The opaque pass draws the first opaque_count faces, the blended pass the
// rest: the split must follow opaque_count for any attribute value.
TEST(mesh_build, first_opaque_count_faces_are_the_unblended_ones) {
    // Attributes 0 and 1 are unblended and everything from 2 up is blended. In {3, 0, 2} the 0
    // moves to the front and the blended 3, 2 turn round to 2, 3. In {4, 3} there is no unblended
    // face to bring forward, and the build order stays.
    struct {
        std::vector<uint16_t> attributes;  // in build order
        std::vector<uint16_t> sorted;
    } cases[] = {
        {{0, 2, 1, 2}, {0, 1, 2, 2}},
        {{3, 0, 2}, {0, 2, 3}},
        {{0, 5, 1}, {0, 1, 5}},
        {{4, 3}, {4, 3}},
    };
    for (const auto& c : cases) {
        mesh_level m;
        int16_t level = 0;
        for (uint16_t a : c.attributes) m.add_triangle(level++, m.add_texture(a));
        built_world b(m.finished());
        const render_mesh& mesh = b.w.meshes[0];
        ASSERT_EQ(mesh.polygon_count, c.sorted.size());
        uint32_t unblended = 0;
        for (uint16_t a : c.attributes) unblended += a < 2;
        EXPECT_EQ(mesh.opaque_count, unblended);
        for (uint32_t i = 0; i < mesh.polygon_count; ++i) {
            EXPECT_EQ(mesh.polygons[i].transparency, c.sorted[i]) << c.attributes.size() << " face " << i;
            // Checked in both directions: no blended face before the split and no unblended one
            // after it. Either would be drawn in the wrong pass.
            EXPECT_EQ(mesh.polygons[i].transparency < 2, i < mesh.opaque_count) << i;
        }
    }
}

TEST(mesh_build, transparency_classes) {
    // Class 0 is a mesh without blended faces, class 1 one with blended faces only, class 2 a
    // mixture. A mesh with no faces at all belongs to class 0, not 1, although none of its faces
    // is unblended.
    struct {
        std::vector<uint16_t> attributes;
        uint32_t expected_class;
        uint32_t opaque;
    } cases[] = {
        {{}, 0, 0},
        {{0, 1, 0}, 0, 3},
        {{2, 2}, 1, 0},
        {{2, 0}, 2, 1},
    };
    for (const auto& c : cases) {
        mesh_level m;
        int16_t level = 0;
        for (uint16_t a : c.attributes) m.add_triangle(level++, m.add_texture(a));
        built_world b(m.finished());
        EXPECT_EQ(b.w.meshes[0].transparency_class, c.expected_class) << c.attributes.size();
        EXPECT_EQ(b.w.meshes[0].opaque_count, c.opaque) << c.attributes.size();
    }
}

TEST(mesh_build, coloured_face_takes_the_palette_entry_of_its_low_byte) {
    mesh_level m;
    // Only the low byte of 0x1234 counts, which gives entry 0x34. Its values 10, 20, 30 become 40,
    // 80, 120 on reading and are then divided by 256, not 255, so red is 40 / 256.
    m.desc.palette[0x34] = {10, 20, 30};  // 6-bit values, times 4 when read
    m.add_triangle(0, 0x1234, false);
    built_world b(m.finished());
    const polygon& p = b.w.meshes[0].polygons[0];
    // Pages are numbered from 0, so the page count is the first number that names no page.
    // Coloured faces carry it as their texture.
    EXPECT_EQ(p.texture, b.level.textiles32.count());  // the "no texture" entry
    EXPECT_EQ(p.transparency, 0u);
    for (uint32_t k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(p.colors[4 * k], 40 / 256.0f);
        EXPECT_FLOAT_EQ(p.colors[4 * k + 1], 80 / 256.0f);
        EXPECT_FLOAT_EQ(p.colors[4 * k + 2], 120 / 256.0f);
        EXPECT_FLOAT_EQ(p.lit_colors[4 * k + 2], 120 / 256.0f);
        EXPECT_FLOAT_EQ(p.tex_coords[2 * k], 0.0f);
    }
    EXPECT_EQ(b.w.meshes[0].opaque_count, 1u);
}

// The texture names page 9 of a level with a single page. The build does not fail as it does for a
// bad vertex or texture index; the face gets 1, the page count, just as a coloured face would.
TEST(mesh_build, a_page_the_level_lacks_binds_no_texture) {
    mesh_level m;
    m.add_triangle(0, m.add_texture(0, 9));
    built_world b(m.finished());
    ASSERT_EQ(b.level.textiles32.count(), 1u);
    EXPECT_EQ(b.w.meshes[0].polygons[0].texture, 1u);
}

// The cube reaches 100 each way from its centre. The expected radius of 200 equals the box's side
// and is larger than the distance to a corner, which is about 173.2.
TEST(mesh_build, cube_normals_box_and_radius) {
    mesh_level m;
    m.mesh = lw::cube_mesh(100, 0);
    built_world b(m.finished());
    const render_mesh& mesh = b.w.meshes[0];
    ASSERT_EQ(mesh.vertex_count, 8u);
    ASSERT_EQ(mesh.polygon_count, 6u);
    EXPECT_VEC3_NEAR(mesh.box_min, vector3({-100, -100, -100}), 1e-4);
    EXPECT_VEC3_NEAR(mesh.box_max, vector3({100, 100, 100}), 1e-4);
    EXPECT_VEC3_NEAR(mesh.center, vector3({0, 0, 0}), 1e-4);
    EXPECT_FLOAT_EQ(mesh.radius, 200.0f);
    // Three faces at right angles meet in each corner, and their normals average to a unit vector
    // with components of 1 / sqrt(3), about 0.577. Multiplying a corner's position, 100 or -100 on
    // each axis, by k / 100 gives just that with the right signs.
    const float k = 1.0f / std::sqrt(3.0f);
    for (uint32_t i = 0; i < mesh.vertex_count; ++i) {
        vector3 p = {mesh.positions[3 * i], mesh.positions[3 * i + 1], mesh.positions[3 * i + 2]};
        vector3 n = {mesh.normals[3 * i], mesh.normals[3 * i + 1], mesh.normals[3 * i + 2]};
        EXPECT_VEC3_NEAR(n, p * (k / 100.0f), 1e-5);  // corners point outwards
    }
    for (uint32_t f = 0; f < mesh.polygon_count; ++f) {
        const polygon& p = mesh.polygons[f];
        // The face normal points out of the cube: its centre is 100 ahead.
        EXPECT_NEAR(-p.plane.d, 100.0f, 1e-3) << f;
        for (uint32_t v = 0; v < p.vertex_count; ++v)
            EXPECT_VEC3_NEAR(polygon_normal(p, v), position_of(p, v) * (k / 100.0f), 1e-5);
    }
}

// Both indices are the first one past the end: vertex 3 of a mesh with three vertices, and texture
// 16 where the level has 0 to 15. The build hands its error back as text, which names the list,
// the index and the size.
TEST(mesh_build, bad_indices_are_fatal) {
    {
        mesh_level m;
        m.add_triangle(0, m.add_texture(0));
        m.mesh.textured_triangles[0].vertices[1] = 3;
        built_world b;
        EXPECT_EQ(b.build(m.finished()), "array[] out of bounds (list meshes[].vertices, index 3 of 3)");
    }
    {
        mesh_level m;
        m.add_triangle(0, static_cast<uint16_t>(m.desc.object_textures.size()));
        built_world b;
        EXPECT_EQ(b.build(m.finished()), "array[] out of bounds (list object_textures, index 16 of 16)");
    }
}

// A moved mesh takes every field, its faces still in the storage they point
// into, and leaves its source empty; one moved over a built mesh frees that.
TEST(mesh_build, a_move_takes_every_field_and_leaves_the_source_empty) {
    // The cube's cut-out faces and one blended triangle make a mixed mesh of class 2, so the
    // counts and the class differ from those of an empty mesh and a field left behind would show.
    mesh_level m;
    m.mesh = lw::cube_mesh(100, m.add_texture(1));
    m.add_triangle(0, m.add_texture(2));
    built_world b(m.finished());
    render_mesh& built = b.w.meshes[0];
    ASSERT_EQ(built.transparency_class, 2u);
    // Taken before the moves, since the source is emptied by them. The addresses matter as much as
    // the values: the faces point into face_storage, so a move has to hand over the storage
    // itself. Copied storage would leave them pointing at memory of the old mesh.
    const polygon* faces = built.polygons;
    const float* storage = built.face_storage.data();
    const std::vector<float> positions = built.positions;
    const std::vector<uint32_t> fans = built.fan_indices, pages = built.page_faces;
    const uint32_t id = built.id, opaque = built.opaque_count, count = built.polygon_count;
    const float radius = built.radius;

    // The mesh travels twice, first through the move constructor and then through move assignment
    // onto a target that already holds a built mesh. Both ways are covered, and both sources are
    // looked at afterwards.
    render_mesh moved(std::move(built));
    mesh_level other;
    other.add_triangle(0, other.add_texture(0));
    built_world c(other.finished());
    render_mesh target(std::move(c.w.meshes[0]));
    target = std::move(moved);

    EXPECT_EQ(target.polygons, faces);
    EXPECT_EQ(target.face_storage.data(), storage);
    // The corner positions come first in the storage, three floats to a vertex. The last face's
    // positions must still lie in that part.
    EXPECT_EQ(target.polygons[count - 1].positions - storage < 3 * static_cast<ptrdiff_t>(target.storage_vertices),
              true);
    EXPECT_EQ(target.id, id);
    EXPECT_EQ(target.transparency_class, 2u);
    EXPECT_EQ(target.opaque_count, opaque);
    EXPECT_EQ(target.polygon_count, count);
    EXPECT_EQ(target.positions, positions);
    EXPECT_EQ(target.radius, radius);
    EXPECT_EQ(target.fan_indices, fans);
    EXPECT_EQ(target.page_faces, pages);
    for (const render_mesh* empty : {&built, &moved}) {
        EXPECT_EQ(empty->polygons, nullptr);
        EXPECT_EQ(empty->polygon_count, 0u);
        EXPECT_EQ(empty->vertex_count, 0u);
        EXPECT_EQ(empty->storage_vertices, 0u);
        EXPECT_TRUE(empty->face_storage.empty());
        EXPECT_TRUE(empty->positions.empty());
        EXPECT_TRUE(empty->fan_starts.empty());
        EXPECT_TRUE(empty->page_starts.empty());
    }
}

// The lit colours start at 1, so after the tint they equal its factors. Blue shows that a factor
// above 1 is not clamped. The base colours must stay as they are, since they are what the lit ones
// are compared with elsewhere.
TEST(mesh_tint, scales_lit_colours_only) {
    mesh_level m;
    m.add_triangle(0, m.add_texture(0));
    built_world b(m.finished());
    render_mesh& mesh = b.w.meshes[0];
    const float tint[4] = {0.5f, 0.25f, 2.0f, 1.0f};
    mesh_tint(mesh, tint);
    const polygon& p = mesh.polygons[0];
    EXPECT_FLOAT_EQ(p.lit_colors[0], 0.5f);
    EXPECT_FLOAT_EQ(p.lit_colors[1], 0.25f);
    EXPECT_FLOAT_EQ(p.lit_colors[2], 2.0f);
    EXPECT_FLOAT_EQ(p.colors[0], 1.0f);
}

// Each built face lists the triangles GL splits a polygon into, corners
// (k + 1, k + 2, 0), as indices into the mesh's arrays; read through them the
// corners are the face's own, with its current colours, also after the
// blended sort and a water room's tint.
TEST(mesh_fans, triangles_read_the_faces_own_corners) {
    // The mesh mixes triangles with a rectangle, and textured with coloured faces. The blended
    // triangle goes in first so that the sort has to move it, which would break fans listed by the
    // order of adding.
    mesh_level m;
    m.add_triangle(1, m.add_texture(2));  // blended: sorted to the end
    m.add_triangle(2, m.add_texture(1));
    m.add_triangle(3, 5, false);
    const uint16_t base = static_cast<uint16_t>(m.mesh.vertices.size());
    for (const lw::vertex16& v : {lw::vertex16{0, -4, 0}, lw::vertex16{100, -4, 0}, lw::vertex16{100, -4, 100},
                                  lw::vertex16{0, -4, 100}})
        m.mesh.vertices.push_back(v);
    lw::face4 q;
    for (int k = 0; k < 4; ++k) q.vertices[k] = static_cast<uint16_t>(base + k);
    q.texture = m.add_texture(0);
    m.mesh.textured_rectangles.push_back(q);
    lw::level desc = m.finished();
    desc.rooms[0].flags |= 1;  // under water: the room's colours are tinted after the build
    built_world b(desc);
    ASSERT_TRUE(b.w.rooms[0].mesh);

    struct row {
        const char* name;
        const render_mesh& mesh;
        bool room;
    } rows[] = {{"level mesh", b.w.meshes[0], false}, {"room", *b.w.rooms[0].mesh, true}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const render_mesh& mesh = r.mesh;
        const mesh_face_arrays a = mesh_storage_arrays(mesh);
        EXPECT_EQ(a.light_colors != nullptr, r.room);
        // One entry more than there are faces: face i owns the indices from fan_starts[i] up to
        // fan_starts[i + 1], and the extra entry closes the last face's range.
        ASSERT_EQ(mesh.fan_starts.size(), mesh.polygon_count + 1u);
        EXPECT_EQ(mesh.fan_starts[0], 0u);
        EXPECT_EQ(mesh.fan_starts.back(), mesh.fan_indices.size());
        for (uint32_t i = 0; i < mesh.polygon_count; ++i) {
            const polygon& p = mesh.polygons[i];
            SCOPED_TRACE(i);
            ASSERT_GE(p.vertex_count, 3u);
            EXPECT_TRUE(mesh_face_in_fans(mesh, a, i));
            const uint32_t start = mesh.fan_starts[i];
            // A polygon of n corners splits into n - 2 triangles: three indices for a triangle,
            // six for a rectangle.
            ASSERT_EQ(mesh.fan_starts[i + 1] - start, 3 * (p.vertex_count - 2));
            for (uint32_t t = 0; t + 2 < p.vertex_count; ++t)
                for (uint32_t c = 0; c < 3; ++c) {
                    // For a rectangle this gives the corners (1, 2, 0) and then (2, 3, 0). Corner
                    // 0 closes every triangle.
                    const uint32_t corner = c == 2 ? 0 : t + 1 + c;
                    // An index counts vertices over the whole mesh, not within the face, so each
                    // array is stepped by its own width: three floats for positions and normals,
                    // four for colours, two for texture coordinates.
                    const uint32_t v = mesh.fan_indices[start + 3 * t + c];
                    for (int k = 0; k < 3; ++k) {
                        EXPECT_EQ(a.positions[3 * v + k], p.positions[3 * corner + k]);
                        EXPECT_EQ(a.normals[3 * v + k], p.normals[3 * corner + k]);
                    }
                    for (int k = 0; k < 4; ++k) EXPECT_EQ(a.lit_colors[4 * v + k], p.lit_colors[4 * corner + k]);
                    for (int k = 0; k < 2; ++k) EXPECT_EQ(a.tex_coords[2 * v + k], p.tex_coords[2 * corner + k]);
                    // Only room meshes have light colours; for a level mesh the array is null and
                    // must not be read.
                    if (r.room)
                        for (int k = 0; k < 4; ++k)
                            EXPECT_EQ(a.light_colors[4 * v + k], p.light_colors[4 * corner + k]);
                }
        }
    }
    // The water tint takes red to 0.7 of its base value. It is written into the arrays in place,
    // which is why the loop above finds the tinted colours through indices listed earlier.
    const polygon& tinted = b.w.rooms[0].mesh->polygons[0];
    EXPECT_FLOAT_EQ(tinted.lit_colors[0], 0.7f * tinted.colors[0]);
    const polygon& last = b.w.meshes[0].polygons[b.w.meshes[0].polygon_count - 1];
    EXPECT_EQ(last.transparency, 2u);
    EXPECT_FLOAT_EQ(face_level(last), 1.0f);
}

// A face moved or given arrays of its own after the triangles were listed
// is no longer drawn through them.
TEST(mesh_fans, faces_that_left_their_place_are_not_in_the_fans) {
    mesh_level m;
    const uint16_t t = m.add_texture(0);
    m.add_triangle(1, t);
    m.add_triangle(2, t);
    m.add_triangle(3, t);
    built_world b(m.finished());
    render_mesh& mesh = b.w.meshes[0];
    const mesh_face_arrays a = mesh_storage_arrays(mesh);
    // Swaps the records of faces 0 and 1 through a spare one. The corner data stays where it is
    // and only the records pointing to it change places, so the fans of each still name the
    // corners of the other. Face 2 is untouched and remains in the fans.
    polygon first = {};
    polygon_move_record(first, mesh.polygons[0]);
    polygon_move_record(mesh.polygons[0], mesh.polygons[1]);
    polygon_move_record(mesh.polygons[1], first);
    EXPECT_FALSE(mesh_face_in_fans(mesh, a, 0));
    EXPECT_FALSE(mesh_face_in_fans(mesh, a, 1));
    EXPECT_TRUE(mesh_face_in_fans(mesh, a, 2));

    // Arrays of its own, as faces added outside the builders have (freed
    // with the mesh).
    polygon& own = mesh.polygons[2];
    // The old arrays are part of the mesh's shared storage. The pointers are cleared and the
    // capacity set to 0 first, so that the resize gives the face new arrays and does not go on
    // using its place in that storage.
    own.positions = own.normals = own.colors = own.lit_colors = own.tex_coords = nullptr;
    own.capacity = 0;
    polygon_resize(own, 3);
    EXPECT_FALSE(mesh_face_in_fans(mesh, a, 2));
    // Listing again picks up the swapped faces where they now are. Face 2 stays out, because fan
    // indices can only name corners inside the mesh's shared arrays.
    mesh_build_fans(mesh);
    for (uint32_t i = 0; i < 2; ++i) EXPECT_TRUE(mesh_face_in_fans(mesh, a, i)) << i;
    EXPECT_FALSE(mesh_face_in_fans(mesh, a, 2));
}

// The page order of the mesh's unblended faces: each once, by page and
// cut-outs after the rest of their page, in face order within that, each
// with its own triangles; one page change per page the mesh uses.
void expect_page_order(const render_mesh& m) {
    const uint32_t n = m.opaque_count;
    ASSERT_EQ(m.page_faces.size(), n);
    ASSERT_EQ(m.page_starts.size(), n + 1u);
    EXPECT_EQ(m.page_starts[0], 0u);
    EXPECT_EQ(m.page_starts.back(), m.page_indices.size());
    // Sorted, the list must read 0, 1, 2 and so on up to n - 1. That rules out a face listed
    // twice, one left out, and a blended one, whose index would be n or more.
    std::vector<uint32_t> sorted = m.page_faces;
    std::sort(sorted.begin(), sorted.end());
    for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(sorted[i], i);
    std::set<uint32_t> pages;
    // Counts how often the page changes along the list, the first face included. It equals the
    // number of different pages only if each page's faces stand together: pages 0, 1, 0 would make
    // three runs for two pages.
    uint32_t page_runs = 0;
    for (uint32_t j = 0; j < n; ++j) {
        const uint32_t i = m.page_faces[j];
        const polygon& p = m.polygons[i];
        pages.insert(p.texture);
        if (j == 0 || p.texture != m.polygons[m.page_faces[j - 1]].texture) ++page_runs;
        if (j > 0) {
            const uint32_t before = m.page_faces[j - 1];
            const polygon& q = m.polygons[before];
            const bool cut = p.transparency == 1, cut_before = q.transparency == 1;
            // The order has three keys, compared in turn: the page, then whole faces before
            // cut-outs, then the face index. The last key leaves no ties, so just one order
            // passes.
            EXPECT_TRUE(q.texture < p.texture || (q.texture == p.texture && cut_before < cut) ||
                        (q.texture == p.texture && cut_before == cut && before < i))
                << j;
        }
        // The triangles listed at place j must be those in the face's own fan. As the ranges
        // follow each other without gaps, the faces of one page take up one unbroken stretch of
        // page_indices.
        const std::vector<uint32_t> own(m.fan_indices.begin() + m.fan_starts[i],
                                        m.fan_indices.begin() + m.fan_starts[i + 1]);
        const std::vector<uint32_t> listed(m.page_indices.begin() + m.page_starts[j],
                                           m.page_indices.begin() + m.page_starts[j + 1]);
        EXPECT_EQ(listed, own) << j;
    }
    EXPECT_EQ(page_runs, pages.size());
}

TEST(mesh_pages, unblended_faces_are_listed_page_by_page) {
    mesh_level m;
    // The second page is a copy of the first; only its number matters here. With two pages the
    // coloured face carries texture 2 and so sorts behind both.
    m.desc.textiles8.push_back(m.desc.textiles8[0]);
    const uint16_t a = m.add_texture(0, 0), b = m.add_texture(0, 1);
    const uint16_t a_cut = m.add_texture(1, 0), b_cut = m.add_texture(1, 1), blended = m.add_texture(2, 1);
    int16_t height = 1;
    // Adding order and page order differ on purpose: page 0 gets heights 1, 3 and 6, with 3 the
    // cut-out, and page 1 gets 2, 4 and 7, with 2 the cut-out. Height 5 is the blended face, and
    // the coloured one added after the loop has height 8.
    for (const uint16_t t : {a, b_cut, a_cut, b, blended, a, b}) m.add_triangle(height++, t);
    m.add_triangle(height, 5, false);
    built_world built(m.finished());
    const render_mesh& mesh = built.w.meshes[0];
    ASSERT_EQ(mesh.opaque_count, 7u);
    expect_page_order(mesh);
    // Heights 1 .. 8 as added: page 0 (cut-out last), page 1 (cut-out
    // last), then the coloured face; the blended one stays out.
    std::vector<float> levels;
    for (uint32_t i : mesh.page_faces) levels.push_back(face_level(mesh.polygons[i]));
    EXPECT_EQ(levels, (std::vector<float>{1, 6, 3, 4, 7, 2, 8}));
    ASSERT_TRUE(built.w.rooms[0].mesh);
    expect_page_order(*built.w.rooms[0].mesh);
}

TEST(mesh_pages, every_mesh_and_room_of_the_real_levels) {
    REQUIRE_TEST_LEVELS(files);
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        built_world built(path, detect_level_version(path.c_str()));
        // A failed ASSERT inside expect_page_order leaves only that function, so the remaining
        // meshes and rooms are still checked. The traces tell which level and which mesh or room a
        // failure belongs to.
        for (const render_mesh& m : built.w.meshes) {
            SCOPED_TRACE(m.id);
            expect_page_order(m);
        }
        for (uint32_t r = 0; r < built.w.room_count; ++r)
            if (built.w.rooms[r].mesh) {
                SCOPED_TRACE(r);
                expect_page_order(*built.w.rooms[r].mesh);
            }
    }
}

}  // namespace
