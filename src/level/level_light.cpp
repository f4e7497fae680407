/*
 * Turns the light values stored in level records into red, green and blue between 0 and 1,
 * branching on the generation that tr_gen_of gives for the game version. Packed colours land in
 * range by their divisors, while inverted intensities and raw floats are clamped through
 * light_unit. A lamp takes two steps: room_lamp fills a level_lamp and says whether it lights
 * anything, then lamp_falloff scales that lamp by distance, choosing its formula from the radial
 * flag that room_lamp set.
 */
#include "level/level_light.h"

#include <cmath>

#include "level/room_records.h"

namespace {

bool finite(const float* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

light_rgb grey(float v) { return {light_unit(v), light_unit(v), light_unit(v)}; }

light_rgb colour15(uint16_t c) {
    return {((c >> 10) & 31) / 31.0f, ((c >> 5) & 31) / 31.0f, (c & 31) / 31.0f};
}

constexpr float inverted_full = 32764.0f;  // (8191 - 0) * 4

// TR4 and TR5 lamp kinds that light what is near them.
constexpr uint8_t lamp_point = 1;
constexpr uint8_t lamp_spot = 2;

}  // namespace

// Every comparison with NaN is false, so the outer test sends it to 0 without a separate check.
float light_unit(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

light_rgb room_vertex_light(const tr_room_vertex& v, int32_t game_version) {
    switch (tr_gen_of(game_version)) {
        case tr_gen::tr1:
        case tr_gen::tr2: return grey(v.lighting / inverted_full);
        case tr_gen::tr3:
        case tr_gen::tr4: return colour15(static_cast<uint16_t>(v.lighting2));
        default: return {light_unit(v.colour[0]), light_unit(v.colour[1]), light_unit(v.colour[2])};
    }
}

light_rgb room_ambient_light(const tr_room& room, int32_t game_version) {
    switch (tr_gen_of(game_version)) {
        case tr_gen::tr1:
        case tr_gen::tr2: return grey(room.ambient_intensity1 / inverted_full);
        case tr_gen::tr3: return grey(room.ambient_intensity1 / 32767.0f);
        case tr_gen::tr4: {
            const uint16_t low = static_cast<uint16_t>(room.ambient_intensity1);
            const uint16_t high = static_cast<uint16_t>(room.ambient_intensity2);
            // Words 0x8040 and 0x00FF give red 255/255, green 0x80/255 (about 0.50) and blue
            // 0x40/255 (about 0.25).
            return {(high & 0xFF) / 255.0f, (low >> 8) / 255.0f, (low & 0xFF) / 255.0f};
        }
        default:
            return {light_unit(room.ambient_colour[0]), light_unit(room.ambient_colour[1]),
                    light_unit(room.ambient_colour[2])};
    }
}

light_rgb static_mesh_light(const tr_room_static_mesh& s, int32_t game_version) {
    switch (tr_gen_of(game_version)) {
        case tr_gen::tr1:
        case tr_gen::tr2: return (s.intensity1 & 0x8000) ? grey(0.5f) : grey(s.intensity1 / inverted_full);
        default: return colour15(s.intensity1);
    }
}

bool room_lamp(const tr_room_light& l, int32_t game_version, level_lamp& out) {
    // Cleared first, so a lamp reused by the caller keeps no old values, and radial stays 0 for
    // the fade generations below.
    out = level_lamp{};
    out.position = l.position;
    const tr_gen gen = tr_gen_of(game_version);
    if (gen == tr_gen::tr4 || gen == tr_gen::tr5) {
        if (l.light_type != lamp_point && l.light_type != lamp_spot) return false;
        // Raw floats of the file: a lamp with one that is no finite number
        // would light its room with NaN.
        const float place[3] = {l.position.x, l.position.y, l.position.z};
        if (!finite(place, 3) || !finite(l.file_colour, 3) || !finite(l.params, 2)) return false;
        out.colour = {light_unit(l.file_colour[0]), light_unit(l.file_colour[1]),
                      light_unit(l.file_colour[2])};
        out.radial = 1;
        out.inner = l.params[0];
        out.outer = l.params[1];
        return true;
    }
    out.fade = static_cast<float>(l.fade1);
    if (gen == tr_gen::tr3) {
        const uint16_t rg = static_cast<uint16_t>(l.intensity1);
        const uint16_t b = static_cast<uint16_t>(l.intensity2);
        out.colour = {(rg & 0xFF) / 255.0f, (rg >> 8) / 255.0f, (b & 0xFF) / 255.0f};
        return true;
    }
    const int32_t stored = static_cast<uint16_t>(l.intensity1);
    // A TR1 value of 16382 gives 8191 - 4095.5 = 4095.5, half brightness. A TR2 value above 8191
    // is clamped to white by grey.
    const float brightness = gen == tr_gen::tr1 ? 8191.0f - stored / 4.0f : static_cast<float>(stored);
    out.colour = grey(brightness / 8191.0f);
    return true;
}

float lamp_falloff(const level_lamp& lamp, float d) {
    if (lamp.radial) {
        // Past these two tests inner < d < outer holds, so the divisor is positive even when the
        // file gives equal or swapped radii. With inner 1024 and outer 3072, a distance of 2048
        // gives 0.5.
        if (d <= lamp.inner) return 1.0f;
        if (d >= lamp.outer) return 0.0f;
        return light_unit((lamp.outer - d) / (lamp.outer - lamp.inner));
    }
    const float f2 = lamp.fade * lamp.fade;
    // Without this a zero fade at distance 0 would divide 0 by 0.
    if (f2 <= 0.0f) return 0.0f;
    return light_unit(f2 / (d * d + f2));
}
