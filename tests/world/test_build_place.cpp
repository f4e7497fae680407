// A fatal error found while building the world says where, as the read's
// do: the first line keeps the builder's message with its list and index,
// the second names the file and the step of the build, with the record.
// Written first-generation levels, each broken in one record.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/log.h"
#include "support/temp_workdir.h"
#include "world_fixtures.h"

namespace {

using namespace world_test;

struct place_case {
    const char* label;
    std::function<void(lw::level&)> edit;
    std::string message;
    const char* where;  // after "in \"L.PHD\" while building "
};

}  // namespace

TEST(BuildPlace, AFatalErrorOfTheBuildNamesTheFileTheStepAndTheRecord) {
    temp_workdir dir("build_place");
    const lw::level sample = lw::sample_level(lw::tr1);
    const std::string mesh_vertices = std::to_string(sample.meshes[0].vertices.size());
    const std::string mesh_pointers = std::to_string(sample.mesh_pointers.size());
    const place_case cases[] = {
        {"a face's vertex past its mesh's",
         [](lw::level& l) {
             lw::mesh& m = l.meshes[0];
             (m.textured_rectangles.empty() ? m.coloured_rectangles : m.textured_rectangles)[0].vertices[0] = 999;
         },
         "array[] out of bounds (list meshes[].vertices, index 999 of " + mesh_vertices + ")", "mesh 0"},
        {"a portal to a room the level lacks", [](lw::level& l) { l.rooms[1].portals[0].adjoining_room = 9; },
         "array[] out of bounds (list rooms, index 9 of 3)", "room 1"},
        {"a model's meshes past the mesh list", [](lw::level& l) { l.moveables[1].starting_mesh = 900; },
         "array[] out of bounds (list mesh_indices, index 900 of " + mesh_pointers + ")", "model 1"},
    };
    for (const place_case& c : cases) {
        SCOPED_TRACE(c.label);
        lw::level desc = sample;
        c.edit(desc);
        ASSERT_TRUE(lw::write_level_file(desc, "L.PHD"));
        std::remove("d_log.txt");
        built_world b;
        const std::string message = fatal_message_of([&] {
            open_level(b.level, "L.PHD", 0);
            convert_textiles(b.level);
            world_build(b.w, b.level, "L.PHD");
        });
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(read_file("d_log.txt"),
                  "System error: " + c.message + "\n\tin \"L.PHD\" while building " + c.where + "\n");
    }
    // A build without a file name says "in the level"; none says where
    // once the build is over.
    built_world b;
    lw::level desc = sample;
    desc.rooms[1].portals[0].adjoining_room = 9;
    read_written(b.level, desc);
    std::remove("d_log.txt");
    EXPECT_NE(fatal_message_of([&] { world_build(b.w, b.level); }), "");
    EXPECT_EQ(read_file("d_log.txt"),
              "System error: array[] out of bounds (list rooms, index 9 of 3)\n\tin the level while building room 1\n");
    std::string where;
    EXPECT_FALSE(fatal_where(where));
}
