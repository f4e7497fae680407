// bench_frame FILE [--config] [--start-view | --budgets] [NAME=VALUE]...
//
// --config reads config.cfg of the working folder first (from runtime/: the
// shipped settings); each NAME=VALUE then sets a console variable before
// the level loads (e.g. r_vertex_light=1 for the picture config.cfg ships).
// --start-view prints only the start view's budgets and the thrown balls,
// --budgets only the budgets.
// Opens a real GL window (SDL; under Xvfb set DISPLAY), loads the level and
// flies the camera along a fixed path: the centre of every room box in room
// order, eight frames at each, turning 45 degrees per frame. Prints the time
// of each loading phase (the loader's steps called one by one, the physics
// bodies of the world and its entities as physics_build_ms), then
//   platform_allocs_per_frame=P (GL driver, X and SDL)
//   frames=N load_ms=L load_page_faults=G load_again_ms=A load_again_page_faults=H
//   visibility_ms_per_frame=V draw_ms_per_frame=D rooms_per_frame=R
//   faces_per_frame=F allocs_per_frame=K
//   frame_allocs_per_frame=W (whole frame: scene, status text, console, fps)
// load_ms is one whole load_level call and G the page faults the process
// took during it (memory handed out afresh), after which the steps run once more
// one at a time, printed as
//   phases_again detect_ms=... (the same fields as phases)
// and then load_level once more: A and H, the load of a process that has
// loaded the level three times (the GL driver lets go of a deleted
// texture's storage only after the next textures are made).
// The path is flown four times: the
// first pass grows the rooms' frustum lists, the second is timed (V, D, R
// and F), the third counts the heap allocations made on this thread during
// the visibility and world drawing: K those of the engine, which must be 0,
// and P those the GL driver and the window system make inside their own
// calls. The fourth counts the engine's allocations during whole frames as
// the engine draws them (draw_scene and draw_overlay, with the console shown
// and the frame rate on): W, which must be 0 as well. Then the player runs
// through the level on a fixed key script for 600 frames of 1/60 s:
//   physics_ms_per_frame=S game_allocs_per_frame=G player_moved=M
//   physics_ms_per_simulated_s=R character_ms_per_frame=C player_move=V
//   physics_library_allocs_per_frame=B (Bullet)
// S the physics step alone (R the same per simulated second), C the
// character step with its ground, step and camera sweeps, V the player's
// movetype at the end, G the engine's allocations in whole game steps
// (which must be 0), B those made inside the physics library, M how far the
// player got. Then the sound, every voice busy with the level's sounds
// around the camera (bench_sound):
//   sound_ms_per_frame=U voices_per_frame=V sounds=N
//   sound_engine_allocs_per_frame=E sound_library_allocs_per_frame=L
// U the sound update (sound_frame) alone, E the engine's allocations in it
// and in playing the sounds that ended again (which must be 0), L those
// inside OpenAL and libsndfile. Then the balls, with max_balls 0: for 0, 300 and 1000 balls
// dropped still into the rooms and left to settle (at most 30 s of steps),
// a pass over every room centre, two frames at each, of whole scenes and
// one physics step each:
//   balls=N sleeping=Z outside=O settle_s=T physics_ms_per_frame=S
//   draw_ms_per_frame=D frame_ms=F frame_ratio=R resident_mib_added=M
//   heap_mib_added=H physics_us_per_ball=P balls_drawn_per_frame=B
//   draw_us_per_drawn_ball=Q
// (medians of five passes) Z how many have gone to sleep, O how many are
// not in the open space (physics_body_in_open_space) at the end, R the frame
// against the one of no balls, M and H the resident memory and heap in use
// that the settled balls added, P the physics time per frame each ball adds,
// Q the time to draw one ball seen (the balls drawn once more after each
// frame, on their own). Then the budgets of a frame of the start view (the
// level loaded afresh, the camera following the standing player for a
// second), whole engine frames of 1/60 s (run_frame: events, game step,
// physics, scene, overlay, swap), medians of five passes of 60:
//   budget start_view_frame_ms=F, budget draw_ms=D (draw_frame alone),
//   budget physics_ms=S (the physics step alone, goal 0.05),
//   budget creatures_ms=C creature_allocs_per_frame=K (goal 0.05 and 0: the
//   level with 30 creatures more, of the first kind it has a model for, in
//   the boxes of the player's ground zone and awake from the start, after
//   two seconds of their chase: the items' controllers of a game step
//   alone, the creatures' thinking and paths with every other item's, and
//   the engine's allocations in them; where the player starts in no box or
//   a small zone, the player and they in the level's largest ground zone;
//   none without a creature model or boxes),
//   budget sound_ms=U (goal 0.05 for 32 voices: the sound's figure above, or
//   with --start-view or --budgets its own in the start view; none, saying why,
//   without a device or a sound), budget engine_allocs_per_frame=A (goal 0)
// and balls thrown into the start view as a player throws them (0, 300 and
// 1000, one every other frame a few degrees apart, at most 30 s to come to
// rest), whole frames of that view:
//   thrown_balls=N in_view=V awake=W settle_s=T frame_ms=F frame_ratio=R
//   draw_ms=D physics_ms=S balls_ms=B us_per_ball=U ball_triangles=K
// V the balls drawn (draw_physics_counts), R the frame against the one of
// no balls, B the balls drawn once more on their own (U per ball drawn), K
// the balls' triangles. Last
//   peak_resident_mib=P heap_peak_mib=H buffers_mib=B (before the balls)
// the process's peak resident memory, the most heap in use at the ends of
// the load and of the passes, and what the meshes' GL buffers hold
// (r_buffers).
#include <GL/gl.h>
#include <SDL.h>
#include <elf.h>
#include <execinfo.h>
#include <link.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "alloc_count.h"
#include "app/engine.h"
#include "app/input.h"
#include "app/level_load.h"
#include "console/config.h"
#include "console/console.h"
#include "console/cvar.h"
#include "game/camera.h"
#include "game/control.h"
#include "game/entities_build.h"
#include "game/entity.h"
#include "game/game_sound.h"
#include "game/game_update.h"
#include "game/items.h"
#include "game/triggers.h"
#include "level/level.h"
#include "level/level_file.h"
#include "level/textiles.h"
#include "physics/physics.h"
#include "render/console_draw.h"
#include "render/draw.h"
#include "render/draw_physics.h"
#include "render/frame.h"
#include "render/mesh_buffers.h"
#include "render/renderer.h"
#include "render/textures.h"
#include "render/view.h"
#include "render/visibility.h"
#include "sound/sound.h"
#include "world/boxes.h"
#include "world/world.h"
#include "world/world_build.h"

// --- allocation counting ---------------------------------------------------
// Every allocation entry point of the C library and of operator new is
// replaced (alloc_count.h) and reports to count_allocation. Counting is on
// only around the frames of the counting pass and only on this thread. Each
// allocation is attributed by its call stack: one made inside the GL driver,
// X or SDL (their own per-draw bookkeeping, which the engine cannot avoid)
// counts as a platform allocation; every other one is the engine's and
// counts towards K.

namespace {

struct address_range {
    uintptr_t begin, end;
};
address_range platform_ranges[256];
int platform_range_count = 0;

bool is_platform_library(const char* name) {
    static const char* const parts[] = {"dri", "libGL", "libgallium", "libLLVM", "libglapi",
                                        "libX", "libxcb", "libSDL", "libdrm", "libexpat"};
    for (const char* part : parts)
        if (std::strstr(name, part)) return true;
    return false;
}

bool is_sound_library(const char* name) { return std::strstr(name, "libopenal") || std::strstr(name, "libsndfile"); }

bool is_physics_library(const char* name) {
    return std::strstr(name, "libBullet") || std::strstr(name, "libLinearMath");
}

address_range physics_ranges[64];
int physics_range_count = 0;
address_range sound_ranges[64];
int sound_range_count = 0;

void add_ranges(const dl_phdr_info* info, address_range* ranges, int& count, int capacity) {
    for (int i = 0; i < info->dlpi_phnum && count < capacity; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD) continue;
        uintptr_t begin = info->dlpi_addr + ph.p_vaddr;
        ranges[count++] = {begin, begin + ph.p_memsz};
    }
}

int collect_platform_ranges(dl_phdr_info* info, size_t, void*) {
    if (!info->dlpi_name) return 0;
    if (is_platform_library(info->dlpi_name)) add_ranges(info, platform_ranges, platform_range_count, 256);
    if (is_physics_library(info->dlpi_name)) add_ranges(info, physics_ranges, physics_range_count, 64);
    if (is_sound_library(info->dlpi_name)) add_ranges(info, sound_ranges, sound_range_count, 64);
    return 0;
}

bool in_ranges(const void* address, const address_range* ranges, int count) {
    uintptr_t a = reinterpret_cast<uintptr_t>(address);
    for (int i = 0; i < count; ++i)
        if (a >= ranges[i].begin && a < ranges[i].end) return true;
    return false;
}

thread_local bool counting = false;
unsigned long engine_allocations = 0;
unsigned long platform_allocations = 0;
unsigned long physics_allocations = 0;
unsigned long sound_allocations = 0;

}  // namespace

void count_allocation() {
    if (!counting) return;
    counting = false;  // the stack walk must not count itself
    void* frames[64];
    int n = backtrace(frames, 64);
    bool platform = false, physics = false, sound = false;
    for (int i = 1; i < n && !platform && !physics && !sound; ++i) {
        platform = in_ranges(frames[i], platform_ranges, platform_range_count);
        physics = in_ranges(frames[i], physics_ranges, physics_range_count);
        sound = in_ranges(frames[i], sound_ranges, sound_range_count);
    }
    ++(platform ? platform_allocations : physics ? physics_allocations : sound ? sound_allocations : engine_allocations);
    counting = true;
}

// --- the benchmark ---------------------------------------------------------

namespace {

using clock_type = std::chrono::steady_clock;

long page_faults() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

double ms_since(clock_type::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

constexpr int window_width = 800;
constexpr int window_height = 600;
constexpr int frames_per_stop = 8;
constexpr const char* font_file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

enum class frame_kind { world, whole };

struct frame_totals {
    int frames = 0;
    double visibility_ms = 0;
    double draw_ms = 0;
    unsigned long rooms = 0;
    unsigned long faces = 0;
};

// Faces handed to GL this frame: every face of every visible room's mesh and
// the first-pass faces of the static meshes that were drawn.
unsigned long faces_drawn() {
    unsigned long n = 0;
    for (uint32_t i = 0; i < renderer.visible_count; ++i) {
        const room* r = renderer.visible[i].room_ref;
        if (!r) continue;
        if (r->mesh) n += r->mesh->polygon_count;
        for (const static_mesh& s : r->static_meshes)
            if (s.drawn && s.mesh) n += s.mesh->opaque_count;
    }
    return n;
}

void run_frame_at(const vector3& pos, float yaw, frame_totals& t, bool count_allocations, frame_kind kind) {
    engine_camera.pos = pos;
    camera_set_angles(engine_camera, {yaw, 0.0f, 0.0f});
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor4f(0, 0, 0, 1);
    if (kind == frame_kind::whole) {
        counting = count_allocations;
        draw_scene();
        draw_overlay();
        SDL_GL_SwapBuffers();
        counting = false;
        t.frames += 1;
        return;
    }
    view_update(engine_camera);
    camera_apply(engine_camera);
    const GLfloat light[4] = {pos.x, pos.y, pos.z, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, light);

    counting = count_allocations;
    auto start = clock_type::now();
    visibility_update();
    t.visibility_ms += ms_since(start);
    start = clock_type::now();
    draw_world();
    glFinish();  // the driver's work belongs to the draw time
    t.draw_ms += ms_since(start);
    SDL_GL_SwapBuffers();
    counting = false;

    t.rooms += renderer.visible_count;
    t.faces += faces_drawn();
    t.frames += 1;
}

void fly_path(frame_totals& t, bool count_allocations, frame_kind kind = frame_kind::world) {
    const float step = static_cast<float>(M_PI / 4);
    for (const room& r : engine_world.rooms) {
        vector3 centre = (r.box_min + r.box_max) * 0.5f;
        for (int k = 0; k < frames_per_stop; ++k) run_frame_at(centre, step * k, t, count_allocations, kind);
    }
}

// The game step of character mode on a fixed key script, with the shipped
// exploration settings (ground test, steps, swimming, taps, camera follow):
// running forward, turning right for a while every 90 frames, jumping every
// 200. Times the physics step alone and the character step (its sweeps
// among it); counts the allocations of whole game steps.
struct game_totals {
    int frames = 0;
    double physics_ms = 0;
    double character_ms = 0;
};

void play_script(game_totals& t, int frames, bool count_allocations) {
    const float dt = 1.0f / 60.0f;
    cvar_set_value("free_look", 0.0f);
    cvar_set_value("noclip", 0.0f);
    for (const char* on : {"player_ground", "player_swim", "key_taps", "cam_follow"}) cvar_set_value(on, 1.0f);
    cvar_set_value("step_height", 256.0f);
    cvar_set_value("cam_min_distance", 256.0f);
    for (int f = 0; f < frames; ++f) {
        control_state = control_state_t{};
        control_state.key_forward = 1;
        control_state.key_right = (f / 90) % 3 == 1;
        control_state.key_jump = f % 200 >= 100 && f % 200 < 110;
        counting = count_allocations;
        auto step_start = clock_type::now();
        look_and_fly(dt);
        t.character_ms += ms_since(step_start);
        game_advance_entities(engine_world, dt);
        game_follow_player_body(engine_world);
        auto start = clock_type::now();
        physics_step(dt);
        t.physics_ms += ms_since(start);
        counting = false;
        t.frames += 1;
    }
}

double resident_mib() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0);
}

double heap_mib() {
    struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

double peak_resident_mib() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double heap_peak = 0;
void note_heap() {
    double h = heap_mib();
    if (h > heap_peak) heap_peak = h;
}

// Balls dropped still at spread places of the rooms, in room order, the
// k-th drop of them at other places.
void drop_balls(std::vector<physics_body*>& balls, int count, int k) {
    if (engine_world.rooms.empty()) return;
    const int n = static_cast<int>(engine_world.rooms.size());
    for (int j = 0; j < count; ++j) {
        const int i = j + k * 997;
        room& r = engine_world.rooms[(i * 7) % n];
        const float margin = 256.0f;
        auto spread = [&](float lo, float hi, int k) {
            if (hi - lo <= 2 * margin) return (lo + hi) * 0.5f;
            return lo + margin + (hi - lo - 2 * margin) * static_cast<float>((i * k) % 101) / 100.0f;
        };
        vector3 pos{spread(r.box_min.x, r.box_max.x, 37), spread(r.box_min.y, r.box_max.y, 59),
                    r.box_max.z - margin};
        // The box's top is the room's highest ceiling: under a lower one the
        // ball starts below it, not in the rock above.
        const sector* s = room_find_sector(r, pos);
        if (s && static_cast<float>(s->ceiling) < r.box_max.z && s->ceiling - s->floor >= 2 * margin)
            pos.z = static_cast<float>(s->ceiling) - margin;
        physics_body* b = spawn_ball(pos, {0, 0, -1}, &r);
        if (!b) continue;
        physics_body_set_velocity(b, {0, 0, 0});
        balls.push_back(b);
    }
}

int sleeping_count(const std::vector<physics_body*>& balls) {
    int n = 0;
    for (const physics_body* b : balls) n += physics_body_sleeping(b) ? 1 : 0;
    return n;
}

int outside_count(const std::vector<physics_body*>& balls) {
    int n = 0;
    for (const physics_body* b : balls) n += physics_body_in_open_space(b) ? 0 : 1;
    return n;
}

// Steps until every ball sleeps, at most 30 s; the seconds it took.
double settle(const std::vector<physics_body*>& balls) {
    const float dt = 1.0f / 60.0f;
    int steps = 0;
    for (; steps < 30 * 60 && sleeping_count(balls) < static_cast<int>(balls.size()); ++steps) physics_step(dt);
    return steps * dt;
}

// count balls that stay in the level: some places are in no room or inside
// geometry, so the balls that are not in the open space after a few seconds
// are dropped again elsewhere (one in the rock is held in its room's box
// with nothing to rest on, and never sleeps). Then they settle; the seconds
// that took.
double drop_and_settle(std::vector<physics_body*>& balls, int count) {
    const float dt = 1.0f / 60.0f;
    for (int k = 0; k < 8 && static_cast<int>(balls.size()) < count; ++k) {
        drop_balls(balls, count - static_cast<int>(balls.size()), k);
        for (int step = 0; step < 3 * 60; ++step) physics_step(dt);
        for (size_t i = balls.size(); i-- > 0;) {
            if (physics_body_in_open_space(balls[i])) continue;
            physics_body_delete(balls[i]);
            balls.erase(balls.begin() + static_cast<long>(i));
        }
    }
    return settle(balls);
}

struct ball_totals {
    int frames = 0;
    double physics_ms = 0;
    double draw_ms = 0;
    double balls_ms = 0;
    unsigned long balls_drawn = 0;
};

void count_drawn_ball(const matrix4&, const object_ref* ref, void* count) {
    if (ref && ref->kind == object_free_body && (!ref->room || in_visible_list(ref->room)))
        ++*static_cast<unsigned long*>(count);
}

// One frame at every room centre, looking one way and then the other: a
// physics step and the whole scene.
ball_totals ball_pass() {
    ball_totals t;
    const float dt = 1.0f / 60.0f;
    for (const room& r : engine_world.rooms) {
        vector3 centre = (r.box_min + r.box_max) * 0.5f;
        for (int k = 0; k < 2; ++k) {
            engine_camera.pos = centre;
            camera_set_angles(engine_camera, {static_cast<float>(M_PI) * k, 0.0f, 0.0f});
            auto start = clock_type::now();
            physics_step(dt);
            t.physics_ms += ms_since(start);
            start = clock_type::now();
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glColor4f(0, 0, 0, 1);
            draw_scene();
            glFinish();
            t.draw_ms += ms_since(start);
            // The balls once more on their own, for their share.
            start = clock_type::now();
            draw_physics_bodies();
            glFinish();
            t.balls_ms += ms_since(start);
            SDL_GL_SwapBuffers();
            physics_visit_moving_bodies(count_drawn_ball, &t.balls_drawn);
            t.frames += 1;
        }
    }
    return t;
}

// Per frame, the medians of five passes after one not counted.
struct ball_figures {
    double physics_ms, draw_ms, balls_ms, balls_drawn;
};

ball_figures ball_passes() {
    ball_pass();
    std::vector<double> physics, draw, balls;
    double drawn = 0;
    for (int i = 0; i < 5; ++i) {
        ball_totals t = ball_pass();
        const int n = t.frames > 0 ? t.frames : 1;
        physics.push_back(t.physics_ms / n);
        draw.push_back(t.draw_ms / n);
        balls.push_back(t.balls_ms / n);
        drawn = static_cast<double>(t.balls_drawn) / n;
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    return {median(physics), median(draw), median(balls), drawn};
}

// The sound with every voice busy: the level's sounds played around the
// camera by as many owners as there are voices, each one that ends played
// again before the next frame, and sound_frame timed alone. The device is
// the one OpenAL's configuration names; the tool names the wave writer
// into /dev/null unless ALSOFT_CONF is set, so it runs silent anywhere.
double sound_ms_measured = -1.0;  // bench_sound's figure, for the budgets; -1 not measured
const char* sound_not_measured = nullptr;  // why not, once bench_sound has run

void bench_sound() {
    sound_not_measured = "no sound device";
    const float enabled = cvar_get_value("snd_enable");
    cvar_set_value("snd_enable", 1.0f);
    const float dt = 1.0f / 60.0f;
    const sound_listener listener = camera_listener(engine_camera);
    // Every voice stopped, and the sound left as it was set.
    auto finish = [&] {
        cvar_set_value("snd_enable", 0.0f);
        sound_frame(engine_world, listener, dt);
        cvar_set_value("snd_enable", enabled);
    };
    for (int f = 0; f < 2; ++f) sound_frame(engine_world, listener, dt);  // the device opens on the second
    if (!sound_active()) {
        std::printf("sound_ms_per_frame=- (no sound device)\n");
        finish();
        return;
    }
    static const int owners[sound_voice_limit] = {};
    // The ids that sound at all (mapped, with a sample that decodes).
    std::vector<uint16_t> heard;
    for (uint32_t id = 0; id < 2048 && heard.size() < sound_voice_limit; ++id) {
        const int before = sound_busy_voices();
        sound_play(static_cast<uint16_t>(id), listener.position, &owners[heard.size()]);
        if (sound_busy_voices() > before) heard.push_back(static_cast<uint16_t>(id));
    }
    if (heard.empty()) {
        std::printf("sound_ms_per_frame=- (the level has no sound)\n");
        sound_not_measured = "the level has no sound";
        finish();
        return;
    }
    auto refill = [&](int frame) {
        for (int k = 0; k < sound_voice_limit && sound_busy_voices() < sound_voice_limit; ++k) {
            const float a = 0.7f * static_cast<float>(k + frame);
            const vector3 at = listener.position + vector3{512.0f * std::cos(a), 512.0f * std::sin(a), 0.0f};
            sound_play(heard[static_cast<size_t>(k) % heard.size()], at, &owners[k]);
        }
    };
    for (int f = 0; f < 120; ++f) {  // every sample decoded once
        refill(f);
        sound_frame(engine_world, listener, dt);
    }
    const int frames = 600;
    double ms = 0;
    long voices = 0;
    engine_allocations = sound_allocations = 0;
    for (int f = 0; f < frames; ++f) {
        counting = true;
        refill(f);
        voices += sound_busy_voices();
        auto start = clock_type::now();
        sound_frame(engine_world, listener, dt);
        ms += ms_since(start);
        counting = false;
    }
    std::printf("sound_ms_per_frame=%.4f voices_per_frame=%.1f sounds=%zu sound_engine_allocs_per_frame=%.3f "
                "sound_library_allocs_per_frame=%.1f (OpenAL, libsndfile) decoded_samples=%d\n",
                ms / frames, static_cast<double>(voices) / frames, heard.size(),
                static_cast<double>(engine_allocations) / frames, static_cast<double>(sound_allocations) / frames,
                sound_decoded_samples());
    sound_ms_measured = ms / frames;
    finish();
}

void bench_balls() {
    cvar_set_value("max_balls", 0.0f);
    cvar_set_value("ball_sleep", 1.0f);  // as shipped
    cvar_set_value("r_debug", 0.0f);     // solid balls, as shipped
    const ball_figures none = ball_passes();
    const double none_frame = none.physics_ms + none.draw_ms;
    std::printf("balls=0 physics_ms_per_frame=%.4f draw_ms_per_frame=%.3f frame_ms=%.3f\n", none.physics_ms,
                none.draw_ms, none_frame);
    for (int count : {300, 1000}) {
        const double resident_before = resident_mib();
        const double heap_before = heap_mib();
        std::vector<physics_body*> balls;
        const double settle_s = drop_and_settle(balls, count);
        const double resident_added = resident_mib() - resident_before;
        const double heap_added = heap_mib() - heap_before;
        const ball_figures f = ball_passes();
        const double frame_ms = f.physics_ms + f.draw_ms;
        const double n = balls.empty() ? 1.0 : static_cast<double>(balls.size());
        const double drawn = f.balls_drawn > 0 ? f.balls_drawn : 1.0;
        std::printf(
            "balls=%d sleeping=%d outside=%d settle_s=%.1f physics_ms_per_frame=%.4f draw_ms_per_frame=%.3f "
            "frame_ms=%.3f frame_ratio=%.2f resident_mib_added=%.1f heap_mib_added=%.2f physics_us_per_ball=%.3f "
            "balls_drawn_per_frame=%.1f draw_us_per_drawn_ball=%.2f\n",
            static_cast<int>(balls.size()), sleeping_count(balls), outside_count(balls), settle_s, f.physics_ms,
            f.draw_ms, frame_ms,
            frame_ms / none_frame, resident_added, heap_added, (f.physics_ms - none.physics_ms) * 1000.0 / n,
            f.balls_drawn, (f.balls_ms - none.balls_ms) * 1000.0 / drawn);
        for (physics_body* b : balls) physics_body_delete(b);
    }
}

// --- the start view, its budgets, and balls thrown into it ------------------

double median_of(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The level loaded afresh with the player standing at its start, and the
// camera following it for a second, as the engine starts (character mode).
void settle_start_view(const char* path) {
    load_level(path);
    control_state = control_state_t{};
    cvar_set_value("free_look", 0.0f);
    cvar_set_value("noclip", 0.0f);
    for (int f = 0; f < 60; ++f) run_frame(1.0f / 60.0f);
}

struct whole_frames {
    double frame_ms, draw_ms, physics_ms;
    unsigned long allocations;
    int frames;
};

// Engine frames of 1/60 s as the frame loop runs them (events, game step
// with physics, the scene, the overlay, the swap), then the drawing alone
// (draw_frame) and the physics step alone: medians per frame over five
// passes of 60 each, and the engine's allocations in 60 more frames.
whole_frames time_whole_frames() {
    const float dt = 1.0f / 60.0f;
    auto per_frame = [](auto step) {
        std::vector<double> passes;
        for (int pass = 0; pass < 5; ++pass) {
            auto start = clock_type::now();
            for (int i = 0; i < 60; ++i) step();
            passes.push_back(ms_since(start) / 60);
        }
        return median_of(passes);
    };
    const double frame = per_frame([dt] {
        run_frame(dt);
        glFinish();
    });
    const double draw = per_frame([] {
        draw_frame();
        glFinish();
    });
    const double physics = per_frame([dt] { physics_step(dt); });
    engine_allocations = 0;
    counting = true;
    for (int i = 0; i < 60; ++i) run_frame(dt);
    counting = false;
    return {frame, draw, physics, engine_allocations, 60};
}

// --- creatures chasing the player ----------------------------------------------

constexpr int chasing_creatures = 30;

struct creature_figures {
    double ms = -1.0;  // below 0: none ran (creatures 0: no creature model, -1: no box to stand in)
    unsigned long allocations = 0;
    int frames = 0, creatures = 0, hunting = 0;
};

// Where the extra creatures stand: boxes of the player's ground zone, spread
// over it, away from the player's own, as world positions with their rooms.
// Where the player stands in no box, or in a zone of fewer boxes than
// creatures (the demo's start hall is a box of its own), the level's
// largest ground zone is taken and `player` set to its first box, where the
// player is put.
struct creature_spot {
    vector3 at;
    int16_t room;
};

creature_spot box_spot(world& w, const world_box& b) {
    const vector3 at = {0.5f * static_cast<float>(b.x_min + b.x_max), 0.5f * static_cast<float>(b.y_min + b.y_max),
                        static_cast<float>(b.floor)};
    const room* r = world_find_room(w, at + vector3{0, 0, 64});
    return {at, static_cast<int16_t>(r ? static_cast<int>(r->index) : -1)};
}

std::vector<creature_spot> spots_in_player_zone(world& w, int count, creature_spot& player) {
    std::vector<creature_spot> spots;
    player.room = -1;
    const entity* p = w.player;
    if (!p || w.boxes.empty()) return spots;
    int32_t home = world_box_at(w, entity_position(*p) + vector3{0, 0, 64}, p->ref ? p->ref->room : nullptr);
    std::vector<uint32_t> sizes(65536, 0);
    for (uint32_t b = 0; b < w.boxes.size(); ++b) ++sizes[world_box_zone(w, b, zone_ground1)];
    const uint16_t largest = static_cast<uint16_t>(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
    if (home == box_none ||
        (sizes[world_box_zone(w, static_cast<uint32_t>(home), zone_ground1)] <= static_cast<uint32_t>(count) &&
         sizes[largest] > sizes[world_box_zone(w, static_cast<uint32_t>(home), zone_ground1)])) {
        home = box_none;
        for (uint32_t b = 0; b < w.boxes.size() && home == box_none; ++b)
            if (world_box_zone(w, b, zone_ground1) == largest) home = static_cast<int32_t>(b);
        player = box_spot(w, w.boxes[static_cast<size_t>(home)]);
        if (player.room < 0) return spots;
    }
    const uint16_t zone = world_box_zone(w, static_cast<uint32_t>(home), zone_ground1);
    std::vector<uint32_t> boxes;
    for (uint32_t b = 0; b < w.boxes.size(); ++b)
        if (static_cast<int32_t>(b) != home && world_box_zone(w, b, zone_ground1) == zone) boxes.push_back(b);
    const size_t step = std::max<size_t>(1, boxes.size() / static_cast<size_t>(count));
    for (size_t i = 0; i < boxes.size() && static_cast<int>(spots.size()) < count; i += step) {
        const creature_spot spot = box_spot(w, w.boxes[boxes[i]]);
        if (spot.room >= 0) spots.push_back(spot);
    }
    return spots;
}

// The level with 30 creatures more (of the first creature kind it has a
// model for: wolf, bear, bat), active from the start, in boxes of the
// player's ground zone; its own creatures stay as the level has them. The
// loader's steps as load_level runs them, with the extra items put into
// the level record before the world is built.
int load_with_creatures(const char* path) {
    load_level(path);
    uint32_t kind = 0;
    for (uint32_t id : {7u, 8u, 9u})
        if (!kind && world_find_model(engine_world, id)) kind = id;
    if (!kind) return 0;
    creature_spot player;
    const std::vector<creature_spot> spots = spots_in_player_zone(engine_world, chasing_creatures, player);
    if (spots.empty()) return -1;
    tr_level level;
    renderer_detach_world();
    open_level(level, path, detect_level_version(path));
    convert_textiles(level);
    const uint32_t first = level.entities.count();
    array_resize(level.entities, first + static_cast<uint32_t>(spots.size()), tr_entity{});
    // The reader's axes: world (x, y, z) is the record's (x, -z, y).
    auto put = [](tr_entity& e, const creature_spot& spot) {
        e.room = spot.room;
        e.position = {spot.at.x, spot.at.z, -spot.at.y};
    };
    for (size_t i = 0; i < spots.size(); ++i) {
        tr_entity& e = level.entities[first + static_cast<uint32_t>(i)];
        e.object_id = static_cast<int16_t>(kind);
        put(e, spots[i]);
        e.flags = item_mask_full << 9;  // a full mask: active from the start
    }
    if (player.room >= 0)
        for (uint32_t i = 0; i < first; ++i)
            if (level.entities[i].object_id == 0) put(level.entities[i], player);
    level_release_world();
    world_init(engine_world);
    world_build(engine_world, level);
    physics_build_world(engine_world);
    entities_build(engine_world);
    textures_build(level);
    renderer_attach_world(engine_world);
    release_level(level);
    return static_cast<int>(spots.size());
}

// Frames of the game step as game_update runs it, the player running about
// on the bench's key script, the items' controllers (the creatures' thinking and their paths, and every
// other item's) timed on their own: medians per frame of five passes of 60
// after two seconds of chase, and the engine's allocations in them.
creature_figures bench_creatures(const char* path) {
    cvar_set_value("creatures", 1.0f);
    cvar_set_value("triggers", 1.0f);
    const float sense = cvar_get_value("creature_sense_range");
    cvar_set_value("creature_sense_range", 1e9f);  // every one awake hunts, however far
    creature_figures f;
    f.creatures = load_with_creatures(path);
    if (f.creatures <= 0) return f;
    control_state = control_state_t{};
    cvar_set_value("free_look", 0.0f);
    cvar_set_value("noclip", 0.0f);
    const float dt = 1.0f / 60.0f;
    int frames = 0;
    // The player runs and turns, so that the creatures' goals keep moving
    // and their paths keep starting over.
    auto frame = [dt, &frames](double& items_ms) {
        control_state.key_forward = 1;
        control_state.key_right = (frames++ / 90) % 3 == 1;
        look_and_fly(dt);
        triggers_update(engine_world, dt);
        auto start = clock_type::now();
        items_update(engine_world, dt);
        items_ms += ms_since(start);
        entities_advance(engine_world, dt);
        game_follow_player_body(engine_world);
        physics_step(dt);
    };
    double ignored = 0;
    for (int i = 0; i < 120; ++i) frame(ignored);
    std::vector<double> passes;
    for (int pass = 0; pass < 5; ++pass) {
        double items_ms = 0;
        for (int i = 0; i < 60; ++i) frame(items_ms);
        passes.push_back(items_ms / 60);
    }
    engine_allocations = 0;
    for (int i = 0; i < 60; ++i) {
        counting = true;
        double items_ms = 0;
        frame(items_ms);
        counting = false;
    }
    f.ms = median_of(passes);
    f.allocations = engine_allocations;
    f.frames = 60;
    for (const creature_record& c : engine_world.creatures) f.hunting += c.hunting;
    cvar_set_value("creature_sense_range", sense);
    return f;
}

// The budgets of a frame of the start view, each a figure and its goal.
// The sound's is bench_sound's figure, measured here in the start view when
// it has not run before.
void bench_budgets(const char* path) {
    const creature_figures c = bench_creatures(path);
    settle_start_view(path);
    if (!sound_not_measured) bench_sound();
    const whole_frames w = time_whole_frames();
    std::printf("budget start_view_frame_ms=%.3f (the whole frame: events, game step, physics, scene, overlay, swap)\n",
                w.frame_ms);
    std::printf("budget draw_ms=%.3f (the frame's drawing alone)\n", w.draw_ms);
    std::printf("budget physics_ms=%.4f (goal 0.05: one step of the start view's world)\n", w.physics_ms);
    if (c.ms < 0.0)
        std::printf("budget creatures_ms=none (goal 0.05 for 30 awake: the level has %s)\n",
                    c.creatures == 0 ? "no creature model" : "no ground zone with boxes to stand in");
    else
        std::printf("budget creatures_ms=%.4f (goal 0.05: the items' controllers, %d creatures added to the level's, "
                    "%d hunting the running player) creature_allocs_per_frame=%s (goal 0)\n",
                    c.ms, c.creatures, c.hunting,
                    c.allocations == 0 ? "0" : std::to_string(static_cast<double>(c.allocations) / c.frames).c_str());
    if (sound_ms_measured < 0)
        std::printf("budget sound_ms=none (goal 0.05 with 32 voices: %s)\n", sound_not_measured);
    else
        std::printf("budget sound_ms=%.4f (goal 0.05 with 32 voices: sound_ms_per_frame)\n", sound_ms_measured);
    std::printf("budget engine_allocs_per_frame=%s (goal 0: whole frames of the start view)\n",
                w.allocations == 0 ? "0" : std::to_string(static_cast<double>(w.allocations) / w.frames).c_str());
}

// Balls thrown from the start view as a player throws them (the left
// mouse button: from the camera along its view, in the camera's room, here
// a few degrees apart, one every other frame), left to come to rest, then
// whole frames of that view.
void bench_thrown_balls(const char* path) {
    cvar_set_value("max_balls", 0.0f);
    double none_ms = 0;
    for (int count : {0, 300, 1000}) {
        settle_start_view(path);
        std::vector<physics_body*> balls;
        const vector3 pos = engine_camera.pos;
        const vector3 angles = engine_camera.angles;
        cvar_set_value("free_look", 1.0f);  // the camera stays where it is
        for (int i = 0; i < count; ++i) {
            const float yaw = angles.x + 0.35f * (static_cast<float>((i * 37) % 101) / 100.0f - 0.5f);
            const float pitch = angles.y - 0.05f - 0.2f * (static_cast<float>((i * 53) % 97) / 96.0f);
            engine_camera.pos = pos;
            camera_set_angles(engine_camera, {yaw, pitch, angles.z});
            const camera& c = engine_camera;
            room* r = world_find_room_near(engine_world, c.pos, c.current_room);
            if (physics_body* b = spawn_ball(c.pos, {c.view_dir[0], c.view_dir[1], c.view_dir[2]}, r))
                balls.push_back(b);
            if (i % 2) physics_step(1.0f / 60.0f);
        }
        engine_camera.pos = pos;
        camera_set_angles(engine_camera, angles);
        auto awake = [&balls] { return static_cast<int>(balls.size()) - sleeping_count(balls); };
        int steps = 0;
        for (; steps < 30 * 60; ++steps) {
            physics_step(1.0f / 60.0f);
            if (steps % 60 == 0 && awake() == 0) break;
        }
        const whole_frames w = time_whole_frames();
        if (count == 0) none_ms = w.frame_ms;
        // The balls alone, drawn over the frame's scene: medians of 20 times 10.
        std::vector<double> balls_ms;
        for (int pass = 0; pass < 20; ++pass) {
            auto start = clock_type::now();
            for (int i = 0; i < 10; ++i) {
                draw_physics_bodies();
                glFinish();
            }
            balls_ms.push_back(ms_since(start) / 10);
        }
        const ball_counts& c = draw_physics_counts();
        const double alone_ms = median_of(balls_ms);
        std::printf("thrown_balls=%d in_view=%u awake=%d settle_s=%.1f frame_ms=%.3f frame_ratio=%.2f "
                    "draw_ms=%.3f physics_ms=%.4f balls_ms=%.3f us_per_ball=%.2f ball_triangles=%u\n",
                    count, c.drawn, awake(), steps / 60.0, w.frame_ms, none_ms > 0 ? w.frame_ms / none_ms : 1.0,
                    w.draw_ms, w.physics_ms, alone_ms, c.drawn > 0 ? alone_ms * 1000.0 / c.drawn : 0.0, c.triangles);
        cvar_set_value("free_look", 0.0f);
    }
}

// The loader's own steps, one at a time, as load_level runs them; the line
// starts with `label`.
void load_in_phases(const char* path, const char* label = "phases") {
    auto start = clock_type::now();
    int32_t code = detect_level_version(path);
    double detect_ms = ms_since(start);
    if (code == level_version_unknown) {
        std::fprintf(stderr, "bench_frame: %s is not a level file\n", path);
        std::exit(1);
    }
    tr_level level;
    renderer_detach_world();
    start = clock_type::now();
    open_level(level, path, code);
    double read_ms = ms_since(start);
    start = clock_type::now();
    convert_textiles(level);
    double textiles_ms = ms_since(start);
    start = clock_type::now();
    level_release_world();
    world_init(engine_world);
    double release_ms = ms_since(start);
    start = clock_type::now();
    world_build(engine_world, level);
    double build_ms = ms_since(start);
    start = clock_type::now();
    physics_build_world(engine_world);
    entities_build(engine_world);
    double physics_build_ms = ms_since(start);
    start = clock_type::now();
    textures_build(level);
    double textures_ms = ms_since(start);
    start = clock_type::now();
    renderer_attach_world(engine_world);
    release_level(level);
    double attach_ms = ms_since(start);
    std::printf(
        "%s detect_ms=%.3f read_ms=%.3f textiles_ms=%.3f release_ms=%.3f build_ms=%.3f "
        "physics_build_ms=%.3f textures_ms=%.3f attach_ms=%.3f\n",
        label, detect_ms, read_ms, textiles_ms, release_ms, build_ms, physics_build_ms, textures_ms, attach_ms);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_frame FILE [--config] [--start-view | --budgets] [NAME=VALUE]...\n");
        return 2;
    }
    const char* path = argv[1];
    bool start_view_only = false, budgets_only = false;
    level_memory_keep();
    cvar_register_defaults();
    for (int i = 2; i < argc; ++i) {
        const std::string setting = argv[i];
        if (setting == "--config") {
            config_read();
            continue;
        }
        if (setting == "--start-view" || setting == "--budgets") {
            start_view_only = true;
            budgets_only = setting == "--budgets";
            continue;
        }
        const size_t eq = setting.find('=');
        if (eq == std::string::npos || cvar_set_string(setting.substr(0, eq).c_str(), argv[i] + eq + 1) != 0) {
            std::fprintf(stderr, "bench_frame: %s is no NAME=VALUE of a console variable\n", argv[i]);
            return 2;
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0 ||
        !SDL_SetVideoMode(window_width, window_height, 32, SDL_OPENGL | SDL_DOUBLEBUF)) {
        std::fprintf(stderr, "bench_frame: no GL window: %s\n", SDL_GetError());
        return 1;
    }
    renderer_init();
    camera_init(engine_camera);
    view_attach_camera(engine_camera);
    physics_init();
    char conf_dir[] = "/tmp/bench_frame_XXXXXX";
    std::string conf;
    if (!std::getenv("ALSOFT_CONF") && mkdtemp(conf_dir)) {
        conf = std::string(conf_dir) + "/alsoft.conf";
        if (FILE* f = std::fopen(conf.c_str(), "wx")) {
            std::fputs("[general]\ndrivers = wave\n[wave]\nfile = /dev/null\n", f);
            std::fclose(f);
            setenv("ALSOFT_CONF", conf.c_str(), 1);
        }
    }
    sound_init();
    engine_camera.near = 10.0f;
    engine_camera.far = 65536.0f;
    renderer.camera = &engine_camera;
    camera_set_fov(engine_camera, 75.0f, static_cast<float>(window_width) / window_height);
    glViewport(0, 0, window_width, window_height);
    glClearColor(1, 1, 1, 1);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    world_init(engine_world);

    if (start_view_only) {
        dl_iterate_phdr(collect_platform_ranges, nullptr);
        void* probe[4];
        backtrace(probe, 4);  // loads the unwinder before counting starts
        bench_budgets(path);
        if (!budgets_only) bench_thrown_balls(path);
        level_release_world();
        renderer_release();
        view_release_camera(engine_camera);
        camera_release(engine_camera);
        physics_shutdown();
        SDL_Quit();
        return 0;
    }
    load_in_phases(path);
    // The whole loader once more, as the engine calls it.
    const long faults_before = page_faults();
    auto start = clock_type::now();
    if (!load_level(path)) {
        std::fprintf(stderr, "bench_frame: %s is not a level file\n", path);
        return 1;
    }
    double load_ms = ms_since(start);
    note_heap();
    const long load_faults = page_faults() - faults_before;
    // The steps once more, now that the process has loaded the level twice.
    load_in_phases(path, "phases_again");
    const long faults_again_before = page_faults();
    start = clock_type::now();
    load_level(path);
    const double load_again_ms = ms_since(start);
    const long load_again_faults = page_faults() - faults_again_before;

    frame_totals warm_up;
    fly_path(warm_up, false);  // grows the frustum lists to what the path needs
    frame_totals t;
    fly_path(t, false);
    note_heap();
    // A third pass only counts: walking the stack of every allocation would
    // distort the times of the second.
    dl_iterate_phdr(collect_platform_ranges, nullptr);
    void* probe[4];
    backtrace(probe, 4);  // loads the unwinder before counting starts
    frame_totals counted;
    fly_path(counted, true);
    const unsigned long world_allocations = engine_allocations;
    const unsigned long world_platform_allocations = platform_allocations;

    // Whole frames as the engine draws them, with every overlay text on.
    screen_settings.width = window_width;
    screen_settings.height = window_height;
    console_state.font_path = font_file;
    console_fonts_install();
    console_init();
    if (!console_fonts.bitmap) std::fprintf(stderr, "bench_frame: no console font, the texts are not drawn\n");
    console_set_shown(true);
    cvar_set_value("show_fps", 1.0f);
    frame_totals whole_warm_up;
    fly_path(whole_warm_up, false, frame_kind::whole);  // fills the font's glyph caches
    engine_allocations = 0;
    frame_totals whole;
    fly_path(whole, true, frame_kind::whole);
    const unsigned long frame_allocations = engine_allocations;
    console_release();

    int n = t.frames > 0 ? t.frames : 1;
    int m = counted.frames > 0 ? counted.frames : 1;
    // Fractions, so that a single allocation in the whole pass still shows.
    auto per_frame = [](char* out, size_t size, unsigned long count, int frames) {
        if (count == 0)
            std::snprintf(out, size, "0");
        else
            std::snprintf(out, size, "%.3f", static_cast<double>(count) / frames);
    };
    char allocs[32];
    per_frame(allocs, sizeof allocs, world_allocations, m);
    char frame_allocs[32];
    per_frame(frame_allocs, sizeof frame_allocs, frame_allocations, whole.frames > 0 ? whole.frames : 1);
    std::printf("platform_allocs_per_frame=%.1f (GL driver, X and SDL)\n",
                static_cast<double>(world_platform_allocations) / m);
    std::printf(
        "frames=%d load_ms=%.1f load_page_faults=%ld load_again_ms=%.1f load_again_page_faults=%ld "
        "visibility_ms_per_frame=%.4f draw_ms_per_frame=%.3f rooms_per_frame=%.1f faces_per_frame=%.0f "
        "allocs_per_frame=%s\n",
        t.frames, load_ms, load_faults, load_again_ms, load_again_faults, t.visibility_ms / n, t.draw_ms / n, static_cast<double>(t.rooms) / n,
        static_cast<double>(t.faces) / n, allocs);
    std::printf("frame_allocs_per_frame=%s (scene, status text, console, fps)\n", frame_allocs);

    // The game with the player running through the level.
    game_totals game_warm_up;
    play_script(game_warm_up, 120, false);
    engine_allocations = 0;
    physics_allocations = 0;
    game_totals game;
    const vector3 script_start = engine_world.player ? entity_position(*engine_world.player) : vector3{0, 0, 0};
    play_script(game, 600, true);
    const vector3 script_end = engine_world.player ? entity_position(*engine_world.player) : vector3{0, 0, 0};
    char game_allocs[32];
    per_frame(game_allocs, sizeof game_allocs, engine_allocations, game.frames);
    std::printf("physics_ms_per_frame=%.4f game_allocs_per_frame=%s player_moved=%.0f\n", game.physics_ms / game.frames,
                game_allocs, vector_length(script_end - script_start));
    std::printf("physics_ms_per_simulated_s=%.3f (steps of 1/60 s) character_ms_per_frame=%.4f player_move=%d\n",
                game.physics_ms / (game.frames / 60.0), game.character_ms / game.frames,
                engine_world.player ? engine_world.player->movetype : -1);
    std::printf("physics_library_allocs_per_frame=%.1f (Bullet)\n",
                static_cast<double>(physics_allocations) / game.frames);
    note_heap();
    const double peak_before_balls = peak_resident_mib();

    bench_sound();

    bench_balls();
    bench_budgets(path);
    bench_thrown_balls(path);
    std::printf("peak_resident_mib=%.1f heap_peak_mib=%.1f buffers_mib=%.2f (before the balls)\n", peak_before_balls,
                heap_peak, mesh_buffers_bytes() / (1024.0 * 1024.0));

    level_release_world();
    renderer_release();
    view_release_camera(engine_camera);
    camera_release(engine_camera);
    physics_shutdown();
    sound_release();
    if (!conf.empty()) {
        std::remove(conf.c_str());
        rmdir(conf_dir);
    }
    SDL_Quit();
    return 0;
}
