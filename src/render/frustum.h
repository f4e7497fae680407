#pragma once
// View volumes with their apex at the camera's eye.
//
// A frustum is a convex opening polygon (a portal, clipped to what is still
// visible) with one side plane per edge of it and a base plane through the
// opening; the inside is the positive side of every plane. The camera owns
// one frustum for its whole field of view (frustum_attach_camera), whose
// planes are the camera's own clip planes. Every room keeps a list of the
// frustums through which it is seen this frame; the visibility pass reuses
// the records of that list from frame to frame (inactive ones first), so
// after warm-up no frustum work touches the heap.
//
// Tests read the tolerance from the console variable portal_eps at each call.
#include <cstdint>
#include <vector>

#include "math/plane.h"
#include "math/polygon.h"
#include "math/vector.h"

struct camera;
struct portal;
struct room;
struct bounding_volume;

struct frustum {
    uint16_t vertex_count = 0;   // vertices of the opening, and side planes
    uint8_t active = 0;          // in use this frame
    plane* planes = nullptr;     // side planes; the camera's frustum borrows its clip planes
    vector3* vertices = nullptr; // the opening polygon
    camera* eye = nullptr;       // the apex is the camera's pos
    plane base_plane = {{0, 0, 0}, 0};  // through the opening; front = beyond it
    frustum* parent = nullptr;   // the frustum this one was seen through
    frustum* next = nullptr;     // next record of the owning room's list, owned
    bool camera_own = false;     // the camera's frustum: never freed here

    // Storage behind planes and vertices; it only grows.
    std::vector<plane> plane_store;
    std::vector<vector3> vertex_store;
};

// A new inactive record without vertices, planes, eye or next.
frustum* frustum_new();
// Frees head and every record after it through next; the camera's frustum,
// if met, is left alone (and ends the walk).
void frustum_free_list(frustum* head);

// Makes f the camera's own: active, eye c, four vertices, planes = the
// camera's four clip planes (kept up to date by the camera).
void frustum_attach_camera(frustum& f, camera* c, plane* clip_planes);

// Sets vertex_count to n, growing the storage when needed (never shrinking).
void frustum_set_vertex_count(frustum& f, uint16_t n);

// Opening = a copy of the portal's vertices, base plane = the portal's plane
// negated (front = the destination side), inactive.
void frustum_from_portal(frustum& f, const portal& p);
// Keeps the part of the opening on q's front side (vertices within
// portal_eps of q are kept). True when at least a triangle remains; else the
// frustum becomes inactive with no vertices.
bool frustum_clip(frustum& f, const plane& q);
// Side planes from c's eye through the edges of the opening; each faces the
// rest of the opening. Sets eye = c and active.
void frustum_build_planes(frustum& f, camera* c);
// True if f or one of its active ancestors is among the active records at
// the front of the list h.
bool frustum_chain_in_list(const frustum* h, const frustum* f);

// Whether any part of the polygon can be seen inside f (back faces never).
bool frustum_test_polygon(const polygon& p, const frustum& f);
// Whether an axis-aligned box can be seen inside f; always when it holds the eye.
bool frustum_test_box(const vector3& min, const vector3& max, const frustum& f);
// Whether the volume can be seen through any of r's active frustums, or
// through the camera's frustum when r has none active.
bool room_test_volume(const bounding_volume& v, const room& r);
// Whether a sphere lies not wholly behind a side plane or the base plane of
// f (a test that may pass a sphere just outside a corner).
bool frustum_test_sphere(const vector3& centre, float radius, const frustum& f);
// The same through r's active frustums, or the camera's when r has none.
bool room_test_sphere(const vector3& centre, float radius, const room& r);

// Debug: the opening as a line loop of width 3 (the previous width restored).
void frustum_draw(const frustum& f);
