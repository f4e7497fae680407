// Building the level's items into entities: the player, placed entities with
// their rooms and volumes, sprite items, dropped items, the first
// generation's skipped id 83, the two script queries, and the player's skin
// and joint meshes of the later generations. The sprite search, which uses
// an index, is checked against a plain scan, and large crafted inputs must
// still build.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <random>

#include "game/entities_build.h"
#include "game/entity.h"
#include "support/temp_workdir.h"
#include "world/player_skin.h"
#include "world/scripts.h"
#include "world/world_fixtures.h"

namespace {

using world_test::read_written;
using world_test::world_of_file;

const char* const collide_script =
    "function GetEntityCollideFlag(version, id)\n"
    "  if id == 35 then return 0x12345 end\n"
    "  return 0\n"
    "end\n";
const char* const override_script =
    "function GetOverridedID(version, id)\n"
    "  if id == 77 then return 35 end\n"
    "  return id\n"
    "end\n";

// Runs in a fresh folder holding the two scripts, as the engine's working
// folder does.
class entities_test : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory("scripts");
        std::ofstream(collide_script_path) << collide_script;
        std::ofstream(override_script_path) << override_script;
    }

private:
    temp_workdir dir_{"entities_test"};
};

// A level record and the world built from it with its entities.
struct built {
    tr_level level;
    world w;
    fatal_catcher catcher;

    explicit built(const lw::level& desc) {
        world_init(w);
        read_written(level, desc);
        world_build(w, level);
        entities_build(w);
    }
    ~built() {
        entities_release(w);
        world_release(w);
        release_level(level);
    }
};

int times_listed(const room& r, const entity* e) {
    int n = 0;
    for (const object_ref* ref = r.objects; ref; ref = ref->next)
        if (ref->object == e) n++;
    return n;
}

int listed_anywhere(const world& w, const entity* e) {
    int n = 0;
    for (const room& r : w.rooms) n += times_listed(r, e);
    return n;
}

std::vector<const entity*> entity_list(const world& w) {
    std::vector<const entity*> out;
    for (const entity* e = w.entities; e; e = e->next) out.push_back(e);
    return out;
}

const entity* entity_of_item(const world& w, uint32_t item) {
    for (const entity* e = w.entities; e; e = e->next)
        if (e->id == item) return e;
    return nullptr;
}

lw::entity item(int16_t object_id, int16_t room, int32_t x, int32_t z) {
    lw::entity e;
    e.object_id = object_id;
    e.room = room;
    e.position = {x, 0, z};
    e.angle = 0x4000;
    return e;
}

// The sample level with a model for id 83 (a still pose) and these items
// after its own three (player, creature, sprite item):
//   3: id 83 in room 1        4: id 500, neither model nor sprite
//   5: the creature, room 7   6: sprite item 181 in room 9 (no such room)
//   7: id 77, no model: the override script names the creature's
lw::level items_level(int32_t version) {
    lw::level l = lw::sample_level(version);
    lw::moveable m;
    m.object_id = 83;
    m.num_meshes = 1;
    m.starting_mesh = 4;
    m.mesh_tree_offset = 8;
    m.animation_index = lw::sample::player_animations + lw::sample::creature_animations;
    l.moveables.push_back(m);
    l.entities.push_back(item(83, 1, 5000, 1500));
    l.entities.push_back(item(500, 0, 2000, 2000));
    l.entities.push_back(item(lw::sample::creature_id, 7, 4500, 2500));
    l.entities.push_back(item(lw::sample::second_sprite_id, 9, 8000, 2000));
    l.entities.push_back(item(77, 1, 6000, 2500));
    return l;
}

TEST_F(entities_test, PlayerStandsInAnimation103OutsideEveryList) {
    const lw::level desc = lw::sample_level(lw::tr1);
    built b(desc);
    const entity* player = b.w.player;
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->id, 0u);
    EXPECT_EQ(player->model, world_find_model(b.w, 0));
    EXPECT_EQ(player->anim, 103);
    EXPECT_EQ(player->frame, 0);
    EXPECT_EQ(player->anim_time, 0.0f);
    EXPECT_EQ(player->movetype, 4);
    EXPECT_EQ(player->collide, 4);
    EXPECT_EQ(player->volume->kind, volume_box);
    EXPECT_EQ(player->ref->room, &b.w.rooms[0]);
    EXPECT_EQ(listed_anywhere(b.w, player), 0);
    for (const entity* e : entity_list(b.w)) EXPECT_NE(e, player);
    const vector3 p = entity_position(*player);
    const lw::vertex32& placed = desc.entities[0].position;
    const vector3 expected = world_of_file(placed.x, placed.y, placed.z);
    EXPECT_EQ(p.x, expected.x);
    EXPECT_EQ(p.y, expected.y);
    EXPECT_EQ(p.z, expected.z);
    EXPECT_FLOAT_EQ(player->rot.x, b.level.entities[0].angle);
}

TEST_F(entities_test, ItemsArePlacedDroppedOrShownAsSprites) {
    built b(items_level(lw::tr1));
    const world& w = b.w;
    // Creature (item 1), the creature with no room (5) and the stand-in (7);
    // id 83 (3) is skipped by the first generation.
    EXPECT_EQ(w.entity_count, 3);
    ASSERT_EQ(entity_list(w).size(), 3u);
    EXPECT_EQ(entity_of_item(w, 3), nullptr);
    EXPECT_EQ(entity_of_item(w, 4), nullptr);
    EXPECT_EQ(entity_of_item(w, 6), nullptr);

    const entity* creature = entity_of_item(w, 1);
    ASSERT_NE(creature, nullptr);
    EXPECT_EQ(creature->model, world_find_model(const_cast<world&>(w), lw::sample::creature_id));
    EXPECT_EQ(creature->ref->room, &w.rooms[1]);
    EXPECT_EQ(times_listed(w.rooms[1], creature), 1);
    EXPECT_EQ(creature->anim, 0);
    EXPECT_EQ(creature->movetype, 0);
    EXPECT_EQ(creature->collide, 0x2345);  // the script's answer kept to 16 bits
    EXPECT_EQ(creature->volume->kind, volume_box);
    // The volume is the first key frame's box placed by the transform.
    const key_frame& f = creature->model->animations[0].frames[0];
    vector3 centre;
    transform_point(centre, creature->transform, f.center);
    EXPECT_NEAR(creature->volume->world_centre.x, centre.x, 1e-3f);
    EXPECT_NEAR(creature->volume->world_centre.y, centre.y, 1e-3f);

    const entity* roomless = entity_of_item(w, 5);
    ASSERT_NE(roomless, nullptr);
    EXPECT_EQ(roomless->ref->room, nullptr);
    EXPECT_EQ(listed_anywhere(w, roomless), 0);

    const entity* stand_in = entity_of_item(w, 7);
    ASSERT_NE(stand_in, nullptr);
    EXPECT_EQ(stand_in->model, creature->model);
    EXPECT_EQ(times_listed(w.rooms[1], stand_in), 1);

    // Newest first.
    EXPECT_EQ(w.entities, stand_in);
}

TEST_F(entities_test, SpriteItemsJoinTheirRoomsSprites) {
    lw::level desc = items_level(lw::tr1);
    const size_t own_sprites = desc.rooms[2].sprites.size();
    built b(desc);
    const room& r = b.w.rooms[2];
    ASSERT_EQ(r.sprites.size(), own_sprites + 1);
    EXPECT_EQ(r.sprite_count, r.sprites.size());
    const room_sprite& s = r.sprites.back();
    ASSERT_NE(s.sprite, nullptr);
    EXPECT_EQ(s.sprite->id, static_cast<uint32_t>(lw::sample::sprite_item_id));
    EXPECT_EQ(s.drawn, 0);
    const lw::vertex32& placed = desc.entities[2].position;  // the sample's sprite item
    const vector3 expected = world_of_file(placed.x, placed.y, placed.z);
    EXPECT_EQ(s.position.x, expected.x);
    EXPECT_EQ(s.position.y, expected.y);
    EXPECT_EQ(s.position.z, expected.z);
    // The second sprite item names a room the level lacks: dropped.
    size_t total = 0;
    for (const room& other : b.w.rooms) total += other.sprites.size();
    size_t level_sprites = 0;
    for (const auto& lr : desc.rooms) level_sprites += lr.sprites.size();
    EXPECT_EQ(total, level_sprites + 1);
}

TEST_F(entities_test, Id83IsPlacedOutsideTheFirstGeneration) {
    for (int32_t version : {lw::tr1, lw::tr1_tub, lw::tr2, lw::tr3}) {
        built b(items_level(version));
        const bool first = version < lw::tr2;
        EXPECT_EQ(entity_of_item(b.w, 3) != nullptr, !first) << version;
        EXPECT_EQ(b.w.entity_count, first ? 3 : 4) << version;
    }
}

TEST_F(entities_test, WithoutScriptsNothingIsSubstitutedOrCollides) {
    std::filesystem::remove_all("scripts");
    built b(items_level(lw::tr1));
    EXPECT_EQ(entity_of_item(b.w, 7), nullptr);  // no stand-in, no sprite: dropped
    const entity* creature = entity_of_item(b.w, 1);
    ASSERT_NE(creature, nullptr);
    EXPECT_EQ(creature->collide, 0);
    EXPECT_EQ(b.w.entity_count, 2);
}

// An override answer of 0, whether returned or the result of a failure,
// names no stand-in: it must not hand the item the player's model.
TEST_F(entities_test, OverrideAnswerOfZeroSubstitutesNothing) {
    const char* const bodies[] = {
        "return 0",
        "error('broken')",
        "return nil",
        "return 'thirty-five'",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        std::ofstream(override_script_path) << "function GetOverridedID(version, id)\n  " << body << "\nend\n";
        built b(items_level(lw::tr1));
        EXPECT_EQ(entity_of_item(b.w, 4), nullptr);  // id 500
        EXPECT_EQ(entity_of_item(b.w, 7), nullptr);  // id 77
        EXPECT_EQ(b.w.entity_count, 2);
        for (const entity* e : entity_list(b.w)) EXPECT_NE(e->model, world_find_model(b.w, 0));
    }
}

TEST_F(entities_test, SecondPlayerItemReplacesTheFirst) {
    lw::level desc = items_level(lw::tr1);
    const uint32_t second = static_cast<uint32_t>(desc.entities.size());
    desc.entities.push_back(item(0, 2, 9000, 1500));
    built b(desc);
    ASSERT_NE(b.w.player, nullptr);
    EXPECT_EQ(b.w.player->id, second);
    EXPECT_EQ(b.w.player->ref->room, &b.w.rooms[2]);
    EXPECT_EQ(b.w.player->anim, 103);
    EXPECT_EQ(b.w.entity_count, 3);
    EXPECT_EQ(listed_anywhere(b.w, b.w.player), 0);
}

TEST_F(entities_test, ReleaseEmptiesTheEntitiesAndThePlayer) {
    built b(items_level(lw::tr1));
    entities_release(b.w);
    EXPECT_EQ(b.w.entities, nullptr);
    EXPECT_EQ(b.w.entity_count, 0);
    EXPECT_EQ(b.w.player, nullptr);
}

// --- skin and joint meshes ------------------------------------------------

lw::mesh triangle_mesh(const lw::vertex16 (&v)[3], uint16_t texture) {
    lw::mesh m;
    m.vertices = {v[0], v[1], v[2]};
    m.normals = {{0, -16384, 0}, {16384, 0, 0}, {0, 0, 16384}};
    lw::face3 f;
    f.vertices[0] = 0, f.vertices[1] = 1, f.vertices[2] = 2;
    f.texture = texture;
    m.textured_triangles.push_back(f);
    m.collision_size = 100;
    return m;
}

// Bone 2 of the player lies at file offset (280, -100, 0) from its parent.
// Its joint triangle has one vertex 1 unit from a corner of the skin's bone
// 2 cube (half size 90), one that lands 1 unit from a corner of the skin's
// bone 0 cube (half size 150) once the bone offset is added, and one far
// from everything.
const lw::vertex16 joint_vertices[3] = {{91, 90, 90}, {150 - 280 + 1, 150 + 100, 150}, {1000, 1000, 1000}};

// Models 0 (player: cubes 200, 100, 80), `skin` (cubes 150, 120, 90) and,
// when `joints` is nonzero, the joint model (cubes 150, 120, the triangle).
lw::level skin_level(int32_t version, uint32_t skin, uint32_t joints, uint32_t other = 0) {
    lw::level l = lw::minimal_level(version);
    const int16_t halves[6] = {200, 100, 80, 150, 120, 90};
    for (int16_t h : halves) l.meshes.push_back(lw::cube_mesh(h, 1));
    l.meshes.push_back(lw::cube_mesh(150, 2));
    l.meshes.push_back(lw::cube_mesh(120, 2));
    l.meshes.push_back(triangle_mesh(joint_vertices, 2));
    for (uint32_t i = 0; i < l.meshes.size(); ++i) l.mesh_pointers.push_back(i);
    l.mesh_trees = {{2, {0, -300, 0}}, {1, {280, -100, 0}}};
    uint32_t frame = lw::add_key_frame(l, {0, 0, 0}, 200);
    lw::animation a;
    a.frame_offset = frame;
    a.frame_size = lw::frame_words(version, 3);
    l.animations.push_back(a);

    auto add_model = [&](uint32_t id, uint16_t first_mesh, uint16_t anim) {
        lw::moveable m;
        m.object_id = id;
        m.num_meshes = 3;
        m.starting_mesh = first_mesh;
        m.animation_index = anim;
        l.moveables.push_back(m);
    };
    add_model(0, 0, 0);
    // Sorted by id; ids past the one animation get a still pose.
    std::vector<std::pair<uint32_t, uint16_t>> rest = {{skin, 3}};
    if (joints) rest.push_back({joints, 6});
    if (other) rest.push_back({other, 0});
    std::sort(rest.begin(), rest.end());
    for (const auto& [id, first] : rest) add_model(id, first, 1);

    l.entities.push_back(item(0, 0, 1536, 1536));
    return l;
}

const render_mesh* world_mesh(const world& w, uint32_t index) { return &w.meshes[index]; }

TEST_F(entities_test, FourthGenerationPlayerTakesSkinAndJointMeshes) {
    for (int32_t version : {lw::tr4, lw::tr5}) {
        SCOPED_TRACE(version);
        built b(skin_level(version, 8, 9));
        const animated_model* player = b.w.player->model;
        ASSERT_EQ(player->bones.size(), 3u);
        for (uint32_t k = 0; k < 3; ++k) {
            EXPECT_EQ(player->bones[k].mesh, world_mesh(b.w, 3 + k)) << k;
            EXPECT_EQ(player->bones[k].joint_mesh, world_mesh(b.w, 6 + k)) << k;
        }
        // The joint cubes lie exactly on their own bones' skin cubes.
        for (uint32_t k = 0; k < 2; ++k) {
            const render_mesh& j = *player->bones[k].joint_mesh;
            size_t corners = 0;
            for (uint32_t f = 0; f < j.polygon_count; ++f) corners += j.polygons[f].vertex_count;
            ASSERT_EQ(j.vertex_links.size(), corners);
            for (uint8_t link : j.vertex_links) EXPECT_EQ(link, 1);
        }

        const render_mesh& tri = *player->bones[2].joint_mesh;
        ASSERT_EQ(tri.polygon_count, 1u);
        ASSERT_EQ(tri.vertex_links.size(), 3u);
        const polygon& face = tri.polygons[0];
        const vector3 offset = player->bones[2].offset;
        int seen[3] = {0, 0, 0};
        for (uint32_t v = 0; v < 3; ++v) {
            const uint8_t link = tri.vertex_links[v];
            ASSERT_LT(link, 3);
            seen[link]++;
            const vector3 p = polygon_position(face, v);
            if (link == 1) {
                EXPECT_VEC3_NEAR(p, world_of_file(90, 90, 90), 1e-3f);
                // The normal is the skin vertex's own.
                const render_mesh& skin2 = *player->bones[2].mesh;
                int32_t u = mesh_find_vertex_near(skin2, p);
                ASSERT_GE(u, 0);
                EXPECT_NEAR(face.normals[3 * v], skin2.normals[3 * u], 1e-5f);
                EXPECT_NEAR(face.normals[3 * v + 2], skin2.normals[3 * u + 2], 1e-5f);
            } else if (link == 2) {
                EXPECT_VEC3_NEAR(p + offset, world_of_file(150, 150, 150), 1e-3f);
            } else {
                EXPECT_VEC3_NEAR(p, world_of_file(1000, 1000, 1000), 1e-3f);
            }
        }
        EXPECT_EQ(seen[0], 1);
        EXPECT_EQ(seen[1], 1);
        EXPECT_EQ(seen[2], 1);
    }
}

TEST_F(entities_test, FourthGenerationWithoutJointModelLinksNothing) {
    built b(skin_level(lw::tr4, 8, 0));
    const animated_model* player = b.w.player->model;
    for (uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(player->bones[k].mesh, world_mesh(b.w, 3 + k));
        EXPECT_EQ(player->bones[k].joint_mesh, nullptr);
    }
    for (const render_mesh& m : b.w.meshes) EXPECT_TRUE(m.vertex_links.empty());
}

TEST_F(entities_test, ThirdGenerationSkinAlsoDressesModel11) {
    built b(skin_level(lw::tr3, 315, 0, 11));
    const animated_model* player = b.w.player->model;
    const animated_model* eleven = world_find_model(b.w, 11);
    ASSERT_NE(eleven, nullptr);
    for (uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(player->bones[k].mesh, world_mesh(b.w, 3 + k)) << k;
        EXPECT_EQ(eleven->bones[k].mesh, world_mesh(b.w, 3 + k)) << k;
        EXPECT_EQ(player->bones[k].joint_mesh, nullptr);
    }
}

TEST_F(entities_test, EarlierGenerationsKeepThePlayersMeshes) {
    for (int32_t version : {lw::tr1, lw::tr2}) {
        built b(skin_level(version, 8, 9));
        const animated_model* player = b.w.player->model;
        for (uint32_t k = 0; k < 3; ++k) {
            EXPECT_EQ(player->bones[k].mesh, world_mesh(b.w, k)) << version;
            EXPECT_EQ(player->bones[k].joint_mesh, nullptr) << version;
        }
    }
}

// --- searches by index against plain scans ---------------------------------

TEST_F(entities_test, SpriteItemsTakeTheFirstSpriteOfTheirId) {
    lw::level l = lw::minimal_level(lw::tr1);
    l.sprite_textures.resize(6);
    // Ids by sprite: 0, 180, 7, 181, 180, 0 (ids 180 and 0 twice).
    l.sprite_sequences = {{180, -1, 1}, {181, -1, 3}, {180, -1, 4}, {7, -1, 2}, {9, -1, -1}, {9, -1, 6}};
    const int16_t ids[] = {181, 180, 7, 0, 9, 5, -3, 180, 182};
    for (int16_t id : ids) l.entities.push_back(item(id, 0, 1536, 1536));
    built b(l);
    const room& r = b.w.rooms[0];
    // Every item whose id has a sprite (0 too: the level has no player model).
    std::vector<const sprite*> expected;
    for (int16_t id : ids)
        if (const sprite* s = world_find_sprite(id, b.w)) expected.push_back(s);
    ASSERT_EQ(expected.size(), 5u);
    ASSERT_EQ(r.sprites.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(r.sprites[i].sprite, expected[i]) << i;
    EXPECT_EQ(r.sprites[1].sprite, &b.w.sprites[1]);  // 180: the first of sprites 1 and 4
    EXPECT_EQ(r.sprites[3].sprite, &b.w.sprites[0]);  // 0: sprite 0, not 5
}

// Tens of thousands of sprite items searching as many sprites, which a
// plain scan takes seconds over, build at once.
TEST_F(entities_test, ManySpriteItemsBuild) {
    lw::level l = lw::minimal_level(lw::tr1);
    // Id 200 is the furthest a sequence reaches, id 201 has no sprite.
    const int sprites = 60000;
    l.sprite_textures.resize(sprites);
    l.sprite_sequences = {{200, -1, 32767}};
    for (int i = 0; i < sprites; ++i) l.entities.push_back(item(i % 2 ? 200 : 201, 0, 1536, 1536));
    built b(l);
    EXPECT_EQ(b.w.rooms[0].sprites.size(), static_cast<size_t>(sprites / 2));
}

}  // namespace
