// make_samples DIR: writes one sample level per generation under DIR, at
// DIR/tr1/data/LEVEL1.PHD, DIR/tr2/data/LEVEL1.TR2, DIR/tr3/data/LEVEL1.TR2,
// DIR/tr4/data/LEVEL1.TR4 and DIR/tr5/data/LEVEL1.TRC, and the demo level
// in every generation at DIR/demo/ (DEMO.PHD, DEMO2.TR2, DEMO3.TR2,
// DEMO.TR4, DEMO.TRC) with its places in DIR/demo/places.txt, and the two
// light test levels at DIR/light/ROOMS.PHD and DIR/light/EMPTY.PHD (the same
// without a player), and the level of a real level's size at
// DIR/large/LARGE.PHD (large_level.h).
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "level_writer/demo_level.h"
#include "level_writer/large_level.h"
#include "level_writer/sample_levels.h"
#include "level_writer/write_level.h"

namespace {

bool make_dirs(const std::string& path) {
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool write_text(const std::string& text, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_samples DIR\n");
        return 2;
    }
    const struct {
        const char* folder;
        int32_t version;
    } samples[] = {{"tr1", lw::tr1}, {"tr2", lw::tr2}, {"tr3", lw::tr3},
                   {"tr4", lw::tr4}, {"tr5", lw::tr5}};
    for (const auto& s : samples) {
        std::string dir = std::string(argv[1]) + "/" + s.folder + "/data";
        std::string path = dir + "/LEVEL1" + lw::level_file_ending(s.version);
        if (!make_dirs(dir) || !lw::write_level_file(lw::sample_level(s.version), path)) {
            std::fprintf(stderr, "make_samples: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::string light = std::string(argv[1]) + "/light";
    if (!make_dirs(light) || !lw::write_level_file(lw::light_rooms_level(true), light + "/ROOMS.PHD") ||
        !lw::write_level_file(lw::light_rooms_level(false), light + "/EMPTY.PHD")) {
        std::fprintf(stderr, "make_samples: cannot write %s/ROOMS.PHD\n", light.c_str());
        return 1;
    }
    std::string large = std::string(argv[1]) + "/large";
    if (!make_dirs(large) || !lw::write_level_file(lw::large_level(lw::large::room_count), large + "/LARGE.PHD")) {
        std::fprintf(stderr, "make_samples: cannot write %s/LARGE.PHD\n", large.c_str());
        return 1;
    }
    std::string dir = std::string(argv[1]) + "/demo";
    if (!make_dirs(dir) || !write_text(lw::demo::places_text(), dir + "/places.txt") ||
        !write_text(lw::demo::sounds_text(), dir + "/sounds.txt")) {
        std::fprintf(stderr, "make_samples: cannot write %s/places.txt\n", dir.c_str());
        return 1;
    }
    for (int32_t version : lw::demo::generations) {
        const std::string path = dir + "/" + lw::demo::file_name(version);
        const lw::level demo = lw::demo_level(version);
        // The second and third generations' samples live in MAIN.SFX.
        const bool main_sfx = version == lw::tr2 || version == lw::tr3;
        if (!lw::write_level_file(demo, path) || (main_sfx && !lw::write_main_sfx(demo, dir + "/MAIN.SFX"))) {
            std::fprintf(stderr, "make_samples: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
