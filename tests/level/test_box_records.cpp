// The overlaps and zones after the boxes: every generation keeps the
// overlap entries as written and each box's zone numbers by kind, normal and
// flipped, from the generation's own order of arrays; a block that runs past
// the end of the file ends the read with its own message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/level.h"
#include "level_bytes.h"
#include "level_writer/box_builders.h"
#include "level_writer/sample_levels.h"
#include "level_writer/write_level.h"

namespace {

// The sample's three boxes joined to each other, the middle one blockable and
// blocked, each zone number telling box, kind and flip state apart.
lw::level zoned_level(int32_t code) {
    lw::level d = lw::sample_level(code);
    d.boxes.at(1).overlap_index = static_cast<int16_t>(0xC000);
    lw::join_boxes(d, {{1, 2}, {0, 2}, {0, 1}});
    for (size_t b = 0; b < d.boxes.size(); ++b)
        for (int k = 0; k < 5; ++k) {
            d.boxes[b].zones[k] = static_cast<uint16_t>(100 * (b + 1) + k);
            d.boxes[b].flipped_zones[k] = static_cast<uint16_t>(1000 + 100 * (b + 1) + k);
        }
    return d;
}

struct generation_case {
    int32_t code;
    bool ground3_and_4;  // the file has ground 3 and 4
};

const generation_case generations[] = {
    {lw::tr1, false}, {lw::tr1_palette_early, false}, {lw::tr1_tub, false}, {lw::tr2, true},
    {lw::tr2_lightmap_early, true}, {lw::tr3, true}, {lw::tr4, true}, {lw::tr4_alt, true}, {lw::tr5, true},
};

}  // namespace

TEST(BoxRecords, EveryGenerationReadsTheOverlapsAndZones) {
    for (const generation_case& g : generations) {
        SCOPED_TRACE(g.code);
        const lw::level d = zoned_level(g.code);
        level_outcome r = read_level_bytes(lw::write_level(d), g.code);
        ASSERT_EQ(r.fatal, "");
        const tr_level& l = *r.level;

        const std::vector<uint16_t> overlaps = {1, 0x8002, 0, 0x8002, 0, 0x8001};
        ASSERT_EQ(l.overlaps.count(), overlaps.size());
        for (uint32_t i = 0; i < l.overlaps.count(); ++i) EXPECT_EQ(l.overlaps[i], overlaps[i]) << "entry " << i;
        EXPECT_EQ(static_cast<uint16_t>(l.boxes[0].overlap_index), 0);
        EXPECT_EQ(static_cast<uint16_t>(l.boxes[1].overlap_index), 0xC002);
        EXPECT_EQ(static_cast<uint16_t>(l.boxes[2].overlap_index), 4);

        ASSERT_EQ(l.zones.count(), 3u);
        for (uint32_t b = 0; b < 3; ++b)
            for (int k = 0; k < zone_kind_count; ++k) {
                SCOPED_TRACE("box " + std::to_string(b) + " kind " + std::to_string(k));
                const bool kept = g.ground3_and_4 || (k != zone_ground3 && k != zone_ground4);
                EXPECT_EQ(l.zones[b].normal[k], kept ? d.boxes[b].zones[k] : 0);
                EXPECT_EQ(l.zones[b].flipped[k], kept ? d.boxes[b].flipped_zones[k] : 0);
            }
        // What follows the zones is read from its place.
        EXPECT_EQ(l.entities.count(), d.entities.size());
    }
}

TEST(BoxRecords, NoBoxesAndNoOverlapsReadAsEmptyLists) {
    for (const generation_case& g : generations) {
        SCOPED_TRACE(g.code);
        lw::level d = lw::sample_level(g.code);
        d.boxes.clear();
        d.overlaps.clear();
        level_outcome r = read_level_bytes(lw::write_level(d), g.code);
        ASSERT_EQ(r.fatal, "");
        EXPECT_EQ(r.level->overlaps.count(), 0u);
        EXPECT_EQ(r.level->zones.count(), 0u);
        EXPECT_EQ(r.level->entities.count(), d.entities.size());
    }
}

// The overlap count patched so that the overlaps take all but one byte of
// what is left (the zones then run out), or far more than is left.
TEST(BoxRecords, ABlockPastTheEndEndsWithItsMessage) {
    const std::string overlaps_message = "read_tr_overlaps: the overlaps run past the end of the file";
    const std::string zones_message = "read_tr_zones: the zones run past the end of the file";
    for (const generation_case& g : generations) {
        SCOPED_TRACE(g.code);
        const bool chunk = g.code == lw::tr4 || g.code == lw::tr4_alt;  // the geometry is one packed chunk
        const std::string prefix = chunk ? "geometry." : "";
        lw::level d = zoned_level(g.code);
        lw::marks m;
        const std::vector<uint8_t> whole = lw::write_level(d, &m);
        const size_t end = chunk ? m.at("geometry.fillers") + 6 : whole.size();
        const size_t after_count = m.at(prefix + "overlaps") + 4;
        const uint32_t all_but_one = static_cast<uint32_t>((end - after_count - 1) / 2);

        for (uint32_t count : {all_but_one, 0x7FFFFFFFu}) {
            lw::level cut = d;
            cut.patches.push_back({prefix + "overlaps", 0,
                                   {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8),
                                    static_cast<uint8_t>(count >> 16), static_cast<uint8_t>(count >> 24)}});
            level_outcome r = read_level_bytes(lw::write_level(cut), g.code);
            EXPECT_EQ(r.fatal, count == all_but_one ? zones_message : overlaps_message) << "count " << count;
        }
    }
}
