#pragma once
// Portal visibility: every frame, before drawing, the rooms the camera can
// see are found by starting in the camera's room and looking through its
// portals with frustums narrowed to the visible part of each portal,
// recursively. Results: renderer.visible (every visible room, in the order
// found), renderer.blended (those with blended faces) and, in each visible
// room, the frustums through which it is seen.
//
// A chain stops when a portal is out of view, clipped away, beyond the
// camera's far distance, leads back into a room the chain already passed, or
// is deeper than visibility_max_depth portals (the guard against rooms whose
// boxes overlap in a ring, which hand the same frustum on unchanged).
#include <cstdint>

struct portal;
struct room;
struct frustum;

constexpr int visibility_max_depth = 64;

// Rebuilds the lists for renderer.camera; nothing without a world.
void visibility_update();
// Enters a room in the lists once per frame and clears its drawn flags.
void visible_add_room(room& r);
// Empties the lists of the previous frame and deactivates the frustums of
// the rooms in them.
void visible_reset();
// Whether the room is in this frame's visible list.
bool in_visible_list(const room* r);
// The frustum through which p's destination is seen from within f, or none.
frustum* portal_through(portal& p, frustum& f);
// Follows the portals of p's destination with f; depth counts the portals
// passed so far.
void visibility_trace(portal& p, frustum& f, int depth = 1);
