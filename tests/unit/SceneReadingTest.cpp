// Scene files are read value by value: a value of the wrong type or out of its range is one fault naming the
// file, the object and the field, and keeps its default; the rest of the object and of the scene is built.
#include <gtest/gtest.h>

#include <climits>

#include "Reflect.h"
#include "TestSupport.h"

namespace {

using nlohmann::json;

// Copies its template under its own parent when it starts, as a game deals tiles.
class Spawner : public eng::Component {
  public:
    ENG_CLASS_NAME(Spawner)
    eng::TemplateRef spawn;
    void Start() override {
        // A refused template leaves `spawn` empty and an object at the root has no parent, so
        // either way nothing is copied. The copy brings its own Spawner, which starts in turn; a
        // template naming itself would go on without end.
        if (spawn && object()->parent()) world().Instantiate(spawn, object()->parent());
    }
};

// Has a field for each kind of value the tests break: whole number, float, text, object references
// and clips. The defaults are what a refused value must leave behind.
class Holder : public eng::Component {
  public:
    ENG_CLASS_NAME(Holder)
    int count = 7;
    float weight = 2;
    std::string label = "none";
    std::vector<eng::Ref<eng::Object>> targets;
    std::vector<eng::Clip> clips;
    // Not a value any button in these tests passes, so it tells whether Take has run.
    int clicked = -1;
    void Take(int n) { clicked = n; }
};

// Makes both classes and their fields known by name to the scene reader. It runs again for each
// Loaded, so several times in one process.
void Register() {
    eng::ClassDef<Spawner>().field("spawn", &Spawner::spawn);
    eng::ClassDef<Holder>()
        .field("count", &Holder::count)
        .field("weight", &Holder::weight)
        .field("label", &Holder::label)
        .field("targets", &Holder::targets)
        .field("clips", &Holder::clips, eng::AtLeast{3})
        .method("Take", &Holder::Take);
}

// Boots a world from one scene given as text: the scene and a list naming it are written to a
// temporary content folder, then a world and a driver are built on that folder. Tests read the
// outcome from the world and its faults.
struct Loaded {
    explicit Loaded(const std::string& scene) {
        // Has to come before Boot(), which looks up the component types the scene names.
        Register();
        content.Write("scenes/scenes.json", R"(["scenes/a.json"])");
        content.Write("scenes/a.json", scene);
        world = std::make_unique<eng::World>(content.path());
        driver = std::make_unique<eng::Headless>(*world, 480, 270);
        // Throws if the scene can't be used as a whole, so this helper suits scenes whose faults
        // lie in single values or objects.
        world->Boot();
    }
    // Each fault ends with a line break, so a search for a text plus "\n" finds it only where the
    // fault ends there too, and not as the start of a longer one.
    std::string Faults() const {
        std::string all;
        for (const auto& f : world->faults()) all += f + "\n";
        return all;
    }
    // The order matters: members are destroyed from the last to the first, so the driver goes
    // before the world it draws, and the world before its folder.
    test::TempContent content;
    std::unique_ptr<eng::World> world;
    std::unique_ptr<eng::Headless> driver;
};

TEST(SceneReading, EachBadValueIsOneFaultAndTheRestOfTheSceneIsBuilt) {
    // Objects count from 0, so the bare 5 after "a" to "e" is objects[5]. The last object stands
    // behind all the faulty ones to show that reading went on to the end.
    Loaded l(R"({"background": [300, 0, 0], "objects": [
      {"name": "a", "pos": ["x", 1], "size": [-10, 50], "scale": [1e300, 1], "active": "yes"},
      {"name": "b", "image": {"color": [1, 2], "slice": 1e300, "sprite": 5}, "text": {"text": 3, "align": "up"}},
      {"name": "c", "layout": {"type": "spiral", "columns": -4, "aspect": 0, "cell": [-1, -1]}},
      {"name": "d", "anchor": [3, 0], "stretch": 1, "collider": {"body": "floating"}},
      {"name": "e", "components": [{"type": "Holder", "fields": {"count": 1e300, "weight": 1e300, "label": 4,
        "targets": ["a", "nobody", "b"], "clips": ["snd/x.ogg"]}}]},
      5,
      {"name": "last", "size": [300, 300], "image": {"color": [255, 0, 0, 255]},
       "button": {"onClick": [{"target": "e", "method": "Take", "args": [4]},
                              {"target": "e", "method": "Take", "args": [1e300]},
                              {"target": "e", "method": "Take", "args": {"n": 1}}]}}]})");
    // The second handler's 1e300 is missing from this list: it is refused when the button is
    // tapped, while arguments that aren't a list are refused on loading.
    const std::vector<std::string> expected = {
        "scenes/a.json: background: three whole numbers from 0 to 255 are needed, got [300,0,0]",
        "scenes/a.json: a.pos: two or three numbers from -1e+06 to 1e+06 are needed, got [\"x\",1]",
        "scenes/a.json: a.size: two or three numbers from 0 to 1e+06 are needed, got [-10,50]",
        "scenes/a.json: a.scale: two or three numbers from -10000 to 10000 are needed, got [1e+300,1]",
        "scenes/a.json: a.active: true or false is needed, got \"yes\"",
        "scenes/a.json: b.image.sprite: a text is needed, got 5",
        "scenes/a.json: b.image.color: three or four whole numbers from 0 to 255 are needed, got [1,2]",
        "scenes/a.json: b.image.slice: a whole number from 0 to 4096 is needed, got 1e+300",
        "scenes/a.json: b.text.text: a text is needed, got 3",
        "scenes/a.json: b.text.align: \"center\" or \"left\" or \"right\" is needed, got \"up\"",
        "scenes/a.json: c.layout.type: \"grid\" or \"row\" or \"column\" or \"free\" is needed, got "
        "\"spiral\"",
        "scenes/a.json: c.layout.columns: a whole number from 0 to 1000 is needed, got -4",
        "scenes/a.json: c.layout.cell: two or three numbers from 0 to 1e+06 are needed, got [-1,-1]",
        "scenes/a.json: c.layout.aspect: a number from 0.01 to 100 is needed, got 0",
        "scenes/a.json: d.anchor: two whole numbers from -1 to 1 are needed, got [3,0]",
        "scenes/a.json: d.stretch: true or false is needed, got 1",
        "scenes/a.json: d.collider.body: \"static\" or \"dynamic\" is needed, got \"floating\"",
        "scenes/a.json: objects[5]: an object is needed, got 5",
        "scenes/a.json: e/Holder.clips: 1 entries, at least 3 needed",
        "scenes/a.json: e/Holder.count: a whole number is needed, got 1e+300",
        "scenes/a.json: e/Holder.label: a text is needed, got 4",
        "scenes/a.json: e/Holder.targets[1]: no object named \"nobody\"",
        "scenes/a.json: e/Holder.weight: a number within the range of a float is needed, got 1e+300",
        "scenes/a.json: last.onClick[2].args: a list of arguments is needed, got an object",
    };
    const std::string all = l.Faults();
    // Each text is searched for anywhere, so the order in which the reader meets the values is
    // free.
    for (const std::string& e : expected)
        EXPECT_NE(all.find(e + "\n"), std::string::npos) << e << "\nin\n" << all;
    // The equal count rules out extra faults, such as a second one for the same value.
    EXPECT_EQ(l.world->faults().size(), expected.size()) << all;

    auto* h = l.world->FindByNameOrPath("e")->Get<Holder>();
    EXPECT_EQ(h->count, 7) << "a refused value keeps its default";
    EXPECT_EQ(h->weight, 2.0f);
    // Fatal, because the entries are indexed below. If the unknown name were dropped, "b" would
    // slide from place 2 to place 1.
    ASSERT_EQ(h->targets.size(), 3u) << "a bad entry keeps its place";
    EXPECT_EQ(h->targets[0].get(), l.world->FindByNameOrPath("a"));
    // The unknown name stays as an empty reference.
    EXPECT_FALSE(h->targets[1]);
    EXPECT_EQ(h->targets[2].get(), l.world->FindByNameOrPath("b"));
    // The height of 50 was valid, but the pair is refused as one because of the -10.
    EXPECT_EQ(l.world->FindByNameOrPath("a")->size.x, 100) << "a refused size keeps the default";
    EXPECT_EQ(l.world->background().r, 255);

    // The object after all of them is built, and its button works; an argument out of range ends its own
    // handler only.
    ASSERT_TRUE(l.driver->Tap("last"));
    // The first handler set 4. The second was refused, so its call didn't change the value.
    EXPECT_EQ(h->clicked, 4);
    // The faults are collected anew here, since `all` was taken before the tap.
    EXPECT_NE(l.Faults().find("argument 1: a whole number is needed, got 1e+300"), std::string::npos)
        << l.Faults();
}

// Scales multiply down the tree: sizes and places far beyond any screen are laid out and drawn as nothing.
// What the game's start scene must hold belongs to the game's worlds: a world of other scenes made after one
// in the same process needs none of it.
TEST(SceneReading, AWorldOfOtherScenesNeedsNoneOfTheGamesControllers) {
    { test::GameRun game; }
    // The game above has already run and ended in this process, so anything it left registered
    // would show up as a fault in this scene, which has no controllers.
    Loaded l(R"({"objects": [{"name": "a"}]})");
    EXPECT_TRUE(l.world->faults().empty()) << l.Faults();
}

TEST(SceneReading, ScalesThatMultiplyBeyondAnyScreenDrawNothing) {
    // The tree is built from the inside out: this leaf first, then each round wraps what there is
    // so far in one more parent.
    std::string deep = R"({"name": "leaf", "size": [1000000, 1000000], "image": {"color": [1, 2, 3, 255]},
                          "text": {"text": "far"}})";
    // Twelve scales of 10000 multiply to 1e48, past the largest float of about 3.4e38. Each value
    // taken alone is within its allowed range, so loading has nothing to refuse.
    for (int i = 0; i < 12; ++i)
        deep = R"({"name": "n)" + std::to_string(i) +
               R"(", "pos": [1000000, -1000000], "scale": [10000, -10000],
                   "layout": {"type": "row"}, "children": [)" +
               deep + "]}";
    Loaded l(R"({"objects": [)" + deep + "]}");
    for (int f = 0; f < 3; ++f) {
        // Turned on so that the frames go through drawing as well as layout.
        l.driver->drawFrames = true;
        l.driver->Frames(1);
    }
    EXPECT_TRUE(l.driver->Screenshot(l.content.path() + "/far.png"));
    // Overflow while laying out or drawing must not be reported as a fault of the scene either.
    EXPECT_TRUE(l.world->faults().empty()) << l.Faults();
}

TEST(SceneReading, ATemplateThatWouldSpawnItselfIsRefused) {
    // Two kinds of loop: "egg" names itself, while "hen" and "chick" name each other. The two
    // objects in "nest" set them off from outside.
    Loaded l(R"({"templates": [
        {"name": "egg", "components": [{"type": "Spawner", "fields": {"spawn": "egg"}}]},
        {"name": "hen", "components": [{"type": "Spawner", "fields": {"spawn": "chick"}}]},
        {"name": "chick", "components": [{"type": "Spawner", "fields": {"spawn": "hen"}}]}],
      "objects": [{"name": "nest", "children": [
        {"name": "first", "components": [{"type": "Spawner", "fields": {"spawn": "egg"}}]},
        {"name": "second", "components": [{"type": "Spawner", "fields": {"spawn": "hen"}}]}]}]})");
    // More frames than the allowed copies need, so a chain that went on would show in the counts.
    l.driver->Frames(5);
    int eggs = 0, hens = 0, chicks = 0;
    l.world->ForEachObject([&](eng::Object& o) {
        eggs += o.name == "egg";
        hens += o.name == "hen";
        chicks += o.name == "chick";
    });
    // "first" copies an egg, whose own reference is refused, so there is one. "second" copies a
    // hen, the hen copies a chick, and the chick's reference back to "hen" is refused, so there is
    // one of each.
    EXPECT_EQ(eggs, 1);
    EXPECT_EQ(hens, 1);
    EXPECT_EQ(chicks, 1);
    const std::string all = l.Faults();
    // The path begins with "nest" because a copy is placed under its spawner's parent, beside the
    // spawner and not below it.
    EXPECT_NE(all.find("scenes/a.json: nest/egg/Spawner.spawn: the template \"egg\" would spawn itself\n"),
              std::string::npos)
        << all;
    EXPECT_NE(
        all.find("scenes/a.json: nest/chick/Spawner.spawn: the template \"chick\" would spawn itself through "
                 "\"hen\"\n"),
        std::string::npos)
        << all;
    // One fault for each loop: the hen's reference to "chick" is still allowed, and the loop is
    // reported where it would close.
    EXPECT_EQ(l.world->faults().size(), 2u) << all;
}

TEST(SceneReading, ContentJsonIsRefusedWholeWithItsLineWhenItCannotBeRead) {
    struct Case {
        std::string text;
        const char* fault;
    };
    // The columns can be counted out. In the nested case the text before the brackets takes 6
    // columns and the object is level 1, so the 64th bracket is level 65 and stands in column 70.
    // In the first case 1e400 is too large for a double and ends in column 15 of its line.
    const Case cases[] = {
        {"{\"objects\": [\n {\"pos\": [1e400, 0]}]}",
         "scenes/b.json: malformed JSON at line 2, column 15: number overflow parsing '1e400'"},
        {std::string("{\"x\": ") + std::string(100, '[') + std::string(100, ']') + "}",
         "scenes/b.json: nested more than 64 deep (at line 1, column 70)"},
        {"{\"objects\": [\"\xff\"]}",
         "scenes/b.json: malformed JSON at line 1, column 15: syntax error while parsing "
         "value - invalid string: ill-formed UTF-8 byte; last read: '\"\xEF\xBF\xBD'"},
        {"[1, 2]", "scenes/b.json: a scene object is needed, got [1,2]"},
    };
    for (const Case& c : cases) {
        Loaded l(R"({"objects": [{"name": "stays"}]})");
        // The list now names a second scene, and a new world is made to boot with it; the one from
        // Loaded knows just the first.
        l.content.Write("scenes/scenes.json", R"(["scenes/a.json", "scenes/b.json"])");
        l.driver.reset();  // it draws the world it was made for
        l.world = std::make_unique<eng::World>(l.content.path());
        l.driver = std::make_unique<eng::Headless>(*l.world, 480, 270);
        l.world->Boot();
        // Written after Boot(), so the bad text is met when scene 1 is asked for, with a good
        // scene already running.
        l.content.Write("scenes/b.json", c.text);
        l.world->LoadScene(1);
        // Gives a scene change that waits for the next frame the chance to happen before the scene
        // is checked.
        l.driver->Frames(1);
        EXPECT_EQ(l.world->sceneIndex(), 0) << "the current scene stays";
        EXPECT_NE(l.world->FindByNameOrPath("stays"), nullptr);
        // Fatal, because the first fault is read next.
        ASSERT_EQ(l.world->faults().size(), 1u) << c.fault;
        EXPECT_EQ(l.world->faults()[0], c.fault);
        // The dump holds every fault as valid UTF-8.
        EXPECT_EQ(l.driver->Run("dump " + l.content.path() + "/dump.json"), "");
    }
}

// At the start there is no earlier scene to stay in, so Boot() throws where a later LoadScene()
// would just record a fault.
TEST(SceneReading, AStartSceneOrSceneListThatCannotBeUsedStopsTheBoot) {
    struct Case {
        const char* list;
        const char* start;
        const char* fault;
    };
    // The first four cases fail in the list itself, so their "{}" plays no part. The last two have
    // a good list and fail in the start scene.
    const Case cases[] = {
        {"[]", "{}", "scenes/scenes.json: no scenes; a list of scene file paths is needed"},
        {"{\"a\": 1}", "{}", "scenes/scenes.json: a list of scene file paths is needed, got an object"},
        {"[\"scenes/a.json\", 2]", "{}", "scenes/scenes.json: [1]: a scene file path is needed, got 2"},
        {"[\"../a.json\"]", "{}",
         "scenes/scenes.json: [0]: \"../a.json\": \"..\" climbs out of the content folder"},
        {"[\"scenes/a.json\"]", "7", "scenes/a.json: a scene object is needed, got 7"},
        {"[\"scenes/a.json\"]", "{",
         "scenes/a.json: malformed JSON at line 1, column 2: syntax error while parsing "
         "object key - unexpected end of input; expected string literal"},
    };
    for (const Case& c : cases) {
        // A folder for each case, so no file of the case before is left to be read.
        test::TempContent content;
        content.Write("scenes/scenes.json", c.list);
        content.Write("scenes/a.json", c.start);
        // Outside the try block: making the world is expected to succeed, and the fault to come
        // from Boot().
        eng::World world(content.path());
        try {
            world.Boot();
            // Reached only when Boot() returned normally; without it a case that wrongly boots
            // would pass unseen.
            ADD_FAILURE() << "booted: " << c.fault;
        } catch (const eng::ContentFault& f) {
            // The whole message is compared, so it must name the file and the place as well as the
            // cause. Exceptions of unrelated types aren't caught here and fail the test.
            EXPECT_EQ(std::string(f.what()), c.fault);
        }
    }
}

}  // namespace
