#include "App.h"
#include "SceneFile.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <chrono>
#include <iostream>
#include <optional>

#include "Camera.h"
#include "Damage.h"
#include "Driver.h"
#include "Format.h"
#include "Platform.h"
#include "Renderer.h"
#include "World.h"

namespace eng {

namespace {

const char* kUsage =
    "usage: brumelka [--content DIR] [--fullscreen] [--exit-after-first-frame]\n"
    "       brumelka --headless --script FILE [--content DIR] [--seed N] [--dt SECONDS] [--size WxH]\n"
    "                [--endpoint URL] [--ca-file PEM] [--draw-frames]\n";

struct SdlSession {
    bool ok = false;
    explicit SdlSession(bool headless) {
        if (headless) {
            // The dummy drivers need no display and stay clean under AddressSanitizer.
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
            SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
            // SIGINT and SIGTERM stop the script run (RunScript) rather than queue a quit event nobody reads.
            SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        }
        // On X11 a software window otherwise presents through GL, at many times the memory.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        ok = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
        if (!ok) return;
        TTF_Init();
    }
    ~SdlSession() {
        TTF_Quit();
        SDL_Quit();
    }
};

int RunWindow(World& world, const AppOptions& o) {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* win =
        SDL_CreateWindow("Brumelka", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, flags);
    if (!win) {
        std::cerr << "brumelka: no display to open a window on (" << SDL_GetError()
                  << "); to run without one: brumelka --headless --script FILE\n";
        return 1;
    }
    SDL_Renderer* sdl = nullptr;
    if (platform::HasGpu() || SDL_GetHint(SDL_HINT_RENDER_DRIVER))
        sdl = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sdl) sdl = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl) {
        std::cerr << "brumelka: cannot draw in a window (" << SDL_GetError() << ")\n";
        SDL_DestroyWindow(win);
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl, &info);
    // Without vsync the loop paces itself, or a moving screen would spin a core. SDL's software renderer
    // reports vsync it does not wait for.
    const bool software = info.flags & SDL_RENDERER_SOFTWARE;
    const bool paced = software || !(info.flags & SDL_RENDERER_PRESENTVSYNC);
    Damage damage;
    auto renderer = std::make_unique<Renderer>(sdl);
    world.Boot();
    Uint64 last = SDL_GetPerformanceCounter();
    bool running = true, fullscreen = o.fullscreen, audioTried = false, drawnOnce = false;
    while (running && !world.quitRequested()) {
        SDL_Event e;
        world.input.BeginFrame();
        bool idle = world.Idle();
        // Nothing moves and nothing waits: sleep until the next event, so an idle screen costs no battery.
        // Only timed waits: sleep until the earliest of them ends (or an event comes).
        bool got = false;
        bool slept = false;
        if (!drawnOnce) {
            // The first screen goes up before the window's first events are read: nothing can have been
            // tapped yet, and reading them costs the X server a round trip.
        } else if (idle) {
            got = SDL_WaitEvent(&e);
        } else if (world.IdleButForTimedWaits()) {
            double ms = (world.NextWaitDeadline() - world.time()) * 1000;
            slept = ms > 20;
            got = slept ? SDL_WaitEventTimeout(&e, static_cast<int>(ms)) : SDL_PollEvent(&e);
        } else {
            got = SDL_PollEvent(&e);
        }
        Uint64 now = SDL_GetPerformanceCounter();
        double dt = static_cast<double>(now - last) / SDL_GetPerformanceFrequency();
        last = now;
        // After a sleep the clock moves by the real time slept, so waits end on time and a hidden memory
        // clock keeps counting; a slow frame of a moving screen counts as at most 0.1 s.
        if (!idle && !slept && dt > 0.1) dt = 0.1;
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl, &w, &h);
        int ww = 0, wh = 0;
        SDL_GetWindowSize(win, &ww, &wh);
        while (got) {
            if (e.type == SDL_QUIT) running = false;
            if (e.type == SDL_WINDOWEVENT &&
                (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
                damage.Invalidate();
            if (e.type == SDL_KEYDOWN && (e.key.keysym.sym == SDLK_F11 || (e.key.keysym.sym == SDLK_RETURN &&
                                                                           (e.key.keysym.mod & KMOD_ALT)))) {
                fullscreen = !fullscreen;
                SDL_SetWindowFullscreen(win, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            }
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_AC_BACK) running = false;
            // Mouse coordinates are in window points; the canvas is in renderer pixels.
            if ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) && ww > 0 && wh > 0) {
                e.button.x = e.button.x * w / ww;
                e.button.y = e.button.y * h / wh;
            }
            if (e.type == SDL_MOUSEMOTION && ww > 0 && wh > 0) {
                e.motion.x = e.motion.x * w / ww;
                e.motion.y = e.motion.y * h / wh;
            }
            world.input.HandleEvent(e, w, h);
            got = SDL_PollEvent(&e);
        }
        world.camera.screenW = w;
        world.camera.screenH = h;
        world.Frame(static_cast<float>(dt));
        // Drawn only where something visible changed; the software window shows just those rectangles.
        std::vector<SDL_Rect> areas = damage.Collect(world, w, h);
        if (!areas.empty()) {
            if (software) {
                renderer->Draw(world, areas);
                SDL_RenderFlush(sdl);
                SDL_UpdateWindowSurfaceRects(win, areas.data(), static_cast<int>(areas.size()));
            } else {
                renderer->Draw(world);
                SDL_RenderPresent(sdl);
            }
            if (o.exitAfterFirstFrame) {
                // For the start-up benchmark: when the first frame went to the window (wall clock, ns).
                std::cout << "first-frame-unix-ns "
                          << std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count()
                          << std::endl;
                running = false;
            }
            drawnOnce = true;
        }
        // The sound device opens once the first screen is up: the start screen makes no sound of itself,
        // and opening it can take longer than drawing that screen.
        if (running && !audioTried) {
            audioTried = true;
            world.audio.Open();
        }
        if (paced) {
            double spent =
                static_cast<double>(SDL_GetPerformanceCounter() - now) / SDL_GetPerformanceFrequency();
            if (spent < 1.0 / 60) SDL_Delay(static_cast<Uint32>((1.0 / 60 - spent) * 1000));
        }
    }
    world.audio.Close();
    // Every texture goes before the renderer that made it.
    renderer.reset();
    world.ReleaseTextures();
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(win);
    return 0;
}

}  // namespace

std::optional<AppOptions> ParseOptions(int argc, char** argv, const std::string& defaultContent) {
    AppOptions o;
    o.content = defaultContent;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        std::optional<std::string> v;
        try {
            if (a == "--headless") {
                o.headless = true;
            } else if (a == "--fullscreen") {
                o.fullscreen = true;
            } else if (a == "--draw-frames") {
                o.drawFrames = true;
            } else if (a == "--exit-after-first-frame") {
                o.exitAfterFirstFrame = true;
            } else if (a == "--script" && (v = value())) {
                o.script = *v;
            } else if (a == "--content" && (v = value())) {
                o.content = *v;
            } else if (a == "--seed" && (v = value())) {
                o.seed = std::stoull(*v);
            } else if (a == "--dt" && (v = value())) {
                o.dt = std::stod(*v);
                if (!(o.dt > 0 && o.dt <= 1)) throw std::invalid_argument("dt");
            } else if (a == "--size" && (v = value())) {
                size_t x = v->find('x');
                if (x == std::string::npos) throw std::invalid_argument("size");
                o.width = std::stoi(v->substr(0, x));
                o.height = std::stoi(v->substr(x + 1));
                if (o.width < 16 || o.height < 16 || o.width > 8192 || o.height > 8192)
                    throw std::invalid_argument("size");
            } else if (a == "--endpoint" && (v = value())) {
                o.endpoint = *v;
            } else if (a == "--ca-file" && (v = value())) {
                o.caFile = *v;
            } else if (a == "--help" || a == "-h") {
                std::cout << kUsage;
                return std::nullopt;
            } else {
                std::cerr << "brumelka: bad argument \"" << a << "\"\n" << kUsage;
                return std::nullopt;
            }
        } catch (const std::exception&) {
            std::cerr << "brumelka: bad value for " << a << "\n" << kUsage;
            return std::nullopt;
        }
    }
    if (o.headless && o.script.empty()) {
        std::cerr << "brumelka: --headless needs --script FILE\n" << kUsage;
        return std::nullopt;
    }
    return o;
}

int RunApp(const AppOptions& o) {
    if (!o.headless && !platform::HasDisplay()) {
        std::cerr << "brumelka: no display found (DISPLAY is not set); to run without a window: "
                     "brumelka --headless --script FILE\n";
        return 1;
    }
    platform::TuneMemory();
    ReadPlatformNumberFormat();
    // Made first so that it ends last: the decoders below are done before SDL shuts down.
    std::optional<SdlSession> sdl;
    // Set before the decoders' threads start, so that no thread reads the environment while it changes.
    std::optional<platform::NoComposeTable> noCompose;
    if (!o.headless) noCompose.emplace();
    // The start screen's pictures decode while SDL and the window come up.
    auto early = std::make_shared<Prefetch>();
    try {
        Assets files(o.content);
        nlohmann::json list = files.ReadJson("scenes/scenes.json");
        if (list.is_array() && !list.empty() && list[0].is_string()) {
            const std::string first = list[0].get<std::string>();
            nlohmann::json scene = ExpandSceneIncludes(
                files.ReadJson(first), first, [&](const std::string& part) { return files.ReadJson(part); });
            // The window opens at 1280 x 720 (the whole screen's size is known only once SDL is up): its
            // pictures are made ready at the detail that size shows.
            Camera at;
            at.screenW = o.headless ? o.width : 1280;
            at.screenH = o.headless ? o.height : 720;
            std::map<std::string, SDL_Point> drawn;
            if (o.headless || !o.fullscreen) drawn = ScenePictureSizes(scene, at.Scale());
            early->Start(o.content, ScenePictures(scene), drawn);
        }
    } catch (const std::exception&) {
        // Boot reports a broken scene list.
    }
    sdl.emplace(o.headless);
    noCompose.reset();
    if (!sdl->ok) {
        std::cerr << "brumelka: cannot start SDL (" << SDL_GetError()
                  << "); to run without a window: brumelka --headless --script FILE\n";
        return 1;
    }
    World world(o.content);
    world.assets.Adopt(early);
    world.headless = o.headless;
    if (o.seed) world.Seed(*o.seed);
    world.http.caFile = o.caFile;
    world.http.endpointOverride = o.endpoint;
    try {
        if (o.headless) return RunScript(world, o);
        return RunWindow(world, o);
    } catch (const ContentFault& f) {
        std::cerr << "brumelka: " << f.what() << "\n";
        return 1;
    }
}

}  // namespace eng
