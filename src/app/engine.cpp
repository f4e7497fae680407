#include "app/engine.h"

#include <SDL.h>
#include <GL/gl.h>
#include <GL/glu.h>
#include <sys/time.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <stdexcept>
#include <string>

#include "app/app_commands.h"
#include "app/key_bindings.h"
#include "app/frame_cap.h"
#include "app/input.h"
#include "app/level_load.h"
#include "console/commands.h"
#include "console/config.h"
#include "console/console.h"
#include "console/cvar.h"
#include "console/log.h"
#include "game/camera.h"
#include "game/entities_build.h"
#include "game/game_commands.h"
#include "game/game_sound.h"
#include "game/game_update.h"
#include "game/level_end.h"
#include "game/save_state.h"
#include "physics/physics.h"
#include "render/console_draw.h"
#include "render/frame.h"
#include "render/renderer.h"
#include "render/view.h"
#include "sound/sound.h"
#include "world/world.h"
#include "world/world_commands.h"

SDL_Surface* screen_surface = nullptr;

namespace {

frame_rate_counter frame_rate;
float previous_time = 0.0f;
int32_t clock_epoch = 0;
bool exiting = false;

void leave_on_fatal_error(const char*) { engine_exit(1); }

// With ENGINE_LOG_START_TIMES=1 the start-up phases' ends go to stderr as
// monotonic seconds, one line after the first frame, for tools/bench_start,
// and the process's CPU seconds (all its threads) at the same ends on a
// second line.
enum start_mark { mark_main, mark_config, mark_window, mark_console, mark_init, mark_level, mark_frame, mark_count };
double start_marks[mark_count];
double start_cpu[mark_count];
bool start_times_wanted = false;

double clock_seconds(clockid_t clock) {
    timespec now;
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1.0e9;
}

void mark_start(start_mark mark) {
    if (!start_times_wanted) return;
    start_marks[mark] = clock_seconds(CLOCK_MONOTONIC);
    start_cpu[mark] = clock_seconds(CLOCK_PROCESS_CPUTIME_ID);
    if (mark != mark_frame) return;
    for (const double* marks : {start_marks, start_cpu})
        std::fprintf(stderr, "%s main=%.6f config=%.6f window=%.6f console=%.6f init=%.6f level=%.6f frame=%.6f\n",
                     marks == start_marks ? "start_times" : "start_cpu", marks[mark_main], marks[mark_config],
                     marks[mark_window], marks[mark_console], marks[mark_init], marks[mark_level], marks[mark_frame]);
    std::fflush(stderr);
    start_times_wanted = false;
}

// SDL opens an X input method in the user's locale, and Xlib parses that
// locale's whole compose table for it (about 10 ms at start). The engine
// never asks SDL for translated text (no SDL_EnableUNICODE), so the input
// method is never consulted: while SDL sets up, an empty compose table is
// named, and the user's setting is put back after.
class empty_compose_table {
public:
    empty_compose_table() {
        const char* value = std::getenv(name);
        had_value_ = value != nullptr;
        if (had_value_) previous_ = value;
        setenv(name, "/dev/null", 1);
    }
    ~empty_compose_table() {
        if (had_value_)
            setenv(name, previous_.c_str(), 1);
        else
            unsetenv(name);
    }
    empty_compose_table(const empty_compose_table&) = delete;
    empty_compose_table& operator=(const empty_compose_table&) = delete;

private:
    static constexpr const char* name = "XCOMPOSEFILE";
    bool had_value_ = false;
    std::string previous_;
};

// SDL video, the window and its captions; key repeat stays off outside the console.
void open_window() {
    empty_compose_table compose;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) fatal_error("Could not initialise SDL video: %s", SDL_GetError());
    screen_surface = SDL_SetVideoMode(screen_settings.width, screen_settings.height, screen_settings.bpp,
                                      SDL_OPENGL | SDL_RESIZABLE | SDL_DOUBLEBUF);
    if (!screen_surface) {
        fatal_error("Could not open a %dx%d window: %s", screen_settings.width, screen_settings.height,
                    SDL_GetError());
    }
    // The size SDL actually gave (config.cfg may ask for 0 x 0, "the screen's size").
    screen_settings.width = screen_surface->w;
    screen_settings.height = screen_surface->h;
    SDL_WM_SetCaption("SDL test window", "testwin");
    SDL_EnableKeyRepeat(0, 0);
}

void set_gl_state() {
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
}

// The mouse is hidden and centred but not grabbed.
void centre_mouse() {
    SDL_WarpMouse(static_cast<Uint16>(screen_settings.width / 2), static_cast<Uint16>(screen_settings.height / 2));
    SDL_ShowCursor(0);
}

void run_frame_loop() {
    frame_cap cap;
    while (!exit_requested) {
        float t = time_since_start();
        float dt = t - previous_time;
        previous_time = t;
        run_frame(dt);
        mark_start(mark_frame);
        frame_cap_sleep(cap);
    }
}

}  // namespace

int engine_main() {
    const char* log_times = std::getenv("ENGINE_LOG_START_TIMES");
    start_times_wanted = log_times && log_times[0] == '1';
    mark_start(mark_main);
    level_memory_keep();
    set_fatal_handler(leave_on_fatal_error);
    // A write beyond a file-size limit fails like one to a full disk (the
    // save keeps its previous file) instead of ending the process.
    signal(SIGXFSZ, SIG_IGN);
    save_remove_stale_temporaries();
    log_keep_bounded("d_log.txt");
    try {
        cvar_register_defaults();
        config_read();
        mark_start(mark_config);
        open_window();
        mark_start(mark_window);
        engine_init();
        mark_start(mark_init);
        resize_view(screen_settings.width, screen_settings.height);
        world_init(engine_world);
        load_start_level();
        mark_start(mark_level);
        set_gl_state();
        centre_mouse();
        if (console_is_shown()) set_console_shown(true);  // opened by config.cfg: key repeat as when typed open
        run_frame_loop();
    } catch (const std::bad_alloc&) {
        fatal_error("Not enough memory");
    } catch (const std::length_error&) {
        fatal_error("Not enough memory");
    }
    engine_exit(0);
}

void engine_init() {
    console_fonts_install();
    console_init();
    mark_start(mark_console);
    app_register_commands();
    game_register_commands();
    world_register_commands();
    key_bindings_reset();
    key_bindings_apply_config();
    save_set_level_loader(load_level_keeping);
    renderer_init();
    camera_init(engine_camera);
    view_attach_camera(engine_camera);
    physics_init();
    sound_init();
    engine_camera.near = 10.0f;
    engine_camera.far = 65536.0f;
    engine_camera.pos = {300.0f, 850.0f, 150.0f};
    renderer.camera = &engine_camera;
    console_print("Engine inited");
}

void engine_shutdown() {
    renderer_release();
    console_release();
    view_release_camera(engine_camera);
    camera_release(engine_camera);
    physics_shutdown();
    sound_release();
    commands_clear();
    cvar_clear();
    SDL_Quit();
}

void engine_exit(int code) {
    // A fatal error raised while leaving must not start the exit path again.
    if (exiting) std::exit(code);
    exiting = true;
    // Only a session with a player is worth keeping: a start that failed
    // leaves the last session's save as it was.
    if (engine_world.player) save_state("exit");
    level_release_world();
    engine_shutdown();
    std::exit(code);
}

void resize_view(int width, int height) {
    screen_settings.width = width;
    screen_settings.height = height;
    // A window squeezed to no height keeps a finite aspect.
    camera_set_fov(engine_camera, screen_settings.fov, static_cast<float>(width) / (height > 0 ? height : 1));
    camera_update_planes(engine_camera);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void load_start_level() {
    // A file that is not a level leaves the empty world to fly through.
    if (!load_level(cvar_get_string("game_level"))) cvar_set_value("free_look", 1.0f);
}

void run_frame(float dt) {
    frame_time = dt;
    frame_rate_count(frame_rate, dt, screen_settings.fps);
    SDL_Event event;
    while (SDL_PollEvent(&event)) dispatch_event(event);
    game_update(dt);
    // A level's end goes on to the next level of the level list.
    const std::string next = level_end_take_next();
    if (!next.empty()) load_level(next.c_str());
    draw_frame();
    sound_frame(engine_world, camera_listener(engine_camera), dt);
}

void frame_rate_count(frame_rate_counter& counter, float dt, float& fps) {
    if (counter.frames > 9) {
        fps = 10.0f / counter.time_sum;
        counter.frames = 0;
        counter.time_sum = 0.0f;
    } else {
        counter.frames++;
        counter.time_sum += dt;
    }
}

float clock_seconds(int32_t& epoch, int64_t seconds, int64_t microseconds) {
    if (epoch == 0) {
        epoch = static_cast<int32_t>(seconds);
        return static_cast<float>(microseconds / 1.0e6);
    }
    return static_cast<float>(static_cast<double>(seconds - epoch) + microseconds / 1.0e6);
}

float time_since_start() {
    timeval now;
    gettimeofday(&now, nullptr);
    return clock_seconds(clock_epoch, now.tv_sec, now.tv_usec);
}
