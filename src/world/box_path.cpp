/*
 * Searches breadth first from the goal box outward, so each reached box knows its next box toward
 * the goal. box_path_update restarts the search when its inputs have changed, then expands boxes
 * until the creature's box is reached, the queue runs dry or the budget is spent. The queue and
 * marks stay in the box_path, so a later call resumes where this one paused. box_path_init must
 * size it first.
 */
#include "world/box_path.h"

#include <algorithm>

#include "world/world.h"

namespace {

// Swapping with an empty vector gives the memory back, which clear() would not.
void free_list(std::vector<int32_t>& list) { std::vector<int32_t>().swap(list); }

void restart(box_path& p, const world& w, int32_t goal, zone_kind kind, bool flipped) {
    // A new number makes all old marks stale without touching the arrays. When it wraps to 0 the
    // marks are wiped, since old ones could match again, and 0 is kept for no search.
    if (++p.search == 0) {
        std::fill(p.reached.begin(), p.reached.end(), 0u);
        p.search = 1;
    }
    p.goal = goal;
    p.kind = kind;
    p.flipped = flipped;
    p.block_changes = w.box_block_changes;
    p.zone = world_box_zone(w, static_cast<uint32_t>(goal), kind);
    p.head = p.tail = 0;
    p.reached[goal] = p.search;
    // The goal leads to itself, which ends every chain of next boxes.
    p.next[goal] = goal;
    p.queue[p.tail++] = goal;
}

// Reaches every neighbour of the next box in line that a creature could
// walk from into it.
void expand(box_path& p, const world& w) {
    const int32_t into = p.queue[p.head++];
    const world_box& to = w.boxes[into];
    const zone_limits limits = zone_kind_limits(p.kind);
    const uint32_t count = static_cast<uint32_t>(w.boxes.size());
    for (uint32_t i = to.first_overlap; i < to.first_overlap + to.overlap_count; ++i) {
        const uint32_t from = w.overlaps[i];
        if (from >= count || p.reached[from] == p.search) continue;
        const world_box& b = w.boxes[from];
        if (b.blocked || world_box_zone(w, from, p.kind) != p.zone) continue;
        // The walk goes from `from` up into `into`, against the direction of the search. With
        // limits of 256, a floor 512 higher is refused, as is one 512 lower. The 64-bit difference
        // cannot overflow.
        const int64_t rise = static_cast<int64_t>(to.floor) - b.floor;
        if (rise > limits.step || -rise > limits.drop) continue;
        p.reached[from] = p.search;
        p.next[from] = into;
        // A box is marked when queued, so it enters once at most and the queue never outgrows the
        // box count.
        p.queue[p.tail++] = static_cast<int32_t>(from);
    }
}

}  // namespace

void box_path_init(box_path& p, const world& w) {
    const size_t count = w.boxes.size();
    p.next.assign(count, box_none);
    p.reached.assign(count, 0u);
    p.queue.assign(count, box_none);
    p.head = p.tail = 0;
    p.search = 0;
    p.goal = box_none;
}

void box_path_release(box_path& p) {
    free_list(p.next);
    std::vector<uint32_t>().swap(p.reached);
    free_list(p.queue);
    p.head = p.tail = 0;
    p.search = 0;
    p.goal = box_none;
}

path_step box_path_update(box_path& p, const world& w, int32_t from, int32_t goal, zone_kind kind,
                          uint32_t& budget) {
    const int32_t count = static_cast<int32_t>(w.boxes.size());
    if (from < 0 || from >= count || goal < 0 || goal >= count || p.next.size() != w.boxes.size() ||
        !world_has_zone_kind(w, kind))
        return {};
    const bool flipped = world_zones_flipped(w);
    if (p.search == 0 || goal != p.goal || kind != p.kind || flipped != p.flipped ||
        w.box_block_changes != p.block_changes)
        restart(p, w, goal, kind, flipped);
    // Compared after any restart, as p.zone belongs to the current goal; a creature in another
    // zone costs no budget.
    if (world_box_zone(w, static_cast<uint32_t>(from), kind) != p.zone) return {};

    // The mark is tested before the budget, so a box already reached is answered even with a
    // budget of 0.
    while (p.reached[from] != p.search) {
        if (p.head == p.tail) return {};
        if (budget == 0) return {path_state::searching, box_none};
        --budget;
        expand(p, w);
    }
    return {path_state::found, p.next[from]};
}

int32_t box_path_after(const box_path& p, int32_t box) {
    // Entries of `next` from earlier searches are still in the array; only a current mark makes
    // one valid.
    if (p.search == 0 || box < 0 || static_cast<size_t>(box) >= p.next.size() || p.reached[box] != p.search)
        return box_none;
    return p.next[box];
}
