/*
 * Stops faces that lie on a water surface from colliding. The entry point goes through every
 * room's portals, reduces each level one between water and dry to a rectangle with a height, and
 * clears the collides mark of matching faces in both rooms. Portals, room transforms and face
 * planes must be set first.
 */
#include "world/water_surfaces.h"

#include <algorithm>
#include <cmath>

#include "console/cvar.h"
#include "world/render_mesh.h"
#include "world/world.h"

namespace {

constexpr float on_plane = 1.0f;  // a face this close to the surface lies on it

bool is_water(const room& r) { return (r.flags & 1) != 0; }

// The portal's rectangle in the world's x and y, and its height.
struct surface {
    float x0, y0, x1, y1, z;
};

// The height is the first vertex's alone, which is enough because the caller passes only nearly
// level portals.
surface surface_of(const portal& p) {
    surface s{p.vertices[0], p.vertices[1], p.vertices[0], p.vertices[1], p.vertices[2]};
    for (uint16_t k = 1; k < p.vertex_count && k < 4; ++k) {
        s.x0 = std::min(s.x0, p.vertices[3 * k]);
        s.x1 = std::max(s.x1, p.vertices[3 * k]);
        s.y0 = std::min(s.y0, p.vertices[3 * k + 1]);
        s.y1 = std::max(s.y1, p.vertices[3 * k + 1]);
    }
    return s;
}

// The room's faces that lie flat on the surface, within it.
void open_faces(room& r, const surface& s) {
    if (!r.mesh) return;
    const float ox = r.transform.m[12], oy = r.transform.m[13], oz = r.transform.m[14];
    for (uint32_t i = 0; i < r.mesh->polygon_count; ++i) {
        polygon& p = r.mesh->polygons[i];
        if (p.vertex_count < 3 || std::fabs(p.plane.normal.z) < 0.99f) continue;
        float cx = 0.0f, cy = 0.0f;
        bool flat = true;
        for (uint32_t k = 0; k < p.vertex_count && flat; ++k) {
            // Mesh positions are relative to the room, so its origin is added. One vertex off the
            // plane ends the loop, and the partial sums then go unused.
            flat = std::fabs(p.positions[3 * k + 2] + oz - s.z) <= on_plane;
            cx += p.positions[3 * k] + ox;
            cy += p.positions[3 * k + 1] + oy;
        }
        cx /= static_cast<float>(p.vertex_count);
        cy /= static_cast<float>(p.vertex_count);
        // Only the average of the vertices must lie strictly inside, so a face may reach past the
        // portal's edge.
        if (flat && cx > s.x0 && cx < s.x1 && cy > s.y0 && cy < s.y1) p.collides = 0;
    }
}

}  // namespace

void world_open_water_surfaces(world& w) {
    if (cvar_get_value("water_surfaces") == 0.0f) return;
    for (room& r : w.rooms)
        for (const portal& p : r.portals) {
            if (!p.destination || std::fabs(p.plane.normal.z) < 0.99f || is_water(r) == is_water(*p.destination))
                continue;
            const surface s = surface_of(p);
            open_faces(r, s);
            open_faces(*p.destination, s);
        }
}
