#pragma once
// Rooms made in code for tests, as the world builder starts them: n rooms,
// each with its index and an identity transform, and nothing in them yet;
// portals between them without vertices, for tests of the links only; and
// a world of such rooms that the physics and render fixtures build on.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/matrix.h"
#include "world/world.h"

inline void code_rooms(world& w, size_t n) {
    w.rooms = std::vector<room>(n);
    w.room_count = static_cast<uint32_t>(n);
    for (size_t i = 0; i < n; ++i) {
        w.rooms[i].index = static_cast<uint32_t>(i);
        matrix_identity(w.rooms[i].transform);
    }
}

inline void code_portal(world& w, size_t from, size_t to) {
    portal p;
    p.owner = &w.rooms[from];
    p.destination = &w.rooms[to];
    w.rooms[from].portals.push_back(p);
    w.rooms[from].portal_count = static_cast<uint16_t>(w.rooms[from].portals.size());
}

// A world of n code rooms whose boxes the test sets; the fixture that
// builds on it releases what its layer added.
struct code_world {
    world w;

    explicit code_world(size_t n) { code_rooms(w, n); }
    code_world(const code_world&) = delete;
    code_world& operator=(const code_world&) = delete;

    room& operator[](size_t i) { return w.rooms[i]; }

    void set_box(size_t i, const vector3& min, const vector3& max) {
        w.rooms[i].box_min = min;
        w.rooms[i].box_max = max;
    }
};
