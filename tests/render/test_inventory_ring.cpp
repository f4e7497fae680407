// The inventory ring's layout as the eye sees it through the screen's
// projection (40 degrees high): every entry on the screen, the one turned
// to in front and lowest, and no entry hidden behind another, two entries
// (one straight behind the other on a flat ring) included.
#include <gtest/gtest.h>

#include <cmath>

#include "render/inventory_draw.h"

namespace {

// Screen height of the projection's top edge at unit depth.
const float top = std::tan(20.0f * static_cast<float>(M_PI) / 180.0f);

struct on_screen {
    float x, y;  // -1..1 across and up
};

on_screen project(const vector3& p) { return {p.x / -p.z / top, p.y / -p.z / top}; }

// An inventory model about 200 units across, at its depth, in screen units.
float model_size(const vector3& p) { return 200.0f / -p.z / top; }

TEST(inventory_ring, every_entry_shows_and_none_hides_another) {
    for (size_t n = 1; n <= 8; ++n) {
        for (const float turn : {0.0f, 0.5f, static_cast<float>(n - 1)}) {
            SCOPED_TRACE(testing::Message() << n << " entries, turned " << turn);
            for (size_t i = 0; i < n; ++i) {
                const vector3 p = inventory_ring_place(i, n, turn);
                ASSERT_LT(p.z, -100.0f) << "behind the eye";
                const on_screen s = project(p);
                EXPECT_LT(std::fabs(s.x), 0.9f);
                EXPECT_LT(std::fabs(s.y), 0.9f);
                for (size_t k = 0; k < i; ++k) {
                    const vector3 q = inventory_ring_place(k, n, turn);
                    const on_screen t = project(q);
                    const float apart = std::hypot(s.x - t.x, s.y - t.y);
                    EXPECT_GT(apart, 0.5f * (model_size(p) + model_size(q))) << i << " and " << k << " overlap";
                }
            }
        }
    }
}

TEST(inventory_ring, the_entry_turned_to_is_in_front_and_lowest) {
    for (size_t n = 2; n <= 6; ++n)
        for (size_t at = 0; at < n; ++at) {
            const vector3 front = inventory_ring_place(at, n, static_cast<float>(at));
            EXPECT_NEAR(front.x, 0.0f, 1e-3f);
            for (size_t i = 0; i < n; ++i) {
                if (i == at) continue;
                const vector3 p = inventory_ring_place(i, n, static_cast<float>(at));
                EXPECT_LT(p.z, front.z) << n << " entries: " << i << " nearer than " << at;
                EXPECT_GT(project(p).y, project(front).y);
            }
        }
}

}  // namespace
