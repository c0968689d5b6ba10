// The engine semantics the game relies on: start order, wait timing, sequences dying with their objects,
// removal at the end of the frame, the order of one frame, clicks, lookups and grid layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "Collider.h"
#include "Reflect.h"
#include "TestSupport.h"

namespace {

std::vector<std::string> g_events;

class Probe : public eng::Component {
  public:
    const char* ClassName() const override { return "Probe"; }
    std::string tag;
    eng::Ref<eng::Object> other;
    bool logUpdates = false;
    void OnDestroy() override { g_events.push_back("end " + tag); }
    void Awake() override { g_events.push_back("awake " + tag); }
    void Start() override { g_events.push_back("start " + tag); }
    void Update(float) override {
        if (logUpdates) g_events.push_back("update " + tag);
    }
    void Clicked() { g_events.push_back("click " + tag); }

    eng::Task WaitThenMark(double seconds, uint64_t* endFrame) {
        co_await eng::Wait{seconds};
        *endFrame = world().frame();
    }
    // Moves a target it does not own, one frame at a time.
    eng::Task Nudge(eng::Object* target, int steps) {
        for (int i = 0; i < steps; ++i) {
            target->localPosition.x += 1;
            co_await eng::NextFrame{};
        }
        g_events.push_back("nudged " + tag);
    }
    eng::Task AwaitBoth(bool* flag) {
        g_events.push_back("begin " + tag);
        eng::Task nudge = Nudge(object(), 3);
        co_await nudge;
        co_await eng::WaitUntil{[flag] { return *flag; }};
        g_events.push_back("after " + tag);
    }
    eng::Task MarkEveryFrame() {
        for (;;) {
            co_await eng::NextFrame{};
            g_events.push_back("sequence " + tag);
        }
    }
};

class TriggerProbe : public eng::Component {
  public:
    const char* ClassName() const override { return "TriggerProbe"; }
    void OnTriggerEnter(eng::Collider* other) override {
        g_events.push_back("enter " + object()->name + " " + other->object()->name);
    }
};

class EarlyProbe : public Probe {
  public:
    const char* ClassName() const override { return "EarlyProbe"; }
};

void RegisterProbes() {
    eng::ClassDef<Probe>("Probe")
        .field("tag", &Probe::tag)
        .field("other", &Probe::other)
        .method("Clicked", &Probe::Clicked);
    eng::ClassDef<EarlyProbe>("EarlyProbe").field("tag", &Probe::tag).startOrder(-1);
    eng::ClassDef<TriggerProbe>("TriggerProbe");
}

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
    void Boot(double dt = 1.0 / 60) {
        RegisterProbes();
        content.Write("scenes/scenes.json", R"(["scenes/a.json", "scenes/a.json"])");
        content.Write("scenes/a.json", kScene);
        g_events.clear();
        driver.reset();  // it draws the world it was made for
        world.reset();
        world = std::make_unique<eng::World>(content.path());
        driver = std::make_unique<eng::Headless>(*world, 1920, 1080, dt);
        world->Boot();
    }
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
    for (Case c : {Case{60, 0.0001, 1}, Case{60, 0.01, 1}, Case{60, 0.5, 30}, Case{60, 1, 60},
                   Case{60, 1.6, 96}, Case{30, 0.0001, 1}, Case{30, 0.01, 1}, Case{30, 0.5, 15},
                   Case{30, 1, 30}, Case{30, 1.6, 48}, Case{100, 0.01, 1}, Case{120, 0.01, 2}}) {
        Boot(1.0 / c.fps);
        uint64_t end = 0, start = world->frame();
        probe("a").StartCoroutine(probe("a").WaitThenMark(c.seconds, &end));
        driver->Frames(200);
        EXPECT_EQ(end - start, c.frames) << c.seconds << " s at " << c.fps << " fps";
    }
}

TEST_F(EngineTest, SequenceEndsWithTheObjectThatStartedItAndWithItsScene) {
    Boot();
    uint64_t endA = 0, endB = 0;
    probe("a").StartCoroutine(probe("a").WaitThenMark(0.5, &endA));
    probe("b").StartCoroutine(probe("b").WaitThenMark(0.5, &endB));
    driver->Frames(10);
    world->Destroy(world->FindByNameOrPath("a"));
    driver->Frames(100);
    EXPECT_EQ(endA, 0u) << "a destroyed object's sequence resumed";
    EXPECT_NE(endB, 0u);

    probe("b").StartCoroutine(probe("b").WaitThenMark(0.5, &endB));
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

TEST_F(EngineTest, ASequenceAwaitsAnotherAndAConditionAndCanBeStopped) {
    Boot();
    bool go = false;
    probe("a").StartCoroutine(probe("a").AwaitBoth(&go));
    EXPECT_EQ(g_events.back(), "begin a");
    driver->Frames(3);
    EXPECT_EQ(g_events.back(), "nudged a") << "the awaited sequence ran to its end";
    EXPECT_FLOAT_EQ(world->FindByNameOrPath("a")->localPosition.x, 3);
    driver->Frames(10);
    EXPECT_EQ(g_events.back(), "nudged a");
    go = true;
    driver->Frames(1);
    EXPECT_EQ(g_events.back(), "after a");
    EXPECT_EQ(world->runningSequences(), 0u);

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
    EXPECT_EQ(enters(), 1) << "heard the spot that is no trigger";
}

TEST_F(EngineTest, ACircleTriggerIsRoundAndFollowsItsScale) {
    Boot();
    eng::Object* piece = world->FindByNameOrPath("piece");
    eng::Object* ring = world->FindByNameOrPath("ring");
    auto enters = [] { return std::count(g_events.begin(), g_events.end(), "enter piece ring"); };
    // Inside the ring's rectangle, outside its circle.
    piece->localPosition = {170, -530, 0};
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

    for (auto lock :
         {+[](eng::Button& b) { b.interactable = false; }, +[](eng::Button& b) { b.enabled = false; },
          +[](eng::Button& b) { b.object()->parent()->SetActive(false); }}) {
        lock(*btn);
        driver->Press({100, 0});
        driver->Release();
        EXPECT_EQ(clicks(), 1) << "a locked or hidden button fired";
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
        world->LayoutPass();
        const auto& kids = grid->children();
        for (size_t i = 0; i < kids.size(); ++i) {
            const auto& k = *kids[i];
            EXPECT_FLOAT_EQ(k.size.x, kids[0]->size.x);
            EXPECT_FLOAT_EQ(k.size.x, k.size.y);
            EXPECT_LE(std::fabs(k.localPosition.x) + k.size.x / 2, 1700.01f);
            EXPECT_LE(std::fabs(k.localPosition.y) + k.size.y / 2, 750.01f);
            for (size_t j = 0; j < i; ++j) {
                const auto& o = *kids[j];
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
    content.Write("scenes/bad.json", R"({"objects": [
        {"name": "x", "components": [{"type": "Probe", "fields": {"tag": 5, "nope": 1}}, {"type": "Nothing"}],
         "button": {"onClick": [{"target": "ghost", "method": "Clicked"}]}}]})");
    driver.reset();
    world = std::make_unique<eng::World>(content.path());
    world->Boot();
    std::string all;
    for (auto& f : world->faults()) all += f + "\n";
    EXPECT_NE(all.find("scenes/bad.json: x/Probe.tag: a text is needed"), std::string::npos) << all;
    EXPECT_NE(all.find("x/Probe.nope: no such field"), std::string::npos) << all;
    EXPECT_NE(all.find("no component class \"Nothing\""), std::string::npos) << all;
    EXPECT_NE(all.find("no object named \"ghost\""), std::string::npos) << all;
}

}  // namespace

namespace {

// The canvas reaches past its reference area on a screen of another shape; edge controls go with the edges.
TEST(Canvas, GrowsToTheWindowAndItsChildrenFollowTheirEdges) {
    test::TempContent content;
    content.Write("scenes/scenes.json", R"(["scenes/a.json"])");
    content.Write("scenes/a.json", R"({"objects": [{"name": "Canvas", "size": [3840, 2160], "children": [
      {"name": "topLeft", "pos": [-1720, 880], "size": [300, 300]},
      {"name": "title", "pos": [0, 900], "size": [1800, 200]},
      {"name": "board", "pos": [0, -70], "size": [3640, 1400], "layout": {"type": "grid"}},
      {"name": "pinned", "pos": [-1720, 880], "size": [300, 300], "anchor": [0, 0]},
      {"name": "centre", "pos": [100, 100], "size": [300, 300]}]}]})");
    struct Case {
        int w, h;
        float dx, dy;  // how far the canvas reaches past the reference area on each side
    };
    for (Case c : {Case{1920, 1080, 0, 0}, Case{1024, 768, 0, 360}, Case{2400, 1080, 480, 0},
                   Case{1280, 800, 0, 120}}) {
        eng::World world(content.path());
        eng::Headless driver(world, c.w, c.h);
        world.Boot();
        driver.Frames(1);
        auto at = [&](const char* n) { return world.FindByNameOrPath(n)->WorldPosition(); };
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_NEAR(at("topLeft").x, -1720 - c.dx, 0.5);
        EXPECT_NEAR(at("topLeft").y, 880 + c.dy, 0.5);
        EXPECT_NEAR(at("title").x, 0, 0.5);
        EXPECT_NEAR(at("title").y, 900 + c.dy, 0.5);
        EXPECT_NEAR(at("pinned").x, -1720, 0.5);
        EXPECT_NEAR(at("centre").y, 100, 0.5);
        eng::Object* board = world.FindByNameOrPath("board");
        EXPECT_NEAR(board->size.x, 3640 + 2 * c.dx, 0.5);
        EXPECT_NEAR(board->size.y, 1400 + 2 * c.dy, 0.5);
        EXPECT_NEAR(board->WorldPosition().y, -70, 0.5);
        // Moving an anchored object by its world position keeps it where it is put.
        world.FindByNameOrPath("topLeft")->SetWorldPosition({10, 20, 0});
        EXPECT_NEAR(at("topLeft").x, 10, 0.01);
        EXPECT_NEAR(at("topLeft").y, 20, 0.01);
    }
}

// A fitting layout scales what its children show as one block to fill its rectangle, centred; inside a
// stretching panel, children that name an anchor or a stretch follow the panel's growth.
TEST(Canvas, FittedBlocksAndNestedChildrenUseTheRoomOfEveryShape) {
    test::TempContent content;
    std::string menu;
    for (int i = 0; i < 13; ++i)
        menu += std::string(i ? "," : "") + R"({"name": "m)" + std::to_string(i) + R"(", "size": [440, 440],
          "image": {}, "children": [{"name": "m)" +
                std::to_string(i) + R"(Txt", "size": [380, 350],
          "text": {"text": "Ś"}}]})";
    content.Write("scenes/scenes.json", R"(["scenes/a.json"])");
    content.Write("scenes/a.json", R"({"objects": [{"name": "Canvas", "size": [3840, 2160], "children": [
      {"name": "board", "pos": [0, -60], "size": [3000, 1360], "stretch": true,
       "image": {},
       "layout": {"type": "free", "fit": true, "padding": 50, "hug": true}, "children": [
        {"name": "row", "pos": [0, 200], "size": [2000, 300], "layout": {"type": "row", "spacing": [100, 0]},
         "children": [{"name": "a", "size": [600, 300], "image": {}}, {"name": "b", "size": [600, 300], "image": {}},
                      {"name": "c", "size": [600, 300], "image": {}, "active": false}]},
        {"name": "under", "pos": [-350, -200], "size": [600, 300], "image": {}}]},
      {"name": "panel", "pos": [0, 0], "size": [3000, 1400], "stretch": true, "children": [
        {"name": "top", "pos": [0, 400], "size": [2400, 600], "anchor": [0, 1], "image": {}},
        {"name": "left", "pos": [-1000, 400], "size": [100, 100], "image": {}},
        {"name": "tiles", "pos": [0, -375], "size": [3000, 620], "anchor": [0, 0], "stretch": true,
         "layout": {"type": "free", "fit": true, "maxScale": 1.6}, "children": [
          {"name": "t1", "pos": [-350, 0], "size": [620, 620], "image": {}},
          {"name": "t2", "pos": [350, 0], "size": [620, 620], "image": {}}]}]},
      {"name": "menu", "pos": [0, -100], "size": [3600, 1600],
       "layout": {"type": "grid", "cell": [440, 440], "spacing": [70, 90], "fit": true}, "children": [)" +
                                       menu + "]}]}]}");
    struct Case {
        int w, h;
        float dx, dy;  // how far the canvas reaches past the reference area on each side
        int menuRows;
    };
    for (Case c : {Case{1920, 1080, 0, 0, 2}, Case{1024, 768, 0, 360, 3}, Case{1280, 800, 0, 120, 3},
                   Case{2400, 1080, 480, 0, 2}, Case{800, 480, 0, 72, 3}}) {
        eng::World world(content.path());
        eng::Headless driver(world, c.w, c.h);
        world.Boot();
        driver.Frames(1);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        auto box = [&](const char* n) {
            eng::Object* o = world.FindByNameOrPath(n);
            eng::Vec3 p = o->WorldPosition();
            eng::Vec2 s = o->WorldScale();
            struct {
                float l, b, r, t;
            } b{p.x - o->size.x * s.x / 2, p.y - o->size.y * s.y / 2, p.x + o->size.x * s.x / 2,
                p.y + o->size.y * s.y / 2};
            return b;
        };
        // The block of a, b and under fills the board less its padding along one axis, centred on it.
        {
            // A child popping in or flipping does not move the block.
            world.FindByNameOrPath("a")->localScale = {0.3f, 0.3f, 1};
            world.LayoutPass();
            world.FindByNameOrPath("a")->localScale = {1, 1, 1};
            auto a = box("a"), b = box("b"), u = box("under");
            float l = std::min({a.l, b.l, u.l}), r = std::max({a.r, b.r, u.r});
            float bottom = std::min({a.b, b.b, u.b}), t = std::max({a.t, b.t, u.t});
            const float W = 2900 + 2 * c.dx, H = 1260 + 2 * c.dy;
            EXPECT_NEAR((l + r) / 2, 0, 0.5);
            EXPECT_NEAR((bottom + t) / 2, -60, 0.5);
            EXPECT_LE(r - l, W + 0.5);
            EXPECT_LE(t - bottom, H + 0.5);
            EXPECT_TRUE(std::fabs(r - l - W) < 0.5 || std::fabs(t - bottom - H) < 0.5);
            // The row keeps its shape inside the block: b to the right of a, under below a.
            EXPECT_NEAR(a.t - a.b, b.t - b.b, 0.01);
            EXPECT_GT(b.l, a.r);
            EXPECT_LT(u.t, a.b);
            // The board's picture hugs the block and its padding, and stays so pass after pass.
            eng::Object* board = world.FindByNameOrPath("board");
            for (int pass = 0; pass < 2; ++pass) {
                EXPECT_NEAR(board->size.x, r - l + 100, 0.5);
                EXPECT_NEAR(board->size.y, t - bottom + 100, 0.5);
                world.LayoutPass();
            }
            // A block that grows takes its room back.
            world.FindByNameOrPath("c")->SetActive(true);
            world.LayoutPass();
            EXPECT_GT(box("c").l, box("b").r);
            EXPECT_LE(board->size.x, W + 100 + 0.5);
            EXPECT_NEAR(box("c").r - box("a").l + 100, board->size.x, 0.5);
        }
        // Inside the growing panel: the card goes with the top, the tiles' block grows up to 1.6.
        EXPECT_NEAR(world.FindByNameOrPath("top")->WorldPosition().y, 400 + c.dy, 0.5);
        EXPECT_NEAR(world.FindByNameOrPath("left")->WorldPosition().x, -1000, 0.5)
            << "a child naming nothing";
        EXPECT_NEAR(world.FindByNameOrPath("tiles")->size.y, 620 + 2 * c.dy, 0.5);
        const float tileScale = std::min({1.6f, (3000 + 2 * c.dx) / 1320, (620 + 2 * c.dy) / 620});
        EXPECT_NEAR(box("t1").r - box("t1").l, 620 * tileScale, 0.5);
        EXPECT_NEAR(world.FindByNameOrPath("t2")->WorldPosition().x, 350 * tileScale, 0.5);
        EXPECT_NEAR(world.FindByNameOrPath("t2")->WorldPosition().y, -375, 0.5);
        // Fixed cells in a fitted grid: the column count whose block grows most (7 + 6 on a wide screen,
        // 5 + 5 + 3 where it is taller), and the labels grow with their buttons.
        std::set<int> rows;
        for (int i = 0; i < 13; ++i)
            rows.insert(static_cast<int>(
                std::lround(world.FindByNameOrPath("m" + std::to_string(i))->WorldPosition().y)));
        EXPECT_EQ(static_cast<int>(rows.size()), c.menuRows);
        auto m = box("m0"), label = box("m0Txt");
        EXPECT_NEAR((label.r - label.l) / (m.r - m.l), 380.0 / 440, 1e-3);
        EXPECT_GE(m.r - m.l, 440 - 0.5);
        for (int i = 0; i < 13; ++i) {
            auto k = box(("m" + std::to_string(i)).c_str());
            EXPECT_GE(k.l, -1800 - c.dx - 0.5);
            EXPECT_LE(k.r, 1800 + c.dx + 0.5);
            EXPECT_GE(k.b, -900 - c.dy - 0.5);
            EXPECT_LE(k.t, 700 + c.dy + 0.5);
        }
        EXPECT_NEAR(world.FindByNameOrPath("t2")->WorldScale().x, tileScale, 1e-4);
    }
}

TEST(SceneParts, AnIncludedPartStandsForItsObjectsWithTheChangesNamed) {
    test::TempContent content;
    content.Write("scenes/scenes.json", R"(["scenes/a.json", "scenes/b.json"])");
    content.Write("scenes/parts/header.json", R"({"objects": [
      {"name": "txtGameName", "text": {"text": "?"}}, {"name": "btnBack", "pos": [-1720, 880]}]})");
    content.Write("scenes/parts/loop.json", R"({"objects": [{"include": "scenes/parts/loop.json"}]})");
    content.Write("scenes/a.json", R"({"objects": [{"name": "Canvas", "children": [
      {"include": "scenes/parts/header.json", "set": {"txtGameName": {"text": {"text": "Memo"}}}},
      {"name": "own"}]}]})");
    content.Write("scenes/b.json", R"({"objects": [{"include": "scenes/parts/loop.json"}]})");
    eng::World world(content.path());
    eng::Headless driver(world);
    world.Boot();
    EXPECT_EQ(world.FindByNameOrPath("Canvas/txtGameName")->Get<eng::Text>()->text(), "Memo");
    EXPECT_EQ(world.FindByNameOrPath("Canvas/btnBack")->localPosition.x, -1720);
    EXPECT_NE(world.FindByNameOrPath("Canvas/own"), nullptr);
    world.LoadScene(1);
    driver.Frames(1);
    EXPECT_EQ(world.sceneIndex(), 0) << "a scene whose part includes itself replaced the one on screen";
    ASSERT_FALSE(world.faults().empty());
    EXPECT_NE(world.faults().back().find("includes itself"), std::string::npos) << world.faults().back();
}

}  // namespace
