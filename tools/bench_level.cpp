// bench_level [--written] [FILE...]
//
// For each level file prints
//   FILE floor_ms=A read_ms=B ratio=B/A
// where A is the time to read the file's bytes into page-aligned memory, as
// the loader reads them (a copy out of the page cache into memory that is
// not page-aligned can take several times as long on some processors), and
// B the time of the loader's read path: detect the generation, read the
// file into a fresh level record and convert its texture pages to 32 bits
// (the loader does both before it builds the world). Both are medians over
// repeated runs in this process, so the file is in the page cache for all
// of them. A second line per file,
//   FILE first_read_ms=C
// is the loader's read path once, before the others, in memory that no
// read has used yet, as when the engine starts. A third,
//   FILE samples=N sample_bytes=S decode_ms=D decoded_mib=M
// gives the level's samples as the reader keeps them (read_ms includes
// reading them; they are not decoded then) and D, the time to decode every
// one of them with the sound system's decoder, which the engine spreads
// over the first time each is played; M is what they take decoded.
//
// --written: how the cost grows with a level's size, on the level writer's
// large level (tools/level_writer/large_level.h) of 16, 64 and 256 rooms,
// written to a temporary folder: per size
//   written rooms=N faces=F bytes=B read_ms=R build_ms=W physics_ms=P
//     read_us_per_room=... build_us_per_room=... physics_us_per_room=...
// R the read path as above, W world_build (rooms, meshes, models, sprites,
// cell links and the near-room lists), P the physics bodies of that world
// (physics_build_world); medians as above.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "console/cvar.h"
#include "level/level_file.h"
#include "level/textiles.h"
#include "level_writer/large_level.h"
#include "level_writer/write_level.h"
#include "physics/physics.h"
#include "sound/sound_decode.h"
#include "world/world.h"
#include "world/world_build.h"

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Page-aligned storage for the floor's reads.
struct page_buffer {
    unsigned char* data = nullptr;
    size_t size = 0;
    ~page_buffer() { std::free(data); }
    bool fit(size_t bytes) {
        if (bytes <= size && data) return true;
        std::free(data);
        size = bytes;
        data = static_cast<unsigned char*>(std::aligned_alloc(4096, (bytes / 4096 + 1) * 4096));
        return data != nullptr;
    }
};

// The whole file into memory; false when it cannot be read.
bool read_bytes(const char* path, page_buffer& out) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    std::setvbuf(f, nullptr, _IONBF, 0);
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    size_t want = size > 0 ? static_cast<size_t>(size) : 0;
    bool ok = out.fit(want);
    size_t got = ok && want > 0 ? std::fread(out.data, 1, want, f) : 0;
    std::fclose(f);
    return ok && got == want;
}

// Runs fn, which returns the milliseconds it measured, until both enough
// repetitions and enough time have passed.
template <typename Fn>
double median_ms(Fn&& fn) {
    std::vector<double> times;
    auto begin = clock_type::now();
    while (times.size() < 5 || (times.size() < 200 && ms_since(begin) < 1000.0)) times.push_back(fn());
    return median(times);
}

// Read, build and physics times of the large level at 16, 64 and 256 rooms.
int bench_written() {
    char folder[] = "/tmp/bench_level_XXXXXX";
    if (!mkdtemp(folder)) {
        std::fprintf(stderr, "bench_level: no temporary folder\n");
        return 1;
    }
    cvar_register_defaults();
    physics_init();
    int status = 0;
    for (int rooms : {16, 64, 256}) {
        const std::string path = std::string(folder) + "/LARGE" + std::to_string(rooms) + ".PHD";
        const lw::level desc = lw::large_level(rooms);
        if (!lw::write_level_file(desc, path)) {
            std::fprintf(stderr, "bench_level: cannot write %s\n", path.c_str());
            status = 1;
            continue;
        }
        size_t faces = 0;
        for (const lw::room& r : desc.rooms) faces += r.rectangles.size() + r.triangles.size();
        const int32_t code = detect_level_version(path.c_str());
        auto level = std::make_unique<tr_level>();
        auto read = [&] {
            auto start = clock_type::now();
            open_level(*level, path.c_str(), code);
            convert_textiles(*level);
            return ms_since(start);
        };
        read();
        release_level(*level);
        const double read_ms = median_ms([&] {
            const double ms = read();
            release_level(*level);
            return ms;
        });
        read();
        world w;
        world_init(w);
        const double build_ms = median_ms([&] {
            world_release(w);
            world_init(w);
            auto start = clock_type::now();
            world_build(w, *level);
            return ms_since(start);
        });
        const double physics_ms = median_ms([&] {
            physics_release_world();
            auto start = clock_type::now();
            physics_build_world(w);
            return ms_since(start);
        });
        physics_release_world();
        world_release(w);
        release_level(*level);
        long bytes = 0;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            std::fseek(f, 0, SEEK_END);
            bytes = std::ftell(f);
            std::fclose(f);
        }
        std::remove(path.c_str());
        std::printf(
            "written rooms=%d faces=%zu bytes=%ld read_ms=%.3f build_ms=%.3f physics_ms=%.3f "
            "read_us_per_room=%.1f build_us_per_room=%.1f physics_us_per_room=%.1f\n",
            rooms, faces, bytes, read_ms, build_ms, physics_ms, read_ms * 1000 / rooms, build_ms * 1000 / rooms,
            physics_ms * 1000 / rooms);
    }
    physics_shutdown();
    rmdir(folder);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_level [--written] [FILE...]\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--written") {
            status = std::max(status, bench_written());
            continue;
        }
        const char* path = argv[i];
        page_buffer bytes;
        int32_t code = detect_level_version(path);
        if (!read_bytes(path, bytes) || code == level_version_unknown) {
            std::fprintf(stderr, "%s: not a readable level file\n", path);
            status = 2;
            continue;
        }
        // The first read in this process, on memory no read has used yet,
        // as at the engine's start.
        double first_ms;
        {
            auto start = clock_type::now();
            auto level = std::make_unique<tr_level>();
            open_level(*level, path, code);
            convert_textiles(*level);
            first_ms = ms_since(start);
            release_level(*level);
        }
        double floor_ms = median_ms([&] {
            auto start = clock_type::now();
            read_bytes(path, bytes);
            return ms_since(start);
        });
        double read_ms = median_ms([&] {
            auto start = clock_type::now();
            auto level = std::make_unique<tr_level>();
            open_level(*level, path, detect_level_version(path));
            convert_textiles(*level);
            double ms = ms_since(start);
            release_level(*level);  // freeing the record is not part of reading it
            return ms;
        });
        std::printf("%s floor_ms=%.3f read_ms=%.3f ratio=%.2f\n", path, floor_ms, read_ms,
                    floor_ms > 0 ? read_ms / floor_ms : 0.0);
        std::printf("%s first_read_ms=%.3f\n", path, first_ms);
        auto level = std::make_unique<tr_level>();
        open_level(*level, path, code);
        size_t decoded_values = 0;
        decoded_sound decoded;
        const double decode_ms = median_ms([&] {
            decoded_values = 0;
            auto start = clock_type::now();
            for (const tr_sample& s : level->samples)
                if (s.size && sound_decode(level->sample_data.data() + s.offset, s.size, decoded))
                    decoded_values += decoded.pcm.size();
            return ms_since(start);
        });
        std::printf("%s samples=%u sample_bytes=%zu decode_ms=%.3f decoded_mib=%.2f\n", path, level->samples.count(),
                    level->sample_data.size(), decode_ms, decoded_values * 2.0 / (1 << 20));
        release_level(*level);
    }
    return status;
}
