/*
 * Keeps one file-wide record of the build step under way, which a callback registered for the
 * lifetime of a build_place turns into text when a fatal error asks for it.
 */
#include "world/build_place.h"

#include <string>

#include "console/log.h"

namespace {

// The one build in progress.
struct place_state {
    bool active = false;
    std::string path;
    const char* step = "the world";
    int64_t index = -1;
    fatal_place previous = nullptr;
} place;

bool describe(std::string& where) {
    if (!place.active) return false;
    where = place.path.empty() ? "in the level" : "in \"" + place.path + "\"";
    where += " while building ";
    where += place.step;
    // Index 0 is a real record, so only a negative index leaves the number out.
    if (place.index >= 0) where += " " + std::to_string(place.index);
    return true;
}

}  // namespace

build_place::build_place(const char* path) {
    place = place_state();
    place.active = true;
    place.path = path ? path : "";
    place.previous = fatal_set_place(describe);
}

build_place::~build_place() {
    // Must come before the reset, which wipes the saved callback.
    fatal_set_place(place.previous);
    place = place_state();
}

void build_place_at(const char* step, int64_t index) {
    if (!place.active) return;
    place.step = step;
    place.index = index;
}
