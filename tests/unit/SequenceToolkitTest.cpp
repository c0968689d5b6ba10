// The sequence toolkit (Steps, Tween, WaitAny) on a small world of its own, and the world's guard against
// changes to its tree in the middle of its own walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Collider.h"
#include "Reflect.h"
#include "TestSupport.h"

namespace {

// What the sequences under test saw, as (frame, value) pairs or notes.
struct Seen {
    // The frame is read inside the callback, and the float is the stepped variable after the step
    // for Steps, or the fraction of the time gone for Tween.
    std::vector<std::pair<uint64_t, float>> steps;
    // One text for each wait that ended, with the frame in which the waiting coroutine went on.
    std::vector<std::string> notes;
};

// Carries the coroutines under test and writes what they see through `seen`. Boot sets that
// pointer on the scene's "runner" object alone. Runners added elsewhere keep a null `seen`, so no
// coroutine that writes to it may be started on them.
class Runner : public eng::Component {
  public:
    ENG_CLASS_NAME(Runner)
    Seen* seen = nullptr;
    // A table row of Steps: from `from` by `by` while below (by > 0) or above (by < 0) `bound`.
    eng::Task StepThenNote(float from, float by, float bound, double period, const bool* alive) {
        // A local of a coroutine lives in its frame, so the address handed to Steps stays valid
        // while this coroutine is suspended, and the last value can still be read after the wait.
        float value = from;
        // The sign of `by` picks the check: the squash (-0.07, bound 0.1) runs while the value is
        // above 0.1, the pop-in (0.04, bound 0.99) while it is below 0.99. A null `alive` becomes
        // an empty function, which means there is no owner to ask about.
        eng::Task steps = eng::Steps(
            &value, by, [by, bound](float v) { return by > 0 ? v < bound : v > bound; }, period,
            [this](float v) { seen->steps.emplace_back(world().frame(), v); },
            alive ? std::function<bool()>([alive] { return *alive; }) : std::function<bool()>());
        co_await steps;
        // Written once Steps has ended, whether by the bound or by `alive`, so the test can read
        // both the frame and the value it ended on.
        seen->notes.push_back("after " + std::to_string(world().frame()) + " " + std::to_string(value));
    }
    eng::Task TweenThenNote(double seconds) {
        // The callback gets the fraction t, from 0 to 1, not the seconds.
        eng::Task tween =
            eng::Tween(seconds, [this](float t) { seen->steps.emplace_back(world().frame(), t); });
        co_await tween;
        seen->notes.push_back("after " + std::to_string(world().frame()));
    }
    // `note` is taken by value so that the coroutine owns its text; a reference to the caller's
    // temporary string would dangle after the first suspension.
    eng::Task Mark(double seconds, std::string note) {
        co_await eng::Wait{seconds};
        seen->notes.push_back(note + " " + std::to_string(world().frame()));
    }
    eng::Task FirstOfTwoTasks(double a, double b) {
        // Both tasks and the WaitAny are locals of this coroutine and so stay alive while it is
        // suspended. Their place in the argument list is the number that comes back: 0 for `ta`, 1
        // for `tb`.
        eng::Task ta = Mark(a, "task a");
        eng::Task tb = Mark(b, "task b");
        eng::WaitAny any(ta, tb);
        const int first = co_await any;
        seen->notes.push_back("first " + std::to_string(first) + " " + std::to_string(world().frame()));
    }
    eng::Task FirstOf(double seconds, const bool* flag) {
        // Place 0 is the time and place 1 the condition. The condition keeps the caller's pointer,
        // so the flag has to outlive the wait.
        eng::WaitAny any(eng::Wait{seconds}, eng::WaitUntil{[flag] { return *flag; }});
        const int first = co_await any;
        seen->notes.push_back("first " + std::to_string(first) + " " + std::to_string(world().frame()));
    }
    // Does nothing unless a test asks for it. The Runners it adds have `onDestroyMakes` false, so
    // their own end adds nothing more and the growth stops after one round.
    void OnDestroy() override {
        if (!onDestroyMakes) return;
        // What a careless handler may do while the world ends its tree: add to it and beside it.
        for (int i = 0; i < 40; ++i) object()->Add<Runner>();
        // A root beside the ending tree is expected to survive into the next scene, while the
        // child made on the next line is expected to end with its parent.
        world().CreateObject("madeWhileEnding");
        world().CreateObject("childWhileEnding", object());
    }
    bool onDestroyMakes = false;
};

// Grows its own object from inside a contact handler. `heard` counts the calls, so a test can tell
// one contact told once from the same contact told again.
class GrowsOnTrigger : public eng::Component {
  public:
    ENG_CLASS_NAME(GrowsOnTrigger)
    int heard = 0;
    void OnTriggerEnter(eng::Collider*) override {
        ++heard;
        // Enough new components to move the list the physics step walks.
        for (int i = 0; i < 40; ++i) object()->Add<Runner>();
    }
};

// In "piece" the GrowsOnTrigger stands before the Runner, so the walk over its components still
// has some to visit after the list has grown. Piece and spot start about 2000 units apart and
// touch when a test moves the piece. The nested box gives the tree walk a parent, a child and a
// grandchild.
const char* kScene = R"({
  "objects": [
    {"name": "runner", "components": [{"type": "Runner"}, {"type": "GrowsOnTrigger"}]},
    {"name": "box", "children": [{"name": "inner", "children": [{"name": "deep"}]}, {"name": "second"}]},
    {"name": "spot", "pos": [-1000, 0], "size": [200, 200], "collider": {"trigger": true}},
    {"name": "piece", "pos": [1000, 0], "size": [100, 100], "collider": {"body": "dynamic"},
     "components": [{"type": "GrowsOnTrigger"}, {"type": "Runner"}]}
  ]
})";

// Each test builds its world through Boot, and some do so several times to run a table of cases
// from a fresh start. Coroutines run on the "runner" object, the driver moves the frames, and the
// results are read from `seen`.
class SequenceToolkitTest : public ::testing::Test {
  protected:
    // Both classes are registered and the content files written before the world boots, since the
    // scene names the classes by type. `dt` is the length of one frame, so a test picks its frame
    // rate with it.
    void Boot(double dt = 1.0 / 60) {
        eng::ClassDef<Runner>();
        eng::ClassDef<GrowsOnTrigger>();
        // The same scene is listed twice so that index 1 exists and can be loaded as a next scene.
        content.Write("scenes/scenes.json", R"(["scenes/a.json", "scenes/a.json"])");
        content.Write("scenes/a.json", kScene);
        // The driver was built on the old world, so it goes before that world does.
        driver.reset();
        world.reset();
        world = std::make_unique<eng::World>(content.path());
        world->faultsToStderr = false;
        driver = std::make_unique<eng::Headless>(*world, 1920, 1080, dt);
        world->Boot();
        seen = Seen{};
        // Every Boot makes a new runner object, so the pointer has to be set again.
        runner().seen = &seen;
    }
    // Looked up on each call because a new world or scene brings another object. It needs a booted
    // world whose scene has a "runner".
    Runner& runner() { return *world->FindByNameOrPath("runner")->Get<Runner>(); }
    test::TempContent content;
    std::unique_ptr<eng::World> world;
    // Declared after `world`, so it is destroyed before the world it was built on.
    std::unique_ptr<eng::Headless> driver;
    Seen seen;
};

// Runs each row in a world of its own and checks when the first step comes, how far apart the
// steps are, and when the awaiting coroutine goes on. The longest row, the pop-in at 120 fps,
// needs 50 frames, so 120 frames are enough for all of them.
TEST_F(SequenceToolkitTest, StepsTakeTheFirstStepAtOnceAndGoOnInTheFrameOfTheFailedCheck) {
    struct Case {
        const char* what;
        float from, by, bound;
        double period, fps;
        size_t steps;
        // The period rounded up to whole frames, and at least one. At 120 fps a frame is 8.3 ms,
        // so a period of 10 ms takes 2 frames; at 60 fps 50 ms is 3 frames. A period far below a
        // frame still gives one step a frame.
        uint64_t framesApart;
    };
    // A tile's squash (13 steps from 1), a pop-in (25 steps from 0), a period longer than a frame.
    for (Case c : {Case{"squash", 1, -0.07f, 0.1f, 0.0001, 60, 13, 1},
                   Case{"pop-in", 0, 0.04f, 0.99f, 0.01, 60, 25, 1},
                   Case{"pop-in at 120 fps", 0, 0.04f, 0.99f, 0.01, 120, 25, 2},
                   Case{"slow", 0, 0.25f, 0.99f, 0.05, 60, 4, 3},
                   Case{"already past", 1, 0.1f, 0.5f, 0.01, 60, 0, 0}}) {
        Boot(1.0 / c.fps);
        // Read before the coroutine starts, because the first step is taken inside StartCoroutine,
        // before any frame runs.
        const uint64_t start = world->frame();
        runner().StartCoroutine(runner().StepThenNote(c.from, c.by, c.bound, c.period, nullptr));
        driver->Frames(120);
        // The step that passes the bound is still taken. The squash stands at 0.16 after 12 steps,
        // which is above 0.1, so a 13th takes it to 0.09, where the check fails.
        ASSERT_EQ(seen.steps.size(), c.steps) << c.what;
        if (c.steps == 0) {
            // The value 1 is not below 0.5, so the first check fails and the note is written in
            // the starting frame with the value untouched.
            EXPECT_EQ(seen.notes, (std::vector<std::string>{"after " + std::to_string(start) + " " +
                                                            std::to_string(c.from)}))
                << c.what << ": nothing to step goes on at once";
            continue;
        }
        EXPECT_EQ(seen.steps.front().first, start) << c.what << ": the first step is taken at once";
        for (size_t i = 1; i < seen.steps.size(); ++i)
            EXPECT_EQ(seen.steps[i].first - seen.steps[i - 1].first, c.framesApart)
                << c.what << " step " << i;
        // The failing check comes one interval after the last step. For the pop-in at 120 fps the
        // last step is at start + 48 and the note at start + 50.
        const uint64_t last = seen.steps.back().first;
        EXPECT_EQ(seen.notes, (std::vector<std::string>{"after " + std::to_string(last + c.framesApart) +
                                                        " " + std::to_string(seen.steps.back().second)}))
            << c.what << ": the awaiting sequence goes on when the next check fails, with the last value";
    }
}

TEST_F(SequenceToolkitTest, StepsEndBeforeTheStepAtWhichTheirObjectIsGone) {
    Boot();
    bool alive = true;
    // The pop-in would take 25 steps if left alone, so the flag cuts it short well before its
    // bound.
    runner().StartCoroutine(runner().StepThenNote(0, 0.04f, 0.99f, 0.01, &alive));
    driver->Frames(4);
    // Four frames after the step at once make five steps. The next check sees the flag, so no
    // sixth is taken although the value is only about 0.2.
    alive = false;
    driver->Frames(30);
    EXPECT_EQ(seen.steps.size(), 5u) << "the step at once and one a frame until the object went";
    ASSERT_EQ(seen.notes.size(), 1u) << "the awaiting sequence goes on, to see for itself";
}

TEST_F(SequenceToolkitTest, TweenRunsFromZeroToOneEveryFrameAndGoesOnAfterTheOne) {
    for (double fps : {30.0, 60.0, 144.0}) {
        Boot(1.0 / fps);
        const uint64_t start = world->frame();
        // 0.3 s is 9 frames at 30 fps, 18 at 60 and 43.2 at 144, so the last rate covers a time
        // that is no whole number of frames. 100 frames are enough for all three.
        runner().StartCoroutine(runner().TweenThenNote(0.3));
        driver->Frames(100);
        ASSERT_GE(seen.steps.size(), 2u);
        EXPECT_EQ(seen.steps.front(), (std::pair<uint64_t, float>{start, 0.0f})) << fps;
        // Compared exactly: the last value has to be 1 itself, even where the time runs out
        // between two frames.
        EXPECT_EQ(seen.steps.back().second, 1.0f) << fps;
        for (size_t i = 1; i < seen.steps.size(); ++i) {
            EXPECT_EQ(seen.steps[i].first, seen.steps[i - 1].first + 1) << fps << " fps: every frame";
            EXPECT_GT(seen.steps[i].second, seen.steps[i - 1].second) << fps;
        }
        // The end may be off by up to one frame, as the time is seen to be over only when a frame
        // runs. At 144 fps 44 frames are about 0.3056 s.
        const double took = static_cast<double>(seen.steps.back().first - start) / fps;
        EXPECT_NEAR(took, 0.3, 1 / fps + 1e-9) << fps;
        // Unlike Steps, which goes on at the next failing check, the coroutine after a Tween goes
        // on in the same frame as the last value.
        EXPECT_EQ(seen.notes, (std::vector<std::string>{"after " + std::to_string(seen.steps.back().first)}));
    }
}

TEST_F(SequenceToolkitTest, WaitAnyEndsWithTheFirstOfItsWaitsAndSaysWhichOne) {
    struct Case {
        const char* what;
        double seconds;
        int flagAtFrame;  // -1: never
        // The note expected, with its frame counted from the start: "first 0 30" means place 0
        // after 30 frames, which is 0.5 s at 60 fps.
        std::string first;
    };
    for (Case c :
         {Case{"the time first", 0.5, 45, "first 0 30"}, Case{"the condition first", 0.5, 10, "first 1 10"},
          Case{"both in one frame: the earlier place", 0.5, 30, "first 0 30"},
          Case{"a condition true at once ends on the next frame", 2, 0, "first 1 1"}}) {
        Boot();
        const uint64_t start = world->frame();
        // Frame 0 stands for a flag that is true before the wait starts. The loop below begins at
        // 1 and would not set it.
        bool flag = c.flagAtFrame == 0;
        runner().StartCoroutine(runner().FirstOf(c.seconds, &flag));
        for (int f = 1; f <= 200; ++f) {
            // Set before the frame is run, so a condition that turns true at frame 10 is seen in
            // frame 10.
            if (f == c.flagAtFrame) flag = true;
            driver->Frames(1);
        }
        // 200 frames go past the 2 s (120 frames) of the last row, so a wait that ended a second
        // time would show as a second note.
        ASSERT_EQ(seen.notes.size(), 1u) << c.what;
        // The first 8 characters, such as "first 0 ", are kept, and the rest is a frame count
        // moved on by the starting frame.
        const std::string want = c.first.substr(0, 8) + std::to_string(start + std::stoul(c.first.substr(8)));
        EXPECT_EQ(seen.notes[0], want) << c.what;
    }
}

TEST_F(SequenceToolkitTest, WaitAnyOnTasksStopsTheOthersWhenTheFirstEndsAndWhenItIsStopped) {
    Boot();
    const uint64_t start = world->frame();
    // Task b is due after 0.25 s, 15 frames, and WaitAny reports it in frame 16. Task a would be
    // due at frame 60, so the 120 frames run would show it if it had not been stopped.
    runner().StartCoroutine(runner().FirstOfTwoTasks(1.0, 0.25));
    driver->Frames(120);
    const std::string at = std::to_string(start + 15);
    EXPECT_EQ(seen.notes, (std::vector<std::string>{"task b " + at, "first 1 " + std::to_string(start + 16)}))
        << "the task that ended first is named on the next frame, and the other never ends on its own";
    EXPECT_EQ(world->runningSequences(), 0u);

    // The assignment empties `seen` in place, so the runner's pointer to it stays good.
    seen = Seen{};
    eng::Coroutine awaiting = runner().StartCoroutine(runner().FirstOfTwoTasks(0.5, 1.0));
    EXPECT_EQ(world->runningSequences(), 3u) << "the awaiting sequence and its two tasks";
    // Ten frames are fewer than the 30 that the shorter task needs, so the stop comes while both
    // tasks are still waiting. The 120 frames after it go past both due times.
    driver->Frames(10);
    awaiting.Stop();
    driver->Frames(120);
    EXPECT_TRUE(seen.notes.empty()) << "a stopped WaitAny stops the tasks it started";
    EXPECT_EQ(world->runningSequences(), 0u);
}

TEST_F(SequenceToolkitTest, AWalkOfTheWorldLetsNewRootsInAfterItAndKeepsItsObjectsInTheTree) {
    Boot();
    std::vector<std::string> walked;
    world->ForEachObject([&](eng::Object& o) {
        // The name is noted before anything is changed, so `walked` holds the order in which the
        // walk reached the objects.
        walked.push_back(o.name);
        if (o.name == "inner") {
            // The walk stands on `inner`: taking it or its child out of the tree is refused.
            EXPECT_EQ(o.parent()->DetachChild(&o), nullptr);
            EXPECT_EQ(o.DetachChild(o.children()[0].get()), nullptr);
            EXPECT_FALSE(world->LoadSceneNow(1));
            // A new root waits for the walk to end; a new child is walked with its parent.
            EXPECT_NE(world->CreateObject("madeInWalk"), nullptr);
            // Added while `inner` is being visited and before the walk goes on to its children,
            // which is why it is expected in `walked` exactly once.
            world->CreateObject("childInWalk", &o);
        }
    });
    EXPECT_FALSE(world->locked());
    EXPECT_EQ(std::count(walked.begin(), walked.end(), "madeInWalk"), 0);
    EXPECT_EQ(std::count(walked.begin(), walked.end(), "childInWalk"), 1);
    EXPECT_EQ(std::count(walked.begin(), walked.end(), "deep"), 1)
        << "the walk still reaches what it stood on";
    EXPECT_NE(world->FindByNameOrPath("madeInWalk"), nullptr) << "the root joins once the walk ends";
    EXPECT_NE(world->FindByNameOrPath("box/inner/deep"), nullptr);
    ASSERT_FALSE(world->faults().empty());
    EXPECT_NE(world->faults()[0].find("box/inner: not taken out of its parent while the world walks"),
              std::string::npos)
        << world->faults()[0];
    // Out of the walk, the same calls work.
    eng::Object* second = world->FindByNameOrPath("box/second");
    EXPECT_NE(second->parent()->DetachChild(second), nullptr);
    EXPECT_TRUE(world->LoadSceneNow(1));
}

TEST_F(SequenceToolkitTest, HandlersThatAddToTheTreeWhileItEndsOrWhileContactsAreHeardAreSafe) {
    Boot();
    // Contacts: a handler adds components to the object whose components are being told.
    eng::Object* piece = world->FindByNameOrPath("piece");
    // Counted first so that the check is on the growth of 40 and does not depend on what else the
    // object carries.
    const size_t before = piece->components().size();
    // The piece now covers x from -1000 to -900 and y from -30 to 70, which lies within the spot's
    // -1100 to -900 and -100 to 100.
    piece->localPosition = {-950, 20, 0};
    driver->Frames(2);
    // Two frames pass in contact, but entering is told once.
    EXPECT_EQ(piece->Get<GrowsOnTrigger>()->heard, 1);
    EXPECT_EQ(piece->components().size(), before + 40);
    // The end of a scene: every runner adds components and a child to its own ending tree and a new root.
    runner().onDestroyMakes = true;
    // With the scene's own runner this makes four objects that add to the tree as they end, hence
    // the 4 new roots expected below.
    for (int i = 0; i < 3; ++i) world->CreateObject("extra")->Add<Runner>()->onDestroyMakes = true;
    // The change is asked for here and takes place while the driver runs frames.
    world->LoadScene(1);
    driver->Frames(2);
    EXPECT_EQ(world->sceneIndex(), 1);
    int made = 0;
    for (auto& r : world->roots()) made += r->name == "madeWhileEnding";
    EXPECT_EQ(made, 4) << "each root an ending object made joins the next scene";
    EXPECT_EQ(world->FindByNameOrPath("childWhileEnding"), nullptr)
        << "a child of an ending object ends with it";
    // The text after << is evaluated only when the check fails, and then there is a first fault to
    // print.
    EXPECT_TRUE(world->faults().empty()) << world->faults()[0];
}

}  // namespace
