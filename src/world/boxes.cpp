#include "world/boxes.h"

#include <algorithm>

#include "world/world.h"

namespace {

// A run longer than this is cut: the real levels' longest has 25
// neighbours, and a corrupt run could otherwise cost a whole list per box.
constexpr uint32_t box_overlaps_max = 256;

int32_t clamp32(int64_t v) {
    return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(v, INT32_MIN), INT32_MAX));
}

// The first generation's boxes end on their last unit, the later ones' on
// the next cell: both become half-open ranges. The level record holds the
// file's z negated; the world's y is the file's z.
world_box box_of(const tr_box& b, bool first_generation) {
    const int64_t end = first_generation ? 1 : 0;
    world_box out;
    out.x_min = b.x_min;
    out.x_max = clamp32(static_cast<int64_t>(b.x_max) + end);
    out.y_min = clamp32(-static_cast<int64_t>(b.z_max));
    out.y_max = clamp32(-static_cast<int64_t>(b.z_min) + end);
    out.x_max = std::max(out.x_max, out.x_min);
    out.y_max = std::max(out.y_max, out.y_min);
    out.floor = b.true_floor;
    const uint16_t index = static_cast<uint16_t>(b.overlap_index);
    out.first_overlap = index & box_overlap_first;
    out.blockable = (index & box_blockable) ? 1 : 0;
    out.blocked = (index & box_blocked) ? 1 : 0;
    return out;
}

}  // namespace

zone_limits zone_kind_limits(zone_kind kind) {
    switch (kind) {
        case zone_ground1: return {256, 256};
        case zone_ground2: return {512, 512};
        case zone_ground3: return {768, 768};
        case zone_ground4: return {1024, 1024};
        default: return {INT32_MAX, INT32_MAX};
    }
}

void boxes_build(world& w, const tr_level& level) {
    const bool first_generation = level.game_version <= 2;
    const uint32_t count = level.boxes.count();
    const uint32_t entries = level.overlaps.count();

    w.overlaps.resize(entries);
    for (uint32_t i = 0; i < entries; ++i) w.overlaps[i] = level.overlaps[i] & overlap_box;

    w.boxes.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        world_box& b = w.boxes[i];
        b = box_of(level.boxes[i], first_generation);
        if (i < level.zones.count()) {
            std::copy(std::begin(level.zones[i].normal), std::end(level.zones[i].normal), b.zones);
            std::copy(std::begin(level.zones[i].flipped), std::end(level.zones[i].flipped), b.flipped_zones);
        }
        if (b.first_overlap >= entries) {
            b.first_overlap = 0;
            continue;
        }
        uint32_t n = 0;
        while (n < box_overlaps_max && b.first_overlap + n < entries) {
            ++n;
            if (level.overlaps[b.first_overlap + n - 1] & overlap_run_end) break;
        }
        b.overlap_count = static_cast<uint16_t>(n);
    }

    for (uint32_t r = 0; r < w.room_count && r < level.rooms.count(); ++r) {
        room& rm = w.rooms[r];
        const tr_room& src = level.rooms[r];
        for (uint32_t i = 0; i < rm.sector_count && i < src.sectors.count(); ++i)
            rm.sectors[i].box = cell_box_index(src.sectors[i].box_index, level.game_version, count);
    }
}

void world_box_set_blocked(world& w, uint32_t box, bool blocked) {
    if (box >= w.boxes.size() || (w.boxes[box].blocked != 0) == blocked) return;
    w.boxes[box].blocked = blocked ? 1 : 0;
    w.box_block_changes++;
}

int32_t cell_box_index(uint16_t file_value, int32_t game_version, uint32_t box_count) {
    const uint32_t index = game_version >= 5 ? (file_value >> 4) & 0x7FF : file_value;
    return index < box_count ? static_cast<int32_t>(index) : box_none;
}

bool world_has_zone_kind(const world& w, zone_kind kind) {
    return kind < zone_kind_count && (w.game_version > 2 || kind == zone_ground1 || kind == zone_ground2 ||
                                      kind == zone_fly);
}

bool world_zones_flipped(const world& w) {
    for (uint8_t f : w.flipped)
        if (f) return true;
    return false;
}

uint16_t world_box_zone(const world& w, uint32_t box, zone_kind kind) {
    const world_box& b = w.boxes[box];
    return world_zones_flipped(w) ? b.flipped_zones[kind] : b.zones[kind];
}

int32_t world_box_at(world& w, const vector3& p, room* hint) {
    room* r = world_find_room_near(w, p, hint);
    if (!r) return box_none;
    sector* s = room_find_sector(*r, p);
    // Each step goes one room down; more steps than rooms means a loop.
    for (uint32_t steps = 0; s && s->below && steps < w.room_count; ++steps) s = s->below;
    return s ? s->box : box_none;
}

namespace {

// v kept within lo..hi, `margin` from either end (at most to the middle).
float clamp_into(float v, int32_t lo, int32_t hi, float margin) {
    const float half = 0.5f * (static_cast<float>(hi) - static_cast<float>(lo));
    const float m = std::min(margin, half);
    return std::min(std::max(v, static_cast<float>(lo) + m), static_cast<float>(hi) - m);
}

// One axis of box_step_point: within the common range of from_lo..from_hi
// and to_lo..to_hi, or over the point where they touch into to's; false
// when the ranges lie apart.
bool step_axis(float v, int32_t from_lo, int32_t from_hi, int32_t to_lo, int32_t to_hi, float margin, float& out) {
    const int32_t lo = std::max(from_lo, to_lo), hi = std::min(from_hi, to_hi);
    if (lo > hi) return false;
    if (lo < hi) {
        out = clamp_into(v, lo, hi, margin);
        return true;
    }
    const float into = std::min(margin, 0.5f * (static_cast<float>(to_hi) - static_cast<float>(to_lo)));
    out = static_cast<float>(lo) + (to_hi > lo ? into : -into);
    return true;
}

}  // namespace

vector3 box_nearest_point(const world_box& b, const vector3& p, float margin) {
    return {clamp_into(p.x, b.x_min, b.x_max, margin), clamp_into(p.y, b.y_min, b.y_max, margin),
            static_cast<float>(b.floor)};
}

bool box_holds(const world_box& b, const vector3& p) {
    return p.x >= static_cast<float>(b.x_min) && p.x < static_cast<float>(b.x_max) &&
           p.y >= static_cast<float>(b.y_min) && p.y < static_cast<float>(b.y_max);
}

vector3 box_step_point(const world_box& from, const world_box& to, const vector3& p, float margin) {
    vector3 out = {0.0f, 0.0f, static_cast<float>(to.floor)};
    if (!step_axis(p.x, from.x_min, from.x_max, to.x_min, to.x_max, margin, out.x) ||
        !step_axis(p.y, from.y_min, from.y_max, to.y_min, to.y_max, margin, out.y))
        return box_nearest_point(to, p, margin);
    return out;
}
