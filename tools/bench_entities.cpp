// bench_entities FILE [FRAMES]
//
// Builds the level's world (no window, no textures) and plays the entities'
// animations for FRAMES frames (default 6000) of 1/60 s each, the way the
// game update does every frame; the player, which character control plays,
// is advanced as well and switched between its animations 103 and 110 every
// 60 frames as the z key does. Prints
//   items=I entities=E player=0|1 frames=N us_per_frame=T
//   frame_changes_per_frame=C room_changes=R allocs_per_frame=K
// K counts the heap allocations made during the frames and must be 0.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "alloc_count.h"
#include "game/entities_build.h"
#include "game/entity.h"
#include "game/game_update.h"
#include "level/level.h"
#include "level/level_file.h"
#include "world/world.h"
#include "world/world_build.h"

namespace {
bool counting = false;
unsigned long allocations = 0;
}  // namespace

void count_allocation() {
    if (counting) allocations++;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_entities FILE [FRAMES]\n");
        return 2;
    }
    const int frames = argc > 2 ? std::atoi(argv[2]) : 6000;
    const int32_t code = detect_level_version(argv[1]);
    if (code == level_version_unknown) {
        std::fprintf(stderr, "bench_entities: %s is not a level file\n", argv[1]);
        return 1;
    }
    tr_level level;
    open_level(level, argv[1], code);
    world_init(engine_world);
    world_build(engine_world, level);
    entities_build(engine_world);
    const uint32_t items = level.entities.count();
    release_level(level);

    // Where each entity stands before, to count room changes afterwards.
    int moved = 0;
    std::vector<room*> start_rooms;
    for (entity* e = engine_world.entities; e; e = e->next) start_rooms.push_back(e->ref->room);
    unsigned long frame_changes = 0;
    std::vector<int32_t> shown(start_rooms.size());

    const float dt = 1.0f / 60.0f;
    entity* player = engine_world.player;
    counting = true;
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
        if (player && f % 60 == 0) entity_set_animation(*player, (f / 60) % 2 ? 110 : 103, 0);
        if (player) entity_advance(*player, -1, dt);
        size_t k = 0;
        for (entity* e = engine_world.entities; e; e = e->next) shown[k++] = e->anim << 16 | (e->frame & 0xFFFF);
        game_advance_entities(engine_world, dt);
        k = 0;
        for (entity* e = engine_world.entities; e; e = e->next) frame_changes += shown[k++] != (e->anim << 16 | (e->frame & 0xFFFF));
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    counting = false;

    size_t i = 0;
    for (entity* e = engine_world.entities; e; e = e->next, ++i) moved += e->ref->room != start_rooms[i];
    std::printf("items=%u entities=%d player=%d frames=%d us_per_frame=%.3f frame_changes_per_frame=%.2f "
                "room_changes=%d allocs_per_frame=%g\n",
                items, engine_world.entity_count, player ? 1 : 0, frames, us / frames,
                static_cast<double>(frame_changes) / frames, moved, static_cast<double>(allocations) / frames);
    entities_release(engine_world);
    world_release(engine_world);
    return allocations == 0 ? 0 : 1;
}
