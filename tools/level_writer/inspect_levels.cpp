/*
 * Builds a two-room level whose first room shows one kind of floor data per cell. The rooms come
 * first because the helpers write into the first room's sectors; each entry then appends its words
 * to the shared list and points its cell at them.
 */
#include "level_writer/inspect_levels.h"

#include <vector>

#include "level_writer/level_builders.h"
#include "level_writer/sample_levels.h"

namespace lw {
namespace {

using namespace sector_kinds;

constexpr uint16_t last = 0x8000;
constexpr uint16_t function_slant = 2, function_trigger = 4, function_death = 5, function_climb = 6,
                   function_monkey = 19;

}  // namespace

level sector_kinds_level(int32_t game_version) {
    level l = minimal_level(game_version);
    l.rooms.clear();
    box_room_spec s;
    s.num_x = num_x;
    s.num_z = num_z;
    l.rooms.push_back(box_room(l, s));
    box_room_spec below;
    // Starting one cell early puts the room's centre under the opening: for x = 3 it begins at
    // 2048, its inner cell at 3072.
    below.x = (above_room.x - 1) * 1024;
    below.z = (above_room.z - 1) * 1024;
    below.num_x = below.num_z = 3;
    below.floor_y = 2048;
    below.ceiling_y = 0;
    l.rooms.push_back(box_room(l, below));

    auto at = [&](const cell& c) -> sector& { return l.rooms[0].sectors[c.x * num_z + c.z]; };
    std::vector<uint16_t>& fd = l.floor_data;
    // Index 0 means no floor data, so a filler word keeps entries off it.
    fd = {0};
    auto entry = [&](const cell& c, std::vector<uint16_t> words) {
        at(c).fd_index = static_cast<uint16_t>(fd.size());
        words.front() |= last;
        fd.insert(fd.end(), words.begin(), words.end());
    };
    auto trigger = [&](const cell& c, uint16_t type) {
        entry(c, {static_cast<uint16_t>(type << 8 | function_trigger), 0x1F << 9, last | 0});
    };
    for (uint16_t type = 0; type < 10; ++type) trigger(trigger_cells[type], type);
    trigger(unnamed_trigger, 12);
    entry(kill, {function_death});
    // The low byte slants along x, the high byte along z.
    entry(slide, {function_slant, 0x0003});
    entry(gentle, {function_slant, 0x0200});
    entry(climb, {static_cast<uint16_t>(0x01 << 8 | function_climb)});
    entry(monkey, {function_monkey});
    // The link is set from both sides; 1 * 3 + 1 is the lower room's centre.
    at(above_room).room_below = 1;
    l.rooms[1].sectors[1 * 3 + 1].room_above = 0;
    at(solid).floor = -127;
    at(solid).ceiling = -127;

    entity sprite;
    sprite.object_id = 0;
    sprite.room = 0;
    sprite.position = {512, 0, 512};
    l.entities.push_back(sprite);
    return l;
}

}  // namespace lw
