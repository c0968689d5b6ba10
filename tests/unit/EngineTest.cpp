// The engine semantics the game relies on: start order, wait timing, sequences dying with their objects,
// removal at the end of the frame, the order of one frame, clicks, triggers, lookups and grid layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "Collider.h"
#include "Event.h"
#include "Reflect.h"
#include "TestSupport.h"

namespace {

// The shared log of the tests: probes append a line for each call they get, and tests compare its
// order and counts. Being global, it still holds the lines of probes that are already destroyed.
std::vector<std::string> g_events;

class Probe : public eng::Component {
  public:
    ENG_CLASS_NAME(Probe)
    std::string tag;
    // Filled from the scene by object name. Once its target has been removed it tests false, while
    // Set() still answers true.
    eng::Ref<eng::Object> other;
    bool logUpdates = false;
    void OnDestroy() override { g_events.push_back("end " + tag); }
    void Awake() override { g_events.push_back("awake " + tag); }
    void Start() override { g_events.push_back("start " + tag); }
    void Update(float) override {
        if (logUpdates) g_events.push_back("update " + tag);
    }
    void Clicked() { g_events.push_back("click " + tag); }
    // Carries the raising probe and a number. It has one handler at a time, so a second Handle
    // replaces the first instead of adding to it.
    eng::Event<Probe&, int> raised;
    void Heard(Probe& from, int n) {
        g_events.push_back("heard " + tag + " " + from.tag + " " + std::to_string(n));
    }

    // The pointer is written only after the wait, so a sequence that is ended early leaves the
    // caller's value untouched. What it points at must live as long as the sequence may still
    // resume.
    eng::Task WaitThenMark(double seconds, uint64_t* endFrame) {
        co_await eng::Wait{seconds};
        *endFrame = world().frame();
    }
    // Moves a target it does not own, one frame at a time.
    eng::Task Nudge(eng::Object* target, int steps) {
        // The raw target is used again after each suspension, so a caller whose target may go
        // first has to pass target->Life() to StartCoroutine. The first step is taken before any
        // wait: 3 steps move the target three times, and "nudged" is logged on the third frame.
        for (int i = 0; i < steps; ++i) {
            target->localPosition.x += 1;
            co_await eng::NextFrame{};
        }
        g_events.push_back("nudged " + tag);
    }
    eng::Task AwaitBoth(bool* flag) {
        g_events.push_back("begin " + tag);
        // The target here is the probe's own object, whose removal already ends this sequence, so
        // no separate lifetime is handed over.
        eng::Task nudge = Nudge(object(), 3);
        co_await nudge;
        // The pointer is captured, not the flag's value, so a change the test makes later is seen
        // when the condition is tested again.
        co_await eng::WaitUntil{[flag] { return *flag; }};
        g_events.push_back("after " + tag);
    }
    // Has no end of its own; it runs until its owner or the world goes. It waits before logging,
    // so starting it adds nothing to the log.
    eng::Task MarkEveryFrame() {
        for (;;) {
            co_await eng::NextFrame{};
            g_events.push_back("sequence " + tag);
        }
    }
};

// Logs object names instead of a tag, its own first: the piece touching the spot gives "enter
// piece spot".
class TriggerProbe : public eng::Component {
  public:
    ENG_CLASS_NAME(TriggerProbe)
    void OnTriggerEnter(eng::Collider* other) override {
        g_events.push_back("enter " + object()->name + " " + other->object()->name);
    }
};

// Differs from Probe just in its class name and registered start order. Lookups for Probe find it
// too, which lets the tests reach object b through Get<Probe>().
class EarlyProbe : public Probe {
  public:
    ENG_CLASS_NAME(EarlyProbe)
};

// Has to run before a world boots, because the scene names these classes, their fields and the
// Clicked method as text.
void RegisterProbes() {
    eng::ClassDef<Probe>()
        .field("tag", &Probe::tag)
        .field("other", &Probe::other)
        .method("Clicked", &Probe::Clicked);
    // The lower start order puts b's Start ahead of a's, although a comes first in the scene.
    eng::ClassDef<EarlyProbe>().field("tag", &Probe::tag).startOrder(-1);
    eng::ClassDef<TriggerProbe>();
}

// The tests depend on these positions. The button lies under the tap at (100, 0). The spot covers
// x from -1100 to -900, and the piece, 100 wide, begins far off at x 1000. The ring's circle of
// radius 150 is smaller than its 400 wide rectangle, so its corners tell a circle from a box.
const char* kScene = R"({
  "objects": [
    {"name": "a", "components": [{"type": "Probe", "fields": {"tag": "a", "other": "spot"}}]},
    {"name": "b", "components": [{"type": "EarlyProbe", "fields": {"tag": "b"}}]},
    {"name": "panel", "size": [400, 300], "children": [
      {"name": "btn", "pos": [100, 0], "size": [200, 200], "image": {"color": [255, 0, 0, 255]},
       "button": {"onClick": [{"target": "a", "component": "Probe", "method": "Clicked"}]}}
    ]},
    {"name": "grid", "size": [3400, 1500], "layout": {"type": "grid", "spacing": [40, 40]}},
    {"name": "spot", "pos": [-1000, 0], "size": [200, 200], "collider": {"trigger": true}},
    {"name": "ring", "pos": [0, -700], "size": [400, 400],
     "collider": {"trigger": true, "shape": "circle", "radius": 150}},
    {"name": "piece", "pos": [1000, 0], "size": [100, 100], "collider": {"body": "dynamic"},
     "components": [{"type": "TriggerProbe"}]}
  ]
})";

class EngineTest : public ::testing::Test {
  protected:
    // Builds a new world and driver from the same scene, and may be called repeatedly in one test.
    // The frame length is given to the driver when it is made, so another frame rate needs another
    // Boot.
    void Boot(double dt = 1.0 / 60) {
        RegisterProbes();
        // The same file is listed twice so that LoadScene(1) changes scene and still finds objects
        // of the same names.
        content.Write("scenes/scenes.json", R"(["scenes/a.json", "scenes/a.json"])");
        content.Write("scenes/a.json", kScene);
        g_events.clear();
        driver.reset();  // it draws the world it was made for
        world.reset();
        world = std::make_unique<eng::World>(content.path());
        driver = std::make_unique<eng::Headless>(*world, 1920, 1080, dt);
        world->Boot();
    }
    // Looks the probe up afresh on each call, so it gives the new scene's probe after a load.
    // Nothing checks for null: the object must exist and carry a Probe.
    Probe& probe(const char* name) { return *world->FindByNameOrPath(name)->Get<Probe>(); }
    test::TempContent content;
    std::unique_ptr<eng::World> world;
    std::unique_ptr<eng::Headless> driver;
};

TEST_F(EngineTest, EveryObjectIsAwakeBeforeAnyStartsAndStartFollowsClassOrder) {
    Boot();
    EXPECT_EQ(g_events, (std::vector<std::string>{"awake a", "awake b", "start b", "start a"}));
}

TEST_F(EngineTest, WaitEndsOnTheFirstFrameOnWhichItsTimeHasPassed) {
    struct Case {
        double fps, seconds;
        uint64_t frames;
    };
    // The expected count is seconds times fps, rounded up to whole frames: 0.01 s at 120 fps is
    // 1.2, so 2 frames, and at 60 fps 0.6, so 1. Exact products such as 0.01 s at 100 fps must not
    // cost an extra frame through rounding.
    for (Case c : {Case{60, 0.0001, 1}, Case{60, 0.01, 1}, Case{60, 0.5, 30}, Case{60, 1, 60},
                   Case{60, 1.6, 96}, Case{30, 0.0001, 1}, Case{30, 0.01, 1}, Case{30, 0.5, 15},
                   Case{30, 1, 30}, Case{30, 1.6, 48}, Case{100, 0.01, 1}, Case{120, 0.01, 2}}) {
        Boot(1.0 / c.fps);
        uint64_t end = 0, start = world->frame();
        probe("a").StartCoroutine(probe("a").WaitThenMark(c.seconds, &end));
        // More than the longest case, 96 frames. A wait that never ended leaves end at 0, and the
        // comparison fails.
        driver->Frames(200);
        EXPECT_EQ(end - start, c.frames) << c.seconds << " s at " << c.fps << " fps";
    }
}

TEST_F(EngineTest, SequenceEndsWithTheObjectThatStartedItAndWithItsScene) {
    Boot();
    uint64_t endA = 0, endB = 0;
    probe("a").StartCoroutine(probe("a").WaitThenMark(0.5, &endA));
    probe("b").StartCoroutine(probe("b").WaitThenMark(0.5, &endB));
    // The waits need 30 frames, so after 10 both are still pending when a is destroyed. b's
    // sequence is the control: it must finish.
    driver->Frames(10);
    world->Destroy(world->FindByNameOrPath("a"));
    driver->Frames(100);
    EXPECT_EQ(endA, 0u) << "a destroyed object's sequence resumed";
    EXPECT_NE(endB, 0u);

    probe("b").StartCoroutine(probe("b").WaitThenMark(0.5, &endB));
    // Clears the mark left by the first wait. Doing it after the start loses nothing, since the
    // sequence writes only when its wait is over.
    endB = 0;
    world->LoadScene(1);
    driver->Frames(100);
    EXPECT_EQ(endB, 0u) << "a sequence outlived its scene";
    EXPECT_EQ(world->runningSequences(), 0u);
}

TEST_F(EngineTest, AGoneTargetEndsItsSequenceAndEmptiesTheFieldThatPointedAtIt) {
    Boot();
    eng::Object* spot = world->FindByNameOrPath("spot");
    ASSERT_EQ(probe("a").other.get(), spot);
    // The sequence belongs to b but moves spot, so spot's lifetime is passed along to end it. Its
    // 100 steps cannot finish in the 8 frames run here, so "nudged b" must never appear.
    eng::Coroutine c = probe("b").StartCoroutine(probe("b").Nudge(spot, 100), {spot->Life()});
    driver->Frames(5);
    EXPECT_TRUE(c.Running());
    world->Destroy(spot);
    EXPECT_EQ(probe("a").other.get(), spot) << "a pending removal is still there this frame";
    driver->Frames(3);
    EXPECT_FALSE(probe("a").other);
    EXPECT_TRUE(probe("a").other.Set());
    EXPECT_FALSE(c.Running());
    EXPECT_EQ(world->runningSequences(), 0u);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "nudged b"), 0);
}

// Events go up: raised, the one handler runs at once; a new handler takes the place of the old, and once the
// listener is gone the event reaches nobody (under the sanitizers, not a freed object either).
TEST_F(EngineTest, AnEventReachesItsOneLiveHandlerAtOnce) {
    Boot();
    Probe& a = probe("a");
    // Nobody handles the event yet, so number 0 must leave no line in the log.
    a.raised.Raise(a, 0);
    a.raised.Handle(&probe("b"), &Probe::Heard);
    a.raised.Raise(a, 1);
    a.raised.Handle(&a, &Probe::Heard);
    a.raised.Raise(a, 2);
    a.raised.Handle(&probe("b"), &Probe::Heard);
    world->Destroy(world->FindByNameOrPath("b"));
    driver->Frames(2);
    // The removal of b logs its own end, which is not under test here. Without it, the log shows
    // that number 3 reached nobody.
    g_events.erase(std::remove(g_events.begin(), g_events.end(), "end b"), g_events.end());
    a.raised.Raise(a, 3);
    EXPECT_EQ(g_events, (std::vector<std::string>{"awake a", "awake b", "start b", "start a", "heard b a 1",
                                                  "heard a a 2"}));
}

TEST_F(EngineTest, ASequenceAwaitsAnotherAndAConditionAndCanBeStopped) {
    Boot();
    bool go = false;
    probe("a").StartCoroutine(probe("a").AwaitBoth(&go));
    // StartCoroutine runs the sequence up to its first wait before it returns, so the line is
    // there without a frame.
    EXPECT_EQ(g_events.back(), "begin a");
    driver->Frames(3);
    EXPECT_EQ(g_events.back(), "nudged a") << "the awaited sequence ran to its end";
    EXPECT_FLOAT_EQ(world->FindByNameOrPath("a")->localPosition.x, 3);
    // The flag is still false, so the sequence must stay at its condition however many frames
    // pass.
    driver->Frames(10);
    EXPECT_EQ(g_events.back(), "nudged a");
    go = true;
    driver->Frames(1);
    EXPECT_EQ(g_events.back(), "after a");
    EXPECT_EQ(world->runningSequences(), 0u);

    // The flag is true by now, so if Stop failed, ten frames would be enough to reach "nudged a"
    // and "after a".
    eng::Coroutine stopped = probe("a").StartCoroutine(probe("a").AwaitBoth(&go));
    stopped.Stop();
    EXPECT_FALSE(stopped.Running());
    driver->Frames(10);
    EXPECT_EQ(g_events.back(), "begin a") << "a stopped sequence resumed";
    EXPECT_EQ(world->runningSequences(), 0u);
    eng::Coroutine().Stop();  // an empty handle is harmless
}

TEST_F(EngineTest, EveryComponentHearsItsEndOfLifeOnRemovalAndWithItsScene) {
    Boot();
    world->Destroy(world->FindByNameOrPath("a"));
    driver->Frames(1);
    EXPECT_EQ(g_events.back(), "end a");
    world->LoadScene(1);
    driver->Frames(1);
    // Searched for in the whole log, since the probes of the newly loaded scene write lines as
    // well.
    EXPECT_NE(std::find(g_events.begin(), g_events.end(), "end b"), g_events.end());
}

TEST_F(EngineTest, RemovalTakesEffectAtTheEndOfTheFrame) {
    Boot();
    eng::Object* a = world->FindByNameOrPath("a");
    world->Destroy(a);
    // Still in the tree, but no longer found as a live object.
    EXPECT_EQ(world->roots().front().get(), a);
    EXPECT_TRUE(a->PendingDestroy());
    EXPECT_EQ(world->CountObjectsOfType<Probe>(), 1);  // only b (an EarlyProbe is a Probe)
    EXPECT_EQ(world->FindObjectOfType<Probe>(), world->FindByNameOrPath("b")->Get<Probe>());
    driver->Frames(1);
    for (auto& r : world->roots()) EXPECT_NE(r->name, "a");
}

TEST_F(EngineTest, OneFrameRunsClicksThenUpdatesThenSequences) {
    Boot();
    probe("a").logUpdates = true;
    probe("a").StartCoroutine(probe("a").MarkEveryFrame());
    driver->Press({100, 0});
    // Drops what booting and the press logged, so the list below is exactly the one frame that
    // Release runs.
    g_events.clear();
    driver->Release();
    EXPECT_EQ(g_events, (std::vector<std::string>{"click a", "update a", "sequence a"}));
}

TEST_F(EngineTest, APieceEnteringATriggerIsHeardOnceEachTimeBeforeTheClicks) {
    Boot();
    eng::Object* piece = world->FindByNameOrPath("piece");
    auto enters = [] { return std::count(g_events.begin(), g_events.end(), "enter piece spot"); };
    driver->Frames(3);
    EXPECT_EQ(enters(), 0);
    EXPECT_EQ(world->physics.OverlapPoint({-1000, 0})->object()->name, "spot");
    EXPECT_EQ(world->physics.OverlapPoint({0, 500}), nullptr);
    // The piece now spans x from -1000 to -900, well inside the spot.
    piece->localPosition = {-950, 20, 0};
    driver->Frames(5);
    EXPECT_EQ(enters(), 1) << "entering a trigger is heard once while the piece stays";
    EXPECT_FLOAT_EQ(piece->localPosition.x, -950) << "physics moved the piece";
    piece->localPosition = {1000, 0, 0};
    driver->Frames(3);
    // The contact of a frame comes before its clicks.
    driver->Press({100, 0});
    piece->localPosition = {-1000, 0, 0};
    g_events.clear();
    driver->Release();
    EXPECT_EQ(g_events, (std::vector<std::string>{"enter piece spot", "click a"}));
    // A spot that stops being a trigger raises nothing.
    world->FindByNameOrPath("spot")->Get<eng::Collider>()->SetTrigger(false);
    piece->localPosition = {1000, 0, 0};
    driver->Frames(3);
    piece->localPosition = {-1000, 0, 0};
    driver->Frames(3);
    // The log was cleared before the release above, so this one entry is the one heard there, and
    // the last move added none.
    EXPECT_EQ(enters(), 1) << "heard the spot that is no trigger";
}

TEST_F(EngineTest, ACircleTriggerIsRoundAndFollowsItsScale) {
    Boot();
    eng::Object* piece = world->FindByNameOrPath("piece");
    eng::Object* ring = world->FindByNameOrPath("ring");
    auto enters = [] { return std::count(g_events.begin(), g_events.end(), "enter piece ring"); };
    // Inside the ring's rectangle, outside its circle.
    piece->localPosition = {170, -530, 0};
    // The piece's nearest corner is 120 from the ring's centre on both axes, about 170 in a
    // straight line and so beyond 150, while the rectangle reaches 200 each way.
    driver->Frames(3);
    EXPECT_EQ(enters(), 0);
    EXPECT_EQ(world->physics.OverlapPoint({-190, -510}), nullptr);
    EXPECT_EQ(world->physics.OverlapPoint({0, -700})->object(), ring);
    // At half its size the ring's radius is 75: a piece 130 from its centre does not touch it.
    ring->localScale = {0.5f, 0.5f, 1};
    piece->localPosition = {0, -520, 0};
    driver->Frames(3);
    EXPECT_EQ(enters(), 0);
    EXPECT_EQ(world->physics.OverlapPoint({0, -600}), nullptr);
    // The piece stays where it is: its edge at 130 is now within 150, so growth of the trigger
    // alone must count as entering.
    ring->localScale = {1, 1, 1};
    driver->Frames(3);
    EXPECT_EQ(enters(), 1) << "the ring grew back to its radius of 150";
    // Scaled to nothing it touches nothing.
    ring->localScale = {0, 0, 1};
    driver->Frames(1);
    EXPECT_EQ(world->physics.OverlapPoint({0, -700}), nullptr);
}

TEST_F(EngineTest, ClickFiresOnReleaseOverThePressedUsableButtonOnly) {
    Boot();
    auto clicks = [] { return std::count(g_events.begin(), g_events.end(), "click a"); };
    auto* btn = world->FindByNameOrPath("btn")->Get<eng::Button>();
    driver->Press({100, 0});
    EXPECT_EQ(clicks(), 0) << "fired on press";
    driver->Release();
    EXPECT_EQ(clicks(), 1);

    driver->Press({100, 0});
    driver->Move({1000, 0});
    driver->Release();
    EXPECT_EQ(clicks(), 1) << "fired on release elsewhere";

    driver->Press({1000, 0});
    driver->Move({100, 0});
    driver->Release();
    EXPECT_EQ(clicks(), 1) << "fired without being pressed";

    // Three ways to make the button unusable, the last through its parent. The unary plus turns
    // each lambda into a plain function pointer, giving the list one common type.
    for (auto lock :
         {+[](eng::Button& b) { b.interactable = false; }, +[](eng::Button& b) { b.enabled = false; },
          +[](eng::Button& b) { b.object()->parent()->SetActive(false); }}) {
        lock(*btn);
        driver->Press({100, 0});
        driver->Release();
        EXPECT_EQ(clicks(), 1) << "a locked or hidden button fired";
        // All three locks are undone, so each round tests its own lock alone.
        btn->interactable = btn->enabled = true;
        btn->object()->parent()->SetActive(true);
    }
}

TEST_F(EngineTest, FitGridGivesEqualCellsInsideTheRectangleWithoutOverlap) {
    Boot();
    eng::Object* grid = world->FindByNameOrPath("grid");
    for (int n : {8, 16, 24, 30}) {
        while (!grid->children().empty()) grid->DetachChild(grid->children().back().get());
        for (int i = 0; i < n; ++i) world->CreateObject("tile", grid);
        // Called directly, so the cells are placed without running a frame.
        world->LayoutPass();
        const auto& kids = grid->children();
        for (size_t i = 0; i < kids.size(); ++i) {
            const auto& k = *kids[i];
            EXPECT_FLOAT_EQ(k.size.x, kids[0]->size.x);
            EXPECT_FLOAT_EQ(k.size.x, k.size.y);
            // Half of the 3400 by 1500 rectangle, with 0.01 allowed for float rounding. Positions
            // are measured from the grid's centre.
            EXPECT_LE(std::fabs(k.localPosition.x) + k.size.x / 2, 1700.01f);
            EXPECT_LE(std::fabs(k.localPosition.y) + k.size.y / 2, 750.01f);
            for (size_t j = 0; j < i; ++j) {
                const auto& o = *kids[j];
                // Squares of equal size do not overlap if their centres are at least one side
                // apart on either axis.
                bool apart = std::fabs(k.localPosition.x - o.localPosition.x) >= k.size.x - 0.01f ||
                             std::fabs(k.localPosition.y - o.localPosition.y) >= k.size.y - 0.01f;
                EXPECT_TRUE(apart) << n << " tiles: " << i << " overlaps " << j;
            }
        }
        EXPECT_GT(kids[0]->size.x, 250) << n << " tiles are too small to tap";
    }
}

TEST_F(EngineTest, BrokenSceneReferencesAreFaultsNamingFileAndField) {
    RegisterProbes();
    content.Write("scenes/scenes.json", R"(["scenes/bad.json"])");
    // Four mistakes in one scene: a number where text is needed, an unknown field, an unknown
    // class and a button target that does not exist. Boot must get through them all and report
    // each.
    content.Write("scenes/bad.json", R"({"objects": [
        {"name": "x", "components": [{"type": "Probe", "fields": {"tag": 5, "nope": 1}}, {"type": "Nothing"}],
         "button": {"onClick": [{"target": "ghost", "method": "Clicked"}]}}]})");
    driver.reset();
    world = std::make_unique<eng::World>(content.path());
    world->Boot();
    std::string all;
    // Joined into one text, so the checks do not depend on the order or number of the faults.
    for (auto& f : world->faults()) all += f + "\n";
    EXPECT_NE(all.find("scenes/bad.json: x/Probe.tag: a text is needed"), std::string::npos) << all;
    EXPECT_NE(all.find("x/Probe.nope: no such field"), std::string::npos) << all;
    EXPECT_NE(all.find("no component class \"Nothing\""), std::string::npos) << all;
    EXPECT_NE(all.find("no object named \"ghost\""), std::string::npos) << all;
}

}  // namespace
