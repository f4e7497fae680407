// Entity playback on models built in code: frame periods, advancing across
// several key frames, state-change dispatches (plain and wrapping
// intervals), the two special animation modes, the ends of animations, the
// bounding volume following the key frame box, and the room tracking.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "entity_fixture.h"
#include "game/game_update.h"

namespace {

// Smallest and largest x over the volume's world faces.
void volume_x_range(const entity& e, float& lo, float& hi) {
    // Starts with an inverted range so that the first vertex sets both ends. A volume without
    // polygons leaves it inverted, with lo above hi.
    lo = std::numeric_limits<float>::max();
    hi = -lo;
    const bounding_volume& v = *e.volume;
    for (uint16_t i = 0; i < v.polygon_count; ++i)
        for (uint32_t k = 0; k < v.polygons[i].vertex_count; ++k) {
            // Positions are packed as x, y, z, so the x of vertex 2 is at index 6.
            lo = std::min(lo, v.polygons[i].positions[3 * k]);
            hi = std::max(hi, v.polygons[i].positions[3 * k]);
        }
}

TEST(EntityRecord, NewEntityRefersToItselfAndFollowsItsTransform) {
    entity_ptr e(entity_new());
    ASSERT_NE(e->ref, nullptr);
    EXPECT_EQ(e->ref->kind, object_entity);
    EXPECT_EQ(e->ref->object, e.get());
    EXPECT_EQ(e->ref->room, nullptr);
    ASSERT_NE(e->volume, nullptr);
    // The volume holds a pointer to the entity's matrix, not a copy. That is why later tests can
    // write to the transform and then only ask for a volume update.
    EXPECT_EQ(e->volume->matrix, &e->transform);
    EXPECT_EQ(e->volume->kind, volume_none);
    // Indices 0, 5, 10 and 15 are the diagonal of the 4x4 matrix, so this expects the identity.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(e->transform.m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
    EXPECT_EQ(e->anim_time, 0.0f);
    EXPECT_EQ(e->model, nullptr);
}

TEST(EntityRecord, WithoutModelNothingPlays) {
    entity_ptr e(entity_new());
    // Without a model the requested animation and frame are not even stored, and the ten seconds
    // below add nothing to anim_time.
    entity_set_animation(*e, 3, 2);
    EXPECT_EQ(e->anim, 0);
    EXPECT_EQ(e->frame, 0);
    EXPECT_EQ(entity_advance(*e, 0, 10.0f), 0);
    EXPECT_EQ(e->anim_time, 0.0f);
    EXPECT_FALSE(entity_take_change(*e, 0));
}

TEST(EntityRecord, TransformKeepsPositionAndTakesHeading) {
    entity_ptr e(entity_new());
    e->transform.m[12] = 5, e->transform.m[13] = 6, e->transform.m[14] = 7;
    // The heading is rot.x in degrees. At 90 the first matrix column becomes (cos 90, sin 90, 0),
    // which is (0, 1, 0) up to rounding, hence the tolerance. The position must come through
    // exactly.
    e->rot = {90.0f, 0.0f, 0.0f};
    entity_update_transform(*e);
    EXPECT_NEAR(e->transform.m[0], 0.0f, 1e-6f);
    EXPECT_NEAR(e->transform.m[1], 1.0f, 1e-6f);  // local X turned onto +Y
    EXPECT_EQ(e->transform.m[12], 5.0f);
    EXPECT_EQ(e->transform.m[13], 6.0f);
    EXPECT_EQ(e->transform.m[14], 7.0f);
}

struct period_case {
    uint8_t rate;
    float period;
};

TEST(EntityPlayback, FramePeriodFollowsTheFrameRate) {
    // The period is the rate divided by 30 seconds: 15 gives 0.5 and 255 gives 8.5. A rate of 0
    // would give no duration at all, so it plays like 8, at 8/30 = 0.2667.
    const period_case cases[] = {{0, 0.26666668f}, {8, 0.26666668f}, {1, 1.0f / 30.0f}, {15, 0.5f}, {255, 8.5f}};
    for (const period_case& c : cases) {
        animation_spec s;
        s.frames = 4;
        s.frame_rate = c.rate;
        s.speed = 7;
        auto model = make_model({s});
        entity_ptr e = make_entity(model.get());
        entity_set_animation(*e, 0, 3);
        EXPECT_FLOAT_EQ(e->frame_period, c.period) << int(c.rate);
        EXPECT_EQ(e->frame, 3);
        // Selecting a frame also sets the clock to that frame's start, here three periods, so that
        // the next advance continues from there.
        EXPECT_FLOAT_EQ(e->anim_time, 3 * c.period) << int(c.rate);
        EXPECT_EQ(e->speed, 7.0f);
    }
}

TEST(EntityPlayback, OutOfRangeAnimationSelectsTheFirst) {
    animation_spec first, second;
    first.frame_rate = 2;
    second.frame_rate = 6;
    auto model = make_model({first, second});
    // 40000 does not fit in a signed 16-bit number, so it covers an index that would change its
    // value if it were narrowed before the range check.
    for (int a : {-1, 2, 5000, 40000}) {
        entity_ptr e = make_entity(model.get());
        // Moves to the second animation first; otherwise staying on animation 0 would look the
        // same as falling back to it. The period tells them apart too: 2/30 for the first, 6/30
        // for the second.
        entity_set_animation(*e, 1, 0);
        entity_set_animation(*e, a, 0);
        EXPECT_EQ(e->anim, 0) << a;
        EXPECT_FLOAT_EQ(e->frame_period, 4.0f / 60.0f) << a;
    }
}

TEST(EntityPlayback, SeveralKeyFramesInOneStepGainTheAccelerationOnce) {
    animation_spec s;
    s.frames = 10;
    s.speed = 5;
    s.accel = 3;
    auto model = make_model({s});
    entity_ptr e = make_entity(model.get());
    const float period = e->frame_period;

    // 3.5 periods cross three key frames, but the speed goes from 5 to 8, not to 14: the
    // acceleration is added once per call that changes the frame, not once per frame crossed.
    EXPECT_EQ(entity_advance(*e, -1, 3.5f * period), 1);
    EXPECT_EQ(e->frame, 3);
    EXPECT_EQ(e->speed, 8.0f);

    // The clock is now at 3.6 periods, still in frame 3, so neither the frame nor the speed
    // changes and the result is 0.
    EXPECT_EQ(entity_advance(*e, -1, 0.1f * period), 0);
    EXPECT_EQ(e->frame, 3);
    EXPECT_EQ(e->speed, 8.0f);

    // At 4.6 periods frame 4 begins, and the speed gains 3 again.
    EXPECT_EQ(entity_advance(*e, -1, period), 1);
    EXPECT_EQ(e->frame, 4);
    EXPECT_EQ(e->speed, 11.0f);
}

TEST(EntityPlayback, NegativeTimeRestartsTheAnimation) {
    animation_spec s;
    s.frames = 4;
    auto model = make_model({s});
    entity_ptr e = make_entity(model.get());
    entity_set_animation(*e, 0, 2);
    // Two periods minus ten seconds is below zero. The clock returns to the start instead of
    // running backwards, and the frame change from 2 to 0 is reported as 1.
    EXPECT_EQ(entity_advance(*e, -1, -10.0f), 1);
    EXPECT_EQ(e->frame, 0);
    EXPECT_EQ(e->anim_time, 0.0f);
    // Comparisons with NaN are false, so a plain test for a negative time would let it through and
    // the clock would never recover.
    e->anim_time = std::numeric_limits<float>::quiet_NaN();
    entity_advance(*e, -1, 0.0f);
    EXPECT_EQ(e->frame, 0);
    EXPECT_EQ(e->anim_time, 0.0f);
}

struct dispatch_case {
    int low, high;
    int old_frame;
    bool switches;
};

TEST(EntityPlayback, DispatchIntervalsMatchTheFrameBeforeTheStep) {
    // Both ends of an interval belong to it. When low is greater than high it wraps round the end
    // of the animation: 10..2 takes frames 10, 11, 0, 1 and 2, but not 3 or 9.
    const dispatch_case cases[] = {
        {3, 5, 2, false}, {3, 5, 3, true},  {3, 5, 5, true},  {3, 5, 6, false},
        {10, 2, 0, true}, {10, 2, 2, true}, {10, 2, 3, false}, {10, 2, 9, false},
        {10, 2, 10, true}, {10, 2, 11, true},
    };
    for (const dispatch_case& c : cases) {
        animation_spec walk, run;
        walk.frames = 12;
        // The outer list is indexed by the change passed to entity_advance, the inner one holds
        // its dispatches. Each dispatch gives low, high, target animation and target frame, so
        // this one leads to frame 2 of animation 1.
        walk.state_changes = {{{c.low, c.high, 1, 2}}};
        run.frames = 4;
        run.speed = 9;
        auto model = make_model({walk, run});
        entity_ptr e = make_entity(model.get());
        entity_set_animation(*e, 0, c.old_frame);
        // No time passes, so the result depends on the starting frame alone.
        int r = entity_advance(*e, 0, 0.0f);
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high << " at " << c.old_frame);
        if (c.switches) {
            EXPECT_EQ(r, 2);
            EXPECT_EQ(e->anim, 1);
            EXPECT_EQ(e->frame, 2);
            // The speed is taken over from the new animation, not carried along from the old one.
            EXPECT_EQ(e->speed, 9.0f);
        } else {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(e->anim, 0);
            EXPECT_EQ(e->frame, c.old_frame);
        }
    }
}

TEST(EntityPlayback, DispatchTestUsesTheOldFrameNotTheNewOne) {
    animation_spec walk, run;
    walk.frames = 12;
    walk.state_changes = {{{0, 2, 1, 0}}};
    run.frames = 2;
    auto model = make_model({walk, run});
    entity_ptr e = make_entity(model.get());
    entity_set_animation(*e, 0, 2);
    // The step runs from frame 2, the last one inside 0..2, to frame 4, which is outside. If the
    // new frame were tested, no dispatch would match and the entity would stay in animation 0.
    EXPECT_EQ(entity_advance(*e, 0, 2.0f * e->frame_period), 2);  // k would be 4
    EXPECT_EQ(e->anim, 1);
}

TEST(EntityPlayback, FirstMatchingDispatchWinsAndUnknownChangesAreIgnored) {
    animation_spec walk, a1, a2;
    walk.frames = 5;
    // At frame 1 the first entry does not match because it wants frame 4. The second and third
    // both do, and the second wins by its position, leading to animation 2, frame 1.
    walk.state_changes = {{{4, 4, 1, 0}, {0, 4, 2, 1}, {0, 4, 1, 1}}};
    a1.frames = 2;
    a2.frames = 3;
    auto model = make_model({walk, a1, a2});
    entity_ptr e = make_entity(model.get());
    entity_set_animation(*e, 0, 1);
    // Change 5 lies past the end of the list and -1 asks for no change. Both must leave the
    // animation alone even though frame 1 lies inside two of the intervals.
    EXPECT_EQ(entity_advance(*e, 5, 0.0f), 0);
    EXPECT_EQ(entity_advance(*e, -1, 0.0f), 0);
    EXPECT_EQ(e->anim, 0);
    EXPECT_EQ(entity_advance(*e, 0, 0.0f), 2);
    EXPECT_EQ(e->anim, 2);
    EXPECT_EQ(e->frame, 1);
}

TEST(EntityPlayback, HoldModeIgnoresChangesAndStaysOnTheLastFrame) {
    animation_spec walk, run;
    walk.frames = 6;
    walk.state_changes = {{{0, 5, 1, 0}}};
    auto model = make_model({walk, run});
    entity_ptr e = make_entity(model.get());
    // The dispatch covers all six frames, so only the mode can be what blocks the change.
    e->anim_mode = 2;
    // The entity jumps from frame 0 to frame 5 without any time passing, yet the result is 0.
    // Callers cannot take 0 to mean that the frame is unchanged.
    EXPECT_EQ(entity_advance(*e, 0, 0.0f), 0);
    EXPECT_EQ(e->anim, 0);
    EXPECT_EQ(e->frame, 5);
    EXPECT_FLOAT_EQ(e->anim_time, 5 * e->frame_period);
    // The clock is held at five periods too; a hundred seconds neither loop the animation nor end
    // it.
    EXPECT_EQ(entity_advance(*e, 0, 100.0f), 0);
    EXPECT_EQ(e->anim, 0);
    EXPECT_EQ(e->frame, 5);
}

TEST(EntityPlayback, LastFrameModeStartsTheNextAnimationAtItsEnd) {
    animation_spec walk, run;
    walk.frames = 3;
    walk.state_changes = {{{0, 2, 1, 0}}};
    walk.next_animation = 1;
    run.frames = 7;
    auto model = make_model({walk, run});

    entity_ptr by_change = make_entity(model.get());
    // With this mode the new animation starts at its last frame, 7 - 1 = 6, overriding the frame 0
    // named by the dispatch. The mode clears itself after the switch, so it works once.
    by_change->anim_mode = 3;
    EXPECT_EQ(entity_advance(*by_change, 0, 0.0f), 2);
    EXPECT_EQ(by_change->anim, 1);
    EXPECT_EQ(by_change->frame, 6);
    EXPECT_FLOAT_EQ(by_change->anim_time, 6 * by_change->frame_period);
    EXPECT_EQ(by_change->anim_mode, 0);

    entity_ptr by_end = make_entity(model.get());
    by_end->anim_mode = 3;
    // 3.5 periods run past the three frames, so here the switch comes from the next-animation link
    // and no change is requested. The mode has the same effect on this path.
    EXPECT_EQ(entity_advance(*by_end, -1, 3.5f * by_end->frame_period), 2);
    EXPECT_EQ(by_end->anim, 1);
    EXPECT_EQ(by_end->frame, 6);
    EXPECT_EQ(by_end->anim_mode, 0);
}

TEST(EntityPlayback, AnimationWithoutNextStopsOnItsLastFrame) {
    animation_spec s;
    s.frames = 4;
    auto model = make_model({s});
    entity_ptr e = make_entity(model.get());
    // Ten seconds run far past the end. The clock is cut back to the start of frame 3, and the
    // result is 0 although the frame has moved there from 0.
    EXPECT_EQ(entity_advance(*e, -1, 10.0f), 0);
    EXPECT_EQ(e->frame, 3);
    EXPECT_FLOAT_EQ(e->anim_time, 3 * e->frame_period);
    // Further steps must not loop or build up time past the end.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(entity_advance(*e, -1, 1.0f), 0);
        EXPECT_EQ(e->frame, 3);
    }
}

TEST(EntityPlayback, EndOfAnimationFollowsTheNextAnimationLink) {
    animation_spec walk, loop;
    walk.frames = 2;
    walk.next_animation = 1;
    walk.next_frame = 3;
    loop.frames = 5;
    loop.next_animation = 1;
    loop.next_frame = 0;
    auto model = make_model({walk, loop});
    entity_ptr e = make_entity(model.get());
    // Two periods use up both frames of the first animation, and the link leads to frame 3, not to
    // the start.
    EXPECT_EQ(entity_advance(*e, -1, 2.0f * e->frame_period), 2);
    EXPECT_EQ(e->anim, 1);
    EXPECT_EQ(e->frame, 3);
    // From frame 3 two more periods reach 5, past the last frame, 4. The link points back to the
    // same animation, and the result is still 2: it reports that a link was followed, not that the
    // index changed.
    EXPECT_EQ(entity_advance(*e, -1, 2.0f * e->frame_period), 2);  // past frame 4: loops to 0
    EXPECT_EQ(e->anim, 1);
    EXPECT_EQ(e->frame, 0);
}

TEST(EntityPlayback, TakeChangeSwitchesWhateverTheInterval) {
    animation_spec walk, run;
    walk.frames = 8;
    // Change 0 is valid only in frames 6 and 7, while the entity stands at frame 0. Change 1
    // exists but has no dispatches, which must fail like an unknown index.
    walk.state_changes = {{{6, 7, 1, 1}}, {}};
    run.frames = 3;
    auto model = make_model({walk, run});
    entity_ptr e = make_entity(model.get());
    EXPECT_FALSE(entity_take_change(*e, -1));
    EXPECT_FALSE(entity_take_change(*e, 2));
    EXPECT_FALSE(entity_take_change(*e, 1));  // no dispatches
    EXPECT_EQ(e->anim, 0);
    // The interval is not consulted here, unlike in entity_advance: the first dispatch applies
    // from frame 0 as well and sets its target frame, 1.
    EXPECT_TRUE(entity_take_change(*e, 0));
    EXPECT_EQ(e->anim, 1);
    EXPECT_EQ(e->frame, 1);
}

TEST(EntityVolume, BoxFollowsTheKeyFrameAndTheTransform) {
    animation_spec walk, run;
    walk.frames = 5;
    walk.state_changes = {{{3, 3, 1, 0}}};
    run.frames = 2;
    auto model = make_model({walk, run});
    entity_ptr e = make_entity(model.get());
    // The expected ranges show how the built models are laid out: a box is one unit wide in x and
    // starts at 100 times the animation index plus the key frame. The entity's x of 1000 is added
    // to that.
    e->transform.m[12] = 1000.0f;
    entity_update_volume(*e);
    float lo, hi;
    volume_x_range(*e, lo, hi);
    EXPECT_FLOAT_EQ(lo, 1000.0f);
    EXPECT_FLOAT_EQ(hi, 1001.0f);

    // No separate volume update is needed, since entity_advance refreshes the box when the key
    // frame changes. Frame 3 gives 1000 + 3 = 1003.
    entity_advance(*e, -1, 3.2f * e->frame_period);
    volume_x_range(*e, lo, hi);
    EXPECT_FLOAT_EQ(lo, 1003.0f);
    EXPECT_FLOAT_EQ(hi, 1004.0f);

    // A switch through a dispatch keeps the old box until the next frame change.
    EXPECT_EQ(entity_advance(*e, 0, 0.0f), 2);
    volume_x_range(*e, lo, hi);
    EXPECT_FLOAT_EQ(lo, 1003.0f);
    // 1.1 periods bring the second animation to frame 1, and the box finally moves to 1000 + 100 +
    // 1 = 1101.
    EXPECT_EQ(entity_advance(*e, -1, 1.1f * e->frame_period), 1);
    volume_x_range(*e, lo, hi);
    EXPECT_FLOAT_EQ(lo, 1101.0f);
    EXPECT_FLOAT_EQ(hi, 1102.0f);
}

TEST(EntityVolume, SwitchAtTheEndRefreshesTheBox) {
    animation_spec walk, run;
    walk.frames = 2;
    walk.next_animation = 1;
    run.frames = 2;
    auto model = make_model({walk, run});
    entity_ptr e = make_entity(model.get());
    // Unlike a switch through a dispatch, running off the end refreshes the box in the same call:
    // animation 1, frame 0 starts at x = 100.
    EXPECT_EQ(entity_advance(*e, -1, 2.5f * e->frame_period), 2);
    float lo, hi;
    volume_x_range(*e, lo, hi);
    EXPECT_FLOAT_EQ(lo, 100.0f);
    EXPECT_FLOAT_EQ(hi, 101.0f);
}

TEST(EntityVolume, CylinderAndSphereFollowTheirOwnRules) {
    animation_spec s;
    s.frames = 1;
    auto model = make_model({s});
    entity_ptr e = make_entity(model.get());
    e->transform.m[14] = 50.0f;
    // The 9 and -9 given here do not survive the update, which takes the vertical extent from the
    // key frame box: 0 + 0.5 below and 2 above, then raised by 50 to 50.5 and 52.
    volume_make_cylinder(*e->volume, 0.5f, 0.5f, 9.0f, -9.0f, 4);
    entity_update_volume(*e);
    // Bottom = the box's min z + the radius, top = its max z, then moved.
    EXPECT_FLOAT_EQ(e->volume->polygons[0].positions[2], 50.5f);
    EXPECT_FLOAT_EQ(e->volume->polygons[0].positions[5], 52.0f);

    // A sphere keeps its own centre and is only moved by the transform, so z becomes 3 + 50 = 53
    // whatever the key frame box is.
    e->volume->kind = volume_sphere;
    e->volume->centre = {1.0f, 2.0f, 3.0f};
    entity_update_volume(*e);
    EXPECT_FLOAT_EQ(e->volume->world_centre.z, 53.0f);
}

TEST(EntityVolume, FrameOutsideTheAnimationLeavesTheVolumeAlone) {
    animation_spec s;
    s.frames = 2;
    auto model = make_model({s});
    entity_ptr e = make_entity(model.get());
    // The animation has two frames, so there is no key frame to read. The lookup returns null, and
    // the volume keeps the box it was given when the entity was made.
    e->frame = 9;
    EXPECT_EQ(entity_key_frame(*e), nullptr);
    entity_update_volume(*e);
    float lo, hi;
    volume_x_range(*e, lo, hi);
    EXPECT_FLOAT_EQ(lo, 0.0f);
    // The same holds for the animation index: the lookup gives null and advancing does nothing.
    e->anim = 7;
    EXPECT_EQ(entity_animation(*e), nullptr);
    EXPECT_EQ(entity_advance(*e, -1, 1.0f), 0);
}

TEST(EntityRooms, LeavingEnteringAndNoRoom) {
    world w;
    make_rooms(w, 2);
    animation_spec s;
    s.frames = 1;
    auto model = make_model({s});
    entity_ptr e = make_entity(model.get());
    e->collide = 1;
    e->transform.m[12] = 500.0f;
    // The room pointer and the room's object list describe the same fact and have to be set
    // together; tracking later changes both.
    e->ref->room = &w.rooms[0];
    room_add_entity(w.rooms[0], *e);

    entity_update_bones(w, *e);  // still in room 0
    EXPECT_EQ(e->ref->room, &w.rooms[0]);
    EXPECT_EQ(times_listed(w.rooms[0], *e), 1);

    // The positions used here show the layout: 500 lies in room 0, 1200 and 1500 in room 1, and
    // 5000 in neither.
    e->transform.m[12] = 1500.0f;
    entity_update_bones(w, *e);
    EXPECT_EQ(e->ref->room, &w.rooms[1]);
    EXPECT_EQ(times_listed(w.rooms[0], *e), 0);
    EXPECT_EQ(times_listed(w.rooms[1], *e), 1);

    // Outside the rooms the entity is taken off the old list and its room becomes null, rather
    // than the last room being kept.
    e->transform.m[12] = 5000.0f;
    entity_update_bones(w, *e);
    EXPECT_EQ(e->ref->room, nullptr);
    EXPECT_EQ(times_listed(w.rooms[1], *e), 0);

    // Entering from no room must work without an old list to leave. The second call finds the room
    // unchanged and must not list the entity twice.
    e->transform.m[12] = 1200.0f;
    entity_update_bones(w, *e);
    entity_update_bones(w, *e);
    EXPECT_EQ(e->ref->room, &w.rooms[1]);
    EXPECT_EQ(times_listed(w.rooms[1], *e), 1);
    EXPECT_EQ(times_listed(w.rooms[0], *e), 0);
}

TEST(EntityRooms, RoomIsFoundFromTheKeyFrameBoxCentre) {
    world w;
    make_rooms(w, 2);
    animation_spec s;
    s.frames = 1;
    auto model = make_model({s});
    // The centre is moved by the transform before the search: 500 + 600 = 1100, which is in room
    // 1.
    model->frames[0].center = {600.0f, 0.0f, 0.0f};
    entity_ptr e = make_entity(model.get());
    e->collide = 1;
    e->transform.m[12] = 500.0f;  // the origin lies in room 0, the box centre in room 1
    entity_update_bones(w, *e);
    EXPECT_EQ(e->ref->room, &w.rooms[1]);
}

// Only entities that get bone bodies (items with a collide flag) follow
// their key frames into other rooms; the rest, and the player, stay put.
TEST(EntityRooms, OnlySolidItemsAreTracked) {
    struct tracking_case {
        int16_t collide;
        bool player;
        bool tracked;
    } cases[] = {{1, false, true}, {-3, false, true}, {0, false, false}, {4, true, false}};
    // The value -3 shows that a nonzero flag counts, not just a positive one. The last case has a
    // flag but is the player, and that takes precedence.
    for (const tracking_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "collide " << c.collide << (c.player ? " player" : ""));
        world w;
        make_rooms(w, 2);
        animation_spec s;
        s.frames = 1;
        auto model = make_model({s});
        entity_ptr e = make_entity(model.get());
        e->collide = c.collide;
        e->transform.m[12] = 1500.0f;
        // The recorded room is wrong on purpose: x = 1500 lies in room 1, so a tracked entity must
        // move while the others keep the old value.
        e->ref->room = &w.rooms[0];
        if (c.player)
            w.player = e.get();
        else
            room_add_entity(w.rooms[0], *e);
        entity_update_bones(w, *e);
        EXPECT_EQ(e->ref->room, c.tracked ? &w.rooms[1] : &w.rooms[0]);
        // The player was never put on a list, so it is expected on neither of them.
        EXPECT_EQ(times_listed(w.rooms[0], *e), c.tracked || c.player ? 0 : 1);
        EXPECT_EQ(times_listed(w.rooms[1], *e), c.tracked ? 1 : 0);
        // The entity is destroyed before the world, in reverse order of declaration, so the world
        // must not keep pointing at it.
        w.player = nullptr;
    }
}

TEST(GameUpdate, AdvancesEveryListedEntityAndTracksItsRoom) {
    world w;
    make_rooms(w, 2);
    animation_spec s;
    s.frames = 3;
    auto model = make_model({s});
    // The entities stay at the origin. It is the box centre of key frame 1 that lies in room 1, so
    // they change rooms only if the frame advances before the rooms are updated.
    model->frames[1].center = {1500.0f, 0.0f, 0.0f};
    entity_ptr a = make_entity(model.get());
    entity_ptr b = make_entity(model.get());
    entity_ptr still = make_entity(model.get());
    entity_ptr player = make_entity(model.get());
    a->collide = 1;
    b->collide = 1;
    // New entities go to the head of the world's list, so b, added last, comes first. Both a and b
    // leave room 0 during the same walk, while the third entity stays behind.
    for (entity* e : {still.get(), a.get(), b.get()}) {
        e->ref->room = &w.rooms[0];
        room_add_entity(w.rooms[0], *e);
        world_add_entity(w, *e);
    }
    w.player = player.get();
    EXPECT_EQ(w.entity_count, 3);
    EXPECT_EQ(w.entities, b.get());

    game_advance_entities(w, 1.5f * a->frame_period);
    EXPECT_EQ(a->frame, 1);
    EXPECT_EQ(b->frame, 1);
    EXPECT_EQ(still->frame, 1);
    EXPECT_EQ(player->frame, 0);  // played by character control, not here
    EXPECT_EQ(a->ref->room, &w.rooms[1]);
    EXPECT_EQ(times_listed(w.rooms[1], *a), 1);
    EXPECT_EQ(times_listed(w.rooms[1], *b), 1);
    // Without a collide flag it has no bone bodies and keeps its room.
    EXPECT_EQ(still->ref->room, &w.rooms[0]);
    EXPECT_EQ(times_listed(w.rooms[0], *still), 1);
    EXPECT_EQ(times_listed(w.rooms[0], *a) + times_listed(w.rooms[0], *b), 0);

    // The entities belong to the smart pointers above, which free them before the world goes away,
    // so the world lets go of them first.
    w.player = nullptr;
    w.entities = nullptr;
}

}  // namespace
