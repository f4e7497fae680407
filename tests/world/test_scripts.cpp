// The script queries: real Lua states over script files written for the test,
// and the engine's shipped scripts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "world/scripts.h"

namespace {

// Each test writes its Lua text into a temp_folder, opens the files through a scripts_scope and
// compares the numbers that the query functions return. The folder is declared before the scope,
// so destruction closes the Lua states first and deletes the files afterwards. The shipped_scripts
// fixture makes the same open and close calls from SetUp and TearDown, on real script files below
// the folder named by ENGINE_SOURCE_DIR. Zero is both a valid answer and the answer to a failure,
// which decides what several of the tests check first.
struct temp_folder {
    std::string path;
    temp_folder() {
        // mkdtemp overwrites the six X characters in place, so the template has to be a writable
        // array and not a pointer to a literal.
        char name[] = "/tmp/world_scripts_XXXXXX";
        path = mkdtemp(name);
    }
    ~temp_folder() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string write(const std::string& name, const std::string& text) const {
        std::string file = path + "/" + name;
        // The stream is a temporary that dies at the end of this statement, which flushes and
        // closes the file before its path is handed to Lua.
        std::ofstream(file) << text;
        return file;
    }
};

struct scripts_scope {
    level_scripts scripts;
    scripts_scope(const std::string& collide, const std::string& override_path) {
        level_scripts_open(scripts, collide.c_str(), override_path.c_str());
    }
    ~scripts_scope() { level_scripts_close(scripts); }
};

TEST(script_queries, answers_of_the_three_functions) {
    temp_folder dir;
    std::string collide = dir.write("collide.lua",
                                    "function GetStaticMeshCollideFlag(v, id) return v * 1000 + id end\n"
                                    "function GetEntityCollideFlag(v, id) return -(v + id) end\n");
    std::string override_path = dir.write("override.lua", "function GetOverridedID(v, id) return id + 1 end\n");
    scripts_scope s(collide, override_path);
    // The factor 1000 shows the argument order: 3 * 1000 + 42 is 3042, while swapped arguments
    // would give 42003.
    EXPECT_EQ(script_static_mesh_collide_flag(s.scripts, 3, 42), 3042);
    EXPECT_EQ(script_entity_collide_flag(s.scripts, 5, 7), -12);
    EXPECT_EQ(script_overrided_id(s.scripts, 0, 83), 84);
    // Each function lives in its own state.
    EXPECT_EQ(script_query(s.scripts.override_script, "GetStaticMeshCollideFlag", 0, 1), 0);
}

TEST(script_queries, every_failure_answers_zero) {
    temp_folder dir;
    struct {
        const char* name;
        const char* text;  // nullptr: no file at all
    } cases[] = {
        {"missing_file", nullptr},
        {"syntax_error", "function GetEntityCollideFlag(v, id) return 1 en"},
        {"error_while_running", "error('broken')\nfunction GetEntityCollideFlag(v, id) return 1 end"},
        {"function_not_defined", "function SomethingElse() return 1 end"},
        {"not_a_function", "GetEntityCollideFlag = 5"},
        {"raises_an_error", "function GetEntityCollideFlag(v, id) error('no') end"},
        {"returns_nothing", "function GetEntityCollideFlag(v, id) end"},
        {"returns_a_table", "function GetEntityCollideFlag(v, id) return {} end"},
        {"returns_text", "function GetEntityCollideFlag(v, id) return 'yes' end"},
        // Looking the function up is already script code here.
        {"global_lookup_raises", "setmetatable(_G, {__index = function() error('no globals') end})"},
    };
    for (const auto& c : cases) {
        // A case without text gets a path that is never written, so opening it fails for want of a
        // file.
        std::string file = c.text ? dir.write(std::string(c.name) + ".lua", c.text) : dir.path + "/none.lua";
        // A new scope for each case keeps one broken script from affecting the next.
        scripts_scope s(file, file);
        EXPECT_EQ(script_entity_collide_flag(s.scripts, 0, 48), 0) << c.name;
        // The state stays usable after a failed call.
        EXPECT_EQ(script_entity_collide_flag(s.scripts, 0, 48), 0) << c.name;
    }
}

TEST(script_queries, no_state_answers_zero) {
    // Never opened, so the queries meet the default-constructed value and there is nothing to
    // close.
    level_scripts none;
    EXPECT_EQ(script_static_mesh_collide_flag(none, 0, 1), 0);
    EXPECT_EQ(script_entity_collide_flag(none, 0, 1), 0);
    EXPECT_EQ(script_overrided_id(none, 0, 1), 0);
}

TEST(script_queries, repeated_queries_keep_the_stack_balanced) {
    temp_folder dir;
    std::string file = dir.write("c.lua", "function GetEntityCollideFlag(v, id) return id end\n");
    scripts_scope s(file, file);
    // One value left behind per call would pile up 100000 stack slots, and Lua guarantees a C
    // caller only 20 free ones. The id changes each time, so a stale result shows as well.
    for (int i = 0; i < 100000; ++i) ASSERT_EQ(script_entity_collide_flag(s.scripts, 0, i), i);
}

// The scripts the engine ships in its working folder.
struct shipped_scripts : testing::Test {
    level_scripts scripts;
    void SetUp() override {
        const char* source = std::getenv("ENGINE_SOURCE_DIR");
        if (!source) GTEST_SKIP() << "ENGINE_SOURCE_DIR is not set";
        std::string dir = std::string(source) + "/runtime/";
        std::string collide = dir + collide_script_path;
        std::string override_path = dir + override_script_path;
        // Checked before opening, because a missing script answers zero and the tests that expect
        // zero would then pass without running any script.
        ASSERT_TRUE(std::ifstream(collide).good()) << collide;
        ASSERT_TRUE(std::ifstream(override_path).good()) << override_path;
        level_scripts_open(scripts, collide.c_str(), override_path.c_str());
    }
    // googletest calls this even when SetUp skipped or failed, so the close also has to accept
    // scripts that were never opened.
    void TearDown() override { level_scripts_close(scripts); }
};

TEST_F(shipped_scripts, static_scenery_collides_except_plants_and_debris) {
    for (int version : {0, 3, 5, 6, 8}) {
        EXPECT_EQ(script_static_mesh_collide_flag(scripts, version, 3), 0) << version;
        EXPECT_NE(script_static_mesh_collide_flag(scripts, version, 10), 0) << version;
        EXPECT_NE(script_static_mesh_collide_flag(scripts, version, 35), 0) << version;
        EXPECT_EQ(script_static_mesh_collide_flag(scripts, version, 44), 0) << version;
    }
}

TEST_F(shipped_scripts, first_generation_doors_and_blocks_collide) {
    EXPECT_NE(script_entity_collide_flag(scripts, 0, 48), 0);
    EXPECT_NE(script_entity_collide_flag(scripts, 2, 57), 0);
    EXPECT_EQ(script_entity_collide_flag(scripts, 0, 7), 0);
    // The same id 48 collides for version 0 above, so the answer depends on the version too.
    EXPECT_EQ(script_entity_collide_flag(scripts, 6, 48), 0);
}

TEST_F(shipped_scripts, ids_without_stand_in_come_back_unchanged) {
    // A failed query would give zero, which 83, 180 and 315 expose; id 0 alone could not tell the
    // two apart.
    for (int id : {0, 83, 180, 315}) EXPECT_EQ(script_overrided_id(scripts, 0, id), id);
}

}  // namespace
