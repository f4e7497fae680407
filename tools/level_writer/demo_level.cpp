/*
 * Assembles the demo level in memory and describes its places as text. The builders fill one level
 * record in turn, most drawing on a texture set painted first. The counts are checked against the
 * header's constants before the record is converted in place to the requested generation.
 */
#include "level_writer/demo_level.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "level_writer/demo_parts.h"

namespace lw {

level demo_level(int32_t game_version) {
    using namespace demo_parts;
    level l;
    l.game_version = game_version;
    texture_set t;
    t.paint(l);
    build_models(l, t);
    build_static_meshes(l, t);
    build_rooms(l, t);
    build_items(l, t);
    // Each entry's start index is stored in a room's sector, so the rooms must already be built.
    build_floor_data(l);
    build_sound(l);

    auto expect = [](size_t got, int want, const char* what) {
        if (got != static_cast<size_t>(want))
            throw std::logic_error(std::string("the demo level has ") + std::to_string(got) + " " + what +
                                   ", not " + std::to_string(want));
    };
    expect(l.rooms.size(), demo::room_count, "rooms");
    expect(l.textiles8.size(), demo::page_count, "pages");
    expect(l.meshes.size(), demo::mesh_count, "meshes");
    expect(l.moveables.size(), demo::model_count, "models");
    expect(l.static_meshes.size(), demo::static_mesh_count, "static meshes");
    expect(l.sprite_textures.size(), demo::sprite_texture_count, "sprite textures");
    // The next model's first animation index minus the player's gives the player's count, 147, so
    // their animations must stay adjacent.
    expect(l.moveables[1].animation_index - l.moveables[0].animation_index, demo::player_animations,
           "player animations");
    expect(l.moveables[0].num_meshes, demo::player_bones, "player bones");
    // Comes after the checks: for tr4 and tr5 it empties textiles8, and the page count would read
    // 0, not 4.
    fit_generation(l);
    return l;
}

namespace demo {

const char* file_name(int32_t game_version) {
    switch (game_version) {
        case tr2: return "DEMO2.TR2";
        case tr3: return "DEMO3.TR2";
        case tr4: return "DEMO.TR4";
        case tr5: return "DEMO.TRC";
        default: return "DEMO.PHD";
    }
}

std::string places_text() {
    std::string out;
    char line[200];
    auto put = [&](const char* head, const place& p) {
        // The room number indexes room_names directly, so it must lie in 0 to 23.
        std::snprintf(line, sizeof line, "%s %d %s %.1f %.1f %.1f %.1f\n", head, p.room, room_names[p.room], p.x,
                      p.y, p.z, p.heading);
        out += line;
    };
    for (const place& p : room_places()) put("room", p);
    put("start", start_place());
    put("jump_start", jump_start());
    for (const auto& [name, p] : dangers::named_places()) put(name, p);
    chasm_plan c = chasm();
    std::snprintf(line, sizeof line, "chasm %.1f %.1f %.1f %.1f\n", c.near_edge_x, c.far_ledge_x, c.ledge_z, c.pit_z);
    out += line;
    return out;
}

}  // namespace demo
}  // namespace lw
