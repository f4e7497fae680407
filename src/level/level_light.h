#pragma once
// The light a level gives its rooms, static meshes and lamps, decoded per
// generation from the level record into one scale: red, green and blue from
// 0 (black) to 1, where 0.5 shows a texture as it is and 1 twice as bright
// (the renderer draws lit faces with a 2x modulate).
//
//   vertex      TR1, TR2: lighting / 32764 (the reader stores it inverted,
//               32764 brightest); TR3, TR4: the 15-bit colour in lighting2,
//               red bits 10-14, green 5-9, blue 0-4, each / 31; TR5: colour.
//   ambient     TR1, TR2: ambient_intensity1 / 32764; TR3: / 32767;
//               TR4: the room colour in the two ambient words (red the low
//               byte of the second, green and blue the high and low bytes of
//               the first), / 255; TR5: ambient_colour.
//   static mesh TR1, TR2: intensity1 / 32764 (one kept as read, bit 15 set,
//               shows the texture as it is); TR3 on: intensity1 as a 15-bit
//               colour.
//   lamp        TR1, TR2: white of brightness I / 8191 (TR1: I = 8191 -
//               intensity1 / 4, undoing the reader; TR2: intensity1) fading as
//               f² / (d² + f²) for fade f = fade1; TR3: the colour bytes red,
//               green (intensity1), blue (intensity2), / 255, fading the
//               same way; TR4, TR5: file_colour, full up to the inner
//               radius params[0], none beyond the outer one params[1]
//               (the fade), linear between; only point and spot lamps.
// Every result is kept to 0..1.
#include <cstdint>

#include "level/level.h"
#include "math/vector.h"

struct light_rgb {
    float r = 0.0f, g = 0.0f, b = 0.0f;
};

// v kept to 0..1; a value that is no number is 0.
float light_unit(float v);

light_rgb room_vertex_light(const tr_room_vertex& v, int32_t game_version);
light_rgb room_ambient_light(const tr_room& room, int32_t game_version);
light_rgb static_mesh_light(const tr_room_static_mesh& s, int32_t game_version);

// A room lamp in the level's own frame (positions as the reader stores them).
struct level_lamp {
    vector3 position{};
    light_rgb colour;
    float fade = 0.0f;          // TR1 to TR3: f of the falloff
    float inner = 0.0f;         // TR4, TR5: full light up to here
    float outer = 0.0f;         // none beyond
    uint8_t radial = 0;         // 1: inner / outer, 0: fade
};

// False for a lamp that lights nothing (TR4/TR5 suns, shadows, fog bulbs,
// and a lamp whose place, colour or radii hold a float that is no finite
// number: its room keeps the light it has without it).
bool room_lamp(const tr_room_light& l, int32_t game_version, level_lamp& out);
// How much of the lamp's colour reaches distance d (0..1).
float lamp_falloff(const level_lamp& lamp, float d);
