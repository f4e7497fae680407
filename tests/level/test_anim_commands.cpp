// Animation commands in every generation: each kind with its operands, a
// list whose last command ends the block, the land and water bits of the
// later generations' ids, and lists that run past the block's end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/anim_commands.h"
#include "level_bytes.h"
#include "level_writer/level_builders.h"
#include "level_writer/sample_levels.h"
#include "level_writer/write_level.h"

namespace {

// Checks that animation commands survive a round trip: command words are written into a generated
// sample level, the level is read back from memory, and the decoded commands are compared field by
// field. A shared table pairs each written list with its expected commands, and the table's index
// doubles as the animation's index. Other tests break the lists' offsets and counts and expect the
// read to end with an exact fatal message. Every test runs once per generation code, which goes to
// both the writer and the reader.
struct command_case {
    const char* what;
    std::vector<lw::anim_command_words> written;
    std::vector<anim_command> expected_first_generation;  // where 0 throughout
};

anim_command position(int16_t x, int16_t y, int16_t z) {
    anim_command c;
    c.kind = anim_set_position;
    c.x = x, c.y = y, c.z = z;
    return c;
}
anim_command jump(int16_t v, int16_t h) {
    anim_command c;
    c.kind = anim_jump_velocity;
    c.vertical = v, c.horizontal = h;
    return c;
}
// Operands stay as anim_command's defaults, so the comparison also fails if the decoder fills one
// in for a kind that has none.
anim_command plain(uint16_t kind) {
    anim_command c;
    c.kind = kind;
    return c;
}
anim_command at_frame(uint16_t kind, uint16_t frame, uint16_t id, uint8_t where = 0) {
    anim_command c;
    c.kind = kind;
    c.frame = frame;
    c.id = id;
    c.where = where;
    return c;
}

// Animation k of the sample's player gets case k's list; the lists follow
// one another in the block, so the last case's last command ends it.
const std::vector<command_case>& cases() {
    // The row with kind 9 puts a kill after it: a decoder that took an operand for 9 would swallow
    // the kill and return one command instead of two.
    static const std::vector<command_case> c = {
        {"set position", {lw::set_position_command(0, -512, 128)}, {position(0, -512, 128)}},
        {"jump velocity", {lw::jump_velocity_command(-100, 75)}, {jump(-100, 75)}},
        {"empty hands", {lw::empty_hands_command()}, {plain(anim_empty_hands)}},
        {"kill", {lw::kill_command()}, {plain(anim_kill)}},
        {"play sound", {lw::play_sound_command(3, 17)}, {at_frame(anim_play_sound, 3, 17)}},
        {"effect", {lw::effect_command(4, 12)}, {at_frame(anim_effect, 4, 12)}},
        {"an unknown kind has no operands", {{9}, lw::kill_command()}, {plain(9), plain(anim_kill)}},
        {"several, the last ending the block",
         {lw::set_position_command(1, 2, 3), lw::play_sound_command(5, 6), lw::jump_velocity_command(-7, 8)},
         {position(1, 2, 3), at_frame(anim_play_sound, 5, 6), jump(-7, 8)}},
    };
    return c;
}

// The sample needs more animations than there are cases, as the test also decodes the one just
// after the last case and expects it to be empty.
lw::level level_with_cases(int32_t code) {
    lw::level l = lw::sample_level(code);
    for (size_t k = 0; k < cases().size(); ++k) lw::set_anim_commands(l, l.animations[k], cases()[k].written);
    return l;
}

// Compares all the fields, even those the kind doesn't use, and goes on after a mismatch so that
// one run shows each field that differs.
void expect_same(const anim_command& got, const anim_command& want) {
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
    EXPECT_EQ(got.vertical, want.vertical);
    EXPECT_EQ(got.horizontal, want.horizontal);
    EXPECT_EQ(got.frame, want.frame);
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.where, want.where);
}

// A failed decode is reported without stopping, since gtest's ASSERT macros can't be used in a
// function that returns a value; callers check the size before indexing.
std::vector<anim_command> decoded(const tr_level& l, uint32_t j) {
    const tr_animation& a = l.animations[j];
    std::vector<anim_command> out;
    EXPECT_TRUE(anim_commands_decode(l.anim_commands.data(), l.anim_commands.count(), a.anim_command_offset,
                                     a.num_anim_commands, l.game_version >= 3, out));
    return out;
}

class anim_commands_test : public testing::TestWithParam<int32_t> {};

TEST_P(anim_commands_test, every_kind_reads_with_its_operands) {
    const lw::level d = level_with_cases(GetParam());
    level_outcome r = read_level_bytes(lw::write_level(d), GetParam());
    ASSERT_EQ(r.fatal, "");
    const tr_level& l = *r.level;
    EXPECT_EQ(l.anim_commands.count(), d.anim_commands.size());
    for (size_t k = 0; k < cases().size(); ++k) {
        SCOPED_TRACE(cases()[k].what);
        const std::vector<anim_command> got = decoded(l, static_cast<uint32_t>(k));
        const std::vector<anim_command>& want = cases()[k].expected_first_generation;
        // Must stop the test here: the loop below indexes want by got's size.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) expect_same(got[i], want[i]);
    }
    // The animations without commands decode to none.
    EXPECT_TRUE(decoded(l, static_cast<uint32_t>(cases().size())).empty());
}

TEST_P(anim_commands_test, sound_and_effect_ids_lose_the_land_and_water_bits) {
    lw::level d = lw::sample_level(GetParam());
    lw::set_anim_commands(d, d.animations[0],
                          {lw::play_sound_command(2, 0x4000 | 17), lw::effect_command(3, 0x8000 | 12),
                           lw::play_sound_command(4, 0x3FFF)});
    level_outcome r = read_level_bytes(lw::write_level(d), GetParam());
    ASSERT_EQ(r.fatal, "");
    const std::vector<anim_command> got = decoded(*r.level, 0);
    ASSERT_EQ(got.size(), 3u);
    // From the second generation on, the top two bits move into where: 0x4000 | 17 gives id 17 and
    // where 1, 0x8000 | 12 gives id 12 and where 2. In the first generation the ids lose the bits
    // too, but where stays 0. 0x3FFF is the largest id with neither bit set.
    const bool marked = GetParam() >= lw::tr2;
    expect_same(got[0], at_frame(anim_play_sound, 2, 17, marked ? 1 : 0));
    expect_same(got[1], at_frame(anim_effect, 3, 12, marked ? 2 : 0));
    expect_same(got[2], at_frame(anim_play_sound, 4, 0x3FFF, 0));
}

struct past_end_case {
    const char* what;
    std::vector<int16_t> words;  // the whole block
    uint16_t offset, count;      // one animation's list
};

TEST_P(anim_commands_test, a_list_that_runs_past_the_block_is_a_clear_error) {
    // Offsets count words. In the second row kinds 3 and 4 take one word each, so a third command
    // would start at word 2, just past the end.
    const past_end_case table[] = {
        {"operands cut by the end", {1, 0, -512}, 0, 1},
        {"one command more than the block holds", {3, 4}, 0, 3},
        {"a jump's second operand missing", {3, 2, -100}, 0, 2},
        {"the list starts past the end", {3, 4}, 2, 1},
        {"a far offset", {3}, 60000, 1},
    };
    for (const past_end_case& c : table) {
        SCOPED_TRACE(c.what);
        lw::level d = lw::sample_level(GetParam());
        d.anim_commands = c.words;
        d.animations[3].anim_command_offset = c.offset;
        d.animations[3].num_anim_commands = c.count;
        level_outcome r = read_level_bytes(lw::write_level(d), GetParam());
        EXPECT_EQ(r.fatal, "read_tr_anim_commands: an animation's commands run past the end of the block");
    }
}

TEST_P(anim_commands_test, lists_that_name_one_block_over_and_over_are_refused) {
    lw::level d = lw::sample_level(GetParam());
    // Kind 3 has no operands, so 2000 words hold exactly 2000 commands and each list fits by
    // itself. Only the total over all animations, many times the block's size, gives the overlap
    // away.
    d.anim_commands.assign(2000, 3);
    for (lw::animation& a : d.animations) {
        a.anim_command_offset = 0;
        a.num_anim_commands = 2000;
    }
    level_outcome r = read_level_bytes(lw::write_level(d), GetParam());
    EXPECT_EQ(r.fatal, "read_tr_anim_commands: the animations' command lists overlap");
}

// gtest allows only letters, digits and underscores here, and the names must be unique, so the
// codes listed below must differ.
std::string generation_name(const testing::TestParamInfo<int32_t>& info) {
    return "code_" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(every_generation, anim_commands_test,
                         testing::Values(lw::tr1, lw::tr2, lw::tr3, lw::tr4, lw::tr5), generation_name);

}  // namespace
