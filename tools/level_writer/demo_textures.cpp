// The demo's palette and its four 8-bit texture pages, painted from seeded
// noise so that every build writes the same bytes.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "level_writer/demo_parts.h"

namespace lw {
namespace demo_parts {
namespace {

const double pi = 3.14159265358979323846;

// Channels are on the 0..255 scale but held as doubles, so texture_set::paint can interpolate
// between two of them and round once, at the six-bit palette value.
struct rgb {
    double r, g, b;
};
// Darkest and brightest shade of each ramp, 8-bit colours.
const rgb ramp_ends[ramp_count][2] = {
    {{40, 34, 28}, {224, 208, 184}},   // stone
    {{20, 22, 28}, {150, 156, 172}},   // stone_cool
    {{52, 24, 14}, {234, 156, 104}},   // terracotta
    {{18, 20, 24}, {134, 140, 152}},   // slate
    {{36, 20, 8}, {212, 152, 92}},     // wood
    {{64, 48, 26}, {252, 230, 176}},   // sandstone
    {{10, 24, 64}, {140, 200, 252}},   // mosaic_blue
    {{34, 28, 22}, {178, 164, 140}},   // earth
    {{10, 36, 8}, {150, 232, 90}},     // leaf_green
    {{0, 16, 24}, {80, 200, 220}},     // water_cyan
    {{72, 42, 28}, {252, 208, 172}},   // skin_tone
    {{0, 40, 44}, {90, 222, 212}},     // shirt_teal
    {{32, 28, 16}, {172, 152, 104}},   // cloth_olive
    {{64, 42, 0}, {255, 232, 124}},    // gold_metal
    {{20, 12, 6}, {142, 92, 52}},      // hair_brown
};

// Hashes a lattice point and seed with no stored state, so results don't depend on the order of
// calls. The casts to unsigned make negative coordinates and overflow wrap in a defined way.
uint32_t hash(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
// Keeps the low 24 bits and divides by 2^24, so the result can be 0 but stays below 1.
double random01(int x, int y, uint32_t seed) { return (hash(x, y, seed) & 0xFFFFFF) / 16777216.0; }

// C++'s % takes the sign of the dividend, hence the second step: wrap(-1, 4) goes -1, then 3, then
// 3. The period must be positive.
int wrap(int v, int period) { return ((v % period) + period) % period; }

// Smooth noise on a lattice that repeats every `period` cells, so tiles
// join without seams.
double value_noise(double x, double y, int period, uint32_t seed) {
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    double fx = x - ix, fy = y - iy;
    // Smoothstep easing: the slope is zero at both ends of a cell, which hides the lattice lines
    // that plain linear blending would show. A fraction of 0.25 becomes about 0.156.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    // Wrapping the corners makes the last cell blend towards column or row 0, so the noise at x =
    // period equals that at x = 0.
    auto at = [&](int a, int b) { return random01(wrap(a, period), wrap(b, period), seed); };
    double top = at(ix, iy) * (1 - fx) + at(ix + 1, iy) * fx;
    double bottom = at(ix, iy + 1) * (1 - fx) + at(ix + 1, iy + 1) * fx;
    return top * (1 - fy) + bottom * fy;
}

// Octaves of noise over a tile, u and v in 0..1, about 0..1.
double fbm(double u, double v, int cells, int octaves, uint32_t seed) {
    double sum = 0, amplitude = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave doubles the cell count and uses that count as its period too, so it still
        // repeats exactly once per tile: 4 cells and 4 octaves give 4, 8, 16 and 32.
        int n = cells << o;
        sum += amplitude * value_noise(u * n, v * n, n, seed + 17u * o);
        total += amplitude;
        amplitude *= 0.5;
    }
    // Dividing by the summed weights (1.875 for four octaves) keeps the range at 0..1 whatever the
    // octave count, so painters can subtract 0.5 to centre it.
    return sum / total;
}

int clamp_shade(double s) { return std::max(0, std::min(15, static_cast<int>(std::lround(s)))); }

// Page and pixel rectangle of a tile.
struct tile_place {
    uint16_t page;
    int x, y, size;
    uint16_t attribute;  // 0 opaque, 1 alpha-tested, 2 blended
};

// The layout follows the numeric order of the tile enum. Values below crate_side are 128-pixel
// tiles, four to a page: tile 5 lands on page 1 at (128, 0). The rest are 64-pixel tiles on page
// 3, where sixteen fit; a seventeenth would start at y = 256, off the page. Reordering the enum
// moves the artwork, and more than twelve large tiles would run into page 3.
tile_place place_of(tile t) {
    if (t < crate_side) {
        int i = t % 4;
        uint16_t page = static_cast<uint16_t>(t / 4);
        uint16_t attribute = t == leaves ? 1 : t == water ? 2 : 0;
        return {page, (i % 2) * 128, (i / 2) * 128, 128, attribute};
    }
    int i = t - crate_side;
    return {3, (i % 4) * 64, (i / 4) * 64, 64, 0};
}

// Pixels of one tile of a page.
struct canvas {
    // Borrowed from the level's page list. Copies of a canvas paint the same page, and resizing
    // that list would leave the reference dangling.
    page8& page;
    int x0, y0, size;
    // Coordinates are relative to the tile and unchecked: an x or y outside 0..size-1 lands in a
    // neighbouring tile or outside the page.
    void set(int x, int y, uint8_t index) { page[(y0 + y) * 256 + x0 + x] = index; }
    void fill(uint8_t index) {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) set(x, y, index);
    }
};

// Rows of blocks, every other row shifted by half a block, with mortar and
// a lit top-left bevel.
void paint_blocks(canvas c, ramp r, double base, int block_w, int block_h, uint32_t seed) {
    for (int y = 0; y < c.size; ++y) {
        int row = y / block_h;
        int shift = (row % 2) * block_w / 2;
        for (int x = 0; x < c.size; ++x) {
            // Wrapping after the shift lets a block cut by the tile's right edge continue at the
            // left. With 32-pixel blocks, an odd row's x = 112..127 and x = 0..15 both belong to
            // block 0 and so share one shade.
            int sx = wrap(x + shift, c.size);
            int lx = sx % block_w, ly = y % block_h;
            int block = sx / block_w;
            double u = double(x) / c.size, v = double(y) / c.size;
            double grain = (fbm(u, v, 4, 4, seed) - 0.5) * 5;
            double s;
            // The two mortar pixels lie at the top and left of a block, so the lit bevel below
            // covers offsets 2 and 3, and the dark one the last two pixels.
            if (lx < 2 || ly < 2) {
                s = base - 6 + grain * 0.4;
            } else {
                s = base + (random01(block, row, seed) - 0.5) * 4 + grain;
                if (ly < 4) s += 1.5;
                if (lx < 4) s += 0.8;
                if (ly >= block_h - 2) s -= 1.5;
                if (lx >= block_w - 2) s -= 0.8;
            }
            c.set(x, y, shade(r, clamp_shade(s)));
        }
    }
}

// Square slabs with grout and a few cracks.
void paint_slabs(canvas c, ramp r, double base, int slab, uint32_t seed) {
    for (int y = 0; y < c.size; ++y)
        for (int x = 0; x < c.size; ++x) {
            int lx = x % slab, ly = y % slab;
            double u = double(x) / c.size, v = double(y) / c.size;
            double grain = (fbm(u, v, 8, 3, seed) - 0.5) * 4;
            double s = base + (random01(x / slab, y / slab, seed) - 0.5) * 3 + grain;
            if (lx < 2 || ly < 2) s = base - 5;
            // A crack: a wandering line in some slabs.
            double crack = std::fabs(ly - slab / 2 - 6 * std::sin(lx * 0.2 + x / slab));
            // The offset seed makes the choice of cracked slabs independent of their shade;
            // roughly 40% get one. This runs after the grout is set, so a crack also darkens the
            // grout it crosses.
            if (random01(x / slab, y / slab, seed + 9) < 0.4 && crack < 0.8) s -= 3;
            c.set(x, y, shade(r, clamp_shade(s)));
        }
}

// Planks along x (rows of plank_h pixels) with grain.
void paint_planks(canvas c, ramp r, double base, int plank_h, uint32_t seed, bool vertical = false) {
    for (int y = 0; y < c.size; ++y)
        for (int x = 0; x < c.size; ++x) {
            // a runs across the planks and b along them; swapping the two is all that turns the
            // boards upright.
            int a = vertical ? x : y, b = vertical ? y : x;
            int plank = a / plank_h, la = a % plank_h;
            double along = double(b) / c.size, across = double(a) / c.size;
            // Three noise cells along against 24 across stretch the grain into streaks that follow
            // the board. Adding the plank number to the seed stops streaks from carrying over into
            // the next board.
            double grain = value_noise(along * 3, across * 24, 24, seed + plank) - 0.5;
            double s = base + (random01(plank, 0, seed) - 0.5) * 3 + grain * 4;
            if (la == 0) s = base - 5;
            if (la == plank_h - 1) s -= 1.5;
            c.set(x, y, shade(r, clamp_shade(s)));
        }
}

void paint_mosaic(canvas c, uint32_t seed) {
    for (int y = 0; y < c.size; ++y)
        for (int x = 0; x < c.size; ++x) {
            bool grout = x % 8 == 0 || y % 8 == 0;
            // Grout is lighter than the stones: a fixed 14 against 6 to 13, with one random shade
            // per 8-pixel square.
            double s = grout ? 14 : 6 + random01(x / 8, y / 8, seed) * 7;
            c.set(x, y, shade(mosaic_blue, clamp_shade(s)));
        }
}

// Grass with blades of lighter green and patches of earth.
void paint_grass(canvas c, uint32_t seed) {
    for (int y = 0; y < c.size; ++y)
        for (int x = 0; x < c.size; ++x) {
            double u = double(x) / c.size, v = double(y) / c.size;
            double n = fbm(u, v, 4, 4, seed);
            double blade = random01(x, y, seed + 3);
            // The same smooth noise picks earth or grass, so bare ground forms patches instead of
            // scattered pixels. Per-pixel blade noise then adds the fine texture to both.
            if (n < 0.32) {
                c.set(x, y, shade(earth, clamp_shade(6 + n * 10 + blade * 2)));
                continue;
            }
            // About 15% of pixels become light blades and 10% dark gaps. With n = 0.5 and blade =
            // 0.9 the shade is 5 + 2 + 3 = 10.
            double s = 5 + (n - 0.3) * 10 + (blade > 0.85 ? 3 : blade < 0.1 ? -2 : 0);
            c.set(x, y, shade(leaf_green, clamp_shade(s)));
        }
}

// A plant of blades fanning up from the bottom centre; everything else is
// palette index 0, which the page conversion makes transparent.
void paint_leaves(canvas c) {
    // Clears the whole tile first, as the blades cover just part of it. shade() starts at index 1,
    // so no painted leaf pixel can turn transparent by accident.
    c.fill(0);
    const int blades = 11;
    for (int k = 0; k < blades; ++k) {
        double spread = (k - (blades - 1) / 2.0) / ((blades - 1) / 2.0);  // -1..1
        double angle = spread * 1.15 + (random01(k, 3, 77) - 0.5) * 0.25;  // from vertical
        // Blades shorten towards the sides: the middle one reaches 0.92 to 1.0 of the tile size,
        // the outermost 0.62 to 0.70.
        double length = c.size * (0.62 + 0.3 * (1 - std::fabs(spread)) + random01(k, 5, 77) * 0.08);
        double width = 5 + random01(k, 7, 77) * 4;
        double bend = spread * 0.6;
        // On a 128-pixel tile this step moves about a quarter pixel along the longest blade, fine
        // enough to leave no gaps.
        for (double t = 0; t <= 1.0; t += 0.002) {
            double a = angle + bend * t * t;
            double px = c.size / 2.0 + std::sin(a) * length * t;
            double py = c.size - 2 - std::cos(a) * length * t;
            // The blade is narrow at its root, widest near t = 0.41 and closes at about t = 0.86.
            // Beyond that w is practically zero and the inner loop draws a single pixel, giving a
            // thin tip.
            double w = width * std::sin(pi * std::min(1.0, t * 1.1 + 0.05));
            for (double d = -w; d <= w; d += 0.5) {
                // (cos a, sin a) is perpendicular to the blade's direction (sin a, -cos a), so d
                // sweeps across its width.
                int x = static_cast<int>(std::lround(px + std::cos(a) * d));
                int y = static_cast<int>(std::lround(py + std::sin(a) * d));
                // Leaves a one-pixel transparent border and keeps the fan from writing into other
                // tiles, since canvas::set does not check.
                if (x < 1 || x >= c.size - 1 || y < 1 || y >= c.size - 1) continue;
                // The floor of 0.5 avoids dividing by a width near zero at the tip.
                double edge = std::fabs(d) / std::max(w, 0.5);
                // Subtracting the -2 brightens the midrib by two shades. k % 3 sets overlapping
                // blades apart; later blades paint over earlier ones.
                double s = 11 - 5 * edge - 3 * t + (k % 3) - (std::fabs(d) < 0.8 ? -2 : 0);
                c.set(x, y, shade(leaf_green, clamp_shade(s)));
            }
        }
    }
}

void paint_water(canvas c, uint32_t seed) {
    for (int y = 0; y < c.size; ++y)
        for (int x = 0; x < c.size; ++x) {
            double u = double(x) / c.size, v = double(y) / c.size;
            // Whole numbers of waves, three across and two down, plus periodic noise make the
            // ripple meet itself at the tile's edges. Shades stay within about 2 to 8.
            double ripple = std::sin(2 * pi * (u * 3 + fbm(u, v, 4, 3, seed) * 1.5)) *
                            std::sin(2 * pi * (v * 2 + fbm(v, u, 4, 3, seed + 5)));
            double s = 4 + ripple * 2 + fbm(u, v, 8, 2, seed + 11) * 2;
            c.set(x, y, shade(water_cyan, clamp_shade(s)));
        }
}

// amount is the full spread, not the deviation: base 11 with amount 2 gives shades from 10 to 12.
void paint_noise(canvas c, ramp r, double base, double amount, uint32_t seed) {
    for (int y = 0; y < c.size; ++y)
        for (int x = 0; x < c.size; ++x) {
            double n = fbm(double(x) / c.size, double(y) / c.size, 4, 3, seed) - 0.5;
            c.set(x, y, shade(r, clamp_shade(base + n * amount)));
        }
}

void paint_crate(canvas c, bool top) {
    paint_planks(c, wood, 9, 16, top ? 41 : 42);
    for (int y = 0; y < c.size; ++y)
        for (int x = 0; x < c.size; ++x) {
            bool border = x < 6 || y < 6 || x >= c.size - 6 || y >= c.size - 6;
            // A diagonal seven pixels wide in a row, on the sides but not the top. The border
            // takes precedence where they meet.
            bool brace = !top && std::abs(x - y) < 4;
            if (border || brace) c.set(x, y, shade(wood, border ? 5 : 7));
        }
}

void paint_flutes(canvas c) {
    for (int y = 0; y < c.size; ++y)
        for (int x = 0; x < c.size; ++x) {
            double n = fbm(double(x) / c.size, double(y) / c.size, 4, 3, 51) - 0.5;
            // The cosine repeats after 16 pixels, so a 64-pixel tile holds four flutes and joins
            // itself sideways. Before noise the shades run from 7 to 13.
            double s = 10 + 3 * std::cos(2 * pi * x / 16.0) + n * 3;
            c.set(x, y, shade(stone, clamp_shade(s)));
        }
}

void paint_door(canvas c) {
    paint_planks(c, wood, 6, 16, 61, true);
    for (int y = 0; y < c.size; ++y)
        for (int x = 0; x < c.size; ++x) {
            // The band rows are fixed pixels for a 64-pixel tile. Bright studs at x = 8, 24, 40
            // and 56 sit in the middle of the 16-pixel upright planks.
            bool band = (y >= 8 && y < 13) || (y >= 51 && y < 56);
            if (band) c.set(x, y, shade(slate, (x % 16 == 8) ? 13 : 8));
        }
}

void paint_gold(canvas c) {
    for (int y = 0; y < c.size; ++y)
        for (int x = 0; x < c.size; ++x) {
            double d = (x + y) / double(2 * c.size);
            // d runs along the diagonal from 0 to nearly 1: one broad highlight peaks at 14
            // halfway, with three finer ripples on top.
            double s = 7 + 7 * std::sin(pi * d) + 2 * std::sin(2 * pi * 3 * d);
            c.set(x, y, shade(gold_metal, clamp_shade(s)));
        }
}

// Skin with eyes, brows, nose and mouth, upright (v downwards).
void paint_face(canvas c) {
    paint_noise(c, skin_tone, 11, 2, 71);
    // x1 and y1 are exclusive. Positions assume a 64-pixel tile, and later rectangles cover
    // earlier ones, so the pupils must follow the whites.
    auto rect = [&](int x0, int y0, int x1, int y1, uint8_t index) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) c.set(x, y, index);
    };
    rect(10, 0, 54, 10, shade(hair_brown, 6));  // fringe
    rect(14, 18, 26, 21, shade(hair_brown, 3));  // brows
    rect(38, 18, 50, 21, shade(hair_brown, 3));
    rect(16, 24, 24, 29, shade(stone, 15));      // eyes
    rect(40, 24, 48, 29, shade(stone, 15));
    rect(18, 25, 22, 29, shade(hair_brown, 2));
    rect(42, 25, 46, 29, shade(hair_brown, 2));
    rect(30, 30, 34, 40, shade(skin_tone, 8));   // nose
    rect(24, 46, 40, 49, shade(terracotta, 7));  // mouth
}

void paint_lantern(canvas c) {
    for (int y = 0; y < c.size; ++y)
        for (int x = 0; x < c.size; ++x) {
            double d = std::hypot(x - c.size / 2.0, y - c.size / 2.0) / (c.size / 2.0);
            // The glow falls from 15 at the centre to 9 at the middle of an edge and about 7 in
            // the corners, where d is 1.41.
            c.set(x, y, shade(gold_metal, clamp_shade(15 - d * 6)));
        }
}

void paint_banner(canvas c) {
    for (int y = 0; y < c.size; ++y)
        for (int x = 0; x < c.size; ++x) {
            bool border = x < 5 || x >= c.size - 5 || y < 5 || y >= c.size - 5;
            // The sum of distances describes a diamond, 27 pixels wide at its middle.
            bool sign = std::abs(x - c.size / 2) + std::abs(y - c.size / 2) < 14;
            c.set(x, y, border || sign ? shade(gold_metal, 11) : shade(terracotta, 7));
        }
}

}  // namespace

uint8_t shade(ramp r, int level) {
    // Ramps are packed in sixteens after index 0: ramp 2, level 5 is 1 + 32 + 5 = 38. Fifteen
    // ramps end at 240; the top level of a sixteenth would be 256 and wrap to the transparent
    // index.
    return static_cast<uint8_t>(1 + r * 16 + std::max(0, std::min(15, level)));
}

void texture_set::paint(level& l) {
    l.palette[0] = {0, 0, 0};
    for (int r = 0; r < ramp_count; ++r)
        for (int k = 0; k < 16; ++k) {
            // The exponent below 1 lifts the middle shades a little: k = 7 gives about 0.50
            // instead of 0.47, while both ends stay put.
            double t = std::pow(k / 15.0, 0.9);
            const rgb& a = ramp_ends[r][0];
            const rgb& b = ramp_ends[r][1];
            auto six = [&](double lo, double hi) {
                // Palette entries have six bits per channel, so 255 maps to 63 and 224 to 55.
                return static_cast<uint8_t>(std::lround((lo + (hi - lo) * t) / 255.0 * 63.0));
            };
            l.palette[shade(ramp(r), k)] = {six(a.r, b.r), six(a.g, b.g), six(a.b, b.b)};
        }
    for (int i = 1 + ramp_count * 16; i < 256; ++i) l.palette[i] = {8, 8, 8};

    // Must come before the painting, as the canvases refer to these pages. It also discards any
    // 8-bit pages the level already had.
    l.textiles8.assign(4, page8(65536, 0));
    auto at = [&](tile t) {
        tile_place p = place_of(t);
        return canvas{l.textiles8[p.page], p.x, p.y, p.size};
    };
    // The trailing number in most of these calls is the noise seed. Tiles don't overlap, so their
    // order is free and a new seed alters one tile alone.
    paint_blocks(at(wall_lit), stone, 10, 32, 32, 1);
    paint_blocks(at(wall_dark), stone_cool, 6, 32, 32, 2);
    paint_slabs(at(floor_lit), terracotta, 10, 64, 3);
    paint_slabs(at(floor_dark), slate, 7, 64, 4);
    paint_planks(at(ceiling_planks), wood, 8, 16, 5);
    paint_blocks(at(paving), sandstone, 10, 48, 32, 6);
    paint_mosaic(at(mosaic), 7);
    paint_blocks(at(yard_wall), sandstone, 9, 64, 32, 8);
    paint_grass(at(grass), 9);
    paint_slabs(at(rock), earth, 9, 32, 10);
    paint_leaves(at(leaves));
    paint_water(at(water), 12);
    paint_crate(at(crate_side), false);
    paint_flutes(at(pillar_stone));
    paint_door(at(door_planks));
    paint_gold(at(gold));
    paint_noise(at(skin), skin_tone, 11, 2, 21);
    paint_noise(at(shirt), shirt_teal, 9, 3, 22);
    paint_noise(at(shorts), cloth_olive, 8, 3, 23);
    paint_noise(at(boots), hair_brown, 5, 3, 24);
    paint_planks(at(hair), hair_brown, 7, 4, 25, true);
    paint_face(at(face));
    paint_noise(at(trim), stone, 12, 3, 26);
    paint_crate(at(crate_top), true);
    paint_noise(at(metal), slate, 9, 6, 27);
    paint_lantern(at(lantern_glow));
    paint_banner(at(banner));
    paint_noise(at(moss), leaf_green, 5, 5, 28);
}

// Returns the index of a matching object texture, adding one if needed. uv holds u, v pairs as
// fractions of the tile, and corners must not exceed four. The cache stores indices into one
// level's list, so a texture_set must not be shared between levels.
uint16_t texture_set::face_texture(level& l, tile t, const std::array<double, 8>& uv, int corners) {
    tile_place p = place_of(t);
    object_texture o;
    o.attribute = p.attribute;
    o.tile = static_cast<uint8_t>(p.page);
    std::vector<int> key = {t, corners};
    for (int k = 0; k < corners; ++k) {
        double u = std::max(0.0, std::min(1.0, uv[2 * k]));
        double v = std::max(0.0, std::min(1.0, uv[2 * k + 1]));
        // Scaling by size - 1 puts u = 1 on the tile's own last pixel, 127 of 128, rather than the
        // neighbour's first.
        int px = p.x + static_cast<int>(std::lround(u * (p.size - 1)));
        int py = p.y + static_cast<int>(std::lround(v * (p.size - 1)));
        // +1: half a pixel on, the sample falls on the pixel's centre.
        o.vertices[k] = {1, static_cast<uint8_t>(px), 1, static_cast<uint8_t>(py)};
        // The key uses rounded pixels, so slightly different uv values that hit the same pixels
        // share one entry.
        key.push_back(px);
        key.push_back(py);
    }
    auto found = made_.find(key);
    if (found != made_.end()) return found->second;
    // Checked after the lookup, so a full table still serves textures it already has.
    if (l.object_textures.size() >= 0x0FFF) throw std::invalid_argument("too many object textures");
    uint16_t index = static_cast<uint16_t>(l.object_textures.size());
    l.object_textures.push_back(o);
    made_[key] = index;
    return index;
}

uint16_t texture_set::tile_sprite(level& l, tile t, int16_t half_width, int16_t height) {
    auto found = sprites_.find({t, half_width, height});
    if (found != sprites_.end()) return found->second;
    tile_place p = place_of(t);
    sprite_texture s;
    s.tile = p.page;
    // One pixel in from the tile's edges, so no neighbour bleeds in.
    s.x = static_cast<uint8_t>(p.x + 1);
    s.y = static_cast<uint8_t>(p.y + 1);
    // Sizes are in 1/256 pixel: a 128-pixel tile gives 126 * 256 = 32256.
    s.width = s.height = static_cast<uint16_t>((p.size - 2) * 256);
    s.left = static_cast<int16_t>(-half_width);
    s.right = half_width;
    // y points down, so a negative top and a bottom of 0 stand the sprite on its origin.
    s.top = static_cast<int16_t>(-height);
    s.bottom = 0;
    l.sprite_textures.push_back(s);
    uint16_t index = static_cast<uint16_t>(l.sprite_textures.size() - 1);
    sprites_[{t, half_width, height}] = index;
    return index;
}

}  // namespace demo_parts
}  // namespace lw
