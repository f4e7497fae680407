/*
 * Draws a flat map of the level in overlay pixels, centred on the player or the camera. Each frame
 * picks the rooms the window can show, sorts them by height, then paints floors, portals and items
 * in separate passes, with the arrow last. World points become pixels through map_view_pixel,
 * which shares its centre and scale with the room choice. The scale, the shown flag and the room
 * list live in the renderer and last between frames.
 */
#include "render/map_view.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "console/cvar.h"
#include "console/engine_state.h"
#include "game/camera.h"
#include "game/control.h"
#include "game/entity.h"
#include "render/console_draw.h"
#include "render/frame.h"
#include "render/renderer.h"
#include "world/world.h"

namespace {

constexpr float cell_size = 1024.0f;
constexpr float shade_range = 4096.0f;  // floors this far above or below: lightest or darkest
constexpr float arrow_length = 14.0f;   // pixels
constexpr float item_mark = 3.0f;       // half size in pixels

// Decides both the map's centre and the arrow's heading, so the two always describe the same
// thing. A null world is allowed and means the camera.
bool player_centred(const world* w) {
    return w && w->player && cvar_get_value("free_look") != 1.0f && cvar_get_value("noclip") != 1.0f;
}

// The heading the arrow points along, degrees (0 north, 90 west).
float centre_heading(const world* w) {
    if (player_centred(w)) return w->player->rot.x;
    return static_cast<float>(heading_from_yaw(camera_angles.x));
}

// The height of p plays no part, which is why the cells can pass z as 0.
void vertex(const vector3& p) {
    float x = 0, y = 0;
    map_view_pixel(p, x, y);
    glVertex2f(x, y);
}

float room_mid_z(const room& r) { return (r.box_min.z + r.box_max.z) / 2; }

void draw_cells(const room& r, float centre_z) {
    const bool water = (r.flags & 1) != 0;
    glBegin(GL_QUADS);
    for (const sector& s : r.sectors) {
        // Solid cells are left out, so the dark background shows through as wall.
        if (s.floor == sector_solid || s.solid) continue;
        // A floor 2048 above the centre gives t = 0.5 and a shade of 0.725; the clamp keeps shades
        // between 0.2 and 0.9.
        const float t = std::clamp((static_cast<float>(s.floor) - centre_z) / shade_range, -1.0f, 1.0f);
        const float shade = 0.55f + 0.35f * t;
        if (water)
            glColor3f(shade * 0.4f, shade * 0.6f, shade);
        else
            glColor3f(shade, shade, shade);
        const float h = cell_size / 2;
        vertex({s.center_x - h, s.center_y - h, 0});
        vertex({s.center_x + h, s.center_y - h, 0});
        vertex({s.center_x + h, s.center_y + h, 0});
        vertex({s.center_x - h, s.center_y + h, 0});
    }
    glEnd();
}

void draw_portals(const room& r) {
    glColor3f(0.2f, 0.8f, 1.0f);
    for (const portal& p : r.portals) {
        glBegin(GL_LINE_LOOP);
        // The vertices are packed as x, y, z triples, and at most four are read whatever the count
        // says. Seen from above, an upright portal collapses to a line.
        for (uint16_t k = 0; k < p.vertex_count && k < 4; ++k)
            vertex({p.vertices[3 * k], p.vertices[3 * k + 1], p.vertices[3 * k + 2]});
        glEnd();
    }
}

void draw_items(const world& w, const room& r) {
    glColor3f(1.0f, 0.5f, 0.0f);
    glBegin(GL_QUADS);
    for (const level_item& item : w.level_items) {
        // The whole item list is walked once per listed room, so items of rooms outside the
        // window, or without a room, get no mark.
        if (item.room != &r) continue;
        float x = 0, y = 0;
        map_view_pixel(item.position, x, y);
        glVertex2f(x - item_mark, y - item_mark);
        glVertex2f(x + item_mark, y - item_mark);
        glVertex2f(x + item_mark, y + item_mark);
        glVertex2f(x - item_mark, y + item_mark);
    }
    glEnd();
}

void draw_arrow(float heading) {
    const float cx = screen_settings.width / 2.0f, cy = screen_settings.height / 2.0f;
    const double a = heading * M_PI / 180.0;
    // Heading 0 gives (0, 1), up the window; 90 gives (-1, 0), to the left, which is west.
    const float fx = static_cast<float>(-std::sin(a)), fy = static_cast<float>(std::cos(a));  // ahead
    const float sx = fy, sy = -fx;                                                             // to the right
    const float l = arrow_length;
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_TRIANGLES);
    glVertex2f(cx + fx * l, cy + fy * l);
    glVertex2f(cx - fx * l * 0.6f + sx * l * 0.6f, cy - fy * l * 0.6f + sy * l * 0.6f);
    glVertex2f(cx - fx * l * 0.6f - sx * l * 0.6f, cy - fy * l * 0.6f - sy * l * 0.6f);
    glEnd();
}

// The rooms whose boxes the window shows, farthest from the centre's height
// first.
void order_rooms(const world& w, const vector3& c) {
    std::vector<uint32_t>& order = renderer.map_order;
    order.clear();
    // Half the window in world units: 800 pixels at scale 16 reach 6400 to each side of the
    // centre.
    const float half_w = screen_settings.width / 2.0f * renderer.map_scale;
    const float half_h = screen_settings.height / 2.0f * renderer.map_scale;
    for (const room& r : w.rooms) {
        if (!r.in_place) continue;
        // Each box is widened by one cell before the test, so a room just past the window's edge
        // is still listed.
        if (r.box_max.x + cell_size < c.x - half_w || r.box_min.x - cell_size > c.x + half_w ||
            r.box_max.y + cell_size < c.y - half_h || r.box_min.y - cell_size > c.y + half_h)
            continue;
        // The list is never grown here: rooms beyond the capacity already reserved are left off
        // the map. The stored index must be the room's position in w.rooms, since the sort and the
        // drawing look rooms up by it.
        if (order.size() < order.capacity()) order.push_back(r.index);
    }
    // Depth testing is off while the map is drawn, so a later room covers an earlier one; where
    // rooms overlap, the one nearest the centre's height stays visible.
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return std::fabs(room_mid_z(w.rooms[a]) - c.z) > std::fabs(room_mid_z(w.rooms[b]) - c.z);
    });
}

}  // namespace

void map_view_toggle() { renderer.map_shown = !renderer.map_shown; }

bool map_view_shown() { return renderer.map_shown != 0; }

void map_view_zoom(int steps) {
    // Steps multiply, so zooming feels even at any scale: two steps from 16 give 25. The clamp
    // also keeps the scale above zero, which map_view_pixel divides by.
    renderer.map_scale = std::clamp(renderer.map_scale * std::pow(map_zoom_step, static_cast<float>(steps)),
                                    map_min_scale, map_max_scale);
}

float map_view_scale() { return renderer.map_scale; }

vector3 map_view_centre() {
    const world* w = renderer.world;
    if (player_centred(w)) return entity_position(*w->player);
    return engine_camera.pos;
}

void map_view_pixel(const vector3& p, float& x, float& y) {
    // Looked up afresh for every point, so the player or camera must stay put during a draw or the
    // rooms would shear apart.
    const vector3 c = map_view_centre();
    x = screen_settings.width / 2.0f + (p.x - c.x) / renderer.map_scale;
    y = screen_settings.height / 2.0f + (p.y - c.y) / renderer.map_scale;
}

void draw_map_view() {
    const world* w = renderer.world;
    overlay_mode(true);
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    // The arrow's corners run clockwise and the cells' counterclockwise, so face culling could
    // drop one or the other.
    glDisable(GL_CULL_FACE);
    glColor3f(0.05f, 0.05f, 0.1f);  // the picture behind the rooms, whatever the scene clears to
    glRecti(0, 0, screen_settings.width, screen_settings.height);
    // Without a loaded world only the background, the arrow and the key hint appear.
    if (w && w->loaded) {
        const vector3 c = map_view_centre();
        order_rooms(*w, c);
        // One pass per kind over all rooms, so that no room's floor can cover another's portals or
        // items.
        for (uint32_t index : renderer.map_order) draw_cells(w->rooms[index], c.z);
        for (uint32_t index : renderer.map_order) draw_portals(w->rooms[index]);
        for (uint32_t index : renderer.map_order) draw_items(*w, w->rooms[index]);
    }
    draw_arrow(centre_heading(w));
    glColor3f(1.0f, 1.0f, 1.0f);
    console_font_draw(8, screen_settings.height - 20, "map: M goes back, the mouse wheel zooms");
    glPopAttrib();
    overlay_mode(false);
}
