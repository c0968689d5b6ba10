// The floor the game is measured against: an empty SDL window drawn the way the game draws (software
// renderer, no GL presentation), idle until an event.
//   empty_window [--fullscreen] [--exit-after-first-frame]   a 1280x720 window (or the whole screen);
//                                                ends at once after its first frame when asked, saying
//                                                when it was shown (first-frame-unix-ns, wall clock)
//   empty_window --frames N --size WxH           N full frames into an off-screen surface; prints the CPU
//                                                milliseconds per frame (median) and the peak memory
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

int OffScreen(int frames, int w, int h) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
    if (!r) return 1;
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
        std::clock_t start = std::clock();
        SDL_SetRenderDrawColor(r, 250, 244, 232, 255);
        SDL_RenderClear(r);
        SDL_RenderFlush(r);
        ms.push_back(1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("{\"frames\": %d, \"cpuMsPerDrawnFrame\": %.4f, \"peakMemoryKiB\": %ld}\n", frames,
                ms.empty() ? 0.0 : ms[ms.size() / 2], PeakKiB());
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(s);
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool exitAfterFirst = false, fullscreen = false;
    int frames = 0, w = 1920, h = 1080;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--exit-after-first-frame")) exitAfterFirst = true;
        if (!std::strcmp(argv[i], "--fullscreen")) fullscreen = true;
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
        if (!std::strcmp(argv[i], "--size") && i + 1 < argc) std::sscanf(argv[++i], "%dx%d", &w, &h);
    }
    if (frames > 0) return OffScreen(frames, w, h);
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
