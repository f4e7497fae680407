// Save files: the exact text written for a known player, files without a
// player, loading with and without a level change, the "move" rule, save
// paths, the warnings for unwritable folders and missing files, parse
// problems, and a save cut short by a full disk keeping the previous one.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "app/level_load.h"
#include "console/commands.h"
#include "console/log.h"
#include "console/read_file.h"
#include "support/hostile_files.h"
#include "game/entities_build.h"
#include "game/game_commands.h"
#include "game/save_state.h"
#include "game/game_update.h"
#include "game/teleport.h"
#include "console/console_fixture.h"
#include "game/death.h"
#include "game/entity_fixture.h"
#include "game/health.h"
#include "level_writer/sample_levels.h"
#include "level_writer/write_level.h"
#include "played_level.h"
#include "world/world_build.h"

// fsync and rename of this test binary: each call is noted, in order, while
// a test asks for it, and then passed on to the C library's own. Only the
// order of the calls is checked, never their timing.
namespace sync_calls {
// Off except around the one save whose calls are checked, so the other tests pass straight through
// and nothing piles up in the list.
bool noting = false;
std::vector<std::string> noted;

// Turns a descriptor back into its file name by reading the link Linux keeps for it under
// /proc/self/fd. The result is an absolute path, whatever path the file was opened by, and "?"
// when the link can't be read.
std::string path_of(int fd) {
    char link[64], path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    // readlink writes no terminating zero, so the string below is built from the returned length.
    const ssize_t n = readlink(link, path, sizeof path - 1);
    return n < 0 ? "?" : std::string(path, static_cast<size_t>(n));
}
}  // namespace sync_calls

// A definition in the executable is found before the C library's when the program is linked, so
// calls made by the engine code in this binary land here.
extern "C" int fsync(int fd) {
    using real_fsync = int (*)(int);
    // RTLD_NEXT looks past this binary for the next definition; a plain call to fsync would call
    // this function again without end. Being static, the pointer is looked up once.
    static const real_fsync real = reinterpret_cast<real_fsync>(dlsym(RTLD_NEXT, "fsync"));
    if (sync_calls::noting) sync_calls::noted.push_back("fsync " + sync_calls::path_of(fd));
    return real(fd);
}

// noexcept matches the C library header's own declaration of rename. The paths are noted just as
// the caller passed them, relative or not, unlike those of fsync, which are resolved.
extern "C" int rename(const char* from, const char* to) noexcept {
    using real_rename = int (*)(const char*, const char*);
    static const real_rename real = reinterpret_cast<real_rename>(dlsym(RTLD_NEXT, "rename"));
    if (sync_calls::noting) sync_calls::noted.push_back(std::string("rename ") + from + " " + to);
    return real(from, to);
}

namespace {

const char* const level_path = "data/x.PHD";

// The tests share one global world with three empty-handed rooms, one two-animation model and a
// "save" folder. Most call add_player, save or load by name, and then look at the file, the player
// or the warnings.
class save_state_test : public console_test {
protected:
    void SetUp() override {
        console_test::SetUp();
        std::filesystem::create_directory("save");
        cvar_set_value("engine_version", 3.0f);
        cvar_set_string("game_level", level_path);
        world_init(engine_world);
        // Animation 0 has 3 frames and animation 1 has 5. The tests that clamp animations count on
        // these numbers: the last frames are 2 and 4.
        animation_spec stand, walk;
        stand.frames = 3;
        walk.frames = 5;
        model_ = make_model({stand, walk});
        // Rooms 0 to 2 exist, so a saved room of 99 names none.
        make_rooms(engine_world, 3);
    }
    void TearDown() override {
        // The loader is kept outside the fixture, so one set by a test would otherwise still be
        // there for the next.
        save_set_level_loader(nullptr);
        // The entities point at model_ and at the world's rooms, so they go first. The closing
        // world_init leaves a fresh world behind for whatever runs next.
        entities_release(engine_world);
        world_release(engine_world);
        world_init(engine_world);
        console_test::TearDown();
    }

    // A player standing in room 2 with every saved field set.
    entity& add_player() {
        entity* e = entity_new();
        e->model = model_.get();
        volume_make_box(*e->volume, nullptr, nullptr);
        // Animation 1 at frame 2; with the time set below this becomes "anim 1 2 0.500000" in the
        // file.
        entity_set_animation(*e, 1, 2);
        e->anim_time = 0.5f;
        // Elements 12 to 14 of the transform are the position, and the save reads them from there.
        e->transform.m[12] = 1.5f;
        e->transform.m[13] = -2.0f;
        e->transform.m[14] = 3.25f;
        e->rot = {90.0f, 0.0f, 0.0f};
        // Builds the rotation part of the transform from rot, so it must follow the assignment of
        // rot.
        entity_update_transform(*e);
        e->movetype = 1;
        e->ref->room = &engine_world.rooms[2];
        engine_world.player = e;
        return *e;
    }

    // Saves under a plain name and returns the file's text, checking on the way that the save
    // succeeds without any warning. It reads from the save folder, so a name with a slash, which
    // is taken as a path, doesn't fit here.
    static std::string saved(const char* name) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(save_state(name), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        return read_file((std::string("save/") + name).c_str());
    }

    // Owns the model the player points at with a raw pointer. As a member it lives until after
    // TearDown has released the entities.
    std::unique_ptr<animated_model> model_;
};

// The temporaries left in the save folder ("NAME.tmp.PID").
std::vector<std::string> temporaries() {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("save")) {
        const std::string name = entry.path().filename().string();
        // The dot after "tmp" is part of the search, so a file named "qsave.txt.tmp" with no pid
        // is not counted.
        if (name.find(".tmp.") != std::string::npos) found.push_back(name);
    }
    return found;
}

// The temporary's name ends in the pid of the process that writes it, and here the test itself is
// that process.
std::string own_temporary(const char* name) {
    return std::string("save/") + name + ".tmp." + std::to_string(getpid());
}

// A pid no process has: a child that has been waited for.
pid_t gone_pid() {
    const pid_t child = fork();
    // _exit ends the child at once, without running the test program's exit handlers or flushing
    // output buffers copied from the parent.
    if (child == 0) _exit(0);
    // Until it is waited for, an ended child remains as a zombie and its pid still counts as
    // existing.
    waitpid(child, nullptr, 0);
    return child;
}

// What a save of add_player's player must be, byte for byte: the engine version, the quoted level
// path and the player's block. Floats have six decimals. Tests that change a field of the player
// before saving can't compare with it.
const char* const known_player_file =
    "3\n"
    "\"data/x.PHD\"\n"
    "\n"
    "LARA\n"
    "{\n"
    "\tpos \t1.500000\t-2.000000\t3.250000\n"
    "\trot \t90.000000\t0.000000\t0.000000\n"
    "\tanim \t1\t2\t0.500000\n"
    "\troom \t2\t1\t1\n"
    "\tmove \t1\n"
    "}\n";

TEST_F(save_state_test, WritesTheExactLayoutForAKnownPlayer) {
    add_player();
    EXPECT_EQ(saved("qsave.txt"), known_player_file);
    EXPECT_TRUE(temporaries().empty());
}

TEST_F(save_state_test, PlayerWithoutRoomSavesMinusOne) {
    // Only the room number changes to -1; the two numbers after it are still written. The newlines
    // in the searched text pin it to one whole line.
    add_player().ref->room = nullptr;
    EXPECT_NE(saved("q").find("\n\troom \t-1\t1\t1\n"), std::string::npos);
}

TEST_F(save_state_test, WithoutPlayerTheFileEndsAfterLara) {
    // 5.7 also shows that the version is cut to 5, not rounded to 6.
    cvar_set_value("engine_version", 5.7f);
    EXPECT_EQ(saved("empty"), "5\n\"data/x.PHD\"\n\nLARA");
}

// Converting a float outside int's range, or a NaN, is undefined in C++, so the save has to limit
// the value first. 3.9 becomes 3 and -2.5 becomes -2, towards zero; 2147483648 is the first value
// above the range and is held to 2147483647; NaN becomes 0.
TEST_F(save_state_test, EngineVersionIsWrittenTruncatedIntoIntRange) {
    struct version_case {
        float value;
        const char* line;
    } cases[] = {
        {3.9f, "3\n"},
        {-2.5f, "-2\n"},
        {1e30f, "2147483647\n"},
        {2147483648.0f, "2147483647\n"},
        {-1e30f, "-2147483648\n"},
        {std::numeric_limits<float>::infinity(), "2147483647\n"},
        {std::numeric_limits<float>::quiet_NaN(), "0\n"},
    };
    for (const version_case& c : cases) {
        cvar_set_value("engine_version", c.value);
        const std::string text = saved("v");
        // If the text had no newline, find would give npos, npos + 1 wraps to 0, and the empty
        // string fails the comparison.
        EXPECT_EQ(text.substr(0, text.find('\n') + 1), c.line) << c.value;
    }
}

TEST_F(save_state_test, FileWithoutPlayerReadsBackChangingOnlyTheCvars) {
    write_file("save/empty", "5\n\"data/x.PHD\"\n\nLARA");
    entity& player = add_player();
    load_state("empty");
    EXPECT_EQ(cvar_get_value("engine_version"), 5.0f);
    EXPECT_STREQ(cvar_get_string("game_level"), level_path);
    EXPECT_EQ(player.movetype, 1);
    EXPECT_EQ(player.transform.m[12], 1.5f);
    // The log file appears once a parse problem is written, so its absence shows that the text was
    // read without complaint.
    EXPECT_FALSE(file_exists("d_log.txt"));
}

// With no player, a block is read past without applying or judging its properties: even "bogus 9"
// is not logged, and the second block is passed over in the same way.
TEST_F(save_state_test, BlockWithoutPlayerIsSkipped) {
    write_file("save/q", "3 \"data/x.PHD\" LARA { pos 1 2 3 bogus 9 } LARA { move 1 }");
    load_state("q");
    EXPECT_EQ(engine_world.player, nullptr);
    EXPECT_FALSE(file_exists("d_log.txt"));
}

TEST_F(save_state_test, RoundTripRestoresThePoseToSixDecimals) {
    entity& player = add_player();
    // Has more digits than the file keeps: it is written as 1.234568, which is why only this value
    // is compared with a tolerance of that size.
    player.transform.m[12] = 1.23456789f;
    saved("trip");
    // Every saved field is now moved away from its saved value, so each check after the load can
    // pass only through what the file restored.
    player.transform.m[12] = 900.0f;
    player.rot = {0, 0, 0};
    entity_update_transform(player);
    player.anim = 0;
    player.frame = 0;
    player.anim_time = 0.0f;
    player.ref->room = nullptr;
    player.movetype = 4;

    load_state("trip");
    EXPECT_NEAR(player.transform.m[12], 1.234568f, 1e-6f);
    EXPECT_EQ(player.transform.m[13], -2.0f);
    EXPECT_EQ(player.transform.m[14], 3.25f);
    EXPECT_EQ(player.rot.x, 90.0f);
    // A turn of 90 degrees puts its sine, 1, in this element, while the zeroed rot above had made
    // it 0.
    EXPECT_NEAR(player.transform.m[1], 1.0f, 1e-6f);  // transform rebuilt from rot
    EXPECT_EQ(player.anim, 1);
    EXPECT_EQ(player.frame, 2);
    EXPECT_EQ(player.anim_time, 0.5f);
    EXPECT_EQ(player.ref->room, &engine_world.rooms[2]);
    EXPECT_EQ(player.movetype, 1);
    EXPECT_FALSE(file_exists("d_log.txt"));
}

// One player block and the movetype the player must have after loading it.
struct move_case {
    const char* block;
    uint16_t movetype;
};

// A block without "move" gives movetype 4 rather than leaving the old one.
TEST_F(save_state_test, MoveOneStandsAndAMissingMoveFalls) {
    const move_case cases[] = {{"{ move 1 }", 1}, {"{ pos 0 0 0 }", 4}, {"{ }", 4}, {"{ move 4 }", 4}};
    for (const move_case& c : cases) {
        entity& player = engine_world.player ? *engine_world.player : add_player();
        // Starts each case from 1, so a 4 afterwards must come from the load and not from the case
        // before.
        player.movetype = 1;
        write_file("save/m", std::string("3 \"data/x.PHD\" LARA ") + c.block);
        load_state("m");
        EXPECT_EQ(player.movetype, c.movetype) << c.block;
    }
}

// With health on a save keeps the hit points and air; one without them
// (older, or from a run without health) gives full health and air; values
// out of range are kept to theirs; one at 0 hit points is of a dead player.
TEST_F(save_state_test, HealthAndAirAreKeptAndAnOlderSaveLoadsWithFullHealth) {
    entity& player = add_player();
    cvar_set_value("player_health", 1.0f);
    player.vitals.health = 640.0f;
    // The file holds whole numbers, and 120.5 is rounded to 121; the load below therefore gives
    // back 121, not 120.5.
    player.vitals.air = 120.5f;
    const std::string file = saved("h");
    EXPECT_NE(file.find("\n\tmove \t1\n\thealth \t640\n\tair \t121\n}"), std::string::npos) << file;
    // Default vitals replace the saved ones, so the two values checked next have to come from the
    // file.
    player.vitals = player_vitals{};
    load_state("h");
    EXPECT_EQ(player.vitals.health, 640.0f);
    EXPECT_EQ(player.vitals.air, 121.0f);

    // 2000 is held to the maximum and -5 to 0, while a NaN counts like a missing value and gives
    // the full amount. "health 0" loads a player who is dead, and "health 1" is the lowest whole
    // value that doesn't.
    struct row {
        const char* block;
        float health, air;
        bool dead;
    } rows[] = {
        {"{ move 1 }", player_health_max, player_air_max, false},
        {"{ health 2000 air -5 }", player_health_max, 0.0f, false},
        {"{ health nan air nan }", player_health_max, player_air_max, false},
        {"{ health 0 }", 0.0f, player_air_max, true},
        {"{ health 1 }", 1.0f, player_air_max, false},
    };
    for (const row& r : rows) {
        // 10 is no row's expected result, so a value the load left alone would show up as a
        // failure.
        player.vitals.health = 10.0f;
        player.vitals.air = 10.0f;
        write_file("save/h", std::string("3 \"data/x.PHD\" LARA ") + r.block);
        load_state("h");
        EXPECT_EQ(player.vitals.health, r.health) << r.block;
        EXPECT_EQ(player.vitals.air, r.air) << r.block;
        EXPECT_EQ(player_is_dead(player), r.dead) << r.block;
    }
    // Dead, nothing is saved, and the file before stays.
    player_die(player);
    const std::string before = read_file("save/h");
    EXPECT_EQ(save_state("h"), 0);
    EXPECT_EQ(read_file("save/h"), before);
    cvar_set_value("player_health", 0.0f);
}

// Both saving and loading set the remembered name: a save of "qsave.txt", then one of "mine", then
// a load of "qsave.txt" each make their own name the last.
TEST_F(save_state_test, TheLastSaveIsTheOneThisRunLastWroteOrLoadedElseTheQuickSave) {
    add_player();
    saved("qsave.txt");
    EXPECT_EQ(save_last_name(), "qsave.txt");
    saved("mine");
    EXPECT_EQ(save_last_name(), "mine");
    load_state("qsave.txt");
    EXPECT_EQ(save_last_name(), "qsave.txt");
}

TEST_F(save_state_test, RoomLeavesTheOldListAndJoinsNoList) {
    entity& player = add_player();
    player.ref->room = &engine_world.rooms[0];
    // Puts the player in room 0's list, so that there is a list to be taken out of when the load
    // moves it to room 1.
    room_add_entity(engine_world.rooms[0], player);
    write_file("save/r", "3 \"data/x.PHD\" LARA { room 1 7 7 }");
    load_state("r");
    EXPECT_EQ(player.ref->room, &engine_world.rooms[1]);
    EXPECT_EQ(times_listed(engine_world.rooms[0], player), 0);
    EXPECT_EQ(times_listed(engine_world.rooms[1], player), 0);

    write_file("save/r", "3 \"data/x.PHD\" LARA { room 99 1 1 }");
    load_state("r");
    EXPECT_EQ(player.ref->room, nullptr);
}

TEST_F(save_state_test, AnimationOutsideTheModelIsKeptInside) {
    entity& player = add_player();
    // The model has animations 0 and 1, so 999 falls back to 0, and frame 40 is then held to 2,
    // the last of that animation's 3 frames. The frame must be limited by the animation finally
    // chosen, not by the one asked for.
    write_file("save/a", "3 \"data/x.PHD\" LARA { anim 999 40 0.25 }");
    load_state("a");
    EXPECT_EQ(player.anim, 0);
    EXPECT_EQ(player.frame, 2);
    EXPECT_EQ(player.anim_time, 0.25f);
    ASSERT_NE(entity_key_frame(player), nullptr);

    // A valid animation is kept while its negative frame is raised to 0.
    write_file("save/a", "3 \"data/x.PHD\" LARA { anim 1 -3 0 }");
    load_state("a");
    EXPECT_EQ(player.anim, 1);
    EXPECT_EQ(player.frame, 0);
}

// The texts mix numbers too large for int or float, NaN and infinity, blocks that end in the
// middle, very long words and an empty file. Whatever is read, the player must keep an animation
// and key frame that exist.
TEST_F(save_state_test, HostileFilesLeaveAPlayableCharacter) {
    const std::string head = "3 \"data/x.PHD\" LARA ";
    const std::string cases[] = {
        head + "{ pos nan inf -1e99999 rot 1e39 nan -nan anim 99999999999 -99999999999 nan }",
        head + "{ room 99999999999 -1 nan move -70000 anim 1 32767 -inf }",
        head + "{ anim 1 4 1e38 }",
        head + "{ anim",
        head + "{ pos 1",
        head + "{ " + std::string(100000, 'p') + " 1 2 3 }",
        head + "{ anim " + std::string(5000, '9') + " " + std::string(5000, '7') + " }",
        "99999999999999999999 \"data/x.PHD\" LARA { move",
        "",
    };
    entity& player = add_player();
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 80));
        // Loading can change game_level, so it is put back before each text; otherwise one case
        // could decide whether the next counts as a save of the loaded level.
        cvar_set_string("game_level", level_path);
        write_file("save/h", text);
        load_state("h");
        EXPECT_NE(entity_animation(player), nullptr);
        EXPECT_NE(entity_key_frame(player), nullptr);
        // Steps the animation on after the load, because a huge or odd animation time may only
        // lead outside the frames once time is added to it.
        for (int i = 0; i < 3; ++i) entity_advance(player, -1, 0.5f);
        EXPECT_NE(entity_key_frame(player), nullptr);
        // The state left by a bad file must itself make a save that can be written and read again.
        EXPECT_EQ(save_state("h"), 1);
        load_state("h");
        EXPECT_NE(entity_key_frame(player), nullptr);
    }
}

TEST_F(save_state_test, ParseProblemsGoToTheLogAndReadingGoesOn) {
    entity& player = add_player();
    // "junk" is passed over silently. The first LARA is followed by "pos" instead of a brace,
    // which logs the first problem, and reading goes on to the next LARA. There "speed" is a known
    // property that takes no values, so 5 is read as a property name and logged, as is "foo";
    // "rot" is then read as usual.
    write_file("save/p",
               "3 \"data/x.PHD\"\n"
               "junk LARA pos\n"
               "LARA { speed 5 foo rot 10 20 30 { }\n");
    load_state("p");
    EXPECT_EQ(read_file("d_log.txt"),
              "Parse error: Expected '{'\n"
              "\tScript error: Entity have no property: 5\n"
              "\tScript error: Entity have no property: foo\n");
    EXPECT_EQ(player.rot.x, 10.0f);
    EXPECT_EQ(player.rot.z, 30.0f);
}

TEST_F(save_state_test, AFloodOfProblemsLogsAFewLinesAndOneCount) {
    entity& player = add_player();
    // 4 MiB: one block of unknown properties, then blocks that do not open.
    std::string text = "3 \"data/x.PHD\"\nLARA {\n";
    int unknown = 0;
    // Each two-byte line is one unknown property, so the first half of the file makes about a
    // million problems inside a single block.
    while (text.size() < (size_t{2} << 20)) {
        text += "x\n";
        unknown++;
    }
    text += "move 1 }\n";
    int unopened = 0;
    // Stops while one more seven-byte line still fits: a file above text_file_max_bytes would be
    // refused whole, and nothing in it would be parsed.
    while (text.size() + 7 <= text_file_max_bytes) {
        text += "LARA x\n";
        unopened++;
    }
    write_file("save/flood", text);
    load_state("flood");
    // The "move 1" stands after all the unknown properties, and a block without it would have
    // given 4, so the block was read to its end.
    EXPECT_EQ(player.movetype, 1);
    const std::string log = read_file("d_log.txt");
    EXPECT_LT(log.size(), size_t{64} << 10);
    EXPECT_EQ(log.substr(0, log.find('\n') + 1), "\tScript error: Entity have no property: x\n");
    // The first log_problem_lines problems have lines of their own, and the closing line counts
    // the rest.
    std::string grouped = std::to_string(unknown + unopened - log_problem_lines);
    // Sets a comma before each group of three digits, from the right: for "1234567" at is 4 and
    // then 1, giving "1,234,567". The loop stops at 0, so six digits get no comma in front.
    for (int at = static_cast<int>(grouped.size()) - 3; at > 0; at -= 3) grouped.insert(static_cast<size_t>(at), ",");
    const std::string count = "\u2026 and " + grouped + " more in save/flood\n";
    ASSERT_GE(log.size(), count.size());
    EXPECT_EQ(log.substr(log.size() - count.size()), count);
}

TEST_F(save_state_test, ALevelPathLongerThanAnyPathIsRefused) {
    init_console(128);
    entity& player = add_player();
    player.movetype = 4;
    write_file("save/long", "3 \"data/" + std::string(5000, 'l') + ".PHD\" LARA { move 1 }\n");
    int loads = 0;
    // The loader is a plain function pointer, so the lambda can't capture loads; it reaches the
    // counter through this static pointer instead.
    static int* counted;
    counted = &loads;
    save_set_level_loader([](const char*) { return ++*counted > 0; });
    load_state("long");
    // The path is refused before the loader is asked, and the block is not applied either: the
    // player stays at 4 although the save says "move 1".
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(player.movetype, 4);
    EXPECT_EQ(line(1), "Warning: Save \"long\" names a level path longer than 4096 characters");
}

// The result is the number of known properties read, with "speed" counting as one without values.
// It is -1 when the text doesn't open with a brace, and 0 when there is no character to apply the
// block to.
TEST_F(save_state_test, ParseEntityBlockCountsRecognisedProperties) {
    world w;
    entity_ptr e(entity_new());
    struct block_case {
        const char* text;
        entity* character;
        int count;
    } cases[] = {
        {"{ pos 1 2 3 rot 4 5 6 }", e.get(), 2},
        {"{ pos 1 2 3 speed move 1 room 0 0 0 anim 0 0 0 }", e.get(), 5},
        {"{ pos 1 2 3 }", nullptr, 0},
        {"pos 1 2 3", e.get(), -1},
        {"", e.get(), -1},
    };
    for (const block_case& c : cases) {
        const char* pos = c.text;
        EXPECT_EQ(parse_entity_block(&pos, w, c.character), c.count) << c.text;
    }
    // Even without a character the position moves just past the closing brace, so the caller can
    // go on reading from there.
    const char* rest = "{ pos 1 2 3 } after";
    parse_entity_block(&rest, w, nullptr);
    EXPECT_STREQ(rest, " after");
}

TEST_F(save_state_test, NamesWithASlashAreUsedAsPaths) {
    add_player();
    EXPECT_EQ(save_state("./q.txt"), 1);
    EXPECT_EQ(read_file("q.txt"), known_player_file);
    EXPECT_FALSE(file_exists("save/q.txt"));
    // A backslash counts as a slash too. On Linux it is an ordinary character, so the file is
    // literally named a\b and lies outside the save folder.
    EXPECT_EQ(save_state("a\\b"), 1);
    EXPECT_TRUE(file_exists("a\\b"));
    EXPECT_EQ(save_state("qsave.txt"), 1);
    EXPECT_TRUE(file_exists("save/qsave.txt"));
}

TEST_F(save_state_test, MissingFolderAndMissingFileGiveWarnings) {
    std::filesystem::remove_all("save");
    add_player();
    testing::internal::CaptureStderr();
    EXPECT_EQ(save_state("exit"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: Can not create file \"exit\"\n");
    // The save reports the missing folder and doesn't create it.
    EXPECT_FALSE(file_exists("save"));

    testing::internal::CaptureStderr();
    EXPECT_EQ(load_state("nothing"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: Can not read file \"nothing\"\n");
    EXPECT_EQ(engine_world.player->movetype, 1);
}

TEST_F(save_state_test, SaveCutShortKeepsThePreviousFile) {
    init_console(128);
    add_player();
    write_file("save/qsave.txt", "previous save");
    // A file size limit makes the write fail part-way, as a full disk does.
    rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit small = old_limit;
    // Only the soft limit is lowered, so it can be raised again without special rights. 16 bytes
    // is less than the player's save needs.
    small.rlim_cur = 16;
    // Writing past the limit sends SIGXFSZ, which by default ends the process. Ignored, it leaves
    // the write to fail with an error, the way the engine would see it.
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = save_state("qsave.txt");
    // The limit and handler are put back before anything is checked, so that the test program's
    // own output is not cut short.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(line(1), "Warning: Can not create file \"qsave.txt\"");
    EXPECT_EQ(read_file("save/qsave.txt"), "previous save");
    EXPECT_TRUE(temporaries().empty());
}

TEST_F(save_state_test, LinksAtTemporaryNamesAreNeverFollowed) {
    add_player();
    write_file("target", "not a save");
    // At the engine's own temporary name and at the old shared one.
    for (const std::string& link : {own_temporary("qsave.txt"), std::string("save/qsave.txt.tmp")})
        std::filesystem::create_symlink("../target", link);
    // saved() goes through its usual path here: the link in the way neither stops the save nor
    // causes a warning.
    EXPECT_EQ(saved("qsave.txt"), known_player_file);
    EXPECT_EQ(read_file("target"), "not a save");
    // symlink_status looks at the name itself, not at what a link points to, so this shows the
    // save is a real file.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status("save/qsave.txt")));
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

// Pids are used again over time, so a leftover can carry the very name this process is about to
// write to.
TEST_F(save_state_test, AStaleTemporaryOfThisPidIsReplaced) {
    add_player();
    write_file(own_temporary("qsave.txt").c_str(), "left by a writer that is gone, and much longer than a save");
    EXPECT_EQ(saved("qsave.txt"), known_player_file);
    EXPECT_TRUE(temporaries().empty());
}

TEST_F(save_state_test, OnlyTemporariesOfWritersThatAreGoneAreRemoved) {
    const std::string gone = "qsave.txt.tmp." + std::to_string(gone_pid());
    // The parent is still running, so its temporary may be in the middle of being written and must
    // stay.
    const std::string live = "qsave.txt.tmp." + std::to_string(getppid());
    // This process is running too, but it is not writing now, so a file with its pid can only be a
    // leftover and is removed.
    const std::string own = "exit.tmp." + std::to_string(getpid());
    // Names that only resemble a temporary stay: no pid at all, nothing after the last dot, or
    // characters other than digits there.
    const std::vector<std::string> kept = {"qsave.txt", "qsave.txt.tmp", "a.tmp.", "a.tmp.12x", live};
    for (const std::string& name : kept) write_file(("save/" + name).c_str(), "x");
    write_file(("save/" + gone).c_str(), "partial");
    write_file(("save/" + own).c_str(), "partial");
    save_remove_stale_temporaries();
    for (const std::string& name : kept) EXPECT_TRUE(file_exists(("save/" + name).c_str())) << name;
    EXPECT_FALSE(file_exists(("save/" + gone).c_str()));
    EXPECT_FALSE(file_exists(("save/" + own).c_str()));
}

// A save with such a name could later be removed as a stale temporary once no process has pid 123.
TEST_F(save_state_test, NamesOfATemporarysFormAreRefused) {
    init_console(128);
    add_player();
    EXPECT_EQ(save_state("q.tmp.123"), 0);
    EXPECT_EQ(line(1), "Warning: Can not create file \"q.tmp.123\"");
    EXPECT_TRUE(std::filesystem::is_empty("save"));
}

TEST_F(save_state_test, SameLevelIsNotReloaded) {
    // game_level names a real level file; reloading it would replace the
    // world and its player.
    ASSERT_TRUE(lw::write_level_file(lw::sample_level(lw::tr1), "lvl.PHD"));
    cvar_set_string("game_level", "lvl.PHD");
    entity& player = add_player();
    world_add_entity(engine_world, *entity_new());
    // Marks the entity in the world's list; a reload would build new entities and lose the 7.
    engine_world.entities->frame = 7;
    write_file("save/s", "0 \"lvl.PHD\" LARA { pos 5 6 7 move 1 }");
    load_state("s");
    EXPECT_EQ(engine_world.player, &player);
    EXPECT_EQ(engine_world.entities->frame, 7);
    EXPECT_EQ(player.transform.m[12], 5.0f);
    // The version comes from the file, 0 in place of the fixture's 3, though the level stays as it
    // is.
    EXPECT_EQ(cvar_get_value("engine_version"), 0.0f);
}

// The player and the cvars as a save that cannot be used must leave them.
struct saved_pose {
    // Takes copies, the level name as a string of its own, so that a later change of the cvars
    // can't alter what is compared against.
    explicit saved_pose(const entity& e)
        : x(e.transform.m[12]), rot_x(e.rot.x), anim(e.anim), frame(e.frame), movetype(e.movetype),
          in_room(e.ref ? e.ref->room : nullptr), level(cvar_get_string("game_level")),
          version(cvar_get_value("engine_version")) {}
    // One element of the position is enough, since the saves it is used with try to set it to 5
    // while the player stands at 1.5.
    void expect_kept(const entity& e) const {
        EXPECT_EQ(e.transform.m[12], x);
        EXPECT_EQ(e.rot.x, rot_x);
        EXPECT_EQ(e.anim, anim);
        EXPECT_EQ(e.frame, frame);
        EXPECT_EQ(e.movetype, movetype);
        EXPECT_EQ(e.ref ? e.ref->room : nullptr, in_room);
        EXPECT_EQ(cvar_get_string("game_level"), level);
        EXPECT_EQ(cvar_get_value("engine_version"), version);
    }
    float x, rot_x;
    int16_t anim, frame;
    uint16_t movetype;
    const room* in_room;
    std::string level;
    float version;
};

// A save of another level that cannot be loaded changes nothing: not the
// world, not the player, not game_level, so the next save still names the
// level that is loaded. The loader is the engine's own.
TEST_F(save_state_test, SaveOfALevelThatCannotBeLoadedChangesNothing) {
    init_console(128);
    save_set_level_loader(load_level);
    // A folder with a level's extension: the name looks right but can't be read as a level.
    std::filesystem::create_directory("levels.PHD");
    // In the row without a closing quote the path runs on to the end of the text and takes the
    // player's block with it. The row "7" ends before any path, so the warning names an empty one.
    struct bad_level_case {
        const char* save;
        const char* level;  // as the warning names it
    } cases[] = {
        {"3 \"missing/LEVEL.PHD\" LARA { pos 5 6 7 move 4 }", "missing/LEVEL.PHD"},
        {"3 \"levels.PHD\" LARA { pos 5 6 7 }", "levels.PHD"},
        {"3 \"notes.txt\" LARA { pos 5 6 7 }", "notes.txt"},
        {"3 \"\" LARA { pos 5 6 7 }", ""},
        {"3 \"data/x.PHD LARA { pos 5 6 7 }", "data/x.PHD LARA { pos 5 6 7 }"},
        {"7", ""},
    };
    write_file("notes.txt", "not a level");
    entity& player = add_player();
    const saved_pose before(player);
    for (const bad_level_case& c : cases) {
        SCOPED_TRACE(c.save);
        write_file("save/bad", c.save);
        testing::internal::CaptureStderr();
        EXPECT_EQ(load_state("bad"), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("Warning: Save \"bad\" is of level \"") + c.level + "\", which can not be loaded\n");
        EXPECT_EQ(engine_world.player, &player);
        before.expect_kept(player);
        EXPECT_EQ(saved("after"), known_player_file) << "the next save names the loaded level";
    }
    // Without a loader no other level can be loaded either.
    save_set_level_loader(nullptr);
    write_file("save/o", "3 \"other.txt\" LARA { pos 5 6 7 }");
    testing::internal::CaptureStderr();
    load_state("o");
    testing::internal::GetCapturedStderr();
    before.expect_kept(player);
}

// A save file as each kind of file no reader may trust: refused with a
// warning that says why, or read and refused for the level it names; the
// player and the cvars stay as they were either way.
TEST_F(save_state_test, HostileWholeFilesChangeNothing) {
    init_console(128);
    save_set_level_loader(load_level);
    // One byte above the limit is the smallest file that must be refused for its size.
    std::vector<hostile_file> cases = hostile_whole_files(text_file_max_bytes + 1, "is larger than 4 MiB");
    // Has to stay the last case: it does move the player, and the pose in before would no longer
    // match for a case after it.
    cases.push_back({"unterminated block", bytes_file("3 \"data/x.PHD\" LARA { pos 5"), ""});
    entity& player = add_player();
    const saved_pose before(player);
    for (const hostile_file& c : cases) {
        SCOPED_TRACE(c.label);
        c.make("save/h");
        testing::internal::CaptureStderr();
        EXPECT_EQ(load_state("h"), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        // A case with a problem text is refused while the file is read; an empty text means that
        // it is read and then judged by its contents.
        if (*c.problem) {
            EXPECT_EQ(err, std::string("Warning: Can not read file \"h\": it ") + c.problem + "\n");
            before.expect_kept(player);
        } else if (std::string(c.label) == "unterminated block") {
            EXPECT_EQ(err, "");
            EXPECT_EQ(player.transform.m[12], 5.0f) << "the same level: the block is read as far as it goes";
        } else {
            // rfind with start position 0 can only match at the beginning, so this tests that the
            // warning starts with these words.
            EXPECT_EQ(err.rfind("Warning: Save \"h\" is of level \"", 0), 0u) << err;
            before.expect_kept(player);
        }
        EXPECT_EQ(engine_world.player, &player);
        // remove_all also clears the name when the case made a folder there.
        std::filesystem::remove_all("save/h");
    }
    save_set_level_loader(nullptr);
}

TEST_F(save_state_test, LongLevelPathsAreSavedWhole) {
    add_player();
    // One folder name of 300 characters is over the usual Linux limit of 255, so no such level
    // could be opened. The load below works because the path equals game_level and nothing is
    // loaded.
    const std::string path = "levels/" + std::string(300, 'd') + "/LEVEL1.PHD";
    cvar_set_string("game_level", path.c_str());
    const std::string text = saved("long");
    EXPECT_EQ(text.substr(0, text.find("LARA")), "3\n\"" + path + "\"\n\n");
    // The same level: read back without reloading, the pose restored.
    engine_world.player->movetype = 4;
    load_state("long");
    EXPECT_EQ(engine_world.player->movetype, 1);
    EXPECT_EQ(cvar_get_string("game_level"), path);
}

}  // namespace

namespace {

TEST_F(save_state_test, ConsoleCommandsSaveAndLoadByName) {
    init_console(128);
    game_register_commands();
    entity& player = add_player();
    console_command("save q");
    EXPECT_EQ(read_file("save/q"), known_player_file);
    player.movetype = 4;
    player.transform.m[12] = 0.0f;
    console_command("load q");
    EXPECT_EQ(player.movetype, 1);
    EXPECT_EQ(player.transform.m[12], 1.5f);

    // Without a name both do nothing.
    std::filesystem::remove("save/q");
    console_command("save");
    console_command("load");
    EXPECT_TRUE(std::filesystem::is_empty("save"));
    // An empty line here shows that the two commands without a name printed no warning either.
    EXPECT_EQ(line(1), "");
}

// A played level with the player's body: a saved place in no room, or in a
// solid cell, puts the player at the level's start with a warning instead
// of leaving it to fall in no room for good; a place inside stays.
class saved_place_test : public console_test {
protected:
    void SetUp() override {
        console_test::SetUp();
        std::filesystem::create_directory("save");
        // One inner cell of room 2 solid, as a pillar would be.
        lw::level desc = lw::sample_level(lw::tr1);
        lw::room& r = desc.rooms[2];
        // Sectors are stored column by column, x times the number of z sectors plus z, so this is
        // the cell at (1, 1), inside the room's border.
        lw::sector& pillar = r.sectors[1 * r.num_z_sectors + 1];
        // In this level format, floor and ceiling both at -127 mark a solid cell.
        pillar.floor = pillar.ceiling = -127;
        ASSERT_TRUE(lw::write_level_file(desc, "lvl.PHD"));
        played_level_open();
        ASSERT_EQ(played_level_load_file(level_, "lvl.PHD"), "");
        // The level was opened directly by its path, so the cvar is set by hand; the saves below
        // name the same path and are then applied without reloading.
        cvar_set_string("game_level", "lvl.PHD");
        ASSERT_NE(engine_world.player, nullptr);
        ASSERT_NE(engine_world.player->body, nullptr);
    }
    void TearDown() override {
        played_level_close(level_);
        console_test::TearDown();
    }
    tr_level level_;
};

TEST_F(saved_place_test, APlaceOutsideTheLevelStartsThePlayerAtTheLevelsStart) {
    entity& player = *engine_world.player;
    // Items are looked up by entity id; this one holds the place and angle the level gives the
    // player.
    const level_item& start = engine_world.level_items.at(player.id);
    const room& pillar_room = engine_world.rooms[2];
    // The same cell (1, 1) that SetUp made solid, now in the built world. The check after it makes
    // sure both indexings agree.
    const sector* solid = &pillar_room.sectors[1 * pillar_room.sectors_y + 1];
    ASSERT_TRUE(solid->solid);
    const floor_spot inside = room_floor_spot(engine_world, engine_world.rooms[1]);
    ASSERT_NE(inside.in_room, nullptr);
    // The feet low enough in the room's box that the capsule's centre is in it too.
    const float low_z = solid->room->box_min.z + 16.0f;
    ASSERT_LT(low_z + player_capsule_half_height, solid->room->box_max.z);
    char in_solid[96], on_floor[96];
    snprintf(in_solid, sizeof in_solid, "%f %f %f", solid->center_x, solid->center_y, low_z);
    snprintf(on_floor, sizeof on_floor, "%f %f %f", inside.position.x, inside.position.y, inside.position.z);
    const struct {
        const char* label;
        const char* pos;
        const char* why;  // nullptr: the place is inside and stays
    } cases[] = {
        {"far outside every room", "1000000 1000000 0", "lies in no room"},
        {"no number", "nan nan nan", "lies in no room"},
        {"in a solid cell", in_solid, "lies in a solid cell"},
        {"on room 1's floor", on_floor, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // All cases say "room 2", even the one on room 1's floor: the position, not the saved room
        // number, decides whether the place is usable.
        write_file("save/s", std::string("0 \"lvl.PHD\" LARA { pos ") + c.pos + " rot 45 0 0 room 2 1 1 move 1 }");
        testing::internal::CaptureStderr();
        load_state("s");
        const std::string err = testing::internal::GetCapturedStderr();
        const vector3 at = entity_position(player);
        if (!c.why) {
            EXPECT_EQ(err, "");
            EXPECT_NEAR(at.x, inside.position.x, 0.01f);
            EXPECT_NEAR(at.y, inside.position.y, 0.01f);
        } else {
            EXPECT_NE(err.find(std::string(c.why) + ": placed at the level's start"), std::string::npos) << err;
            EXPECT_EQ(at.x, start.position.x);
            EXPECT_EQ(at.y, start.position.y);
            EXPECT_EQ(at.z, start.position.z);
            // The level's angle replaces the saved 45 as well, so the player doesn't keep half of
            // an unusable pose.
            EXPECT_EQ(player.rot.x, start.angle);
        }
        // One second of play at 60 frames, enough for the player to settle from where the load put
        // it.
        for (int i = 0; i < 60; ++i) game_update(1.0f / 60.0f);
        ASSERT_NE(player.ref->room, nullptr) << "the player stands in a room";
        const vector3 settled = entity_position(player);
        // Feet on the floor lie right on the edge of the room's box, so the point tested is raised
        // by 1.
        EXPECT_TRUE(room_contains_point(*player.ref->room, settled + vector3{0, 0, 1}));
        EXPECT_NEAR(settled.z, floor_under(settled), 8.0f);
    }
}

// The new save is on disk before its name replaces the old one, and the
// folder's new entry after: a crash between them leaves the old save or
// the new one whole, never an empty file under the name.
TEST_F(save_state_test, TheSaveIsSyncedBeforeItIsRenamedAndTheFolderAfter) {
    add_player();
    // The noted fsync paths come from /proc and are absolute with links resolved, so the expected
    // ones need the folder's canonical path. The rename is expected with relative paths, as the
    // engine passes them.
    const std::string folder = std::filesystem::canonical("save").string();
    const std::string temporary = folder + "/q.tmp." + std::to_string(getpid());
    sync_calls::noted.clear();
    // Recording covers just this one call, so no fsync or rename made by the test itself gets into
    // the list.
    sync_calls::noting = true;
    const int saved_ok = save_state("q");
    sync_calls::noting = false;
    EXPECT_EQ(saved_ok, 1);
    // Comparing the whole list checks the order and also that there are no further calls.
    EXPECT_EQ(sync_calls::noted, (std::vector<std::string>{"fsync " + temporary,
                                                          "rename save/q.tmp." + std::to_string(getpid()) + " save/q",
                                                          "fsync " + folder}));
}

}  // namespace
