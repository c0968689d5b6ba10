#include "App.h"
#include "SceneFile.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>
#endif
#include <optional>
#include <utility>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

#include "Camera.h"
#include "Codecs.h"
#include "Damage.h"
#include "Driver.h"
#include "Format.h"
#include "Platform.h"
#include "Renderer.h"
#include "World.h"
#include "WorldDump.h"

namespace eng {

namespace {

// How long the kiosk's power button and full-screen key must be held.
constexpr Uint64 kKioskHoldMs = 2000;

const char* kUsage =
    "Usage: brumelka [OPTION]...\n"
    "Speech-sound games for children: pick a sound, then a game.\n"
    "\n"
    "  -f, --fullscreen       start full screen\n"
    "  -w, --window           start in a window (the default is how the last run ended)\n"
    "  -k, --kiosk            child-safe: full screen; quitting and leaving full screen need a\n"
    "                         2-second press; news links open nothing\n"
    "      --content=DIR      play the content folder DIR instead of the installed one\n"
    "      --exit-after-first-frame  end once the first frame is shown (start-up timing)\n"
    "      --script=FILE      play the headless script FILE in the window (benchmarks)\n"
    "  -h, --help             show this help and exit\n"
    "  -V, --version          show the version and exit\n"
    "\n"
    "Without a display:\n"
    "  brumelka --headless --script=FILE [--content=DIR] [--seed=N] [--dt=SECONDS] [--size=WxH]\n"
    "           [--endpoint=URL] [--ca-file=PEM] [--draw-frames]\n"
    "\n"
    "Settings: $XDG_CONFIG_HOME/brumelka/settings.json ({\"kiosk\": true}); the window's last size and\n"
    "full-screen state are kept beside it in window.json. See brumelka(6).\n";

// The last window: its size in window points and whether it was full screen.
struct WindowState {
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool known = false;
};

#if !defined(__EMSCRIPTEN__)
nlohmann::json ReadUserJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return nlohmann::json::object();
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    return j.is_object() ? j : nlohmann::json::object();
}

std::filesystem::path WindowStateFile() {
    auto dir = platform::UserFolder(platform::UserFiles::Config);
    return dir.empty() ? dir : dir / "window.json";
}

WindowState ReadWindowState() {
    WindowState w;
    const auto file = WindowStateFile();
    if (file.empty()) return w;
    const nlohmann::json j = ReadUserJson(file);
    const auto width = j.find("width"), height = j.find("height"), full = j.find("fullscreen");
    // A size from another screen that no longer fits is taken only within reason.
    if (width != j.end() && height != j.end() && width->is_number_integer() && height->is_number_integer()) {
        const int ww = width->get<int>(), wh = height->get<int>();
        if (ww >= 320 && wh >= 240 && ww <= 16384 && wh <= 16384) w.width = ww, w.height = wh, w.known = true;
    }
    if (full != j.end() && full->is_boolean()) w.fullscreen = full->get<bool>(), w.known = true;
    return w;
}

void WriteWindowState(const WindowState& w) {
    namespace fs = std::filesystem;
    const auto file = WindowStateFile();
    if (file.empty()) return;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // Written whole beside it, then renamed: a crash never leaves half a file.
    const fs::path part = file.string() + ".part";
    {
        std::ofstream out(part, std::ios::trunc);
        if (!out) return;
        out << nlohmann::json{{"width", w.width}, {"height", w.height}, {"fullscreen", w.fullscreen}}.dump()
            << "\n";
        if (!out) return;
    }
    fs::rename(part, file, ec);
}

// The user's settings the command line does not override.
void ReadSettings(AppOptions& o) {
    const auto dir = platform::UserFolder(platform::UserFiles::Config);
    if (dir.empty()) return;
    const nlohmann::json j = ReadUserJson(dir / "settings.json");
    if (auto k = j.find("kiosk"); k != j.end() && k->is_boolean() && k->get<bool>()) o.kiosk = true;
}

// The window's log: what goes to stderr (faults, SDL's log, the game's messages) is also kept in the user's
// state folder, $XDG_STATE_HOME/brumelka/brumelka.log, at most kLogCap bytes a run; the last run's log is
// kept beside it as brumelka.log.1.
constexpr std::streamsize kLogCap = 1 << 20;

class TeeToFile : public std::streambuf {
  public:
    TeeToFile(std::streambuf* out, const std::filesystem::path& file) : out_(out) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        std::filesystem::rename(file, file.string() + ".1", ec);
        file_.open(file, std::ios::trunc);
    }

  protected:
    int overflow(int c) override {
        if (c == EOF) return 0;
        const char ch = static_cast<char>(c);
        return xsputn(&ch, 1) == 1 ? c : EOF;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (file_ && written_ < kLogCap) {
            const std::streamsize part = std::min(n, kLogCap - written_);
            file_.write(s, part);
            written_ += part;
            if (written_ >= kLogCap) file_ << "\n[log cut at " << kLogCap << " bytes]\n";
        }
        return out_->sputn(s, n);
    }
    int sync() override {
        if (file_) file_.flush();
        return out_->pubsync();
    }

  private:
    std::streambuf* out_;
    std::ofstream file_;
    std::streamsize written_ = 0;
};

// SDL's log lines go the same way as the program's own, through std::cerr.
void LogThroughCerr(void*, int, SDL_LogPriority, const char* message) {
    std::cerr << message << std::endl;
}

// Made once the window is asked for; std::cerr writes through it until the program ends.
class WindowLog {
  public:
    WindowLog() {
        const auto dir = platform::UserFolder(platform::UserFiles::State);
        if (dir.empty()) return;
        tee_.emplace(std::cerr.rdbuf(), dir / "brumelka.log");
        saved_ = std::cerr.rdbuf(&*tee_);
        SDL_LogSetOutputFunction(&LogThroughCerr, nullptr);
    }
    ~WindowLog() {
        if (!saved_) return;
        std::cerr.flush();
        std::cerr.rdbuf(saved_);
    }
    WindowLog(const WindowLog&) = delete;
    WindowLog& operator=(const WindowLog&) = delete;

  private:
    std::optional<TeeToFile> tee_;
    std::streambuf* saved_ = nullptr;
};

#endif

// Without a sound card ALSA writes its search for one to stderr, many lines, before SDL tries the next
// driver. The game runs silently then and says so once itself.
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
#endif

void QuietAlsa() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&IgnoreAlsaError);
        // Kept loaded: SDL opens the same library later and the handler must stay in place.
#endif
}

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
        // A DISPLAY that names no server makes SDL fall back to a driver that shows nothing, and the game
        // would play unseen and never end. Only a driver asked for by name may be one of those.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        if (!headless && driver && (!asked || !*asked) &&
            (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
            ok = false;
            unusableDisplay = true;
        }
    }
    bool unusableDisplay = false;
    ~SdlSession() {
        TTF_Quit();
        SDL_Quit();
    }
};

// The window's loop, one pass at a time: the desktop runs passes back to back and sleeps inside them; the
// browser runs one a display frame and pauses between them (web/MainLoopWeb.cpp).
class WindowLoop {
  public:
    WindowLoop(World& world, const AppOptions& o, SDL_Window* win, SDL_Renderer* sdl)
        : world_(world), o_(o), win_(win), sdl_(sdl), fullscreen_(o.fullscreen) {
        if (!(SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN))
            SDL_GetWindowSize(win, &windowedW_, &windowedH_);
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(sdl, &info);
        // Without vsync the loop paces itself, or a moving screen would spin a core. SDL's software renderer
        // reports vsync it does not wait for.
        software_ = info.flags & SDL_RENDERER_SOFTWARE;
        paced_ = software_ || !(info.flags & SDL_RENDERER_PRESENTVSYNC);
        renderer_ = std::make_unique<Renderer>(sdl);
        world.Boot();
        last_ = SDL_GetPerformanceCounter();
    }
    ~WindowLoop() {
#if !defined(__EMSCRIPTEN__)
        if (o_.remember && !o_.kiosk) WriteWindowState({windowedW_, windowedH_, fullscreen_, true});
#endif
        world_.audio.Close();
        // Every texture goes before the renderer that made it.
        renderer_.reset();
        world_.ReleaseTextures();
        SDL_DestroyRenderer(sdl_);
        SDL_DestroyWindow(win_);
    }
    WindowLoop(const WindowLoop&) = delete;
    WindowLoop& operator=(const WindowLoop&) = delete;

    bool Running() const {
        return running_ && !world_.quitRequested();
    }

    // One frame. mayWait: it may sleep until the next event or timed wait (the desktop); the browser calls
    // it once a display frame instead and never waits inside it.
    void Step(bool mayWait) {
        SDL_Event e;
        world_.input.BeginFrame();
        bool idle = world_.Idle();
        // Nothing moves and nothing waits: sleep until the next event, so an idle screen costs no battery.
        // Only timed waits: sleep until the earliest of them ends (or an event comes).
        bool got = false;
        bool slept = false;
        if (!drawnOnce_) {
            // The first screen goes up before the window's first events are read: nothing can have been
            // tapped yet, and reading them costs the X server a round trip.
        } else if (!mayWait) {
            got = SDL_PollEvent(&e);
            // The browser pauses the loop while nothing moves: the time since the last pass was slept.
            slept = world_.IdleButForTimedWaits();
        } else if (idle && restIn_ < 0) {
            got = SDL_WaitEvent(&e);
        } else if (idle) {
            // Still, but the sound output has yet to rest: a pass is due when it may.
            got = SDL_WaitEventTimeout(&e, static_cast<int>(restIn_ * 1000) + 1);
        } else if (world_.IdleButForTimedWaits()) {
            double ms = (world_.NextWaitDeadline() - world_.time()) * 1000;
            if (restIn_ >= 0) ms = std::min(ms, restIn_ * 1000 + 1);
            slept = ms > 20;
            got = slept ? SDL_WaitEventTimeout(&e, static_cast<int>(ms)) : SDL_PollEvent(&e);
        } else {
            got = SDL_PollEvent(&e);
        }
        Uint64 now = SDL_GetPerformanceCounter();
        const double cpuStart = onDrawn ? ThreadCpuMs() : 0;
        double dt = static_cast<double>(now - last_) / SDL_GetPerformanceFrequency();
        last_ = now;
        // After a sleep the clock moves by the real time slept, so waits end on time and a hidden memory
        // clock keeps counting; a slow frame of a moving screen counts as at most 0.1 s.
        if (!idle && !slept && dt > 0.1) dt = 0.1;
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl_, &w, &h);
        int ww = 0, wh = 0;
        SDL_GetWindowSize(win_, &ww, &wh);
        while (got) {
            Handle(e, w, h, ww, wh);
            got = SDL_PollEvent(&e);
        }
        world_.camera.screenW = w;
        world_.camera.screenH = h;
        // Kiosk: full screen is left only by holding F11 (or Alt+Enter) for as long as the power button.
        if (fullscreenHeldSince_ && SDL_GetTicks64() - fullscreenHeldSince_ >= kKioskHoldMs) {
            fullscreenHeldSince_ = 0;
            ToggleFullscreen();
        }
        world_.Frame(static_cast<float>(dt));
        restIn_ = world_.audio.Rest(world_.time());
        const uint64_t drawn = Draw(w, h);
        if (onDrawn && drawn > 0) onDrawn(ThreadCpuMs() - cpuStart, drawn);
        // The sound device opens once the first screen is up: the start screen makes no sound of itself,
        // and opening it can take longer than drawing that screen.
        if (Running() && !audioTried_) {
            audioTried_ = true;
            if (!world_.audio.Open())
                world_.Log(std::string("no sound device (") + SDL_GetError() + "): the game plays silently");
        }
        if (paced_ && mayWait) Pace(now);
    }

    World& world() {
        return world_;
    }
    // Seconds until the sound output rests, negative when it does.
    double restIn() const {
        return restIn_;
    }

    // The world's state with each object's rectangle on screen, in pixels divided by screenPoints.
    nlohmann::json Dump(float screenPoints) {
        return DumpWorld(world_, screenPoints);
    }
    int PixelWidth() const {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl_, &w, &h);
        return w;
    }

#if !defined(__EMSCRIPTEN__)
    // A mouse event at a pixel of the renderer, as the window would send it (in window points).
    void PushPointer(Uint32 type, Vec2 pixel) {
        int w = 0, h = 0, ww = 0, wh = 0;
        SDL_GetRendererOutputSize(sdl_, &w, &h);
        SDL_GetWindowSize(win_, &ww, &wh);
        const int x = w > 0 ? static_cast<int>(pixel.x * ww / w) : 0;
        const int y = h > 0 ? static_cast<int>(pixel.y * wh / h) : 0;
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = SDL_GetWindowID(win_);
            e.motion.state = SDL_BUTTON_LMASK;
            e.motion.x = x, e.motion.y = y;
        } else {
            e.button.windowID = SDL_GetWindowID(win_);
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x, e.button.y = y;
        }
        SDL_PushEvent(&e);
    }

    // What the window shows.
    bool Screenshot(const std::string& file) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl_, &w, &h);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        const bool ok =
            s && SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0 &&
            WritePng(s, file);
        SDL_FreeSurface(s);
        return ok;
    }
#endif

    // Each drawn frame's main-thread CPU (from its events to its present, its wait left out) and the
    // pixels it drew, for a script's stats.
    std::function<void(double, uint64_t)> onDrawn;

  private:
    // A moving screen is held to 60 frames a second from the frame's start, but any event other than motion
    // (a press, a release, a key) ends the wait: its frame follows at once, not after the rest of the slot.
    // Motion alone (a drag, a wheel) keeps the pace, or it would draw a frame for every move of the mouse.
    void Pace(Uint64 frameStart) {
        const Uint64 hz = SDL_GetPerformanceFrequency();
        const Uint64 end = frameStart + hz / 60;
        for (;;) {
            const Uint64 t = SDL_GetPerformanceCounter();
            const int ms = t < end ? static_cast<int>((end - t) * 1000 / hz) : 0;
            if (ms <= 0) return;
            const int queued = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
            const int motion = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION) +
                               SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_MOUSEWHEEL, SDL_MOUSEWHEEL) +
                               SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FINGERMOTION, SDL_FINGERMOTION);
            if (queued > motion) return;
            if (queued == 0) {
                SDL_WaitEventTimeout(nullptr, ms);  // returns with the first event, leaving it queued
            } else {
                // Only motion is queued, and waiting would end at once: look again in a moment.
                SDL_Delay(std::min(ms, 2));
                SDL_PumpEvents();
            }
        }
    }

    void Handle(SDL_Event& e, int w, int h, int ww, int wh) {
        if (e.type == SDL_QUIT) running_ = false;
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
            damage_.Invalidate();
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !fullscreen_ &&
            !(SDL_GetWindowFlags(win_) & SDL_WINDOW_FULLSCREEN)) {
            windowedW_ = e.window.data1;
            windowedH_ = e.window.data2;
        }
        const bool fullscreenKey = (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) &&
                                   (e.key.keysym.sym == SDLK_F11 ||
                                    (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)));
        if (fullscreenKey && e.type == SDL_KEYDOWN && !e.key.repeat) {
            if (o_.kiosk)
                fullscreenHeldSince_ = SDL_GetTicks64();
            else
                ToggleFullscreen();
        }
        if (fullscreenKey && e.type == SDL_KEYUP) fullscreenHeldSince_ = 0;
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_AC_BACK && platform::CanQuit())
            running_ = false;
        // Mouse coordinates are in window points; the canvas is in renderer pixels.
        if ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) && ww > 0 && wh > 0) {
            e.button.x = e.button.x * w / ww;
            e.button.y = e.button.y * h / wh;
        }
        if (e.type == SDL_MOUSEMOTION && ww > 0 && wh > 0) {
            e.motion.x = e.motion.x * w / ww;
            e.motion.y = e.motion.y * h / wh;
        }
        world_.input.HandleEvent(e, w, h);
    }

    void ToggleFullscreen() {
        fullscreen_ = !fullscreen_;
        SDL_SetWindowFullscreen(win_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        platform::PlaceWindow(win_, fullscreen_, windowedW_, windowedH_);
        damage_.Invalidate();
    }

    // Returns the pixels drawn.
    uint64_t Draw(int w, int h) {
        // Drawn only where something visible changed; the software window shows just those rectangles.
        std::vector<SDL_Rect> areas = damage_.Collect(world_, w, h);
        if (areas.empty()) return 0;
        uint64_t pixels = 0;
        for (const SDL_Rect& r : areas) pixels += static_cast<uint64_t>(r.w) * static_cast<uint64_t>(r.h);
        if (software_) {
            renderer_->DrawInto(SDL_GetWindowSurface(win_));
            renderer_->Draw(world_, areas);
            SDL_RenderFlush(sdl_);
            SDL_UpdateWindowSurfaceRects(win_, areas.data(), static_cast<int>(areas.size()));
        } else {
            renderer_->Draw(world_);
            SDL_RenderPresent(sdl_);
        }
        if (o_.exitAfterFirstFrame) {
            // For the start-up benchmark: when the first frame went to the window (wall clock, ns).
            std::cout << "first-frame-unix-ns "
                      << std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count()
                      << std::endl;
            running_ = false;
        }
        if (!drawnOnce_) platform::FirstFrameShown();
        drawnOnce_ = true;
        return pixels;
    }

    World& world_;
    const AppOptions o_;  // a copy: the browser's loop outlives the caller's
    SDL_Window* win_;
    SDL_Renderer* sdl_;
    std::unique_ptr<Renderer> renderer_;
    Damage damage_;
    Uint64 last_ = 0;
    double restIn_ = -1;
    bool software_ = false, paced_ = false;
    bool running_ = true, fullscreen_ = false, audioTried_ = false, drawnOnce_ = false;
    int windowedW_ = 1280, windowedH_ = 720;
    Uint64 fullscreenHeldSince_ = 0;
};

#if !defined(__EMSCRIPTEN__)
// A script's frames in the window (`brumelka --script FILE`): what it measures is what the window shows.
class LoopScriptWindow : public ScriptWindow {
  public:
    explicit LoopScriptWindow(WindowLoop& loop) : loop_(loop) {}
    bool Running() const override { return loop_.Running(); }
    void Step() override {
        Wake();  // a pass runs now, even on a still screen
        loop_.Step(true);
    }
    void RunUntil(Uint64 ticks) override {
        const Uint64 now = SDL_GetTicks64();
        if (now >= ticks) return;
        // One event at the end wakes a still screen's sleep; until then nothing does.
        until_ = ticks;
        SDL_TimerID timer = SDL_AddTimer(static_cast<Uint32>(ticks - now), &LoopScriptWindow::AtEnd, this);
        while (loop_.Running() && SDL_GetTicks64() < ticks) loop_.Step(true);
        SDL_RemoveTimer(timer);
    }
    void Pointer(Uint32 type, Vec2 pixel) override { loop_.PushPointer(type, pixel); }
    bool Screenshot(const std::string& file) override { return loop_.Screenshot(file); }

  private:
    static void Wake() {
        SDL_Event e{};
        e.type = SDL_USEREVENT;
        SDL_PushEvent(&e);
    }
    // The timer may come a tick early: it comes again for what is left.
    static Uint32 AtEnd(Uint32, void* self) {
        const Uint64 now = SDL_GetTicks64(), until = static_cast<LoopScriptWindow*>(self)->until_;
        Wake();
        return now >= until ? 0 : static_cast<Uint32>(until - now);
    }
    WindowLoop& loop_;
    std::atomic<Uint64> until_{0};
};
#endif

#if defined(__EMSCRIPTEN__)
// The browser calls the loop once a display frame. With nothing to do it pauses; an event, the deadline of
// the earliest timed wait, or content or a reply arriving (BrumelkaWake) resumes it, so that a still screen
// costs the page nothing.
WindowLoop* g_loop = nullptr;
bool g_paused = false;
long g_timeout = 0;

void ResumeLoop() {
    if (!g_paused) return;
    g_paused = false;
    emscripten_resume_main_loop();
}

int WakeOnEvent(void*, SDL_Event*) {
    ResumeLoop();
    return 0;
}

// The paused loop resumes after ms.
void ResumeAfter(double ms) {
    g_timeout = emscripten_set_timeout(
        [](void*) {
            g_timeout = 0;
            ResumeLoop();
        },
        ms, nullptr);
}

void BrowserFrame() {
    WindowLoop& loop = *g_loop;
    loop.Step(false);
    World& w = loop.world();
    if (!w.IdleButForTimedWaits()) return;
    if (g_timeout) emscripten_clear_timeout(g_timeout);
    g_timeout = 0;
    double ms = -1;  // until the next pass is due; negative: only an event brings it
    if (!w.Idle()) {
        ms = (w.NextWaitDeadline() - w.time()) * 1000;
        if (ms < 20) return;
    }
    // The sound output rests only in a pass: one is due when it may.
    if (loop.restIn() >= 0) ms = ms < 0 ? loop.restIn() * 1000 + 1 : std::min(ms, loop.restIn() * 1000 + 1);
    if (ms >= 0) ResumeAfter(ms);
    g_paused = true;
    emscripten_pause_main_loop();
}

void RunInBrowser(std::unique_ptr<WindowLoop> loop) {
    g_loop = loop.release();  // lives as long as the page
    SDL_AddEventWatch(&WakeOnEvent, nullptr);
    emscripten_set_main_loop(&BrowserFrame, 0, 1);
}
#endif

int RunWindow(World& world, const AppOptions& o, const WindowState& last) {
#if defined(__EMSCRIPTEN__)
    // The page sizes the window (platform::FollowPage), in pixels: SDL's own high-density mode would have the
    // software renderer draw a quarter of a tablet's canvas.
    Uint32 flags = 0;
#else
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* win = SDL_CreateWindow("Brumelka", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, last.width,
                                       last.height, flags);
    if (!win) {
        std::cerr << "brumelka: no display to open a window on (" << SDL_GetError()
                  << "); to run without one: brumelka --headless --script FILE\n";
        return 1;
    }
    platform::FollowPage(win);
    if (o.fullscreen) platform::PlaceWindow(win, true, last.width, last.height);
    SDL_Renderer* sdl = nullptr;
    if (platform::HasGpu() || SDL_GetHint(SDL_HINT_RENDER_DRIVER))
        sdl = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sdl) sdl = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl) {
        std::cerr << "brumelka: cannot draw in a window (" << SDL_GetError() << ")\n";
        SDL_DestroyWindow(win);
        return 1;
    }
#if defined(__EMSCRIPTEN__)
    // The browser drives the loop and keeps it (and the world) for the life of the page.
    RunInBrowser(std::make_unique<WindowLoop>(world, o, win, sdl));
    return 0;
#else
    WindowLoop loop(world, o, win, sdl);
    if (!o.script.empty()) {
        // As headless: a run from a script hears only what the script feeds it.
        if (!world.microphone.fed()) world.microphone.Feed({});
        LoopScriptWindow window(loop);
        Headless h(world, window);
        loop.onDrawn = [&h](double ms, uint64_t pixels) { h.RecordDrawn(ms, pixels); };
        const int status = RunScriptLines(h, o);
        loop.onDrawn = nullptr;
        return status;
    }
    while (loop.Running()) loop.Step(true);
    return 0;
#endif
}

}  // namespace

std::optional<AppOptions> ParseOptions(int argc, char** argv, const std::string& defaultContent,
                                       const std::string& version, int* status) {
    AppOptions o;
    o.content = defaultContent;
    auto fail = [&](const std::string& why) -> std::optional<AppOptions> {
        std::cerr << "brumelka: " << why << "\nTry 'brumelka --help' for more information.\n";
        if (status) *status = 2;
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        std::optional<std::string> inline_;  // --name=VALUE
        if (a.rfind("--", 0) == 0) {
            if (size_t eq = a.find('='); eq != std::string::npos) inline_ = a.substr(eq + 1), a.resize(eq);
        }
        auto value = [&]() -> std::optional<std::string> {
            if (inline_) return std::exchange(inline_, std::nullopt);
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        static const char* const kWithValue[] = {"--script", "--content",  "--seed",   "--dt",
                                                 "--size",   "--endpoint", "--ca-file"};
        const bool takesValue =
            std::find(std::begin(kWithValue), std::end(kWithValue), a) != std::end(kWithValue);
        std::optional<std::string> v;
        if (takesValue && !(v = value())) return fail("option '" + a + "' needs a value");
        if (!takesValue && inline_) return fail("option '" + a + "' takes no value");
        try {
            if (a == "--headless") {
                o.headless = true;
            } else if (a == "--fullscreen" || a == "-f") {
                o.fullscreen = true, o.windowed = false;
            } else if (a == "--window" || a == "-w") {
                o.windowed = true, o.fullscreen = false;
            } else if (a == "--kiosk" || a == "-k") {
                o.kiosk = true;
            } else if (a == "--draw-frames") {
                o.drawFrames = true;
            } else if (a == "--exit-after-first-frame") {
                o.exitAfterFirstFrame = true;
                o.remember = false;  // a timing run leaves the user's window as it was
            } else if (a == "--script") {
                o.script = *v;
            } else if (a == "--content") {
                o.content = *v;
            } else if (a == "--seed") {
                o.seed = std::stoull(*v);
            } else if (a == "--dt") {
                o.dt = std::stod(*v);
                if (!(o.dt > 0 && o.dt <= 1)) throw std::invalid_argument("dt");
            } else if (a == "--size") {
                size_t x = v->find('x');
                if (x == std::string::npos) throw std::invalid_argument("size");
                o.width = std::stoi(v->substr(0, x));
                o.height = std::stoi(v->substr(x + 1));
                if (o.width < 16 || o.height < 16 || o.width > 8192 || o.height > 8192)
                    throw std::invalid_argument("size");
            } else if (a == "--endpoint") {
                o.endpoint = *v;
            } else if (a == "--ca-file") {
                o.caFile = *v;
            } else if (a == "--help" || a == "-h") {
                std::cout << kUsage;
                if (status) *status = 0;
                return std::nullopt;
            } else if (a == "--version" || a == "-V") {
                std::cout << "brumelka " << (version.empty() ? "(unknown version)" : version) << "\n";
                if (status) *status = 0;
                return std::nullopt;
            } else {
                return fail("unrecognised option '" + a + "'");
            }
        } catch (const std::exception&) {
            return fail("bad value for " + a + ": '" + *v + "'");
        }
    }
    if (o.headless && o.script.empty()) return fail("--headless needs --script FILE");
    if (o.headless || !o.script.empty()) o.remember = false;
#if !defined(__EMSCRIPTEN__)
    if (!o.headless) ReadSettings(o);
#endif
    if (o.kiosk) o.fullscreen = true, o.windowed = false;
    return o;
}

int RunApp(const AppOptions& given) {
    WindowState last;
#if !defined(__EMSCRIPTEN__)
    if (given.remember) last = ReadWindowState();
#endif
    AppOptions o = given;
    // The last run's full screen, unless this one chose.
    if (!o.fullscreen && !o.windowed && last.known) o.fullscreen = last.fullscreen;
    if (!o.headless && !platform::HasDisplay()) {
        std::cerr << "brumelka: no display found (DISPLAY is not set); to run without a window: "
                     "brumelka --headless --script FILE\n";
        return 1;
    }
#if !defined(__EMSCRIPTEN__)
    // Destroyed last of all, after SDL and the world have said what they say as they end.
    std::optional<WindowLog> log;
    if (!o.headless) log.emplace();
#endif
    platform::TuneMemory();
    ReadPlatformNumberFormat();
    // Made first so that it ends last: the decoders below are done before SDL shuts down.
    std::optional<SdlSession> sdl;
    // Set before the decoders' threads start, so that no thread reads the environment while it changes.
    std::optional<platform::NoComposeTable> noCompose;
    if (!o.headless) noCompose.emplace();
    // The start screen's pictures decode while SDL and the window come up.
    auto early = std::make_shared<Prefetch>();
    std::optional<std::pair<std::string, nlohmann::json>> kept;
    try {
        Assets files(o.content);
        nlohmann::json list = files.ReadJson("scenes/scenes.json");
        if (list.is_array() && !list.empty() && list[0].is_string()) {
            const std::string first = list[0].get<std::string>();
            nlohmann::json raw = files.ReadJson(first);
            nlohmann::json scene = ExpandSceneIncludes(
                raw, first, [&](const std::string& part) { return files.ReadJson(part); });
            // The window opens at 1280 x 720 (the whole screen's size is known only once SDL is up): its
            // pictures are made ready at the detail that size shows.
            Camera at;
            at.screenW = o.headless ? o.width : last.width;
            at.screenH = o.headless ? o.height : last.height;
            std::map<std::string, SDL_Point> drawn;
            if (o.headless || !o.fullscreen) drawn = ScenePictureSizes(scene, at.Scale());
            early->Start(o.content, ScenePictures(scene), drawn);
            // Building it reads it again otherwise.
            if (raw.is_object()) kept.emplace(first, std::move(scene));
        }
    } catch (const std::exception&) {
        // Boot reports a broken scene list.
    }
    if (!o.headless) QuietAlsa();
    sdl.emplace(o.headless);
    noCompose.reset();
    if (sdl->unusableDisplay) {
        const char* display = SDL_getenv("DISPLAY");
        std::cerr << "brumelka: cannot open the display"
                  << (display ? std::string(" \"") + display + "\"" : std::string())
                  << " (no X server or Wayland compositor answers); to run without a window: "
                     "brumelka --headless --script FILE\n";
        return 1;
    }
    if (!sdl->ok) {
        std::cerr << "brumelka: cannot start SDL (" << SDL_GetError()
                  << "); to run without a window: brumelka --headless --script FILE\n";
        return 1;
    }
#if defined(__EMSCRIPTEN__)
    // The browser's loop runs after this function's stack has been unwound: the world lives on the heap,
    // for the life of the page.
    World& world = *new World(o.content);
#else
    World world(o.content);
#endif
    if (o.setUpWorld) o.setUpWorld(world);
    world.assets.Adopt(early);
    if (kept) world.assets.KeepScene(kept->first, std::move(kept->second));
    world.headless = o.headless;
    world.kiosk = o.kiosk;
    if (o.seed) world.Seed(*o.seed);
    world.http.caFile = o.caFile;
    world.http.endpointOverride = o.endpoint;
    try {
        if (o.headless) return RunScript(world, o);
        return RunWindow(world, o, last);
    } catch (const ContentFault& f) {
        std::cerr << "brumelka: " << f.what() << "\n";
        return 1;
    }
}

}  // namespace eng

#if defined(__EMSCRIPTEN__)
// For the page: content or a web reply arrived.
extern "C" EMSCRIPTEN_KEEPALIVE void BrumelkaWake() {
    eng::ResumeLoop();
}

// For the page's window.brumelka.dump(): the headless driver's dump, each object with its rectangle on
// screen in CSS pixels. Valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* BrumelkaDump() {
    static std::string out;
    if (!eng::g_loop) return "null";
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    const int w = eng::g_loop->PixelWidth();
    const float points = cssW > 0 && w > 0 ? static_cast<float>(w / cssW) : 1.0f;
    out = eng::g_loop->Dump(points).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return out.c_str();
}
#endif
