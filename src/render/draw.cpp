#include "render/draw.h"

#include <GL/gl.h>

#include "game/camera.h"
#include "game/entity.h"
#include "render/draw_entity.h"
#include "render/draw_light.h"
#include "render/frustum.h"
#include "render/gl_state.h"
#include "render/mesh_buffers.h"
#include "render/renderer.h"
#include "world/model.h"
#include "world/render_mesh.h"
#include "world/world.h"

namespace {

constexpr float normal_length = 128.0f;
constexpr float room_debug_line_width = 4.0f;

// The alpha test as a mesh found it. With the test already on (the world's
// pass-everything test) a cut-out face switches the reference, not the
// test, so that faces with and without cut-outs share one GL program.
struct alpha_entry {
    bool on = false;
    GLint func = GL_ALWAYS;
    GLfloat ref = 0.0f;
};

alpha_entry alpha_at_entry() {
    alpha_entry a;
    a.on = glIsEnabled(GL_ALPHA_TEST);
    if (a.on) {
        glGetIntegerv(GL_ALPHA_TEST_FUNC, &a.func);
        glGetFloatv(GL_ALPHA_TEST_REF, &a.ref);
    }
    return a;
}

// Cut-outs at one half; other faces as the mesh found them.
void alpha_cut(const alpha_entry& entry, bool cut) {
    if (entry.on) {
        if (cut)
            glAlphaFunc(GL_GEQUAL, 0.5f);
        else
            glAlphaFunc(static_cast<GLenum>(entry.func), entry.ref);
    } else if (cut) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GEQUAL, 0.5f);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
}

void line_loop(const vector3* corners, int n) {
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < n; ++i) glVertex3f(corners[i].x, corners[i].y, corners[i].z);
    glEnd();
}

// In the level's light a room face shows its vertices' light instead.
void point_face_arrays(const float* positions, const float* normals, const float* lit_colors,
                       const float* light_colors, const float* tex_coords) {
    glVertexPointer(3, GL_FLOAT, 0, positions);
    glColorPointer(4, GL_FLOAT, 0, renderer.level_light && light_colors ? light_colors : lit_colors);
    glNormalPointer(GL_FLOAT, 0, normals);
    glTexCoordPointer(2, GL_FLOAT, 0, tex_coords);
}

// The face alone, with the arrays enabled.
void draw_face_alone(const polygon& p, const float* positions, const float* normals) {
    point_face_arrays(positions, normals, p.lit_colors, p.light_colors, p.tex_coords);
    glDrawArrays(renderer.polygon_mode, 0, static_cast<GLsizei>(p.vertex_count));
}

// Consecutive faces of one mesh whose triangles go to GL in one call; the
// mesh's arrays are pointed at before the first call and again after a face
// drawn on its own has pointed GL at its arrays. The faces come in face
// order or, for the unblended ones, in page order (the triangles and their
// starts then the page order's). With r_buffers the triangles are drawn from
// the mesh's copy in the GL buffers, entry for entry the same lists, and so
// are the faces of a room drawn on their own (wireframe), whose arrays went
// to the buffers.
struct fan_run {
    const render_mesh& mesh;
    mesh_face_arrays arrays;
    bool on;  // fill mode: faces as triangles; otherwise every face on its own
    const uint32_t* indices;
    const uint32_t* starts;
    const mesh_buffer* buffer;  // or none: client arrays
    size_t buffer_indices;      // byte offset of the run's list in the index buffer
    bool arrays_set = false;
    uint32_t first = 0, count = 0;
};

fan_run fan_run_begin(const render_mesh& m, bool by_page = false) {
    const bool on = renderer.polygon_mode == GL_POLYGON;
    const mesh_buffer* b = mesh_buffers_find(m);
    return {m,
            mesh_storage_arrays(m),
            on,
            by_page ? m.page_indices.data() : m.fan_indices.data(),
            by_page ? m.page_starts.data() : m.fan_starts.data(),
            b,
            b ? (by_page ? b->page_indices : b->fan_indices) : 0};
}

// count indices from byte offset `at` of the index buffer, as `mode`.
void draw_from_buffer(fan_run& r, GLenum mode, size_t at, uint32_t first, uint32_t count) {
    if (!r.arrays_set) mesh_buffer_point(*r.buffer, renderer.level_light);
    r.arrays_set = true;
    const mesh_buffer_formats& f = mesh_buffers_formats();
    const size_t size = f.index_type == GL_UNSIGNED_SHORT ? 2 : 4;
    glDrawElements(mode, static_cast<GLsizei>(count), f.index_type, reinterpret_cast<const void*>(at + size * first));
}

void fan_run_flush(fan_run& r) {
    if (r.count == 0) return;
    if (r.buffer) {
        draw_from_buffer(r, GL_TRIANGLES, r.buffer_indices, r.first, r.count);
        r.count = 0;
        return;
    }
    if (!r.arrays_set) {
        const mesh_face_arrays& a = r.arrays;
        point_face_arrays(a.positions, a.normals, a.lit_colors, a.light_colors, a.tex_coords);
        r.arrays_set = true;
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.count), GL_UNSIGNED_INT, r.indices + r.first);
    r.count = 0;
}

// The client arrays back, after the buffers were pointed at.
void fan_run_leave_buffers(fan_run& r) {
    if (r.buffer && r.arrays_set) mesh_buffer_unbind();
    r.arrays_set = false;
}

// Face i of the run's mesh, the j-th in the run's order, with the arrays
// enabled and its state set.
void fan_run_face(fan_run& r, uint32_t i, uint32_t j) {
    const bool in_fans = mesh_face_in_fans(r.mesh, r.arrays, i);
    if (r.on && in_fans) {
        const uint32_t start = r.starts[j], length = r.mesh.fan_starts[i + 1] - r.mesh.fan_starts[i];
        if (length == 0) return;
        if (r.count > 0 && r.first + r.count != start) fan_run_flush(r);
        if (r.count == 0) r.first = start;
        r.count += length;
        return;
    }
    const polygon& p = r.mesh.polygons[i];
    if (p.vertex_count == 0) return;
    fan_run_flush(r);
    if (r.buffer && in_fans && i < r.buffer->corner_starts.size()) {
        draw_from_buffer(r, renderer.polygon_mode, r.buffer->corners, r.buffer->corner_starts[i], p.vertex_count);
        return;
    }
    if (!p.lit_colors) return;  // its arrays went to the buffers
    fan_run_leave_buffers(r);
    draw_face_alone(p, p.positions, p.normals);
}

void fan_run_end(fan_run& r) {
    fan_run_flush(r);
    fan_run_leave_buffers(r);
}

void enable_face_arrays() {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

void disable_face_arrays() {
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

}  // namespace

uint32_t world_texture_name(uint32_t index) {
    if (!renderer.world || index >= renderer.textures.size()) return 0;
    // A face without a page shows its colour through the half texel in the
    // level's light: the pixels of texturing off, with the GL program of the
    // textured faces.
    if (index + 1 == renderer.textures.size() && renderer.level_light) return renderer.half_texel;
    return renderer.textures[index];
}

void draw_mesh_normals(const render_mesh& m) {
    if (!(renderer.render_flags & render_normals)) return;
    size_t n = m.positions.size() < m.normals.size() ? m.positions.size() : m.normals.size();
    glBegin(GL_LINES);
    for (size_t i = 0; i + 2 < n; i += 3) {
        const float* p = &m.positions[i];
        const float* d = &m.normals[i];
        glVertex3f(p[0], p[1], p[2]);
        glVertex3f(p[0] + normal_length * d[0], p[1] + normal_length * d[1], p[2] + normal_length * d[2]);
    }
    glEnd();
}

void draw_face(const polygon& p) { draw_face_arrays(p, p.positions, p.normals); }

void draw_face_arrays(const polygon& p, const float* positions, const float* normals) {
    if (p.vertex_count == 0) return;
    enable_face_arrays();
    draw_face_alone(p, positions, normals);
    disable_face_arrays();
}

void draw_textured_face_arrays(const polygon& p, bool alpha_test, const float* positions, const float* normals) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, world_texture_name(p.texture));
    if (alpha_test) {
        const kept_alpha alpha;
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GEQUAL, 0.5f);
        draw_face_arrays(p, positions, normals);
    } else {
        draw_face_arrays(p, positions, normals);
    }
    glDisable(GL_TEXTURE_2D);
}

// The faces one after the other as draw_textured_face draws each, with the
// state they share set once: the texture on, the arrays on, a page bound only
// when it changes and the alpha test switched only between faces that differ.
// Every face sees the state it would see alone, and the state afterwards is
// the same. In fill mode each run of faces between state changes is one
// call of their triangles, so the driver keeps a record per run rather than
// per face. With r_page_order the faces come by page, as the mesh lists them:
// the depth test keeps the picture but where two faces tie in depth.
void draw_mesh(const render_mesh& m) {
    glEnable(GL_CULL_FACE);
    uint32_t n = m.opaque_count < m.polygon_count ? m.opaque_count : m.polygon_count;
    const bool by_page = renderer_page_order() && m.page_faces.size() == n && m.page_starts.size() == n + 1;
    const alpha_entry alpha = alpha_at_entry();
    bool cutting = false, begun = false;
    uint32_t bound = 0;
    fan_run run = fan_run_begin(m, by_page);
    for (uint32_t j = 0; j < n; ++j) {
        const uint32_t i = by_page ? m.page_faces[j] : j;
        if (i >= n) continue;
        const polygon& p = m.polygons[i];
        if (p.transparency > 1) continue;
        const uint32_t name = world_texture_name(p.texture);
        if (!begun) {
            glEnable(GL_TEXTURE_2D);
            enable_face_arrays();
        }
        if (!begun || name != bound) {
            fan_run_flush(run);
            glBindTexture(GL_TEXTURE_2D, name);
        }
        begun = true;
        bound = name;
        const bool cut = p.transparency == 1;
        if (cut != cutting) {
            fan_run_flush(run);
            alpha_cut(alpha, cut);
            cutting = cut;
        }
        fan_run_face(run, i, j);
    }
    fan_run_end(run);
    if (begun) {
        if (cutting) alpha_cut(alpha, false);
        disable_face_arrays();
        glDisable(GL_TEXTURE_2D);
    }
    draw_mesh_normals(m);
    glDisable(GL_CULL_FACE);
}

void draw_mesh_blended(const render_mesh& m) {
    if (m.opaque_count >= m.polygon_count) return;
    const kept_caps caps{GL_CULL_FACE, GL_BLEND, GL_TEXTURE_2D};
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
    glEnable(GL_TEXTURE_2D);
    enable_face_arrays();
    fan_run run = fan_run_begin(m);
    uint32_t bound = 0;
    for (uint32_t i = m.opaque_count; i < m.polygon_count; ++i) {
        const uint32_t name = world_texture_name(m.polygons[i].texture);
        if (i == m.opaque_count || name != bound) {
            fan_run_flush(run);
            glBindTexture(GL_TEXTURE_2D, name);
            bound = name;
        }
        fan_run_face(run, i, i);
    }
    fan_run_end(run);
    disable_face_arrays();
    glDisable(GL_TEXTURE_2D);
}

namespace {

void draw_world_passes() {
    world* w = renderer.world;

    const animated_model* sky = w->sky_model;
    if (sky && sky->first_mesh && !sky->frames.empty() && sky->frames[0].poses && sky->frames[0].bone_count > 0 &&
        renderer.camera) {
        const kept_caps caps{GL_LIGHTING, GL_DEPTH_TEST, GL_BLEND, GL_FOG};
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_FOG);
        glPushMatrix();
        const vector3& eye = renderer.camera->pos;
        glTranslatef(eye.x, eye.y, eye.z);
        glMultMatrixf(sky->frames[0].poses[0].local.m);
        draw_mesh(*sky->first_mesh);
        glPopMatrix();
    }

    const bool level_light = renderer_vertex_light();
    if (level_light) level_light_begin();

    // The player comes before the rooms, without a visibility test.
    if (w->player) draw_entity(*w->player);

    for (uint32_t i = 0; i < renderer.visible_count; ++i)
        if (room* r = renderer.visible[i].room_ref) draw_room(*r);

    for (uint32_t i = renderer.blended_count; i-- > 0;) {
        room* r = renderer.blended[i].room_ref;
        if (!r || !r->mesh) continue;
        glPushMatrix();
        glMultMatrixf(r->transform.m);
        room_faces_begin();
        draw_mesh_blended(*r->mesh);
        room_faces_end();
        glPopMatrix();
    }
    if (level_light) level_light_end();
}

}  // namespace

void draw_world() {
    if (!renderer.world) return;
    // The alpha test stays on over the whole world, passing everything
    // (alpha >= 0) but where a cut-out face asks for one half: the same
    // pixels, and the faces with and without cut-outs share their GL program.
    // The state is kept by hand, without a level of glPushAttrib (render/gl_state.h).
    const kept_alpha alpha;
    GLint source = GL_ONE, destination = GL_ZERO;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GEQUAL, 0.0f);
    draw_world_passes();
    glBlendFunc(static_cast<GLenum>(source), static_cast<GLenum>(destination));
}

void draw_room(room& r) {
    const uint32_t flags = renderer.render_flags;
    GLfloat width = 1;
    glGetFloatv(GL_LINE_WIDTH, &width);
    glLineWidth(room_debug_line_width);
    if (flags & render_room_boxes) {
        glColor3f(0.0f, 0.1f, 0.9f);
        draw_box_outline(r.box_min, r.box_max);
    }
    if (flags & render_portals) {
        glColor3f(0.0f, 0.0f, 0.0f);
        for (const portal& p : r.portals) portal_draw(p);
    }
    if (flags & render_frustums) {
        glColor3f(1.0f, 0.0f, 0.0f);
        for (const frustum* f = r.frustums; f && f->active; f = f->next) frustum_draw(*f);
    }
    glLineWidth(width);

    if (!(flags & render_skip_room) && r.mesh) {
        glPushMatrix();
        glMultMatrixf(r.transform.m);
        room_faces_begin();
        draw_mesh(*r.mesh);
        room_faces_end();
        glPopMatrix();
    }

    for (static_mesh& s : r.static_meshes) {
        if (flags & render_volumes) draw_volume_outline(s.volume);
        if (s.drawn || !room_test_volume(s.volume, r)) continue;
        glPushMatrix();
        glMultMatrixf(s.transform.m);
        if (flags & render_axes) draw_axes(1000.0f);
        light_static_mesh(s);
        if (s.mesh) draw_mesh(*s.mesh);
        glPopMatrix();
        s.drawn = 1;
    }

    {
        const kept_alpha alpha;
        const kept_caps caps{GL_CULL_FACE, GL_LIGHTING};
        glEnable(GL_ALPHA_TEST);
        glDisable(GL_CULL_FACE);
        glAlphaFunc(GL_GEQUAL, 0.5f);
        if (renderer.level_light) glDisable(GL_LIGHTING);
        const light_rgb sprite_colour = room_sprite_colour(r);
        for (room_sprite& s : r.sprites) {
            if (!s.drawn && !s.hidden && s.sprite) {
                glPushMatrix();
                glTranslatef(s.position.x, s.position.y, s.position.z);
                draw_sprite(*s.sprite, sprite_colour);
                glPopMatrix();
            }
            s.drawn = 1;
        }
    }

    draw_room_entities(r);

    for (const sector& s : r.sectors)
        if (s.end_level_trigger) draw_cell_box(s);
}

void draw_sprite(const sprite& s, const light_rgb& colour) {
    if (!renderer.camera) return;
    const float* l = renderer.camera->left_dir;
    const float* u = renderer.camera->up_dir;
    auto corner = [&](float h, float v) {
        return vector3{h * l[0] + v * u[0], h * l[1] + v * u[1], h * l[2] + v * u[2]};
    };
    const vector3 c[4] = {corner(s.right, s.bottom), corner(s.left, s.bottom), corner(s.left, s.top),
                          corner(s.right, s.top)};
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, world_texture_name(s.texture));
    glColor3f(colour.r, colour.g, colour.b);
    glBegin(GL_QUADS);
    for (int k = 0; k < 4; ++k) {
        glTexCoord2f(s.tex_coords[2 * k], s.tex_coords[2 * k + 1]);
        glVertex3f(c[k].x, c[k].y, c[k].z);
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

// From the same four arrays as the faces, the normal and texture
// coordinates at their current values, and in the world's untextured state,
// so that the lines share the GL program of the faces without a page
// instead of needing one of their own.
void draw_axes(float length) {
    constexpr int n = 6;
    const GLfloat positions[3 * n] = {0, 0, 0, length, 0, 0, 0, 0, 0, 0, length, 0, 0, 0, 0, 0, 0, length};
    const GLfloat colours[4 * n] = {1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1};
    GLfloat normal[4], tex_coord[4];
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, tex_coord);
    GLfloat normals[3 * n], tex_coords[2 * n];
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < 3; ++c) normals[3 * i + c] = normal[c];
        for (int c = 0; c < 2; ++c) tex_coords[2 * i + c] = tex_coord[c];
    }
    untextured_begin();
    enable_face_arrays();
    point_face_arrays(positions, normals, colours, nullptr, tex_coords);
    glDrawArrays(GL_LINES, 0, n);
    disable_face_arrays();
    untextured_end();
    glColor3f(0.0f, 0.0f, 1.0f);  // the colour the last line leaves
}

void draw_volume_outline(const bounding_volume& v) {
    if (!v.polygons) return;
    for (uint16_t i = 0; i < v.polygon_count; ++i) {
        const polygon& p = v.polygons[i];
        glBegin(GL_LINE_LOOP);
        for (uint32_t k = 0; k < p.vertex_count; ++k)
            glVertex3f(p.positions[3 * k], p.positions[3 * k + 1], p.positions[3 * k + 2]);
        glEnd();
    }
}

void draw_box_outline(const vector3& a, const vector3& b) {
    const vector3 bottom[4] = {{a.x, a.y, a.z}, {a.x, b.y, a.z}, {b.x, b.y, a.z}, {b.x, a.y, a.z}};
    const vector3 top[4] = {{a.x, a.y, b.z}, {a.x, b.y, b.z}, {b.x, b.y, b.z}, {b.x, a.y, b.z}};
    line_loop(bottom, 4);
    line_loop(top, 4);
    glBegin(GL_LINES);
    for (int i = 0; i < 4; ++i) {
        glVertex3f(bottom[i].x, bottom[i].y, bottom[i].z);
        glVertex3f(top[i].x, top[i].y, top[i].z);
    }
    glEnd();
}

void draw_cell_box(const sector& s) {
    if (s.floor == sector_solid || s.ceiling == sector_solid || !s.room) return;
    const float* o = &s.room->transform.m[12];
    const float x0 = o[0] + s.index_x * 1024.0f;
    const float y0 = o[1] + s.index_y * 1024.0f;
    // The same loops and uprights as a box from the floor corner to the ceiling corner.
    draw_box_outline({x0, y0, static_cast<float>(s.floor)},
                     {x0 + 1024.0f, y0 + 1024.0f, static_cast<float>(s.ceiling)});
}

void portal_draw(const portal& p) {
    GLfloat width = 1;
    glGetFloatv(GL_LINE_WIDTH, &width);
    glLineWidth(3.0f);
    glBegin(GL_LINE_LOOP);
    for (uint16_t i = 0; i < p.vertex_count && i < 4; ++i)
        glVertex3f(p.vertices[3 * i], p.vertices[3 * i + 1], p.vertices[3 * i + 2]);
    glEnd();
    glLineWidth(width);
}
