// make_seeds DIR: seed inputs for the fuzz targets, written by the level
// writer: DIR/<code>/ holds level files for the reader and the world
// builder of that generation code, DIR/textiles/ inputs for the textile
// conversion target, DIR/main_sfx/MAIN.SFX the samples the second and third
// generations' targets read beside their inputs.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "level_writer/sample_levels.h"
#include "level_writer/wav.h"
#include "level_writer/write_level.h"

namespace {

// Without texture pages the files are small, so mutations reach the
// records behind the pages far more often.
lw::level without_pages(lw::level l) {
    l.textiles8.clear();
    l.textiles16.clear();
    l.textiles32.clear();
    l.misc_textiles.clear();
    l.num_room_textiles = 0;
    return l;
}

bool put(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
    mkdir(dir.c_str(), 0755);
    return lw::write_bytes_file(bytes, dir + "/" + name);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIR\n");
        return 2;
    }
    std::string root = argv[1];
    mkdir(root.c_str(), 0755);
    bool ok = true;
    for (int32_t code : {lw::tr1, lw::tr2, lw::tr3, lw::tr4, lw::tr5}) {
        std::string dir = root + "/" + std::to_string(code);
        lw::level sample = lw::sample_level(code);
        lw::level minimal = lw::minimal_level(code);
        // Texture pages make the earlier generations' files large and slow
        // to mutate; one first-generation file keeps the page path covered.
        if (code >= lw::tr4) ok &= put(dir, "sample", lw::write_level(sample));
        if (code == lw::tr1) ok &= put(dir, "minimal", lw::write_level(minimal));
        ok &= put(dir, "sample_no_pages", lw::write_level(without_pages(sample)));
        ok &= put(dir, "minimal_no_pages", lw::write_level(without_pages(minimal)));
        if (code >= lw::tr4) {
            // Only 16-bit pages: the misc chunk then sizes the 32-bit list.
            lw::level only16 = minimal;
            only16.textiles32.clear();
            ok &= put(dir, "minimal_16bit_pages", lw::write_level(only16));
        }
        if (code >= lw::tr4) {
            // Skin and joint models (8 and 9) for the player, here its own
            // meshes, so world building links the joint meshes.
            lw::level dressed = without_pages(sample);
            lw::moveable skin = dressed.moveables[0];
            skin.object_id = 8;
            lw::moveable joints = skin;
            joints.object_id = 9;
            dressed.moveables.insert(dressed.moveables.begin() + 1, {skin, joints});
            ok &= put(dir, "sample_player_skin", lw::write_level(dressed));
        }
        if (code == lw::tr4) {
            // The level editor's extended sound map, with sound details
            // and sample indices after it; and a count of 2048 followed by
            // the layout's demo data and map.
            lw::level extended = without_pages(sample);
            extended.count_only.extended_sound_map = true;
            extended.count_only.sound_details = 3;
            extended.count_only.sample_indices = 5;
            ok &= put(dir, "sample_extended_sound_map", lw::write_level(extended));
            lw::level demo2048 = without_pages(minimal);
            demo2048.count_only.demo_data = 2048;
            ok &= put(dir, "minimal_demo_data_2048", lw::write_level(demo2048));
        }
        if (code == lw::tr2 || code == lw::tr3) {
            // Sample indices into MAIN.SFX, most naming its largest WAV.
            lw::level sounding = without_pages(sample);
            sounding.sample_indices.assign(64, 2);
            sounding.sample_indices[1] = 0;
            sounding.sample_indices[2] = 1;
            sounding.sample_indices[3] = 9;  // past its end
            ok &= put(dir, "sample_main_sfx_indices", lw::write_level(sounding));
        }
        if (code == lw::tr5) {
            // Two geometry layers in one room.
            lw::level layered = without_pages(sample);
            lw::room& r = layered.rooms[0];
            lw::room_layer a, b;
            a.num_vertices = static_cast<uint16_t>(r.vertices.size());
            a.num_rectangles = static_cast<uint16_t>(r.rectangles.size());
            b.num_vertices = 0;
            r.layers = {a, b};
            ok &= put(dir, "sample_two_layers", lw::write_level(layered));
        }
    }
    lw::level sfx;
    sfx.samples = {lw::wav_pcm16(lw::tone(440, 0.05, 0.5, 0, 22050), 22050),
                   lw::wav_pcm8(lw::tone(1000, 0.02, 0.8, 0.01, 11025), 11025),
                   lw::wav_pcm16(lw::tone(220, 1.0, 0.3, 0, 22050), 22050)};
    mkdir((root + "/main_sfx").c_str(), 0755);
    ok &= lw::write_main_sfx(sfx, root + "/main_sfx/MAIN.SFX");
    std::string textiles = root + "/textiles";
    for (uint8_t v : {0, 3, 5, 6, 8}) {
        std::vector<uint8_t> input = {v, 1, uint8_t(v >= 6 ? 2 : 0), 0, 1, 1, 0};
        for (int i = 0; i < 1024; ++i) input.push_back(static_cast<uint8_t>(i * 7));
        ok &= put(textiles, "pages_" + std::to_string(v), input);
    }
    if (!ok) std::fprintf(stderr, "make_seeds: cannot write under %s\n", root.c_str());
    return ok ? 0 : 1;
}
