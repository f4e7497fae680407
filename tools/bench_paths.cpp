// bench_paths FILE [CREATURES [BUDGET [FRAMES]]]
//
// Builds the level's world (no window, no textures) and, every frame of
// FRAMES (default 3000), asks the next box toward a goal box for CREATURES
// seekers (default 30) with one budget of BUDGET boxes (default 256) shared
// by the frame, each frame starting with the next seeker in turn, as the
// game gives its creatures turns. All play in the level's largest ground 1
// zone of Z boxes, as creatures chasing the player in their own part of the
// level: the seekers start in boxes spread over it, a third each of ground
// 1, ground 2 and fly, and each one that has its next box moves to the
// point it would walk toward there every 15th frame; the goal jumps to
// another of its boxes every 60 frames (the player in a new box), which
// starts every search over. Each frame every seeker and the goal find their
// box from their position (world_box_at, with their room as the hint), as
// creatures will. Prints
//   boxes=B zone_boxes=Z creatures=N budget=K frames=F found=P searching=S
//   none=X
//   us_per_frame=T us_p99_frame=Q us_worst_frame=W allocs_per_frame=A
// P, S and X count the answers over all frames; T is the median of five
// passes of each pass's mean frame, Q the 99th percentile of all frames, W
// the slowest frame, and A the heap allocations made during the frames,
// which must be 0.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "alloc_count.h"
#include "level/level.h"
#include "level/level_file.h"
#include "world/box_path.h"
#include "world/world.h"
#include "world/world_build.h"

namespace {
bool counting = false;
unsigned long allocations = 0;

struct seeker {
    box_path path;
    vector3 position = {0, 0, 0};
    room* room_hint = nullptr;
    zone_kind kind = zone_ground1;
};

// The middle of a box, a little over its floor.
vector3 box_middle(const world_box& b) {
    return {0.5f * (b.x_min + b.x_max), 0.5f * (b.y_min + b.y_max), b.floor + 64.0f};
}
}  // namespace

void count_allocation() {
    if (counting) allocations++;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_paths FILE [CREATURES [BUDGET [FRAMES]]]\n");
        return 2;
    }
    const int creatures = argc > 2 ? std::atoi(argv[2]) : 30;
    const uint32_t budget_per_frame = argc > 3 ? static_cast<uint32_t>(std::atoi(argv[3])) : 256;
    const int frames = argc > 4 ? std::atoi(argv[4]) : 3000;
    const int32_t code = detect_level_version(argv[1]);
    if (code == level_version_unknown) {
        std::fprintf(stderr, "bench_paths: %s is not a level file\n", argv[1]);
        return 1;
    }
    tr_level level;
    open_level(level, argv[1], code);
    world_init(engine_world);
    world_build(engine_world, level);
    release_level(level);
    world& w = engine_world;
    const int32_t box_count = static_cast<int32_t>(w.boxes.size());
    if (box_count == 0 || creatures <= 0) {
        std::fprintf(stderr, "bench_paths: no boxes or no creatures\n");
        return 1;
    }

    std::map<uint16_t, std::vector<int32_t>> zones;
    for (int32_t b = 0; b < box_count; ++b) zones[w.boxes[b].zones[zone_ground1]].push_back(b);
    std::vector<int32_t> zone;
    for (const auto& z : zones)
        if (z.second.size() > zone.size()) zone = z.second;
    const int32_t zone_size = static_cast<int32_t>(zone.size());

    std::vector<seeker> seekers(static_cast<size_t>(creatures));
    std::vector<double> frame_us(static_cast<size_t>(5 * frames));
    const zone_kind kinds[] = {zone_ground1, zone_ground2, zone_fly};

    double pass_means[5];
    unsigned long found = 0, searching = 0, none = 0;
    for (int pass = 0; pass < 5; ++pass) {
        for (int i = 0; i < creatures; ++i) {
            seeker& s = seekers[static_cast<size_t>(i)];
            box_path_init(s.path, w);
            s.position = box_middle(w.boxes[zone[static_cast<size_t>((static_cast<int64_t>(i) * zone_size) / creatures)]]);
            s.room_hint = world_find_room_near(w, s.position, nullptr);
            s.kind = kinds[i % 3];
        }
        uint32_t goal_seed = 12345;
        vector3 goal_position = box_middle(w.boxes[zone[0]]);
        room* goal_room = nullptr;
        int first = 0;
        double total_us = 0;
        counting = true;
        for (int f = 0; f < frames; ++f) {
            if (f % 60 == 0) {
                goal_seed = goal_seed * 1103515245u + 12345u;
                goal_position = box_middle(w.boxes[zone[(goal_seed >> 8) % static_cast<uint32_t>(zone_size)]]);
                goal_room = world_find_room_near(w, goal_position, goal_room);
            }
            const auto start = std::chrono::steady_clock::now();
            const int32_t goal = world_box_at(w, goal_position, goal_room);
            uint32_t budget = budget_per_frame;
            for (int k = 0; k < creatures; ++k) {
                seeker& s = seekers[static_cast<size_t>((first + k) % creatures)];
                const int32_t box = world_box_at(w, s.position, s.room_hint);
                const path_step step = box_path_update(s.path, w, box, goal, s.kind, budget);
                if (step.state == path_state::found) {
                    ++found;
                    if (f % 15 == 0 && step.next_box != box) {
                        s.position = box_nearest_point(w.boxes[step.next_box], s.position, 128.0f);
                        s.position.z += 64.0f;
                        s.room_hint = world_find_room_near(w, s.position, s.room_hint);
                    }
                } else if (step.state == path_state::searching) {
                    ++searching;
                } else {
                    ++none;
                }
            }
            const double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            total_us += us;
            frame_us[static_cast<size_t>(pass * frames + f)] = us;
            first = (first + 1) % creatures;
        }
        counting = false;
        pass_means[pass] = total_us / frames;
    }
    std::sort(pass_means, pass_means + 5);
    const unsigned long allocs_during = allocations;
    std::sort(frame_us.begin(), frame_us.end());
    const double p99_us = frame_us[frame_us.size() * 99 / 100];
    const double worst_us = frame_us.back();

    std::printf("boxes=%d zone_boxes=%d creatures=%d budget=%u frames=%d found=%lu searching=%lu none=%lu\n",
                box_count, zone_size, creatures, budget_per_frame, frames, found, searching, none);
    std::printf("us_per_frame=%.2f us_p99_frame=%.1f us_worst_frame=%.1f allocs_per_frame=%.3f\n", pass_means[2],
                p99_us, worst_us, static_cast<double>(allocs_during) / (5.0 * frames));
    for (seeker& s : seekers) box_path_release(s.path);
    world_release(engine_world);
    return 0;
}
