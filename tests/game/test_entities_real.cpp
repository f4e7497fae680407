// Real first-generation levels (ENGINE_TEST_LEVELS): every item becomes the
// player, an entity, a room sprite or nothing, as its object id, its room
// and the level's models and sprites decide; the player stands in
// animation 103. Built without scripts, so nothing is substituted.
#include <gtest/gtest.h>

#include <map>

#include "game/entities_build.h"
#include "game/entity.h"
#include "level/level_file.h"
#include "support/temp_workdir.h"
#include "support/test_levels.h"
#include "world/world.h"
#include "world/world_fixtures.h"

namespace {

// Builds the entities of real levels whose version code is below 3 and checks them against a
// prediction made from the raw item table. For each level the test loads a fresh world and runs
// entities_build, then counts what the items should have become. It then walks the world's entity
// list, each room's object list and sprites, and finally the player, comparing them with those
// counts. entities_release comes last because the checks before it still read the entities.
class real_entities_test : public ::testing::Test {
private:
    temp_workdir dir_{"entities_real"};  // no scripts here
};

// Searches the level's own model table, so this part of the prediction does not lean on the world
// that is being checked.
bool level_has_model(const tr_level& level, int32_t id) {
    for (const tr_moveable& m : level.moveables)
        if (static_cast<int32_t>(m.object_id) == id) return true;
    return false;
}

TEST_F(real_entities_test, EveryItemIsPlacedOrDroppedByTheRules) {
    REQUIRE_TEST_LEVELS(files);
    int checked = 0;
    for (const std::string& path : files) {
        const int32_t code = detect_level_version(path.c_str());
        if (code >= 3) continue;
        SCOPED_TRACE(path);
        world_test::built_world built(path, code);
        const tr_level& level = built.level;
        world& w = built.w;
        entities_build(w);

        int expected_entities = 0;
        int expected_player_item = -1;
        std::map<uint32_t, int> expected_sprites;  // room -> sprite items
        std::map<uint32_t, int> expected_listed;   // room -> entities in its list
        for (uint32_t i = 0; i < level.entities.count(); ++i) {
            const tr_entity& item = level.entities[i];
            // A bad room has two outcomes: an item with a model still counts as an entity but is
            // in no room's list, while a sprite item is dropped altogether.
            const bool room_ok = item.room >= 0 && static_cast<uint32_t>(item.room) < w.room_count;
            if (level_has_model(level, item.object_id)) {
                if (item.object_id == 0) {
                    // A later item with id 0 overwrites an earlier one, so the last is the
                    // expected player.
                    expected_player_item = static_cast<int>(i);
                } else if (item.object_id != 83) {
                    // An item with id 83 makes nothing even when its model exists, and it does not
                    // fall through to the sprite lookup either.
                    expected_entities++;
                    if (room_ok) expected_listed[item.room]++;
                }
            } else if (world_find_sprite(item.object_id, w) && room_ok) {
                expected_sprites[item.room]++;
            }
        }

        EXPECT_EQ(w.entity_count, expected_entities);
        int in_list = 0;
        for (const entity* e = w.entities; e; e = e->next) {
            in_list++;
            // Stops the test here, because the id is used as an index into the item table on the
            // next line.
            ASSERT_LT(e->id, level.entities.count());
            const tr_entity& item = level.entities[e->id];
            ASSERT_NE(e->model, nullptr);
            EXPECT_EQ(static_cast<int32_t>(e->model->id), item.object_id);
            EXPECT_NE(item.object_id, 83);
            EXPECT_EQ(e->anim, 0);
            EXPECT_EQ(e->frame, 0);
            EXPECT_EQ(e->collide, 0);
        }
        EXPECT_EQ(in_list, expected_entities);

        for (room& r : w.rooms) {
            int listed = 0;
            for (const object_ref* ref = r.objects; ref; ref = ref->next) {
                EXPECT_EQ(ref->kind, object_entity);
                EXPECT_EQ(static_cast<const entity*>(ref->object)->ref->room, &r);
                EXPECT_NE(ref->object, w.player);
                listed++;
            }
            // Indexing the map adds a zero for a room no item was counted in, so empty rooms are
            // checked as well.
            EXPECT_EQ(listed, expected_listed[r.index]) << "room " << r.index;
            const uint32_t own = level.rooms[r.index].sprites.count();
            // Item sprites are added to those the room already has in the level: 2 of its own and
            // 1 item give 3.
            EXPECT_EQ(r.sprites.size(), own + expected_sprites[r.index]) << "room " << r.index;
            EXPECT_EQ(r.sprite_count, r.sprites.size());
        }

        ASSERT_GE(expected_player_item, 0) << "a real level has a player item";
        ASSERT_NE(w.player, nullptr);
        EXPECT_EQ(w.player->id, static_cast<uint32_t>(expected_player_item));
        EXPECT_EQ(w.player->model, world_find_model(w, 0));
        // Index 103 exists only when there are at least 104 animations.
        ASSERT_GT(w.player->model->animation_count, 103);
        EXPECT_EQ(w.player->anim, 103);
        EXPECT_EQ(w.player->frame, 0);
        EXPECT_EQ(w.player->movetype, 4);
        EXPECT_NE(w.player->ref->room, nullptr);

        entities_release(w);
        checked++;
    }
    // Without a matching level nothing was compared, so the test reports a skip rather than a
    // pass.
    if (checked == 0) GTEST_SKIP() << "no first-generation level among the test levels";
}

}  // namespace
