/*
 * Draws a debug overlay of the level's boxes and of the routes that hunting creatures follow
 * through them. draw_box_view walks the sectors of the visible rooms and passes each valid box
 * index to draw_box once per frame, with drawn_in and frame_stamp remembering across calls what is
 * already done. It then hands the awake, hunting creatures to draw_path, which follows their
 * search results link by link. All drawing happens between floor_overlay_begin and
 * floor_overlay_end, the paths last so that they lie over the fills.
 */
#include "render/box_view.h"

#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "game/creature.h"
#include "game/entity.h"
#include "render/renderer.h"
#include "render/sector_view.h"
#include "world/box_path.h"
#include "world/boxes.h"
#include "world/world.h"

const float box_link_colour[3] = {1.0f, 1.0f, 1.0f};
const float box_path_colour[3] = {1.0f, 0.25f, 0.75f};

namespace {

constexpr float fill_alpha = 0.5f;
constexpr float lift = 8.0f;       // outlines above the floor they outline
constexpr float link_lift = 24.0f;
constexpr float path_lift = 48.0f;
constexpr float mark_half = 96.0f;

// Per box the frame that last drew it: each box once a frame, however many
// cells name it. Sized with the first frame of a level's boxes.
std::vector<uint32_t> drawn_in;
// Raised before each use, so the first frame is 1 and the zeros of a fresh drawn_in match no
// frame.
uint32_t frame_stamp = 0;

vector3 middle_of(const world_box& b, float above) {
    return {0.5f * static_cast<float>(b.x_min + b.x_max), 0.5f * static_cast<float>(b.y_min + b.y_max),
            static_cast<float>(b.floor) + above};
}

// The index must be below boxes.size(); draw_box_view checks that before calling.
void draw_box(const world& w, uint32_t index) {
    const world_box& b = w.boxes[index];
    float rgb[3];
    box_zone_colour(world_box_zone(w, index, zone_ground1), rgb);
    if (b.blocked)
        for (float& c : rgb) c *= 0.3f;
    const float z = static_cast<float>(b.floor) + lift;
    const float x0 = static_cast<float>(b.x_min), x1 = static_cast<float>(b.x_max);
    const float y0 = static_cast<float>(b.y_min), y1 = static_cast<float>(b.y_max);
    glColor4f(rgb[0], rgb[1], rgb[2], fill_alpha);
    glBegin(GL_QUADS);
    glVertex3f(x0, y0, z);
    glVertex3f(x1, y0, z);
    glVertex3f(x1, y1, z);
    glVertex3f(x0, y1, z);
    glEnd();
    glColor4f(rgb[0], rgb[1], rgb[2], 1.0f);
    glBegin(GL_LINE_LOOP);
    // lift also serves as an inset here, so boxes that share an edge show two separate outlines: a
    // side from 1024 to 2048 is drawn from 1032 to 2040.
    glVertex3f(x0 + lift, y0 + lift, z);
    glVertex3f(x1 - lift, y0 + lift, z);
    glVertex3f(x1 - lift, y1 - lift, z);
    glVertex3f(x0 + lift, y1 - lift, z);
    glEnd();
    glColor4f(box_link_colour[0], box_link_colour[1], box_link_colour[2], 1.0f);
    glBegin(GL_LINES);
    // A box's neighbours are the overlap_count entries of the shared overlaps list from
    // first_overlap on.
    for (uint32_t k = 0; k < b.overlap_count; ++k) {
        const uint32_t other = w.overlaps[b.first_overlap + k];
        if (other >= w.boxes.size()) continue;
        const vector3 from = middle_of(b, link_lift), to = middle_of(w.boxes[other], link_lift);
        glVertex3f(from.x, from.y, from.z);
        glVertex3f(to.x, to.y, to.z);
    }
    glEnd();
}

// From the creature through the boxes its search has found toward the
// goal, then to the player.
void draw_path(const world& w, const creature_record& c) {
    const entity* e = w.level_items[c.item].entity;
    if (!e || c.box == box_none || c.goal_box == box_none) return;
    const box_path& p = c.path;
    const size_t n = w.boxes.size();
    // next and reached are indexed by box number, so a search whose arrays do not match this
    // level's box count is not followed.
    if (p.next.size() != n || p.reached.size() != n) return;
    const vector3 at = entity_position(*e) + vector3{0.0f, 0.0f, path_lift};
    glColor4f(box_path_colour[0], box_path_colour[1], box_path_colour[2], 1.0f);
    glBegin(GL_LINE_STRIP);
    glVertex3f(at.x, at.y, at.z);
    int32_t b = c.box;
    // A route without repeats has fewer than n links, so the step limit only cuts short a next
    // chain that runs in a circle.
    for (size_t steps = 0; b != c.goal_box && steps < n; ++steps) {
        // reached holds the number of the search that found the box; an entry from another search
        // has a stale next link, and the strip ends there.
        if (p.search == 0 || p.reached[static_cast<size_t>(b)] != p.search) break;
        b = p.next[static_cast<size_t>(b)];
        if (b < 0 || static_cast<size_t>(b) >= n) break;
        const vector3 m = middle_of(w.boxes[static_cast<size_t>(b)], path_lift);
        glVertex3f(m.x, m.y, m.z);
    }
    // Only a walk that arrived at the goal box is joined to the player; a broken one stops at its
    // last good box.
    if (b == c.goal_box && w.player) {
        const vector3 player = entity_position(*w.player) + vector3{0.0f, 0.0f, path_lift};
        glVertex3f(player.x, player.y, player.z);
    }
    glEnd();
    // The cross marks the target even when the strip broke off early.
    const vector3 t = c.target + vector3{0.0f, 0.0f, path_lift};
    glBegin(GL_LINES);
    glVertex3f(t.x - mark_half, t.y, t.z);
    glVertex3f(t.x + mark_half, t.y, t.z);
    glVertex3f(t.x, t.y - mark_half, t.z);
    glVertex3f(t.x, t.y + mark_half, t.z);
    glEnd();
}

}  // namespace

void box_zone_colour(uint16_t zone, float rgb[3]) {
    if (zone == 0) {
        rgb[0] = rgb[1] = rgb[2] = 0.5f;
        return;
    }
    // Hues a golden angle apart, so that neighbouring numbers differ.
    const float hue = std::fmod(static_cast<float>(zone) * 0.618034f, 1.0f) * 6.0f;
    const float f = hue - std::floor(hue);
    const float ramp[6][3] = {{1, f, 0}, {1 - f, 1, 0}, {0, 1, f}, {0, 1 - f, 1}, {f, 0, 1}, {1, 0, 1 - f}};
    const int sextant = static_cast<int>(hue) % 6;
    for (int k = 0; k < 3; ++k) rgb[k] = 0.25f + 0.75f * ramp[sextant][k];
}

void draw_box_view() {
    const world* w = renderer.world;
    if (!w || w->boxes.empty()) return;
    // A new level with the same box count keeps the old stamps, which does no harm as they come
    // from earlier frames.
    if (drawn_in.size() != w->boxes.size()) drawn_in.assign(w->boxes.size(), 0);
    ++frame_stamp;
    floor_overlay_begin();
    for (uint32_t i = 0; i < renderer.visible_count; ++i) {
        const room* r = renderer.visible[i].room_ref;
        if (!r) continue;
        for (const sector& s : r->sectors) {
            if (s.box == box_none || static_cast<size_t>(s.box) >= w->boxes.size()) continue;
            uint32_t& stamp = drawn_in[static_cast<size_t>(s.box)];
            if (stamp == frame_stamp) continue;
            stamp = frame_stamp;
            draw_box(*w, static_cast<uint32_t>(s.box));
        }
    }
    // Paths and marks show through walls and floors from here on.
    glDisable(GL_DEPTH_TEST);
    glLineWidth(3.0f);
    for (const creature_record& c : w->creatures)
        if (c.mode == creature_mode::awake && c.hunting) draw_path(*w, c);
    floor_overlay_end();
}
