// Whole worlds: written sample levels of every generation, the sprite table,
// the sky model, and the real first-generation level.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <tuple>

#include "level_writer/demo_level.h"
#include "support/test_levels.h"
#include "world_fixtures.h"

namespace {

using namespace world_test;

class sample_worlds : public testing::TestWithParam<int32_t> {};

TEST_P(sample_worlds, build_with_the_expected_counts) {
    built_world b(lw::sample_level(GetParam()));
    world& w = b.w;
    EXPECT_EQ(w.room_count, 3u);
    EXPECT_EQ(w.rooms.size(), 3u);
    EXPECT_EQ(w.mesh_count, 6u);  // one per mesh pointer
    EXPECT_EQ(w.sprite_count, 2u);
    EXPECT_EQ(w.model_count, 2u);
    ASSERT_NE(world_find_model(w, lw::sample::player_id), nullptr);
    EXPECT_EQ(world_find_model(w, lw::sample::player_id)->animation_count, lw::sample::player_animations);
    EXPECT_EQ(world_find_model(w, lw::sample::creature_id)->animation_count, lw::sample::creature_animations);
    EXPECT_EQ(w.floor_data_size, b.level.floor_data_size);
    EXPECT_EQ(w.sky_model, nullptr);
    // The items that become entities: the player and the creature, each
    // with its model; the game makes the entities.
    ASSERT_EQ(w.items.size(), 2u);
    EXPECT_EQ(w.items[0].model, world_find_model(w, w.items[0].object_id));
    EXPECT_EQ(w.items[1].model, world_find_model(w, w.items[1].object_id));
    EXPECT_EQ((w.items[0].object_id == lw::sample::player_id) + (w.items[1].object_id == lw::sample::player_id), 1);
    EXPECT_EQ(w.player, nullptr);
    EXPECT_EQ(w.entities, nullptr);
    for (const room& r : w.rooms) {
        EXPECT_EQ(r.frustums, nullptr);  // the renderer's, given when it takes the world
        for (const portal& p : r.portals) EXPECT_NE(p.destination, nullptr);
        for (uint16_t i = 0; i < r.near_count; ++i) EXPECT_NE(r.near_rooms[i], &r);
    }
    for (const render_mesh& m : w.meshes) EXPECT_EQ(m.polygon_count, 6u);
}

INSTANTIATE_TEST_SUITE_P(generations, sample_worlds,
                         testing::Values(lw::tr1, lw::tr1_tub, lw::tr2, lw::tr3, lw::tr4, lw::tr5));

// The demo's rooms show the same sprites in every generation: in the
// fifth, whose rooms have no list of them, the level carries them as
// sprite items.
TEST(sprites_build, the_demo_has_the_first_generations_room_sprites_in_every_generation) {
    using sprite_place = std::tuple<long, long, long, float, float, float, float>;
    auto places = [](const room& r) {
        std::multiset<sprite_place> out;
        for (const room_sprite& s : r.sprites) {
            EXPECT_NE(s.sprite, nullptr);
            if (!s.sprite) continue;
            out.insert({std::lround(s.position.x), std::lround(s.position.y), std::lround(s.position.z),
                        s.sprite->left, s.sprite->right, s.sprite->bottom, s.sprite->top});
        }
        return out;
    };
    built_world first(lw::demo_level(lw::tr1));
    size_t total = 0;
    for (const room& r : first.w.rooms) total += r.sprites.size();
    EXPECT_GE(total, 9u) << "the plants and the plant item";
    for (int32_t version : lw::demo::generations) {
        if (version == lw::tr1) continue;
        SCOPED_TRACE(lw::demo::file_name(version));
        built_world later(lw::demo_level(version));
        ASSERT_EQ(later.w.rooms.size(), first.w.rooms.size());
        for (size_t i = 0; i < first.w.rooms.size(); ++i)
            EXPECT_EQ(places(later.w.rooms[i]), places(first.w.rooms[i])) << lw::demo::room_names[i];
        if (version == lw::tr5)
            for (uint32_t i = 0; i < later.level.rooms.count(); ++i) EXPECT_EQ(later.level.rooms[i].sprites.count(), 0u);
    }
}

TEST(sprites_build, corners_extents_and_sequence_ids) {
    lw::level desc = lw::sample_level(lw::tr1);
    // Ignored: a negative offset and one past the table; a later sequence
    // overwrites an earlier one at the same sprite.
    desc.sprite_sequences.push_back({999, -1, -1});
    desc.sprite_sequences.push_back({998, -1, 2});
    desc.sprite_sequences.push_back({182, -1, 1});
    desc.sprite_textures[1].tile = 9;  // a page the level does not have
    built_world b(desc);
    ASSERT_EQ(b.w.sprite_count, 2u);
    const sprite& s = b.w.sprites[0];
    EXPECT_EQ(s.id, 180u);
    EXPECT_EQ(s.texture, 0u);
    // Block 13: pixel (64, 192), 64 pixels square.
    const float corners[8] = {0.5f, 1.0f, 0.25f, 1.0f, 0.25f, 0.75f, 0.5f, 0.75f};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(s.tex_coords[i], corners[i]) << i;
    EXPECT_FLOAT_EQ(s.left, -256.0f);
    EXPECT_FLOAT_EQ(s.right, 256.0f);
    EXPECT_FLOAT_EQ(s.bottom, 0.0f);
    EXPECT_FLOAT_EQ(s.top, 512.0f);
    EXPECT_EQ(b.w.sprites[1].id, 182u);
    EXPECT_EQ(b.w.sprites[1].texture, 1u);  // the "no texture" entry
    EXPECT_EQ(world_find_sprite(180, b.w), &b.w.sprites[0]);
    EXPECT_EQ(world_find_sprite(181, b.w), nullptr);
}

TEST(sprites_build, level_without_sprite_textures_drops_sprite_items) {
    lw::level desc = lw::sample_level(lw::tr2);
    desc.sprite_textures.clear();
    desc.sprite_sequences.clear();
    for (lw::room& r : desc.rooms) r.sprites.clear();
    built_world b(desc);
    EXPECT_EQ(b.w.sprite_count, 0u);
    EXPECT_TRUE(b.w.sprites.empty());
    EXPECT_EQ(b.w.rooms[2].sprite_count, 0u);
}

// Every item keeps its flags, whether it has a model, a sprite or nothing:
// bits 9-13 are the mask, bit 8 invisibility, and a full mask starts the
// item active with its mask cleared and reversed.
TEST(items_build, every_item_keeps_its_flags) {
    lw::level desc = lw::sample_level(lw::tr1);
    const struct {
        uint16_t flags;
        uint8_t mask, invisible, active, reversed;
    } cases[] = {
        {0x0000, 0, 0, 0, 0}, {0x0600, 3, 0, 0, 0}, {0x0100, 0, 1, 0, 0},
        {0x3E00, 0, 0, 1, 1}, {0x3F00, 0, 1, 1, 1}, {0xC000 | 0x2000, 16, 0, 0, 0},
    };
    lw::entity model_item;
    for (const lw::entity& e : desc.entities)
        if (e.object_id == lw::sample::creature_id) model_item = e;
    desc.entities.clear();
    for (const auto& c : cases) {
        lw::entity e = model_item;
        e.flags = c.flags;
        desc.entities.push_back(e);
    }
    lw::entity nothing = model_item;
    nothing.object_id = 12345;  // no model, no sprite
    nothing.flags = 0x0100;
    desc.entities.push_back(nothing);
    built_world b(desc);
    ASSERT_EQ(b.w.level_items.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const level_item& item = b.w.level_items[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(item.flags, cases[i].flags);
        EXPECT_EQ(item.mask, cases[i].mask);
        EXPECT_EQ(item.invisible, cases[i].invisible);
        EXPECT_EQ(item.active, cases[i].active);
        EXPECT_EQ(item.reversed, cases[i].reversed);
        EXPECT_EQ(item.once, 0);
        EXPECT_EQ(item.object_id, static_cast<uint32_t>(model_item.object_id));
        EXPECT_EQ(item.entity, nullptr);  // the game's
    }
    EXPECT_EQ(b.w.level_items.back().object_id, 12345u);
    EXPECT_EQ(b.w.level_items.back().invisible, 1);
    EXPECT_EQ(b.w.items.size(), std::size(cases));
}

TEST(world_choose_sky, model_by_generation) {
    world w;
    world_init(w);
    w.models.resize(4);
    w.models[0].id = 254;
    w.models[1].id = 355;
    w.models[2].id = 454;
    w.models[3].id = 459;
    w.model_count = 4;
    struct {
        int32_t version;
        int model;  // -1: none
    } cases[] = {{0, -1}, {1, -1}, {2, -1}, {3, 0}, {4, 0}, {5, 1}, {6, 3}, {7, 3}, {8, 2}, {9, -1}};
    for (const auto& c : cases) {
        world_choose_sky(w, c.version);
        EXPECT_EQ(w.sky_model, c.model < 0 ? nullptr : &w.models[c.model]) << c.version;
    }
    w.models.resize(1);  // a level without the model gets no sky
    world_choose_sky(w, 5);
    EXPECT_EQ(w.sky_model, nullptr);
}

TEST(world_build, real_first_level) {
    REQUIRE_TEST_LEVELS(files);
    std::string path;
    for (const std::string& f : files)
        if (f.size() >= 10 && f.compare(f.size() - 10, 10, "LEVEL1.PHD") == 0) path = f;
    if (path.empty()) GTEST_SKIP() << "LEVEL1.PHD is not among the test levels";

    built_world b;
    ASSERT_EQ(fatal_message_of([&] {
                  open_level(b.level, path.c_str(), detect_level_version(path.c_str()));
                  convert_textiles(b.level);
                  world_build(b.w, b.level);
              }),
              "");
    world& w = b.w;
    EXPECT_EQ(w.room_count, 38u);
    EXPECT_EQ(w.mesh_count, 217u);
    EXPECT_EQ(w.model_count, 42u);
    EXPECT_EQ(w.sprite_count, b.level.sprite_textures.count());
    EXPECT_EQ(w.sky_model, nullptr);
    uint32_t faces = 0, cells = 0, listed = 0;
    for (const room& r : w.rooms) {
        ASSERT_NE(r.mesh, nullptr) << r.index;
        faces += r.mesh->polygon_count;
        EXPECT_EQ(r.sector_count, r.sectors.size());
        EXPECT_GT(r.near_count, 0) << r.index;
        EXPECT_LE(r.near_count, room_near_capacity);
        for (uint16_t i = 0; i < r.near_count; ++i) EXPECT_NE(r.near_rooms[i], &r);
        for (const portal& p : r.portals) {
            // The portal's plane has the owner's box centre in front of it.
            vector3 c = (r.box_min + r.box_max) * 0.5f;
            EXPECT_GT(plane_distance(p.plane, c), 0.0f) << r.index;
        }
        for (const sector& s : r.sectors) {
            ++cells;
            listed += s.floor_polygon_count > 0;
        }
    }
    EXPECT_GT(faces, 1000u);
    EXPECT_GT(listed, cells / 4);
    // Lara's model: one bone per mesh, poses for every key frame.
    const animated_model* lara = world_find_model(w, 0);
    ASSERT_NE(lara, nullptr);
    EXPECT_EQ(lara->mesh_count, 15);
    EXPECT_GT(lara->animation_count, 100);
    EXPECT_EQ(lara->poses.size(), static_cast<size_t>(lara->frame_count) * lara->mesh_count);
    EXPECT_TRUE(b.level.frame_data.empty());

    // Its floor data decodes whole; two cells end the level, as the earlier
    // scan found; the triggers name items of the level.
    EXPECT_EQ(w.floor_data_errors, 0u);
    uint32_t ends = 0, triggers = 0;
    for (const room& r : w.rooms)
        for (const sector& s : r.sectors) {
            ends += s.end_level_trigger;
            triggers += s.trigger_count;
        }
    EXPECT_EQ(ends, 2u);
    EXPECT_EQ(triggers, 110u);
    EXPECT_EQ(w.triggers.size(), 110u);
    ASSERT_EQ(w.level_items.size(), b.level.entities.count());
    for (const floor_action& a : w.trigger_actions) {
        if (a.action != action_item) continue;
        EXPECT_LT(a.parameter, w.level_items.size());
    }
}

}  // namespace
