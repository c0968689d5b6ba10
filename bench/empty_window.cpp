// The floor the game is measured against: an empty SDL window drawn the way the game draws (software
// renderer, no GL presentation), idle until an event.
//   empty_window [--fullscreen] [--exit-after-first-frame]   a 1280x720 window (or the whole screen);
//                                                ends at once after its first frame when asked, saying
//                                                when it was shown (first-frame-unix-ns, wall clock)
//   empty_window --size WxH --frames N --still S  a WxH window at the screen's corner (covering a screen
//                                                of that size without a window manager, as the game's
//                                                full screen does) draws N whole frames to the screen,
//                                                60 a second, then rests S seconds; prints the main
//                                                thread's CPU per frame (median, min, max), the process's
//                                                CPU at rest and the peak memory, as JSON
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

long PeakKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

double ProcessCpuMs() {
    return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// The game's figures, taken the way its script driver takes them in its window: a frame from its events
// to its present.
int Measured(int frames, double still, int w, int h) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    SDL_Window* win = SDL_CreateWindow("empty", 0, 0, w, h, SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!r) return 1;
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
        const Uint64 start = SDL_GetTicks64();
        const double cpu = ThreadCpuMs();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_SetRenderDrawColor(r, 250, 244, 232, 255);
        SDL_RenderClear(r);
        SDL_RenderPresent(r);
        ms.push_back(ThreadCpuMs() - cpu);
        const Uint64 spent = SDL_GetTicks64() - start;
        if (spent < 16) SDL_Delay(static_cast<Uint32>(16 - spent));
    }
    // At rest as the game's still screen: asleep until an event.
    const double cpu0 = ProcessCpuMs();
    const Uint64 t0 = SDL_GetTicks64();
    for (Uint64 now = t0; now < t0 + static_cast<Uint64>(still * 1000); now = SDL_GetTicks64()) {
        SDL_Event e;
        SDL_WaitEventTimeout(&e, static_cast<int>(t0 + static_cast<Uint64>(still * 1000) - now));
    }
    const double wall = static_cast<double>(SDL_GetTicks64() - t0);
    const double rest = wall > 0 ? 100.0 * (ProcessCpuMs() - cpu0) / wall : 0.0;
    std::sort(ms.begin(), ms.end());
    std::printf(
        "{\"frames\": %d, \"cpuMsPerDrawnFrame\": %.4f, \"cpuMsMin\": %.4f, \"cpuMsMax\": %.4f, "
        "\"stillCpuPercent\": %.2f, \"peakMemoryKiB\": %ld}\n",
        frames, ms.empty() ? 0.0 : ms[ms.size() / 2], ms.empty() ? 0.0 : ms.front(),
        ms.empty() ? 0.0 : ms.back(), rest, PeakKiB());
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool exitAfterFirst = false, fullscreen = false;
    int frames = 0, w = 1920, h = 1080;
    double still = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--exit-after-first-frame")) exitAfterFirst = true;
        if (!std::strcmp(argv[i], "--fullscreen")) fullscreen = true;
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
        if (!std::strcmp(argv[i], "--size") && i + 1 < argc) std::sscanf(argv[++i], "%dx%d", &w, &h);
        if (!std::strcmp(argv[i], "--still") && i + 1 < argc) still = std::atof(argv[++i]);
    }
    if (frames > 0) return Measured(frames, still, w, h);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    SDL_Window* win = SDL_CreateWindow(
        "empty", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!r) return 1;
    bool running = true, drawn = false;
    while (running) {
        SDL_Event e;
        if (drawn && SDL_WaitEvent(&e)) {
            do {
                if (e.type == SDL_QUIT) running = false;
            } while (SDL_PollEvent(&e));
        }
        SDL_SetRenderDrawColor(r, 250, 244, 232, 255);
        SDL_RenderClear(r);
        SDL_RenderPresent(r);
        drawn = true;
        if (exitAfterFirst) {
            std::printf("first-frame-unix-ns %lld\n",
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                   std::chrono::system_clock::now().time_since_epoch())
                                                   .count()));
            std::fflush(stdout);
            running = false;
        }
    }
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}
