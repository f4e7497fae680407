/*
 * Decodes the overlaps and then the zones from a stream that stands just after the boxes. The box
 * list must already be filled, because its count alone sizes the zones.
 */
#include "level/box_records.h"

#include "console/log.h"
#include "level/primitives.h"

namespace {

constexpr zone_kind tr1_zone_order[] = {zone_ground1, zone_ground2, zone_fly};
constexpr zone_kind zone_order[] = {zone_ground1, zone_ground2, zone_ground3, zone_ground4, zone_fly};

}  // namespace

void read_tr_overlaps_and_zones(tr_level& level, SDL_RWops* src, tr_gen gen) {
    uint32_t count = read_bitu32(src);
    // The 2ull widens the product to 64 bits, so a huge count cannot wrap round to a small size.
    require_bytes(src, 2ull * count, "read_tr_overlaps: the overlaps run past the end of the file");
    record_block overlaps(src, count, "H");
    array_resize(level.overlaps, count);
    for (uint16_t& entry : level.overlaps) entry = overlaps.u16();

    bool tr1 = gen == tr_gen::tr1;
    const zone_kind* order = tr1 ? tr1_zone_order : zone_order;
    uint32_t kinds = tr1 ? 3 : 5;
    uint32_t boxes = level.boxes.count();
    require_bytes(src, 2ull * 2 * kinds * boxes, "read_tr_zones: the zones run past the end of the file");
    record_block zones(src, 2 * kinds * boxes, "H");
    array_resize(level.zones, boxes);
    // The file holds one array per kind, the record one entry per box, so boxes vary fastest. In
    // the first generation k = 2 lands in slot 4, zone_fly.
    for (int flipped = 0; flipped < 2; ++flipped)
        for (uint32_t k = 0; k < kinds; ++k)
            for (tr_box_zones& box : level.zones) (flipped ? box.flipped : box.normal)[order[k]] = zones.u16();
}
