#pragma once
#include <SDL.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "App.h"
#include "Damage.h"
#include "World.h"

namespace eng {

// SDL set up for running with no window: dummy video and audio drivers, PNG, fonts, OGG.
class HeadlessSdl {
  public:
    HeadlessSdl();
    ~HeadlessSdl();
    HeadlessSdl(const HeadlessSdl&) = delete;
    HeadlessSdl& operator=(const HeadlessSdl&) = delete;
};

// The window a script may drive instead of frames of its own (`brumelka --script FILE` without
// --headless), so that what it measures is what the window shows: a step is one pass of the window's loop,
// a press comes as the window's mouse event.
class ScriptWindow {
  public:
    virtual ~ScriptWindow() = default;
    virtual bool Running() const = 0;
    // One pass of the loop, paced as in play.
    virtual void Step() = 0;
    // The loop runs as in play, asleep while nothing moves, until SDL_GetTicks64() reaches `ticks`.
    virtual void RunUntil(Uint64 ticks) = 0;
    // A mouse event (SDL_MOUSEBUTTONDOWN, SDL_MOUSEMOTION, SDL_MOUSEBUTTONUP) at a pixel of the renderer,
    // read by the next pass.
    virtual void Pointer(Uint32 type, Vec2 pixel) = 0;
    // What the window shows now.
    virtual bool Screenshot(const std::string& file) = 0;
};

// Drives a world frame by frame with no window (or a ScriptWindow's): the commands of the headless script,
// usable from tests.
class Headless {
  public:
    Headless(World& world, int width = 1920, int height = 1080, double dt = 1.0 / 60);
    // The script's frames are the window's; `seconds` are wall time there.
    Headless(World& world, ScriptWindow& window);
    ~Headless();
    Headless(const Headless&) = delete;
    Headless& operator=(const Headless&) = delete;

    void Frames(int n);
    void Seconds(double s);
    void Press(Vec2 world);
    void Move(Vec2 world);
    void Release();
    // Taps and drags come as a person's would: once the pointer has settled after a scene change (at most
    // Input::kSettleSeconds of frames), unlike the bare Press, Move and Release.
    void AwaitSettledPointer();
    // Press on a world point, release on the next frame.
    void TapAt(Vec2 world);
    // Press on the centre of the first active object of that name (or path), release on the next frame.
    bool Tap(const std::string& name);
    bool Drag(const std::string& from, const std::string& to);
    nlohmann::json Dump() const;
    bool Screenshot(const std::string& file, bool redraw = false);
    // One script line; returns the error, or "" when it ran.
    std::string Run(const std::string& line);
    bool quit() const { return quit_; }
    // Draws each frame as the window would (only where something changed), so that frame costs include
    // rendering; `stats FILE` then reports them.
    bool drawFrames = false;
    // {"frames", "drawnFrames", "drawnPixels" (over all drawn frames), "cpuMsPerDrawnFrame" (median),
    // "slowestCpuMsSinceLastStats", "medianCpuMsSinceLastStats", "peakMemoryKiB", "processCpuMs" (all
    // threads since start), "wallMs"}.
    nlohmann::json Stats() const;
    // A frame drawn by the window the script drives: its main-thread CPU and the pixels it drew.
    void RecordDrawn(double cpuMs, uint64_t pixels);
    // No more frames run: the script said `quit`, the game quit, or a signal asked the run to stop.
    bool Ended() const;
    // SIGINT or SIGTERM while RunScript runs, or 0.
    static int StopSignal();

    // The first active object of that name or path; "NAME#K" for the K-th.
    Object* Find(const std::string& key) const;

  private:
    Vec2 ToScreen(Vec2 world) const;
    void Step();
    World& world_;
    double dt_;
    ScriptWindow* window_ = nullptr;
    Vec2 pointer_{};  // where the window's mouse is, in pixels
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<class Renderer> renderer2d_;  // goes before renderer_
    class Renderer& Draw2d();                     // made on first use, drawing into surface_
    bool quit_ = false;
    Damage damage_;
    uint64_t frames_ = 0;
    std::vector<double> drawnCpuMs_;
    mutable size_t statsFrom_ = 0;  // the first drawn frame the next `stats` reports as the slowest since
    uint64_t drawnPixels_ = 0;
};

// The CPU time of the calling thread: a frame's cost is the main thread's; the decoders work beside it.
double ThreadCpuMs();

int RunScript(World& world, const AppOptions& options);
// The script's lines on a driver already set up; returns the exit status.
int RunScriptLines(Headless& h, const AppOptions& options);

}  // namespace eng
