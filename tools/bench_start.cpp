// bench_start [--runs N] [--engine PATH]... [--floor PATH] [--cache warm|off|both]
//             [--display :D] LEVEL
//
// Times the engine's start-up: launch to the first swapped frame of LEVEL,
// against the floor under it, tools/bench_floor (default: build/bench_floor
// next to this tool), a bare SDL + GL program that opens the same window,
// uploads as many 256 x 256 pages with their mipmaps as LEVEL has and draws
// one textured quad. Each run starts a program with ENGINE_LOG_START_TIMES=1,
// which makes it print the monotonic times at which its start-up phases end
// and its CPU seconds at the same moments on stderr; the run is ended with
// SIGTERM once those lines have come. The engine gets game_level set to
// LEVEL. The runs share one private Xvfb (or the display given) and one
// temporary working folder with the shipped config.cfg and scripts.
//
// Every cache mode (both by default: warm, then off) runs apart: "warm"
// gives each program its own empty MESA_SHADER_CACHE_DIR, which its warm-up
// run fills (the files it then holds are printed as shader_cache_entries:
// the distinct GL state programs llvmpipe compiled for the first run);
// "off" sets MESA_SHADER_CACHE_DISABLE=true, as on a machine whose cache is
// empty at every start. One warm-up run per program is not counted; then
// the runs alternate A B ... floor, A B ... floor. Prints per program and
// mode, as medians over the runs, in milliseconds:
//   PATH cache=M runs=N exec_ms=E before_window_ms=B window_gl_ms=W
//   console_ms=C init_ms=I level_ms=L first_frame_ms=F total_ms=T
//   cpu_ms=U first_frame_cpu_ms=V shader_cache_entries=K load_average=A
// E launch to engine_main (loading the libraries); B launch to the window
// being asked for (E, the console variables and config.cfg); W SDL video,
// the window and the GL context; C the console with its fonts; I the rest
// of engine_init (renderer, camera, physics world); L the view, the empty
// world and loading LEVEL; F the first frame up to its buffer swap; T launch
// to that swap; U the CPU time of all the process's threads up to that swap
// and V its part in the first frame. (The floor's phases: window in W,
// pages in L, the quad in F.) Then per engine and mode, as medians of the
// differences of runs next to each other:
//   PATH cache=M own_ms=O own_first_frame_ms=G own_cpu_ms=P
// O the engine's own share of launch to first frame (T less the floor's),
// G that of the first frame, P that of the CPU time.
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "level/level.h"
#include "level/level_file.h"

namespace {

double now_seconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1.0e9;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "bench_start: %s\n", what);
    std::exit(1);
}

std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string absolute(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

// The source tree: ENGINE_SOURCE_DIR, else the folder above this file's.
std::string source_dir() {
    if (const char* dir = std::getenv("ENGINE_SOURCE_DIR")) return dir;
    return folder_of(folder_of(__FILE__));
}

bool copy_file(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    return static_cast<bool>(out);
}

// Blocks until fd has data or timeout_s passes; false on timeout.
bool wait_readable(int fd, double timeout_s) {
    pollfd p{fd, POLLIN, 0};
    int ms = static_cast<int>(timeout_s * 1000);
    for (;;) {
        int r = poll(&p, 1, ms);
        if (r < 0 && errno == EINTR) continue;
        return r > 0;
    }
}

// Waits up to timeout_s for the child to end; kills it after that.
void reap(pid_t pid, double timeout_s) {
    double deadline = now_seconds() + timeout_s;
    int status;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (now_seconds() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return;
        }
        usleep(2000);
    }
}

struct xvfb_server {
    pid_t pid = -1;
    std::string display;
};

// A private X server on a random free display, found through -displayfd.
xvfb_server start_xvfb() {
    std::mt19937 random(static_cast<unsigned>(now_seconds() * 1e6) ^ static_cast<unsigned>(getpid()));
    for (int attempt = 0; attempt < 20; ++attempt) {
        int number = 200 + static_cast<int>(random() % 59800);
        if (access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0) continue;
        int fds[2];
        if (pipe(fds) != 0) fail("no pipe");
        pid_t pid = fork();
        if (pid < 0) fail("cannot fork");
        if (pid == 0) {
            close(fds[0]);
            int null = open("/dev/null", O_RDWR);
            dup2(null, 1);
            dup2(null, 2);
            std::string display = ":" + std::to_string(number), fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string reported;
        double deadline = now_seconds() + 20;
        while (reported.find('\n') == std::string::npos && now_seconds() < deadline) {
            if (!wait_readable(fds[0], deadline - now_seconds())) break;
            char chunk[16];
            ssize_t got = read(fds[0], chunk, sizeof chunk);
            if (got <= 0) break;
            reported.append(chunk, static_cast<size_t>(got));
        }
        close(fds[0]);
        if (reported.find('\n') != std::string::npos && waitpid(pid, nullptr, WNOHANG) == 0)
            return {pid, ":" + std::to_string(std::atoi(reported.c_str()))};
        kill(pid, SIGTERM);
        reap(pid, 5);
    }
    fail("no X display for Xvfb");
}

enum phase { exec_p, before_window_p, window_gl_p, console_p, init_p, level_p, first_frame_p, total_p, phase_count };
const char* const phase_names[phase_count] = {"exec_ms", "before_window_ms", "window_gl_ms", "console_ms",
                                              "init_ms", "level_ms", "first_frame_ms", "total_ms"};

struct engine_runs {
    std::string path;
    bool floor = false;
    std::string cache_dir;  // its own, for the warm mode
    std::vector<double> times[phase_count];
    std::vector<double> cpu, first_frame_cpu;
    long cache_entries = -1;
};

enum class cache_mode { warm, off };

engine_runs program(const std::string& path, bool floor = false) {
    engine_runs r;
    r.path = path;
    r.floor = floor;
    return r;
}

// The pages of LEVEL (0 when it is no level the readers know).
int level_pages(const std::string& level) {
    int32_t code = detect_level_version(level.c_str());
    if (code == level_version_unknown) return 0;
    tr_level l;
    open_level(l, level.c_str(), code);
    uint32_t pages = std::max({l.textiles8.count(), l.textiles16.count(), l.textiles32.count()});
    release_level(l);
    return static_cast<int>(pages);
}

long files_counted = 0;
int count_file(const char* path, const struct stat*, int kind, FTW*) {
    const char* name = std::strrchr(path, '/');
    if (kind == FTW_F && !(name && std::strcmp(name, "/index") == 0)) ++files_counted;
    return 0;
}

// Files under dir (Mesa's cache index aside).
long count_files(const std::string& dir) {
    files_counted = 0;
    nftw(dir.c_str(), count_file, 16, FTW_PHYS);
    return files_counted;
}

int remove_entry(const char* path, const struct stat*, int, FTW*) { return remove(path); }
void remove_tree(const std::string& dir) { nftw(dir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS); }

// Reads "name=value" of a start_times or start_cpu line.
double field(const std::string& line, const char* name) {
    std::string key = std::string(" ") + name + "=";
    size_t at = line.find(key);
    if (at == std::string::npos) fail(("no " + std::string(name) + " in the engine's start_times").c_str());
    return std::atof(line.c_str() + at + key.size());
}

// The whole line that starts with prefix, or "".
std::string line_of(const std::string& output, const char* prefix) {
    size_t at = output.find(prefix);
    if (at == std::string::npos || output.find('\n', at) == std::string::npos) return "";
    return output.substr(at, output.find('\n', at) - at);
}

// One start of a program; false when it printed no start times.
bool run_once(engine_runs& engine, const std::string& workdir, const std::string& display, bool keep,
              cache_mode mode, const std::string& pages) {
    int fds[2];
    if (pipe(fds) != 0) fail("no pipe");
    double launched = now_seconds();
    pid_t pid = fork();
    if (pid < 0) fail("cannot fork");
    if (pid == 0) {
        close(fds[0]);
        if (chdir(workdir.c_str()) != 0) _exit(127);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(fds[1], 2);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("ENGINE_LOG_START_TIMES", "1", 1);
        if (mode == cache_mode::off) {
            setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        } else {
            unsetenv("MESA_SHADER_CACHE_DISABLE");
            setenv("MESA_SHADER_CACHE_DIR", engine.cache_dir.c_str(), 1);
        }
        if (engine.floor)
            execl(engine.path.c_str(), engine.path.c_str(), pages.c_str(), static_cast<char*>(nullptr));
        else
            execl(engine.path.c_str(), engine.path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string output, line, cpu_line;
    double deadline = launched + 60;
    for (;;) {
        line = line_of(output, "start_times ");
        cpu_line = line_of(output, "start_cpu ");
        if (!line.empty() && !cpu_line.empty()) break;
        // The CPU line follows at once; a program without one is not waited for long.
        if (!line.empty() && deadline > now_seconds() + 0.5) deadline = now_seconds() + 0.5;
        if (now_seconds() > deadline || !wait_readable(fds[0], deadline - now_seconds())) break;
        char chunk[4096];
        ssize_t got = read(fds[0], chunk, sizeof chunk);
        if (got <= 0) break;
        output.append(chunk, static_cast<size_t>(got));
    }
    // SDL turns SIGTERM into a quit event: the engine leaves the usual way.
    kill(pid, SIGTERM);
    reap(pid, 10);
    close(fds[0]);
    if (line.empty()) {
        std::fprintf(stderr, "bench_start: %s printed no start times:\n%s\n", engine.path.c_str(), output.c_str());
        return false;
    }
    double marks[7];
    const char* names[7] = {"main", "config", "window", "console", "init", "level", "frame"};
    for (int i = 0; i < 7; ++i) marks[i] = field(line, names[i]);
    if (!keep) return true;
    auto ms = [](double a, double b) { return (b - a) * 1000.0; };
    engine.times[exec_p].push_back(ms(launched, marks[0]));
    engine.times[before_window_p].push_back(ms(launched, marks[1]));
    engine.times[window_gl_p].push_back(ms(marks[1], marks[2]));
    engine.times[console_p].push_back(ms(marks[2], marks[3]));
    engine.times[init_p].push_back(ms(marks[3], marks[4]));
    engine.times[level_p].push_back(ms(marks[4], marks[5]));
    engine.times[first_frame_p].push_back(ms(marks[5], marks[6]));
    engine.times[total_p].push_back(ms(launched, marks[6]));
    if (!cpu_line.empty()) {
        engine.cpu.push_back(field(cpu_line, "frame") * 1000.0);
        engine.first_frame_cpu.push_back(ms(field(cpu_line, "level"), field(cpu_line, "frame")));
    }
    return true;
}

// Medians of a - b over the runs that the two made next to each other.
double paired_median(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> d;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) d.push_back(a[i] - b[i]);
    return median(d);
}

std::string load_average() {
    std::ifstream in("/proc/loadavg");
    std::string one;
    in >> one;
    return one.empty() ? "?" : one;
}

// A working folder with the shipped config.cfg, game_level set to the
// level and no frame cap, the scripts and an empty save folder.
std::string make_workdir(const std::string& level) {
    char name[] = "/tmp/bench_start_XXXXXX";
    if (!mkdtemp(name)) fail("no temporary folder");
    std::string dir = name;
    std::string runtime = source_dir() + "/runtime";
    std::ifstream config_in(runtime + "/config.cfg");
    std::stringstream config;
    config << config_in.rdbuf();
    config << "\ncvars\n{\n    game_level \"" << level << "\"\n    max_fps 0\n}\n";
    std::ofstream(dir + "/config.cfg") << config.str();
    mkdir((dir + "/save").c_str(), 0755);
    mkdir((dir + "/scripts").c_str(), 0755);
    for (const char* script : {"collide_flags.lua", "entity_model_ID_override.lua"})
        copy_file(runtime + "/scripts/" + script, dir + "/scripts/" + script);
    return dir;
}

void remove_workdir(const std::string& dir) {
    for (const char* file : {"/save/exit", "/scripts/collide_flags.lua", "/scripts/entity_model_ID_override.lua",
                             "/config.cfg", "/d_log.txt"})
        unlink((dir + file).c_str());
    rmdir((dir + "/save").c_str());
    rmdir((dir + "/scripts").c_str());
    rmdir(dir.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage =
        "usage: bench_start [--runs N] [--engine PATH]... [--floor PATH] [--cache warm|off|both] [--display :D] "
        "LEVEL\n";
    int runs = 15;
    std::vector<engine_runs> engines;
    std::string display, level, floor_path, cache = "both";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--engine" && i + 1 < argc)
            engines.push_back(program(absolute(argv[++i])));
        else if (arg == "--floor" && i + 1 < argc)
            floor_path = absolute(argv[++i]);
        else if (arg == "--cache" && i + 1 < argc)
            cache = argv[++i];
        else if (arg == "--display" && i + 1 < argc)
            display = argv[++i];
        else if (level.empty() && arg[0] != '-')
            level = absolute(arg);
        else {
            std::fprintf(stderr, "%s", usage);
            return 2;
        }
    }
    if (level.empty() || (cache != "warm" && cache != "off" && cache != "both")) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    const std::string tools = folder_of(absolute(argv[0]));
    if (engines.empty()) engines.push_back(program(absolute(tools + "/engine")));
    engines.push_back(program(floor_path.empty() ? absolute(tools + "/bench_floor") : floor_path, true));
    const std::string pages = std::to_string(level_pages(level));
    signal(SIGPIPE, SIG_IGN);

    xvfb_server xvfb;
    if (display.empty()) {
        xvfb = start_xvfb();
        display = xvfb.display;
    }
    std::string workdir = make_workdir(level);
    std::vector<cache_mode> modes;
    if (cache != "off") modes.push_back(cache_mode::warm);
    if (cache != "warm") modes.push_back(cache_mode::off);
    int status = 0;
    for (cache_mode mode : modes) {
        const char* mode_name = mode == cache_mode::warm ? "warm" : "off";
        for (size_t k = 0; k < engines.size(); ++k) {
            engine_runs& engine = engines[k];
            for (auto& t : engine.times) t.clear();
            engine.cpu.clear();
            engine.first_frame_cpu.clear();
            engine.cache_entries = -1;
            engine.cache_dir = workdir + "/shader_cache_" + std::to_string(k);
            remove_tree(engine.cache_dir);
            mkdir(engine.cache_dir.c_str(), 0755);
            if (!run_once(engine, workdir, display, false, mode, pages)) status = 1;
            if (mode == cache_mode::warm) engine.cache_entries = count_files(engine.cache_dir);
        }
        for (int r = 0; r < runs && status == 0; ++r)
            for (engine_runs& engine : engines)
                if (!run_once(engine, workdir, display, true, mode, pages)) status = 1;
        const engine_runs& floor = engines.back();
        for (const engine_runs& engine : engines) {
            std::printf("%s cache=%s runs=%zu", engine.path.c_str(), mode_name, engine.times[0].size());
            for (int p = 0; p < phase_count; ++p) std::printf(" %s=%.1f", phase_names[p], median(engine.times[p]));
            std::printf(" cpu_ms=%.1f first_frame_cpu_ms=%.1f shader_cache_entries=%ld load_average=%s\n",
                        median(engine.cpu), median(engine.first_frame_cpu), engine.cache_entries,
                        load_average().c_str());
        }
        for (const engine_runs& engine : engines)
            if (!engine.floor)
                std::printf("%s cache=%s own_ms=%.1f own_first_frame_ms=%.1f own_cpu_ms=%.1f\n", engine.path.c_str(),
                            mode_name, paired_median(engine.times[total_p], floor.times[total_p]),
                            paired_median(engine.times[first_frame_p], floor.times[first_frame_p]),
                            paired_median(engine.cpu, floor.cpu));
        std::fflush(stdout);
    }
    for (const engine_runs& engine : engines) remove_tree(engine.cache_dir);
    remove_workdir(workdir);
    if (xvfb.pid > 0) {
        kill(xvfb.pid, SIGTERM);
        reap(xvfb.pid, 5);
    }
    return status;
}
