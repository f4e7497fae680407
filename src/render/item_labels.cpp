#include "render/item_labels.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "game/camera.h"
#include "game/entity.h"
#include "game/creature.h"
#include "game/item_kinds.h"
#include "render/console_draw.h"
#include "render/renderer.h"
#include "world/world.h"

namespace {

constexpr float label_above = 128.0f;  // over the top of the item's box
constexpr float no_box_height = 256.0f;
constexpr float camera_mark_size = 64.0f;  // hidden only behind what stands this far before it

struct placed_label {
    uint32_t index;
    bool camera;  // a fixed camera of the level, else an item
    int x, y;
};

// Reserved once per level (renderer_attach_world sizes nothing here: the
// first frame with labels does), never grown in a frame after that.
std::vector<placed_label> placed;

bool is_camera_target(const world& w, uint32_t index) {
    for (const floor_action& a : w.trigger_actions)
        if (a.action == action_look_at && a.parameter == index) return true;
    return false;
}

struct label_place {
    vector3 top;     // over the item's head
    vector3 centre;  // of its box
    float radius;    // how far before the centre its own faces may stand
};

// The top of the item's posed box, else a little above its place.
label_place place_of(const level_item& item) {
    const entity* e = item.entity;
    const key_frame* f = e ? entity_key_frame(*e) : nullptr;
    if (!f) {
        const vector3 centre = item.position + vector3{0.0f, 0.0f, no_box_height / 2};
        return {item.position + vector3{0.0f, 0.0f, no_box_height}, centre, no_box_height};
    }
    label_place p;
    const vector3 mid = (f->box_min + f->box_max) * 0.5f;
    transform_point(p.top, e->transform, {mid.x, mid.y, f->box_max.z + label_above});
    transform_point(p.centre, e->transform, mid);
    // Its own faces stand about half its thinnest side before the centre.
    const vector3 size = f->box_max - f->box_min;
    p.radius = std::min(std::fabs(size.x), std::min(std::fabs(size.y), std::fabs(size.z))) / 2 + no_box_height / 4;
    return p;
}

// Whether the drawn picture hides the item's box centre: what was drawn at
// its pixel lies nearer the camera than the box reaches.
bool hidden(const label_place& p, const vector3& eye, const GLdouble* model, const GLdouble* projection,
            const GLint* viewport) {
    GLdouble x = 0, y = 0, z = 0;
    if (gluProject(p.centre.x, p.centre.y, p.centre.z, model, projection, viewport, &x, &y, &z) != GL_TRUE) return true;
    if (x < viewport[0] || y < viewport[1] || x >= viewport[0] + viewport[2] || y >= viewport[1] + viewport[3])
        return false;  // off the picture: nothing drawn there to hide it
    GLfloat depth = 1.0f;
    glReadPixels(static_cast<GLint>(x), static_cast<GLint>(y), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    GLdouble wx = 0, wy = 0, wz = 0;
    if (gluUnProject(x, y, depth, model, projection, viewport, &wx, &wy, &wz) != GL_TRUE) return false;
    const vector3 drawn = {static_cast<float>(wx), static_cast<float>(wy), static_cast<float>(wz)};
    return vector_length(drawn - eye) < vector_length(p.centre - eye) - p.radius;
}

// A camera's square and its number, in cyan.
void draw_camera_marker(const placed_label& label) {
    char text[32];
    snprintf(text, sizeof text, "camera %u", label.index);
    glColor3f(0.0f, 1.0f, 1.0f);
    glBegin(GL_LINE_LOOP);
    glVertex2i(label.x - 6, label.y - 6);
    glVertex2i(label.x + 6, label.y - 6);
    glVertex2i(label.x + 6, label.y + 6);
    glVertex2i(label.x - 6, label.y + 6);
    glEnd();
    glColor3f(0.0f, 0.0f, 0.0f);
    console_font_draw(label.x + 10, label.y - 5, text);
    glColor3f(0.0f, 1.0f, 1.0f);
    console_font_draw(label.x + 9, label.y - 4, text);
}

}  // namespace

void item_label_text(const world& w, uint32_t index, char* text, size_t size) {
    if (size == 0) return;
    text[0] = 0;
    if (index >= w.level_items.size()) return;
    const level_item& item = w.level_items[index];
    const creature_record* c = creature_of(w, index);
    snprintf(text, size, "%u %s id %u %s%s%s%s", index, item_kind_name(static_cast<item_kind>(item.kind)), item.object_id,
             item.active ? "active" : "inactive", item.invisible ? ", invisible" : "",
             c && c->mode == creature_mode::dead ? ", dead" : "", is_camera_target(w, index) ? ", camera target" : "");
}

void item_labels_place() {
    const world* w = renderer.world;
    placed.clear();
    if (!w) return;
    const size_t most = w->level_items.size() + w->cameras.size();
    if (placed.capacity() < most) placed.reserve(most);
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    for (uint32_t i = 0; i < w->level_items.size(); ++i) {
        const level_item& item = w->level_items[i];
        if (!item.room || !item.room->in_visible_list) continue;
        const label_place p = place_of(item);
        GLdouble x = 0, y = 0, z = 0;
        if (gluProject(p.top.x, p.top.y, p.top.z, model, projection, viewport, &x, &y, &z) != GL_TRUE) continue;
        if (z < 0.0 || z > 1.0) continue;  // behind the camera or past its far plane
        if (hidden(p, engine_camera.pos, model, projection, viewport)) continue;
        placed.push_back({i, false, static_cast<int>(x), static_cast<int>(y)});
    }
    for (uint32_t i = 0; i < w->cameras.size(); ++i) {
        const world_camera& c = w->cameras[i];
        if (!c.room || !c.room->in_visible_list) continue;
        const label_place p = {c.position, c.position, camera_mark_size};
        GLdouble x = 0, y = 0, z = 0;
        if (gluProject(p.top.x, p.top.y, p.top.z, model, projection, viewport, &x, &y, &z) != GL_TRUE) continue;
        if (z < 0.0 || z > 1.0 || hidden(p, engine_camera.pos, model, projection, viewport)) continue;
        placed.push_back({i, true, static_cast<int>(x), static_cast<int>(y)});
    }
}

bool item_label_placed(uint32_t index) {
    for (const placed_label& label : placed)
        if (!label.camera && label.index == index) return true;
    return false;
}

bool camera_label_placed(uint32_t index) {
    for (const placed_label& label : placed)
        if (label.camera && label.index == index) return true;
    return false;
}

void item_labels_draw() {
    const world* w = renderer.world;
    if (!w) return;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    for (const placed_label& label : placed) {
        if (label.camera) {
            draw_camera_marker(label);
            continue;
        }
        if (label.index >= w->level_items.size()) continue;
        char text[128];
        item_label_text(*w, label.index, text, sizeof text);
        const bool target = is_camera_target(*w, label.index);
        // A camera target's diamond, then the text over a dark shadow.
        if (target) {
            glColor3f(1.0f, 1.0f, 0.0f);
            glBegin(GL_QUADS);
            glVertex2i(label.x, label.y - 10);
            glVertex2i(label.x + 6, label.y - 4);
            glVertex2i(label.x, label.y + 2);
            glVertex2i(label.x - 6, label.y - 4);
            glEnd();
        }
        glColor3f(0.0f, 0.0f, 0.0f);
        console_font_draw(label.x + 1, label.y - 1, text);
        if (target)
            glColor3f(1.0f, 1.0f, 0.0f);
        else
            glColor3f(1.0f, 1.0f, 1.0f);
        console_font_draw(label.x, label.y, text);
    }
    glPopAttrib();
}
