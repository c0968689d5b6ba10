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

// Drives a world frame by frame with no window: the commands of the headless script, usable from tests.
class Headless {
  public:
    Headless(World& world, int width = 1920, int height = 1080, double dt = 1.0 / 60);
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
    // "peakMemoryKiB"}.
    nlohmann::json Stats() const;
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
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<class Renderer> renderer2d_;  // goes before renderer_
    bool quit_ = false;
    Damage damage_;
    uint64_t frames_ = 0;
    std::vector<double> drawnCpuMs_;
    mutable size_t statsFrom_ = 0;  // the first drawn frame the next `stats` reports as the slowest since
    uint64_t drawnPixels_ = 0;
};

int RunScript(World& world, const AppOptions& options);

}  // namespace eng
