// The demo in the layout of a later generation: the description is made
// with the first generation's values, and this fills in what the later
// records carry instead (pages in their pixel formats, light values in their
// ranges, boxes in cells). The key frames are written in the generation's
// layout as they are made (demo_models.cpp).
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "level_writer/demo_level.h"
#include "level_writer/demo_parts.h"

namespace lw {
namespace demo_parts {
namespace {

// A first-generation room light value (vertices, ambients, static meshes:
// 0 bright .. 8191 dark) as a brightness 0..1, the way the reader turns it
// into an intensity.
double brightness(int32_t tr1_light) {
    return std::max(0.0, std::min(1.0, (8191 - tr1_light) / 8191.0));
}

// The intensity the reader makes of such a value.
uint16_t intensity(int32_t tr1_light) { return static_cast<uint16_t>(std::lround(brightness(tr1_light) * 32764)); }

// A first-generation lamp's brightness 0..1 (0 dark .. 8191 bright).
double lamp_brightness(uint16_t tr1_intensity) { return std::min(1.0, tr1_intensity / 8191.0); }

uint8_t byte_of(double b) { return static_cast<uint8_t>(std::lround(b * 255)); }

// A grey of brightness b as a 15-bit colour (red, green, blue, five bits
// each): third- and fourth-generation vertices, later static meshes.
int16_t colour15(double b) {
    const int c = static_cast<int>(std::lround(b * 31));
    return static_cast<int16_t>((c << 10) | (c << 5) | c);
}

void pages(level& l) {
    std::vector<page16> pages16;
    std::vector<page32> pages32;
    for (const page8& p : l.textiles8) {
        page16 p16(p.size());
        page32 p32(p.size() * 4);
        for (size_t i = 0; i < p.size(); ++i) {
            const rgb6& c = l.palette[p[i]];
            const bool seen = p[i] != 0;  // index 0 is transparent
            p16[i] = seen ? static_cast<uint16_t>(0x8000 | ((c.r / 2) << 10) | ((c.g / 2) << 5) | (c.b / 2)) : 0;
            uint8_t* px = &p32[i * 4];
            px[0] = seen ? static_cast<uint8_t>(c.b * 4) : 0;
            px[1] = seen ? static_cast<uint8_t>(c.g * 4) : 0;
            px[2] = seen ? static_cast<uint8_t>(c.r * 4) : 0;
            px[3] = seen ? 255 : 0;
        }
        pages16.push_back(std::move(p16));
        pages32.push_back(std::move(p32));
    }
    if (l.game_version < tr4) {
        for (int k = 0; k < 256; ++k) {
            l.palette16[k][0] = l.palette[k].r;
            l.palette16[k][1] = l.palette[k].g;
            l.palette16[k][2] = l.palette[k].b;
        }
        l.textiles16 = std::move(pages16);
        return;
    }
    l.num_room_textiles = static_cast<uint16_t>(l.textiles8.size());
    l.textiles8.clear();
    l.textiles32 = std::move(pages32);
    l.misc_textiles.assign(l.game_version == tr5 ? 3 : 2, page32(262144, 128));
}

void room_lights(level& l, room& r) {
    const int32_t v = l.game_version;
    for (room_vertex& x : r.vertices) {
        const double b = brightness(x.lighting);
        if (is_tr2(v)) {
            x.lighting2 = x.lighting;
        } else if (v == tr3) {
            x.lighting2 = colour15(b);
            x.lighting = static_cast<int16_t>(intensity(x.lighting));
        } else if (is_tr4(v)) {
            x.lighting2 = colour15(b);
            x.lighting = static_cast<int16_t>(std::lround(b * 16383));
        } else {
            x.colour_bgra[0] = x.colour_bgra[1] = x.colour_bgra[2] = byte_of(b);
            x.colour_bgra[3] = 255;
        }
    }
    const uint8_t ambient = byte_of(brightness(r.ambient_intensity1));
    if (is_tr2(v)) {
        r.ambient_intensity2 = r.ambient_intensity1;
    } else if (v == tr3) {
        r.ambient_intensity1 = r.ambient_intensity2 = static_cast<int16_t>(intensity(r.ambient_intensity1));
    } else if (is_tr4(v)) {
        // The room colour: green and blue in the first word, red in the second.
        r.ambient_intensity1 = static_cast<int16_t>((ambient << 8) | ambient);
        r.ambient_intensity2 = ambient;
    } else {
        r.colour_bgra[0] = r.colour_bgra[1] = r.colour_bgra[2] = ambient;
        r.colour_bgra[3] = 255;
    }
    for (room_light& light : r.lights) {
        const uint8_t c = byte_of(lamp_brightness(light.intensity1));
        if (is_tr2(v)) {
            light.intensity2 = light.intensity1;
        } else if (v == tr3) {
            // The colour bytes: red and green in the first word, blue in the second.
            light.intensity1 = static_cast<uint16_t>((c << 8) | c);
            light.intensity2 = c;
        } else {
            // A point light, full inside half its reach.
            light.light_type = 1;
            light.params[0] = static_cast<float>(light.fade1) / 2;
            light.params[1] = static_cast<float>(light.fade1);
            light.direction = {0, 1, 0};
            light.colour[0] = light.colour[1] = light.colour[2] = c;
            light.intensity1 = static_cast<uint16_t>(std::lround(c / 8.0));
            light.position2 = light.position;
        }
        light.fade2 = light.fade1;
    }
    for (room_static_mesh& s : r.static_meshes) {
        if (v >= tr3) {
            const double b = (s.intensity1 & 0x8000) ? 0.5 : brightness(s.intensity1);
            s.intensity1 = static_cast<uint16_t>(colour15(b));
        }
        s.intensity2 = s.intensity1;
    }
}

// The lists of later generations' players hold only the changes that lead
// somewhere, so their positions differ from the first generation's.
void drop_empty_state_changes(level& l) {
    std::vector<state_change> kept;
    for (animation& a : l.animations) {
        const uint16_t first = static_cast<uint16_t>(kept.size());
        for (uint16_t k = 0; k < a.num_state_changes; ++k) {
            const state_change& s = l.state_changes.at(a.state_change_offset + k);
            if (s.num_anim_dispatches > 0) kept.push_back(s);
        }
        a.state_change_offset = first;
        a.num_state_changes = static_cast<uint16_t>(kept.size() - first);
    }
    l.state_changes = std::move(kept);
}

// The fifth generation's rooms have no list of sprites: each room sprite
// becomes a sprite item standing where it stood, an item whose object id
// has a sprite sequence of that one sprite (the plant item's, where it
// shows the same sprite, so that each sprite keeps one id).
void room_sprites_as_items(level& l) {
    std::map<int16_t, int32_t> id_of;  // sprite texture -> object id
    for (const sprite_sequence& q : l.sprite_sequences)
        if (q.negative_length == -1) id_of.emplace(q.offset, q.object_id);
    for (size_t i = 0; i < l.rooms.size(); ++i) {
        room& r = l.rooms[i];
        for (const room_sprite& s : r.sprites) {
            auto found = id_of.find(s.texture);
            if (found == id_of.end()) {
                const int32_t id = demo::room_sprite_item_first + static_cast<int32_t>(id_of.size());
                l.sprite_sequences.push_back({id, -1, s.texture});
                found = id_of.emplace(s.texture, id).first;
            }
            const vertex16& v = r.vertices.at(static_cast<size_t>(s.vertex)).position;
            entity e;
            e.object_id = static_cast<int16_t>(found->second);
            e.room = static_cast<int16_t>(i);
            e.position = {r.x + v.x, r.y + v.y, r.z + v.z};
            l.entities.push_back(e);
        }
        r.sprites.clear();
    }
}

}  // namespace

void fit_generation(level& l) {
    if (is_tr1(l.game_version)) return;
    open_thing_doors(l);
    pages(l);
    for (room& r : l.rooms) room_lights(l, r);
    for (entity& e : l.entities) e.intensity2 = e.intensity1;
    // Later generations count boxes in sectors of one byte; nothing in the
    // engine reads them.
    auto cell = [](int32_t units) { return std::max(0, std::min(255, units / 1024)); };
    for (box& b : l.boxes) {
        b.z_first = cell(b.z_first);
        b.z_second = cell(b.z_second);
        b.x_min = cell(b.x_min);
        b.x_max = cell(b.x_max);
    }
    drop_empty_state_changes(l);
    if (l.game_version == tr5) room_sprites_as_items(l);
}

}  // namespace demo_parts
}  // namespace lw
