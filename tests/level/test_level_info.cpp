// The level_info tool, run as a real process on written files of every
// generation, on a corrupt file, on files that are no level, and on the
// real levels in ENGINE_TEST_LEVELS when that is set; its listings against
// those of the level's built world.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "level/level_file.h"
#include "level/textiles.h"
#include "level_writer/sample_levels.h"
#include "level_writer/trigger_levels.h"
#include "level_writer/write_level.h"
#include "support/build_dir.h"
#include "support/test_levels.h"
#include "world/level_listing.h"
#include "world/world.h"
#include "world/world_build.h"

namespace {

// A file that cannot be opened gives an empty string, because the failed insert leaves the
// stringstream empty. Missing tool output therefore shows up in the caller's checks and raises no
// error here.
std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The status comes through the shell that runs the tool. A tool killed by a signal leaves either
// -1 or the shell's own code for the signal, and neither matches the 0 to 3 the tests expect.
struct run_result {
    int status = -1;
    std::string out;
    std::string err;
};

// A scratch folder per test; the tool runs inside it, so its d_log.txt
// lands there too.
class LevelInfo : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the X's in place, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/level_info_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        tool_ = build_dir() + "/level_info";
        struct stat st;
        ASSERT_EQ(stat(tool_.c_str(), &st), 0) << "no level_info binary at " << tool_;
    }
    void TearDown() override {
        // TearDown runs even after a failed assertion in SetUp. dir_ is still empty if mkdtemp
        // failed, and then there is nothing to remove.
        if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    // Returns an absolute path, which stays valid after run() has changed into the scratch folder.
    // A failed write is only recorded, since ASSERT cannot be used in a function that returns a
    // value; the test then goes on with the path.
    std::string write(const std::string& name, const lw::level& desc) {
        std::string path = dir_ + "/" + name;
        EXPECT_TRUE(lw::write_level_file(desc, path));
        return path;
    }
    std::string write_bytes(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = dir_ + "/" + name;
        EXPECT_TRUE(lw::write_bytes_file(bytes, path));
        return path;
    }

    // args goes into a shell command as it is, so callers put paths in single quotes. The call
    // waits for the tool to end. Each run overwrites out.txt and err.txt, which is why both are
    // copied into the result before returning.
    run_result run(const std::string& args) {
        std::string command = "cd '" + dir_ + "' && '" + tool_ + "' " + args + " >out.txt 2>err.txt";
        run_result r;
        int raw = std::system(command.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = slurp(dir_ + "/out.txt");
        r.err = slurp(dir_ + "/err.txt");
        return r;
    }

    std::string dir_;
    std::string tool_;
};

// Matches whole lines only: "Rooms = 1" is not found in "Rooms = 12". The newline put in front
// lets the first line of text match too, while a last line without its own newline never does.
bool has_line(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// The loader's seven summary lines for a written sample level of `code`.
std::vector<std::string> summary_of(const lw::level& desc, int32_t code, size_t pages) {
    // The counts come from the description the file was written from, not from the file. The mesh
    // line counts mesh pointers, and the page count is passed in by the caller.
    return {"Tomb engine version = " + std::to_string(code),
            "Rooms = " + std::to_string(desc.rooms.size()),
            "Num textures = " + std::to_string(pages),
            "Num sprite textures = " + std::to_string(desc.sprite_textures.size()),
            "Num meshes = " + std::to_string(desc.mesh_pointers.size()),
            "Movables = " + std::to_string(desc.moveables.size()),
            "NumCameras = " + std::to_string(desc.count_only.cameras)};
}

TEST_F(LevelInfo, PrintsTheSummaryForEveryGeneration) {
    // Written code, code to read with (-1: detected), 32-bit pages, and for
    // the fourth generation the level editor's extended sound map.
    const struct {
        int32_t written;
        // Codes 1, 4 and 7 are forced below because each shares its version word with a
        // neighbouring code, so the word alone cannot tell them apart.
        int32_t forced;
        size_t pages;
        bool extended_sound_map = false;
    } cases[] = {{lw::tr1, -1, 1},  {lw::tr1_palette_early, 1, 1}, {lw::tr1_tub, -1, 1},
                 {lw::tr2, -1, 1},  {lw::tr2_lightmap_early, 4, 1}, {lw::tr3, -1, 1},
                 {lw::tr4, -1, 3},  {lw::tr4, 7, 3},                {lw::tr4, -1, 3, true},
                 {lw::tr5, -1, 4}};
    for (const auto& c : cases) {
        int32_t code = c.forced >= 0 ? c.forced : c.written;
        SCOPED_TRACE(testing::Message() << code << (c.extended_sound_map ? " extended sound map" : ""));
        lw::level desc = lw::sample_level(c.written);
        // summary_of reads this back from desc, so the tool has to print "NumCameras = 5".
        desc.count_only.cameras = 5;
        desc.count_only.extended_sound_map = c.extended_sound_map;
        std::string path = write("LEVEL" + std::to_string(code) + (c.extended_sound_map ? "X" : "") +
                                     lw::level_file_ending(c.written),
                                 desc);
        std::string args = (c.forced >= 0 ? "--code " + std::to_string(c.forced) + " " : "") + "'" + path + "'";
        run_result r = run(args);
        std::cout << r.out;
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(has_line(r.out, "File = " + path)) << r.out;
        for (const std::string& line : summary_of(desc, code, c.pages)) EXPECT_TRUE(has_line(r.out, line)) << line;
        // The summary lines come in the loader's order, one after another.
        std::string block;
        for (const std::string& line : summary_of(desc, code, c.pages)) block += line + "\n";
        EXPECT_NE(r.out.find(block), std::string::npos);
        EXPECT_TRUE(has_line(r.out, "Entities = " + std::to_string(desc.entities.size())));
        EXPECT_TRUE(has_line(r.out, "Boxes = " + std::to_string(desc.boxes.size())));
        EXPECT_TRUE(has_line(r.out, "Floor data words = " + std::to_string(desc.floor_data.size())));
        size_t portals = 0, lights = 0;
        // The tool prints one total for the level, so portals and lights are summed over its
        // rooms.
        for (const lw::room& room : desc.rooms) portals += room.portals.size(), lights += room.lights.size();
        EXPECT_TRUE(has_line(r.out, "Room portals = " + std::to_string(portals)));
        EXPECT_TRUE(has_line(r.out, "Room lights = " + std::to_string(lights)));
    }
}

TEST_F(LevelInfo, SeveralFilesInOneRun) {
    std::string a = write("A.TR2", lw::minimal_level(lw::tr3));
    std::string b = write("B.TRC", lw::minimal_level(lw::tr5));
    run_result r = run("'" + a + "' '" + b + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    size_t first = r.out.find("Tomb engine version = 5");
    size_t second = r.out.find("Tomb engine version = 8");
    ASSERT_NE(first, std::string::npos);
    // npos is the largest size_t, so without this check a missing second summary would still
    // satisfy first < second below.
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
}

TEST_F(LevelInfo, CorruptFileIsAFatalError) {
    lw::level desc = lw::minimal_level(lw::tr4);
    // The patch alters the sprite marker in the written bytes. The version word stays intact, so
    // the file is still detected and the read fails later, at the marker.
    desc.patches.push_back({"geometry.spr_marker", 1, {'Q'}});
    std::string path = write("BROKEN.TR4", desc);
    run_result r = run("'" + path + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.err, "System error: read_tr4_level: 'SPR' not found")) << r.err;
    EXPECT_EQ(r.out.find("Rooms = "), std::string::npos);
}

TEST_F(LevelInfo, ForcedCodeThatDoesNotFitIsAFatalError) {
    // A first-generation file read as a third-generation one fails on its
    // version word; a code above 8 is refused by the dispatcher.
    std::string path = write("PLAIN.PHD", lw::minimal_level(lw::tr1));
    run_result wrong = run("--code 5 '" + path + "'");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_TRUE(has_line(wrong.err, "System error: Wrong level version")) << wrong.err;
    run_result invalid = run("--code 9 '" + path + "'");
    EXPECT_EQ(invalid.status, 1);
    EXPECT_TRUE(has_line(invalid.err, "System error: Invalid game version")) << invalid.err;
}

TEST_F(LevelInfo, FilesThatAreNoLevelAreReported) {
    std::string text = write_bytes("notes.txt", {'h', 'e', 'l', 'l', 'o'});
    // The first four bytes form the little-endian word 0x21, one more than the 0x20 of a
    // first-generation file. The .PHD ending does not make up for it.
    std::string fake = write_bytes("FAKE.PHD", {0x21, 0, 0, 0, 1, 2, 3});
    std::string good = write("GOOD.PHD", lw::minimal_level(lw::tr1));
    for (const std::string& path : {text, fake}) {
        SCOPED_TRACE(path);
        run_result r = run("'" + path + "'");
        // 2 means a file was read but is no level, as opposed to 1 for a fatal error and 0 when
        // the files were read as levels.
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(has_line(r.err, path + ": not a recognised level file")) << r.err;
    }
    // The other files are still read.
    run_result mixed = run("'" + fake + "' '" + good + "'");
    // The unrecognised file comes first, so the good one is read only if the run carries on, and
    // its success does not reset the status to 0.
    EXPECT_EQ(mixed.status, 2);
    EXPECT_TRUE(has_line(mixed.out, "Tomb engine version = 0")) << mixed.out;
}

// Files that cannot be opened as level files at all have an exit status of
// their own, whatever else the run met.
TEST_F(LevelInfo, FilesThatCannotBeOpenedAreReportedApart) {
    std::string folder = dir_ + "/FOLDER.PHD";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    std::string endless = dir_ + "/ZERO.PHD";
    ASSERT_EQ(symlink("/dev/zero", endless.c_str()), 0);
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {dir_ + "/missing.TR2", "can not be opened (No such file or directory)"},
        {folder, "is a directory"},
        {endless, "is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        run_result r = run("'" + c.path + "'");
        EXPECT_EQ(r.status, 3);
        EXPECT_TRUE(has_line(r.err, c.path + ": " + c.reason)) << r.err;
        // The reason for each path goes to stderr, while this line is expected on stdout.
        EXPECT_TRUE(has_line(r.out, "Can not be opened")) << r.out;
    }
    std::string fake = write_bytes("FAKE.PHD", {0x21, 0, 0, 0});
    std::string good = write("GOOD.PHD", lw::minimal_level(lw::tr1));
    run_result mixed = run("'" + folder + "' '" + fake + "' '" + good + "'");
    // The folder calls for 3 and the fake file after it for 2. The result is 3, so a later, lesser
    // failure does not replace it.
    EXPECT_EQ(mixed.status, 3);
    EXPECT_TRUE(has_line(mixed.out, "Tomb engine version = 0")) << mixed.out;
    // Forced to a code, the endless stream ends at its version word.
    run_result forced = run("--code 0 '" + endless + "'");
    // With a code given, the stream is not turned away as an irregular file, which would be status
    // 3. It is read, its first four zero bytes fit no version word, and that is a fatal error.
    EXPECT_EQ(forced.status, 1);
    EXPECT_TRUE(has_line(forced.err, "System error: Wrong level version")) << forced.err;
}

// The listings go to these lines when the test makes them itself.
std::vector<std::string>& listed() {
    static std::vector<std::string> lines;
    return lines;
}
// The listing functions take a plain function, which cannot capture a local vector, so the lines
// go to the static one. Each is copied into a std::string, so text need not outlive the call.
void list_line(const char* text) { listed().push_back(text); }

// --rooms, --items and --triggers print, after the file line, the listings
// the console prints for "rooms", "rooms N" for every room, "items" and
// "triggers N" for every item, as the level's own world gives them.
TEST_F(LevelInfo, ListingsAreTheConsolesOfTheBuiltLevel) {
    const lw::level desc = lw::trigger_level(lw::tr1, 1);
    const std::string path = write("triggers.phd", desc);
    run_result r = run("--rooms --items --triggers '" + path + "'");
    ASSERT_EQ(r.status, 0) << r.err;

    std::vector<uint8_t> bytes = lw::write_level(desc);
    tr_level level;
    // SDL_RWFromMem does not copy the buffer, so bytes has to stay alive and unchanged while the
    // level is read.
    read_level(level, SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size())), lw::tr1);
    convert_textiles(level);
    world w;
    world_init(w);
    world_build(w, level);
    // Assigning replaces whatever an earlier use left in the static vector and starts it with the
    // file line the tool prints first.
    listed() = {"File = " + path};
    list_rooms(w, list_line);
    for (room& room : w.rooms) list_room(w, room, list_line);
    list_items(w, nullptr, list_line);
    for (uint32_t i = 0; i < w.level_items.size(); ++i) list_item_triggers(w, i, list_line);
    world_release(w);
    release_level(level);
    std::string expected;
    for (const std::string& line : listed()) expected += line + "\n";
    // The whole output is compared, so an extra line, a changed order or a stray summary line
    // fails as well.
    EXPECT_EQ(r.out, expected);
    // The expected text above comes from listing functions run in this process, so a mistake in
    // them could appear on both sides. These lines are fixed by hand and do not depend on them.
    for (const char* line : {"4 rooms", "  cell (1, 1): floor 0, ceiling 2048", "    trigger: pad, mask 11111, timer 0",
                             "5 items", "2 triggers act on item 3",
                             "  room 0 cell (1, 2): switch, mask 11111, timer 0, switch item 4"})
        EXPECT_TRUE(has_line(r.out, line)) << line;

    run_result items = run("--items '" + path + "'");
    EXPECT_EQ(items.status, 0);
    EXPECT_TRUE(has_line(items.out, "5 items"));
    EXPECT_FALSE(has_line(items.out, "4 rooms"));
    EXPECT_EQ(items.out.find("Rooms = "), std::string::npos) << "a listing instead of the summary";
    EXPECT_EQ(run("--rooms").status, 2) << "no file";
}

TEST_F(LevelInfo, RealLevels) {
    REQUIRE_TEST_LEVELS(files);
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        run_result r = run("'" + path + "'");
        std::cout << r.out << r.err;
        EXPECT_EQ(r.status, 0) << r.err;
        // The counts in real levels are not known here, so only the start of each line is checked.
        // The newline in front ties the match to a line start, which works because the file line
        // comes before the summary.
        for (const char* line : {"Tomb engine version = ", "Rooms = ", "Num textures = ", "Num sprite textures = ",
                                 "Num meshes = ", "Movables = ", "NumCameras = "})
            EXPECT_NE(r.out.find(std::string("\n") + line), std::string::npos) << line;
    }
}

}  // namespace
