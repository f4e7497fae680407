/*
 * Turns a level record into the world in one pass. Meshes and sprites come first, then the rooms,
 * then the links between them, and last the models, items, cameras and sky. Later steps read what
 * earlier ones stored in the world, so their order matters. The script states stay open
 * throughout, since both rooms and items are built with them.
 */
#include "world/world_build.h"

#include <algorithm>

#include "level/level.h"
#include "world/boxes.h"
#include "world/build_place.h"
#include "world/flipmap.h"
#include "world/items_build.h"
#include "world/room_build.h"
#include "world/water_surfaces.h"
#include "world/scripts.h"
#include "world/world.h"

namespace {

// The script states live exactly as long as one build, also when a fatal
// error cuts it short.
struct scripts_scope {
    level_scripts scripts;
    scripts_scope() { level_scripts_open(scripts, collide_script_path, override_script_path); }
    ~scripts_scope() { level_scripts_close(scripts); }
};

}  // namespace

void sprites_build(world& w, const tr_level& level) {
    uint32_t count = level.sprite_textures.count();
    uint32_t pages = level.textiles32.count();
    w.sprites.assign(count, sprite{});
    w.sprite_count = count;
    for (uint32_t i = 0; i < count; ++i) {
        const tr_sprite_texture& t = level.sprite_textures[i];
        sprite& s = w.sprites[i];
        s.id = 0;
        // A page the level does not have would index past the texture table.
        uint32_t page = t.tile & 0x0FFF;
        // Entry number pages is the texture table's last one, the 0 that untextured faces bind.
        s.texture = page < pages ? page : pages;
        float x0 = t.x / 256.0f;
        float y0 = t.y / 256.0f;
        // Position counts in 1/256 of a page but size in 1/65536: x 64 and width 16384 give 0.25
        // to 0.5.
        float x1 = x0 + t.width / 65536.0f;
        float y1 = y0 + t.height / 65536.0f;
        const float corners[8] = {x1, y1, x0, y1, x0, y0, x1, y0};
        std::copy(corners, corners + 8, s.tex_coords);
        s.left = t.left;
        s.right = t.right;
        // The signs flip because the world's sprites measure up as positive: a top of -100 becomes
        // 100.
        s.bottom = -static_cast<float>(t.bottom);
        s.top = -static_cast<float>(t.top);
    }
    // Sequences that start outside the list are skipped; if two start at the same sprite, the
    // later one's id stays.
    for (const tr_sprite_sequence& q : level.sprite_sequences)
        if (q.offset >= 0 && static_cast<uint32_t>(q.offset) < count)
            w.sprites[q.offset].id = static_cast<uint32_t>(q.object_id);
}

void world_choose_sky(world& w, int32_t game_version) {
    uint32_t id;
    switch (game_version) {
        case 3:
        case 4: id = 254; break;
        case 5: id = 355; break;
        case 6:
        case 7: id = 459; break;
        case 8: id = 454; break;
        default: w.sky_model = nullptr; return;
    }
    // Needs the finished model table in ascending order; a level without that model gets no sky.
    w.sky_model = world_find_model(w, id);
}

void world_build(world& w, tr_level& level, const char* path) {
    build_place place(path);
    scripts_scope scope;
    w.game_version = level.game_version;

    // The smaller of the stated size and the words present keeps the copy inside the level's data.
    w.floor_data_size = static_cast<uint32_t>(std::min<size_t>(level.floor_data_size, level.floor_data.size()));
    w.floor_data.assign(level.floor_data.begin(), level.floor_data.begin() + w.floor_data_size);

    uint32_t mesh_count = level.meshes.count();
    w.meshes = std::vector<render_mesh>(mesh_count);
    w.mesh_count = mesh_count;
    for (uint32_t i = 0; i < mesh_count; ++i) {
        build_place_at("mesh", i);
        mesh_build(i, w.meshes[i], level);
    }

    build_place_at("the sprites");
    sprites_build(w, level);

    uint32_t room_count = level.rooms.count();
    // All rooms are made at once, so their addresses are fixed before the first is built. A room
    // cannot be copied, which rules out assign as used for the sprites.
    w.rooms = std::vector<room>(room_count);
    w.room_count = room_count;
    build_place_at("the static meshes");
    const static_mesh_index statics = static_mesh_index_build(level);
    for (uint32_t i = 0; i < room_count; ++i) {
        build_place_at("room", i);
        room_build(i, w.rooms[i], w, level, scope.scripts, statics);
    }
    // A separate pass, because a cell can link to cells of any other room, and those must exist by
    // then.
    for (uint32_t i = 0; i < room_count; ++i) {
        build_place_at("the cells of room", i);
        room_link_sectors(w, level, i);
    }
    build_place_at("the near rooms");
    for (room& r : w.rooms) room_build_near_list(r);
    world_open_water_surfaces(w);
    world_pair_alternates(w);
    world_flips_reset(w);
    boxes_build(w, level);

    model_table_build(w, level);
    items_build(w, level, scope.scripts);
    build_place_at("the cameras");
    cameras_build(w, level);
    build_place_at("the sky");
    world_choose_sky(w, level.game_version);
    // Set last, so a build that is cut short does not leave the world marked as loaded.
    w.loaded = true;
}
