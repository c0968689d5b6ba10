// The soak: seeded random input over every screen of the real game with the default content, with the
// game's invariants checked after every event. Built with the sanitizers it is the long run before a release
// (scripts/soak.sh); a short slice runs with the tests.
//
//   brumelka_soak EVENTS SEED [--content DIR] [--run-length N] [--quiet]
//
// Each run of the game plays at most --run-length events (default 20000) from a seed of its own; the seed of
// a run is printed as it starts, so `brumelka_soak K RUNSEED` replays that run from its first event.
// A broken invariant prints the run's seed and the event, and the exit status is 1; a sanitizer report
// prints them too before the program dies, and so does a hang (no event ends for a minute; exit status 3).
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BtnMemoPrefab.h"
#include "Codecs.h"
#include "ContentRecords/Games.h"
#include "Draggable.h"
#include "Driver.h"
#include "Managers/GameManager.h"
#include "Managers/MemoManager.h"
#include "Managers/ZwrotyManager.h"
#include "MenuBtn/BtnCloseApp.h"
#include "Registration.h"
#include "Widgets.h"
#include "World.h"

#ifndef BRUMELKA_CONTENT
#define BRUMELKA_CONTENT "content"
#endif

namespace {

// Where the soak is, for the report of a sanitizer that ends the program.
struct Position {
    unsigned long long runSeed = 0;
    long long event = -1;
    const char* what = "";
} g_at;

void SayWhere() {
    std::fprintf(stderr,
                 "soak: stopped in the run seeded %llu at event %lld (%s); replay: brumelka_soak %lld %llu\n",
                 g_at.runSeed, g_at.event, g_at.what, g_at.event + 1, g_at.runSeed);
}

// An event that never ends is a hang: the watchdog says where the soak stands and ends it, so that a run
// that would sleep for good fails with its seed like any other.
class Watchdog {
  public:
    explicit Watchdog(std::chrono::seconds limit) : thread_([this, limit] { Watch(limit); }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    void Tick() { ticks_.fetch_add(1, std::memory_order_relaxed); }

  private:
    void Watch(std::chrono::seconds limit) {
        std::unique_lock lock(mutex_);
        long long seen = -1;
        while (!wake_.wait_for(lock, limit, [this] { return stop_; })) {
            const long long now = ticks_.load(std::memory_order_relaxed);
            if (now == seen) {
                std::fprintf(stderr, "soak: HUNG: no event ended in %lld s\n",
                             static_cast<long long>(limit.count()));
                SayWhere();
                std::fflush(stdout);
                std::_Exit(3);
            }
            seen = now;
        }
    }

    std::atomic<long long> ticks_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

// The soak's own home folder (HOME), emptied before each run.
std::string g_home;

struct Options {
    long long events = 10000;
    unsigned long long seed = 1;
    std::string content = BRUMELKA_CONTENT;
    long long runLength = 20000;
    bool quiet = false;
    bool trace = false;  // each event as it is played, for a replay
};

// The screen shapes the game is played at: 16:9, 4:3 and 20:9, small so that a drawn frame is cheap.
constexpr int kShapes[][2] = {{480, 270}, {400, 300}, {600, 270}};

class Run {
  public:
    Run(const Options& o, unsigned long long seed)
        : trace_(o.trace), rng_(seed), home_(ClearedHome()), world_(o.content) {
        const auto& shape = kShapes[seed % 3];
        brumelka::SetUpGameWorld(world_);
        driver_ = std::make_unique<eng::Headless>(world_, shape[0], shape[1]);
        // One run in three draws every frame as the window does (where something changed), pictures decoded
        // ahead on worker threads as the game does; the others only play, which is three times faster.
        driver_->drawFrames = seed / 3 % 3 == 0;
        world_.assets.decodeAhead = driver_->drawFrames;
        world_.faultsToStderr = false;
        world_.Seed(seed);
        world_.http.endpointOverride = "https://127.0.0.1:1/register.php";  // nothing listens there
        // The microphone hears a short tone, so that random taps that reach record mode or the child's echo
        // record, level, encode and keep takes as a person's voice would be.
        std::vector<Sint16> tone(static_cast<size_t>(eng::kAudioRate * 0.8), 0);
        for (size_t i = static_cast<size_t>(eng::kAudioRate * 0.2); i < tone.size(); ++i)
            tone[i] = static_cast<Sint16>(
                8000 * std::sin(6.2831853 * 440.0 * static_cast<double>(i) / eng::kAudioRate));
        world_.microphone.Feed(std::move(tone));
        world_.Boot();
    }
    ~Run() { driver_.reset(); }

    // One random event; false when the game has quit.
    bool Event() {
        if (world_.quitRequested()) return false;
        const int kind = Pick(100);
        if (kind < 40) {
            g_at.what = "tap";
            TapSomething();
        } else if (kind < 55) {
            g_at.what = "drag";
            DragSomething();
        } else if (kind < 75) {
            g_at.what = "press";
            PressAnywhere();
        } else if (kind < 92) {
            g_at.what = "wait";
            int frames = 1 + Pick(Pick(10) == 0 ? 240 : 30);
            Trace("wait %d frames", frames);
            driver_->Frames(frames);
        } else {
            g_at.what = "scene load";
            // Now and then an index out of range, which the world refuses.
            int index = Pick(20) == 0 ? world_.sceneCount() + Pick(3) - 1 : Pick(world_.sceneCount());
            Trace("load scene %d", index);
            if (index >= 0 && index < world_.sceneCount()) cornerLoaded_ = index == brumelka::scene::Kacik;
            world_.LoadScene(index);
            driver_->Frames(1);
        }
        return !world_.quitRequested();
    }

    // Empty when every invariant holds, or what is broken.
    std::string Broken() {
        if (trace_)
            world_.ForEachComponent([&](eng::Component& c) {
                if (auto* d = dynamic_cast<brumelka::Draggable*>(&c)) {
                    eng::Vec3 p = d->object()->WorldPosition();
                    Trace("  %s at %.0f %.0f, home %.0f %.0f%s%s%s", d->object()->Path().c_str(), p.x, p.y,
                          d->startPosition.x, d->startPosition.y, d->isDragged ? ", held" : "",
                          d->onPosicion ? ", placed" : "", d->canByDragged ? "" : ", locked");
                }
            });
        using brumelka::GameManager;
        if (world_.CountObjectsOfType<GameManager>() != 1)
            return std::to_string(world_.CountObjectsOfType<GameManager>()) + " application controllers";
        if (world_.sceneIndex() < 0 || world_.sceneIndex() >= world_.sceneCount())
            return "scene index " + std::to_string(world_.sceneIndex()) + " of " +
                   std::to_string(world_.sceneCount());
        // A game's screen, as its row in the table of games names it, holds its one controller.
        if (const brumelka::GameInfo* game = brumelka::FindGameByScene(world_.sceneIndex())) {
            int controllers = 0;
            world_.ForEachComponent([&](eng::Component& c) {
                controllers += !c.object()->PendingDestroy() && c.ClassName() == game->manager;
            });
            if (controllers != 1)
                return std::string(game->key) + ": " + std::to_string(controllers) + " " +
                       std::string(game->manager) + " on its screen";
        }
        // The adult's corner is reached through its gate, which random taps never pass; only a load opens it.
        if (world_.sceneIndex() != brumelka::scene::Kacik)
            cornerLoaded_ = false;
        else if (!cornerLoaded_)
            return "the adult's corner opened from a child's taps";
        std::string broken;
        world_.ForEachObject([&](eng::Object& o) {
            if (!broken.empty() || o.PendingDestroy()) return;
            eng::Vec3 p = o.WorldPosition();
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(o.size.x) ||
                !std::isfinite(o.size.y))
                broken = o.Path() + " is not at a finite place";
        });
        if (!broken.empty()) return broken;
        if (auto* memo = world_.FindObjectOfType<brumelka::MemoManager>()) {
            int tiles = world_.CountObjectsOfType<brumelka::BtnMemoPrefab>();
            if (memo->machPair < 0 || memo->machPair > memo->elementNumber / 2)
                return "memory: " + std::to_string(memo->machPair) + " pairs found on a board of " +
                       std::to_string(memo->elementNumber);
            if (tiles > memo->elementNumber)
                return "memory: " + std::to_string(tiles) + " tiles on a board of " +
                       std::to_string(memo->elementNumber);
        }
        // While the board pops in the pieces wait where they are; they are home by the frame after it ends.
        auto* phrases = world_.FindObjectOfType<brumelka::ZwrotyManager>();
        const bool settled = phrases && !phrases->isReScale && phrasesSettled_;
        phrasesSettled_ = phrases && !phrases->isReScale;
        // A piece is at home, held, or locked on its spot; one let go in an event's last frame goes home on
        // the next, so a piece loose away from home is stuck only when the next event finds it where it was.
        std::map<const brumelka::Draggable*, eng::Vec3> loose;
        if (settled) {
            world_.ForEachComponent([&](eng::Component& c) {
                auto* d = dynamic_cast<brumelka::Draggable*>(&c);
                if (!broken.empty() || !d || d->object()->PendingDestroy() ||
                    !d->object()->ActiveInHierarchy())
                    return;
                eng::Vec3 p = d->object()->WorldPosition();
                float away = std::hypot(p.x - d->startPosition.x, p.y - d->startPosition.y);
                if (d->isDragged || d->onPosicion || away <= 1) return;
                auto before = loose_.find(d);
                if (before != loose_.end() && before->second.x == p.x && before->second.y == p.y)
                    broken = "phrases: piece " + d->object()->Path() + " is " + std::to_string(away) +
                             " units from home, neither held nor placed";
                loose[d] = p;
            });
            if (!broken.empty()) return broken;
        }
        loose_ = std::move(loose);
        // The default content is sound: anything the game calls a fault is one.
        // (The refused scene indices are the one fault the soak asks for.)
        for (; faultsSeen_ < world_.faults().size(); ++faultsSeen_)
            if (world_.faults()[faultsSeen_].rfind("scenes/scenes.json: no scene ", 0) != 0)
                return "a fault: " + world_.faults()[faultsSeen_];
        return "";
    }

    eng::World& world() { return world_; }

  private:
    template <class... A>
    void Trace(const char* format, A... a) {
        if (!trace_) return;
        std::printf("  frame %llu scene %d: ", static_cast<unsigned long long>(world_.frame()),
                    world_.sceneIndex());
        std::printf(format, a...);
        std::printf("\n");
    }
    int Pick(int n) { return n <= 0 ? 0 : static_cast<int>(rng_() % static_cast<unsigned>(n)); }
    float Coordinate(float half) { return std::uniform_real_distribution<float>(-half, half)(rng_); }
    eng::Vec2 Anywhere() {
        eng::Vec2 ext = world_.camera.VisibleSize();
        return {Coordinate(ext.x / 2), Coordinate(ext.y / 2)};
    }

    // The centres of the live objects that a pointer can act on: buttons that can be clicked, and the
    // phrases' pieces.
    std::vector<eng::Object*> Targets(bool pieces) {
        std::vector<eng::Object*> out;
        world_.ForEachObject([&](eng::Object& o) {
            if (o.PendingDestroy() || !o.ActiveInHierarchy()) return;
            if (pieces ? o.Get<brumelka::Draggable>() != nullptr
                       : (o.Get<eng::Button>() && o.Get<eng::Button>()->Clickable()))
                out.push_back(&o);
        });
        return out;
    }
    eng::Vec2 CentreOf(eng::Object* o) {
        world_.LayoutPass();
        eng::Vec3 p = o->WorldPosition();
        return {p.x, p.y};
    }

    void TapSomething() {
        auto buttons = Targets(false);
        if (buttons.empty()) return PressAnywhere();
        eng::Object* target = buttons[Pick(static_cast<int>(buttons.size()))];
        // The close button ends the run: tapped now and then, not as often as the rest.
        if (target->Get<brumelka::BtnCloseApp>() && Pick(10) != 0)
            target = buttons[Pick(static_cast<int>(buttons.size()))];
        eng::Vec2 at = CentreOf(target);
        Trace("tap %s at %.0f %.0f", target->Path().c_str(), at.x, at.y);
        if (Pick(3) == 0) {
            // Not always the settled tap of the driver: a child taps again at once.
            driver_->Press(at);
            driver_->Release();
        } else {
            driver_->TapAt(at);
        }
    }

    void DragSomething() {
        auto pieces = Targets(true);
        auto buttons = Targets(false);
        if (pieces.empty() && buttons.empty()) return PressAnywhere();
        eng::Object* from = !pieces.empty() && Pick(4) != 0 ? pieces[Pick(static_cast<int>(pieces.size()))]
                                                            : buttons[Pick(static_cast<int>(buttons.size()))];
        eng::Vec2 a = CentreOf(from);
        std::vector<eng::Object*> all;
        world_.ForEachObject([&](eng::Object& o) {
            if (!o.PendingDestroy() && o.ActiveInHierarchy()) all.push_back(&o);
        });
        eng::Vec2 b =
            Pick(2) == 0 && !all.empty() ? CentreOf(all[Pick(static_cast<int>(all.size()))]) : Anywhere();
        driver_->AwaitSettledPointer();
        const int steps = 1 + Pick(12);
        Trace("drag %s from %.0f %.0f to %.0f %.0f in %d steps", from->Path().c_str(), a.x, a.y, b.x, b.y,
              steps);
        driver_->Press(a);
        for (int i = 1; i <= steps; ++i) {
            driver_->Move({a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps});
        }
        driver_->Release();
        driver_->Frames(1);  // a piece let go is home by the next frame
    }

    void PressAnywhere() {
        eng::Vec2 at = Anywhere();
        const int held = Pick(4) == 0 ? Pick(90) : Pick(3);
        Trace("press at %.0f %.0f for %d frames", at.x, at.y, held);
        driver_->Press(at);
        for (int i = 0; i < held; ++i) {
            if (Pick(3) == 0)
                driver_->Move(Anywhere());
            else
                driver_->Frames(1);
        }
        driver_->Release();
        driver_->Frames(1);
    }

    // Each run starts with no settings or recordings of an earlier one, so that its seed alone replays it.
    static bool ClearedHome() {
        std::error_code ec;
        if (!g_home.empty())
            for (const auto& e : std::filesystem::directory_iterator(g_home, ec))
                std::filesystem::remove_all(e, ec);
        return true;
    }

    bool trace_;
    std::mt19937_64 rng_;
    bool home_;
    eng::World world_;
    std::unique_ptr<eng::Headless> driver_;
    size_t faultsSeen_ = 0;
    bool phrasesSettled_ = false;
    bool cornerLoaded_ = false;
    std::map<const brumelka::Draggable*, eng::Vec3> loose_;  // pieces loose away from home at the last check
};

bool ParseOptions(int argc, char** argv, Options& o) {
    std::vector<std::string> plain;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--content" && i + 1 < argc)
            o.content = argv[++i];
        else if (a == "--run-length" && i + 1 < argc)
            o.runLength = std::atoll(argv[++i]);
        else if (a == "--quiet")
            o.quiet = true;
        else if (a == "--trace")
            o.trace = true;
        else if (!a.empty() && a[0] != '-')
            plain.push_back(a);
        else
            return false;
    }
    if (plain.size() > 0) o.events = std::atoll(plain[0].c_str());
    if (plain.size() > 1) o.seed = std::strtoull(plain[1].c_str(), nullptr, 10);
    return plain.size() <= 2 && o.events >= 0 && o.runLength > 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fputs("usage: brumelka_soak EVENTS SEED [--content DIR] [--run-length N] [--quiet]\n", stderr);
        return 2;
    }
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(SayWhere);
#endif
    // Without the sanitizers a crash says where it was too (then dies as it would have).
    for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS})
        std::signal(sig, [](int s) {
            SayWhere();
            std::signal(s, SIG_DFL);
            std::raise(s);
        });
    // Settings, recordings and echoes the random taps make stay in a home of the soak's own.
    std::string home = (std::filesystem::temp_directory_path() / "brumelka-soak-XXXXXX").string();
    struct Home {
        std::string dir;
        ~Home() {
            std::error_code ec;
            if (!dir.empty()) std::filesystem::remove_all(dir, ec);
        }
    } own;
    if (mkdtemp(home.data())) {
        own.dir = g_home = home;
        setenv("HOME", home.c_str(), 1);
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) unsetenv(v);
    }
    eng::HeadlessSdl sdl;
    std::printf("soak: %lld events from seed %llu on %s\n", o.events, o.seed, o.content.c_str());
    // The first run takes the seed given, so that a run's seed replays it; later runs draw theirs from it.
    std::mt19937_64 seeds(o.seed);
    unsigned long long runSeed = o.seed;
    long long done = 0;
    int runs = 0;
    Watchdog watchdog(std::chrono::seconds(60));
    while (done < o.events) {
        ++runs;
        g_at = {runSeed, -1, "start"};
        if (!o.quiet) std::printf("soak: run %d seeded %llu at event %lld\n", runs, runSeed, done);
        std::fflush(stdout);
        Run run(o, runSeed);
        for (long long e = 0; e < o.runLength && done < o.events; ++e, ++done) {
            if (done > 0 && done % 10000 == 0) {
                std::printf("soak: %lld events\n", done);
                std::fflush(stdout);
            }
            g_at.event = e;
            bool going = run.Event();
            watchdog.Tick();
            std::string broken = run.Broken();
            if (!broken.empty()) {
                std::printf("soak: FAILED: %s\n", broken.c_str());
                std::printf(
                    "soak: in the run seeded %llu at event %lld (%s); replay: brumelka_soak %lld %llu\n",
                    runSeed, e, g_at.what, e + 1, runSeed);
                return 1;
            }
            if (!going) {
                ++done;
                break;
            }
        }
        runSeed = seeds();
    }
    std::printf("soak: passed: %lld events in %d runs, no invariant broken\n", done, runs);
    return 0;
}
