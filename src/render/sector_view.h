#pragma once
// The sector view (render flag render_sectors, the "r_sectors" toggle): the
// floor of every cell of the rooms drawn this frame is outlined and tinted
// by what its floor data makes of it, climbable walls and monkey-swing
// ceilings on the walls and ceilings, and a legend on the HUD names the
// tints that the frame shows.
//
// A cell's floor takes one tint, the first that applies of: kill floor, its
// first trigger's type, a slope steep enough to slide, a portal (a room
// below, or a wall portal into a room beside), a solid cell. A cell with
// none is outlined only. The walls of a room's outer ring (and the doorways
// in it) lie over the rooms beside and are left to them.
#include <cstdint>

struct sector;
struct world;

enum class sector_tint : uint8_t {
    trigger,  // the trigger types in their order in the floor data
    pad,
    switch_trigger,
    key,
    pickup,
    heavy,
    antipad,
    combat,
    dummy,
    antitrigger,
    other_trigger,  // a type the decoder has no name for
    kill,
    slide,
    portal,
    solid,
    climb,   // walls
    monkey,  // ceilings
    count,
    none = count,
};

constexpr int sector_tint_count = static_cast<int>(sector_tint::count);

// A slope slides from this many clicks across a cell on.
constexpr int slide_slant_clicks = 3;

// The floor's tint of the cell; none when nothing applies.
sector_tint sector_floor_tint(const world& w, const sector& s);
// Red, green and blue of a tint in 0..1.
const float* sector_tint_colour(sector_tint tint);
const char* sector_tint_name(sector_tint tint);

// The GL state of the views drawn over the floors (this one and the
// creatures' boxes, render/box_view.h): unlit, untextured, blended at their
// alpha, both sides, tested against the depth buffer but not written to it,
// and pulled a little toward the camera; end puts back what begin changed.
void floor_overlay_begin();
void floor_overlay_end();

// The view over the visible rooms (the camera's matrices loaded); remembers
// which tints it drew for the legend.
void draw_sector_view();
// The legend of the tints the last view drew (overlay projection on).
void draw_sector_legend();
