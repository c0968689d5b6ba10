/*
 * Plays a script against a world: each line becomes a command, and commands become input, frames
 * or output files. Commands meet in one stepping method, which either runs a world frame and may
 * draw its changed areas into a memory surface, or passes the step to a window's loop. Pointer
 * commands set the input first and then step, so that the frame reads it. Costs of drawn frames
 * gather in one list, from which the statistics are made. Once the run has ended, stepping does
 * nothing, yet the world can still be dumped. The signal flag, set by a handler, is polled between
 * frames and lines.
 */
#include "Driver.h"
#include "WorldDump.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Codecs.h"
#include "ContentFile.h"
#include "Reflect.h"
#include "Renderer.h"
#include "Widgets.h"

namespace eng {

namespace {
// The signal that asked a script run to stop (SIGINT, SIGTERM), or 0.
volatile std::sig_atomic_t g_stopSignal = 0;
void OnStopSignal(int sig) {
    // Only stores the number: a handler can interrupt the program at any point, so the stopping
    // itself is left to the loops that read the flag.
    g_stopSignal = sig;
}
}  // namespace

// The hints must precede SDL_Init, which picks the video driver as it starts. Audio is not started
// here; its hint holds for a later opening.
HeadlessSdl::HeadlessSdl() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    // A signal stops the script (RunScript), not an event nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    TTF_Init();
}

HeadlessSdl::~HeadlessSdl() {
    TTF_Quit();
    SDL_Quit();
}

// The camera takes the surface's size, so that ToScreen gives pixels of that surface. If the
// surface or its renderer cannot be made, renderer_ stays null: frames still run, but none is
// drawn and Screenshot returns false.
Headless::Headless(World& world, int width, int height, double dt) : world_(world), dt_(dt) {
    world_.headless = true;
    world_.camera.screenW = width;
    world_.camera.screenH = height;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
}

// dt_ is 0 because it goes unused here: Step hands over to the window before reading it. No
// surface or renderer is made either, so the destructor has nothing to free.
Headless::Headless(World& world, ScriptWindow& window) : world_(world), dt_(0), window_(&window) {}

Headless::~Headless() {
    if (window_) return;  // the window keeps its textures until it closes
    // The order matters: what was made with the SDL renderer goes before it, since destroying it
    // also frees its textures, and the surface goes last because the renderer draws into it.
    renderer2d_.reset();
    world_.ReleaseTextures();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

// Only differences between two readings taken on the same thread mean anything. Time spent asleep
// does not count.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

Vec2 Headless::ToScreen(Vec2 w) const {
    return world_.camera.WorldToScreen(w.x, w.y);
}

// Loops that wait for something must test this as well: an ended Step advances no time, so a loop
// such as the one in Seconds would otherwise never finish.
bool Headless::Ended() const {
    return quit_ || world_.quitRequested() || g_stopSignal != 0 || (window_ && !window_->Running());
}

int Headless::StopSignal() {
    return g_stopSignal;
}

void Headless::Step() {
    if (Ended()) return;  // the program has ended; the script may still dump
    if (window_) {
        window_->Step();
        ++frames_;
        return;
    }
    const double start = ThreadCpuMs();
    // The world's frame comes before the input's BeginFrame, so a press or release set just before
    // this step is still there for the frame to read.
    world_.Frame(static_cast<float>(dt_));
    world_.input.BeginFrame();
    ++frames_;
    if (drawFrames && renderer_) {
        std::vector<SDL_Rect> areas = damage_.Collect(world_, surface_->w, surface_->h);
        // A frame without damage leaves no entry in drawnCpuMs_, so the medians cover drawn frames
        // only and idle ones do not pull them down.
        if (areas.empty()) return;
        for (const SDL_Rect& r : areas)
            drawnPixels_ += static_cast<uint64_t>(r.w) * static_cast<uint64_t>(r.h);
        Draw2d().Draw(world_, areas);
        // SDL may queue drawing commands. Flushing puts the pixels into the surface and brings
        // their cost inside the measured time.
        SDL_RenderFlush(renderer_);
        drawnCpuMs_.push_back(ThreadCpuMs() - start);
    }
}

// Callers check renderer_ first, as it must not be null here. A run that never draws or takes a
// screenshot never makes this object.
Renderer& Headless::Draw2d() {
    if (!renderer2d_) {
        renderer2d_ = std::make_unique<Renderer>(renderer_);
        renderer2d_->DrawInto(surface_);
    }
    return *renderer2d_;
}

void Headless::RecordDrawn(double cpuMs, uint64_t pixels) {
    drawnCpuMs_.push_back(cpuMs);
    drawnPixels_ += pixels;
}

nlohmann::json Headless::Stats() const {
    // Sorted as a copy: drawnCpuMs_ must keep the order of drawing, because statsFrom_ is an index
    // into it.
    std::vector<double> ms = drawnCpuMs_;
    std::sort(ms.begin(), ms.end());
    long peak = 0;
    // Linux reports the peak resident size; elsewhere it is left out as 0.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) peak = std::atol(line.c_str() + 6);
    // The slowest frame since the last `stats`: a script that taps a screen change between two reads it as
    // that change's cost.
    std::vector<double> since(drawnCpuMs_.begin() + static_cast<std::ptrdiff_t>(statsFrom_),
                              drawnCpuMs_.end());
    std::sort(since.begin(), since.end());
    // Each call moves the mark, so reading the statistics changes what the next call reports.
    // After a call at 100 drawn frames and 20 more frames, the next covers indices 100 to 119.
    statsFrom_ = drawnCpuMs_.size();
    // With an even count the two medians pick different middles: of four values, the overall one
    // takes index 2 and the recent one index 1. With two recent frames the median is thus the
    // cheaper one, not the slowest again.
    return {{"frames", frames_},
            {"drawnFrames", ms.size()},
            {"drawnPixels", drawnPixels_},
            {"cpuMsPerDrawnFrame", ms.empty() ? 0.0 : ms[ms.size() / 2]},
            {"slowestCpuMsSinceLastStats", since.empty() ? 0.0 : since.back()},
            {"medianCpuMsSinceLastStats", since.empty() ? 0.0 : since[(since.size() - 1) / 2]},
            {"peakMemoryKiB", peak},
            {"processCpuMs", static_cast<double>(std::clock()) * 1000.0 / CLOCKS_PER_SEC},
            {"wallMs", SDL_GetTicks64()}};
}

void Headless::Frames(int n) {
    for (int i = 0; i < n && !Ended(); ++i) Step();
}

void Headless::Seconds(double s) {
    if (window_) {
        // The cap of 86400 seconds, one day, keeps the conversion to whole milliseconds in range
        // for huge numbers.
        if (!Ended()) window_->RunUntil(SDL_GetTicks64() + static_cast<Uint64>(std::min(s, 86400.0) * 1000));
        return;
    }
    // Counts world time, not wall time. The small margin absorbs rounding: a sum of steps that
    // falls short by less than a billionth of a second counts as reached instead of costing one
    // more frame.
    double until = world_.time() + s - 1e-9;
    while (world_.time() < until && !Ended()) Step();
}

void Headless::Press(Vec2 w) {
    if (window_)
        window_->Pointer(SDL_MOUSEBUTTONDOWN, pointer_ = ToScreen(w));
    else
        world_.input.Press(ToScreen(w));
    Step();
}

void Headless::Move(Vec2 w) {
    if (window_)
        window_->Pointer(SDL_MOUSEMOTION, pointer_ = ToScreen(w));
    else
        world_.input.Move(ToScreen(w));
    Step();
}

// A window's mouse event needs a position but the command has none, so the pixel of the last Press
// or Move is used.
void Headless::Release() {
    if (window_)
        window_->Pointer(SDL_MOUSEBUTTONUP, pointer_);
    else
        world_.input.Release();
    Step();
}

Object* Headless::Find(const std::string& key) const {
    // "NAME#K": the K-th (from 1) active object of that name, for the many copies of a template.
    size_t hash = key.rfind('#');
    if (hash == std::string::npos) return world_.FindByNameOrPath(key, true);
    std::string name = key.substr(0, hash);
    // Text that is not a number gives 0, as does a negative one; the countdown then starts at -1,
    // never meets 0, and nothing is found. The clamp also keeps the decrement from overflowing.
    long k = std::clamp(std::strtol(key.c_str() + hash + 1, nullptr, 10), 0L, 1L << 30);
    Object* found = nullptr;
    // The countdown stands last in the condition, so only live, active objects of that name lower
    // it. For "Tile#3" k goes 3, 2, 1, 0 and the third match is kept.
    world_.ForEachObject([&](Object& o) {
        if (!found && !o.PendingDestroy() && o.ActiveInHierarchy() && (o.name == name || o.Path() == name) &&
            --k == 0)
            found = &o;
    });
    return found;
}

void Headless::AwaitSettledPointer() {
    while (world_.input.settling() && !Ended()) Step();
}

void Headless::TapAt(Vec2 w) {
    AwaitSettledPointer();
    Press(w);
    Release();
}

bool Headless::Tap(const std::string& name) {
    AwaitSettledPointer();
    // Waiting may run frames that move or remove objects, so the layout is brought up to date and
    // the object looked up only afterwards.
    world_.LayoutPass();
    Object* o = Find(name);
    if (!o) return false;
    // Where it stands once grown in, as a button press finds it.
    Vec3 p = o->RestWorldPosition();
    TapAt({p.x, p.y});
    return true;
}

bool Headless::Drag(const std::string& from, const std::string& to) {
    AwaitSettledPointer();
    world_.LayoutPass();
    Object* a = Find(from);
    Object* b = Find(to);
    if (!a || !b) return false;
    // Both positions are copied before the press: the frames that follow may move or destroy
    // either object, so neither pointer is used after this line.
    Vec3 pa = a->WorldPosition(), pb = b->WorldPosition();
    Press({pa.x, pa.y});
    // Ten moves of one frame each, the last ending on the target: from x = 0 to x = 50 they go to
    // 5, 10 and so on up to 50. With the press and the release a drag takes twelve frames.
    for (int i = 1; i <= 10; ++i) Move({pa.x + (pb.x - pa.x) * i / 10, pa.y + (pb.y - pa.y) * i / 10});
    Release();
    return true;
}

nlohmann::json Headless::Dump() const {
    return DumpWorld(world_);
}

bool Headless::Screenshot(const std::string& file, bool redraw) {
    if (window_) return window_->Screenshot(file);
    if (!renderer_) return false;
    Renderer& r = Draw2d();
    // Drawing frame by frame, the picture is what those frames left; otherwise it is drawn now.
    if (redraw || !drawFrames) r.Draw(world_);
    SDL_RenderFlush(renderer_);
    return WritePng(surface_, file);
}

std::string Headless::Run(const std::string& raw) {
    // "#" starts a comment at the start of a line or after a space; "NAME#K" is a name.
    size_t comment = raw.find('#');
    // In "tap Tile#2 # second" the first "#" follows a letter and is passed over; the next follows
    // a space and cuts the line there. Without a comment the position is npos, and substr keeps
    // the whole line.
    while (comment != std::string::npos && comment > 0 && raw[comment - 1] != ' ' && raw[comment - 1] != '\t')
        comment = raw.find('#', comment + 1);
    std::string line = raw.substr(0, comment);
    std::istringstream in(line);
    std::string cmd;
    if (!(in >> cmd)) return "";
    // Takes the remainder of the line, so a name or file may contain spaces. The trailing "\r" of
    // a script with Windows line ends is trimmed too.
    auto rest = [&] {
        std::string r;
        std::getline(in, r);
        size_t a = r.find_first_not_of(" \t"), b = r.find_last_not_of(" \t\r");
        return a == std::string::npos ? std::string() : r.substr(a, b - a + 1);
    };
    if (cmd == "frames") {
        int n = -1;
        if (!(in >> n) || n < 0) return "frames needs a count";
        Frames(n);
    } else if (cmd == "seconds") {
        double s = -1;
        if (!(in >> s) || s < 0) return "seconds needs a number";
        Seconds(s);
    } else if (cmd == "tap") {
        std::string name = rest();
        if (!Tap(name)) return "no active object named \"" + name + "\"";
    } else if (cmd == "press" || cmd == "move") {
        float x, y;
        if (!(in >> x >> y)) return cmd + " needs X Y";
        cmd == "press" ? Press({x, y}) : Move({x, y});
    } else if (cmd == "release") {
        Release();
    } else if (cmd == "drag") {
        std::string a, b;
        // Names are split at blanks here, so unlike the one for `tap` they cannot contain spaces.
        if (!(in >> a >> b)) return "drag needs two names";
        if (!Drag(a, b)) return "no active object named \"" + a + "\" or \"" + b + "\"";
    } else if (cmd == "dump") {
        std::string file = rest();
        std::ofstream out(file);
        if (!out) return "cannot write " + file;
        // Texts from content may hold bytes that are not UTF-8: they show as U+FFFD.
        out << Dump().dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    } else if (cmd == "stats") {
        std::string file = rest();
        std::ofstream out(file);
        if (!out) return "cannot write " + file;
        out << Stats().dump(1) << "\n";
    } else if (cmd == "screenshot") {
        std::string file = rest();
        if (!Screenshot(file)) return "cannot write " + file;
    } else if (cmd == "load") {
        int n;
        if (!(in >> n)) return "load needs a scene index";
        world_.LoadScene(n);
        Step();
    } else if (cmd == "call") {
        // call OBJECT Component.Method [JSON arguments...]: a public operation, as a control would call it.
        std::string name, target;
        if (!(in >> name >> target)) return "call needs OBJECT Component.Method";
        Object* o = world_.FindByNameOrPath(name);
        if (!o) return "no object named \"" + name + "\"";
        size_t dot = target.find('.');
        if (dot == std::string::npos) return "call needs Component.Method";
        std::string type = target.substr(0, dot), method = target.substr(dot + 1);
        nlohmann::json args = nlohmann::json::array();
        try {
            std::string a = rest();
            // The brackets turn a comma-separated list into one JSON array: 3, "red" is parsed as
            // [3, "red"]. With no arguments the array stays empty.
            if (!a.empty()) args = nlohmann::json::parse("[" + a + "]");
        } catch (const std::exception&) {
            return "bad arguments";
        }
        const Registry::Operation op = Registry::Get().FindOperation(*o, type, method);
        // An unknown operation is told apart from a known one whose component this object lacks.
        // Both checks must precede the call, which dereferences invoke and component.
        if (!op.known) return "no operation " + target;
        if (!op.invoke) return "\"" + name + "\" has no " + type;
        world_.CallSafely(target.c_str(), [&] { (*op.invoke)(*op.component, args); });
        Step();
    } else if (cmd == "wait-network") {
        // Web transfers take wall time, not frames: run frames until none is in flight (at most S seconds).
        double limit = 10;
        in >> limit;
        // With no number on the line the limit stays 10. A limit of 0 skips the waiting but still
        // runs the frames before and after it.
        if (!(limit >= 0)) limit = 0;
        Uint64 until = SDL_GetTicks64() + static_cast<Uint64>(std::min(limit, 3600.0) * 1000);
        Step();
        while (world_.http.inFlight() > 0 && SDL_GetTicks64() < until && !Ended()) {
            // Gives the transfers wall time between frames instead of keeping a core busy.
            SDL_Delay(2);
            Step();
        }
        Step();
    } else if (cmd == "microphone") {
        // microphone FILE: the recording (WAV or Ogg) the microphone hears from its next opening;
        // microphone none: a machine without one.
        std::string file = rest();
        std::vector<Sint16> samples;
        if (file != "none") {
            std::vector<unsigned char> bytes;
            std::string why;
            // Failures return before Feed, so a file that cannot be used leaves the microphone as
            // it was.
            if (!ReadContentFile(file, ContentKind::Recording, bytes, why)) return file + ": " + why;
            samples = DecodeRecording(bytes, why);
            if (samples.empty()) return file + ": " + (why.empty() ? "holds no sound" : why);
        }
        world_.microphone.Feed(std::move(samples));
    } else if (cmd == "quit") {
        quit_ = true;
    } else {
        return "unknown command \"" + cmd + "\"";
    }
    return "";
}

int RunScript(World& world, const AppOptions& o) {
    // SIGINT and SIGTERM stop the run at the next frame; the status says which (128 + the signal).
    g_stopSignal = 0;
    auto previousInt = std::signal(SIGINT, OnStopSignal);
    auto previousTerm = std::signal(SIGTERM, OnStopSignal);
    // Puts the earlier handlers back on leaving the function, also by an exception. Declared
    // before the Headless, it is destroyed after it, so signals are still caught while that one
    // cleans up.
    struct Restore {
        decltype(previousInt) i, t;
        ~Restore() {
            std::signal(SIGINT, i);
            std::signal(SIGTERM, t);
        }
    } restore{previousInt, previousTerm};
    world.audio.Open();
    // A run from a script hears only what the script feeds it (the `microphone` command).
    if (!world.microphone.fed()) world.microphone.Feed({});
    world.Boot();
    Headless h(world, o.width, o.height, o.dt);
    h.drawFrames = o.drawFrames;
    const int status = RunScriptLines(h, o);
    world.audio.Close();
    return status;
}

// Returns 0 when the lines ran to the end or to `quit`, 2 for an unreadable script or the first
// failing line, which stops the run.
int RunScriptLines(Headless& h, const AppOptions& o) {
    std::ifstream in(o.script);
    if (!in) {
        std::cerr << "brumelka: cannot read script " << o.script << "\n";
        return 2;
    }
    std::string line;
    int n = 0;
    int status = 0;
    // Ended is deliberately not the test: when the game itself has quit, the remaining lines still
    // run, so a later `dump` can write the final state.
    while (!h.quit() && !Headless::StopSignal() && std::getline(in, line)) {  // `quit` ends the script
        ++n;
        std::string err = h.Run(line);
        if (!err.empty()) {
            std::cerr << o.script << ":" << n << ": " << err << "\n";
            status = 2;
            break;
        }
    }
    if (int sig = Headless::StopSignal()) {
        std::cerr << "brumelka: stopped by signal " << sig << " at " << o.script << ":" << n << "\n";
        // Replaces the status of a failed line. SIGINT, which is 2, gives 130, and SIGTERM, 15,
        // gives 143.
        status = 128 + sig;
    }
    return status;
}

}  // namespace eng
