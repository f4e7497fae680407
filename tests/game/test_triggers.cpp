// The level's triggers: the masks items keep, and on the written trigger
// level (level_writer/trigger_levels.h) with the real physics a trigger that
// opens the door the player was stopped at, the trigger types by where the
// player is, and a switch worked with Ctrl.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/cvar.h"
#include "game/control.h"
#include "game/entity.h"
#include "game/game_update.h"
#include "game/triggers.h"
#include "level/level_file.h"
#include "level/textiles.h"
#include "level_writer/demo_level.h"
#include "level_writer/sample_levels.h"
#include "level_writer/trigger_levels.h"
#include "level_writer/write_level.h"
#include "physics/physics.h"
#include "played_level.h"
#include "support/fatal_catcher.h"
#include "world/flipmap.h"
#include "world/floor_data.h"
#include "world/world.h"
#include "world/world_build.h"

namespace {

namespace ts = lw::trigger_sample;
// Fixed step of the runs below. The play loops count time up from 0, so play(frame) makes exactly
// one step.
constexpr float frame = 1.0f / 60.0f;

// --- masks -------------------------------------------------------------------

struct mask_step {
    // A mask of 0 means the step triggers nothing and only lets then_seconds pass.
    uint8_t mask, timer, once;
    trigger_mask_op op;
    float then_seconds;  // time run after the trigger
    bool active;         // afterwards
};

struct mask_case {
    const char* name;
    // Bits 9 to 13 hold the mask the item starts with: 0x0600 >> 9 is 0x03, and 0x3E00 >> 9 is the
    // full 0x1F.
    uint16_t flags;      // the item's file flags
    uint32_t object_id;  // first generation numbers
    std::vector<mask_step> steps;
};

constexpr trigger_mask_op set = trigger_mask_op::set, toggle = trigger_mask_op::toggle,
                          clear = trigger_mask_op::clear;

// An item is active while its five mask bits are all set: 0x03 | 0x1C gives 0x1F. Toggle xors, so
// 0x1F twice leaves 0. Clear removes bits, so 0x1F without 0x10 is 0x0F and inactive. A 2 second
// timer still holds after 1.5 seconds and has run out after 2.5. An item set with once ignores
// later clears, toggles and its timer. One whose file mask is full works in reverse: active
// untouched, inactive when set, active again once bit 0x01 is cleared.
const mask_case mask_cases[] = {
    {"or_completes_the_mask", 0, 9, {{0x03, 0, 0, set, 0, false}, {0x1C, 0, 0, set, 0, true}, {0x1F, 0, 0, set, 0, true}}},
    {"xor_from_switches", 0, 9, {{0x1F, 0, 0, toggle, 0, true}, {0x1F, 0, 0, toggle, 0, false}, {0x01, 0, 0, toggle, 0, false}}},
    {"antipad_clears", 0, 9, {{0x1F, 0, 0, set, 0, true}, {0x10, 0, 0, clear, 0, false}, {0x10, 0, 0, set, 0, true}}},
    {"file_mask_counts", 0x0600, 9, {{0x1C, 0, 0, set, 0, true}}},
    {"timer_deactivates", 0, 9, {{0x1F, 2, 0, set, 1.5f, true}, {0x00, 0, 0, set, 1.0f, false}, {0x1F, 0, 0, set, 5, true}}},
    {"once_stays_as_it_is", 0, 9, {{0x1F, 3, 1, set, 4.0f, true}, {0x1F, 0, 0, clear, 0, true}, {0x1F, 0, 0, toggle, 0, true}}},
    {"started_active_is_reversed", 0x3E00, 9, {{0x00, 0, 0, set, 0, true}, {0x1F, 0, 0, set, 0, false}, {0x01, 0, 0, clear, 0, true}}},
    {"bridges_never", 0, 68, {{0x1F, 0, 0, set, 0, false}, {0x1F, 0, 0, toggle, 0, false}}},
};

// Runs the mask logic on a bare world with a single item, without a level, an entity or physics.
class trigger_masks : public testing::TestWithParam<mask_case> {
protected:
    void SetUp() override {
        // The cvars are global to the process, so the defaults are registered only when an earlier
        // test has not done it.
        if (!cvar_find("triggers")) cvar_register_defaults();
        cvar_set_value("triggers", 1.0f);
        world_init(w_);
        // The object ids of the cases are first generation numbers, so the world has to be of that
        // generation for 68 to mean a bridge.
        w_.game_version = lw::tr1;
    }
    void TearDown() override {
        world_release(w_);
        cvar_set_value("triggers", 0.0f);
    }
    world w_;
};

TEST_P(trigger_masks, activate_items) {
    const mask_case& c = GetParam();
    w_.level_items.resize(1);
    w_.level_items[0].object_id = c.object_id;
    level_item_set_flags(w_.level_items[0], c.flags);
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const mask_step& s = c.steps[i];
        SCOPED_TRACE(i);
        if (s.mask) item_trigger(w_, 0, s.mask, s.timer, s.once, s.op);
        // Quarter seconds add up exactly in a float, so 1.5 seconds are exactly 6 updates and 1.0
        // second exactly 4.
        for (float t = 0; t < s.then_seconds; t += 0.25f) triggers_update(w_, 0.25f);
        EXPECT_EQ(w_.level_items[0].active != 0, s.active);
    }
}

INSTANTIATE_TEST_SUITE_P(cases, trigger_masks, testing::ValuesIn(mask_cases),
                         [](const testing::TestParamInfo<mask_case>& info) { return info.param.name; });

// A plain TEST_F on the parameterised fixture: it runs once and has no case, so it must not call
// GetParam. Index 7 lies past the single item, which has to stay inactive.
TEST_F(trigger_masks, items_out_of_range_are_ignored) {
    w_.level_items.resize(1);
    item_trigger(w_, 7, 0x1F, 0, 0, set);
    item_set_active(w_, 7, true);
    EXPECT_EQ(w_.level_items[0].active, 0);
}

// --- the trigger level ---------------------------------------------------------

class trigger_level_test : public ::testing::Test {
protected:
    // Loads the trigger level with a pad of the given type. The ASSERTs leave only this helper,
    // not the test that called it, so a failed load is reported but the test body goes on.
    void open(uint16_t pad_type, float triggers = 1.0f) {
        played_level_open();
        cvar_set_value("triggers", triggers);
        std::vector<uint8_t> bytes = lw::write_level(lw::trigger_level(lw::tr1, pad_type));
        ASSERT_EQ(played_level_load_bytes(level_, bytes, lw::tr1), "");
        ASSERT_NE(engine_world.player, nullptr);
        ASSERT_NE(door(), nullptr);
        ASSERT_EQ(engine_world.floor_data_errors, 0u);
    }
    void TearDown() override {
        played_level_close(level_);
        // The cvar outlives the fixture, so it goes back to 0 for the tests that follow.
        cvar_set_value("triggers", 0.0f);
    }

    static entity* door() { return engine_world.level_items[ts::door_item].entity; }
    static entity* lever() { return engine_world.level_items[ts::switch_item].entity; }
    static entity& player() { return *engine_world.player; }
    // Tells whether the item is active, which turns true as soon as the trigger fires. The leaf
    // may still be swinging then, so tests that need it fully open also run some time and check
    // state_of.
    static bool door_open() { return engine_world.level_items[ts::door_item].active != 0; }

    // The player's feet at (x, y, z) facing heading (degrees, 0 north, 90 west).
    static void place(float x, float y, float z = 16.0f, float heading = 0.0f) {
        entity& p = player();
        entity_set_position(p, {x, y, z});
        p.rot = {heading, 0.0f, 0.0f};
        entity_update_transform(p);
        entity_place_body(engine_world, p);
        // Without this the speed of an earlier push would carry over to the new place.
        physics_body_set_velocity(p.body, {0, 0, 0});
    }
    // The game step without character control: the body is pushed along
    // +x at push units per second.
    static void play(float seconds, float push = 0.0f) {
        // Triggers run first, so a door activated in this step starts to move in the same step.
        // The push comes after the entity has followed its body and just before physics, so
        // contacts can still stop it.
        for (float t = 0; t < seconds; t += frame) {
            triggers_update(engine_world, frame);
            game_advance_entities(engine_world, frame);
            game_follow_player_body(engine_world);
            if (push != 0.0f) {
                // Only the sideways speed is replaced, in every step. Keeping v.z lets the body go
                // on falling under a push.
                vector3 v = physics_body_velocity(player().body);
                physics_body_set_velocity(player().body, {push, 0.0f, v.z});
            }
            physics_step(frame);
        }
        // The last physics step moved the body after the entity had followed it, so the entity
        // catches up before the test reads its position.
        game_follow_player_body(engine_world);
    }
    // The state the entity's animation is in.
    static uint32_t state_of(const entity& e) { return entity_animation(e)->state_id; }
    static sector& cell(int index, int ix, int iy) {
        ::room& r = engine_world.rooms[index];
        // Sectors are stored column by column with y running fastest: in a room of 6 sectors along
        // y, cell (4, 1) is 1 + 4 * 6 = 25.
        return r.sectors[iy + ix * r.sectors_y];
    }

    tr_level level_;
};

// The demo's vault: only its door leads in, and the switch on the shrine's
// west wall opens it.
TEST_F(trigger_level_test, the_demo_switch_opens_the_vault_door) {
    played_level_open();
    cvar_set_value("triggers", 1.0f);
    std::vector<uint8_t> bytes = lw::write_level(lw::demo_level());
    ASSERT_EQ(played_level_load_bytes(level_, bytes, lw::tr1), "");
    ASSERT_EQ(engine_world.floor_data_errors, 0u);
    namespace demo = lw::demo;
    const room& vault = engine_world.rooms[demo::vault];
    // With a single portal, reaching the vault proves the player went through the door.
    EXPECT_EQ(vault.portal_count, 1);
    const level_item& door = engine_world.level_items[demo::vault_door_item];
    ASSERT_NE(door.entity, nullptr);
    // Turns a place on the demo's plan into world coordinates, 16 units above the ground.
    auto at = [](float x, float y) { return vector3{x, y + demo::plan_y, demo::ground + 16.0f}; };
    const float leaf_x = 4096.0f;

    const vector3 before = at(3072, 16896);
    place(before.x, before.y, before.z, 270.0f);
    // Two seconds at 1500 would take the player 3000 units, from x 3072 to 6072, well past the
    // leaf at 4096, so only the door can hold it back.
    play(2.0f, 1500.0f);
    // The position is the capsule's centre, which stays a radius short of the leaf; 8 units are
    // slack for the contact.
    EXPECT_LT(entity_position(player()).x, leaf_x - player_capsule_radius + 8.0f);
    EXPECT_FALSE(door.active);

    const vector3 lever = at(2560, 17920);
    place(lever.x, lever.y, lever.z, 90.0f);
    // Ctrl is held for a few steps and let go, then 3 seconds give the lever and the door time to
    // finish their animations.
    control_state.key_ctrl = 1;
    play(0.1f);
    control_state.key_ctrl = 0;
    play(3.0f);
    EXPECT_TRUE(door.active);
    EXPECT_EQ(state_of(*door.entity), 1u);

    place(before.x, before.y, before.z, 270.0f);
    play(2.0f, 1500.0f);
    EXPECT_GT(entity_position(player()).x, leaf_x + player_capsule_radius);
    // The entity's room must have changed as well, not only its position.
    EXPECT_EQ(player().ref->room, &vault);
}

TEST_F(trigger_level_test, standing_on_the_trigger_opens_the_door_the_player_was_stopped_at) {
    open(trigger_plain);
    EXPECT_EQ(state_of(*door()), 0u);
    // The doorway: the cell beyond the leaf's edge of the item's cell, and
    // the matching cell beyond its portal.
    EXPECT_EQ(cell(0, 4, 1).door_solid, 1);
    // The doorway is marked on both sides of the portal, so the two rooms agree that it is shut;
    // the neighbouring cells checked next stay free.
    EXPECT_EQ(cell(1, 1, 1).door_solid, 1);
    EXPECT_EQ(cell(0, 4, 2).door_solid, 0);
    EXPECT_EQ(cell(0, 3, 1).door_solid, 0);
    place(-512, -4608);
    play(2.0f, 1500.0f);
    EXPECT_LT(entity_position(player()).x, ts::doorway_x - player_capsule_radius + 8.0f);
    // The lower bound shows that the player came right up to the leaf and was not held up by
    // something earlier.
    EXPECT_GT(entity_position(player()).x, ts::doorway_x - player_capsule_radius - 64.0f);
    EXPECT_FALSE(door_open());

    place(ts::pad_x, ts::pad_y);
    // A short run is enough to activate the item; the next one lets the door reach its open state,
    // when both doorway cells must be free again.
    play(0.2f);
    EXPECT_TRUE(door_open());
    play(2.0f);
    EXPECT_EQ(state_of(*door()), 1u);
    EXPECT_EQ(cell(0, 4, 1).door_solid, 0);
    EXPECT_EQ(cell(1, 1, 1).door_solid, 0);

    place(-512, -4608);
    play(2.0f, 1500.0f);
    // The player has left the pad by now, so this also shows that the door stays open without
    // anyone on it.
    EXPECT_GT(entity_position(player()).x, ts::doorway_x + player_capsule_radius);
    ASSERT_NE(player().ref->room, nullptr);
    EXPECT_EQ(player().ref->room->index, 1u);
}

// A door that shuts on the player in its doorway leaves it free to walk
// on; the doorway turns solid once the player is out, and stops it then.
TEST_F(trigger_level_test, a_door_shutting_on_the_player_lets_it_walk_out) {
    open(trigger_plain);
    place(ts::pad_x, ts::pad_y);
    // Long enough for the door to open fully, so the player can be put into a free doorway.
    play(2.0f);
    ASSERT_TRUE(door_open());
    const float doorway_centre = ts::doorway_x + 512.0f;
    place(doorway_centre, ts::pad_y);
    play(0.5f);
    // Clears the whole mask directly, since the player stands in the doorway and not on a pad.
    item_trigger(engine_world, ts::door_item, 0x1F, 0, 0, trigger_mask_op::clear);
    play(0.5f);
    EXPECT_FALSE(door_open());
    // The item is already inactive, but marking the cell solid has to wait for as long as the
    // player is inside it.
    EXPECT_EQ(cell(1, 1, 1).door_solid, 0) << "solid under the player";

    play(2.0f, 1500.0f);
    EXPECT_GT(entity_position(player()).x, 4000.0f) << "held in the doorway";
    EXPECT_EQ(cell(0, 4, 1).door_solid, 1);
    EXPECT_EQ(cell(1, 1, 1).door_solid, 1);

    // Pushes the player back west. The far edge of the doorway is one cell, 1024 units, beyond
    // doorway_x, and the centre may not get further in than a radius and 8 units.
    play(2.0f, -1500.0f);
    EXPECT_GT(entity_position(player()).x, ts::doorway_x + 1024.0f - player_capsule_radius - 8.0f)
        << "the shut doorway let the player back in";
}

// Only doors mark their doorways, in every generation (the later ones tell
// the kinds by their models): a switch standing free of its wall, moved one
// cell east, blocks nobody, and a shut trapdoor is a floor over its pit, an
// open one lets the player fall in.
class two_state_kinds : public trigger_level_test, public testing::WithParamInterface<int32_t> {
protected:
    void open_trapdoor_level(bool switch_moved) {
        played_level_open();
        cvar_set_value("triggers", 1.0f);
        lw::level desc = lw::trapdoor_level(GetParam());
        // The switch is moved in the description, before the level is written, so the loader sees
        // it as if it had been placed there.
        if (switch_moved) desc.entities[ts::switch_item].position.x += 1024;
        std::vector<uint8_t> bytes = lw::write_level(desc);
        ASSERT_EQ(played_level_load_bytes(level_, bytes, GetParam()), "");
        ASSERT_EQ(engine_world.floor_data_errors, 0u);
    }
    static level_item& trapdoor() { return engine_world.level_items[ts::trapdoor_item]; }
};

TEST_P(two_state_kinds, a_switch_away_from_its_wall_blocks_nobody) {
    open_trapdoor_level(true);
    place(512, ts::switch_y, 16.0f, 90.0f);
    play(2.0f, -1500.0f);
    // From x 512 the push covers at most 3000 units, to -2488, so getting below -1900 leaves no
    // room for a stop on the way.
    EXPECT_LT(entity_position(player()).x, -1900.0f);
    // Looks through every room, as a wrong mark could lie in any of them: a solid cell may only be
    // in the doorway's row.
    for (const room& r : engine_world.rooms)
        for (const sector& c : r.sectors)
            if (c.door_solid) EXPECT_EQ(c.center_y, -5632.0f) << "marked beside the doorway";
}

TEST_P(two_state_kinds, a_trapdoor_is_a_floor_while_shut_and_open_when_open) {
    open_trapdoor_level(false);
    ASSERT_NE(trapdoor().entity, nullptr);
    EXPECT_FALSE(trapdoor().active);
    place(ts::trapdoor_x - 1024.0f, ts::trapdoor_y);
    // One second covers at most 1500 units, from 1024 before the trapdoor's centre to 476 past it,
    // so the player has to cross its middle on foot.
    play(1.0f, 1500.0f);
    EXPECT_GT(entity_position(player()).x, ts::trapdoor_x + 256.0f) << "stopped at the shut trapdoor";
    EXPECT_GT(entity_position(player()).z, -64.0f) << "fell through the shut trapdoor";

    item_trigger(engine_world, ts::trapdoor_item, 0x1F, 0, 0, trigger_mask_op::set);
    // The trapdoor needs time to swing open before the player is put over it.
    play(3.0f);
    ASSERT_TRUE(trapdoor().active);
    place(ts::trapdoor_x, ts::trapdoor_y);
    play(1.5f);
    EXPECT_NEAR(entity_position(player()).z, ts::pit_floor_z, 16.0f) << "the open trapdoor held the player";
}

INSTANTIATE_TEST_SUITE_P(generations, two_state_kinds, testing::Values(lw::tr1, lw::tr2, lw::tr4),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return "code_" + std::to_string(info.param);
                         });

// The door's bone body stands where its mesh is drawn, in every key frame
// of the way open.
TEST_F(trigger_level_test, the_door_body_follows_the_drawn_leaf) {
    open(trigger_plain);
    place(ts::pad_x, ts::pad_y);
    ASSERT_EQ(door()->bone_bodies.size(), 1u);
    for (int i = 0; i < 90; ++i) {
        // One step at a time, so 90 steps compare the body with the drawn mesh through 1.5 seconds
        // of the opening.
        play(frame);
        const key_frame* f = entity_key_frame(*door());
        ASSERT_NE(f, nullptr);
        matrix4 drawn;
        // The mesh is drawn at the entity's transform times the pose of its first mesh; the body
        // has to match that product in all 16 elements.
        matrix_multiply(drawn, door()->transform, f->poses[0].full);
        const matrix4 body = physics_body_transform(door()->bone_bodies[0]);
        for (int k = 0; k < 16; ++k) ASSERT_NEAR(body.m[k], drawn.m[k], 1e-3f) << i << " " << k;
    }
    EXPECT_EQ(door()->ref->room, &engine_world.rooms[0]);
}

struct type_case {
    const char* name;
    uint16_t type;
    bool in_air, on_floor;  // the door opens with the player there
};

// WithParamInterface adds only GetParam. TestWithParam would bring in a second testing::Test base
// beside the one of trigger_level_test.
class trigger_types : public trigger_level_test, public testing::WithParamInterface<type_case> {};

TEST_P(trigger_types, fire_by_where_the_player_is) {
    const type_case& c = GetParam();
    open(c.type);
    place(ts::pad_x, ts::pad_y, 1400.0f);
    // A single step, so the player is still high above the floor when the triggers look at it.
    play(frame);
    EXPECT_EQ(door_open(), c.in_air) << "in the air";
    place(ts::pad_x, ts::pad_y);
    play(0.25f);
    EXPECT_EQ(door_open(), c.on_floor) << "on the floor";
}

// Only the plain trigger fires for a player above its cell; the pad needs it on the floor. The
// antipad clears a mask that is already empty, so the door stays shut.
const type_case type_cases[] = {
    {"trigger", trigger_plain, true, true},   {"pad", trigger_pad, false, true},
    {"antipad", trigger_antipad, false, false}, {"heavy", trigger_heavy, false, false},
    {"key", trigger_key, false, false},       {"pickup", trigger_pickup, false, false},
    {"combat", trigger_combat, false, false}, {"dummy", trigger_dummy, false, false},
    {"switch_without_ctrl", trigger_switch, false, false},
};

INSTANTIATE_TEST_SUITE_P(types, trigger_types, testing::ValuesIn(type_cases),
                         [](const testing::TestParamInfo<type_case>& info) { return info.param.name; });

TEST_F(trigger_level_test, ctrl_at_the_switch_opens_the_door_and_a_second_ctrl_shuts_it) {
    // A dummy pad opens nothing, so whatever the door does comes from the switch.
    open(trigger_dummy);
    ASSERT_NE(lever(), nullptr);
    EXPECT_EQ(state_of(*lever()), 1u);  // the first generation's switches start in state 1
    // A short press, then 2 seconds for the lever and the door to come to rest before the next
    // check.
    auto press = [] {
        control_state.key_ctrl = 1;
        play(0.1f);
        control_state.key_ctrl = 0;
        play(2.0f);
    };
    // Facing away, or out of reach: nothing.
    place(ts::switch_x, ts::switch_y, 16.0f, -90.0f);
    press();
    EXPECT_FALSE(door_open());
    place(ts::switch_x + 900.0f, ts::switch_y, 16.0f, 90.0f);
    press();
    EXPECT_FALSE(door_open());

    // Facing the west wall: the key held for a second works it once.
    place(ts::switch_x, ts::switch_y, 16.0f, 90.0f);
    control_state.key_ctrl = 1;
    // If a held key worked the switch again, the second use would toggle the door's mask back and
    // shut it.
    play(1.0f);
    control_state.key_ctrl = 0;
    play(2.0f);
    EXPECT_TRUE(door_open());
    EXPECT_EQ(state_of(*door()), 1u);
    EXPECT_EQ(state_of(*lever()), 0u);

    // The player still stands at the lever, facing it, so a new press is enough. The door's mask
    // is toggled back to 0 and the lever returns to state 1.
    press();
    EXPECT_FALSE(door_open());
    EXPECT_EQ(state_of(*door()), 0u);
    EXPECT_EQ(state_of(*lever()), 1u);
}

TEST_F(trigger_level_test, nothing_moves_with_the_cvar_off) {
    open(trigger_plain, 0.0f);
    place(ts::pad_x, ts::pad_y);
    play(1.0f);
    EXPECT_FALSE(door_open());
    EXPECT_EQ(state_of(*door()), 0u);
    // The door is in its shut state, yet its doorway is not marked solid while triggers are off.
    EXPECT_EQ(cell(0, 4, 1).door_solid, 0);
    EXPECT_TRUE(door()->bone_bodies.empty());  // no collide script here
}

// The flip trigger swaps room 2 for its alternate: lookups find the
// alternate, whose floor, 1024 higher, now holds bodies; stepping on it
// again changes nothing, `flip 0` swaps them back.
TEST_F(trigger_level_test, a_flipmap_swaps_a_room_for_its_alternate) {
    open(trigger_plain);
    room& flip = engine_world.rooms[ts::flip_room];
    room& alternate = engine_world.rooms[ts::alternate_room];
    // High enough to be above the floors of both rooms, so the same point serves before and after
    // the flip.
    const vector3 inside = {5120, -5632, 1536};
    auto floor_under = [&] {
        const vector3 from = inside, to = inside - vector3{0, 0, 3000};
        // sweep_sphere gives the fraction of the way covered before a hit. The sphere of radius 1
        // rests with its centre 1 above the floor: for a floor at 0 it stops after 1535 of 3000
        // units, and 1536 - 1535 is 1.
        return from.z + (to.z - from.z) * sweep_sphere(1.0f, from, to);
    };
    EXPECT_EQ(world_find_room(engine_world, inside), &flip);
    // Given either room of the pair, room_in_place returns the one that is swapped in now.
    EXPECT_EQ(room_in_place(engine_world, &alternate), &flip);
    EXPECT_NEAR(floor_under(), 1.0f, 2.0f);

    place(ts::flip_x, ts::flip_y);
    play(0.1f);
    EXPECT_TRUE(world_is_flipped(engine_world, 0));
    EXPECT_EQ(world_find_room(engine_world, inside), &alternate);
    EXPECT_EQ(room_in_place(engine_world, &flip), &alternate);
    EXPECT_NEAR(floor_under(), ts::alternate_floor_z + 1.0f, 2.0f);
    // The player stays on the trigger for another second, which must not flip the rooms back.
    play(1.0f);
    EXPECT_TRUE(world_is_flipped(engine_world, 0));

    EXPECT_TRUE(trigger_flip(engine_world, 0));
    EXPECT_FALSE(world_is_flipped(engine_world, 0));
    EXPECT_EQ(world_find_room(engine_world, inside), &flip);
    EXPECT_NEAR(floor_under(), 1.0f, 2.0f);
}

// Items invisible at the start are hidden until a trigger activates them.
TEST_F(trigger_level_test, invisible_items_show_once_activated) {
    played_level_open();
    cvar_set_value("triggers", 1.0f);
    lw::level desc = lw::trigger_level(lw::tr1, trigger_plain);
    // Replaces all the door's flags: 0x0100 marks it invisible at the start and leaves its
    // activation mask empty.
    desc.entities[ts::door_item].flags = 0x0100;
    std::vector<uint8_t> bytes = lw::write_level(desc);
    ASSERT_EQ(played_level_load_bytes(level_, bytes, lw::tr1), "");
    // Hidden straight after loading, before any step has run; the lever shows that other items are
    // not affected.
    EXPECT_EQ(door()->hidden, 1);
    EXPECT_EQ(lever()->hidden, 0);
    place(ts::pad_x, ts::pad_y);
    play(0.2f);
    EXPECT_EQ(door()->hidden, 0);
}

}  // namespace
