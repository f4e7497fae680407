#pragma once
// Where the world builder is, for the second line of a fatal error
// (console/log.h): "in \"data/x.PHD\" while building mesh 12", next to the
// first line's list and index ("array[] out of bounds (list
// meshes[].vertices, index 32794 of 46)").
//
// world_build holds one build_place for the whole build; each step names
// itself, and the record it works on, as it begins.
#include <cstdint>

class build_place {
public:
    // path may be null (a level without a name): "in the level while ...".
    explicit build_place(const char* path);
    ~build_place();
    build_place(const build_place&) = delete;
    build_place& operator=(const build_place&) = delete;
};

// The step under way ("mesh", "room", "the cells of room", "model",
// "item", ...) and the index of its record, or -1 for a step of no single
// record. Outside a build it does nothing.
void build_place_at(const char* step, int64_t index = -1);
