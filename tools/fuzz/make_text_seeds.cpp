// make_text_seeds DIR: seed inputs for the text targets. DIR/config/ holds
// configuration files, DIR/save/ save files written by save_state itself
// from the world of the save target (save_world.h), plus a few old or odd
// ones the writer never makes, and one of each near the size limit of text
// files. tools/fuzz.sh adds runtime/config.cfg.
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>

#include "console/cvar.h"
#include "console/read_file.h"
#include "fuzz/save_world.h"
#include "game/inventory.h"
#include "game/save_state.h"
#include "game/traps.h"

namespace {

bool put(const std::string& dir, const std::string& name, const std::string& text) {
    mkdir(dir.c_str(), 0755);
    FILE* file = std::fopen((dir + "/" + name).c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

// head, then word over and over, to a little under text_file_max_bytes.
std::string flood(const std::string& head, const std::string& word) {
    std::string text = head;
    while (text.size() + word.size() + 1024 <= text_file_max_bytes) text += word;
    return text;
}

bool put_configs(const std::string& dir) {
    bool ok = true;
    // As the end-to-end tests write them: every block on a line or two.
    ok &= put(dir, "one_line_blocks.cfg",
              "screen { width 640 height 480 fov 75 }\n"
              "console {\n"
              "    font_patch \"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\"\n"
              "    font_size 12 spacing 1.2 showing_lines 8 lines_count 32 line_size 128\n"
              "    cl_R 0 cl_G 0 cl_B 0 show_cursor_period 0\n"
              "}\n"
              "cvars { game_level \"data/tr1/data/LEVEL1.PHD\" mlook 0 }\n");
    // Every console variable the engine registers.
    ok &= put(dir, "every_cvar.cfg",
              "cvars\n{\n"
              "    game_level \"data/tr4/data/sample.tr4\"\n    engine_version 6\n"
              "    mouse_sensetivity 40\n    mlook 1\n    show_fps 1\n    free_look 1\n"
              "    free_look_speed 1500.5\n    cam_distance 900\n    noclip 1\n    gravity 9.81\n"
              "    fly_rotate_speed_mult 0.6\n    fly_move_speed_mult 0.01\n    skeletal_test 1\n"
              "    portal_eps 0.05\n}\n");
    // Every screen and console property, some at their limits.
    ok &= put(dir, "every_property.cfg",
              "screen { x -1 y 2147483647 width 0 height -5 bpp 300 fullscreen 1 fov 1e30 }\n"
              "console { font_patch missing.ttf pixmap 1 cl_R 255 cl_G 256 cl_B -1 font_size 2000\n"
              "  spacing -0.5 line_size 1 showing_lines 0 lines_count 1 log_size 0 show 1\n"
              "  show_cursor_period 1e-9 }\n");
    // What the parser recovers from: unknown names, a "}" as a value,
    // comments, a block left open.
    ok &= put(dir, "problems.cfg",
              "// comment\nbogus { a 1 }\nscreen { depth 3 width 1024 // comment }\n}\n"
              "cvars { no_such_cvar 1 mlook } }\n"
              "console { font_patch \"a path with blanks.ttf\" font_size");
    // Near the size limit: a flood of unknown words and over-long values.
    ok &= put(dir, "flood.cfg", flood("cvars { game_level \"" + std::string(5000, 'p') + "\" }\n", "junk\n"));
    return ok;
}

bool put_saves(const std::string& dir) {
    bool ok = true;
    mkdir(dir.c_str(), 0755);
    cvar_register_defaults();
    cvar_set_string("game_level", fuzz_save_level);
    cvar_set_value("engine_version", 3.0f);
    const std::unique_ptr<animated_model> model = fuzz_make_model({3, 5, 1});
    entity* player = fuzz_make_world(engine_world, model.get());

    // A player in room 2, in the middle of animation 1.
    entity_set_animation(*player, 1, 2);
    player->anim_time = 0.5f;
    entity_set_position(*player, {2500.0f, -2.0f, 3.25f});
    player->rot = {90.0f, 0.0f, 0.0f};
    entity_update_transform(*player);
    player->movetype = 1;
    player->ref->room = &engine_world.rooms[2];
    ok &= save_state((dir + "/standing").c_str()) == 1;

    // With the things' block: an item moved and taken, one carried, a flip,
    // a dart in flight.
    cvar_set_value("save_items", 1.0f);
    dart_restore(engine_world, 1, {1500.0f, 0.0f, 0.0f}, 90.0f, 100.0f);
    engine_world.level_items[0].position = {500.0f, 10.0f, 0.0f};
    engine_world.level_items[2].taken = 1;
    engine_world.flip_masks[3] = 0x1F;
    engine_world.cameras[1].cut_once = 1;
    inventory_add(93, 2);
    ok &= save_state((dir + "/things").c_str()) == 1;
    inventory_clear(0);
    cvar_set_value("save_items", 0.0f);

    // Falling, outside every room.
    player->ref->room = nullptr;
    player->movetype = 4;
    entity_set_position(*player, {-500.0f, 0.0f, -3000.0f});
    ok &= save_state((dir + "/outside").c_str()) == 1;

    // No player: the file ends after "LARA".
    engine_world.player = nullptr;
    ok &= save_state((dir + "/no_player").c_str()) == 1;
    engine_world.player = player;

    // Of another level, which the target refuses without a loader.
    cvar_set_string("game_level", "data/tr2/data/other.TR2");
    ok &= save_state((dir + "/other_level").c_str()) == 1;
    fuzz_release_world(engine_world);

    // Old and odd files: "speed", comments, an unknown name, no "move".
    ok &= put(dir, "old_speed",
              "3\n\"data/fuzz.PHD\"\n\nLARA\n{\n\tpos \t10\t20\t30 // comment\n"
              "\tspeed \t1\t2\t3\n\trot \t0\t45\t0\n\tanim \t2\t0\t0.1\n\troom \t0\t1\t1\n"
              "\tfoo \t1\n}\n");
    ok &= put(dir, "bad_numbers",
              "3\n\"data/fuzz.PHD\"\nLARA { pos nan inf -1e39 anim 99999 -70000 -1 "
              "room 2147483648 1 1 move 65536 rot 1e38 -1e38 }\nLARA {\n");
    // Near the size limit: a block of unknown properties.
    ok &= put(dir, "flood", flood("3\n\"" + std::string(fuzz_save_level) + "\"\nLARA\n{\n", "x\n"));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_text_seeds DIR\n");
        return 2;
    }
    const std::string root = argv[1];
    mkdir(root.c_str(), 0755);
    const bool ok = put_configs(root + "/config") && put_saves(root + "/save");
    if (!ok) std::fprintf(stderr, "make_text_seeds: cannot write under %s\n", root.c_str());
    return ok ? 0 : 1;
}
