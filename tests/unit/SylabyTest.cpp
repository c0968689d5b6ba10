// The syllables game played headless on the real scene: with the default content, and with small boards of
// its own written beside a link to the default content.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "Managers/SylabyManager.h"
#include "TestSupport.h"

using brumelka::SylabyManager;
using nlohmann::json;

namespace {

constexpr const char* kAnswer0 = "img/ui/answer_0.png";
constexpr const char* kAnswer1 = "img/ui/answer_1.png";
constexpr const char* kClick = "snd/click.ogg";
constexpr const char* kFail = "snd/fail.ogg";
constexpr int kSz = 8;

// The default content, but for a changed syllables scene and any records written beside it.
class SylabyContent : public test::TempContent {
  public:
    explicit SylabyContent(const std::function<void(json& fields)>& edit) {
        namespace fs = std::filesystem;
        const fs::path real = BRUMELKA_CONTENT;
        for (const auto& entry : fs::directory_iterator(real))
            if (entry.path().filename() != "scenes")
                fs::create_directory_symlink(entry.path(), dir / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(real / "scenes"))
            if (entry.path().filename() != "sylaby.json")
                fs::create_symlink(entry.path(), dir / "scenes" / entry.path().filename());
        json scene = json::parse(std::ifstream(real / "scenes/sylaby.json"));
        for (json& o : scene["objects"])
            if (o["name"] == "SylabyManager") edit(o["components"][0]["fields"]);
        Write("scenes/sylaby.json", scene.dump(1));
    }
    // A record of the syllables of SZ board 1 (sza szo szu sze szy) by index, with recordings as given.
    void Record(const std::string& rel, const std::vector<int>& syllables, const json& clips) const {
        static const char* names[] = {"sza", "szo", "szu", "sze", "szy"};
        json images = json::array();
        for (int i : syllables) images.push_back(std::string("img/sylaby/sz/") + names[i] + ".png");
        Write(rel, json{{"kind", "Sylaby"},
                        {"sylabyImage", images},
                        {"sylabyImageYesNo", {kAnswer0, kAnswer1}},
                        {"audioClipsSylaby", clips}}
                       .dump());
    }
    static std::string Clip(const std::string& s) { return "snd/sylaby/sz/" + s + ".ogg"; }
};

class Sylaby : public ::testing::Test {
  protected:
    void Open(int gloska, const std::string& content = BRUMELKA_CONTENT) {
        g = std::make_unique<test::GameRun>(content);
        g->Open(gloska, "btnGameSylaby");
        openedAt = g->world.frame();
    }
    // A board pops in over 25 frames; a tap lands where the button is when the finger lifts.
    void Settle() { g->driver.Frames(26); }
    SylabyManager& sylaby() { return g->Controller<SylabyManager>(); }
    eng::Object& Syllable(int k) { return g->Must("btnSylaby" + std::to_string(k)); }
    eng::Object& Answer(int k) { return g->Must("btnImg" + std::to_string(k)); }
    static std::string Picture(eng::Object& o) {
        const eng::Sprite& s = o.Get<eng::Image>()->sprite;
        return s ? s->path() : "none";
    }
    bool Tappable(int k) { return Answer(k).Get<eng::Button>()->Clickable(); }
    void TapSyllable(int k) { g->Tap(&Syllable(k)); }
    void TapAnswer(int k) { g->Tap(&Answer(k)); }
    // The board on screen: its shown syllables by picture, the rest of the buttons hidden, every answer on
    // picture 1 and none tappable.
    void ExpectFreshBoard(const brumelka::Sylaby& board, int buttons = 6) {
        const int n = board.GetSylabyCount();
        for (int k = 0; k < buttons; ++k) {
            SCOPED_TRACE("button " + std::to_string(k));
            EXPECT_EQ(Syllable(k).ActiveInHierarchy(), k < n);
            EXPECT_EQ(Answer(k).ActiveInHierarchy(), k < n);
            EXPECT_FALSE(Tappable(k));
            if (k >= n) continue;
            EXPECT_EQ(Picture(Syllable(k)), board.GetSylabaSprite(k)->path());
            EXPECT_EQ(Picture(Answer(k)), kAnswer1);
            EXPECT_EQ(Syllable(k).localScale.x, 1);
        }
    }
    std::vector<std::string> FaultsWith(const std::string& part) const {
        std::vector<std::string> out;
        for (const std::string& f : g->world.faults())
            if (f.find(part) != std::string::npos) out.push_back(f);
        return out;
    }

    std::unique_ptr<test::GameRun> g;
    uint64_t openedAt = 0;
};

TEST_F(Sylaby, SzOpensOnBoardOneOfFourAndSpeaksNameThenTask) {
    Open(kSz);
    EXPECT_EQ(g->world.sceneIndex(), 5);
    EXPECT_EQ(g->TextOf("txtGloskaName"), "Głoska SZ");
    EXPECT_EQ(g->TextOf("txtPlanszaNr"), "1 / 4");
    EXPECT_EQ(sylaby().taskCount, 4);
    EXPECT_EQ(sylaby().selectedSylabyCount, 5);
    EXPECT_FALSE(g->Shown("btnLeft"));
    EXPECT_TRUE(g->Shown("btnRight"));
    // The board pops in.
    EXPECT_LT(g->Must("panelSylaby").localScale.x, 1);
    Settle();
    EXPECT_EQ(g->Must("panelSylaby").localScale.x, 1);
    ExpectFreshBoard(*sylaby().selectedSylaby[0]);
    EXPECT_EQ(Picture(Syllable(0)), "img/sylaby/sz/sza.png");
    g->driver.Seconds(2);
    EXPECT_EQ(g->LastPlay("snd/games/sylaby_nazwa.ogg"), openedAt + 30);
    EXPECT_EQ(g->LastPlay("snd/games/sylaby_opis.ogg"), openedAt + 102);
    g->Tap("btnOpis");
    EXPECT_EQ(g->Plays("snd/games/sylaby_opis.ogg"), 2);
    EXPECT_TRUE(g->world.faults().empty());
}

TEST_F(Sylaby, ABoardOfThreeShowsThreePairsInASceneOfFive) {
    SylabyContent content([](json& f) {
        f["sylaby_8"] = json::array({"test/three.json"});
        f["btnSylaby"].erase(5);
        f["btnImg"].erase(5);
    });
    content.Record("test/three.json", {0, 1, 2},
                   {SylabyContent::Clip("sza"), SylabyContent::Clip("szo"), SylabyContent::Clip("szu")});
    Open(kSz, content.path());
    Settle();
    EXPECT_EQ(sylaby().btnSylaby.size(), 5u);
    ExpectFreshBoard(*sylaby().selectedSylaby[0], 5);
    // Each answer button stands in its syllable's column, below it.
    for (int k = 0; k < 3; ++k) {
        g->world.LayoutPass();
        EXPECT_EQ(Answer(k).WorldPosition().x, Syllable(k).WorldPosition().x);
        EXPECT_LT(Answer(k).WorldPosition().y, Syllable(k).WorldPosition().y);
    }
    EXPECT_TRUE(g->world.faults().empty());
}

TEST_F(Sylaby, OnlyTheLastTappedSyllableUnlocksItsAnswer) {
    Open(kSz);
    Settle();
    TapSyllable(2);
    EXPECT_EQ(*g->world.audio.log().back().clip, "snd/sylaby/sz/szu.ogg");
    ASSERT_TRUE(sylaby().selectedClip);
    EXPECT_EQ(sylaby().selectedClip->path(), "snd/sylaby/sz/szu.ogg");
    for (int k = 0; k < 5; ++k) EXPECT_EQ(Tappable(k), k == 2) << k;
    TapAnswer(2);
    EXPECT_EQ(Picture(Answer(2)), kAnswer0);
    TapSyllable(0);
    EXPECT_EQ(*g->world.audio.log().back().clip, "snd/sylaby/sz/sza.ogg");
    for (int k = 0; k < 5; ++k) EXPECT_EQ(Tappable(k), k == 0) << k;
    EXPECT_EQ(Picture(Answer(2)), kAnswer0) << "a locked answer keeps its picture";
    // A locked answer takes no tap: no click, no change.
    Settle();
    const int clicks = g->Plays(kClick);
    TapAnswer(2);
    EXPECT_EQ(Picture(Answer(2)), kAnswer0);
    EXPECT_EQ(g->Plays(kClick), clicks);
    // The unlocked answer popped in and is at full size again.
    EXPECT_EQ(Answer(0).localScale.x, 1);
}

TEST_F(Sylaby, AnAnswerTappedTwiceIsBackOnPictureOneWithTwoClicks) {
    Open(kSz);
    Settle();
    TapSyllable(4);
    Settle();
    const int clicks = g->Plays(kClick);
    TapAnswer(4);
    EXPECT_EQ(Picture(Answer(4)), kAnswer0);
    EXPECT_EQ(g->Plays(kClick), clicks + 1);
    TapAnswer(4);
    EXPECT_EQ(Picture(Answer(4)), kAnswer1);
    EXPECT_EQ(g->Plays(kClick), clicks + 2);
    EXPECT_TRUE(Tappable(4));
}

TEST_F(Sylaby, ArrowsWalkToBothEndsAndHideThere) {
    Open(kSz);
    struct Step {
        const char* arrow;
        const char* label;
        bool left, right;
    };
    const Step steps[] = {{"btnRight", "2 / 4", true, true},  {"btnRight", "3 / 4", true, true},
                          {"btnRight", "4 / 4", true, false}, {"btnLeft", "3 / 4", true, true},
                          {"btnLeft", "2 / 4", true, true},   {"btnLeft", "1 / 4", false, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.arrow) + " to " + s.label);
        const int clicks = g->Plays(kClick);
        g->Tap(s.arrow);
        EXPECT_EQ(g->Plays(kClick), clicks + 1);
        EXPECT_EQ(g->TextOf("txtPlanszaNr"), s.label);
        EXPECT_EQ(g->Shown("btnLeft"), s.left);
        EXPECT_EQ(g->Shown("btnRight"), s.right);
        const brumelka::Sylaby& board = *sylaby().selectedSylaby[sylaby().taskNumber];
        EXPECT_EQ(sylaby().selectedSylabyCount, board.GetSylabyCount());
        Settle();
        ExpectFreshBoard(board);
    }
    // Board 4 of SZ has four syllables: the fifth pair is hidden there.
    g->Tap("btnRight");
    g->Tap("btnRight");
    g->Tap("btnRight");
    EXPECT_FALSE(Syllable(4).ActiveInHierarchy());
    EXPECT_FALSE(Answer(4).ActiveInHierarchy());
    // Two arrows within one pop-in: the panel still ends at full size.
    g->Tap("btnLeft");
    g->Tap("btnLeft");
    g->driver.Frames(40);
    EXPECT_EQ(g->Must("panelSylaby").localScale.x, 1);
    EXPECT_EQ(g->TextOf("txtPlanszaNr"), "2 / 4");
}

TEST_F(Sylaby, NextBoardAndBackStartsTheAnswersAfresh) {
    Open(kSz);
    Settle();
    for (int k : {0, 3}) {
        TapSyllable(k);
        Settle();
        TapAnswer(k);
        EXPECT_EQ(Picture(Answer(k)), kAnswer0);
    }
    g->Tap("btnRight");
    Settle();
    ExpectFreshBoard(*sylaby().selectedSylaby[1]);
    TapSyllable(1);
    g->Tap("btnLeft");
    Settle();
    ExpectFreshBoard(*sylaby().selectedSylaby[0]);
}

TEST_F(Sylaby, ASyllableWithoutARecordingPlaysTheFailSoundAndStillUnlocks) {
    // A null entry, and a list that ends before the last syllable.
    for (const json& clips : {json::array({SylabyContent::Clip("sza"), nullptr, SylabyContent::Clip("szu")}),
                              json::array({SylabyContent::Clip("sza")})}) {
        SCOPED_TRACE(clips.dump());
        SylabyContent content([](json& f) { f["sylaby_8"] = json::array({"test/quiet.json"}); });
        content.Record("test/quiet.json", {0, 1, 2}, clips);
        Open(kSz, content.path());
        // Past the spoken name and task, so that the last clip played is the syllable's.
        g->driver.Seconds(2);
        TapSyllable(0);
        EXPECT_EQ(*g->world.audio.log().back().clip, "snd/sylaby/sz/sza.ogg");
        TapSyllable(1);
        EXPECT_EQ(*g->world.audio.log().back().clip, kFail);
        EXPECT_EQ(sylaby().selectedClip, nullptr);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(Tappable(k), k == 1) << k;
        Settle();
        TapAnswer(1);
        EXPECT_EQ(Picture(Answer(1)), kAnswer0);
        g.reset();
    }
}

TEST_F(Sylaby, ASingleBoardIsOneOfOneWithNoArrows) {
    SylabyContent content([](json& f) { f["sylaby_8"] = json::array({"packs/sz/Sylaby_2.json"}); });
    Open(kSz, content.path());
    EXPECT_EQ(g->TextOf("txtPlanszaNr"), "1 / 1");
    EXPECT_FALSE(g->Shown("btnLeft"));
    EXPECT_FALSE(g->Shown("btnRight"));
    // An arrow called all the same leads nowhere.
    g->driver.Run("call SylabyManager SylabyManager.BtnRightClick");
    g->driver.Run("call SylabyManager SylabyManager.BtnLeftClick");
    EXPECT_EQ(sylaby().taskNumber, 0);
    EXPECT_EQ(g->TextOf("txtPlanszaNr"), "1 / 1");
    Settle();
    ExpectFreshBoard(*sylaby().selectedSylaby[0]);
    EXPECT_TRUE(g->world.faults().empty());
}

// Content that breaks the rules: what can be shown is shown, the fault is logged once, nothing breaks.
TEST_F(Sylaby, BrokenContentShowsWhatItCanAndReportsOnce) {
    struct Case {
        const char* name;
        std::function<void(json&)> edit;
        int shown;
        const char* label;
        const char* fault;
    };
    const Case cases[] = {
        {"no boards", [](json& f) { f["sylaby_8"] = json::array(); }, 0, "0 / 0", "sylaby_8: no boards"},
        {"a record that is not there, which takes the pack with it",
         [](json& f) {
             f["sylaby_8"] = json::array({"packs/sz/Sylaby_1.json", "test/none.json"});
         },
         0, "0 / 0", "sylaby_8: no boards"},
        {"five syllables, three buttons",
         [](json& f) {
             f["btnSylaby"] = json::array({"btnSylaby0", "btnSylaby1", "btnSylaby2"});
             f["btnImg"] = json::array({"btnImg0", "btnImg1", "btnImg2"});
         },
         3, "1 / 4", "packs/sz/Sylaby_1.json: sylabyImage: 5 syllables, the scene has 3 syllable buttons"},
        {"five syllables, two answer buttons",
         [](json& f) {
             f["btnImg"] = json::array({"btnImg0", "btnImg1"});
         },
         5, "1 / 4", "packs/sz/Sylaby_1.json: sylabyImage: 5 syllables, the scene has 2 answer buttons"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SylabyContent content(c.edit);
        Open(kSz, content.path());
        Settle();
        EXPECT_EQ(g->TextOf("txtPlanszaNr"), c.label);
        int shown = 0;
        for (int k = 0; k < 6; ++k) shown += Syllable(k).ActiveInHierarchy();
        EXPECT_EQ(shown, c.shown);
        // Every syllable on screen plays and unlocks its answer, where it has one.
        for (int k = 0; k < c.shown; ++k) {
            TapSyllable(k);
            EXPECT_EQ(Tappable(k), k < static_cast<int>(sylaby().btnImg.size())) << k;
        }
        for (const char* call : {"BtnSylabyClick 0", "BtnSylabyClick 9", "BtnImgClick 0", "BtnImgClick -1",
                                 "BtnRightClick", "BtnLeftClick"}) {
            const std::string line = std::string("call SylabyManager SylabyManager.") + call;
            EXPECT_EQ(g->driver.Run(line), "") << line;
        }
        g->Tap("btnGloskaMainMenu");
        g->driver.Frames(2);
        EXPECT_EQ(g->world.sceneIndex(), 2) << "the navigation still works";
        EXPECT_EQ(FaultsWith(c.fault).size(), 1u) << c.fault;
        for (const std::string& f : g->world.faults())
            EXPECT_EQ(f.find("index out of range"), std::string::npos) << f;
        g.reset();
    }
}

// Every phoneme: board 1 opens, every board is reached with the arrows, and every syllable plays a
// recording of its own.
TEST_F(Sylaby, EveryPhonemeReachesEveryBoardAndEverySyllableSpeaks) {
    for (int gloska = 0; gloska < 13; ++gloska) {
        SCOPED_TRACE("phoneme " + std::to_string(gloska));
        Open(gloska);
        const int boards = sylaby().taskCount;
        ASSERT_GE(boards, 1);
        EXPECT_EQ(g->TextOf("txtPlanszaNr"), "1 / " + std::to_string(boards));
        // Past the spoken name and task, so that the last clip played is the syllable's.
        g->driver.Seconds(2);
        for (int b = 0; b < boards; ++b) {
            if (b > 0) g->Tap("btnRight");
            Settle();
            EXPECT_EQ(g->TextOf("txtPlanszaNr"), std::to_string(b + 1) + " / " + std::to_string(boards));
            const brumelka::Sylaby& board = *sylaby().selectedSylaby[b];
            std::set<std::string> clips;
            for (int k = 0; k < board.GetSylabyCount(); ++k) {
                TapSyllable(k);
                const auto& played = g->world.audio.log().back();
                ASSERT_TRUE(played.clip);
                EXPECT_EQ(*played.clip, board.GetClip(k)->path());
                clips.insert(*played.clip);
            }
            EXPECT_EQ(static_cast<int>(clips.size()), board.GetSylabyCount());
        }
        EXPECT_FALSE(g->Shown("btnRight"));
        EXPECT_TRUE(g->world.faults().empty());
        g.reset();
    }
}

}  // namespace

// A syllable tapped 0.7 s after the screen opens plays whole: the task description, due at 1.7 s while it
// plays, is dropped (the speaker button says it again), and a later tap is not held back by anything.
TEST_F(Sylaby, ASyllableTappedBeforeTheTaskIsDueIsHeardWhole) {
    Open(kSz);
    while (g->world.frame() < openedAt + 42) g->driver.Frames(1);
    TapSyllable(0);
    const std::string clip = sylaby().selectedClip->path();
    g->driver.Seconds(3);
    EXPECT_EQ(g->PlayedWhole(clip), "");
    // Due during the syllable: dropped. The name, due at 0.5 s, came before it.
    EXPECT_EQ(g->LastPlay("snd/games/sylaby_nazwa.ogg"), openedAt + 30);
    const uint64_t before = g->world.frame();
    g->Tap("btnOpis");
    EXPECT_GE(g->LastPlay("snd/games/sylaby_opis.ogg"), before) << "the speaker says it at once";
}

// A board that pops in grows out from under the finger: a tap in its first frames lands on the control that
// stands there once it has grown.
TEST_F(Sylaby, ATapDuringThePopInActsOnTheSyllableThatWillBeThere) {
    Open(kSz);
    Settle();
    const eng::Vec3 at = Syllable(1).WorldPosition();  // at rest
    g->Tap("btnRight");
    for (int frames : {0, 3, 8}) {
        SCOPED_TRACE("frames " + std::to_string(frames));
        sylaby().selectedClip = nullptr;
        g->driver.Frames(frames);
        ASSERT_LT(g->Must("panelSylaby").localScale.x, 0.5f) << "still popping in";
        g->driver.TapAt({at.x, at.y});
        ASSERT_TRUE(sylaby().selectedClip);
        EXPECT_EQ(sylaby().selectedClip, sylaby().selectedSylaby[1]->GetClip(1));
        EXPECT_TRUE(Tappable(1));
        // The next round starts from a fresh pop-in.
        g->Tap("btnLeft");
        g->Tap("btnRight");
    }
}

// The syllable tapped is lit while it speaks and no longer; the one answer that can be tapped stands out from
// the rest by more than its outline.
TEST_F(Sylaby, TheSpeakingSyllableIsLitAndTheOpenAnswerStandsOut) {
    Open(kSz);
    Settle();
    auto color = [](eng::Object& o) { return o.Get<eng::Image>()->color; };
    const eng::Color rest = color(Syllable(0));
    TapSyllable(2);
    const eng::Color lit = color(Syllable(2));
    EXPECT_FALSE(lit.r == rest.r && lit.g == rest.g && lit.b == rest.b) << "lit while it speaks";
    EXPECT_GT(Syllable(2).localScale.x, 1);
    for (int k : {0, 1, 3, 4}) {
        EXPECT_EQ(color(Syllable(k)).b, rest.b) << k;
        EXPECT_LT(color(Answer(k)).a, color(Answer(2)).a) << "a shut answer is faded: " << k;
    }
    g->driver.Seconds(3);
    EXPECT_EQ(color(Syllable(2)).b, rest.b) << "unlit once it has spoken";
    EXPECT_EQ(Syllable(2).localScale.x, 1);
    EXPECT_TRUE(Tappable(2));
    // Another board: nothing lit, nothing open.
    g->Tap("btnRight");
    Settle();
    for (int k = 0; k < 5; ++k) EXPECT_LT(color(Answer(k)).a, 255) << k;
}
