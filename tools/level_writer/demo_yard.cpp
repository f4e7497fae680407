// The demo's climbing yard, east of the east corridor: the moves of the
// original levels on one floor. Along its north wall blocks of two, three
// and four clicks (the last too high to climb, but not to jump up to and
// grab), and between them two blocks of two clicks that refuse a climb:
// one under a roof too low to stand on it, one whose top falls away from
// its edge; along its east wall a ledge five clicks up to hang from and
// shimmy along, its ends walled, the roof too low over its north end to
// pull up there; in its south-west a slope steep enough to
// slide, three clicks over each cell, down into a pit that two-click blocks
// lead out of; in its south-east a gap two cells wide over a second pit,
// which only a running jump clears, with blocks to climb out of it too.
#include "level_writer/demo_level.h"
#include "level_writer/demo_room_plan.h"

namespace lw {
namespace demo_parts {

void plan_climbing_yard(std::vector<room_plan>& rooms) {
    using namespace demo;
    using namespace demo::yard;
    room_plan& y = rooms[climbing_yard] =
        make_room(first_cell_x, first_cell_y, cells_x, cells_y, 0, ceiling, paving, wall_lit, ceiling_planks, 0x1000);

    // The blocks along the north wall.
    each_cell(y, 13, 7, 14, 7, [](cell_plan& k, int, int) { set_floor(k, block_2); });
    each_cell(y, 16, 7, 17, 7, [](cell_plan& k, int, int) { set_floor(k, block_3); });
    each_cell(y, 19, 7, 20, 7, [](cell_plan& k, int, int) { set_floor(k, block_4); });
    each_cell(y, low_roof_x, 7, low_roof_x, 7, [](cell_plan& k, int, int) {
        set_floor(k, block_2);
        k.ceiling = block_2 + low_head_room;
    });
    each_cell(y, falling_top_x, 7, falling_top_x, 7, [](cell_plan& k, int, int) {
        k.corner[0] = k.corner[1] = block_2;  // its south edge, the wall's top
        k.corner[2] = k.corner[3] = 0;
    });

    // The ledge along the east wall, walled at both ends.
    each_cell(y, 23, -4, 23, 7, [](cell_plan& k, int, int gy) {
        k.open = gy >= ledge_first_y && gy <= ledge_last_y;
        set_floor(k, ledge);
        if (gy == ledge_last_y) k.ceiling = ledge + low_head_room;
    });

    // The slope down into the south-west pit, and the blocks out of it.
    each_cell(y, 11, -2, 12, -1, [](cell_plan& k, int, int gy) {
        const double north_h = slope_drop * (gy + 1), south_h = north_h - slope_drop;
        k.corner[0] = k.corner[1] = south_h;
        k.corner[2] = k.corner[3] = north_h;
        k.floor_tile = rock;
    });
    each_cell(y, 11, -4, 12, -3, [](cell_plan& k, int, int) { set_floor(k, pit); });
    each_cell(y, 13, -4, 13, -3, [](cell_plan& k, int, int) { set_floor(k, pit + block_2); });
    each_cell(y, 14, -4, 14, -3, [](cell_plan& k, int, int) { set_floor(k, pit + 2 * block_2); });

    // The gap, its pit and the blocks out of it at its south end.
    each_cell(y, gap_first_x, -2, gap_first_x + 1, -1, [](cell_plan& k, int, int) { set_floor(k, pit); });
    each_cell(y, gap_first_x, -3, gap_first_x + 1, -3, [](cell_plan& k, int, int) { set_floor(k, pit + block_2); });
    each_cell(y, gap_first_x, -4, gap_first_x + 1, -4, [](cell_plan& k, int, int) { set_floor(k, pit + 2 * block_2); });
    for (cell_plan& k : y.cells)
        if (k.corner[0] < 0) k.floor_tile = rock;

    join_x(rooms, east_corridor, climbing_yard, first_cell_x, 1, 2, 0, 2048);
    y.stand = stand(climbing_yard, y, 12288, 2560, 0);
}

}  // namespace demo_parts

namespace demo {
namespace yard {
namespace {

place at(double x, double y, double heading) {
    demo_parts::room_plan& yard = const_cast<demo_parts::room_plan&>(demo_parts::planned()[climbing_yard]);
    return demo_parts::stand(climbing_yard, yard, x, y, heading);
}

}  // namespace

place climb_2() { return at(13.5 * 1024, 6.5 * 1024, 0); }
place climb_3() { return at(16.5 * 1024, 6.5 * 1024, 0); }
place low_roof() { return at((low_roof_x + 0.5) * 1024, 6.5 * 1024, 0); }
place falling_top() { return at((falling_top_x + 0.5) * 1024, 6.5 * 1024, 0); }
place wall_4() { return at(19.5 * 1024, 7 * 1024 - 136, 0); }
place ledge_jump() { return at(22 * 1024, 2.5 * 1024, 270); }
place ledge_jump_low_roof() { return at(22 * 1024, (ledge_last_y + 0.5) * 1024, 270); }
place slide() { return at(11.5 * 1024, -1.5 * 1024, 180); }
place run_up() { return at(17 * 1024, -1.5 * 1024, 270); }
place gap_edge() { return at(gap_first_x * 1024 - 150, -1.5 * 1024, 270); }

}  // namespace yard
}  // namespace demo
}  // namespace lw
