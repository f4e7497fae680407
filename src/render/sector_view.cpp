/*
 * Draws a debug overlay that tints the cells of the visible rooms by what their floor data does,
 * and a legend for the tints. For each cell the floor data is decoded, one floor tint is chosen by
 * a fixed priority, and climbable walls and monkey ceilings are added on top. Drawing a cell
 * records its tints in a shared bit mask, which the view clears at its start and the legend reads,
 * so the legend has to follow the view.
 */
#include "render/sector_view.h"

#include <GL/gl.h>

#include <cstdlib>

#include "console/console.h"
#include "render/console_draw.h"
#include "render/renderer.h"
#include "world/floor_data.h"
#include "world/world.h"

namespace {

constexpr float cell_size = 1024.0f;
constexpr float tint_alpha = 0.5f;
constexpr float outline_lift = 4.0f;  // lines above the floor they outline

// Indexed by the value of sector_tint, as is tint_names: a new tint needs its entry at the same
// position in both.
const float tint_colours[sector_tint_count][3] = {
    {1.0f, 1.0f, 0.0f},  {1.0f, 0.5f, 0.0f}, {0.0f, 1.0f, 1.0f},  {0.0f, 0.4f, 1.0f},  {0.0f, 1.0f, 0.0f},
    {0.6f, 0.4f, 0.2f},  {1.0f, 0.0f, 1.0f}, {1.0f, 0.6f, 0.6f},  {0.6f, 0.6f, 0.6f},  {0.6f, 0.2f, 1.0f},
    {1.0f, 1.0f, 1.0f},  {1.0f, 0.0f, 0.0f}, {0.6f, 1.0f, 0.2f},  {0.3f, 0.6f, 1.0f},  {0.15f, 0.15f, 0.15f},
    {0.0f, 0.6f, 0.3f},  {0.8f, 0.8f, 0.3f},
};
const float untinted_outline[3] = {0.3f, 0.3f, 0.3f};

const char* const tint_names[sector_tint_count] = {
    "trigger", "pad",           "switch",     "key",         "pickup", "heavy", "antipad", "combat",         "dummy",
    "antitrigger", "other trigger", "kill floor", "slide slope", "portal", "solid", "climbable wall", "monkey ceiling",
};

// The tints the last view drew, one bit each.
uint32_t drawn_tints = 0;

// The cell's floor data; empty for a chain that does not decode whole.
const floor_cell_data& cell_data(const world& w, const sector& s) {
    // One static record serves every call, so the returned reference holds only until the next
    // call. On a failed decode the zero count makes the callers' loops skip whatever was written.
    static floor_cell_data data;
    if (floor_data_decode(w.floor_data.data(), w.floor_data_size, s.fd_index, data) != floor_data_status::ok)
        data.entry_count = 0;
    return data;
}

// The slant packs two signed click counts, one per byte, and either sign can be steep enough. For
// 0x02FD the low byte reads as -3 and the high byte as 2, so the larger steepness is 3.
bool slides(uint16_t slant) {
    return std::abs(static_cast<int8_t>(slant & 0xFF)) >= slide_slant_clicks ||
           std::abs(static_cast<int8_t>(slant >> 8)) >= slide_slant_clicks;
}

// The first match wins, so the order is the priority: kill floor, trigger, slide, portal, solid. A
// kill entry is looked for in the whole chain first and wins wherever it stands.
sector_tint floor_tint(const world& w, const sector& s, const floor_cell_data& data) {
    for (uint16_t i = 0; i < data.entry_count; ++i)
        if (data.entries[i].function == floor_death) return sector_tint::kill;
    // A first_trigger beyond the list counts as no trigger, and the later tests still get their
    // turn.
    if (s.trigger_count > 0 && s.first_trigger < w.triggers.size()) {
        const uint8_t type = w.triggers[s.first_trigger].type;
        // Trigger types up to trigger_antitrigger double as tint values, so those tints must keep
        // the numbering of the trigger types. Higher types share one tint.
        return type <= trigger_antitrigger ? static_cast<sector_tint>(type) : sector_tint::other_trigger;
    }
    for (uint16_t i = 0; i < data.entry_count; ++i)
        if (data.entries[i].function == floor_slant && slides(data.entries[i].data)) return sector_tint::slide;
    if (s.below || s.portal_room >= 0) return sector_tint::portal;
    if (s.solid) return sector_tint::solid;
    return sector_tint::none;
}

void set_colour(const float* rgb, float alpha) { glColor4f(rgb[0], rgb[1], rgb[2], alpha); }

// The faces in the room's frame, filled and outlined; without faces a
// level square at height z.
void draw_faces_or_square(const room& r, const sector& s, const std::vector<polygon*>& faces, float z,
                          const float* rgb, bool fill) {
    if (!faces.empty()) {
        glPushMatrix();
        // Face positions are relative to the room, while the square below is built from the cell's
        // centre without this matrix.
        glMultMatrixf(r.transform.m);
        for (const polygon* face : faces) {
            if (fill) {
                set_colour(rgb, tint_alpha);
                glBegin(GL_POLYGON);
                for (uint32_t k = 0; k < face->vertex_count; ++k) glVertex3fv(face->positions + 3 * k);
                glEnd();
            }
            set_colour(rgb, 1.0f);
            glBegin(GL_LINE_LOOP);
            for (uint32_t k = 0; k < face->vertex_count; ++k) {
                const float* p = face->positions + 3 * k;
                // Polygon offset for fills does not act on line loops, so the outline is moved
                // along the face normal instead to stay clear of the surface.
                glVertex3f(p[0] + face->plane.normal.x * outline_lift, p[1] + face->plane.normal.y * outline_lift,
                           p[2] + face->plane.normal.z * outline_lift);
            }
            glEnd();
        }
        glPopMatrix();
        return;
    }
    // A cell centred at 512 spans 0 to 1024.
    const float x0 = s.center_x - cell_size / 2, x1 = s.center_x + cell_size / 2;
    const float y0 = s.center_y - cell_size / 2, y1 = s.center_y + cell_size / 2;
    if (fill) {
        set_colour(rgb, tint_alpha);
        glBegin(GL_QUADS);
        glVertex3f(x0, y0, z);
        glVertex3f(x1, y0, z);
        glVertex3f(x1, y1, z);
        glVertex3f(x0, y1, z);
        glEnd();
    }
    set_colour(rgb, 1.0f);
    glBegin(GL_LINE_LOOP);
    glVertex3f(x0, y0, z + outline_lift);
    glVertex3f(x1, y0, z + outline_lift);
    glVertex3f(x1, y1, z + outline_lift);
    glVertex3f(x0, y1, z + outline_lift);
    glEnd();
}

// Climbable walls: the sides the climb entry names (bits: +y, +x, -y, -x),
// from the cell's floor to its ceiling.
void draw_climb_walls(const sector& s, uint8_t sides) {
    if (s.floor == sector_solid || s.ceiling == sector_solid) return;
    const float h = cell_size / 2;
    const float z0 = static_cast<float>(s.floor), z1 = static_cast<float>(s.ceiling);
    const float cx = s.center_x, cy = s.center_y;
    // One wall per bit, in bit order, each as x, y of its two ends. With the centre at 512, 512
    // the first runs from 0, 1024 to 1024, 1024; sides 0x05 picks the +y and -y walls.
    const float edges[4][4] = {
        {cx - h, cy + h, cx + h, cy + h}, {cx + h, cy - h, cx + h, cy + h},
        {cx - h, cy - h, cx + h, cy - h}, {cx - h, cy - h, cx - h, cy + h},
    };
    set_colour(tint_colours[static_cast<int>(sector_tint::climb)], tint_alpha);
    glBegin(GL_QUADS);
    for (int side = 0; side < 4; ++side) {
        if (!(sides & (1u << side))) continue;
        const float* e = edges[side];
        glVertex3f(e[0], e[1], z0);
        glVertex3f(e[2], e[3], z0);
        glVertex3f(e[2], e[3], z1);
        glVertex3f(e[0], e[1], z1);
    }
    glEnd();
}

// The outer ring's walls and doorways lie over the cells of the rooms
// beside: those draw them.
bool on_outer_wall(const room& r, const sector& s) {
    // In a room 10 sectors wide, index_x 0 and 9 are the outer ring. Ring cells that do have a
    // floor are still drawn.
    return s.floor == sector_solid && (s.index_x == 0 || s.index_y == 0 || s.index_x == r.sectors_x - 1 ||
                                       s.index_y == r.sectors_y - 1);
}

void draw_cell(const world& w, const room& r, const sector& s) {
    if (on_outer_wall(r, s)) return;
    const floor_cell_data& data = cell_data(w, s);
    const sector_tint tint = floor_tint(w, s, data);
    const bool no_floor = s.floor == sector_solid;
    // sector_solid marks a missing floor and is no height to draw at, so a tinted cell without one
    // takes the bottom of the room's box.
    const float floor_z = no_floor ? r.box_min.z : static_cast<float>(s.floor);
    if (tint == sector_tint::none) {
        // An untinted cell gets only a grey outline and sets no bit, so it adds no legend row.
        if (!no_floor) draw_faces_or_square(r, s, s.floor_polygons, floor_z, untinted_outline, false);
    } else {
        draw_faces_or_square(r, s, s.floor_polygons, floor_z, tint_colours[static_cast<int>(tint)], true);
        drawn_tints |= 1u << static_cast<int>(tint);
    }
    // Climb and monkey entries come on top of the floor tint, so one cell can show several tints.
    for (uint16_t i = 0; i < data.entry_count; ++i) {
        const floor_entry& e = data.entries[i];
        if (e.function == floor_climb && (e.sub_function & 0x0F)) {
            draw_climb_walls(s, e.sub_function & 0x0F);
            drawn_tints |= 1u << static_cast<int>(sector_tint::climb);
        }
        if (e.function == floor_monkey && s.ceiling != sector_solid) {
            draw_faces_or_square(r, s, s.ceiling_polygons, static_cast<float>(s.ceiling),
                                 tint_colours[static_cast<int>(sector_tint::monkey)], true);
            drawn_tints |= 1u << static_cast<int>(sector_tint::monkey);
        }
    }
}

}  // namespace

sector_tint sector_floor_tint(const world& w, const sector& s) { return floor_tint(w, s, cell_data(w, s)); }

const float* sector_tint_colour(sector_tint tint) {
    return tint < sector_tint::count ? tint_colours[static_cast<int>(tint)] : untinted_outline;
}

const char* sector_tint_name(sector_tint tint) {
    return tint < sector_tint::count ? tint_names[static_cast<int>(tint)] : "none";
}

void floor_overlay_begin() {
    // Saves the state changed below; each call needs its floor_overlay_end, or the attribute stack
    // keeps growing.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // The fills lie in the same plane as the floor. Accepting equal depth and pulling them towards
    // the viewer lets them show over it, and with depth writes off they hide nothing drawn later.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
}

void floor_overlay_end() { glPopAttrib(); }

void draw_sector_view() {
    // Cleared before the world test, so that without a world the legend stays empty.
    drawn_tints = 0;
    const world* w = renderer.world;
    if (!w) return;
    floor_overlay_begin();
    for (uint32_t i = 0; i < renderer.visible_count; ++i) {
        const room* r = renderer.visible[i].room_ref;
        if (!r) continue;
        for (const sector& s : r->sectors) draw_cell(*w, *r, s);
    }
    floor_overlay_end();
}

void draw_sector_legend() {
    if (!drawn_tints) return;
    // Falls back to 16 while the console has no line height. Then the swatch is 10 wide, the first
    // backing box runs from 4, 5 to 142, 21, and the next row starts at y 24, its box joining the
    // first.
    const int line = console_state.line_height > 0 ? console_state.line_height : 16;
    const int swatch = line * 2 / 3;
    int y = 8;
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    for (int t = sector_tint_count - 1; t >= 0; --t) {
        if (!(drawn_tints & (1u << t))) continue;
        // Set again for every row, so the solid box and swatch do not depend on the state the text
        // drawing leaves behind.
        glDisable(GL_BLEND);
        glColor3f(0.0f, 0.0f, 0.0f);
        glRecti(4, y - 3, 8 + swatch + 4 + 120, y + line - 3);
        set_colour(tint_colours[t], 1.0f);
        glRecti(8, y, 8 + swatch, y + swatch);
        glColor3f(1.0f, 1.0f, 1.0f);
        console_font_draw(8 + swatch + 6, y, tint_names[t]);
        y += line;
    }
    glPopAttrib();
}
