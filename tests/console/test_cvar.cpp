/*
 * Drives the console's variable store through its public calls and also looks straight into its
 * tree nodes. The fixture resets the engine state around each test, so a test begins with the
 * default cvars, and counts and orders are judged against the list in default_names. Records that
 * the tests register are static, because the store hands out pointers to the caller's record and
 * not to a copy. Tests that change the set of cvars rely on a reset to bring the defaults back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "console/cvar.h"
#include "console/tokenizer.h"
#include "console_fixture.h"

namespace {

// The whole store is compared with this list, so a default cvar added or removed elsewhere needs
// the same change here. The order is free, since the tests sort a copy, but a name listed twice
// would raise default_count and fail the count and walk checks.
const char* const default_names[] = {
    "game_level", "engine_version", "mouse_sensetivity", "mlook", "show_fps",
    "free_look", "free_look_speed", "cam_distance", "noclip", "gravity",
    "fly_rotate_speed_mult", "fly_move_speed_mult", "skeletal_test", "portal_eps",
    // the picture's switches beyond the plain one
    "r_debug", "r_fps_band",
    // the console's later behaviour
    "con_complete", "con_escape_clear", "con_help_all", "r_print_state",
    // the balls
    "max_balls", "ball_sleep", "ball_sleep_near_player", "ball_sleep_alone",
    // the player of every generation
    "char_state_ids",
    // the player's exploration of a level
    "con_echo", "player_ground", "step_height", "player_swim", "key_taps", "cam_follow",
    "cam_min_distance",
    // the level's own light, the start of a level without a player
    "r_vertex_light", "cam_start_in_room",
    // the level's triggers
    "triggers",
    // a mesh's faces drawn page by page
    "r_page_order",
    // inspecting a level
    "con_scrollback",
    // the frame cap
    "max_fps",
    // the moves the levels are built for
    "char_anim_commands", "char_jump_arcs", "char_climb", "char_hang", "char_slide", "cam_level_pitch", "cam_tight",
    "cam_behind_on_tp", "water_surfaces",
    // later generations' texture corners, rooms lit by their vertex colours alone
    "tex_corner_fraction", "r_dark_room_ambient",
    // the level's things
    "cam_cuts", "items_pickup", "inventory", "items_blocks", "items_collapse", "items_bridges", "game_level_list",
    "save_items",
    // the level's own sound
    "snd_enable", "snd_volume",
    // meshes in GL buffers, balls by level of detail
    "r_buffers", "r_ball_lod",
    // health, falls, air, traps and death
    "player_health", "fall_hurt_speed", "fall_death_speed", "fall_gravity", "fall_speed_fast", "fall_gravity_fast",
    "traps",
    // creatures and the player's weapons
    "creatures", "creature_sense_range", "creature_path_budget", "wolf_hit_points", "bear_hit_points",
    "bat_hit_points", "wolf_bite", "bear_bite", "bat_bite", "weapons", "weapon_range", "pistol_damage",
    "shotgun_damage", "magnum_damage", "uzi_damage",
};
constexpr int default_count = static_cast<int>(sizeof(default_names) / sizeof(default_names[0]));

// The store is shared by the whole process. Resetting before a test gives it the defaults, and
// resetting after keeps its records and changed values out of the next one.
class cvar_store_test : public ::testing::Test {
protected:
    void SetUp() override { reset_engine_state(); }
    void TearDown() override { reset_engine_state(); }
};

// Checks the red-black rules below node; returns its black height.
int check_subtree(const cvar_node* node, const cvar_node* parent, std::vector<std::string>& names) {
    // An empty child counts as a black leaf of height 1, so a red node without children returns 1
    // and a black one returns 2.
    if (!node) return 1;
    // The walk itself follows only left and right, so a rotation that left a stale parent link
    // would show nowhere but here.
    EXPECT_EQ(node->parent, parent);
    if (node->color == cvar_red) {
        // A red node may not have a red child; an empty child counts as black.
        EXPECT_TRUE(!node->left || node->left->color == cvar_black) << node->data->name;
        EXPECT_TRUE(!node->right || node->right->color == cvar_black) << node->data->name;
    } else {
        EXPECT_EQ(node->color, cvar_black);
    }
    // Left side, own name, right side: the names come out in ascending order exactly when the
    // search order of the tree holds.
    int left = check_subtree(node->left, node, names);
    names.push_back(node->data->name);
    int right = check_subtree(node->right, node, names);
    // Only the left height is passed up, which is enough once both sides are equal. The checks are
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns int.
    EXPECT_EQ(left, right) << "black heights differ below " << node->data->name;
    return left + (node->color == cvar_black ? 1 : 0);
}

// Counts the nodes on the longest path down; an empty tree has depth 0.
int depth(const cvar_node* node) { return node ? 1 + std::max(depth(node->left), depth(node->right)) : 0; }

TEST_F(cvar_store_test, DefaultsFormAValidRedBlackTree) {
    // An ASSERT, because the next line reads through the root.
    ASSERT_NE(cvar_store.root, nullptr);
    EXPECT_EQ(cvar_store.root->color, cvar_black);
    EXPECT_EQ(cvar_store.count, default_count);

    std::vector<std::string> walked;
    check_subtree(cvar_store.root, nullptr, walked);
    std::vector<std::string> sorted(std::begin(default_names), std::end(default_names));
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(walked, sorted);
}

TEST_F(cvar_store_test, ManyInsertsStayBalanced) {
    static cvar records[200];
    for (int i = 0; i < 200; i++) {
        // 7919 shares no factor with 1000, so the 200 numbers are all different and no
        // registration is refused as a duplicate. They come unsorted, as v0, v919, v838, v757,
        // which makes the tree rebalance on varied insertions.
        std::string name = "v" + std::to_string((i * 7919) % 1000);
        ASSERT_NE(cvar_register(&records[i], name.c_str(), "1"), nullptr) << name;
    }
    std::vector<std::string> walked;
    check_subtree(cvar_store.root, nullptr, walked);
    EXPECT_EQ(cvar_store.count, 200 + default_count);
    EXPECT_EQ(walked.size(), 200u + default_count);
    EXPECT_TRUE(std::is_sorted(walked.begin(), walked.end()));
    // A red-black tree of n nodes is at most 2 * log2(n + 1) deep. With the 83 defaults n is 283,
    // so the limit is about 16.3 and a depth of 17 fails, while a tree that never rebalanced could
    // pass the sorted check and still be far deeper.
    EXPECT_LE(depth(cvar_store.root), 2 * std::log2(200 + default_count + 1));
    reset_engine_state();  // the records go out of use before the store forgets them
}

TEST_F(cvar_store_test, DefaultsHaveTheirTextsAndValues) {
    EXPECT_STREQ(cvar_get_string("game_level"), "data/tr1/data/LEVEL1.PHD");
    EXPECT_FLOAT_EQ(cvar_get_value("free_look_speed"), 3000.0f);
    EXPECT_FLOAT_EQ(cvar_get_value("gravity"), 9.81f);
    EXPECT_FLOAT_EQ(cvar_get_value("portal_eps"), 0.05f);
    // The text is kept as it was registered, "0.0", and not rewritten from the number, which would
    // give "0.000000".
    EXPECT_STREQ(cvar_get_string("free_look"), "0.0");
    for (const char* name : default_names) EXPECT_NE(cvar_find(name), nullptr) << name;
}

TEST_F(cvar_store_test, SecondRegistrationOfANameIsRefused) {
    static cvar again;
    // A refused record is still filled in with its name, text and value; it just never enters the
    // tree. A caller therefore has to go by the null return, not by the look of the record.
    EXPECT_EQ(cvar_register(&again, "mlook", "7"), nullptr);
    EXPECT_EQ(cvar_store.count, default_count);
    EXPECT_STREQ(again.name, "mlook");
    EXPECT_STREQ(again.text, "7");
    EXPECT_FLOAT_EQ(again.value, 7.0f);
    // The name still leads to the first record, whose text stays "1".
    EXPECT_NE(cvar_find("mlook"), &again);
    EXPECT_STREQ(cvar_get_string("mlook"), "1");
}

TEST_F(cvar_store_test, MissingNameOrDefault) {
    static cvar record;
    // A null name is refused and leaves the count alone, so the same record can be registered
    // properly just below.
    EXPECT_EQ(cvar_register(&record, nullptr, "1"), nullptr);
    EXPECT_EQ(cvar_store.count, default_count);
    // A null default is accepted and stands for an empty text with value 0.
    ASSERT_NE(cvar_register(&record, "no_default", nullptr), nullptr);
    EXPECT_STREQ(record.text, "");
    EXPECT_EQ(record.value, 0.0f);
    reset_engine_state();
}

TEST_F(cvar_store_test, TextAndValueAgreeAfterSetters) {
    // Setting by value writes the text with six decimals, while setting by string keeps the text
    // as given and parses the value from it. So 1.0f reads back as "1.000000", but "1" stays "1".
    ASSERT_EQ(cvar_set_value("free_look", 1.0f), 0);
    EXPECT_STREQ(cvar_get_string("free_look"), "1.000000");
    EXPECT_EQ(cvar_get_value("free_look"), 1.0f);

    ASSERT_EQ(cvar_set_string("free_look", "1"), 0);
    EXPECT_STREQ(cvar_get_string("free_look"), "1");
    EXPECT_EQ(cvar_get_value("free_look"), 1.0f);

    // A text that does not start with a number is no error: the call returns 0, the text is kept
    // and the value becomes 0.
    ASSERT_EQ(cvar_set_string("mlook", "abc"), 0);
    EXPECT_STREQ(cvar_get_string("mlook"), "abc");
    EXPECT_EQ(cvar_get_value("mlook"), 0.0f);

    ASSERT_EQ(cvar_set_value("cam_distance", -2.5f), 0);
    EXPECT_STREQ(cvar_get_string("cam_distance"), "-2.500000");
}

TEST_F(cvar_store_test, OwnTextCanBeSetAgain) {
    struct own_text_case {
        const char* text;
        int offset;  // into the cvar's own text
        const char* expected;
        float value;
    };
    // The second set reads from the buffer it writes to. For "-7abc" and offset 1 the source
    // "7abc" overlaps its destination by all but one character, so the copy must cope with
    // overlap, and the value must come from the new text: 7, not -7.
    const own_text_case cases[] = {
        {"12.5", 0, "12.5", 12.5f},
        {"-7abc", 1, "7abc", 7.0f},
        {"x 40", 2, "40", 40.0f},
    };
    for (const own_text_case& c : cases) {
        ASSERT_EQ(cvar_set_string("cam_distance", c.text), 0);
        ASSERT_EQ(cvar_set_string("cam_distance", cvar_get_string("cam_distance") + c.offset), 0);
        EXPECT_STREQ(cvar_get_string("cam_distance"), c.expected) << c.text;
        EXPECT_EQ(cvar_get_value("cam_distance"), c.value) << c.text;
    }
    const std::string long_text(63, '9');
    ASSERT_EQ(cvar_set_string("game_level", long_text.c_str()), 0);
    ASSERT_EQ(cvar_set_string("game_level", cvar_get_string("game_level")), 0);
    EXPECT_EQ(std::string(cvar_get_string("game_level")), long_text);
}

TEST_F(cvar_store_test, LongTextsAreCut) {
    // The default buffer holds 64 bytes, so 63 of the 80 characters remain beside the terminator.
    std::string text = "12" + std::string(78, '5');  // 80 characters
    ASSERT_EQ(cvar_set_string("cam_distance", text.c_str()), 0);
    EXPECT_EQ(std::string(cvar_get_string("cam_distance")), text.substr(0, 63));
    EXPECT_FLOAT_EQ(cvar_get_value("cam_distance"), static_cast<float>(atof(text.c_str())));

    ASSERT_EQ(cvar_set_value("cam_distance", 3.0e38f), 0);
    // Near the top of float's range the six-decimal text needs 39 digits, a point and 6 decimals,
    // 46 characters, which still fits.
    EXPECT_LE(strlen(cvar_get_string("cam_distance")), 63u);
    EXPECT_EQ(cvar_get_value("cam_distance"), 3.0e38f);
}

// game_level holds a path: any the system can open is kept whole, and only
// a longer text is cut; setting it from its own text works at every length.
TEST_F(cvar_store_test, PathCvarsKeepLongTexts) {
    cvar* level = cvar_find("game_level");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->text_size, path_token_size);
    // 63 and 64 lie on either side of what a record's own 64 bytes can hold, and 4096 is the
    // longest path accepted. Setting from one character into the cvar's own text repeats the
    // overlap case at each length.
    for (size_t length : {63u, 64u, 300u, 4096u}) {
        const std::string path = std::string(length - 4, 'p') + ".PHD";
        ASSERT_EQ(cvar_set_string("game_level", path.c_str()), 0);
        EXPECT_EQ(cvar_get_string("game_level"), path) << length;
        ASSERT_EQ(cvar_set_string("game_level", cvar_get_string("game_level") + 1), 0);
        EXPECT_EQ(cvar_get_string("game_level"), path.substr(1)) << length;
    }
    // A longer path would be cut to another file's name: it is refused.
    const std::string kept = cvar_get_string("game_level");
    const std::string longer(5000, 'q');
    testing::internal::CaptureStderr();
    EXPECT_EQ(cvar_set_string("game_level", longer.c_str()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: Cvar \"game_level\" holds paths of at most 4096 "
                                                      "characters; it stays \"" + kept + "\"\n");
    EXPECT_EQ(cvar_get_string("game_level"), kept);
    // The size counts the terminator, so path_token_size - 1 characters is the longest text that
    // is still taken.
    EXPECT_EQ(cvar_set_string("game_level", longer.substr(0, path_token_size - 1).c_str()), 0);
    ASSERT_EQ(cvar_set_value("game_level", 3.0e38f), 0);
    EXPECT_EQ(cvar_get_value("game_level"), 3.0e38f);

    // A record registered with its own buffer, and one whose buffer is too
    // small to use, which keeps the record's 64 bytes.
    static cvar path_record, small_record;
    static char buffer[200], small[10];
    // Registration cuts where cvar_set_string refuses: the 5000 characters become 199 in this
    // 200-byte buffer. The record points at the buffer itself, so the buffer has to live as long
    // as the record is registered.
    ASSERT_NE(cvar_register_path(&path_record, buffer, sizeof(buffer), "test_path", longer.c_str()), nullptr);
    EXPECT_EQ(path_record.text, buffer);
    EXPECT_EQ(std::string(cvar_get_string("test_path")), longer.substr(0, 199));
    ASSERT_NE(cvar_register_path(&small_record, small, sizeof(small), "test_small", longer.c_str()), nullptr);
    EXPECT_EQ(small_record.text, small_record.own_text);
    EXPECT_EQ(std::string(cvar_get_string("test_small")), longer.substr(0, 63));
    reset_engine_state();
}

TEST_F(cvar_store_test, MissingCvars) {
    EXPECT_EQ(cvar_find("no_such_cvar"), nullptr);
    EXPECT_EQ(cvar_get_value("no_such_cvar"), 0.0f);
    // A missing cvar gives null, whereas one with an empty text gives "". The value 0 does not
    // tell the two apart.
    EXPECT_EQ(cvar_get_string("no_such_cvar"), nullptr);
    EXPECT_EQ(cvar_set_value("no_such_cvar", 1.0f), -1);
    EXPECT_EQ(cvar_set_string("no_such_cvar", "1"), -1);
    // A null text is refused and the old text stays.
    EXPECT_EQ(cvar_set_string("mlook", nullptr), -1);
    EXPECT_STREQ(cvar_get_string("mlook"), "1");
    EXPECT_EQ(cvar_find(nullptr), nullptr);
}

TEST_F(cvar_store_test, NamesOf32OrMoreCharactersAreNeverFound) {
    static cvar long_one;
    std::string name40(40, 'n');
    cvar_register(&long_one, name40.c_str(), "1");
    EXPECT_EQ(strlen(long_one.name), 31u);  // cut, and still a string
    // The name looked up is not cut as the registered one was. If it were, these 40 characters
    // would shrink to 31 and match the record.
    EXPECT_EQ(cvar_find(name40.c_str()), nullptr);
    EXPECT_EQ(cvar_find(std::string(32, 'n').c_str()), nullptr);
    EXPECT_EQ(cvar_find(std::string(31, 'n').c_str()), &long_one);
    reset_engine_state();
}

TEST_F(cvar_store_test, ClearFreesEveryNodeAndClearsRecords) {
    cvar* mlook = cvar_find("mlook");
    ASSERT_NE(mlook, nullptr);
    cvar_clear();
    EXPECT_EQ(cvar_store.root, nullptr);
    EXPECT_EQ(cvar_store.count, 0);
    // Clearing frees the tree's nodes but not the records, which belong to their callers, so the
    // pointer taken before can still be read. The emptied name is the sign by which a kept pointer
    // can tell that its record has left the store.
    EXPECT_EQ(mlook->name[0], 0);
    EXPECT_EQ(mlook->text[0], 0);
    EXPECT_EQ(cvar_find("mlook"), nullptr);
    cvar_clear();  // an empty store clears again without harm
    EXPECT_EQ(cvar_store.count, 0);
}

}  // namespace

TEST_F(cvar_store_test, CachedRecordsFollowTheStore) {
    cvar_cached cached{"mlook"};
    EXPECT_EQ(cached.value(), 1.0f);
    cvar_set_string("mlook", "0");
    EXPECT_EQ(cached.value(), 0.0f);
    cvar_clear();  // the kept record is emptied: looked up again, missing
    EXPECT_EQ(cached.value(), 0.0f);
    static cvar other;
    // The name is free again after the clear, so this registration succeeds. The cached lookup has
    // just missed and must try again, not remember the miss, to find the new record.
    cvar_register(&other, "mlook", "5");
    EXPECT_EQ(cached.value(), 5.0f);
    EXPECT_EQ(cached.record, &other);
    cvar_cached missing{"no_such_cvar"};
    EXPECT_EQ(missing.value(), 0.0f);
    reset_engine_state();
}

TEST_F(cvar_store_test, NamesComeInNameOrder) {
    const std::vector<const char*> listed = cvar_names();
    // Copied into strings so that the comparison goes by text; comparing const char* elements
    // would compare addresses.
    std::vector<std::string> names(listed.begin(), listed.end());
    std::vector<std::string> sorted(std::begin(default_names), std::end(default_names));
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);
}
