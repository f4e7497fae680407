// An animation's commands as it ends (char_anim_commands): set position in
// the entity's own axes (with its body), the jump a jump-velocity command
// gives, kill, the end of an animation without a next one, and nothing at
// all on a switch through a state change or with the cvar at 0.
#include <gtest/gtest.h>

#include "console/cvar.h"
#include "entity_fixture.h"
#include "physics/physics.h"

namespace {

anim_command command(uint16_t kind, int16_t a = 0, int16_t b = 0, int16_t c = 0) {
    anim_command k;
    k.kind = kind;
    if (kind == anim_set_position) k.x = a, k.y = b, k.z = c;
    if (kind == anim_jump_velocity) k.vertical = a, k.horizontal = b;
    return k;
}

class entity_commands_test : public testing::Test {
protected:
    void SetUp() override {
        if (!cvar_find("char_anim_commands")) cvar_register_defaults();
        cvar_set_value("char_anim_commands", 1.0f);
    }
    void TearDown() override { cvar_set_value("char_anim_commands", 0.0f); }

    // Animation 0 (two key frames, with the commands, then animation 1),
    // animation 1 (a loop), animation 2 (one frame, no next animation).
    std::unique_ptr<animated_model> climb_model(const std::vector<anim_command>& commands) {
        animation_spec climb, stand, last;
        climb.frames = 2;
        climb.next_animation = 1;
        climb.state_changes = {{{0, 1, 1, 0}}};
        stand.frames = 3;
        stand.next_animation = 1;
        auto m = make_model({climb, stand, last});
        m->animations[0].commands = commands;
        m->animations[2].commands = commands;
        return m;
    }
};

TEST_F(entity_commands_test, set_position_moves_the_entity_up_and_forward_in_its_own_axes) {
    auto model = climb_model({command(anim_set_position, 0, -512, 128)});
    entity_ptr e = make_entity(model.get());
    e->rot.x = 90.0f;  // facing -x
    entity_update_transform(*e);
    entity_set_position(*e, {1000, 2000, 300});
    EXPECT_EQ(entity_advance(*e, -1, 1.0f * e->frame_period), 1);
    EXPECT_NEAR(entity_position(*e).z, 300.0f, 1e-3);  // not before the end
    EXPECT_EQ(entity_advance(*e, -1, 1.0f * e->frame_period), 2);
    EXPECT_EQ(e->anim, 1);
    const vector3 p = entity_position(*e);
    EXPECT_NEAR(p.x, 1000.0f - 128.0f, 1e-3);
    EXPECT_NEAR(p.y, 2000.0f, 1e-3);
    EXPECT_NEAR(p.z, 300.0f + 512.0f, 1e-3);
}

TEST_F(entity_commands_test, the_body_moves_with_the_entity) {
    physics_init();
    auto model = climb_model({command(anim_set_position, 10, 0, 200)});
    entity_ptr e = make_entity(model.get());
    entity_set_position(*e, {0, 0, 0});
    e->body = player_body_new(e->transform, e->ref);
    ASSERT_NE(e->body, nullptr);
    const vector3 before = physics_body_origin(e->body);
    entity_advance(*e, -1, 2.0f * e->frame_period);
    const vector3 after = physics_body_origin(e->body);
    EXPECT_NEAR(after.x - before.x, 10.0f, 1e-3);
    EXPECT_NEAR(after.y - before.y, 200.0f, 1e-3);  // heading 0 faces +y
    EXPECT_NEAR(after.z - before.z, 0.0f, 1e-3);
    entity_release(*e);
    physics_shutdown();
}

TEST_F(entity_commands_test, a_jump_velocity_gives_the_jump_and_starts_the_arc) {
    auto model = climb_model({command(anim_jump_velocity, -100, 75)});
    entity_ptr e = make_entity(model.get());
    entity_advance(*e, -1, 2.0f * e->frame_period);
    EXPECT_EQ(e->in_arc, 1);
    EXPECT_FLOAT_EQ(e->fall_speed, -100.0f);
    EXPECT_FLOAT_EQ(e->jump_speed, 75.0f);
}

TEST_F(entity_commands_test, nothing_acts_on_a_switch_through_a_state_change_or_with_the_cvar_at_0) {
    auto model = climb_model({command(anim_set_position, 0, -512, 0), command(anim_jump_velocity, -100, 75)});
    entity_ptr e = make_entity(model.get());
    EXPECT_EQ(entity_advance(*e, 0, 0.5f * e->frame_period), 2);  // the change, not the end
    EXPECT_EQ(e->anim, 1);
    EXPECT_NEAR(entity_position(*e).z, 0.0f, 1e-3);
    EXPECT_EQ(e->in_arc, 0);

    cvar_set_value("char_anim_commands", 0.0f);
    entity_set_animation(*e, 0, 0);
    EXPECT_EQ(entity_advance(*e, -1, 2.0f * e->frame_period), 2);
    EXPECT_NEAR(entity_position(*e).z, 0.0f, 1e-3);
    EXPECT_EQ(e->in_arc, 0);
}

TEST_F(entity_commands_test, an_animation_without_a_next_one_acts_once_and_a_kill_holds_the_last_frame) {
    auto model = climb_model({command(anim_set_position, 0, -100, 0)});
    entity_ptr e = make_entity(model.get());
    entity_set_animation(*e, 2, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(entity_advance(*e, -1, 2.0f * e->frame_period), 0);
    EXPECT_NEAR(entity_position(*e).z, 100.0f, 1e-3);

    auto killing = climb_model({command(anim_kill)});
    entity_ptr k = make_entity(killing.get());
    EXPECT_EQ(entity_advance(*k, -1, 2.0f * k->frame_period), 0);
    EXPECT_EQ(k->killed, 1);
    EXPECT_EQ(k->anim, 0);
    EXPECT_EQ(k->frame, 1);
    EXPECT_EQ(entity_advance(*k, 0, 5.0f * k->frame_period), 0);  // not even a state change
    EXPECT_EQ(k->anim, 0);
    EXPECT_EQ(k->frame, 1);
}

}  // namespace
