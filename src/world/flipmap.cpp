/*
 * Swaps rooms with their alternates by setting the in_place flags of both rooms of a pair; no room
 * data moves. world_pair_alternates has to run first, because the reset, the flips and
 * room_in_place all follow the links it leaves. w.flipped holds the state of each flip, and a
 * toggle reads it to choose the new one.
 */
#include "world/flipmap.h"

#include "world/world.h"

namespace {

bool groups_per_flip(const world& w) { return w.game_version >= 6; }

// The flip that swaps room r (a room with an alternate): its group in the
// fourth and fifth generations, flip 0 for all in the first three.
int flip_of(const world& w, const room& r) { return groups_per_flip(w) ? r.alternate_group : 0; }

// Sets the pair of r (r has an alternate) to flipped or not.
void place_pair(world& w, room& r, bool flipped) {
    room& other = w.rooms[r.alternate_room];
    r.in_place = flipped ? 0 : 1;
    other.in_place = flipped ? 1 : 0;
}

bool set_flip(world& w, int n, bool flipped) {
    bool changed = false;
    for (room& r : w.rooms) {
        if (r.alternate_room < 0 || static_cast<size_t>(r.alternate_room) >= w.rooms.size()) continue;
        if (flip_of(w, r) != n) continue;
        place_pair(w, r, flipped);
        changed = true;
    }
    // Recorded even when no room matched, so a flip without rooms still toggles its state while
    // the caller gets false.
    w.flipped[n] = flipped ? 1 : 0;
    return changed;
}

}  // namespace

void world_pair_alternates(world& w) {
    for (room& r : w.rooms) r.alternate_of = -1;
    for (room& r : w.rooms) {
        const int32_t a = r.alternate_room;
        if (a < 0) continue;
        // Room order settles conflicts: with links 0 to 1 and 1 to 2, room 0 loses its link
        // because room 1 still has one, then 1 pairs with 2. The bounds test must stay first, as
        // the later tests index with a.
        const bool fits = static_cast<size_t>(a) < w.rooms.size() && static_cast<uint32_t>(a) != r.index &&
                          r.alternate_of < 0 && w.rooms[a].alternate_room < 0 && w.rooms[a].alternate_of < 0;
        if (fits)
            w.rooms[a].alternate_of = static_cast<int32_t>(r.index);
        else
            r.alternate_room = -1;
    }
}

void world_flips_reset(world& w) {
    for (int i = 0; i < flip_count; ++i) w.flip_masks[i] = w.flip_once[i] = w.flipped[i] = 0;
    for (room& r : w.rooms) r.in_place = 1;
    // Needs its own pass: merged with the one above, an alternate later in the list than its owner
    // would be put back in place.
    for (room& r : w.rooms)
        if (r.alternate_room >= 0 && static_cast<size_t>(r.alternate_room) < w.rooms.size())
            w.rooms[r.alternate_room].in_place = 0;
}

bool world_flip(world& w, int n) {
    if (n < 0 || n >= flip_count) return false;
    const int slot = groups_per_flip(w) ? n : 0;
    return set_flip(w, slot, !w.flipped[slot]);
}

bool world_flip_all(world& w) {
    bool changed = false;
    for (int n = 0; n < flip_count; ++n) {
        bool has_rooms = false;
        for (const room& r : w.rooms)
            if (r.alternate_room >= 0 && flip_of(w, r) == n) has_rooms = true;
        // set_flip stands left of the || so that an earlier change can't short-circuit it away.
        if (has_rooms) changed = set_flip(w, n, !w.flipped[n]) || changed;
    }
    return changed;
}

bool world_is_flipped(const world& w, int n) {
    if (n < 0 || n >= flip_count) return false;
    return w.flipped[groups_per_flip(w) ? n : 0] != 0;
}

room* room_in_place(world& w, room* r) {
    if (!r || r->in_place) return r;
    int32_t other = r->alternate_room >= 0 ? r->alternate_room : r->alternate_of;
    if (other < 0 || static_cast<size_t>(other) >= w.rooms.size()) return r;
    room& o = w.rooms[other];
    return o.in_place ? &o : r;
}
