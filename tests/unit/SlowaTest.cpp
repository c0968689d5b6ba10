// The words game played headless on the real scene and default content, with fixed seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "BtnSlowoPrefab.h"
#include "Managers/GameManager.h"
#include "Managers/SlowaManager.h"
#include "TestSupport.h"

using brumelka::BtnSlowoPrefab;
using brumelka::SlowaManager;

namespace {

const char* const kName = "snd/games/slowa_nazwa.ogg";
const char* const kTask = "snd/games/slowa_opis.ogg";
const char* const kLetters[13] = {"Ś", "Ź", "Ć", "DŹ", "S", "Z", "C", "DZ", "SZ", "Ż", "CZ", "DŻ", "R"};

class Slowa : public ::testing::Test {
  protected:
    void Open(int gloska, uint64_t seed = 3) {
        g = std::make_unique<test::GameRun>(BRUMELKA_CONTENT, seed);
        g->Open(gloska, "btnGameSlowa");
        openedAt = g->world.frame();
    }
    SlowaManager& slowa() { return g->Controller<SlowaManager>(); }
    std::vector<eng::Object*> tiles() {
        std::vector<eng::Object*> out;
        for (auto& t : slowa().respawnsBtnPrefab) out.push_back(t.get());
        return out;
    }
    static BtnSlowoPrefab* Of(eng::Object* t) { return t->Get<BtnSlowoPrefab>(); }
    static eng::Sprite Shows(eng::Object* t) { return t->Get<eng::Image>()->sprite; }
    static bool FaceDown(eng::Object* t) { return Shows(t) == Of(t)->imgKafelek; }
    eng::Sprite Entry(int i) { return slowa().imgBtnMenu.at(i); }
    eng::Object& Menu(int j) { return g->Must("btnMenu" + std::to_string(j)); }
    // A board pops in over 25 frames; a tap lands where the tile is when the finger lifts.
    void Settle() { g->driver.Frames(26); }
    int Faults(const std::string& part) {
        int n = 0;
        for (auto& f : g->world.faults()) n += f.find(part) != std::string::npos;
        return n;
    }
    // A record of the first n word pictures of SZ (all boards), with the first `clips` recordings.
    std::shared_ptr<const brumelka::Slowa> Record(int n, int clips, const std::string& file) {
        nlohmann::json images = nlohmann::json::array(), sounds = nlohmann::json::array();
        for (auto& board : slowa().slowa_8)
            for (int i = 0; i < board->GetSlowaCount(); ++i) {
                if (static_cast<int>(images.size()) < n) images.push_back(board->GetSlowaSprite(i)->path());
                if (static_cast<int>(sounds.size()) < clips) sounds.push_back(board->GetClip(i)->path());
            }
        EXPECT_EQ(static_cast<int>(images.size()), n);
        return brumelka::Slowa::FromJson(
            {{"kind", "Slowa"}, {"slowaImage", images}, {"audioClipsSlowa", sounds}}, file, g->world.assets);
    }
    void ExpectMenu() {
        EXPECT_EQ(slowa().activePanel, 0);
        EXPECT_TRUE(g->Shown("panelMenu"));
        for (int k = 1; k <= 6; ++k) EXPECT_FALSE(g->Shown("panelSlowa" + std::to_string(k)));
        EXPECT_TRUE(g->Shown("btnGloskaMainMenu"));
        EXPECT_TRUE(g->Shown("txtGloskaName"));
        EXPECT_TRUE(g->Shown("txtGameName"));
        for (const char* hidden : {"btnSlowaMenu", "txtPanelName", "imgPlanszaNr", "panelPlanszaNr",
                                   "btnPlay", "btnLeft", "btnRight"})
            EXPECT_FALSE(g->Shown(hidden)) << hidden;
    }

    std::unique_ptr<test::GameRun> g;
    uint64_t openedAt = 0;
};

// Per phoneme: the imgBtnMenu entries its menu buttons show and where the buttons stand.
struct MenuCase {
    int gloska;
    std::vector<int> entries;
    std::vector<std::pair<float, float>> at;
};
const std::vector<std::pair<float, float>> kThree = {{-1261, 231}, {-15, 231}, {1246, 231}};
const std::vector<std::pair<float, float>> kTwo = {{-650, 231}, {650, 231}};
const MenuCase kMenus[] = {
    {0, {13, 14, 15}, kThree},
    {1, {8, 9}, kTwo},
    {2, {10, 11, 12}, kThree},
    {3, {16, 17}, kTwo},
    {4, {23, 24, 25}, kThree},
    {5, {18, 19}, kTwo},
    {6, {20, 21, 22}, kThree},
    {8, {0, 1, 2}, kThree},
    {9, {3, 4}, kTwo},
    {10, {5, 6, 7}, kThree},
    {12,
     {26, 27, 28, 29, 30, 31},
     {{-996, 532}, {-14, 532}, {968, 532}, {-996, -360}, {-14, -360}, {968, -360}}},
};

TEST_F(Slowa, EachPhonemeMenuShowsItsPicturesWhereThePhonemeSaysOneButtonABoard) {
    for (const MenuCase& c : kMenus) {
        Open(c.gloska);
        SCOPED_TRACE(kLetters[c.gloska]);
        EXPECT_EQ(g->world.sceneIndex(), 4);
        ExpectMenu();
        EXPECT_EQ(g->TextOf("txtGloskaName"), std::string("Głoska ") + kLetters[c.gloska]);
        ASSERT_EQ(slowa().taskCount, static_cast<int>(c.entries.size())) << "one board per menu button";
        for (int j = 0; j < 6; ++j) {
            EXPECT_EQ(g->Shown("btnMenu" + std::to_string(j)), j < slowa().taskCount) << j;
            if (j >= slowa().taskCount) continue;
            EXPECT_EQ(Menu(j).Get<eng::Image>()->sprite, Entry(c.entries[j])) << j;
            EXPECT_EQ(Menu(j).localPosition.x, c.at[j].first) << j;
            EXPECT_EQ(Menu(j).localPosition.y, c.at[j].second) << j;
            EXPECT_EQ(Menu(j).localPosition.z, 0);
        }
        // Only the six-button menu resizes its buttons, every one of them.
        for (int j = 0; j < 6; ++j) {
            eng::Vec2 size = Menu(j).size;
            if (c.gloska == 12)
                EXPECT_TRUE(size.x == 700 && size.y == 710) << j;
            else
                EXPECT_FALSE(size.x == 700 && size.y == 710) << j;
        }
        EXPECT_EQ(Faults("slowa"), 0);
    }
}

TEST_F(Slowa, TheMenuSpeaksTheGameNameHalfASecondLaterEachTimeItShows) {
    Open(8);
    g->driver.Seconds(1);
    EXPECT_EQ(g->LastPlay(kName), openedAt + 30);
    EXPECT_EQ(g->Plays(kTask), 0) << "the task waits for a board";
    g->Tap("btnMenu0");
    Settle();
    g->Tap("btnSlowaMenu");
    uint64_t back = g->world.frame();
    ExpectMenu();
    g->driver.Seconds(1);
    EXPECT_EQ(g->Plays(kName), 2);
    EXPECT_EQ(g->LastPlay(kName), back + 30);
}

TEST_F(Slowa, DzAndDzhOpenBoardOneWithTheWayBackToThePhonemeMenu) {
    for (int gloska : {7, 11}) {
        Open(gloska);
        SCOPED_TRACE(kLetters[gloska]);
        EXPECT_EQ(slowa().activePanel, 1);
        EXPECT_EQ(g->TextOf("txtPanelName"), std::string("GŁOSKA ") + kLetters[gloska] + " W NAGŁOSIE");
        EXPECT_TRUE(g->Shown("panelSlowa1"));
        EXPECT_FALSE(g->Shown("panelMenu"));
        EXPECT_TRUE(g->Shown("btnGloskaMainMenu"));
        EXPECT_FALSE(g->Shown("btnSlowaMenu"));
        EXPECT_FALSE(g->Shown("txtGloskaName"));
        EXPECT_EQ(g->TextOf("txtPlanszaNr"), "1 / 1");
        EXPECT_FALSE(g->Shown("btnLeft"));
        EXPECT_FALSE(g->Shown("btnRight"));
        EXPECT_TRUE(g->Shown("btnPlay"));
        EXPECT_EQ(tiles().size(), static_cast<size_t>(slowa().selectedSlowa[0]->GetSlowaCount()));
        g->driver.Seconds(3);
        EXPECT_EQ(g->LastPlay(kTask), openedAt + 30);
        EXPECT_EQ(g->Plays(kName), 0);
        g->Tap("btnGloskaMainMenu");
        g->driver.Frames(1);
        EXPECT_EQ(g->world.sceneIndex(), 2);
    }
}

TEST_F(Slowa, BoardTwoOfThreeHasItsTitleNumberAndBothArrows) {
    Open(8);
    g->Tap("btnMenu1");
    EXPECT_EQ(slowa().activePanel, 2);
    EXPECT_EQ(slowa().taskNr, 1);
    EXPECT_EQ(g->TextOf("txtPanelName"), "GŁOSKA SZ W ŚRÓDGLOSIE");
    EXPECT_EQ(g->TextOf("txtPlanszaNr"), "2 / 3");
    for (const char* shown :
         {"btnLeft", "btnRight", "btnSlowaMenu", "btnPlay", "panelPlanszaNr", "imgPlanszaNr", "panelSlowa2"})
        EXPECT_TRUE(g->Shown(shown)) << shown;
    for (const char* hidden :
         {"btnGloskaMainMenu", "panelMenu", "panelSlowa1", "panelSlowa3", "txtGloskaName"})
        EXPECT_FALSE(g->Shown(hidden)) << hidden;
    EXPECT_EQ(g->Must("imgPlanszaNr").Get<eng::Image>()->sprite,
              g->Controller<brumelka::GameManager>().imgPlanszaTlo);

    int clicks = g->Plays("snd/click.ogg");
    g->Tap("btnLeft");
    EXPECT_EQ(g->Plays("snd/click.ogg"), clicks + 1);
    EXPECT_EQ(g->TextOf("txtPanelName"), "GŁOSKA SZ W NAGŁOSIE");
    EXPECT_EQ(g->TextOf("txtPlanszaNr"), "1 / 3");
    EXPECT_FALSE(g->Shown("btnLeft"));
    EXPECT_TRUE(g->Shown("btnRight"));
    g->Tap("btnRight");
    g->Tap("btnRight");
    EXPECT_EQ(g->Plays("snd/click.ogg"), clicks + 3);
    EXPECT_EQ(g->TextOf("txtPanelName"), "GŁOSKA SZ W WYGŁOSIE");
    EXPECT_EQ(g->TextOf("txtPlanszaNr"), "3 / 3");
    EXPECT_TRUE(g->Shown("btnLeft"));
    EXPECT_FALSE(g->Shown("btnRight"));
    EXPECT_TRUE(g->Shown("panelSlowa3"));
    // The speaker replays the task.
    g->driver.Seconds(1);
    int told = g->Plays(kTask);
    g->Tap("btnPlay");
    EXPECT_EQ(g->Plays(kTask), told + 1);
    EXPECT_EQ(g->LastPlay(kTask), g->world.frame());
}

TEST_F(Slowa, RHasSixBoardsAndTheLastFourEndTheWord) {
    Open(12);
    const char* suffixes[6] = {" W NAGŁOSIE", " W ŚRÓDGLOSIE", " W WYGŁOSIE",
                               " W WYGŁOSIE", " W WYGŁOSIE",   " W WYGŁOSIE"};
    for (int j = 0; j < 6; ++j) {
        g->Tap("btnMenu" + std::to_string(j));
        EXPECT_EQ(g->TextOf("txtPanelName"), std::string("GŁOSKA R") + suffixes[j]) << j;
        EXPECT_EQ(g->TextOf("txtPlanszaNr"), std::to_string(j + 1) + " / 6");
        EXPECT_EQ(g->Shown("btnRight"), j < 5);
        g->Tap("btnSlowaMenu");
    }
}

TEST_F(Slowa, ABoardShownAgainIsDealtAfreshFaceDownAndTheTaskIsNotSpokenAgain) {
    Open(8);
    g->Tap("btnMenu0");
    uint64_t boardAt = g->world.frame();
    Settle();
    auto first = tiles();
    std::vector<eng::Sprite> order;
    for (auto* t : first) order.push_back(Of(t)->imgBtn);
    g->Tap(first[0]);
    g->driver.Frames(30);
    EXPECT_FALSE(FaceDown(first[0]));
    g->Tap("btnSlowaMenu");
    g->driver.Seconds(1);
    g->Tap("btnMenu0");
    auto again = tiles();
    ASSERT_EQ(again.size(), first.size());
    std::vector<eng::Sprite> reorder;
    for (auto* t : again) {
        EXPECT_TRUE(FaceDown(t));
        EXPECT_EQ(std::count(first.begin(), first.end(), t), 0) << "a tile of the earlier showing";
        reorder.push_back(Of(t)->imgBtn);
    }
    EXPECT_NE(reorder, order) << "the same order (seed 3 draws a new one)";
    EXPECT_TRUE(std::is_permutation(order.begin(), order.end(), reorder.begin()));
    g->driver.Frames(1);
    for (auto* t : again) EXPECT_FALSE(t->PendingDestroy());
    EXPECT_EQ(g->world.CountObjectsOfType<BtnSlowoPrefab>(), static_cast<int>(again.size()));
    g->driver.Seconds(2);
    EXPECT_EQ(g->Plays(kTask), 1);
    EXPECT_EQ(g->LastPlay(kTask), boardAt + 30);
}

TEST_F(Slowa, AFirstTapPlaysTheWordAtOnceAndTurnsTheTileIn26Frames) {
    Open(8);
    g->Tap("btnMenu0");
    g->driver.Seconds(1);  // past the spoken name and task
    eng::Object* t = tiles()[2];
    size_t before = g->world.audio.log().size();
    g->Tap(t);
    const auto& log = g->world.audio.log();
    ASSERT_EQ(log.size(), before + 1);
    EXPECT_EQ(log.back().clip, Of(t)->selectedClip->path());
    EXPECT_EQ(log.back().frame, g->world.frame()) << "in the frame of the tap";
    std::vector<float> ys{t->localScale.y};
    std::vector<bool> down{FaceDown(t)};
    for (int i = 0; i < 30; ++i) {
        g->driver.Frames(1);
        ys.push_back(t->localScale.y);
        down.push_back(FaceDown(t));
    }
    for (int i = 0; i < 13; ++i) {
        EXPECT_NEAR(ys[i], 1 - 0.07f * (i + 1), 1e-4) << i;
        EXPECT_TRUE(down[i]) << i;
    }
    for (int i = 13; i < 26; ++i) {
        EXPECT_NEAR(ys[i], 0.09f + 0.07f * (i - 12), 1e-4) << i;
        EXPECT_FALSE(down[i]) << i;
    }
    EXPECT_EQ(Shows(t), Of(t)->imgBtn);
    for (int i = 26; i < 31; ++i) EXPECT_EQ(ys[i], ys[25]) << "the flip ended with its last step";
    EXPECT_EQ(t->localScale.x, 1);
    EXPECT_EQ(t->localScale.z, 1) << "the words tile keeps its depth";
    EXPECT_EQ(g->world.audio.log().size(), before + 1);
}

TEST_F(Slowa, AFaceUpTileTurnsBackSilently) {
    Open(8);
    g->Tap("btnMenu0");
    Settle();
    eng::Object* t = tiles()[0];
    g->Tap(t);
    g->driver.Frames(30);
    size_t before = g->world.audio.log().size();
    g->Tap(t);
    g->driver.Frames(30);
    EXPECT_EQ(g->world.audio.log().size(), before);
    EXPECT_TRUE(FaceDown(t));
    EXPECT_TRUE(t->Get<eng::Button>()->Clickable());
}

TEST_F(Slowa, TwoTapsDuringTheShrinkPlayTheWordTwiceAndLeaveTheTileFaceDown) {
    Open(8);
    g->Tap("btnMenu0");
    Settle();
    eng::Object* t = tiles()[1];
    g->Tap(t);
    EXPECT_TRUE(t->Get<eng::Button>()->Clickable()) << "never locked";
    g->driver.Frames(3);
    g->Tap(t);
    EXPECT_EQ(g->Plays(Of(t)->selectedClip->path()), 2);
    EXPECT_GE(g->world.runningSequences(), 2u);
    g->driver.Frames(40);
    EXPECT_TRUE(FaceDown(t));
    EXPECT_EQ(g->Plays(Of(t)->selectedClip->path()), 2);
}

TEST_F(Slowa, APictureWithoutARecordingTurnsAndHandsTheSoundPlayerNoClip) {
    Open(8);
    auto five = Record(5, 4, "packs/test/Slowa_5_4.json");
    slowa().selectedSlowa[0] = five;
    slowa().SetPanel(1);
    Settle();
    ASSERT_EQ(tiles().size(), 5u);
    eng::Object* fifth = nullptr;
    for (auto* t : tiles())
        if (Of(t)->imgBtn == five->GetSlowaSprite(4)) fifth = t;
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(Of(fifth)->selectedClip, nullptr);
    g->Tap(fifth);
    EXPECT_FALSE(g->world.audio.log().back().clip.has_value());
    g->driver.Frames(30);
    EXPECT_EQ(Shows(fifth), five->GetSlowaSprite(4));
}

// Every board of every phoneme, reached and left as a child would: one tile per picture, each picture once
// with its own word; tapping every tile plays each word once and shows each picture.
TEST_F(Slowa, EveryBoardOfEveryPhonemeDealsEachWordOnceAndPlaysItOnce) {
    for (int gloska = 0; gloska < 13; ++gloska) {
        Open(gloska, 11 + gloska);
        SCOPED_TRACE(kLetters[gloska]);
        const bool direct = gloska == 7 || gloska == 11;
        ASSERT_GE(slowa().taskCount, 1);
        for (int k = 1; k <= slowa().taskCount; ++k) {
            if (!direct) g->Tap("btnMenu" + std::to_string(k - 1));
            SCOPED_TRACE("board " + std::to_string(k));
            ASSERT_EQ(slowa().activePanel, k);
            Settle();
            const auto& pack = *slowa().selectedSlowa[k - 1];
            ASSERT_EQ(static_cast<int>(tiles().size()), pack.GetSlowaCount());
            std::map<eng::SpriteAsset*, int> seen;
            for (auto* t : tiles()) {
                EXPECT_EQ(t->parent(), slowa().panels[k].get());
                EXPECT_TRUE(FaceDown(t));
                ++seen[Of(t)->imgBtn.get()];
            }
            for (int w = 0; w < pack.GetSlowaCount(); ++w) {
                EXPECT_EQ(seen[pack.GetSlowaSprite(w).get()], 1) << w;
                for (auto* t : tiles()) {
                    if (Of(t)->imgBtn == pack.GetSlowaSprite(w)) {
                        EXPECT_EQ(Of(t)->selectedClip, pack.GetClip(w));
                    }
                }
            }
            size_t before = g->world.audio.log().size();
            for (auto* t : tiles()) g->Tap(t);
            g->driver.Frames(30);
            std::multiset<std::string> heard, words;
            for (size_t i = before; i < g->world.audio.log().size(); ++i)
                heard.insert(g->world.audio.log()[i].clip.value_or("none"));
            for (int w = 0; w < pack.GetSlowaCount(); ++w)
                words.insert(pack.GetClip(w) ? pack.GetClip(w)->path() : "none");
            heard.erase(kTask);
            heard.erase(kName);
            EXPECT_EQ(heard, words);
            for (auto* t : tiles()) EXPECT_EQ(Shows(t), Of(t)->imgBtn);
            if (!direct) {
                g->Tap("btnSlowaMenu");
                ExpectMenu();
            }
        }
        g->Tap("btnGloskaMainMenu");
        g->driver.Frames(1);
        EXPECT_EQ(g->world.sceneIndex(), 2);
        EXPECT_TRUE(g->world.faults().empty()) << g->world.faults().front();
    }
}

TEST_F(Slowa, SetPanelOutsideTheBoardsOfThePackShowsTheMenu) {
    Open(8);
    for (int number : {0, 7, -1, 4, 100}) {
        slowa().SetPanel(2);
        slowa().SetPanel(number);
        SCOPED_TRACE(number);
        ExpectMenu();
        EXPECT_EQ(slowa().taskNr, 1) << "the board index stays";
    }
    EXPECT_TRUE(g->world.faults().empty());
}

TEST_F(Slowa, ABoardWithMorePicturesThanThePanelHoldsShowsADrawOfThemAndSaysSoOnce) {
    Open(8);
    ASSERT_EQ(slowa().maxButtonsCount, 12);
    auto big = Record(14, 14, "packs/test/Slowa_14.json");
    slowa().selectedSlowa[0] = big;
    for (int i = 0; i < 2; ++i) {
        slowa().SetPanel(1);
        std::set<eng::SpriteAsset*> faces;
        for (auto* t : tiles()) faces.insert(Of(t)->imgBtn.get());
        EXPECT_EQ(tiles().size(), 12u);
        EXPECT_EQ(faces.size(), 12u);
        EXPECT_EQ(slowa().buttonsCount, 12);
        EXPECT_TRUE(slowa().buttons.empty());
    }
    EXPECT_EQ(Faults("packs/test/Slowa_14.json: slowaImage: 14 pictures"), 1);
}

TEST_F(Slowa, AnEmptyPackLeavesAnEmptyMenuWithTheWayBackAndSaysSoOnce) {
    for (int gloska : {8, 7}) {
        Open(gloska);
        SCOPED_TRACE(kLetters[gloska]);
        auto& m = slowa();
        (gloska == 8 ? m.slowa_8 : m.slowa_7).clear();
        m.Start();
        m.Start();
        EXPECT_EQ(m.taskCount, 0);
        ExpectMenu();
        for (int j = 0; j < 6; ++j) EXPECT_FALSE(g->Shown("btnMenu" + std::to_string(j)));
        EXPECT_EQ(Faults("SlowaManager.slowa_" + std::to_string(gloska) + ": no boards"), 1);
        g->driver.Seconds(1);
        EXPECT_GE(g->Plays(kName), 1);
        g->Tap("btnGloskaMainMenu");
        g->driver.Frames(1);
        EXPECT_EQ(g->world.sceneIndex(), 2);
    }
}

TEST_F(Slowa, APackOfMoreThanSixBoardsOffersTheFirstSix) {
    Open(12);
    auto& m = slowa();
    m.slowa_12.push_back(m.slowa_12[0]);
    m.slowa_12.push_back(m.slowa_12[1]);
    m.Start();
    EXPECT_EQ(m.taskCount, 6);
    EXPECT_EQ(Faults("SlowaManager.slowa_12: 8 boards, the screen shows the first 6"), 1);
    for (int j = 0; j < 6; ++j) EXPECT_TRUE(g->Shown("btnMenu" + std::to_string(j)));
    g->Tap("btnMenu5");
    EXPECT_EQ(g->TextOf("txtPlanszaNr"), "6 / 6");
    EXPECT_FALSE(g->Shown("btnRight"));
}

// The layout at 4:3, 16:9 and 20:9, the canvas grown to the window: board tiles at least an eighth of its
// height, inside it, clear of each other and of every control; the menu buttons clear of each other and of
// the header.
struct Box {
    float l, b, r, t;
    bool Overlaps(const Box& o) const { return l < o.r && o.l < r && b < o.t && o.b < t; }
};
Box BoxOf(eng::Object& o) {
    eng::Vec3 p = o.WorldPosition();
    eng::Vec2 s = o.WorldScale();
    float w = o.size.x * s.x / 2, h = o.size.y * s.y / 2;
    return {p.x - w, p.y - h, p.x + w, p.y + h};
}

TEST_F(Slowa, TilesAreFingertipSizedAndClearOfEverythingAtEveryAspect) {
    for (auto [w, h] : {std::pair{1920, 1080}, std::pair{1024, 768}, std::pair{2400, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Open(8);
        g->world.camera.screenW = w;
        g->world.camera.screenH = h;
        g->world.LayoutPass();
        const eng::Vec2 visible = g->world.camera.VisibleSize();
        const float minTile = visible.y / 8;
        const Box canvas{-visible.x / 2, -visible.y / 2, visible.x / 2, visible.y / 2};
        for (int count : {8, slowa().maxButtonsCount}) {
            SCOPED_TRACE(count);
            slowa().selectedSlowa[1] = Record(count, count, "packs/test/Slowa_n.json");
            slowa().SetPanel(2);
            Settle();
            g->world.LayoutPass();
            std::vector<Box> boxes;
            for (auto* t : tiles()) boxes.push_back(BoxOf(*t));
            for (size_t i = 0; i < boxes.size(); ++i) {
                const Box& a = boxes[i];
                EXPECT_GE(a.t - a.b, minTile);
                EXPECT_GE(a.r - a.l, minTile);
                EXPECT_TRUE(a.l >= canvas.l && a.r <= canvas.r && a.b >= canvas.b && a.t <= canvas.t);
                for (size_t j = i + 1; j < boxes.size(); ++j)
                    EXPECT_FALSE(a.Overlaps(boxes[j])) << i << " " << j;
                for (const char* control :
                     {"btnSlowaMenu", "btnMainMenu", "txtPanelName", "imgPlanszaNr", "txtPlanszaNr",
                      "panelPlanszaNr", "btnLeft", "btnRight", "btnPlay"})
                    EXPECT_FALSE(a.Overlaps(BoxOf(g->Must(control)))) << i << " " << control;
            }
        }
        for (int gloska : {8, 12, 9}) {
            Open(gloska);
            g->world.camera.screenW = w;
            g->world.camera.screenH = h;
            g->world.LayoutPass();
            std::vector<Box> menu;
            for (int j = 0; j < slowa().taskCount; ++j) menu.push_back(BoxOf(Menu(j)));
            for (size_t i = 0; i < menu.size(); ++i) {
                const Box& a = menu[i];
                EXPECT_GE(a.t - a.b, minTile);
                EXPECT_TRUE(a.l >= canvas.l && a.r <= canvas.r && a.b >= canvas.b && a.t <= canvas.t);
                for (size_t j = i + 1; j < menu.size(); ++j) EXPECT_FALSE(a.Overlaps(menu[j]));
                for (const char* control :
                     {"btnGloskaMainMenu", "btnMainMenu", "txtGloskaName", "txtGameName"})
                    EXPECT_FALSE(a.Overlaps(BoxOf(g->Must(control)))) << gloska << " " << i << " " << control;
            }
        }
    }
}

// Leaving the screen while tiles flip and a board pops in ends every sequence with the scene.
TEST_F(Slowa, LeavingMidFlipIsClean) {
    Open(8);
    g->Tap("btnMenu2");
    Settle();
    for (auto* t : tiles()) g->Tap(t);
    g->Tap("btnLeft");
    g->Tap("btnMainMenu");
    g->driver.Frames(2);
    EXPECT_EQ(g->world.sceneIndex(), 1);
    EXPECT_EQ(g->world.CountObjectsOfType<BtnSlowoPrefab>(), 0);
    EXPECT_TRUE(g->world.faults().empty());
}

}  // namespace
