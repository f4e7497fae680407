// bench_floor [PAGES]
//
// The floor under the engine's start-up, for tools/bench_start: the least a
// program that shows a level must do. It opens the same 800 x 600 SDL GL
// window, uploads PAGES (default 11) 256 x 256 RGBA pages, each with its
// whole mipmap chain, draws one textured quad and swaps. With
// ENGINE_LOG_START_TIMES=1 it prints the engine's start_times and start_cpu
// lines (main=config, window=console=init, level after the uploads, frame
// after the swap), then waits for the window to be closed (SIGTERM too).
#include <GL/gl.h>
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

double clock_seconds(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1.0e9;
}

struct mark {
    double wall, cpu;
};

mark now() { return {clock_seconds(CLOCK_MONOTONIC), clock_seconds(CLOCK_PROCESS_CPUTIME_ID)}; }

constexpr int page_size = 256;

// A page of stripes that differ from page to page, and its mipmaps by 2 x 2 means.
void upload_page(int index, std::vector<uint8_t>& pixels, std::vector<uint8_t>& next) {
    pixels.resize(static_cast<size_t>(page_size) * page_size * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + index * 31 + (i >> 10));
    int size = page_size;
    for (int level = 0;; ++level) {
        glTexImage2D(GL_TEXTURE_2D, level, 4, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        if (size == 1) break;
        const int half = size / 2;
        next.resize(static_cast<size_t>(half) * half * 4);
        for (int y = 0; y < half; ++y)
            for (int x = 0; x < half * 4; ++x) {
                const size_t top = static_cast<size_t>(2 * y) * size * 4 + 2 * (x / 4) * 4 + x % 4;
                const size_t bottom = top + static_cast<size_t>(size) * 4;
                next[static_cast<size_t>(y) * half * 4 + x] =
                    static_cast<uint8_t>((pixels[top] + pixels[top + 4] + pixels[bottom] + pixels[bottom + 4] + 2) / 4);
            }
        pixels.swap(next);
        size = half;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const mark start = now();
    const int pages = argc > 1 ? std::atoi(argv[1]) : 11;
    const char* log_times = std::getenv("ENGINE_LOG_START_TIMES");
    const bool wanted = log_times && log_times[0] == '1';
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || !SDL_SetVideoMode(800, 600, 32, SDL_OPENGL | SDL_DOUBLEBUF)) {
        std::fprintf(stderr, "bench_floor: no GL window: %s\n", SDL_GetError());
        return 1;
    }
    const mark window = now();
    std::vector<GLuint> names(pages > 0 ? static_cast<size_t>(pages) : 0);
    if (!names.empty()) glGenTextures(static_cast<GLsizei>(names.size()), names.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<uint8_t> pixels, next;
    for (size_t i = 0; i < names.size(); ++i) {
        glBindTexture(GL_TEXTURE_2D, names[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        upload_page(static_cast<int>(i), pixels, next);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    const mark level = now();
    glViewport(0, 0, 800, 600);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-0.5f, -0.5f);
    glTexCoord2f(1, 0);
    glVertex2f(0.5f, -0.5f);
    glTexCoord2f(1, 1);
    glVertex2f(0.5f, 0.5f);
    glTexCoord2f(0, 1);
    glVertex2f(-0.5f, 0.5f);
    glEnd();
    SDL_GL_SwapBuffers();
    const mark frame = now();
    if (wanted) {
        std::fprintf(stderr,
                     "start_times main=%.6f config=%.6f window=%.6f console=%.6f init=%.6f level=%.6f frame=%.6f\n"
                     "start_cpu main=%.6f config=%.6f window=%.6f console=%.6f init=%.6f level=%.6f frame=%.6f\n",
                     start.wall, start.wall, window.wall, window.wall, window.wall, level.wall, frame.wall, start.cpu,
                     start.cpu, window.cpu, window.cpu, window.cpu, level.cpu, frame.cpu);
        std::fflush(stderr);
    }
    SDL_Event event;
    while (SDL_WaitEvent(&event))
        if (event.type == SDL_QUIT) break;
    SDL_Quit();
    return 0;
}
